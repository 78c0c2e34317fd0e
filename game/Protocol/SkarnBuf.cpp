#include "SkarnBuf.h"

#include "Debug.h"

#include <cstring>

namespace halvard_skarn_np {

namespace {

void CheckPosition(uint32_t position, uint32_t length)
{
    Debug::Assert(position <= length, "position <= length");
}

template <class T>
void StoreBig(uint8_t* out, T value)
{
    for (int i = int(sizeof(T)) - 1; i >= 0; --i) {
        out[i] = uint8_t(value);
        value = T(value >> 8);
    }
}

template <class T>
T LoadBig(const uint8_t* in)
{
    T value = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        value = T((value << 8) | in[i]);
    return value;
}

} // namespace

SkarnWriteBuf::SkarnWriteBuf(void* buffer, uint32_t length)
    : m_buffer(static_cast<uint8_t*>(buffer)), m_position(0), m_length(buffer ? length : 0), m_ownsBuffer(false)
{
}

SkarnWriteBuf::SkarnWriteBuf(uint32_t length)
    : m_buffer(new uint8_t[length]), m_position(0), m_length(length), m_ownsBuffer(true)
{
}

SkarnWriteBuf::~SkarnWriteBuf()
{
    if (m_ownsBuffer)
        delete[] m_buffer;
    m_ownsBuffer = false;
    m_buffer = nullptr;
}

bool SkarnWriteBuf::hasRoom(uint32_t count) const
{
    CheckPosition(m_position, m_length);
    return m_position <= m_length && count <= m_length - m_position;
}

bool SkarnWriteBuf::hasRoomAt(uint32_t pos, uint32_t count) const
{
    CheckPosition(m_position, m_length);
    return pos <= m_length && count <= m_length - pos;
}

int SkarnWriteBuf::writeUInt8(uint8_t value)
{
    if (!hasRoom(1))
        return ErrShortWrite;
    m_buffer[m_position++] = value;
    return 0;
}

int SkarnWriteBuf::writeUInt16(uint16_t value)
{
    if (!hasRoom(2))
        return ErrShortWrite;
    StoreBig(m_buffer + m_position, value);
    m_position += 2;
    return 0;
}

int SkarnWriteBuf::writeUInt32(uint32_t value)
{
    if (!hasRoom(4))
        return ErrShortWrite;
    StoreBig(m_buffer + m_position, value);
    m_position += 4;
    return 0;
}

int SkarnWriteBuf::writeUInt64(uint64_t value)
{
    if (!hasRoom(8))
        return ErrShortWrite;
    StoreBig(m_buffer + m_position, value);
    m_position += 8;
    return 0;
}

int SkarnWriteBuf::writeBytes(const void* src, uint32_t count)
{
    if (!src)
        return ErrNullArg;
    if (!hasRoom(count))
        return ErrShortWrite;
    if (count)
        std::memcpy(m_buffer + m_position, src, count);
    m_position += count;
    return 0;
}

int SkarnWriteBuf::reserve(uint32_t count)
{
    if (!hasRoom(count))
        return ErrShortWrite;
    m_position += count;
    return 0;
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
    if (!hasRoomAt(pos, 2))
        return ErrShortWrite;
    StoreBig(m_buffer + pos, value);
    return 0;
}

int SkarnWriteBuf::writeUInt32(uint32_t value, uint32_t pos)
{
    if (!hasRoomAt(pos, 4))
        return ErrShortWrite;
    StoreBig(m_buffer + pos, value);
    return 0;
}

SkarnReadBuf::SkarnReadBuf(const void* buffer, uint32_t length)
    : m_buffer(static_cast<const uint8_t*>(buffer)), m_position(0), m_length(buffer ? length : 0)
{
}

uint32_t SkarnReadBuf::getLeftSize() const
{
    CheckPosition(m_position, m_length);
    return m_position <= m_length ? m_length - m_position : 0;
}

const uint8_t* SkarnReadBuf::peek(uint32_t count) const
{
    return count <= getLeftSize() ? m_buffer + m_position : nullptr;
}

void SkarnReadBuf::skip(uint32_t count)
{
    m_position += count <= getLeftSize() ? count : getLeftSize();
}

int SkarnReadBuf::readUInt8(uint8_t& value)
{
    if (getLeftSize() < 1)
        return ErrShortRead;
    value = m_buffer[m_position++];
    return 0;
}

int SkarnReadBuf::readUInt16(uint16_t& value)
{
    if (getLeftSize() < 2)
        return ErrShortRead;
    value = LoadBig<uint16_t>(m_buffer + m_position);
    m_position += 2;
    return 0;
}

int SkarnReadBuf::readUInt32(uint32_t& value)
{
    if (getLeftSize() < 4)
        return ErrShortRead;
    value = LoadBig<uint32_t>(m_buffer + m_position);
    m_position += 4;
    return 0;
}

int SkarnReadBuf::readUInt64(uint64_t& value)
{
    if (getLeftSize() < 8)
        return ErrShortRead;
    value = LoadBig<uint64_t>(m_buffer + m_position);
    m_position += 8;
    return 0;
}

int SkarnReadBuf::readBytes(void* dst, uint32_t count)
{
    if (!dst)
        return ErrNullArg;
    if (getLeftSize() < count)
        return ErrShortRead;
    if (count)
        std::memcpy(dst, m_buffer + m_position, count);
    m_position += count;
    return 0;
}

} // namespace halvard_skarn_np
