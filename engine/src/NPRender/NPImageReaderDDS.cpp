/*
 * Decodes uncompressed DDS files, including mipmaps and complete cube maps. ReadHeader reads the
 * fields in file order, rejects the kinds that are not handled, and leaves the stream at the first
 * pixel byte. ReadHead stops there; ReadFile goes on to check sizes and stream length, then fills
 * the buffer level by level.
 */
#include "NPImageReaderDDS.h"

#include "NPImageInput.h"
#include "NPPixelBuffer.h"

namespace {

// Reads and checks the header; gives the format code and the face count.
bool ReadHeader(NPImageInput& in, NPImageHeaderDDS& h, uint32_t& format, uint32_t& faces)
{
    using H = NPImageHeaderDDS;
    uint32_t magic = 0;
    uint8_t reserved[44];
    // The chain stops at the first short read or wrong value. The reserved bytes have to be
    // consumed to reach the pixel format fields.
    if (!(in.U32(magic) && magic == H::kMagic && in.U32(h.size) && h.size == H::kHeaderSize && in.U32(h.flags) &&
          in.U32(h.height) && in.U32(h.width) && in.U32(h.pitch) && in.U32(h.depth) && in.U32(h.mipmapCount) &&
          in.Read(reserved, sizeof reserved) && in.U32(h.pfSize) && in.U32(h.pfFlags) && in.U32(h.fourCC)))
        return false;
    if ((h.flags & H::kRequiredFlags) != H::kRequiredFlags)
        return false;
    if ((h.flags & H::kDepthFlag) && h.depth != 0)
        return false;
    if (h.pfFlags & H::kFourCCFlag) {
        // DXT1/3/5 are recognised (formats 11..13) but no reader keeps them.
        uint8_t skip[20];
        in.Read(skip, sizeof skip);
        return false;
    }
    if (!(h.pfFlags & H::kRGBFlag))
        return false;
    if (!(in.U32(h.bitCount) && in.U32(h.redMask) && in.U32(h.greenMask) && in.U32(h.blueMask) && in.U32(h.alphaMask)))
        return false;
    if (!(h.pfFlags & H::kAlphaPixelsFlag))
        h.alphaMask = 0;
    switch (h.bitCount) {
    case 8: format = NPPixelFormat::kL8; break;
    case 16: format = NPPixelFormat::kRGBA4444; break;
    case 24: format = NPPixelFormat::kRGB888; break;
    case 32: format = NPPixelFormat::kRGBA8888; break;
    default: return false;
    }
    uint8_t rest[12];
    if (!(in.U32(h.caps) && in.U32(h.caps2)))
        return false;
    // One of the accepted bits is enough here, unlike the required flags above, which must all be
    // set.
    if (!(h.caps & H::kCapsAccepted))
        return false;
    if (h.caps2 & H::kCaps2Volume)
        return false;
    faces = 1;
    if (h.caps2 & H::kCaps2Cubemap) {
        // The mask has six bits, one per face, so a cube map that leaves out a face is refused.
        if ((h.caps2 & H::kCaps2AllFaces) != H::kCaps2AllFaces)
            return false;
        faces = 6;
    }
    // These 12 bytes complete the 124-byte header; left unread, they would end up as the first
    // pixels.
    return in.Read(rest, sizeof rest);
}

} // namespace

bool NPImageReaderDDS::ReadFileSupport(const std::string& extension) const
{
    return MatchExtension(extension, ".dds");
}

bool NPImageReaderDDS::ReadHead(NPStream* stream, uint32_t& width, uint32_t& height, uint32_t& format, uint32_t& faces,
                                bool& mipmaps)
{
    NPImageInput in(stream);
    NPImageHeaderDDS h;
    // The helper may set format and faces before it fails, so they mean nothing when the answer is
    // false.
    if (!ReadHeader(in, h, format, faces))
        return false;
    width = h.width;
    height = h.height;
    mipmaps = h.mipmapCount > 1;
    return true;
}

NPPixelBuffer* NPImageReaderDDS::ReadFile(NPStream* stream)
{
    NPImageInput in(stream);
    NPImageHeaderDDS h;
    uint32_t format = 0, faces = 1;
    if (!ReadHeader(in, h, format, faces) || !SizeAllowed(h.width, h.height))
        return nullptr;
    // Checked before allocating, since a tiny file can state a huge image. A 4 by 4 cube map at 32
    // bits with 3 levels needs (64 + 16 + 4) * 6 = 504 bytes.
    if (!in.Holds(PixelBytes(h.width, h.height, format, h.mipmapCount, faces)))
        return nullptr;
    NPOwned<NPPixelBuffer> buffer = NewPixelBuffer(h.width, h.height, format, h.mipmapCount, faces);
    if (!buffer)
        return nullptr;
    // The file stores all levels of one face before the next face. The inner break leaves only the
    // level loop, so the outer loop tests Ended to stop as well.
    for (uint32_t face = 0; face < buffer->GetFaceCount() && !in.Ended(); ++face)
        for (uint32_t level = 0; level < buffer->GetLevelCount(); ++level)
            if (!in.Read(buffer->GetLevelData(level, face), buffer->GetLevelSize(level)))
                break;
    return buffer.release();
}
