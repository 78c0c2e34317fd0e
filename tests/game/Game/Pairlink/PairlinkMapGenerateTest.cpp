/*
 * Checks how Pairlink boards are made, from map files and for endless play, and how map files are
 * read. A test writes the map text in enciphered form, gives its path to GenerateMapByIndex and
 * then counts the tiles in the block list and the road list. Tiles in play are in the block list,
 * while bombs, magnets and prepared tiles stay in the road list with the empty cells. Boards are
 * drawn at random, so the generator is seeded before a drawn board is checked. Coordinates include
 * a ring one cell wide, so the first cell of a file is (1, 1).
 */
#include "BoardFixture.h"
#include "EncryptFile.h"
#include "HintRules.h"
#include "PairlinkMapFile.h"
#include "RandomGenerator.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace Lumora;

namespace {

// Writes a map file in its enciphered form; returns the plain path to read.
std::string WriteMap(const TempDir& dir, const std::string& name, const std::string& text)
{
    // The file on disk ends in .ocry while the returned path ends in .csv, so the reader has to
    // find the enciphered file from the plain name.
    dir.WriteFile(name + ".ocry", EncodeEncryptedFile(text));
    return dir.File(name + ".csv");
}

std::string Lines(const std::string& line, int count)
{
    // Each copy ends with a line break, the last one too, so further text can be appended as a new
    // row.
    std::string text;
    for (int i = 0; i < count; ++i)
        text += line + "\n";
    return text;
}

} // namespace

TEST(PairlinkMapGenerate, MapFileGivesTilesIceAndConfiguredPairs)
{
    TempDir dir;
    // Each line has four normal tiles, two ice tiles and four roads, which over five lines gives
    // the 20, 10 and 20 checked below.
    const std::string path = WriteMap(dir, "ladder00_01", Lines("1,1,0,0,2,2,0,0,1,1", 5));
    PairlinkMap map;
    RandomGenerator::Init(8u);
    // The pairs cover normal and ice tiles together: 5 + 5 + 5 = 15 pairs for 30 tiles. The 7 is
    // the number of kinds to draw from and the 0 the number of bombs.
    ASSERT_TRUE(map.GenerateMapByIndex(path, 7, 0, {5, 5, 5}, {}));
    // Five rows of ten cells plus the ring on each side make 7 by 12.
    EXPECT_EQ(map.GetRows(), 7);
    EXPECT_EQ(map.GetColumns(), 12);
    EXPECT_EQ(map.GetBlockNumber(BLOCK_PARAM_ATTRIBUTE, BLOCK_ATTRIBUTE_NORMAL, BLOCK_RANGE_BLOCKS), 20);
    EXPECT_EQ(map.GetBlockNumber(BLOCK_PARAM_ATTRIBUTE, BLOCK_ATTRIBUTE_ICE, BLOCK_RANGE_BLOCKS), 10);
    EXPECT_EQ(map.GetRoadList().size(), 20u);
    int kinds = 0;
    for (int c : KindCounts(map)) {
        if (c == 0)
            continue;
        ++kinds;
        // Five pairs of a kind are ten tiles, whichever three of the seven kinds were drawn.
        EXPECT_EQ(c, 10);
    }
    EXPECT_EQ(kinds, 3);
    for (const Block* b : map.GetBlockList())
        EXPECT_TRUE(b->type >= 1 && b->type <= 7);
    EXPECT_EQ(map.GetHintPair(nullptr, nullptr), 1);
    // The search sees the board the file drew: tiles and ice block it.
    EXPECT_EQ(map.GetAllHintPair(), GreedyHintPairs(map, StepByStepLinks));
    // Compares the link search with the plain step-by-step rule on each of the 30 * 29 / 2 = 435
    // pairs of tiles, and stops at the first difference.
    const PairlinkMap::BlockVec& tiles = map.GetBlockList();
    for (size_t i = 0; i < tiles.size(); ++i)
        for (size_t j = i + 1; j < tiles.size(); ++j)
            ASSERT_EQ(map.CanLink(*tiles[i], *tiles[j]), StepByStepLinks(map, *tiles[i], *tiles[j]) ? 1 : 0)
                << "(" << tiles[i]->x << ", " << tiles[i]->y << ") to (" << tiles[j]->x << ", " << tiles[j]->y << ")";
}

