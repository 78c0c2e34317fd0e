#pragma once

#include <cstdint>
#include <vector>

class NPPixelBuffer;

// Where a picture is fully opaque (every alpha at its maximum), read once
// from its pixels when they are loaded, so that drawing can ask of any
// rectangle of it in constant time whether blending could change a pixel.
// The picture is cut into square blocks of kBlock pixels; a block counts as
// opaque only when every pixel in it is, so an answer is never "opaque" for
// a rectangle with a translucent pixel. Formats without alpha are opaque
// throughout; compressed and unknown formats are never. The map answers
// the same way whether a rectangle is fully transparent (every alpha zero),
// where an "over" blend leaves what lies under the picture as it is.
class NPOpacityMap
{
public:
    static constexpr uint32_t kBlock = 8;

    // Reads level 0 of the pixels; an empty or unreadable buffer leaves the
    // map empty (nothing opaque).
    void Build(const NPPixelBuffer& pixels);
    void Clear();

    // True when every pixel of the half-open rectangle [x0, x1) x [y0, y1)
    // (picture pixels) lies inside the picture and is opaque; false for an
    // empty rectangle.
    bool IsOpaque(int x0, int y0, int x1, int y1) const;
    // True when every pixel of the rectangle lies inside the picture and has
    // alpha zero; false for an empty rectangle, and for formats without
    // alpha.
    bool IsTransparent(int x0, int y0, int x1, int y1) const;

    uint32_t GetWidth() const { return m_uiWidth; }
    uint32_t GetHeight() const { return m_uiHeight; }

private:
    uint32_t m_uiWidth = 0;
    uint32_t m_uiHeight = 0;
    uint32_t m_uiColumns = 0; // blocks across
    // Summed-area tables, (columns + 1) x (rows + 1), of the blocks with a
    // pixel that is not opaque and of those with a pixel that is not
    // transparent.
    std::vector<uint32_t> m_sums;
    std::vector<uint32_t> m_shownSums;
    // Blocks counted in the table over the half-open pixel rectangle, which
    // must lie inside the picture and not be empty.
    uint32_t CountBlocks(const std::vector<uint32_t>& sums, int x0, int y0, int x1, int y1) const;
    bool Inside(int x0, int y0, int x1, int y1) const;
};
