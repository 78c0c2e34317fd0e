/*
 * Checks text conversion, splitting and path cutting, with malformed input given as much weight as
 * normal input. The table tests loop over rows under SCOPED_TRACE, so a failure names its row.
 * Each conversion direction is checked against fixed bytes before a round trip joins the two.
 */
#include <gtest/gtest.h>

#include "NPFileNameHelper.h"
#include "NPStringUtil.h"

TEST(NPStringUtil, UTF8ToUnicodeFollowsLeadBytes)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        std::wstring wide;
    };
    // The lead byte alone decides how many bytes are consumed: 0x80 takes itself and abcde,
    // leaving one space and fg. For C3 29, (0xC3 & 0x1F) << 6 is 0xC0 and 0x29 & 0x3F adds 0x29,
    // giving 0xE9. Literals are split where a following digit or letter a to f would join the hex
    // escape.
    const Case cases[] = {
        {"ascii", "abc", L"abc"},
        {"two bytes", "\xC3\xA9", std::wstring(1, wchar_t(0xE9))},
        {"three bytes", "\xE4\xB8\xAD", std::wstring(1, wchar_t(0x4E2D))},
        {"four bytes become one space", "\xF0\x9F\x98\x80x", L" x"},
        {"five-byte lead skips five", std::string("\xF8\x80\x80\x80\x80y"), L" y"},
        {"two-byte lead cut off at the end", "a\xC3", L"a "},
        {"three-byte lead cut off", "\xE4\xB8", L" "},
        {"stray continuation skips six",
         "\x80"
         "abcdefg",
         L" fg"},
        {"0xFF skips six",
         "\xFF"
         "12345"
         "6",
         L" 6"},
        {"continuation bits not checked", "\xC3\x29", std::wstring(1, wchar_t(0xE9))},
        {"empty", "", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.wide, NPStringUtil::UTF8ToUnicode(c.bytes));
    }
}

TEST(NPStringUtil, UnicodeToUTF8DropsCharactersAboveFFFF)
{
    struct Case
    {
        const char* what;
        std::wstring wide;
        std::string bytes;
    };
    // 0x7FF and 0xFFFF are the last values that fit two and three bytes. The last two rows need a
    // signed 32-bit wchar_t: -2 is 0xFFFFFFFE there and leaves as the single byte 0xFE.
    const Case cases[] = {
        {"ascii", L"abc", "abc"},
        {"e acute", std::wstring(1, wchar_t(0xE9)), "\xC3\xA9"},
        {"last two-byte", std::wstring(1, wchar_t(0x7FF)), "\xDF\xBF"},
        {"cjk", std::wstring(1, wchar_t(0x4E2D)), "\xE4\xB8\xAD"},
        {"last three-byte", std::wstring(1, wchar_t(0xFFFF)), "\xEF\xBF\xBF"},
        {"emoji dropped", std::wstring(1, wchar_t(0x1F600)) + L"a", "a"},
        {"negative keeps its low byte", std::wstring(1, wchar_t(-2)), "\xFE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.bytes, NPStringUtil::UnicodeToUTF8(c.wide));
    }
}

TEST(NPStringUtil, RoundTripBelowFFFF)
{
    std::wstring wide;
    // The loop relies on wchar_t being wider than 16 bits, or its condition would always hold. The
    // step samples 676 values up to 65476, surrogates such as 0xD85C included.
    for (wchar_t c = 1; c < 0x10000; c += 97)
        wide.push_back(c);
    EXPECT_EQ(wide, NPStringUtil::UTF8ToUnicode(NPStringUtil::UnicodeToUTF8(wide)));
}

TEST(NPStringUtil, SplitKeepsInnerEmptyFieldsAndDropsTrailingOne)
{
    using V = std::vector<std::string>;
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas.
    EXPECT_EQ((V{"a", "", "b"}), NPStringUtil::Split("a,,b,", ','));
    EXPECT_EQ(V{}, NPStringUtil::Split("", ','));
    EXPECT_EQ((V{"", "a"}), NPStringUtil::Split(",a", ','));
    EXPECT_EQ((V{"abc"}), NPStringUtil::Split("abc", ','));
    EXPECT_EQ((V{""}), NPStringUtil::Split(",", ','));
    EXPECT_EQ((V{"1", "2", "3"}), NPStringUtil::Split("1|2|3", '|'));
}

TEST(NPFileNameHelper, CutsPathsIntoParts)
{
    struct Case
    {
        std::string path;
        std::string fileName, nonExt, safeName, suffName, pathName;
    };
    // FileName and PathName cut after the last slash, or after the last backslash when there is no
    // slash. FileNameNonExt and SuffName cut at the last dot of the whole path, so a.b/c gives a
    // and .b/c; SafeName cuts the dot from the file name alone.
    const Case cases[] = {
        {"dir/sub\\file.png", "sub\\file.png", "dir/sub\\file", "sub\\file", ".png", "dir/"},
        {"a.b/c", "c", "a", "c", ".b/c", "a.b/"},
        {"img/ui.main.png", "ui.main.png", "img/ui.main", "ui.main", ".png", "img/"},
        {"x.pzd", "x.pzd", "x", "x", ".pzd", ""},
        {"x", "x", "x", "x", "", ""},
        {"win\\dir\\name.txt", "name.txt", "win\\dir\\name", "name", ".txt", "win\\dir\\"},
        {"dir/", "", "dir/", "", "", "dir/"},
        {"", "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.fileName, NPFileNameHelper::FileName(c.path));
        EXPECT_EQ(c.nonExt, NPFileNameHelper::FileNameNonExt(c.path));
        EXPECT_EQ(c.safeName, NPFileNameHelper::SafeName(c.path));
        EXPECT_EQ(c.suffName, NPFileNameHelper::SuffName(c.path));
        EXPECT_EQ(c.pathName, NPFileNameHelper::PathName(c.path));
    }
}

TEST(NPFileNameHelper, UnixNameTurnsBackslashes)
{
    EXPECT_EQ("a/b/c.png", NPFileNameHelper::UnixName("a\\b\\c.png"));
    EXPECT_EQ("a/b", NPFileNameHelper::UnixName("a/b"));
}

TEST(NPFileNameHelper, DirectoryListingFindsNothing)
{
    // The list starts with an entry so that clearing it would show as well as appending to it.
    std::vector<std::string> names{"kept"};
    GetDirectoryFiles(".", names);
    EXPECT_EQ(std::vector<std::string>{"kept"}, names);
}