TEST(PairlinkMapGenerate, RefusesOddTileCountsAndMismatchedConfiguration)
{
    TempDir dir;
    // 31 tile cells: four rows of six tiles and one of seven.
    const std::string odd = WriteMap(dir, "odd", Lines("1,1,1,1,1,1,0,0,0,0", 4) + "1,1,1,1,1,1,1,0,0,0");
    const std::string thirty = WriteMap(dir, "thirty", Lines("1,1,0,0,2,2,0,0,1,1", 5));
    struct Case
    {
        const char* name;
        std::string path;
        std::vector<int> pairs;
    };
    // Each case breaks one rule. The lists with eight kinds and with a zero both add up to 15
    // pairs, which fits the 30 tiles, so they are refused for the kinds and not for the sum.
    const Case cases[] = {
        {"odd tile count", odd, {5, 5, 5}},
        {"pairs short of the tiles", thirty, {5, 5, 4}},
        {"pairs beyond the tiles", thirty, {5, 5, 6}},
        {"more kinds than exist", thirty, {2, 2, 2, 2, 2, 2, 2, 1}},
        {"a kind without pairs", thirty, {8, 7, 0}},
        {"no pairs at all", thirty, {}},
        {"missing map file", dir.File("missing.csv"), {5, 5, 5}},
    };
    for (const Case& c : cases) {
        PairlinkMap map;
        EXPECT_FALSE(map.GenerateMapByIndex(c.path, 7, 2, c.pairs, {-1, -2})) << c.name;
        // A refused map must not leave a half-filled board behind.
        EXPECT_TRUE(map.GetBlockList().empty()) << c.name;
    }
}

TEST(PairlinkMapGenerate, UnknownDigitsAndCharactersAreRoads)
{
    TempDir dir;
    // "7" and "x" are roads; the file ends after twelve cells.
    const std::string path = WriteMap(dir, "roads", "7,1,1,x,2,2,0,0,1,1\r\n11");
    PairlinkMap map;
    RandomGenerator::Init(9u);
    ASSERT_TRUE(map.GenerateMapByIndex(path, 7, 0, {4}, {}));
    EXPECT_EQ(map.GetBlock(1, 1)->attribute, BLOCK_ATTRIBUTE_ROAD);
    // This is the "x", the fourth cell of the first line.
    EXPECT_EQ(map.GetBlock(4, 1)->attribute, BLOCK_ATTRIBUTE_ROAD);
    EXPECT_EQ(map.GetBlock(1, 2)->attribute, BLOCK_ATTRIBUTE_NORMAL);
    EXPECT_EQ(map.GetBlockList().size(), 8u);
    // Every interior cell is in exactly one list.
    EXPECT_EQ(map.GetBlockList().size() + map.GetRoadList().size(), 50u);
}

TEST(PairlinkMapGenerate, SpecialKindsReplaceWholePairsAndBombsAreAdded)
{
    TempDir dir;
    const std::string path = WriteMap(dir, "full", Lines("1,1,1,1,1,1,1,1,0,0", 5));
    // Several seeds, because the number of swaps and bombs must not depend on which kinds and
    // cells are drawn.
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        PairlinkMap map;
        RandomGenerator::Init(seed);
        ASSERT_TRUE(map.GenerateMapByIndex(path, 7, 3, {5, 5, 5, 5}, {-1, -2, -3, -4}));
        int special = 0;
        std::map<int, int> counts;
        for (const Block* b : map.GetBlockList()) {
            ++counts[b->type];
            // Special kinds have negative numbers, so the sign is enough to count them.
            special += b->type < 0 ? 1 : 0;
        }
        // A swap changes both tiles of a pair. If it changed one, a kind would be left with an odd
        // count and the board could not be cleared.
        for (const auto& kc : counts)
            EXPECT_EQ(kc.second % 2, 0) << seed << " kind " << kc.first;
        // 40 normal cells: min(4, int(3.9) + 1) = 4 swaps of one pair each.
        EXPECT_EQ(special, 8) << seed;
        // Bombs lie on road cells, so they are counted in the road list and the block list keeps
        // its 40 tiles.
        EXPECT_EQ(map.GetBlockNumber(BLOCK_PARAM_ATTRIBUTE, BLOCK_ATTRIBUTE_BOMB, BLOCK_RANGE_ROADS), 3);
        EXPECT_EQ(map.GetBlockList().size(), 40u);
    }

    // Without special kinds only the configured kinds appear.
    PairlinkMap plain;
    RandomGenerator::Init(4u);
    ASSERT_TRUE(plain.GenerateMapByIndex(path, 7, 0, {10, 10}, {}));
    for (const Block* b : plain.GetBlockList())
        EXPECT_GT(b->type, 0);
}

