/*
 * Drives the table reader and the loaders built on it with small tables that the tests write,
 * enciphered, into a temporary directory. The first tests settle which cell texts convert to which
 * kind of number and when a table counts as refused. The loader test then puts the same bad texts
 * into one column at a time, choosing them by the column's kind. The last tests check what a
 * caller is left with after a refusal: the stages loaded before, or an empty list of counts.
 */
#include "ConfigTable.h"
#include "EncryptFile.h"
#include "PairlinkConfig.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

using namespace Lumora;

namespace {

// Stores the text enciphered under the encrypted name but returns the plain name's path, since
// that is the name the readers are given. Loops below reuse one name, so each write has to replace
// the file before it.
std::string WriteTableFile(const TempDir& dir, const std::string& name, const std::string& text)
{
    dir.WriteFile(GetEncryptFileName(name), EncodeEncryptedFile(text));
    return dir.File(name);
}

// Cells that no number column takes; ones past int range, which only a
// float column takes; and a fraction, which a whole-part column cuts.
const char* const NEVER_NUMBERS[] = {"nan", "inf", "-inf", "abc", "", "0x10", "1e39", "--1", "+-1", "1 2", "3x"};
// About 1e11 and 1e13 either way: past the int limit of about 2.1e9, yet far below the float limit
// of about 3.4e38.
const char* const PAST_INT_RANGE[] = {"1e13", "-1e13", "99999999999", "-99999999999"};
// A whole-part column reads this as 1 and a float column takes it unchanged, so it is a bad cell
// for an int column alone.
const char* const FRACTION = "1.5";

// How a column turns its text into a number, which decides which of the texts above it must
// refuse.
enum Column
{
    INT_COLUMN,
    WHOLE_PART_COLUMN,
    FLOAT_COLUMN,
};

} // namespace

TEST(ConfigTable, ConvertsOnlyDecimalNumbersThatFit)
{
    // A value field counts only when the flag before it is true; behind a false flag it is just a
    // filler.
    const struct
    {
        const char* text;
        bool isInt;
        int intValue;
        bool isFloat;
        float floatValue;
        // The truncated parse cuts toward zero, so "10.9" gives 10 and "-0.5" gives 0. Its range
        // check works on the float: 2147483647 is refused because it has become 2147483648, while
        // -2147483648 is exact as a float and still fits.
        bool isTruncated;
        int truncatedValue;
    } cases[] = {
        {"42", true, 42, true, 42.0f, true, 42},
        {" -7\t", true, -7, true, -7.0f, true, -7},
        {"+3", true, 3, true, 3.0f, true, 3},
        {"2147483647", true, INT_MAX, true, 2147483647.0f, false, 0}, // rounds up to 2^31 as a float
        {"-2147483648", true, INT_MIN, true, -2147483648.0f, true, INT_MIN},
        {"2147483648", false, 0, true, 2147483648.0f, false, 0},
        {"99999999999", false, 0, true, 99999999999.0f, false, 0},
        {"10.9", false, 0, true, 10.9f, true, 10},
        {"-0.5", false, 0, true, -0.5f, true, 0},
        {"1e13", false, 0, true, 1e13f, false, 0},
        {"-1e13", false, 0, true, -1e13f, false, 0},
        {"3.4e38", false, 0, true, 3.4e38f, false, 0},
        {"1e39", false, 0, false, 0.0f, false, 0},
        {"nan", false, 0, false, 0.0f, false, 0},
        {"inf", false, 0, false, 0.0f, false, 0},
        {"-inf", false, 0, false, 0.0f, false, 0},
        {"0x10", false, 0, false, 0.0f, false, 0},
        {"", false, 0, false, 0.0f, false, 0},
        {"abc", false, 0, false, 0.0f, false, 0},
        {"12abc", false, 0, false, 0.0f, false, 0},
        // Decimal characters that only begin with a number: the rest is not read.
        {"1.2.3", false, 0, false, 0.0f, false, 0},
        {"5-2", false, 0, false, 0.0f, false, 0},
        {"7e", false, 0, false, 0.0f, false, 0},
        {"+-1", false, 0, false, 0.0f, false, 0},
        {"-", false, 0, false, 0.0f, false, 0},
    };
    for (const auto& c : cases) {
        // A refused text must leave its output untouched. No accepted row expects -1, so an output
        // that was never written cannot pass for a converted one.
        int i = -1;
        float f = -1.0f;
        int t = -1;
        ASSERT_EQ(ConfigTable::ParseInt(c.text, i), c.isInt) << '"' << c.text << '"';
        ASSERT_EQ(ConfigTable::ParseFloat(c.text, f), c.isFloat) << '"' << c.text << '"';
        ASSERT_EQ(ConfigTable::ParseTruncatedInt(c.text, t), c.isTruncated) << '"' << c.text << '"';
        EXPECT_EQ(i, c.isInt ? c.intValue : -1) << c.text;
        EXPECT_EQ(f, c.isFloat ? c.floatValue : -1.0f) << c.text;
        EXPECT_EQ(t, c.isTruncated ? c.truncatedValue : -1) << c.text;
    }
}

