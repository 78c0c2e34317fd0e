#include "BoardFixture.h"
#include "HintRules.h"
#include "RandomGenerator.h"
#include "ScreenMetrics.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Lumora;
using Pos = PairlinkMap::Pos;
using Path = PairlinkMap::Path;

namespace {

struct LinkCase
{
    const char* name;
    std::vector<std::string> rows;
    Pos a;
    Pos b;
    int linked;
    Path path;
};

// How many outputs the random source gave since it was seeded with seed:
// the next outputs are found in the seed's sequence. -1 past limit. Leaves
// the source reseeded.
int DrawsSinceSeed(uint32_t seed, int limit = 2000)
{
    const int probe = 4;
    std::vector<int> next;
    for (int i = 0; i < probe; ++i)
        next.push_back(RandomGenerator::Rand(0x7fffffff));
    RandomGenerator::Init(seed);
    std::vector<int> sequence;
    for (int i = 0; i < limit + probe; ++i)
        sequence.push_back(RandomGenerator::Rand(0x7fffffff));
    for (int k = 0; k <= limit; ++k)
        if (std::equal(next.begin(), next.end(), sequence.begin() + k))
            return k;
    return -1;
}

} // namespace

TEST(PairlinkMapLink, PathsFromATableOfBoards)
{
    const LinkCase cases[] = {
        {"adjacent", {"aa........", "..........", ".........."}, {1, 1}, {2, 1}, 1, {{1, 1}, {2, 1}}},
        {"column 1 round the ring",
         {"a.........", "b.........", "a.........", "b........."},
         {1, 1},
         {1, 3},
         1,
         {{1, 1}, {0, 1}, {0, 3}, {1, 3}}},
        {"nearest free column first",
         {"...a......", "...b......", "...a......"},
         {4, 1},
         {4, 3},
         1,
         {{4, 1}, {3, 1}, {3, 3}, {4, 3}}},
        {"corner in a's column first",
         {".a........", "..........", "....a....."},
         {2, 1},
         {5, 3},
         1,
         {{2, 1}, {2, 3}, {5, 3}}},
        {"other corner when the first is blocked",
         {".a........", "..........", ".b..a....."},
         {2, 1},
         {5, 3},
         1,
         {{2, 1}, {5, 1}, {5, 3}}},
        {"different kinds", {"ab........"}, {1, 1}, {2, 1}, 0, {}},
        {"ice with any kind", {"AB........"}, {1, 1}, {2, 1}, 1, {{1, 1}, {2, 1}}},
        {"ice never with a normal tile", {"Aa........"}, {1, 1}, {2, 1}, 0, {}},
        {"walled in", {"ab...", "b....", "....b", "...ba"}, {1, 1}, {5, 4}, 0, {{1, 1}}},
        {"magnet between", {"aMa"}, {1, 1}, {3, 1}, 1, {{1, 1}, {3, 1}}},
        {"bomb between", {"aXa"}, {1, 1}, {3, 1}, 1, {{1, 1}, {3, 1}}},
        {"prepared tile between", {"apa"}, {1, 1}, {3, 1}, 1, {{1, 1}, {3, 1}}},
        {"road between", {"a.a"}, {1, 1}, {3, 1}, 1, {{1, 1}, {3, 1}}},
        {"ice between", {"aCa"}, {1, 1}, {3, 1}, 1, {{1, 1}, {1, 0}, {3, 0}, {3, 1}}},
    };
    for (const LinkCase& c : cases) {
        PairlinkMap map;
        BuildBoard(map, c.rows);
        Path path;
        EXPECT_EQ(map.CanLink(*map.GetBlock(c.a), *map.GetBlock(c.b), &path), c.linked) << c.name;
        if (c.linked || !c.path.empty()) {
            EXPECT_EQ(path, c.path) << c.name;
        }
    }
}

TEST(PairlinkMapLink, IceBlocksAStraightLineButSpecialsDoNot)
{
    const struct
    {
        const char* middle;
        int straight;
    } cases[] = {
        {"M", 1}, {"X", 1}, {"p", 1}, {".", 1}, {"C", 0}, {"c", 0},
    };
    for (const auto& c : cases) {
        PairlinkMap map;
        BuildBoard(map, {std::string("a") + c.middle + "a"});
        EXPECT_EQ(map.OneLineConnect(*map.GetBlock(1, 1), *map.GetBlock(3, 1)), c.straight) << c.middle;
    }
}

