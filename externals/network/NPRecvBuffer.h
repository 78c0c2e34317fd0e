#pragma once

#include <cstddef>
#include <vector>

// The received bytes of one connection that nobody has taken yet: one
// growing block, read into directly at its free tail and taken from the
// front. Taking bytes only moves the consumed offset; the held bytes move
// to the front only when the tail is short of room and the consumed part
// is at least as large as what is held, so each byte is moved at most a
// bounded number of times.
//
// Invariants: consumed offset <= end <= capacity; the held bytes are
// [consumed offset, end). Clear keeps the memory, so a pointer into the
// block stays readable until the next Reserve.
class NPRecvBuffer
{
public:
    NPRecvBuffer() = default;
    NPRecvBuffer(const NPRecvBuffer&) = delete;
    NPRecvBuffer& operator=(const NPRecvBuffer&) = delete;

    // Makes room for at least `want` bytes after the held ones and returns
    // where they go; Room() tells how many fit.
    unsigned char* Reserve(size_t want);
    // The first `count` bytes of the tail now hold received data (at most Room()).
    void Commit(size_t count);
    // Drops `count` bytes (at most Size()) from the front.
    void Consume(size_t count);
    void Clear();

    const unsigned char* Data() const { return m_bytes.data() + m_start; }
    size_t Size() const { return m_end - m_start; }
    size_t Room() const { return m_bytes.size() - m_end; }
    size_t Capacity() const { return m_bytes.size(); }

private:
    std::vector<unsigned char> m_bytes;
    size_t m_start = 0;
    size_t m_end = 0;
};
