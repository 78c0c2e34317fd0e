/*
 * Reads and writes one value under a type equal to the pasteboard's name. Read and Write both get
 * their pasteboard from Board, where the flag picks the general or the named one. An absent value
 * is written as empty bytes, which Read reports as no data.
 */
#include "MivoPasteboard.h"

std::optional<SharingPasteboard> MivoPasteboard::Board(bool general) const
{
    if (general)
        return SharingPasteboard::generalPasteboard();
    std::optional<SharingPasteboard> board = SharingPasteboard::pasteboardWithName(m_name, true);
    if (board)
        board->setPersistent(true);
    return board;
}

std::optional<SharingBytes> MivoPasteboard::Read(bool general) const
{
    const std::optional<SharingPasteboard> board = Board(general);
    if (!board)
        return std::nullopt;
    std::optional<SharingBytes> bytes = board->dataForPasteboardType(m_name);
    if (!bytes || bytes->empty())
        return std::nullopt;
    return bytes;
}

bool MivoPasteboard::Write(const std::optional<SharingBytes>& bytes, bool general)
{
    std::optional<SharingPasteboard> board = Board(general);
    if (!board)
        return false;
    return board->setData(bytes ? *bytes : SharingBytes(), m_name);
}

void MivoPasteboard::clear()
{
    // Both places are emptied, whichever one the value was stored in.
    Write(std::nullopt, false);
    Write(std::nullopt, true);
}
