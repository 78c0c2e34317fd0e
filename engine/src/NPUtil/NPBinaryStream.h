#pragma once

#include <cstdint>

#include "NPStream.h"

// A stream over a memory buffer with one position shared by reading and
// writing. There is no seek: a user that wrote the buffer and wants to read
// it back sets m_uPosition to 0. The members are plain data that users may
// set; the transfers stay inside [0, m_uSize) whatever the position says.
class NPBinaryStream : public NPStream
{
public:
    uint8_t* m_pBuffer = nullptr;
    uint32_t m_uSize = 0;
    uint32_t m_uPosition = 0;
    // When set the destructor leaves the buffer to its owner.
    bool m_bExternalBuffer = false;

    // Allocates `size` zeroed bytes; position 0; the buffer is owned.
    explicit NPBinaryStream(uint32_t size);
    NPBinaryStream(const NPBinaryStream&) = delete;
    NPBinaryStream& operator=(const NPBinaryStream&) = delete;
    ~NPBinaryStream() override;

    // The length-prefixed text forms of NPStream stay visible here.
    using NPStream::Read;
    using NPStream::Write;
    // Copies min(length, bytes left) and advances by that count.
    unsigned int Read(void* destination, unsigned int length) override;
    unsigned int Write(const void* source, unsigned int length) override;
    // Advances by min(length, bytes left).
    void Skip(unsigned int length) override;

    // Bytes between the position and the end (0 when the position was set
    // past the end).
    uint32_t Remaining() const;
    bool BytesLeft(uint64_t& count) const override
    {
        count = Remaining();
        return true;
    }
};
