#include <string>

#include <gtest/gtest.h>

#include "PageText.h"

namespace {

// Texts of the language table used as formats with one string: only a text
// with exactly one "%s" (and any "%%") is filled; anything else is shown as
// it is, so that a damaged row never reaches printf.
TEST(PageText, OneStringFormatsAreFilledAndOthersShownAsTheyAre)
{
    struct Case
    {
        const char* format;
        const char* shown;
    };
    const Case cases[] = {
        {"%s MB", "1.5 MB"},   {"Invite %s?", "Invite 1.5?"}, {"100%% of %s", "100% of 1.5"},
        {"%d MB", "%d MB"},    {"%s and %s", "%s and %s"},    {"no argument", "no argument"},
        {"%n%s", "%n%s"},      {"trailing %", "trailing %"},  {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lumora::FormatOneString(c.format, "1.5"), c.shown) << c.format;
}

} // namespace
