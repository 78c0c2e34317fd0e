#include <gtest/gtest.h>

#include <vector>

#include "NPOpacityMap.h"
#include "NPPixelBuffer.h"
#include "NPPixelFormat.h"

namespace {

// A 20 x 12 RGBA picture, opaque but for one pixel at (17, 3), which lies
// in the block of columns 16..19 and rows 0..7.
NPOpacityMap MapWithOneTranslucentPixel()
{
    std::vector<uint8_t> pixels(20 * 12 * 4, 0xFF);
    pixels[(3 * 20 + 17) * 4 + 3] = 0xFE;
    NPPixelBuffer buffer(20, 12, NPPixelFormat::kRGBA8888, std::move(pixels));
    NPOpacityMap map;
    map.Build(buffer);
    return map;
}

TEST(OpacityMap, RectanglesAreOpaqueOnlyAwayFromTranslucentPixelsAndInsideThePicture)
{
    const NPOpacityMap map = MapWithOneTranslucentPixel();
    ASSERT_EQ(map.GetWidth(), 20u);
    const struct
    {
        int x0, y0, x1, y1;
        bool opaque;
    } cases[] = {
        {0, 0, 20, 12, false},  // the whole picture holds the pixel
        {0, 0, 16, 12, true},   // left of its block
        {16, 8, 20, 12, true},  // the block below it
        {17, 3, 18, 4, false},  // the pixel itself
        {16, 0, 17, 1, false},  // its block, though this pixel is opaque
        {0, 0, 21, 4, false},   // past the right edge
        {0, 0, 8, 13, false},   // past the bottom edge
        {-1, 0, 8, 8, false},   // before the left edge
        {4, 4, 4, 8, false},    // empty
        {5, 5, 3, 8, false},    // reversed
    };
    for (const auto& c : cases)
        EXPECT_EQ(map.IsOpaque(c.x0, c.y0, c.x1, c.y1), c.opaque) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
}

TEST(OpacityMap, RectanglesAreTransparentOnlyAwayFromVisiblePixelsAndInsideThePicture)
{
    // A 20 x 12 RGBA picture, transparent but for one faint pixel at
    // (17, 3), in the block of columns 16..19 and rows 0..7.
    std::vector<uint8_t> pixels(20 * 12 * 4, 0x00);
    pixels[(3 * 20 + 17) * 4 + 3] = 0x01;
    NPOpacityMap map;
    map.Build(NPPixelBuffer(20, 12, NPPixelFormat::kRGBA8888, std::move(pixels)));
    const struct
    {
        int x0, y0, x1, y1;
        bool transparent;
    } cases[] = {
        {0, 0, 20, 12, false}, // the whole picture holds the pixel
        {0, 0, 16, 12, true},  // left of its block
        {16, 8, 20, 12, true}, // the block below it
        {17, 3, 18, 4, false}, // the pixel itself
        {16, 0, 17, 1, false}, // its block, though this pixel is clear
        {0, 8, 21, 12, false}, // past the right edge
        {0, 0, 8, 13, false},  // past the bottom edge
        {-1, 0, 8, 8, false},  // before the left edge
        {4, 4, 4, 8, false},   // empty
    };
    for (const auto& c : cases)
        EXPECT_EQ(map.IsTransparent(c.x0, c.y0, c.x1, c.y1), c.transparent)
            << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
    EXPECT_FALSE(map.IsOpaque(0, 0, 16, 12));
}

TEST(OpacityMap, FormatsWithoutAlphaAreOpaqueAndUnreadableOnesNever)
{
    const struct
    {
        uint32_t format;
        uint8_t fill;
        bool opaque;
        bool transparent;
    } cases[] = {
        {NPPixelFormat::kRGB888, 0x00, true, false},
        {NPPixelFormat::kRGB565, 0x00, true, false},
        {NPPixelFormat::kL8, 0x00, true, false},
        {NPPixelFormat::kLA88, 0xFF, true, false},
        {NPPixelFormat::kLA88, 0x80, false, false},
        {NPPixelFormat::kLA88, 0x00, false, true},
        {NPPixelFormat::kRGBA8888, 0x00, false, true},
        {NPPixelFormat::kRGBA4444, 0xFF, true, false},
        {NPPixelFormat::kRGBA4444, 0xF0, false, true},
        {NPPixelFormat::kA8, 0x00, false, true},
    };
    for (const auto& c : cases) {
        const uint32_t unit = NPPixelFormat::GetUnitSize(c.format);
        ASSERT_GT(unit, 0u);
        NPPixelBuffer buffer(4, 4, c.format, std::vector<uint8_t>(16 * unit, c.fill));
        NPOpacityMap map;
        map.Build(buffer);
        EXPECT_EQ(map.IsOpaque(0, 0, 4, 4), c.opaque) << "format " << c.format << " fill " << int(c.fill);
        EXPECT_EQ(map.IsTransparent(0, 0, 4, 4), c.transparent) << "format " << c.format << " fill " << int(c.fill);
    }
    // Nothing read: nothing opaque, and a rebuild from nothing forgets.
    NPOpacityMap map = MapWithOneTranslucentPixel();
    map.Build(NPPixelBuffer(4, 4, NPPixelFormat::kDXT1, 0, 1));
    EXPECT_FALSE(map.IsOpaque(0, 0, 1, 1));
    EXPECT_FALSE(map.IsTransparent(0, 0, 1, 1));
}

} // namespace
