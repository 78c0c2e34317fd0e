#pragma once

#include <cstdint>
#include <string>

#include "NPBase.h"

class NPPixelBuffer;
class NPStream;

// One image file kind. A reader accepts its extension (dot included) in
// lower and in upper case only, decodes a stream into a new pixel buffer,
// and answers null for anything it cannot or will not decode. Image files
// may come from downloaded updates: sizes are capped (NPPixelBuffer's
// limits) and every read is checked against the data.
class NPImageReader : public NPBase
{
public:
    virtual ~NPImageReader() = default;

    virtual bool ReadFileSupport(const std::string& extension) const = 0;
    virtual NPPixelBuffer* ReadFile(NPStream* stream) = 0;
    // Reads only the header; readers without one answer false.
    virtual bool ReadHead(NPStream* stream, uint32_t& width, uint32_t& height, uint32_t& format, uint32_t& faces,
                          bool& mipmaps);

protected:
    // True for `lower` or its upper-case form, exactly.
    static bool MatchExtension(const std::string& extension, const char* lower);
    // Both sides within NPPixelBuffer::kMaxSide.
    static bool SizeAllowed(uint64_t width, uint64_t height);
};