TEST(ConfigTable, BadCellRefusesTheTableButMissingColumnsReadAsZero)
{
    TempDir dir;
    // The header is not counted, so row 0 is "1,2". Column 2 of that row and the whole of row 3
    // are absent, which reads as zero and is no reason to refuse.
    ConfigTable shortLine = ConfigTable::ReadRows(WriteTableFile(dir, "Short.csv", "A,B,C\n1,2\n"));
    EXPECT_EQ(shortLine.Int(0, 2), 0);
    EXPECT_EQ(shortLine.Float(3, 0), 0.0f);
    EXPECT_FALSE(shortLine.Refused());

    // Refusal comes from reading a cell, not from opening the file: the table counts as good until
    // Float(1, 1) meets "nan". The mark then stays, though good cells such as (1, 2) still give
    // their value, so a caller must ask Refused() after its reads.
    ConfigTable bad = ConfigTable::ReadRows(WriteTableFile(dir, "Bad.csv", "A,B,C\n1,2,3\n4,nan,6\n"));
    EXPECT_EQ(bad.Int(0, 1), 2);
    EXPECT_FALSE(bad.Refused());
    EXPECT_EQ(bad.Float(1, 1), 0.0f);
    EXPECT_TRUE(bad.Refused());
    EXPECT_EQ(bad.Int(1, 2), 6);
    EXPECT_TRUE(bad.Refused());
}

namespace {

// One numeric column of one loader: the table with "@" where the cell
// under test goes, a value the column takes, and the column's kind.
struct LoaderCase
{
    const char* name;
    // Takes the configuration as an argument so that the loaders of both modes and those of
    // PairlinkConfig itself fit one list of cases.
    std::function<bool(PairlinkConfig&, const std::string&)> load;
    const char* table;
    const char* good;
    // Must match the parse the loader uses for this column, or a text the column accepts would be
    // expected to fail.
    Column column;
};

// The table must hold an "@", and only the first is replaced: with the cell "7", the line "1,@,12"
// becomes "1,7,12".
std::string Filled(const std::string& table, const std::string& cell)
{
    const size_t at = table.find('@');
    return table.substr(0, at) + cell + table.substr(at + 1);
}

} // namespace

