/*
 * Checks the helpers for number and text formatting, bounded copies, image URLs, translations,
 * file loading and time, then scans the shipped language table for counted nouns. Most tests loop
 * over a local table of inputs and expected results. The translation and separator tests share the
 * static NPConfig and NPGUILanguage state: the path is set before Init, and language, table and
 * path are put back at the end so that later tests start without a table. The time tests share a
 * fixture that fixes the zone and supplies the server clock. Two tests need LUMORA_BUNDLE to name
 * the bundle's directory and fail without it.
 */
#include <climits>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FakeQueries.h"
#include "GameHelper.h"
#include "GameResSet.h"
#include "NPConfig.h"
#include "NPGUILanguage.h"
#include "StringHelper.h"
#include "TempDir.h"
#include "TimeWraper.h"

using namespace Lumora;

TEST(NumberFormat, GroupsOfThree)
{
    // Inner groups keep their zeros, so 1001 gives "1,001" and not "1,1". Negative numbers down to
    // INT_MIN show as "0".
    const struct
    {
        int n;
        const char* text;
    } cases[] = {{1234567, "1,234,567"},
                 {1000, "1,000"},
                 {999, "999"},
                 {1001, "1,001"},
                 {1000000, "1,000,000"},
                 {0, "0"},
                 {-5, "0"},
                 {INT_MAX, "2,147,483,647"},
                 {7, "7"},
                 {100200, "100,200"},
                 {INT_MIN, "0"}};
    for (const auto& c : cases)
        EXPECT_EQ(NumberFormat(c.n), c.text) << c.n;
}

// Scores and coins are grouped with the language's separator: the bundle's
// table gives "," in English and "." in German.
TEST(NumberFormat, GroupsWithTheLanguagesSeparator)
{
    const char* bundle = std::getenv("LUMORA_BUNDLE");
    ASSERT_NE(bundle, nullptr);
    NPConfig::mGUILanguagePath = std::string(bundle) + "/Language/";
    NPGUILanguage::Init();
    ASSERT_NE(NPGUILanguage::GetInstance(), nullptr);
    const struct
    {
        int language;
        int n;
        const char* text;
    } cases[] = {{0, 9440, "9,440"}, {1, 9440, "9.440"}, {1, 18000, "18.000"}, {1, 1234567, "1.234.567"},
                 {1, 999, "999"},    {0, 2111, "2,111"}, {1, 0, "0"}};
    for (const auto& c : cases) {
        // The separator follows this setting on the next call; the table is not loaded again.
        NPConfig::mGlobalLang = c.language;
        EXPECT_EQ(NumberFormat(c.n), c.text) << c.language << " " << c.n;
    }
    // The language goes back to 0 and the table is dropped, so the last check sees the comma used
    // when no table is loaded.
    NPConfig::mGlobalLang = 0;
    NPGUILanguage::ShutDown();
    NPConfig::mGUILanguagePath.clear();
    EXPECT_EQ(NumberFormat(9440), "9,440") << "without a table";
}

TEST(CountText, XAndThePlainCountUngrouped)
{
    const struct
    {
        int n;
        const char* text;
    } cases[] = {{1000, "X1000"}, {5, "X5"}, {0, "X0"}, {12000, "X12000"}};
    for (const auto& c : cases)
        EXPECT_EQ(CountText(c.n), c.text) << c.n;
}

// The digits come out in reverse of the usual writing: 6 is 110 in binary and gives "011", 8 is
// 1000 and gives "0001". Zero, negative numbers and text that is no number give an empty string.
TEST(DecimalToBinaryStr, LeastSignificantFirst)
{
    const struct
    {
        const char* text;
        const char* bits;
    } cases[] = {{"6", "011"}, {"1", "1"}, {"0", ""}, {"-3", ""}, {"abc", ""}, {"8", "0001"}};
    for (const auto& c : cases)
        EXPECT_EQ(DecimalToBinaryStr(c.text), c.bits) << c.text;
    EXPECT_EQ(GetString(nullptr), "");
    EXPECT_EQ(GetString("x"), "x");
}

