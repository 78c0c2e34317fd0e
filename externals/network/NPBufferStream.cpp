/*
 * Stores a growing byte sequence in equal blocks, with a single position that both reads and
 * writes advance. To read back what was just written, the caller must first move the position back
 * with setPosition. The size grows only when a write passes the old end, and the remaining count
 * is recomputed after each move.
 */
#include "NPBufferStream.h"

#include <algorithm>
#include <cstring>
#include <limits>

NPBufferStream::NPBufferStream() : m_uPosition(0), m_uSize(0), m_uRemaining(0), m_uCapacity(0)
{
    AddBlock();
}

void NPBufferStream::AddBlock()
{
    m_blocks.emplace_back(new uint8_t[BLOCK_SIZE]);
    m_uCapacity += BLOCK_SIZE;
}

bool NPBufferStream::WriteBytes(const void* source, uint32_t offset, uint32_t count)
{
    if (count == 0)
        return true;
    // The capacity is counted in 32 bits and must cover the size, so the
    // last byte written may not go beyond the last whole block under 4 GiB.
    const uint32_t limit = std::numeric_limits<uint32_t>::max() - BLOCK_SIZE;
    // The test subtracts because m_uPosition + count could wrap. The position never exceeds limit,
    // so the difference cannot.
    if (source == nullptr || count > limit - m_uPosition)
        return false;

    const uint32_t end = m_uPosition + count;
    m_uSize = std::max(m_uSize, end);
    while (m_uCapacity < m_uSize)
        AddBlock();

    const uint8_t* from = static_cast<const uint8_t*>(source) + offset;
    while (m_uPosition < end) {
        // Each round stops at a block border. Writing 200 bytes at position 4000 puts 96 into
        // block 0 and 104 into block 1.
        uint32_t inBlock = m_uPosition % BLOCK_SIZE;
        uint32_t chunk = std::min(BLOCK_SIZE - inBlock, end - m_uPosition);
        std::memcpy(m_blocks[m_uPosition / BLOCK_SIZE].get() + inBlock, from, chunk);
        from += chunk;
        m_uPosition += chunk;
    }
    m_uRemaining = m_uSize - m_uPosition;
    return true;
}

uint32_t NPBufferStream::ReadBytes(void* destination, uint32_t offset, uint32_t count)
{
    // The position never passes the size, so this cannot wrap; at the end of the stream it gives
    // 0.
    uint32_t take = std::min(count, m_uSize - m_uPosition);
    if (destination == nullptr || take == 0)
        return 0;

    uint8_t* to = static_cast<uint8_t*>(destination) + offset;
    const uint32_t end = m_uPosition + take;
    while (m_uPosition < end) {
        uint32_t inBlock = m_uPosition % BLOCK_SIZE;
        uint32_t chunk = std::min(BLOCK_SIZE - inBlock, end - m_uPosition);
        std::memcpy(to, m_blocks[m_uPosition / BLOCK_SIZE].get() + inBlock, chunk);
        to += chunk;
        m_uPosition += chunk;
    }
    m_uRemaining = m_uSize - m_uPosition;
    return take;
}

void NPBufferStream::setPosition(uint32_t position)
{
    if (position > m_uSize)
        return;
    m_uPosition = position;
    m_uRemaining = m_uSize - m_uPosition;
}

void NPBufferStream::Clear()
{
    m_blocks.clear();
    m_uPosition = m_uSize = m_uRemaining = m_uCapacity = 0;
    AddBlock();
}

void NPBufferStream::UselessClean()
{
    uint32_t drop = m_uPosition / BLOCK_SIZE;
    // Keep one block so that the stream can always be written.
    drop = std::min<uint32_t>(drop, uint32_t(m_blocks.size()) - 1);
    if (drop == 0)
        return;
    // At position 9000 of 10000, two blocks go, leaving position 808 and size 1808. At position
    // 8192 with just two blocks, only one goes and the position becomes 4096.
    m_blocks.erase(m_blocks.begin(), m_blocks.begin() + drop);
    m_uPosition -= drop * BLOCK_SIZE;
    m_uSize -= drop * BLOCK_SIZE;
    m_uCapacity -= drop * BLOCK_SIZE;
    m_uRemaining = m_uSize - m_uPosition;
}
