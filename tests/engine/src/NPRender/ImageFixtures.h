#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Small image files made in memory for the reader tests.
namespace ImageFixtures {

using Bytes = std::vector<uint8_t>;

void PutU16(Bytes& out, uint32_t v);
void PutU32(Bytes& out, uint32_t v);

// An uncompressed BMP; `rows` holds the stored rows (without padding) in file
// order, `palette` 4-byte entries for 4 and 8 bits.
Bytes Bmp(int32_t width, int32_t height, uint16_t bits, const std::vector<Bytes>& rows, const Bytes& palette = {});

// A PNG written by libpng: `pixels` packed rows of the given colour type
// and bit depth; `trns` is the transparency chunk (empty for none).
Bytes Png(uint32_t width, uint32_t height, int colorType, int bitDepth, const Bytes& pixels, const Bytes& trns = {},
          const Bytes& palette = {}, bool interlaced = false);

// How a JPEG's data is laid out and coded.
enum class JpegCoding
{
    Baseline,
    Progressive,
    Arithmetic,
    ArithmeticProgressive,
};

// A JPEG of RGB (3 components) or grey (1) pixels, quality 100.
Bytes Jpeg(uint32_t width, uint32_t height, int components, const Bytes& pixels,
           JpegCoding coding = JpegCoding::Baseline);

// A JPEG decoded by libjpeg itself, as its own tools decode it (standard
// memory source, default settings, RGB out, warnings let pass): false where
// libjpeg stops at an error.
bool LibjpegDecode(const Bytes& file, uint32_t* width, uint32_t* height, Bytes* rgb);

// A GIF with a logical screen and one image at an offset; the colour map
// has `colours` RGB triples (a power of two count).
Bytes Gif(int screenW, int screenH, int left, int top, int width, int height, const Bytes& indices,
          const Bytes& colours, int background = 0);

// A DDS header (+ data) with the given pixel-format and caps fields.
Bytes Dds(uint32_t width, uint32_t height, uint32_t mipmaps, uint32_t pfFlags, uint32_t fourCC, uint32_t bitCount,
          uint32_t caps, uint32_t caps2, const Bytes& data);

// A legacy PVR header (+ data).
Bytes Pvr(uint32_t width, uint32_t height, uint32_t mipmaps, uint32_t pixelType, uint32_t alphaMask, const Bytes& data);

// An XZD header (+ data).
Bytes Xzd(uint32_t pixelType, uint32_t width, uint32_t height, const Bytes& data);

std::string AsString(const Bytes& bytes);

} // namespace ImageFixtures
