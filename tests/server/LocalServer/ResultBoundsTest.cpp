#include "EncryptFile.h"
#include "ResultBounds.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

const char* const kQuickCombo = "Config/Game/Pairlink/Quick/ComboScore";
const char* const kEndlessCombo = "Config/Game/Pairlink/Endless/ComboScore";
const char* const kBoards = "Config/Game/Pairlink/Quick/MapConfig";
const char* const kTutorialBoards = "Config/Game/Pairlink/Quick/TutorialMapConfig";

// A bundle folder with the tables given in plain text, written enciphered
// as the build writes them.
void WriteTables(const TempDir& dir, const std::map<std::string, std::string>& tables)
{
    for (const auto& [name, plain] : tables)
        dir.WriteFile(name + ".ocry", Lumora::EncodeEncryptedFile(plain));
}

std::map<std::string, std::string> SoundTables()
{
    return {
        {kQuickCombo, "Combo,Score\n0,10\n1,20\n2,40\n"},
        {kEndlessCombo, "Combo,Score\r\n0,5\r\n1,5\r\n"},
        {kBoards, "MapId PairsOfEachKind\n1 4 4\n2 3 3\n#DuplicateBlockInfo end-of-maps\n9 1\n"},
        {kTutorialBoards, "MapId PairsOfEachKind\n1 2 1\n"},
    };
}

// Loads bounds from a folder of the tables given.
bool LoadTables(const std::map<std::string, std::string>& tables, ResultBounds& bounds, std::string* error)
{
    TempDir dir;
    WriteTables(dir, tables);
    return bounds.Load(dir.Path(), error);
}

} // namespace

// The bounds follow the tables: a best combo of c takes the points of steps
// 0 to c (each step past the table the last one's), and each stage past the
// first the smallest board's pairs (boards after the end mark are not dealt)
// times the fewest points of a quick link.
TEST(ResultBounds, ComboAndStagesTakeThePointsOfTheTables)
{
    ResultBounds bounds;
    std::string error;
    ASSERT_TRUE(LoadTables(SoundTables(), bounds, &error)) << error;
    struct Case
    {
        int mode;
        uint32_t score;
        uint32_t combo;
    } combos[] = {
        {0, 0, 0},   {0, 9, 0},   {0, 29, 0},  {0, 30, 1},  {0, 69, 1},
        {0, 70, 2},  {0, 109, 2}, {0, 110, 3}, {0, 150, 4}, {1, 4, 0},
        {1, 10, 1},  {1, 14, 1},  {1, 15, 2},  {1, 50, 9},
    };
    for (const Case& c : combos)
        EXPECT_EQ(c.combo, bounds.MostCombo(c.mode, c.score)) << "mode " << c.mode << " score " << c.score;
    // The smallest board: the tutorial's, three pairs, at 10 points a link.
    for (auto [score, stages] : {std::pair<uint32_t, uint32_t>{0, 1}, {29, 1}, {30, 2}, {89, 3}, {90, 4}})
        EXPECT_EQ(stages, bounds.MostStages(score)) << "score " << score;
}

// A board line that holds its number but no pairs deals no board: it
// bounds no stage, and tables of nothing else are refused. A combo table
// whose last step scores nothing counts each step past it at a point, so
// that a score still bounds the combo.
TEST(ResultBounds, StepsAndBoardsOfNothingBoundAsLittleAsAPoint)
{
    {
        std::map<std::string, std::string> tables = SoundTables();
        tables[kBoards] = "MapId PairsOfEachKind\n1 4 4\n2\n3 0 0\n";
        tables[kTutorialBoards] = "MapId PairsOfEachKind\n1 0\n";
        ResultBounds bounds;
        std::string error;
        ASSERT_TRUE(LoadTables(tables, bounds, &error)) << error;
        // The smallest board: eight pairs, at 10 points a link.
        for (auto [score, stages] : {std::pair<uint32_t, uint32_t>{0, 1}, {79, 1}, {80, 2}, {160, 3}})
            EXPECT_EQ(stages, bounds.MostStages(score)) << "score " << score;
    }
    {
        std::map<std::string, std::string> tables = SoundTables();
        tables[kBoards] = "MapId PairsOfEachKind\n1 0 0\n2\n";
        tables[kTutorialBoards] = "MapId PairsOfEachKind\n1 0\n";
        ResultBounds bounds;
        std::string error;
        EXPECT_FALSE(LoadTables(tables, bounds, &error));
        EXPECT_NE(std::string::npos, error.find("no board")) << error;
    }
    {
        std::map<std::string, std::string> tables = SoundTables();
        tables[kEndlessCombo] = "Combo,Score\n0,10\n1,0\n";
        ResultBounds bounds;
        std::string error;
        ASSERT_TRUE(LoadTables(tables, bounds, &error)) << error;
        for (auto [score, combo] : {std::pair<uint32_t, uint32_t>{9, 0}, {10, 1}, {50, 41}})
            EXPECT_EQ(combo, bounds.MostCombo(1, score)) << "score " << score;
    }
}

// A table that is missing or holds no number where the game reads one
// refuses the bounds, with the table named.
TEST(ResultBounds, AMissingOrDamagedTableIsRefusedByName)
{
    struct Case
    {
        const char* what;
        std::string table;
        const char* plain; // null: the table is missing
    } cases[] = {
        {"no quick combo table", kQuickCombo, nullptr},
        {"points that are no number", kEndlessCombo, "Combo,Score\n0,five\n"},
        {"a combo table without a step", kQuickCombo, "Combo,Score\n"},
        {"pairs that are no number", kBoards, "MapId PairsOfEachKind\n1 4 x\n"},
        {"no tutorial boards", kTutorialBoards, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::map<std::string, std::string> tables = SoundTables();
        if (c.plain)
            tables[c.table] = c.plain;
        else
            tables.erase(c.table);
        ResultBounds bounds;
        std::string error;
        EXPECT_FALSE(LoadTables(tables, bounds, &error));
        EXPECT_NE(std::string::npos, error.find(c.table)) << error;
    }
}
