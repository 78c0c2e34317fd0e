/*
 * Decodes uncompressed BMP files into top-down RGB or RGBA pixels. ReadHeader parses and filters
 * the headers for both ReadHead and ReadFile. ReadFile then checks that the stream holds
 * everything the headers promise, reads or skips the colour table, and loads the rows. Direct
 * colour is swapped to red-green-blue in place, while indexed rows land in a one-byte-per-pixel
 * buffer first and are expanded through the palette into a second one.
 */
#include "NPImageReaderBMP.h"

#include <cstdlib>

#include "NPColorPalette.h"
#include "NPImageInput.h"
#include "NPPixelBuffer.h"

namespace {

constexpr uint32_t kPaletteSize = 256;

// Reads and checks the headers; width and height come back as magnitudes.
bool ReadHeader(NPImageInput& in, NPImageHeaderBMP& h, uint32_t& width, uint32_t& height)
{
    if (!(in.U16(h.magic) && in.U32(h.fileSize) && in.U32(h.reserved) && in.U32(h.dataOffset) && in.U32(h.infoSize) &&
          in.S32(h.width) && in.S32(h.height) && in.U16(h.planes) && in.U16(h.bitCount) && in.U32(h.compression) &&
          in.U32(h.imageSize) && in.S32(h.xPixelsPerMeter) && in.S32(h.yPixelsPerMeter) && in.U32(h.coloursUsed) &&
          in.U32(h.coloursImportant)))
        return false;
    if (h.magic != NPImageHeaderBMP::kMagic)
        return false;
    if (h.bitCount != 4 && h.bitCount != 8 && h.bitCount != 24 && h.bitCount != 32)
        return false;
    if (h.compression == 1 || h.compression == 2) // run-length
        return false;
    if (h.width < 0)
        return false;
    width = static_cast<uint32_t>(h.width);
    // Taken in 64 bits because the magnitude of the lowest int32_t, 2147483648, does not fit a
    // 32-bit int.
    height = static_cast<uint32_t>(std::llabs(static_cast<long long>(h.height)));
    // A count of zero stands for a full table: 16 colours at 4 bits, 256 at 8.
    if (h.coloursUsed == 0 && (h.bitCount == 4 || h.bitCount == 8))
        h.coloursUsed = 1u << h.bitCount;
    return true;
}

} // namespace

bool NPImageReaderBMP::ReadFileSupport(const std::string& extension) const
{
    return MatchExtension(extension, ".bmp");
}

bool NPImageReaderBMP::ReadHead(NPStream* stream, uint32_t& width, uint32_t& height, uint32_t& format, uint32_t& faces,
                                bool& mipmaps)
{
    NPImageInput in(stream);
    NPImageHeaderBMP h;
    uint32_t w = 0, hh = 0;
    if (!ReadHeader(in, h, w, hh))
        return false;
    width = w;
    height = hh;
    // Indexed files are reported as RGB because ReadFile expands them through the palette. MaxSide
    // is not applied here, so a header that ReadFile refuses for its size can still be answered.
    format = h.bitCount == 32 ? NPPixelFormat::kRGBA8888 : NPPixelFormat::kRGB888;
    faces = 1;
    mipmaps = false;
    return true;
}

