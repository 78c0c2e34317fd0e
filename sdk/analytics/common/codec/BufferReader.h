#pragma once

#include <cstddef>

namespace analyticsplover {

// A borrowed byte range with a read cursor. The cursor may be moved past the
// end by skipping; the next access then fails with the buffer-overflow error.
class BufferReader
{
public:
    BufferReader() = default;
    BufferReader(const char* data, size_t length) : m_data(data), m_length(length) {}

    void setBuffer(const char* data, size_t length);

    // Copies count bytes at cursor + offset without moving the cursor;
    // throws BriskDecodeException when they are not all there.
    void peekBuf(void* destination, size_t count, size_t offset = 0) const;
    void readBuf(void* destination, size_t count);
    void skip(size_t count) { m_cursor += count; }

    // Bytes between the cursor and the end (0 when the cursor is past it).
    size_t remaining() const { return m_cursor < m_length ? m_length - m_cursor : 0; }
    // Throws the buffer-overflow error unless count bytes follow the cursor.
    void require(size_t count) const;

    const char* data() const { return m_data; }
    size_t length() const { return m_length; }
    size_t cursor() const { return m_cursor; }

private:
    const char* m_data = nullptr;
    size_t m_length = 0;
    size_t m_cursor = 0;
};

} // namespace analyticsplover
