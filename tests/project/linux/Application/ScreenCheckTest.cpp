#include "ScreenCheck.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// LUMORA_SCREEN_CHECK=N: a positive count turns the check on every Nth
// frame; anything else leaves it off.
TEST(ScreenCheck, EveryNthFrameFromTheEnvironment)
{
    const struct
    {
        const char* setting; // null: unset
        long every;
    } cases[] = {
        {nullptr, 0}, {"", 0}, {"10", 10}, {"1", 1}, {"0", 0}, {"-3", 0}, {"ten", 0}, {"5x", 0},
        {"99999999999999999999999", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "(unset)");
        if (c.setting)
            setenv("LUMORA_SCREEN_CHECK", c.setting, 1);
        else
            unsetenv("LUMORA_SCREEN_CHECK");
        EXPECT_EQ(ScreenCheck::EveryFromEnvironment(), c.every);
        EXPECT_EQ(ScreenCheck(ScreenCheck::EveryFromEnvironment(), "").On(), c.every > 0);
    }
    unsetenv("LUMORA_SCREEN_CHECK");
}

// The box round every pixel where two pictures differ (rows from the top);
// empty when they are the same.
TEST(ScreenCheck, TheDifferingBoxHoldsEveryPixelThatDiffers)
{
    constexpr int kWidth = 5, kHeight = 4;
    const std::vector<uint32_t> base(kWidth * kHeight, 0x102030u);
    const struct
    {
        const char* what;
        std::vector<int> changed; // pixel indices
        NPRect box;
    } cases[] = {
        {"the same", {}, NPRect::Empty},
        {"the first pixel", {0}, NPRect(0, 0, 1, 1)},
        {"the last pixel", {kWidth * kHeight - 1}, NPRect(4, 3, 5, 4)},
        {"two apart", {1 * kWidth + 3, 3 * kWidth + 1}, NPRect(1, 1, 4, 4)},
        {"a row's end and the next row's start", {kWidth - 1, kWidth}, NPRect(0, 0, 5, 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint32_t> other = base;
        for (int i : c.changed)
            other[static_cast<size_t>(i)] ^= 0x000200u;
        const NPRect box = ScreenCheck::Differing(base, other, kWidth);
        EXPECT_EQ(box.IsEmpty(), c.box.IsEmpty());
        if (!c.box.IsEmpty())
            EXPECT_EQ(box, c.box) << box.left << "," << box.top << " " << box.right << "," << box.bottom;
    }
}

// Pixels the frame's primitives tie (a side through the pixel's centre, lit
// one way in the window and the other in the whole picture) are left out of
// the differing box, however far apart; the others still count.
TEST(ScreenCheck, TiedPixelsAreLeftOutOfTheDifferingBox)
{
    constexpr int kWidth = 6;
    const std::vector<uint32_t> window(kWidth * 4, 0x4E667Fu);
    std::vector<uint32_t> whole = window;
    whole[1 * kWidth + 2] = 0x5F7081u; // a star's side, lit in the whole picture only
    whole[2 * kWidth + 2] = 0x5C6E81u;
    const auto column2 = [](int x, int) { return x == 2; };
    EXPECT_TRUE(ScreenCheck::Differing(window, whole, kWidth, column2).IsEmpty());
    EXPECT_EQ(ScreenCheck::Differing(window, whole, kWidth), NPRect(2, 1, 3, 3));
    whole[3 * kWidth + 4] = 0x000000u; // and a pixel no side ties
    EXPECT_EQ(ScreenCheck::Differing(window, whole, kWidth, column2), NPRect(4, 3, 5, 4));
}

// A pixel counts as the same in both pictures while each of its channels
// lies at most one level apart (the rounding of two roads of the
// renderer); a channel two levels apart, or any further, differs.
TEST(ScreenCheck, PixelsOneLevelApartCountAsTheSame)
{
    const struct
    {
        uint32_t a, b;
        bool alike;
    } cases[] = {
        {0x102030u, 0x102030u, true},  {0x102030u, 0x112030u, true},  {0x102030u, 0x0F2030u, true},
        {0x102030u, 0x102130u, true},  {0x102030u, 0x10202Fu, true},  {0x102030u, 0x112131u, true},
        {0x102030u, 0x122030u, false}, {0x102030u, 0x101E30u, false}, {0x102030u, 0x102032u, false},
        {0x00FF00u, 0x01FE01u, true},  {0xFF0000u, 0x000000u, false}, {0x0000FFu, 0x000100u, false},
        {0x000000u, 0xFFFFFFu, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b));
        EXPECT_EQ(ScreenCheck::Alike(c.a, c.b), c.alike);
        EXPECT_EQ(ScreenCheck::Alike(c.b, c.a), c.alike);
        const std::vector<uint32_t> a{0, c.a, 0}, b{0, c.b, 0};
        EXPECT_EQ(ScreenCheck::Differing(a, b, 3).IsEmpty(), c.alike);
    }
}

} // namespace
