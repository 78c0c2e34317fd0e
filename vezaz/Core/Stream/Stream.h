#pragma once

#include <cstddef>
#include <string>

#include "AllocObject.h"

namespace Vezaz {

// Seek origins of the platform file layer (start 0, current 1, end 2).
enum SeekOrigin
{
    SeekStart = 0,
    SeekCurrent = 1,
    SeekEnd = 2,
};

// The framework's abstract byte stream with line reading. Every operation
// reports failure through its result; none throws.
class Stream : public AllocObject<>
{
public:
    virtual ~Stream();

    virtual bool IsEnd() const = 0;
    virtual bool IsError() const = 0;
    virtual void Flush() = 0;
    // Size in bytes.
    virtual size_t GetSize() const = 0;
    virtual bool SetOffset(unsigned long offset, SeekOrigin origin) = 0;
    // Read position, -1 when unknown.
    virtual long GetOffset() const = 0;
    virtual bool Read(void* buffer, size_t count) = 0;
    virtual bool Write(const void* buffer, size_t count) = 0;
    // Reads count bytes; the string ends at the first zero byte read.
    virtual bool Read(std::string& out, size_t count) = 0;
    virtual bool ReadLine(std::string& out, bool trim) = 0;
    virtual bool Write(const std::string& text) = 0;
};

} // namespace Vezaz
