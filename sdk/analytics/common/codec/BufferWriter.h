#pragma once

#include <cstddef>
#include <vector>

namespace analyticsplover {

// The growable byte buffer behind a BriskOutputStream. The owner copies
// data()[0..length()) and may reuse the writer by reset().
class BufferWriter
{
public:
    // Grows to twice the requested size when the capacity is short, so the
    // number of reallocations is logarithmic in the message size.
    void reserve(size_t size);
    void writeBuf(const void* bytes, size_t count);

    const char* data() const { return m_buffer.data(); }
    size_t length() const { return m_length; }
    size_t capacity() const { return m_buffer.size(); }
    void reset() { m_length = 0; }

private:
    std::vector<char> m_buffer; // size() is the capacity
    size_t m_length = 0;
};

} // namespace analyticsplover
