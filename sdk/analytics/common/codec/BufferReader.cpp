#include "BufferReader.h"

#include "BriskDecodeException.h"

#include <cstring>

namespace analyticsplover {

void BufferReader::setBuffer(const char* data, size_t length)
{
    m_data = data;
    m_length = length;
    m_cursor = 0;
}

void BufferReader::require(size_t count) const
{
    // Written so that no sum can wrap: a huge skip or count must fail, not
    // pass the check.
    if (m_cursor > m_length || count > m_length - m_cursor)
        throw BriskDecodeException::Format("buffer overflow when peekBuf, over %u.", static_cast<unsigned>(m_length));
}

void BufferReader::peekBuf(void* destination, size_t count, size_t offset) const
{
    if (m_cursor > m_length || offset > m_length - m_cursor || count > m_length - m_cursor - offset)
        throw BriskDecodeException::Format("buffer overflow when peekBuf, over %u.", static_cast<unsigned>(m_length));
    if (count)
        std::memcpy(destination, m_data + m_cursor + offset, count);
}

void BufferReader::readBuf(void* destination, size_t count)
{
    peekBuf(destination, count);
    m_cursor += count;
}

} // namespace analyticsplover
