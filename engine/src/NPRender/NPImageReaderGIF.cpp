#include "NPImageReaderGIF.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <gif_lib.h>

#include "NPPixelBuffer.h"
#include "NPStream.h"

namespace {

int GifReadData(GifFileType* gif, GifByteType* data, int length)
{
    auto* stream = static_cast<NPStream*>(gif->UserData);
    if (length <= 0)
        return 0;
    const unsigned int got = stream->Read(data, static_cast<unsigned int>(length));
    return got > static_cast<unsigned int>(length) ? 0 : static_cast<int>(got);
}

void Fill(NPPixelBuffer& out, const GifColorType& colour)
{
    uint8_t* p = out.GetData();
    const size_t count = static_cast<size_t>(out.GetWidth(0)) * out.GetHeight(0);
    for (size_t i = 0; p && i < count; ++i, p += 4) {
        p[0] = colour.Red;
        p[1] = colour.Green;
        p[2] = colour.Blue;
        p[3] = 255;
    }
}

// Reads the first image's rows (in interlaced order when it is interlaced)
// into `out` at the image's offset, clipped to the screen.
bool ReadFirstImage(GifFileType* gif, NPPixelBuffer& out)
{
    const GifImageDesc& desc = gif->Image;
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map || desc.Width <= 0 || desc.Height <= 0)
        return false;
    std::vector<GifPixelType> line(static_cast<size_t>(desc.Width));
    std::vector<int> order;
    order.reserve(static_cast<size_t>(desc.Height));
    if (desc.Interlace) {
        static const int kStart[4] = {0, 4, 2, 1};
        static const int kStep[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = kStart[pass]; y < desc.Height; y += kStep[pass])
                order.push_back(y);
    } else {
        for (int y = 0; y < desc.Height; ++y)
            order.push_back(y);
    }
    const int screenW = static_cast<int>(out.GetWidth(0));
    const int screenH = static_cast<int>(out.GetHeight(0));
    for (int row : order) {
        if (DGifGetLine(gif, line.data(), desc.Width) != GIF_OK)
            return true; // a short image keeps what was read
        const int y = desc.Top + row;
        if (y < 0 || y >= screenH)
            continue;
        for (int i = 0; i < desc.Width; ++i) {
            const int x = desc.Left + i;
            if (x < 0 || x >= screenW)
                continue;
            const GifPixelType index = line[static_cast<size_t>(i)];
            if (index >= map->ColorCount)
                continue;
            const GifColorType& c = map->Colors[index];
            uint8_t* p = out(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
            p[0] = c.Red;
            p[1] = c.Green;
            p[2] = c.Blue;
            p[3] = 255;
        }
    }
    return true;
}

// The most pixels LZW data of `bytes` bytes can give, or `wanted` once that
// many are reached. Code k after a clear gives at most k pixels (each table
// entry is one longer than the code before it), and no more than the 4096
// of the longest entry; codes are read with giflib's widths from the
// smallest start (code size 0: 1 bit, growing as the table does).
uint64_t MostLzwPixels(uint64_t bytes, uint64_t wanted)
{
    constexpr uint32_t kLongestEntry = 4096;
    constexpr uint32_t kWidestCode = 12;
    constexpr uint32_t kTableSize = 4097; // giflib's LZ_MAX_CODE + 2
    uint64_t bits = bytes * 8;
    uint64_t pixels = 0;
    uint32_t width = 1;
    uint32_t running = 3;  // the first free code after clear (1) and end (2)
    uint32_t widest = 2;   // the code at which the width grows
    for (uint64_t k = 1; pixels < wanted && bits >= width; ++k) {
        bits -= width;
        pixels += std::min<uint64_t>(k, kLongestEntry);
        if (running < kTableSize && ++running > widest && width < kWidestCode) {
            widest <<= 1;
            ++width;
        }
    }
    return pixels;
}

NPPixelBuffer* Decode(GifFileType* gif, NPStream* stream)
{
    const uint32_t limit = NPImageReader::MaxSide();
    if (gif->SWidth <= 0 || gif->SHeight <= 0 || static_cast<uint32_t>(gif->SWidth) > limit ||
        static_cast<uint32_t>(gif->SHeight) > limit)
        return nullptr;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) != GIF_OK)
            return nullptr;
        if (type == TERMINATE_RECORD_TYPE)
            return nullptr; // no image
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) != GIF_OK)
                return nullptr;
            while (block) {
                if (DGifGetExtensionNext(gif, &block) != GIF_OK)
                    return nullptr;
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE)
            return nullptr;
        if (DGifGetImageDesc(gif) != GIF_OK)
            return nullptr;
        // The screen is allocated only when the data left (the frame's
        // codes and whatever follows them) could code every pixel of it, and
        // of the frame: a header alone states the sizes.
        const GifImageDesc& frame = gif->Image;
        const uint64_t wanted =
            std::max(uint64_t(gif->SWidth) * uint64_t(gif->SHeight),
                     uint64_t(std::max(frame.Width, 0)) * uint64_t(std::max(frame.Height, 0)));
        uint64_t left = 0;
        if (!stream->BytesLeft(left) || MostLzwPixels(left, wanted) < wanted)
            return nullptr;
        NPOwned<NPPixelBuffer> out = NPImageReader::NewPixelBuffer(
            static_cast<uint32_t>(gif->SWidth), static_cast<uint32_t>(gif->SHeight), NPPixelFormat::kRGBA8888, 1, 1);
        if (!out)
            return nullptr;
        GifColorType background = {0, 0, 0};
        if (gif->SColorMap && gif->SBackGroundColor >= 0 && gif->SBackGroundColor < gif->SColorMap->ColorCount)
            background = gif->SColorMap->Colors[gif->SBackGroundColor];
        Fill(*out, background);
        if (!ReadFirstImage(gif, *out))
            return nullptr;
        return out.release();
    }
}

} // namespace

bool NPImageReaderGIF::ReadFileSupport(const std::string& extension) const
{
    return MatchExtension(extension, ".gif");
}

NPPixelBuffer* NPImageReaderGIF::ReadFile(NPStream* stream)
{
    if (!stream)
        return nullptr;
    int error = 0;
    GifFileType* gif = DGifOpen(stream, GifReadData, &error);
    if (!gif)
        return nullptr;
    NPPixelBuffer* out = Decode(gif, stream);
    DGifCloseFile(gif, &error);
    return out;
}