// The search goes on behind the inserted text. With "a" replaced by "aa" in "aaa" it makes three
// replacements and stops; searching the inserted text again would never end. An empty search text
// matches nothing and returns 0.
TEST(ReplaceString, ScansOnAfterEachReplacement)
{
    const struct
    {
        const char* text;
        const char* from;
        const char* to;
        int count;
        const char* result;
    } cases[] = {{"aaa", "a", "aa", 3, "aaaaaa"},
                 {"a|b|c", "|", "_", 2, "a_b_c"},
                 {"abc", "", "x", 0, "abc"},
                 {"abab", "ab", "", 2, ""},
                 {"xyz", "q", "r", 0, "xyz"}};
    for (const auto& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(replace_string(text, c.from, c.to), c.count) << c.text;
        EXPECT_EQ(text, c.result) << c.text;
    }
}

TEST(CharArrReplace, NeverWritesPastTheDestination)
{
    const struct
    {
        const char* src;
        // Counts the terminator too: with 5 bytes "a|b|c|d" gets as far as "a_b_", and the call
        // returns false because the rest did not fit.
        size_t size;
        const char* result;
        bool complete;
    } cases[] = {{"a|b", 8, "a_b", true}, {"a|b|c|d", 5, "a_b_", false}, {"", 1, "", true}, {"ab", 1, "", false}};
    for (const auto& c : cases) {
        // Four guard bytes behind the stated size show any write past it.
        std::vector<char> buffer(c.size + 4, '#');
        EXPECT_EQ(charArrReplace(c.src, buffer.data(), c.size, "|", "_"), c.complete) << c.src;
        EXPECT_STREQ(buffer.data(), c.result) << c.src;
        for (size_t i = c.size; i < buffer.size(); ++i)
            EXPECT_EQ(buffer[i], '#') << c.src << " wrote at " << i;
    }
    // The old content shows that a null source still leaves an empty string behind, not stale
    // text.
    char dst[4] = "zz";
    EXPECT_FALSE(charArrReplace(nullptr, dst, sizeof(dst), "|", "_"));
    EXPECT_STREQ(dst, "");
    EXPECT_FALSE(charArrReplace("a", nullptr, 4, "|", "_"));
    EXPECT_FALSE(charArrReplace("a", dst, 0, "|", "_"));
}

// The size includes the terminator, so 4 keeps three characters of "abcdef". A shortened copy
// still returns true; false means that the size is not positive or a pointer is null, and then a
// destination that exists keeps its content.
TEST(StrCopy, BoundedAndAlwaysTerminated)
{
    const struct
    {
        const char* src;
        int size;
        bool ok;
        const char* result;
    } cases[] = {{"abcdef", 4, true, "abc"},     {"abc", 4, true, "abc"},         {"abc", 1, true, ""},
                 {"abc", 0, false, "untouched"}, {"abc", -1, false, "untouched"}, {nullptr, 4, false, "untouched"}};
    for (const auto& c : cases) {
        char buffer[16] = "untouched";
        EXPECT_EQ(StrCopy(buffer, c.size, c.src), c.ok) << c.size;
        EXPECT_STREQ(buffer, c.result) << c.size;

        wchar_t wide[16] = L"untouched";
        // Widening byte by byte is enough here because the sources are plain ASCII.
        std::wstring wideSrc = c.src != nullptr ? std::wstring(c.src, c.src + std::string(c.src).size()) : L"";
        EXPECT_EQ(WStrCopy(wide, c.size, c.src != nullptr ? wideSrc.c_str() : nullptr), c.ok) << c.size;
        const std::string expected = c.result;
        EXPECT_EQ(std::wstring(wide), std::wstring(expected.begin(), expected.end())) << c.size;
    }
    EXPECT_FALSE(StrCopy(nullptr, 4, "abc"));
}

TEST(MemCopyAndTrim, Basics)
{
    char dst[4] = "xyz";
    // Copies exactly two bytes and adds no terminator, so the old "z" stays and the result is
    // "abz".
    MemCopy(dst, "ab", 2);
    EXPECT_STREQ(dst, "abz");
    // A null source or a length of zero leaves the destination as it was.
    MemCopy(dst, nullptr, 2);
    MemCopy(dst, "q", 0);
    EXPECT_STREQ(dst, "abz");

    // Only the ends are trimmed; the space inside "a b" stays. A text made of nothing but
    // whitespace becomes empty.
    const struct
    {
        const char* text;
        const char* trimmed;
    } cases[] = {{"  a b \t\n", "a b"}, {"", ""}, {" \r\v\f ", ""}, {"x", "x"}};
    for (const auto& c : cases) {
        std::string text = c.text;
        TrimString(text);
        EXPECT_EQ(text, c.trimmed);
    }
}