TEST(PairlinkMapLink, UnplayableCellsNeverLink)
{
    PairlinkMap map;
    BuildBoard(map, {"a.p"});
    EXPECT_EQ(map.CanLink(*map.GetBlock(1, 1), *map.GetBlock(2, 1)), 0); // a road
    EXPECT_EQ(map.CanLink(*map.GetBlock(1, 1), *map.GetBlock(3, 1)), 0); // a prepared tile
}

TEST(PairlinkMapHint, FirstPairOnlyTriesTheNextTileOfTheKindButAllPairsFindIt)
{
    // A1 (1,1), A2 (5,3) walled in by single tiles, A3 (1,5).
    PairlinkMap map;
    BuildBoard(map, {"a.........", "....b.....", "...cad....", "....e.....", "a........."});
    EXPECT_EQ(map.GetHintPair(nullptr, nullptr), 0);

    const PairlinkMap::BlockVec pairs = map.GetAllHintPair();
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(Pos(pairs[0]->x, pairs[0]->y), Pos(1, 1));
    EXPECT_EQ(Pos(pairs[1]->x, pairs[1]->y), Pos(1, 5));

    // The dead-board check reshuffles until a move appears; the kinds stay
    // the same. Each reshuffle draws once per normal tile.
    const std::vector<int> before = KindCounts(map);
    RandomGenerator::Init(1u);
    map.CheckMap();
    const int draws = DrawsSinceSeed(1u);
    EXPECT_GT(draws, 0);
    EXPECT_EQ(draws % static_cast<int>(map.GetBlockList().size()), 0);
    EXPECT_EQ(map.GetHintPair(nullptr, nullptr), 1);
    EXPECT_EQ(KindCounts(map), before);
    EXPECT_EQ(map.GetShakeCount(), 0);
}

TEST(PairlinkMapHint, NearPositionPrefersTheSelectedTileThenTheNearest)
{
    PairlinkMap map;
    BuildBoard(map, {"aa........", "..........", "......bb..", ".........c"});
    Pos first, second;
    ASSERT_EQ(map.GetHintPair(Pos(8, 3), &first, &second), 1);
    EXPECT_EQ(first, Pos(8, 3));
    EXPECT_EQ(second, Pos(7, 3));

    // The lone c is in no pair: the nearest member is (8, 3).
    ASSERT_EQ(map.GetHintPair(Pos(10, 4), &first, &second), 1);
    EXPECT_EQ(first, Pos(8, 3));
    EXPECT_EQ(second, Pos(7, 3));

    // From (4, 2) the nearest member is (2, 1) at 3; its partner is the entry before it.
    ASSERT_EQ(map.GetHintPair(Pos(4, 2), &first, &second), 1);
    EXPECT_EQ(first, Pos(2, 1));
    EXPECT_EQ(second, Pos(1, 1));

    // From (5, 2): (2, 1) is 4 away, (7, 3) only 3.
    ASSERT_EQ(map.GetHintPair(Pos(5, 2), &first, &second), 1);
    EXPECT_EQ(first, Pos(7, 3));

    PairlinkMap tie;
    BuildBoard(tie, {"a.a.b.b"});
    // From (4,1): a at (3,1) and b at (5,1) are both 1 away; the earlier one wins.
    ASSERT_EQ(tie.GetHintPair(Pos(4, 1), &first, &second), 1);
    EXPECT_EQ(first, Pos(3, 1));
    EXPECT_EQ(second, Pos(1, 1));
}

TEST(PairlinkMapHint, IceIsNeverAHint)
{
    PairlinkMap map;
    BuildBoard(map, {"AA.b"});
    EXPECT_EQ(map.GetHintPair(nullptr, nullptr), 0);
    EXPECT_TRUE(map.GetAllHintPair().empty());
    EXPECT_EQ(map.CanLink(*map.GetBlock(1, 1), *map.GetBlock(2, 1)), 1);
}

TEST(PairlinkMapShake, KeepsKindsAndLeavesIceAlone)
{
    PairlinkMap map;
    BuildBoard(map, {"abcabcD...", "aabbccD..."});
    RandomGenerator::Init(3u);
    const std::vector<int> before = KindCounts(map);
    map.Shake();
    EXPECT_EQ(KindCounts(map), before);
    EXPECT_EQ(map.GetBlock(7, 1)->type, 4);
    EXPECT_EQ(map.GetBlock(7, 1)->attribute, BLOCK_ATTRIBUTE_ICE);
    EXPECT_EQ(map.GetShakeCount(), 0);
}

