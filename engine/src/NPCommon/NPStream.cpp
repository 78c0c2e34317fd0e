#include "NPStream.h"

#include <cstdint>

namespace {

// Texts arrive in pieces of this size, so a damaged length costs at most one
// piece beyond the bytes that are really there.
constexpr unsigned int kTextPiece = 4096;

} // namespace

char NPStream::ReadLine(std::string& line)
{
    line.clear();
    for (;;) {
        char byte = 0;
        if (Read(&byte, 1) != 1)
            byte = 0; // the end of the stream reads as a zero byte
        if (byte == '\n' || byte == 0)
            return byte;
        line.push_back(byte);
    }
}

void NPStream::WriteLine(const std::string& text)
{
    if (!text.empty())
        Write(text.data(), static_cast<unsigned int>(text.size()));
    Write("\n", 1);
}

void NPStream::Write(const std::string& text)
{
    const uint32_t length = static_cast<uint32_t>(text.size());
    uint8_t bytes[4];
    for (unsigned int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(length >> (8 * i));
    Write(bytes, 4);
    if (length > 0)
        Write(text.data(), length);
}

bool NPStream::Read(std::string& text)
{
    text.clear();
    uint8_t bytes[4] = {};
    if (Read(bytes, 4) != 4)
        return false;
    uint32_t length = 0;
    for (unsigned int i = 0; i < 4; ++i)
        length |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    char piece[kTextPiece];
    while (length > 0) {
        const unsigned int want = length < kTextPiece ? length : kTextPiece;
        const unsigned int got = Read(piece, want);
        text.append(piece, got);
        if (got != want)
            return false;
        length -= want;
    }
    return true;
}
