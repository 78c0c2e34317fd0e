#include <gtest/gtest.h>

#include <string>

#include "TextFormat.h"

using Lumora::CutUtf8Text;
using Lumora::FormatMatches;
using Lumora::FormatText;

TEST(TextFormat, FillsNumbersAndTextsInOrder)
{
    EXPECT_EQ(FormatText("x%d", {3}, 255), "x3");
    EXPECT_EQ(FormatText("%d%%", {4}, 255), "4%");
    EXPECT_EQ(FormatText("%s beat %s with %s", {"Ann", "quick", "1,000"}, 255), "Ann beat quick with 1,000");
    EXPECT_EQ(FormatText("-%d off", {-2}, 255), "--2 off");
}

TEST(TextFormat, ZeroPaddedNumbersTakeAtLeastTheirWidth)
{
    const struct
    {
        const char* format;
        int value;
        const char* shown;
    } cases[] = {
        {"%d:%02d", 5, "5:05"},     // a clock's minutes
        {"%d:%02d", 123, "5:123"},  // wider than the width: whole
        {"%d:%02d", -3, "5:-03"},   // zeros after the sign
        {"%d:%09d", 0, "5:000000000"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(FormatMatches(c.format, {5, c.value})) << c.format;
        EXPECT_EQ(FormatText(c.format, {5, c.value}, 255), c.shown) << c.format;
    }
    // Only a zero and one digit before the d make a width.
    for (const char* format : {"%2d", "%00d", "%012d", "%02s", "%0"})
        EXPECT_EQ(FormatText(format, {7}, 255), format) << format;
}

// A translated text is never trusted as a format: when its conversions are
// not exactly the arguments, it shows as written.
TEST(TextFormat, MismatchedTextIsUsedLiterally)
{
    const struct
    {
        const char* format;
        const char* shown;
    } cases[] = {
        {"%s off", "%s off"},           // text where a number goes
        {"%d and %d", "%d and %d"},     // one conversion too many
        {"no conversion", "no conversion"},
        {"%n%d", "%n%d"},               // a conversion we never fill
        {"100%", "100%"},               // a lone % at the end
        {"%x", "%x"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(FormatMatches(c.format, {7})) << c.format;
        EXPECT_EQ(FormatText(c.format, {7}, 255), c.shown) << c.format;
    }
}

TEST(TextFormat, CutsAtTheByteLimitOnACharacterBoundary)
{
    EXPECT_EQ(FormatText("%d%% OFF!!!!!!!!!!", {80}, 15), "80% OFF!!!!!!!!");
    EXPECT_EQ(FormatText("%d%% OFF!!!!!!!!!!", {80}, 15).size(), 15u);
    // "é" is two bytes: a cut inside it drops the whole character.
    EXPECT_EQ(CutUtf8Text("abc\xC3\xA9", 4), "abc");
    EXPECT_EQ(CutUtf8Text("abc\xC3\xA9", 5), "abc\xC3\xA9");
    EXPECT_EQ(CutUtf8Text("", 0), "");
}