TEST(ConfigTable, EveryLoaderRefusesBadCellsOfEachKindOfColumn)
{
    using C = PairlinkConfig;
    // A loader whose columns differ in kind has a case for each kind. The time table is two
    // headers with one line each, so its second case puts the cell at the end of the second line.
    const LoaderCase cases[] = {
        {"Square id", [](C& c, const std::string& p) { return c.GetQuickMode().CreateBlockConfig(p); },
         "Id,Path,File\n@,Art/,s.png\n", "0", INT_COLUMN},
        {"Stage rows", [](C& c, const std::string& p) { return c.GetQuickMode().CreateStageConfig(p); },
         "S,R,C,K,F,B\n1,@,12,7,1.0,0\n", "7", INT_COLUMN},
        {"Stage kinds", [](C& c, const std::string& p) { return c.GetQuickMode().CreateStageConfig(p); },
         "S,R,C,K,F,B\n1,7,12,@,1.0,0\n", "7.5", WHOLE_PART_COLUMN},
        {"Stage speed", [](C& c, const std::string& p) { return c.GetEndlessMode().CreateStageConfig(p); },
         "S,R,C,K,F,B\n1,7,12,7,@,0\n", "1.5", FLOAT_COLUMN},
        {"Combo score", [](C& c, const std::string& p) { return c.GetQuickMode().CreateComboScoreConfig(p); },
         "Combo,Score\n0,0\n1,@\n", "100", INT_COLUMN},
        {"Difficulty count", [](C& c, const std::string& p) { return c.GetQuickMode().CreateDifficultyInfoConfig(p); },
         "Count,Values\n@,1,2\n", "2", INT_COLUMN},
        {"Difficulty value", [](C& c, const std::string& p) { return c.GetQuickMode().CreateDifficultyInfoConfig(p); },
         "Count,Values\n2,1,@\n", "2", INT_COLUMN},
        {"Map", [](C& c, const std::string& p) { return c.GetQuickMode().CreateMapInfoConfig(p); },
         "Stage,A,B,C,D\n1,1,@,21,24\n", "4", INT_COLUMN},
        {"Bomb bonus", [](C& c, const std::string& p) { return c.GetQuickMode().CreateBombBonusConfig(p); },
         "Bombs,Score,Multiplier\n1,@,1\n", "300", INT_COLUMN},
        {"Logic float", [](C& c, const std::string& p) { return c.GetEndlessMode().CreateLoigcConfig(p); },
         "A,B,C,D,E,F,G,H,I,J\n@,0.5,0.3,1.0,2.0,20,2,10,1.5,4\n", "1.0", FLOAT_COLUMN},
        {"Logic int", [](C& c, const std::string& p) { return c.GetEndlessMode().CreateLoigcConfig(p); },
         "A,B,C,D,E,F,G,H,I,J\n1.0,0.5,0.3,1.0,2.0,20,2,10,1.5,@\n", "4", INT_COLUMN},
        {"Time first int", [](C& c, const std::string& p) { return c.GetEndlessMode().CreateTimeInfoConfig(p); },
         "A\n60.0,@,1.5,20,2,10,5.0,10.0\nB\n5.0,12,15,1.5,1.2,0.5,0.3\n", "10", INT_COLUMN},
        {"Time second float", [](C& c, const std::string& p) { return c.GetEndlessMode().CreateTimeInfoConfig(p); },
         "A\n60.0,10,1.5,20,2,10,5.0,10.0\nB\n5.0,12,15,1.5,1.2,0.5,@\n", "0.3", FLOAT_COLUMN},
        {"Block type", [](C& c, const std::string& p) { return c.GetEndlessMode().CreateBlockTypeConfig(p); },
         "Seconds,Kinds\n20,4\n@,5\n", "40", INT_COLUMN},
        {"Block count", [](C& c, const std::string& p) { return c.GetEndlessMode().CreateBlockCountConfig(p); },
         "Time,Count\n0,@\n", "30", INT_COLUMN},
        {"Block generate", [](C& c, const std::string& p) { return c.GetEndlessMode().CreateBlockGenerateConfig(p); },
         "E,I,W,U,D\n-20,@,8,0.6,0.2\n", "2.0", FLOAT_COLUMN},
        {"Fever bonus", [](C& c, const std::string& p) { return c.GetEndlessMode().CreateFeverBonusConfig(p); },
         "F,S,C,T,M\n1,1000,1,2,@\n", "0", INT_COLUMN},
        {"Gameplay float", [](C& c, const std::string& p) { return c.CreateGameplayConfig(p); },
         "A,B,C,D,E,F,G\n0.35,0.6,0.2,1.0,@,3,2\n", "5.0", FLOAT_COLUMN},
        {"Gameplay int", [](C& c, const std::string& p) { return c.CreateGameplayConfig(p); },
         "A,B,C,D,E,F,G\n0.35,0.6,0.2,1.0,5.0,@,2\n", "3", INT_COLUMN},
        {"Game effect", [](C& c, const std::string& p) { return c.CreateGameEffectConfig(p); }, "Min,Max\n@,9\n", "2",
         INT_COLUMN},
    };
    TempDir dir;
    for (const LoaderCase& c : cases) {
        PairlinkConfig config;
        // The table has to load with the good cell first; otherwise a refusal below could come
        // from the rest of the table.
        ASSERT_TRUE(c.load(config, WriteTableFile(dir, "Good.csv", Filled(c.table, c.good)))) << c.name;
        std::vector<std::string> bad(std::begin(NEVER_NUMBERS), std::end(NEVER_NUMBERS));
        // An int column is tried with 11 + 4 + 1 = 16 bad cells, a whole-part column with 15 and a
        // float column with the 11 that are no numbers.
        if (c.column != FLOAT_COLUMN)
            bad.insert(bad.end(), std::begin(PAST_INT_RANGE), std::end(PAST_INT_RANGE));
        if (c.column == INT_COLUMN)
            bad.push_back(FRACTION);
        for (const std::string& cell : bad)
            EXPECT_FALSE(c.load(config, WriteTableFile(dir, "Bad.csv", Filled(c.table, cell))))
                << c.name << " \"" << cell << '"';
    }
}

