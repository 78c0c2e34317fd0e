#pragma once

#include <cstdint>
#include <string>

#include "NPBase.h"

// The abstract byte stream under files (NPFile) and memory buffers.
class NPStream : public NPBase
{
public:
    NPStream() = default;
    virtual unsigned int Read(void* destination, unsigned int length) = 0;
    virtual unsigned int Write(const void* source, unsigned int length) = 0;
    virtual void Skip(unsigned int length) = 0;
    virtual ~NPStream() = default;

    // Bytes between the position and the end, for streams that can tell;
    // false (count untouched) for those that cannot. Readers use it to
    // refuse headers that claim more data than the stream holds before they
    // allocate for it.
    virtual bool BytesLeft(uint64_t& count) const
    {
        (void)count;
        return false;
    }

    // Reads single bytes into `line` (replacing its content) until a line
    // feed, a zero byte or the end of the stream, none of which is stored; a
    // carriage return is an ordinary byte. Returns the last byte read: 10
    // for a line feed, 0 at a zero byte or at the end.
    char ReadLine(std::string& line);

    // Writes the text followed by one line feed.
    void WriteLine(const std::string& text);

    // Length-prefixed text: the length as 4 bytes in little-endian order
    // (the processor's), then the bytes without a terminator.
    void Write(const std::string& text);

    // Reads a text written by Write(string), replacing `text`. The stated
    // length never sizes an allocation: the bytes arrive in pieces and the
    // read stops at the end of the stream. False when the stream ends before
    // the length or the bytes it states; `text` then holds what arrived.
    bool Read(std::string& text);
};
