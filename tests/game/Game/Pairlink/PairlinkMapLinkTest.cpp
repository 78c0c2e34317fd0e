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
}

namespace {

// The link test written step by step from the board's public steps, in the
// order the rule gives them; CanLink must find the same answer and path.
int ReferenceLink(const PairlinkMap& map, const Block& a, const Block& b, Path& path)
{
    path.clear();
    if (a.attribute == BLOCK_ATTRIBUTE_ROAD || a.state != BLOCK_STATE_SHOWN || b.attribute == BLOCK_ATTRIBUTE_ROAD ||
        b.state != BLOCK_STATE_SHOWN || a.attribute != b.attribute ||
        (a.attribute == BLOCK_ATTRIBUTE_NORMAL && a.type != b.type))
        return 0;
    if (map.OneLineConnect(a, b)) {
        path = {Pos(a.x, a.y), Pos(b.x, b.y)};
        return 1;
    }
    Block corner;
    if (map.TwoLineConnect(a, b, corner)) {
        path = {Pos(a.x, a.y), Pos(corner.x, corner.y), Pos(b.x, b.y)};
        return 1;
    }
    for (bool horizontal : {true, false}) {
        path = {Pos(a.x, a.y)};
        std::vector<const Block*> extA, extB;
        map.GetExtension(a, horizontal, extA);
        map.GetExtension(b, horizontal, extB);
        if (map.CanConnect(extA, extB, &path)) {
            path.push_back(Pos(b.x, b.y));
            return 1;
        }
    }
    return 0;
}

} // namespace

TEST(PairlinkMapLink, AgreesWithTheStepByStepRuleOnRandomBoards)
{
    // Boards of the game's size and a wide one, with every kind of cell.
    // 62 playing columns make a grid exactly 64 wide. Lines are read in
    // groups of four cells: 4 by 8 playing cells fill whole groups, 3 rows
    // are too few for one.
    const struct
    {
        int rows;
        int columns;
    } sizes[] = {{5, 10}, {6, 10}, {4, 8}, {3, 62}, {3, 70}};
    const char cells[] = "....aabbcAXMp";
    RandomGenerator::Init(2026u);
    int compared = 0;
    int linked = 0;
    for (const auto& size : sizes) {
        for (int n = 0; n < 150; ++n) {
            PairlinkMap map;
            BuildRandomBoard(map, size.rows, size.columns, cells);
            std::vector<const Block*> tiles;
            for (int y = 1; y <= size.rows; ++y)
                for (int x = 1; x <= size.columns; ++x)
                    if (map.GetBlock(x, y)->attribute != BLOCK_ATTRIBUTE_ROAD)
                        tiles.push_back(map.GetBlock(x, y));
            for (size_t i = 0; i < tiles.size(); ++i) {
                for (size_t j = 0; j < tiles.size(); j += 3) {
                    Path expected, actual;
                    const int want = ReferenceLink(map, *tiles[i], *tiles[j], expected);
                    ASSERT_EQ(map.CanLink(*tiles[i], *tiles[j], &actual), want);
                    ASSERT_EQ(actual, expected);
                    // Without a path the search may stop at the first way found.
                    ASSERT_EQ(map.CanLink(*tiles[i], *tiles[j]), want);
                    linked += want;
                    ++compared;
                }
            }
        }
    }
    EXPECT_GT(linked, 1000);
    EXPECT_GT(compared, 10000);
}

namespace {

// The reference link test as the hint rules take it.
bool ReferenceLinks(const PairlinkMap& map, const Block& a, const Block& b)
{
    Path path;
    return ReferenceLink(map, a, b, path) != 0;
}

} // namespace

TEST(PairlinkMapHint, AgreesWithTheRulesOnRandomBoards)
{
    // Small and large block lists, the widest grid searched by bits, and
    // kinds 65 and -62 that share their low bits with kinds 1 and 2.
    const struct
    {
        int rows;
        int columns;
    } sizes[] = {{5, 10}, {6, 10}, {9, 12}, {3, 62}, {3, 70}};
    const char cells[] = "...aabbccdA";
    RandomGenerator::Init(77u);
    int found = 0;
    for (const auto& size : sizes) {
        for (int n = 0; n < 120; ++n) {
            PairlinkMap map;
            BuildRandomBoard(map, size.rows, size.columns, cells);
            for (Block* b : map.GetBlockList()) {
                if (b->type == 1 && RandomGenerator::Rand(3) == 0)
                    b->type = 65;
                else if (b->type == 2 && RandomGenerator::Rand(3) == 0)
                    b->type = -62;
            }
            Pos first(-1, -1), second(-1, -1), wantFirst(-1, -1), wantSecond(-1, -1);
            const int want = FirstHintPair(map, ReferenceLinks, &wantFirst, &wantSecond) ? 1 : 0;
            ASSERT_EQ(map.GetHintPair(&first, &second), want);
            ASSERT_EQ(first, wantFirst);
            ASSERT_EQ(second, wantSecond);
            ASSERT_EQ(map.GetAllHintPair(), GreedyHintPairs(map, ReferenceLinks));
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
