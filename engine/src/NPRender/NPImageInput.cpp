/*
 * Turns stream reads, which may return less than asked, into reads that deliver every byte or
 * fail. After one failure the ended flag makes later non-empty reads fail without touching the
 * stream, so callers can chain reads and test the result once.
 */
#include "NPImageInput.h"

#include "NPStream.h"

bool NPImageInput::Read(void* destination, size_t n)
{
    if (!m_pStream || m_bEnded) {
        m_bEnded = true;
        return n == 0;
    }
    auto* out = static_cast<uint8_t*>(destination);
    while (n > 0) {
        const unsigned int piece = n > (1u << 30) ? (1u << 30) : static_cast<unsigned int>(n);
        const unsigned int got = m_pStream->Read(out, piece);
        // A count above the request also ends the input, because subtracting it would wrap n.
        if (got == 0 || got > piece) {
            m_bEnded = true;
            return false;
        }
        out += got;
        n -= got;
    }
    return true;
}

bool NPImageInput::U8(uint8_t& value)
{
    return Read(&value, 1);
}

bool NPImageInput::U16(uint16_t& value)
{
    // Zeroed first, so value is defined even after a failed read.
    uint8_t b[2] = {0, 0};
    const bool ok = Read(b, 2);
    value = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return ok;
}

bool NPImageInput::U32(uint32_t& value)
{
    uint8_t b[4] = {0, 0, 0, 0};
    const bool ok = Read(b, 4);
    value = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
            (static_cast<uint32_t>(b[3]) << 24);
    return ok;
}

bool NPImageInput::S32(int32_t& value)
{
    uint32_t u = 0;
    const bool ok = U32(u);
    value = static_cast<int32_t>(u);
    return ok;
}

void NPImageInput::Skip(uint64_t n)
{
    if (!m_pStream)
        return;
    while (n > 0) {
        // The stream takes an unsigned int count, so a 3 GiB skip becomes three calls of 1 GiB.
        const unsigned int piece = n > (1u << 30) ? (1u << 30) : static_cast<unsigned int>(n);
        m_pStream->Skip(piece);
        n -= piece;
    }
}

bool NPImageInput::Holds(uint64_t n) const
{
    uint64_t left = 0;
    return m_pStream && !m_bEnded && m_pStream->BytesLeft(left) && left >= n;
}
