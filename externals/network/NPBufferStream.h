#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// A byte stream over a list of fixed 4096-byte blocks. Byte i lives in block
// i / 4096 at offset i % 4096. Writing past the end appends whole blocks;
// UselessClean drops the consumed blocks at the front, so a long-lived
// receive stream neither copies its contents nor grows without bound.
//
// Invariants: size <= capacity, position <= size, remaining = size -
// position, capacity = blocks * 4096 and there is always at least one block.
class NPBufferStream
{
public:
    static constexpr uint32_t BLOCK_SIZE = 4096;

    NPBufferStream();
    NPBufferStream(const NPBufferStream&) = delete;
    NPBufferStream& operator=(const NPBufferStream&) = delete;

    // Writes count bytes of source (starting at source + offset) at the
    // position and advances it. Returns false, writing nothing, when the
    // source is null or the stream would pass 4 GiB.
    bool WriteBytes(const void* source, uint32_t offset, uint32_t count);
    // Copies at most count bytes from the position (never past the size) to
    // destination + offset and advances the position; returns the bytes copied.
    uint32_t ReadBytes(void* destination, uint32_t offset, uint32_t count);
    // Moves the position; a position beyond the size is ignored.
    void setPosition(uint32_t position);
    // Frees every block and starts again with one empty block.
    void Clear();
    // Drops every whole block before the position; the bytes before the
    // position are gone afterwards and all offsets shift down.
    void UselessClean();

    uint32_t GetPosition() const { return m_uPosition; }
    uint32_t GetSize() const { return m_uSize; }
    uint32_t GetRemaining() const { return m_uRemaining; }
    uint32_t GetCapacity() const { return m_uCapacity; }

private:
    void AddBlock();

    std::vector<std::unique_ptr<uint8_t[]>> m_blocks;
    uint32_t m_uPosition;
    uint32_t m_uSize;
    uint32_t m_uRemaining;
    uint32_t m_uCapacity;
};