TEST(ConfigTable, RefusedStageTableKeepsTheStagesLoadedBefore)
{
    TempDir dir;
    PairlinkConfigQuickMode quick;
    ASSERT_TRUE(quick.CreateStageConfig(WriteTableFile(dir, "Stage.csv", "S,R,C,K,F,B\n1,7,12,7,1.0,0\n2,7,12,8,1.1,1\n")));
    for (const char* cell : {"1e13", "nan", "inf", "-1e13", "99999999999", "", "abc"}) {
        // Only the second stage is bad. A loader that replaced its list line by line would already
        // have lost the old stages by then, which the checks below would show.
        EXPECT_FALSE(quick.CreateStageConfig(
            WriteTableFile(dir, "Bad.csv", std::string("S,R,C,K,F,B\n1,7,12,7,1.0,0\n2,7,12,") + cell + ",1.1,1\n")))
            << cell;
        // Asserted because the next checks index the second stage.
        ASSERT_EQ(quick.GetStageInfos().size(), 2u) << cell;
        EXPECT_EQ(quick.GetStageInfos()[1].totalKinds, 8) << cell;
        EXPECT_FLOAT_EQ(quick.GetStageInfos()[1].value5, 1.1f) << cell;
    }
}

TEST(ConfigTable, MapConfigurationWithABadCountIsRefused)
{
    TempDir dir;
    for (const char* token : {"99999999999", "1e13", "nan", "abc", "4.5", "-"}) {
        // The bad token belongs to map 2 while map 1 is asked for below: one bad count empties the
        // answer even for a map whose own line is good.
        const std::string path =
            WriteTableFile(dir, "MapConfig.txt", std::string("Map Pairs\n1 4 4\n2 4 ") + token + "\n3 5 5\n");
        EXPECT_TRUE(PairlinkModeConfig::GetTypeInfo(path, 1).empty()) << token;
        EXPECT_TRUE(PairlinkConfigQuickMode::GenerateBlockCountInfo(path).empty()) << token;
    }
    // A negative count is a proper int and comes back unchanged, so refusal depends on the text
    // and not on whether the number makes sense as a count.
    const std::string good = WriteTableFile(dir, "MapConfig.txt", "Map Pairs\n1 4 4\n2 4 -3\n");
    EXPECT_EQ(PairlinkModeConfig::GetTypeInfo(good, 2), (std::vector<int>{4, -3}));
}
