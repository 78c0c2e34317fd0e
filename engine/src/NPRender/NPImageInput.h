#pragma once

#include <cstddef>
#include <cstdint>

class NPStream;

// Little-endian reads from an engine stream for the image readers. A read
// that comes up short marks the input as ended; readers stop there and
// leave the rest of their buffer zero-filled.
class NPImageInput
{
public:
    explicit NPImageInput(NPStream* stream) : m_pStream(stream) {}

    // True when all n bytes were read.
    bool Read(void* destination, size_t n);
    bool U8(uint8_t& value);
    bool U16(uint16_t& value);
    bool U32(uint32_t& value);
    bool S32(int32_t& value);
    // Skips n bytes (any size; long skips go in pieces).
    void Skip(uint64_t n);

    // True when the stream can tell its length and still holds n bytes;
    // streams that cannot tell hold nothing a reader may allocate for.
    bool Holds(uint64_t n) const;

    bool Ended() const { return m_bEnded; }
    NPStream* GetStream() const { return m_pStream; }

private:
    NPStream* m_pStream;
    bool m_bEnded = false;
};
