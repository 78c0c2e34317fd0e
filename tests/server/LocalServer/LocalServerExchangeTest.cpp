#include "LocalServerExchange.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// A text is cut at a limit on a whole UTF-8 character: a character cut by
// the limit, or already cut when it came, is left out whole; continuation
// bytes with no lead byte before them are kept as they are.
TEST(LocalServerExchange, TextIsCutOnWholeCharacters)
{
    struct Case
    {
        const char* text;
        size_t most;
        size_t kept;
    } cases[] = {
        {"abc", 5, 3},
        {"abcdef", 4, 4},
        {"a\xC3\xA9", 2, 1}, // é, two bytes, cut after its first
        {"a\xC3\xA9", 3, 3},
        {"\xE2\x82\xAC", 2, 0}, // €, three bytes
        {"\xE2\x82\xAC", 3, 3},
        {"a\xF0\x9F\x98\x80", 4, 1}, // 😀, four bytes
        {"a\xF0\x9F\x98\x80", 5, 5},
        {"\x80\x80\x80\x80", 4, 4}, // no character starts here
        {"a\xC3", 2, 1},            // cut before it came
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.kept, WholeCharacters(c.text, c.most)) << "\"" << c.text << "\" at " << c.most;
}

// A field gets the text cut to its size less the terminator, or to the
// limit given when that is shorter, and ends at it whatever it held before.
TEST(LocalServerExchange, FieldHoldsTheCutTextAndItsEnd)
{
    struct Case
    {
        const char* text;
        size_t most;
        const char* field;
    } cases[] = {
        {"ab", 10, "ab"},
        {"abcdef", 10, "abc"},
        {"abcdef", 2, "ab"},
        {"a\xE2\x82\xAC", 10, "a"},
    };
    for (const Case& c : cases) {
        char field[4];
        std::memset(field, 'x', sizeof(field));
        CopyCut(field, c.text, c.most);
        EXPECT_EQ(c.field, FieldText(field)) << "\"" << c.text << "\" at " << c.most;
    }
}
