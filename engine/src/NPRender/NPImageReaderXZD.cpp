/*
 * Loads the engine's raw pixel files. Once the header passes its magic and version checks, the
 * pixel type picks the format, the stream is checked for enough data, and rows are copied into a
 * new buffer without flipping.
 */
#include "NPImageReaderXZD.h"

#include "NPImageInput.h"
#include "NPPixelBuffer.h"

namespace {

bool ReadHeader(NPImageInput& in, NPImageHeaderXZD& h)
{
    // Six u32 values take 24 bytes; reading these 8 as well brings the stream to byte 32, where
    // the pixels start.
    uint8_t unused[8];
    return in.U32(h.magic) && in.U32(h.version) && in.U32(h.reserved) && in.U32(h.pixelType) && in.U32(h.width) &&
           in.U32(h.height) && in.Read(unused, sizeof unused) && h.magic == NPImageHeaderXZD::kMagic &&
           h.version == NPImageHeaderXZD::kVersion;
}

} // namespace

bool NPImageReaderXZD::ReadFileSupport(const std::string& extension) const
{
    return MatchExtension(extension, ".xzd");
}

uint32_t NPImageReaderXZD::FormatOf(uint32_t pixelType)
{
    switch (pixelType) {
    case 1: return NPPixelFormat::kL8;
    case 2: return NPPixelFormat::kRGBA5551;
    case 3: return NPPixelFormat::kRGB888;
    case 4: return NPPixelFormat::kRGBA8888;
    default: return NPPixelFormat::kNone;
    }
}

bool NPImageReaderXZD::ReadHead(NPStream* stream, uint32_t& width, uint32_t& height, uint32_t& format, uint32_t& faces,
                                bool& mipmaps)
{
    NPImageInput in(stream);
    NPImageHeaderXZD h;
    if (!ReadHeader(in, h))
        return false;
    width = h.width;
    height = h.height;
    // An unknown pixel type gives kNone here and the call still succeeds.
    format = FormatOf(h.pixelType);
    faces = 1;
    mipmaps = false;
    return true;
}

NPPixelBuffer* NPImageReaderXZD::ReadFile(NPStream* stream)
{
    NPImageInput in(stream);
    NPImageHeaderXZD h;
    if (!ReadHeader(in, h) || !SizeAllowed(h.width, h.height))
        return nullptr;
    const uint32_t format = FormatOf(h.pixelType);
    if (!in.Holds(PixelBytes(h.width, h.height, format, 1, 1)))
        return nullptr;
    NPOwned<NPPixelBuffer> buffer = NewPixelBuffer(h.width, h.height, format, 1, 1);
    if (!buffer)
        return nullptr;
    const size_t rowBytes = static_cast<size_t>(buffer->GetUnitSize()) * h.width;
    // An unknown pixel type has unit size 0, so there are no rows to read and the buffer is
    // returned as it is.
    if (rowBytes == 0)
        return buffer.release();
    // A failed read ends the loop, and the rows read so far are still returned.
    for (uint32_t y = 0; y < h.height; ++y)
        if (!in.Read((*buffer)(0, y), rowBytes))
            break;
    return buffer.release();
}