TEST(CheckHttpHead, AddsTheSchemeWhenMissing)
{
    EXPECT_EQ(checkHttpHead("http://a/b"), "http://a/b");
    EXPECT_EQ(checkHttpHead("https://a/b"), "https://a/b");
    EXPECT_EQ(checkHttpHead("a/b"), "http://a/b");
    EXPECT_EQ(checkHttpHead("http:/a"), "http://http:/a");
    EXPECT_EQ(checkHttpHead(""), "http://");
}

TEST(GetUrl, SizeSuffixByPlatformAndNetwork)
{
    // The HD flag wins over everything, then the big flag, whose suffix depends on the platform
    // alone. Wi-Fi matters only for small pictures: platform 1 gets /132 with it and /64 without.
    const struct
    {
        int platform;
        bool wifi;
        bool big;
        bool hd;
        const char* suffix;
    } cases[] = {
        {1, true, true, true, "/HD"},    {0, false, false, true, "/HD"},  {1, false, true, false, "/0"},
        {1, true, false, false, "/132"}, {1, false, false, false, "/64"}, {2, true, true, false, "/140"},
        {2, true, false, false, "/100"}, {2, false, false, false, "/40"},
    };
    for (const auto& c : cases) {
        // Lives for one pass of the loop, so the two calls after the loop run without a fake.
        FakeDeviceQueries device;
        device.loginPlatform = c.platform;
        device.onWifi = c.wifi;
        EXPECT_EQ(GetUrl("http://img/p", c.big, c.hd), std::string("http://img/p") + c.suffix)
            << c.platform << c.wifi << c.big << c.hd;
    }
    // Without the device's answers: not Tessel and not Wi-Fi.
    EXPECT_EQ(GetUrl("b", false, false), "b/40");
    EXPECT_EQ(GetUrl("b", true, false), "b/140");
}

TEST(GetTranslation, LooksUpTheLanguageTable)
{
    // Numeric keys are row index | number << 16; "café" is row 5, number 1.
    TempDir dir;
    dir.WriteFile("Language.csv", "key,number,en,de\n"
                                  "r0,0,zero,null\nr1,0,one,eins\nr2,0,two,zwei\nr3,0,three,drei\n"
                                  "r4,0,four,vier\nr5,1,caf\xc3\xa9,Kaffee\nTITLE,0,Title,Titel\n");
    EXPECT_EQ(GetTranslation(0), "") << "before the table is loaded";
    NPConfig::mGUILanguagePath = dir.Path() + "/";
    NPGUILanguage::Init();
    ASSERT_NE(NPGUILanguage::GetInstance(), nullptr);
    EXPECT_EQ(GetTranslation(0), "zero");
    EXPECT_EQ(GetTranslation(5, 1), "caf\xc3\xa9");
    // The packed key is 5 + 65536 = 65541 and finds the same row as the pair (5, 1).
    EXPECT_EQ(GetTranslation(5 | (1 << 16), 0), "caf\xc3\xa9");
    // Without a second argument the number is 0, but row 5 is filed under number 1, so nothing is
    // found.
    EXPECT_EQ(GetTranslation(5), "");
    EXPECT_EQ(GetTranslation(7), "");
    // Shifted left by 16, 0x10001 would lose its top bit in 32 bits and leave the key of (5, 1),
    // which would wrongly find "café".
    EXPECT_EQ(GetTranslation(5, 0x10001), "") << "a group wider than 16 bits names no row";
    EXPECT_EQ(GetTranslation("TITLE"), "Title");
    EXPECT_EQ(GetTranslation("NONE"), "");
    NPConfig::mGlobalLang = 1;
    EXPECT_EQ(GetTranslation(5, 1), "Kaffee");
    EXPECT_EQ(GetTranslation("TITLE"), "Titel");
    NPConfig::mGlobalLang = 0;
    NPGUILanguage::ShutDown();
    NPConfig::mGUILanguagePath.clear();
    EXPECT_EQ(GetTranslation(0), "");
}

