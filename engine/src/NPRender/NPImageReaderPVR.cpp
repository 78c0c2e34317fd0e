/*
 * Decodes legacy PVR streams into pixel buffers, or reports just their dimensions and format. Both
 * paths parse the same header and reduce its flags to a pixel type, which must map to a known
 * format before a buffer is made. The full decode then fills the mip levels in file order,
 * compressed levels as one block and the others row by row.
 */
#include "NPImageReaderPVR.h"

#include "NPImageInput.h"
#include "NPPixelBuffer.h"

namespace {

bool ReadHeader(NPImageInput& in, NPImageHeaderPVR& h)
{
    // The chain reads the fields in file order, height before width, and stops at the first short
    // read. The tag is compared after all 13 values, so success leaves the stream 52 bytes further
    // on.
    return in.U32(h.headerSize) && in.U32(h.height) && in.U32(h.width) && in.U32(h.mipmapCount) && in.U32(h.flags) &&
           in.U32(h.dataSize) && in.U32(h.bitsPerPixel) && in.U32(h.redMask) && in.U32(h.greenMask) &&
           in.U32(h.blueMask) && in.U32(h.alphaMask) && in.U32(h.tag) && in.U32(h.surfaceCount) &&
           h.tag == NPImageHeaderPVR::kTag;
}

} // namespace

uint32_t NPImageReaderPVR::FormatOf(uint32_t pixelType, uint32_t alphaMask)
{
    switch (pixelType) {
    case 16: return NPPixelFormat::kRGBA4444;
    case 17: return NPPixelFormat::kRGBA5551;
    case 18: return NPPixelFormat::kRGBA8888;
    case 19: return NPPixelFormat::kRGB565;
    case 21: return NPPixelFormat::kRGB888;
    // Any nonzero mask selects the alpha variant; the uncompressed types ignore it.
    case 24: return alphaMask ? NPPixelFormat::kPVRTC_RGBA2 : NPPixelFormat::kPVRTC_RGB2;
    case 25: return alphaMask ? NPPixelFormat::kPVRTC_RGBA4 : NPPixelFormat::kPVRTC_RGB4;
    default: return NPPixelFormat::kNone;
    }
}

bool NPImageReaderPVR::ReadFileSupport(const std::string& extension) const
{
    return MatchExtension(extension, ".pvr");
}

bool NPImageReaderPVR::ReadHead(NPStream* stream, uint32_t& width, uint32_t& height, uint32_t& format, uint32_t& faces,
                                bool& mipmaps)
{
    NPImageInput in(stream);
    NPImageHeaderPVR h;
    if (!ReadHeader(in, h))
        return false;
    // An unsupported type has already set format to kNone when this returns false; the other
    // outputs stay untouched.
    format = FormatOf(h.flags & 0xFF, h.alphaMask);
    if (format == NPPixelFormat::kNone)
        return false;
    width = h.width;
    height = h.height;
    faces = 1;
    mipmaps = h.mipmapCount > 1;
    return true;
}

NPPixelBuffer* NPImageReaderPVR::ReadFile(NPStream* stream)
{
    NPImageInput in(stream);
    NPImageHeaderPVR h;
    if (!ReadHeader(in, h) || !SizeAllowed(h.width, h.height))
        return nullptr;
    const uint32_t format = FormatOf(h.flags & 0xFF, h.alphaMask);
    if (format == NPPixelFormat::kNone)
        return nullptr;
    // PVRTC is fixed-rate: its levels, like the uncompressed ones, have
    // sizes known from the header.
    if (!in.Holds(PixelBytes(h.width, h.height, format, h.mipmapCount, 1)))
        return nullptr;
    NPOwned<NPPixelBuffer> buffer = NewPixelBuffer(h.width, h.height, format, h.mipmapCount, 1);
    if (!buffer)
        return nullptr;
    const bool compressed = NPPixelFormat::IsCompressed(format);
    for (uint32_t level = 0; level < buffer->GetLevelCount() && !in.Ended(); ++level) {
        if (compressed) {
            in.Read(buffer->GetLevelData(level), buffer->GetLevelSize(level));
            continue;
        }
        const uint32_t w = buffer->GetWidth(level), hgt = buffer->GetHeight(level);
        const size_t rowBytes = static_cast<size_t>(buffer->GetUnitSize()) * w;
        // With a height of 4, the first stored row lands in row 3 and the last in row 0. A failed
        // read leaves only this loop.
        for (uint32_t row = 0; row < hgt; ++row)
            if (!in.Read((*buffer)(0, hgt - 1 - row, level), rowBytes))
                break;
    }
    return buffer.release();
}
