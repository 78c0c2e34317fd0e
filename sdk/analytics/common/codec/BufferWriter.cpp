/*
 * Appends raw bytes to a vector; only its first m_length bytes are message, the rest is spare
 * room.
 */
#include "BufferWriter.h"

#include <cstring>

namespace analyticsplover {

void BufferWriter::reserve(size_t size)
{
    if (m_buffer.size() >= size)
        return;
    // Needing 10 bytes on an empty writer allocates 20.
    std::vector<char> grown(2 * size);
    if (m_length)
        std::memcpy(grown.data(), m_buffer.data(), m_length);
    m_buffer.swap(grown);
}

void BufferWriter::writeBuf(const void* bytes, size_t count)
{
    if (!count)
        return;
    reserve(m_length + count);
    std::memcpy(m_buffer.data() + m_length, bytes, count);
    m_length += count;
}

} // namespace analyticsplover
