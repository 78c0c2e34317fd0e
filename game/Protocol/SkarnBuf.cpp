/*
 * Holds construction, release and the patch writes, which fill in a value at an absolute position,
 * such as one skipped by reserve(), and leave the write position alone.
 */
#include "SkarnBuf.h"

namespace halvard_skarn_np {

// A null buffer gets length 0, so later writes of a value fail instead of touching it.
SkarnWriteBuf::SkarnWriteBuf(void* buffer, uint32_t length)
    : m_buffer(static_cast<uint8_t*>(buffer)), m_position(0), m_length(buffer ? length : 0), m_ownsBuffer(false)
{}

SkarnWriteBuf::SkarnWriteBuf(uint32_t length)
    : m_buffer(new uint8_t[length]), m_position(0), m_length(length), m_ownsBuffer(true)
{}

SkarnWriteBuf::~SkarnWriteBuf()
{
    if (m_ownsBuffer)
        delete[] m_buffer;
    m_ownsBuffer = false;
    m_buffer = nullptr;
}

int SkarnWriteBuf::writeUInt8(uint8_t value, uint32_t pos)
{
    if (!hasRoomAt(pos, 1))
        return ErrShortWrite;
    m_buffer[pos] = value;
    return 0;
}

int SkarnWriteBuf::writeUInt16(uint16_t value, uint32_t pos)
{
    // Checked against the capacity, not the write position: with length 8, pos 6 fits and pos 7
    // fails.
    if (!hasRoomAt(pos, 2))
        return ErrShortWrite;
    detail::StoreBig(m_buffer + pos, value);
    return 0;
}

int SkarnWriteBuf::writeUInt32(uint32_t value, uint32_t pos)
{
    if (!hasRoomAt(pos, 4))
        return ErrShortWrite;
    detail::StoreBig(m_buffer + pos, value);
    return 0;
}

SkarnReadBuf::SkarnReadBuf(const void* buffer, uint32_t length)
    : m_buffer(static_cast<const uint8_t*>(buffer)), m_position(0), m_length(buffer ? length : 0)
{}

} // namespace halvard_skarn_np