// A tenth of the normal tiles less one, plus one, pairs are swapped for
// special kinds, never more than four, and never more pairs than the drawn
// special kinds give (two of each).
TEST(PairlinkMapGenerate, SpecialKindSwapsFollowTheBoardsSizeUpToFour)
{
    TempDir dir;
    const struct
    {
        const char* line; // each of five lines
        std::vector<int> pairs;
        std::vector<int> specialKinds;
        // Counts tiles and not swaps: each swap turns two tiles, so two swaps give 4 and four
        // swaps give 8.
        int specialTiles;
    } cases[] = {
        {"1,1,1,1,0,0,0,0,0,0", {5, 5}, {-1, -2, -3, -4}, 4},              // 20 tiles: int(1.9) + 1 = 2 swaps
        {"1,1,1,1,1,1,1,1,1,1", {5, 5, 5, 5, 5}, {-1, -2, -3, -4}, 8},     // 50 tiles: min(4, int(4.9) + 1)
        {"1,1,1,1,1,1,1,1,0,0", {5, 5, 5, 5}, {-1}, 4},                    // one kind drawn: its two swaps
    };
    for (const auto& c : cases) {
        const std::string path = WriteMap(dir, "board", Lines(c.line, 5));
        for (uint32_t seed = 1; seed <= 5; ++seed) {
            PairlinkMap map;
            RandomGenerator::Init(seed);
            ASSERT_TRUE(map.GenerateMapByIndex(path, 7, 0, c.pairs, c.specialKinds)) << c.line;
            int special = 0;
            for (const Block* b : map.GetBlockList())
                special += b->type < 0 ? 1 : 0;
            EXPECT_EQ(special, c.specialTiles) << c.line << " seed " << seed;
        }
    }
}

TEST(PairlinkMapGenerate, EndlessBoardPlacesTilesOfTheUsedKinds)
{
    PairlinkMap map;
    // The refused calls, in turn: 5 * 7 = 35 inner cells, an odd number; an odd tile count; 62
    // tiles for 6 * 10 = 60 cells; 13 kinds out of 12; no kinds; 66 rows, with the rest as in the
    // accepted call below; and two rows, which are nothing but ring.
    EXPECT_EQ(map.GenerateEndlessMap(7, 9, 10, 3, 12), 0);
    EXPECT_EQ(map.GenerateEndlessMap(8, 12, 41, 6, 12), 0);
    EXPECT_EQ(map.GenerateEndlessMap(8, 12, 62, 6, 12), 0);
    EXPECT_EQ(map.GenerateEndlessMap(8, 12, 40, 13, 12), 0);
    EXPECT_EQ(map.GenerateEndlessMap(8, 12, 40, 0, 12), 0);
    EXPECT_EQ(map.GenerateEndlessMap(66, 12, 40, 6, 12), 0);
    EXPECT_EQ(map.GenerateEndlessMap(2, 12, 0, 6, 12), 0);

    RandomGenerator::Init(12u);
    ASSERT_EQ(map.GenerateEndlessMap(8, 12, 40, 6, 12), 1);
    EXPECT_EQ(map.GetBlockList().size(), 40u);
    // The 60 inner cells less the 40 tiles.
    EXPECT_EQ(map.GetRoadList().size(), 20u);
    std::set<int> kinds;
    for (const Block* b : map.GetBlockList()) {
        EXPECT_EQ(b->attribute, BLOCK_ATTRIBUTE_NORMAL);
        kinds.insert(b->type);
    }
    // Each of the six kinds asked for has to appear, not just six at most.
    EXPECT_EQ(kinds.size(), 6u);
    for (int c : KindCounts(map))
        EXPECT_EQ(c % 2, 0);
}