// The capacity must be larger than the file: ten bytes load with 11 but not with 10. The size is
// reported even when the load is refused for lack of room, and is 0 for a missing file.
TEST(LoadImgSrcData, WholeFileOnlyWhenBelowCapacity)
{
    TempDir dir;
    dir.WriteFile("img.bin", std::string("0123456789"));
    const std::string path = dir.File("img.bin");
    const struct
    {
        std::string path;
        int capacity;
        bool ok;
        int size;
    } cases[] = {{path, 11, true, 10}, {path, 10, false, 10}, {path, 0, false, 10}, {dir.File("none"), 64, false, 0}};
    for (const auto& c : cases) {
        char buffer[16] = {};
        // Starts at a value no case expects, which proves that the call sets it on failure too.
        int size = -1;
        EXPECT_EQ(LoadImgSrcData(c.path, buffer, c.capacity, size), c.ok) << c.capacity;
        EXPECT_EQ(size, c.size) << c.capacity;
        if (c.ok) {
            EXPECT_EQ(std::string(buffer, 10), "0123456789");
        }
    }
}

// The instance exists only between Create and Destroy, which sets the pointer back to null.
TEST(GameResSet, StartsWithTheFirstResourceSet)
{
    GameResSet::Create();
    ASSERT_NE(GameResSet::self, nullptr);
    EXPECT_EQ(GameResSet::self->GetResDirName(), "Res_0");
    GameResSet::self->SetResDirName("Res_1");
    EXPECT_EQ(GameResSet::self->GetResDirName(), "Res_1");
    GameResSet::Destroy();
    EXPECT_EQ(GameResSet::self, nullptr);
    EXPECT_STREQ(ReadDir::DIR_2, "..");
}

