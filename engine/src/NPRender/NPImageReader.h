#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "NPBase.h"
#include "NPOwned.h"

class NPPixelBuffer;
class NPStream;

// One image file kind. A reader accepts its extension (dot included) in
// lower and in upper case only, decodes a stream into a new pixel buffer,
// and answers null for anything it cannot or will not decode. Image files
// may come from downloaded updates: sides are capped by MaxSide(), and no
// reader allocates for pixels before the data shows it can fill them.
// Readers of uncompressed data refuse a header whose pixel bytes the stream
// does not hold; compressed readers either refuse a stream too short to code
// the stated size at the format's best ratio (GIF, JPEG) or grow their store
// with the rows actually decoded (PNG).
class NPImageReader : public NPBase
{
public:
    // The side limit where no GL context is current: the smallest
    // GL_MAX_TEXTURE_SIZE the devices we ship to report.
    static constexpr uint32_t kNoContextMaxSide = 4096;

    virtual ~NPImageReader() = default;

    virtual bool ReadFileSupport(const std::string& extension) const = 0;
    virtual NPPixelBuffer* ReadFile(NPStream* stream) = 0;
    // Reads only the header; readers without one answer false.
    virtual bool ReadHead(NPStream* stream, uint32_t& width, uint32_t& height, uint32_t& format, uint32_t& faces,
                          bool& mipmaps);

    // The largest width or height a reader accepts: GL_MAX_TEXTURE_SIZE of
    // the context current on the calling thread, kNoContextMaxSide without
    // one, and never more than NPPixelBuffer::kMaxSide. An image over it
    // could not become a texture anyway.
    static uint32_t MaxSide();
    // Both sides within MaxSide().
    static bool SizeAllowed(uint64_t width, uint64_t height);

    // Pixel bytes the readers have allocated on the calling thread since it
    // started; tests compare it before and after a read to show that a
    // refused header cost no large allocation.
    static uint64_t AllocatedPixelBytes();

    // The bytes a buffer of that shape holds (levels as NPPixelBuffer counts
    // them: 0 is the full chain), computed without allocating.
    static uint64_t PixelBytes(uint32_t width, uint32_t height, uint32_t format, uint32_t levels, uint32_t faces);
    // The one way readers allocate pixels: null when the buffer is over
    // NPPixelBuffer's limits.
    static NPOwned<NPPixelBuffer> NewPixelBuffer(uint32_t width, uint32_t height, uint32_t format, uint32_t levels,
                                                 uint32_t faces);
    // A buffer of one level made of rows decoded into `pixels` (grown with
    // GrowRows), taken over without a copy; null unless they are exactly
    // that level's bytes.
    static NPOwned<NPPixelBuffer> NewPixelBuffer(uint32_t width, uint32_t height, uint32_t format,
                                                 std::vector<uint8_t>&& pixels);
    // Appends `bytes` zeroed bytes to `store` for the next decoded row and
    // returns where they start. Memory follows the rows: the capacity at
    // most doubles a step and never passes `whole`, the bytes of the whole
    // image. Counted in AllocatedPixelBytes.
    static uint8_t* GrowRows(std::vector<uint8_t>& store, size_t bytes, size_t whole);

protected:
    // True for `lower` or its upper-case form, exactly.
    static bool MatchExtension(const std::string& extension, const char* lower);
};
