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

// A count's noun follows the count written before it: "{one|other}" picks
// its first branch for a count of one, its second for any other; a text
// argument counts by what it writes; a brace that opens no choice is text.
TEST(TextFormat, ChoicesFollowTheCountWrittenBeforeThem)
{
    const struct
    {
        const char* format;
        int number;
        const char* shown;
    } cases[] = {
        {"You got %d {heart|hearts}.", 1, "You got 1 heart."},
        {"You got %d {heart|hearts}.", 2, "You got 2 hearts."},
        {"You got %d {heart|hearts}.", 0, "You got 0 hearts."},
        {"You got %d {heart|hearts}.", -1, "You got -1 hearts."},
        {"Noch %d {Tag|Tage}", 1, "Noch 1 Tag"},
        {"{Day|Days} left: %d", 1, "Days left: 1"}, // no count before it yet
        {"%d:%02d {minute|minutes}", 1, "7:01 minute"},
        {"%d {a|b} {c|d}", 1, "1 a c"},
        {"%d {a|b", 1, "1 {a|b"},  // not closed
        {"%d {ab}", 1, "1 {ab}"},   // no bar
        {"%d {a{b|c}", 1, "1 {ab"},   // the choice is the innermost pair
        {"%d {a}b}", 1, "1 {a}b}"},   // closed before its bar: no choice
        {"%d {a|b|c}", 1, "1 {a|b|c}"}, // a second bar: no choice
        {"%d a|b}", 1, "1 a|b}"},     // no opening brace
        {"%d item{|s}", 1, "1 item"},  // an empty branch
        {"%d item{|s}", 3, "3 items"},
        {"%d {x|}", 2, "2 "},
        // The same in texts as long as a sentence, read to their very end.
        {"%d {a brace that opens no choice and never closes", 1, "1 {a brace that opens no choice and never closes"},
        {"%d {heart|hearts and a choice that never closes", 2, "2 {heart|hearts and a choice that never closes"},
    };
    for (const auto& c : cases) {
        const bool clock = std::string(c.format).find("%02d") != std::string::npos;
        const std::string shown = clock ? FormatText(c.format, {7, c.number}, 255) : FormatText(c.format, {c.number}, 255);
        EXPECT_EQ(shown, c.shown) << c.format << " " << c.number;
    }
    // Two counts, each with its own noun.
    EXPECT_EQ(FormatText("%d {coin|coins} and %d {heart|hearts}", {1, 5}, 255), "1 coin and 5 hearts");
    EXPECT_EQ(FormatText("%d {coin|coins} and %d {heart|hearts}", {20, 1}, 255), "20 coins and 1 heart");
    // A count already written as text ("1,500") counts by its text.
    EXPECT_EQ(FormatText("%s {coin|coins}", {"1"}, 255), "1 coin");
    EXPECT_EQ(FormatText("%s {coin|coins}", {"1,000"}, 255), "1,000 coins");
    // The same choices for a count filled in elsewhere.
    EXPECT_EQ(Lumora::ChooseCount("%d {point|points} in %s", 1), "%d point in %s");
    EXPECT_EQ(Lumora::ChooseCount("%d {point|points} in %s", 10), "%d points in %s");
    EXPECT_EQ(Lumora::ChooseCount("{x", 1), "{x");
}