TEST(PairlinkMapShake, UnsolvableBoardShakes99TimesThenThawsAllIce)
{
    // The two normal tiles are walled in by ice: no reshuffle can help.
    PairlinkMap map;
    BuildBoard(map, {"aB........", "B.........", "..........", ".........C", "........Ca"});
    RandomGenerator::Init(5u);
    map.CheckMap();
    // 99 reshuffles of the two normal tiles, one draw each; the step that
    // thaws draws nothing.
    EXPECT_EQ(DrawsSinceSeed(5u), 99 * 2);
    EXPECT_EQ(map.GetShakeCount(), 0);
    EXPECT_EQ(map.GetBlockNumber(BLOCK_PARAM_ATTRIBUTE, BLOCK_ATTRIBUTE_ICE, BLOCK_RANGE_ALL), 0);
    EXPECT_EQ(map.GetBlock(2, 1)->attribute, BLOCK_ATTRIBUTE_NORMAL);
    EXPECT_EQ(map.GetBlock(2, 1)->type, 2);
    // Thawed, the ice pairs are moves.
    EXPECT_EQ(map.GetHintPair(nullptr, nullptr), 1);
}

TEST(PairlinkMapSelect, CountsAndVectorsByFieldAndList)
{
    PairlinkMap map;
    BuildBoard(map, {"abA.M", "ba..X"});
    EXPECT_EQ(map.GetBlockNumber(BLOCK_PARAM_ATTRIBUTE, BLOCK_ATTRIBUTE_NORMAL, BLOCK_RANGE_BLOCKS), 4);
    EXPECT_EQ(map.GetBlockNumber(BLOCK_PARAM_ATTRIBUTE, BLOCK_ATTRIBUTE_ROAD, BLOCK_RANGE_ALL), 3);
    EXPECT_EQ(map.GetBlockNumber(BLOCK_PARAM_STATE, BLOCK_STATE_SHOWN, BLOCK_RANGE_ALL), 10);
    EXPECT_EQ(map.GetBlockNumber(static_cast<BlockParam>(5), 0, BLOCK_RANGE_ALL), 0);
    EXPECT_EQ(map.GetBlockNumber(BLOCK_PARAM_LIST, 1, BLOCK_RANGE_ALL), 0);
    EXPECT_EQ(map.GetBlockVector(BLOCK_PARAM_LIST, 1, 0).size(), 5u);
    EXPECT_EQ(map.GetBlockVector(BLOCK_PARAM_LIST, 2, 0).size(), 5u);
    EXPECT_TRUE(map.GetBlockVector(BLOCK_PARAM_LIST, 3, 0).empty());
    EXPECT_EQ(map.GetBlockTypeVector(BLOCK_RANGE_BLOCKS), (std::vector<int>{1, 2}));
    EXPECT_EQ(map.GetBlockTypeVector(BLOCK_RANGE_ALL), (std::vector<int>{1, 2, 0, 36}));
    EXPECT_FALSE(map.NormalBlocksEmpty());
    EXPECT_EQ(map.GetBlock(-1, 0), nullptr);
    EXPECT_EQ(map.GetBlock(7, 0), nullptr);
    EXPECT_EQ(map.GetBlock(0, -1), nullptr);
    EXPECT_EQ(map.GetBlock(0, map.GetRows()), nullptr);
}

namespace {

// The shown tiles of a board, row by row.
std::vector<const Block*> ShownTiles(const PairlinkMap& map)
{
    std::vector<const Block*> tiles;
    for (int y = 1; y < map.GetRows() - 1; ++y)
        for (int x = 1; x < map.GetColumns() - 1; ++x)
            if (map.GetBlock(x, y)->attribute != BLOCK_ATTRIBUTE_ROAD)
                tiles.push_back(map.GetBlock(x, y));
    return tiles;
}

// CanLink against the step-by-step rule on one pair, with and without a
// path; the count of linked pairs grows by the answer.
void ExpectSameLink(const PairlinkMap& map, const Block& a, const Block& b, int& linked)
{
    Path expected, actual;
    const int want = StepByStepLink(map, a, b, expected);
    ASSERT_EQ(map.CanLink(a, b, &actual), want) << "(" << a.x << ", " << a.y << ") to (" << b.x << ", " << b.y << ")";
    ASSERT_EQ(actual, expected);
    // Without a path the search may stop at the first way found.
    ASSERT_EQ(map.CanLink(a, b), want);
    linked += want;
}

} // namespace

