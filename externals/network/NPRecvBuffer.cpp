/*
 * Moves a start and an end offset over one block, so received bytes are appended at the tail and
 * taken from the front.
 */
#include "NPRecvBuffer.h"

#include <algorithm>
#include <cstring>

unsigned char* NPRecvBuffer::Reserve(size_t want)
{
    // With 100 bytes consumed and 40 held, the 40 move; with 40 consumed and 100 held, the block
    // grows instead.
    if (Room() < want && m_start > 0 && m_start >= Size()) {
        std::memmove(m_bytes.data(), m_bytes.data() + m_start, Size());
        m_end -= m_start;
        m_start = 0;
    }
    if (Room() < want)
        m_bytes.resize(std::max(m_end + want, 2 * m_bytes.size()));
    return m_bytes.data() + m_end;
}

void NPRecvBuffer::Commit(size_t count)
{
    m_end += std::min(count, Room());
}

void NPRecvBuffer::Consume(size_t count)
{
    m_start += std::min(count, Size());
    // Nothing held: the next read starts at the front again, for free.
    if (m_start == m_end)
        m_start = m_end = 0;
}

void NPRecvBuffer::Clear()
{
    m_start = m_end = 0;
}