// Time helpers run in a fixed zone, eight hours east of UTC.
class TimeWraperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* tz = std::getenv("TZ");
        m_HadTz = tz != nullptr;
        // Copied into a string because the pointer from getenv may not survive the setenv below.
        m_OldTz = tz != nullptr ? tz : "";
        // POSIX counts the offset westward, so the minus sign means east of UTC. The tzset call
        // makes the C library take up the change.
        setenv("TZ", "CST-8", 1);
        tzset();
    }
    void TearDown() override
    {
        if (m_HadTz)
            setenv("TZ", m_OldTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // Tells an unset TZ from an empty one, so that TearDown can remove the variable instead of
    // leaving it empty.
    bool m_HadTz = false;
    std::string m_OldTz;
    FakeStoreQueries stores; // the game data's server clock
};

// 90061 is 86400 + 3600 + 60 + 1, one of each unit. The minutes string drops whole hours: 3725
// seconds are 1 h 2 min 5 s and give "02:05", not "62:05". Each output pointer may be null.
TEST_F(TimeWraperTest, SplitsSeconds)
{
    int days = -1, hours = -1, minutes = -1, seconds = -1;
    TimeWraper::GetTimeFormatDataBySeconds(90061, &days, &hours, &minutes, &seconds);
    EXPECT_EQ((std::vector<int>{days, hours, minutes, seconds}), (std::vector<int>{1, 1, 1, 1}));
    TimeWraper::GetTimeFormatDataBySeconds(90061, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(TimeWraper::GetFormatMinutesTimeStringBySeconds(3725, ":"), "02:05");
    EXPECT_EQ(TimeWraper::GetFormatMinutesTimeStringBySeconds(59, " min "), "00 min 59");
}

TEST_F(TimeWraperTest, LocalCalendarFields)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    TimeWraper::GetTimeInfo(0, &year, &month, &day, &hour, &minute, &second);
    EXPECT_EQ((std::vector<int>{year, month, day, hour, minute, second}), (std::vector<int>{1970, 1, 1, 8, 0, 0}));
    TimeWraper::GetTimeInfo(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    // 1970-12-31 20:00 UTC is already 1971-01-01 here.
    EXPECT_EQ(TimeWraper::GetTimeYearDay(364L * 86400 + 20 * 3600), 0);
}

TEST_F(TimeWraperTest, ServerTimeWinsOverTheSystemClock)
{
    // Eight hours on, the local time is 11:07:09. The date is packed as 1971 * 10000 + 1 * 100 + 1
    // = 19710101 and the clock as 11 * 100 + 7 = 1107.
    static constexpr long server = 365L * 86400 + 3 * 3600 + 7 * 60 + 9; // 1971-01-01 03:07:09 UTC
    stores.serverTime = server;
    long now = 0;
    TimeWraper::GetCurTime(now);
    EXPECT_EQ(now, server);
    int date = 0, clock = 0;
    TimeWraper::GetCurTime(date, clock);
    EXPECT_EQ(date, 19710101);
    EXPECT_EQ(clock, 1107);
    EXPECT_EQ(TimeWraper::GetYear(), 1971);
    EXPECT_EQ(TimeWraper::GetMonth(), 1);
    EXPECT_EQ(TimeWraper::GetDay(), 1);
    EXPECT_EQ(TimeWraper::GetWeekDay(), 5); // a Friday
    EXPECT_EQ(TimeWraper::GetYearDay(), 0);
    // Month and day are written without padding, minutes and seconds with two digits.
    EXPECT_EQ(TimeWraper::GetYearTimeString("-"), "1971-1-1-11-07-09");

    // With no server time the helpers fall back to the system clock. The time is read before the
    // calls, so their results can be equal or later but not earlier.
    stores.serverTime.reset();
    const long before = static_cast<long>(std::time(nullptr));
    TimeWraper::GetCurTime(now);
    EXPECT_GE(now, before);
    uint64_t ms = 0;
    TimeWraper::GetCurSystemTime(ms);
    EXPECT_GE(ms, static_cast<uint64_t>(before) * 1000);
}

// Every count the language table writes before a counted noun lets the
// count choose the noun ("%d {heart|hearts}"): a count of one never reads
// "1 hearts". An English noun of more than one ends in "s"; a German noun
// is written with a capital (units and abbreviations do not change).
// Failures name the file's line.
TEST(LanguageTable, EveryCountedNounFollowsItsCount)
{
    const char* bundle = std::getenv("LUMORA_BUNDLE");
    ASSERT_NE(bundle, nullptr);
    const std::string path = std::string(bundle) + "/Language/Language.csv";
    std::ifstream file(path);
    ASSERT_TRUE(file.good()) << path;
    const struct
    {
        // Index into the split line: 0 is the key, 1 the number, 2 the English text and 3 the
        // German.
        size_t column;
        // "%d hearts" matches, while "%d {heart|hearts}" does not, because a brace and no letter
        // follows the space. The German pattern has a second group for a full stop, which marks an
        // abbreviation.
        std::regex counted;         // a count and the word after it
        std::set<std::string> same; // words that are no noun, or never change
    } languages[] = {
        {2, std::regex("%[ds] ([A-Za-z]+s)\\b"), {"is", "was", "has", "this", "its", "his", "as", "us", "plus"}},
        {3, std::regex("%[ds] ([A-Z][^ ,.;:!?)]*)([.]?)"), {"MB", "Prozent"}},
    };
    std::string line;
    int number = 0;
    int rows = 0;
    while (std::getline(file, line)) {
        ++number;
        // Made anew for each line because SplitString appends.
        std::vector<std::string> fields;
        // At most three cuts, so commas in the last field stay part of its text.
        SplitString(line, ',', fields, 3);
        // Skips the heading and lines too short to hold an English text. An empty line gives no
        // fields at all.
        if (number == 1 || fields.size() < 3)
            continue;
        ++rows;
        for (const auto& language : languages) {
            // A row may end after the English text and then has no German one to check.
            if (language.column >= fields.size())
                continue;
            const std::string& text = fields[language.column];
            for (std::sregex_iterator it(text.begin(), text.end(), language.counted), end; it != end; ++it) {
                const std::string word = (*it)[1];
                // The English pattern has one group, so its matches have size 2 and are never
                // taken for abbreviations.
                const bool abbreviated = it->size() > 2 && (*it)[2].length() > 0;
                EXPECT_TRUE(language.same.count(word) > 0 || abbreviated)
                    << "Language.csv:" << number << ": " << fields[0] << " writes a count before \"" << word
                    << "\" without a choice \"{one|other}\": " << text;
            }
        }
    }
    // Without this check a file that yields no rows would pass, as the loop would find nothing to
    // object to.
    EXPECT_GT(rows, 500) << "the bundle's table was not read";
}