TEST(PairlinkMapLink, AgreesWithTheStepByStepRuleOnRandomBoards)
{
    // Boards of the game's size, wide ones and the larger endless sizes,
    // with every kind of cell. 62 playing columns make a grid exactly 64
    // wide, the widest the bits hold; 70 are searched cell by cell. Each
    // tile is tried against every `stride`-th tile of the board.
    const struct
    {
        int rows;
        int columns;
        int boards;
        size_t stride;
    } sizes[] = {{5, 10, 150, 3}, {6, 10, 150, 3}, {4, 8, 150, 3},  {3, 62, 150, 3},
                 {3, 70, 150, 3}, {10, 20, 20, 3}, {20, 40, 3, 13}, {30, 60, 2, 31}};
    const char cells[] = "....aabbcAXMp";
    RandomGenerator::Init(2026u);
    int compared = 0;
    int linked = 0;
    for (const auto& size : sizes) {
        for (int n = 0; n < size.boards; ++n) {
            PairlinkMap map;
            BuildRandomBoard(map, size.rows, size.columns, cells);
            const std::vector<const Block*> tiles = ShownTiles(map);
            for (size_t i = 0; i < tiles.size(); ++i) {
                for (size_t j = i % size.stride; j < tiles.size(); j += size.stride) {
                    ExpectSameLink(map, *tiles[i], *tiles[j], linked);
                    if (HasFatalFailure())
                        return;
                    ++compared;
                }
            }
        }
    }
    EXPECT_GT(linked, 1000);
    EXPECT_GT(compared, 10000);
}

TEST(PairlinkMapLink, AgreesWithTheStepByStepRuleAsTheBoardChanges)
{
    // Every change the board makes to a cell during play, at random, on
    // endless boards of each size the bits hold (sides with the ring), three
    // kinds filling about 70 % of the cells; after each change random pairs
    // are compared with the rule, which reads the cells themselves.
    const struct
    {
        int rows;
        int columns;
        int boards;
    } sizes[] = {{7, 12, 20}, {12, 22, 8}, {22, 42, 3}, {32, 62, 2}};
    const int steps = 30;
    const int pairsPerStep = 60;
    RandomGenerator::Init(5717u);
    int compared = 0;
    int linked = 0;
    int changes[7] = {};
    for (const auto& size : sizes) {
        for (int n = 0; n < size.boards; ++n) {
            PairlinkMap map;
            const int tiles = (size.rows - 2) * (size.columns - 2) * 7 / 20 * 2;
            ASSERT_EQ(map.GenerateEndlessMap(size.rows, size.columns, tiles, 3, 3), 1);
            for (int step = 0; step < steps; ++step) {
                Path path;
                std::vector<Block> removed;
                const int change = RandomGenerator::Rand(7);
                ++changes[change];
                switch (change) {
                case 0: { // a hinted pair removed, thawing ice beside it
                    Pos first, second;
                    if (map.GetHintPair(&first, &second))
                        map.RemoveBlocks(first, second, path, removed);
                    break;
                }
                case 1: { // a shot tile and the first of its kind
                    const PairlinkMap::BlockVec& list = map.GetBlockList();
                    if (!list.empty()) {
                        const Block* b =
                            list[static_cast<size_t>(RandomGenerator::Rand(static_cast<int>(list.size())))];
                        map.ShootBlock(Pos(b->x, b->y), removed);
                    }
                    break;
                }
                case 2: { // tiles put on empty cells
                    for (Block* road : map.GetRandomRoadBlocksRef(4)) {
                        map.AddObstructiveBlock(road, RandomGenerator::Rand(4) == 0 ? BLOCK_ATTRIBUTE_ICE
                                                                                    : BLOCK_ATTRIBUTE_NORMAL);
                        road->type = 1 + RandomGenerator::Rand(3);
                    }
                    break;
                }
                case 3: // prepared tiles, then shown
                    map.GeneratePreparedBlocks(4, 3);
                    map.UpdatePreparedBlocks(BLOCK_ATTRIBUTE_NORMAL, 0);
                    break;
                case 4: // a bomb placed and fired
                    map.GenerateSpecialBlocks(BLOCK_ATTRIBUTE_BOMB, 1, false);
                    map.Bomb(Pos(0, 0), removed, 2, BOMB_TYPE_FIRST_IN_ROADS);
                    break;
                case 5: // a magnet placed and fired
                    map.GenerateSpecialBlocks(BLOCK_ATTRIBUTE_MAGNET, 1, false);
                    map.Magnetize({}, Pos(0, 0), removed);
                    break;
                case 6: // a new board in the same map
                    ASSERT_EQ(map.GenerateEndlessMap(size.rows, size.columns, tiles, 3, 3), 1);
                    break;
                }
                const std::vector<const Block*> tiles = ShownTiles(map);
                for (int k = 0; k < pairsPerStep && !tiles.empty(); ++k) {
                    const int count = static_cast<int>(tiles.size());
                    const Block& a = *tiles[static_cast<size_t>(RandomGenerator::Rand(count))];
                    const Block& b = *tiles[static_cast<size_t>(RandomGenerator::Rand(count))];
                    ExpectSameLink(map, a, b, linked);
                    if (HasFatalFailure())
                        return;
                    ++compared;
                }
            }
        }
    }
    for (int made : changes)
        EXPECT_GT(made, 20);
    EXPECT_GT(linked, 2000);
    EXPECT_GT(compared, 50000);
}