NPPixelBuffer* NPImageReaderBMP::ReadFile(NPStream* stream)
{
    NPImageInput in(stream);
    NPImageHeaderBMP h;
    uint32_t width = 0, height = 0;
    if (!ReadHeader(in, h, width, height) || !SizeAllowed(width, height))
        return nullptr;

    const bool indexed = h.bitCount <= 8;
    // Two 4-bit pixels share a byte, so a width of 5 takes 3 bytes; at 24 bits it takes 15.
    const uint64_t rowBytes =
        h.bitCount == 4 ? (static_cast<uint64_t>(width) + 1) / 2 : static_cast<uint64_t>(h.bitCount / 8) * width;
    // Rows are stored in multiples of four bytes: 15 bytes are followed by 1 of padding, 16 by
    // none.
    const uint64_t padding = rowBytes % 4 ? 4 - rowBytes % 4 : 0;
    // Signed, because the stated offset may lie before the end of the table. An 8-bit file with
    // 256 colours and an offset of 1078 gives 1078 - 54 - 1024 = 0; a negative gap skips nothing.
    const int64_t gap =
        static_cast<int64_t>(h.dataOffset) - NPImageHeaderBMP::kHeadersSize - 4 * static_cast<int64_t>(h.coloursUsed);
    // The colour table, the gap up to the data and every row must be in the
    // file; the last row's padding may be missing.
    const uint64_t pixelBytes = height ? (rowBytes + padding) * (height - 1) + rowBytes : 0;
    if (!in.Holds(4ull * h.coloursUsed + static_cast<uint64_t>(gap > 0 ? gap : 0) + pixelBytes))
        return nullptr;

    // Sized for all 256 values of a byte, so no index from the file can reach outside it, however
    // few colours are stored.
    NPColorPalette::Entry palette[kPaletteSize] = {};
    if (indexed) {
        const uint32_t stored = h.coloursUsed < kPaletteSize ? h.coloursUsed : kPaletteSize;
        for (uint32_t i = 0; i < stored; ++i)
            in.Read(palette[i].c, 4);
        // Colours beyond the table are still stepped over, otherwise they would be read as pixels.
        if (h.coloursUsed > kPaletteSize)
            in.Skip(static_cast<uint64_t>(h.coloursUsed - kPaletteSize) * 4);
    } else {
        in.Skip(static_cast<uint64_t>(h.coloursUsed) * 4);
    }
    if (gap > 0)
        in.Skip(static_cast<uint64_t>(gap));

    const uint32_t format =
        indexed ? NPPixelFormat::kL8 : (h.bitCount == 32 ? NPPixelFormat::kRGBA8888 : NPPixelFormat::kRGB888);
    NPOwned<NPPixelBuffer> stored = NewPixelBuffer(width, height, format, 1, 1);
    if (!stored)
        return nullptr;
    const bool bottomUp = h.height > 0;
    for (uint32_t row = 0; row < height && rowBytes > 0; ++row) {
        // In a bottom-up file of 3 rows, the first row read goes to y = 2.
        const uint32_t y = bottomUp ? height - 1 - row : row;
        uint8_t pad[4];
        // A zero-length padding read succeeds, so rows that need no padding pass; the last row's
        // padding is never asked for.
        if (!in.Read((*stored)(0, y), static_cast<size_t>(rowBytes)) ||
            (row + 1 < height && !in.Read(pad, static_cast<size_t>(padding))))
            break;
    }

    if (!indexed) {
        // Blue-green-red to red-green-blue; 32-bit files get opaque alpha.
        const uint32_t unit = stored->GetUnitSize();
        uint8_t* p = stored->GetData();
        const size_t count = static_cast<size_t>(width) * height;
        for (size_t i = 0; p && i < count; ++i, p += unit) {
            const uint8_t b = p[0];
            p[0] = p[2];
            p[2] = b;
            if (unit == 4)
                p[3] = 255;
        }
        return stored.release();
    }

    NPOwned<NPPixelBuffer> rgb = NewPixelBuffer(width, height, NPPixelFormat::kRGB888, 1, 1);
    if (!rgb)
        return nullptr;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = (*stored)(0, y);
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t index = h.bitCount == 8 ? row[x] : row[x / 2];
            // The high half of the byte is the left pixel: 0xA3 gives index 10, then 3.
            if (h.bitCount == 4)
                index = (x % 2 == 0) ? index >> 4 : index & 0x0F;
            const NPColorPalette::Entry& e = palette[index];
            uint8_t* d = (*rgb)(x, y);
            // Table entries are stored blue, green, red, so the channels are taken in reverse.
            d[0] = e.c[2];
            d[1] = e.c[1];
            d[2] = e.c[0];
        }
    }
    return rgb.release();
}