TEST(PairlinkMapGenerate, PreparedAndSpecialTilesStayInTheRoadList)
{
    PairlinkMap map;
    RandomGenerator::Init(6u);
    ASSERT_EQ(map.GenerateEndlessMap(8, 12, 20, 4, 12), 1);
    map.GeneratePreparedBlocks(6, 4);
    // Prepared tiles wait in the road list, so the block list keeps its 20 tiles until they are
    // turned real.
    EXPECT_EQ(map.GetBlockNumber(BLOCK_PARAM_STATE, BLOCK_STATE_PREPARED, BLOCK_RANGE_ROADS), 6);
    EXPECT_EQ(map.GetBlockList().size(), 20u);

    // With true as the last argument the magnet starts out prepared, as its state below shows.
    map.GenerateSpecialBlocks(BLOCK_ATTRIBUTE_MAGNET, 1, true);
    const PairlinkMap::BlockVec magnets =
        map.GetBlockVector(BLOCK_PARAM_ATTRIBUTE, BLOCK_ATTRIBUTE_MAGNET, BLOCK_RANGE_ALL);
    ASSERT_EQ(magnets.size(), 1u);
    EXPECT_EQ(magnets[0]->type, SPECIAL_BLOCK_TYPE);
    EXPECT_EQ(magnets[0]->state, BLOCK_STATE_PREPARED);
    EXPECT_EQ(map.GetBlockList().size(), 20u);
    // Links may pass through a tile that is still prepared.
    EXPECT_FALSE(magnets[0]->Blocks());

    // Prepared tiles that turn real leave the road list.
    EXPECT_NE(map.UpdatePreparedBlocks(BLOCK_ATTRIBUTE_NORMAL, 0), PairlinkMap::RESULT_BOARD_FULL);
    // The 20 tiles and the six prepared ones. The magnet does not join the block list.
    EXPECT_EQ(map.GetBlockList().size(), 26u);
}

TEST(PairlinkMapGenerate, RandomRoadCellsAreDistinctRoads)
{
    PairlinkMap map;
    BuildBoard(map, {"a.X.", "p..."});
    RandomGenerator::Init(1u);
    EXPECT_TRUE(map.GetRandomRoadBlocksRef(0).empty());
    // Asks for more cells than there are roads: the answer is shorter and does not repeat a cell
    // to reach ten.
    const PairlinkMap::BlockVec cells = map.GetRandomRoadBlocksRef(10);
    EXPECT_EQ(cells.size(), 5u); // the bomb and the prepared tile are not roads
    // The set holds addresses, so a cell returned twice would make it smaller than the list.
    std::set<const Block*> unique(cells.begin(), cells.end());
    EXPECT_EQ(unique.size(), 5u);
    for (const Block* b : cells)
        EXPECT_EQ(b->attribute, BLOCK_ATTRIBUTE_ROAD);
}

TEST(PairlinkMapFile, ReadsOneCellPerCharacterAndFillsTheRestWithRoads)
{
    TempDir dir;
    const int R = BLOCK_ATTRIBUTE_ROAD, N = BLOCK_ATTRIBUTE_NORMAL, I = BLOCK_ATTRIBUTE_ICE;
    const struct
    {
        const char* name;
        std::string text;
        // In "1x 9,2" the comma is skipped, but the "x", the space and the 9 each take up a cell,
        // so the 2 is the fifth cell.
        std::vector<int> first; // the leading cells; the rest must be roads
    } cases[] = {
        {"digits", "1,2,0\r\n", {N, I, R}},
        {"other characters are roads", "1x 9,2\n", {N, R, R, R, I}},
        {"empty", "", {}},
        {"a row past the last is not read", Lines("1,1,1,1,1,1,1,1,1,1", 6), std::vector<int>(50, N)},
    };
    for (const auto& c : cases) {
        const PairlinkMapLayout layout = PairlinkMapFile::Read(WriteMap(dir, "read", c.text));
        // The layout has its full size whatever the length of the text, and this must hold before
        // the loop compares it cell by cell.
        ASSERT_EQ(layout.cells.size(), static_cast<size_t>(PairlinkMapLayout::CELLS)) << c.name;
        for (size_t i = 0; i < layout.cells.size(); ++i)
            EXPECT_EQ(layout.cells[i], i < c.first.size() ? c.first[i] : R) << c.name << " cell " << i;
    }
    // The reader does not report a missing file: it gives a board of roads. GenerateMapByIndex is
    // what refuses such a path, as tested above.
    const PairlinkMapLayout missing = PairlinkMapFile::Read(dir.File("missing.csv"));
    EXPECT_EQ(missing.cells, std::vector<BlockAttribute>(PairlinkMapLayout::CELLS, BLOCK_ATTRIBUTE_ROAD));
}
