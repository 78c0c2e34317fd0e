/*
 * Runs the text splitting, UTF-8 cutting, number padding and screen metric helpers over tables of
 * cases. Each loop streams an input of its case into the failure message, so a failing row can be
 * found. Only the screen test changes global metrics, so it resets them before every case and once
 * more at the end.
 */
#include "FakeQueries.h"
#include "ScreenMetrics.h"
#include "StringHelper.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Lumora;

TEST(SplitString, PiecesBetweenSeparators)
{
    struct Case
    {
        const char* text;
        char sep;
        // Limits the cuts, not the pieces: 2 on "1,2,3,4" cuts twice and leaves "3,4" whole. Zero
        // sets no limit.
        int max;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"a,b", ',', 0, {"a", "b"}},
        {"a,b,", ',', 0, {"a", "b", ""}},
        {",a", ',', 0, {"", "a"}},
        {"abc", ',', 0, {}},
        {"", ',', 0, {}},
        {"-gm add 5", ' ', 1, {"-gm", "add 5"}},
        {"1,2,3,4", ',', 2, {"1", "2", "3,4"}},
    };
    for (const Case& c : cases) {
        // Starts with an entry because SplitString must append to the vector, not clear it. A text
        // without the separator adds nothing, not even itself.
        std::vector<std::string> out{"kept"};
        SplitString(c.text, c.sep, out, c.max);
        std::vector<std::string> expected{"kept"};
        expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
        EXPECT_EQ(out, expected) << c.text;
    }
}

TEST(Utf8Prefix, CutsOnlyBetweenCharacters)
{
    // "é" is 2 bytes, "€" 3, "😀" 4.
    struct Case
    {
        std::string text;
        size_t limit;
        std::string prefix;
    };
    const Case cases[] = {
        {"abc", 5, "abc"},
        {"abc", 2, "ab"},
        {"a\xC3\xA9", 2, "a"},               // é cut after its first byte
        {"a\xC3\xA9", 3, "a\xC3\xA9"},
        {"\xE2\x82\xAC\xE2\x82\xAC", 4, "\xE2\x82\xAC"}, // the second € left out whole
        {"\xE2\x82\xAC\xE2\x82\xAC", 5, "\xE2\x82\xAC"},
        {"x\xF0\x9F\x98\x80", 4, "x"},
        {"x\xF0\x9F\x98\x80", 5, "x\xF0\x9F\x98\x80"},
        {"ab\x80\x80", 3, "ab\x80"},          // stray continuation bytes are single characters
        {"\xC3\xA9", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8Prefix(c.text, c.limit), c.prefix) << c.text << " / " << c.limit;

    char field[4];
    // The filler shows that the bytes behind the cut text are zeroed, not just the first one.
    std::memset(field, 'z', sizeof(field));
    CopyUtf8Field(field, sizeof(field), "a\xE2\x82\xAC");
    EXPECT_EQ(std::string(field, sizeof(field)), std::string("a\0\0\0", 4)) << "the € does not fit in 3 bytes";
}

TEST(IntToStringEx, PadsOnTheLeft)
{
    EXPECT_EQ(IntToStringEx(7, 2), "07");
    EXPECT_EQ(IntToStringEx(12, 2), "12");
    EXPECT_EQ(IntToStringEx(123, 2), "123");
}

TEST(ScreenMetrics, InitScreenScalesTileSizesOnce)
{
    struct Case
    {
        int w;
        int h;
        float scale;
        int itemW;
        int itemH;
        bool largeFonts;
    };
    // Tile sizes are cut to whole pixels: 96 * 2048 / 960 is 204.8 and gives 204.
    const Case cases[] = {
        {1136, 640, 1.0f, 76, 96, false},
        {480, 320, 0.5f, 38, 48, false},
        {2048, 1536, 2048.0f / 960.0f, 162, 204, true},
    };
    for (const Case& c : cases) {
        ResetScreenMetrics();
        // Has to exist before InitScreen runs, since it records the font choice made there.
        FakeDeviceQueries device;
        InitScreen(c.w, c.h);
        EXPECT_FLOAT_EQ(g_SCALE, c.scale) << c.w;
        EXPECT_EQ(g_ITEM_W, c.itemW) << c.w;
        EXPECT_EQ(g_ITEM_H, c.itemH) << c.w;
        EXPECT_EQ(g_ITEM_W_P, c.itemW) << c.w;
        EXPECT_EQ(g_SCREEN_W, static_cast<float>(c.w));
        EXPECT_EQ(device.largeScreenFonts, c.largeFonts ? 1 : 0) << c.w;
    }
    ResetScreenMetrics();
    EXPECT_EQ(g_ITEM_W, 76);
}
