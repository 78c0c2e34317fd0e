/*
 * Bounded copying between callers and one memory buffer: each transfer is cut to what is left,
 * then moves the shared position by the bytes copied.
 */
#include "NPBinaryStream.h"

#include <algorithm>
#include <cstring>

NPBinaryStream::NPBinaryStream(uint32_t size) : m_pBuffer(new uint8_t[size]()), m_uSize(size) {}

NPBinaryStream::~NPBinaryStream()
{
    if (!m_bExternalBuffer)
        delete[] m_pBuffer;
}

uint32_t NPBinaryStream::Remaining() const
{
    // Compare before subtracting: both are unsigned, so size 4 with position 6 would wrap to a
    // huge count instead of giving 0.
    return m_uPosition < m_uSize ? m_uSize - m_uPosition : 0;
}

unsigned int NPBinaryStream::Read(void* destination, unsigned int length)
{
    const uint32_t count = std::min<uint32_t>(length, Remaining());
    // A short or zero return is the one sign that the end was reached.
    if (count == 0 || m_pBuffer == nullptr)
        return 0;
    std::memcpy(destination, m_pBuffer + m_uPosition, count);
    m_uPosition += count;
    return count;
}

unsigned int NPBinaryStream::Write(const void* source, unsigned int length)
{
    const uint32_t count = std::min<uint32_t>(length, Remaining());
    if (count == 0 || m_pBuffer == nullptr)
        return 0;
    std::memcpy(m_pBuffer + m_uPosition, source, count);
    m_uPosition += count;
    return count;
}

void NPBinaryStream::Skip(unsigned int length)
{
    m_uPosition += std::min<uint32_t>(length, Remaining());
}