TEST(PairlinkMapHint, AgreesWithTheRulesOnRandomBoards)
{
    // Small and large block lists, the widest grid searched by bits, and
    // kinds 65 and -62 that share their low bits with kinds 1 and 2. Boards
    // with `wideKinds` spread their tiles over that many kinds of random
    // numbers, so that long lists hold many kinds of a few tiles each whose
    // numbers follow no pattern, and leave more cells empty, so that many
    // pairs link.
    const struct
    {
        int rows;
        int columns;
        int wideKinds;
        const char* cells;
    } sizes[] = {{5, 10, 0, "...aabbccdA"}, {6, 10, 0, "...aabbccdA"}, {9, 12, 0, "...aabbccdA"},
                 {3, 62, 0, "...aabbccdA"}, {3, 70, 0, "...aabbccdA"}, {10, 20, 30, "...aa"},
                 {20, 40, 100, "...aa"}};
    RandomGenerator::Init(77u);
    int found = 0;
    for (const auto& size : sizes) {
        for (int n = 0; n < (size.wideKinds == 0 ? 120 : 30); ++n) {
            PairlinkMap map;
            BuildRandomBoard(map, size.rows, size.columns, size.cells);
            std::vector<int> kinds;
            for (int k = 0; k < size.wideKinds; ++k)
                kinds.push_back(RandomGenerator::Rand(0x7fffffff) - 0x3fffffff);
            for (Block* b : map.GetBlockList()) {
                if (size.wideKinds != 0)
                    b->type = kinds[static_cast<size_t>(RandomGenerator::Rand(size.wideKinds))];
                else if (b->type == 1 && RandomGenerator::Rand(3) == 0)
                    b->type = 65;
                else if (b->type == 2 && RandomGenerator::Rand(3) == 0)
                    b->type = -62;
            }
            Pos first(-1, -1), second(-1, -1), wantFirst(-1, -1), wantSecond(-1, -1);
            const int want = FirstHintPair(map, StepByStepLinks, &wantFirst, &wantSecond) ? 1 : 0;
            ASSERT_EQ(map.GetHintPair(&first, &second), want);
            ASSERT_EQ(first, wantFirst);
            ASSERT_EQ(second, wantSecond);
            ASSERT_EQ(map.GetAllHintPair(), GreedyHintPairs(map, StepByStepLinks));
            found += want;
        }
    }
    EXPECT_GT(found, 100);
}

TEST(PairlinkMapGeometry, OffsetsCentreTheGridOneSixthOfACellLower)
{
    ResetScreenMetrics();
    PairlinkMap map;
    map.CreateAllBlocks(PairlinkMap::MAP_ROWS, PairlinkMap::MAP_COLUMNS);
    // 960 x 640 with 76 x 96 tiles: (960 - 12 * 76) / 2 = 24; 96 / 6 + (640 - 7 * 96) / 2 = 16 - 16.
    EXPECT_EQ(map.GetOffsetX(false), 24);
    EXPECT_EQ(map.GetOffsetX(true), 24 + 38);
    EXPECT_EQ(map.GetOffsetY(false), 0);
    EXPECT_EQ(map.GetOffsetY(true), 48);

    // Portrait swaps the screen axes and uses the portrait tile size.
    g_LANDSCAPE = false;
    g_ITEM_W_P = 50;
    g_ITEM_H_P = 60;
    EXPECT_EQ(map.GetOffsetX(false), (640 - 12 * 50) >> 1);
    EXPECT_EQ(map.GetOffsetY(false), 60 / 6 + ((960 - 7 * 60) >> 1));
    ResetScreenMetrics();
}
