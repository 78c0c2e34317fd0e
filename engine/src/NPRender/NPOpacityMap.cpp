/*
 * Cuts level 0 of a picture into a grid of blocks and marks two things per block: whether it holds
 * a pixel that is not opaque, and whether it holds one that is not transparent. Build makes both
 * grids in one pass and turns them into summed-area tables. IsOpaque and IsTransparent then check
 * the rectangle with Inside and want a count of zero from CountBlocks, which costs four lookups at
 * any size. Until a Build succeeds, both answer false.
 */
#include "NPOpacityMap.h"

#include "NPPixelBuffer.h"
#include "NPPixelFormat.h"

namespace {

// Whether the format's pixel at p is fully opaque.
bool OpacityMapPixelOpaque(uint32_t format, const uint8_t* p)
{
    // Formats in neither switch return false from both helpers, so their blocks are marked in both
    // tables and count as neither opaque nor transparent.
    switch (format) {
    case NPPixelFormat::kL8:
    case NPPixelFormat::kRGB565:
    case NPPixelFormat::kRGB888: return true;
    case NPPixelFormat::kLA88: return p[1] == 0xFF;
    case NPPixelFormat::kRGBA8888: return p[3] == 0xFF;
    case NPPixelFormat::kA8: return p[0] == 0xFF;
    // 16-bit pixels in the machine's order; alpha in the low bits.
    case NPPixelFormat::kRGBA4444: return (p[0] & 0x0F) == 0x0F;
    case NPPixelFormat::kRGBA5551: return (p[0] & 0x01) == 0x01;
    default: return false;
    }
}

// Whether the format's pixel at p is fully transparent (alpha zero).
bool OpacityMapPixelTransparent(uint32_t format, const uint8_t* p)
{
    switch (format) {
    case NPPixelFormat::kLA88: return p[1] == 0;
    case NPPixelFormat::kRGBA8888: return p[3] == 0;
    case NPPixelFormat::kA8: return p[0] == 0;
    case NPPixelFormat::kRGBA4444: return (p[0] & 0x0F) == 0;
    case NPPixelFormat::kRGBA5551: return (p[0] & 0x01) == 0;
    default: return false;
    }
}

// The summed-area table of a columns x rows grid of 0/1 block marks.
std::vector<uint32_t> OpacityMapSums(const std::vector<uint8_t>& marks, uint32_t columns, uint32_t rows)
{
    // Row 0 and column 0 stay zero, so the sums need no special case at the edges. Marks {1, 0} in
    // one row give {0, 0, 0} and {0, 1, 1}.
    std::vector<uint32_t> sums(static_cast<size_t>(columns + 1) * (rows + 1), 0);
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < columns; ++c)
            sums[(r + 1) * (columns + 1) + c + 1] = marks[static_cast<size_t>(r) * columns + c] +
                                                    sums[r * (columns + 1) + c + 1] +
                                                    sums[(r + 1) * (columns + 1) + c] - sums[r * (columns + 1) + c];
    return sums;
}

} // namespace

void NPOpacityMap::Clear()
{
    m_uiWidth = m_uiHeight = m_uiColumns = 0;
    m_sums.clear();
    m_shownSums.clear();
}

void NPOpacityMap::Build(const NPPixelBuffer& pixels)
{
    // Clearing first means a rejected buffer leaves an empty map, not the previous picture's
    // answers.
    Clear();
    const uint32_t format = pixels.GetFormat();
    const uint32_t w = pixels.GetWidth(0), h = pixels.GetHeight(0);
    const uint32_t unit = pixels.GetUnitSize();
    const uint8_t* data = pixels.GetData();
    if (w == 0 || h == 0 || data == nullptr || NPPixelFormat::IsCompressed(format) || unit == 0 ||
        pixels.GetDataSize() < pixels.GetLevelOffset(0) + static_cast<size_t>(w) * h * unit)
        return;
    data += pixels.GetLevelOffset(0);
    // Rounds up so that a partial block at the edge has its own mark: a width of 20 gives 27 / 8 =
    // 3 columns.
    const uint32_t columns = (w + kBlock - 1) / kBlock, rows = (h + kBlock - 1) / kBlock;
    std::vector<uint8_t> translucent(static_cast<size_t>(columns) * rows, 0);
    std::vector<uint8_t> shown(static_cast<size_t>(columns) * rows, 0);
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* row = data + static_cast<size_t>(y) * w * unit;
        for (uint32_t x = 0; x < w; ++x) {
            const uint8_t* p = row + static_cast<size_t>(x) * unit;
            const size_t block = static_cast<size_t>(y / kBlock) * columns + x / kBlock;
            if (!OpacityMapPixelOpaque(format, p))
                translucent[block] = 1;
            if (!OpacityMapPixelTransparent(format, p))
                shown[block] = 1;
        }
    }
    m_sums = OpacityMapSums(translucent, columns, rows);
    m_shownSums = OpacityMapSums(shown, columns, rows);
    m_uiWidth = w;
    m_uiHeight = h;
    m_uiColumns = columns;
}

bool NPOpacityMap::Inside(int x0, int y0, int x1, int y1) const
{
    // The signs are tested before the casts, since a negative value would turn into a huge
    // unsigned one. Build fills both tables together, so testing m_sums covers both.
    return !m_sums.empty() && x0 >= 0 && y0 >= 0 && x1 > x0 && y1 > y0 && static_cast<uint32_t>(x1) <= m_uiWidth &&
           static_cast<uint32_t>(y1) <= m_uiHeight;
}

uint32_t NPOpacityMap::CountBlocks(const std::vector<uint32_t>& sums, int x0, int y0, int x1, int y1) const
{
    // Widens the rectangle to whole blocks. From x0 = 5 to x1 = 17 gives c0 = 0 and c1 = 16 / 8 +
    // 1 = 3, blocks 0 to 2; x1 = 16 stops at block 1.
    const uint32_t c0 = static_cast<uint32_t>(x0) / kBlock, c1 = (static_cast<uint32_t>(x1) - 1) / kBlock + 1;
    const uint32_t r0 = static_cast<uint32_t>(y0) / kBlock, r1 = (static_cast<uint32_t>(y1) - 1) / kBlock + 1;
    const uint32_t stride = m_uiColumns + 1;
    return sums[r1 * stride + c1] - sums[r0 * stride + c1] - sums[r1 * stride + c0] + sums[r0 * stride + c0];
}

bool NPOpacityMap::IsOpaque(int x0, int y0, int x1, int y1) const
{
    // May be false for an opaque rectangle: a translucent pixel at (7, 0) also rules out [0, 4) x
    // [0, 4), which shares its block.
    return Inside(x0, y0, x1, y1) && CountBlocks(m_sums, x0, y0, x1, y1) == 0;
}

bool NPOpacityMap::IsTransparent(int x0, int y0, int x1, int y1) const
{
    return Inside(x0, y0, x1, y1) && CountBlocks(m_shownSums, x0, y0, x1, y1) == 0;
}
