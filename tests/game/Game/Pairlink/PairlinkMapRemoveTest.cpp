/*
 * Checks how PairlinkMap takes tiles off a board, marks them, shows prepared ones and reduces
 * their kinds. The cases draw small boards from text with BuildBoard, call the map, then compare
 * the result code, the list of removed tiles and the cells left behind. Positions are column then
 * row, counted from 1; a capital letter is the iced form of the same kind and a dot is an empty
 * road cell. RandomGenerator is shared static state, so several cases seed it before a call that
 * picks at random.
 */
#include "BoardFixture.h"
#include "RandomGenerator.h"
#include "SafeCheckInfo.h"

#include <gtest/gtest.h>

#include <set>

using namespace Lumora;
using Pos = PairlinkMap::Pos;

TEST(PairlinkMapRemove, RemovingAPairThawsNeighbouringIce)
{
    PairlinkMap map;
    // The a at (2, 1) meets the ice at (3, 2) only at a corner, which does not count as beside it,
    // so that tile must stay frozen.
    BuildBoard(map, {"aab.......", "..B......."});
    PairlinkMap::Path path;
    std::vector<Block> removed;
    // The a pair has no ice beside it; the lone b is left without a move.
    EXPECT_EQ(map.RemoveBlocks(Pos(1, 1), Pos(2, 1), path, removed), PairlinkMap::RESULT_NO_MOVE);
    ASSERT_EQ(removed.size(), 2u);
    EXPECT_EQ(removed[0].x, 1);
    EXPECT_EQ(removed[0].attribute, BLOCK_ATTRIBUTE_NORMAL);
    EXPECT_EQ(map.GetBlock(1, 1)->attribute, BLOCK_ATTRIBUTE_ROAD);
    EXPECT_EQ(map.GetBlock(3, 2)->attribute, BLOCK_ATTRIBUTE_ICE);

    PairlinkMap thaw;
    BuildBoard(thaw, {"aab.......", ".aB......."});
    removed.clear();
    // (2, 1) and (2, 2) are a pair; (2, 2) touches the ice at (3, 2).
    EXPECT_EQ(thaw.RemoveBlocks(Pos(2, 1), Pos(2, 2), path, removed), PairlinkMap::RESULT_DONE);
    // Thawing keeps the kind: the ice becomes a normal b, type 2, and links with the b above it.
    // That new move is why the call reports RESULT_DONE although a single a is left over.
    EXPECT_EQ(thaw.GetBlock(3, 2)->attribute, BLOCK_ATTRIBUTE_NORMAL);
    EXPECT_EQ(thaw.GetBlock(3, 2)->type, 2);
    EXPECT_EQ(thaw.CanLink(*thaw.GetBlock(3, 1), *thaw.GetBlock(3, 2)), 1);

    // A pair that cannot link changes nothing.
    removed.clear();
    EXPECT_EQ(thaw.RemoveBlocks(Pos(1, 1), Pos(3, 1), path, removed), PairlinkMap::RESULT_REFUSED);
    EXPECT_TRUE(removed.empty());
}

TEST(PairlinkMapRemove, TestBlocksClassifiesWithoutChanging)
{
    PairlinkMap map;
    BuildBoard(map, {"aab"});
    // The answer is 1 for a tile tested against itself, 3 for a pair that links and 0 for two
    // different kinds.
    EXPECT_EQ(map.TestBlocks(Pos(1, 1), Pos(1, 1)), 1);
    EXPECT_EQ(map.TestBlocks(Pos(1, 1), Pos(2, 1)), 3);
    EXPECT_EQ(map.TestBlocks(Pos(2, 1), Pos(3, 1)), 0);
    EXPECT_EQ(map.GetBlockList().size(), 3u);
}

TEST(PairlinkMapRemove, ShootBlockTakesTheFirstTileOfItsKindEvenIce)
{
    PairlinkMap map;
    BuildBoard(map, {"a.bA", "b..."});
    std::vector<Block> removed;
    EXPECT_EQ(map.ShootBlock(Pos(2, 1), removed), PairlinkMap::RESULT_REFUSED);
    EXPECT_TRUE(removed.empty());

    EXPECT_EQ(map.ShootBlock(Pos(1, 1), removed), PairlinkMap::RESULT_DONE);
    ASSERT_EQ(removed.size(), 2u);
    // The partner comes second in the list, here the iced a at (4, 1). Both leave the board, so of
    // four tiles only the two b remain.
    EXPECT_EQ(Pos(removed[1].x, removed[1].y), Pos(4, 1));
    EXPECT_EQ(removed[1].attribute, BLOCK_ATTRIBUTE_ICE);
    EXPECT_EQ(map.GetBlockList().size(), 2u);
}

TEST(PairlinkMapRemove, BombNeedsItsBombTileUnlessKindTwo)
{
    PairlinkMap map;
    BuildBoard(map, {"abcabc....", "abcabc...."});
    std::vector<Block> removed;
    // Three refusals on a board without a bomb tile: none to find, an ordinary a at the named
    // position, and zero pairs asked for. They must leave the list empty and all 12 tiles in
    // place.
    EXPECT_EQ(map.Bomb(Pos(0, 0), removed, 1, BOMB_TYPE_FIRST_IN_ROADS), PairlinkMap::RESULT_REFUSED);
    EXPECT_EQ(map.Bomb(Pos(1, 1), removed, 1, BOMB_TYPE_AT_POSITION), PairlinkMap::RESULT_REFUSED);
    EXPECT_EQ(map.Bomb(Pos(1, 1), removed, 0, BOMB_TYPE_NONE), PairlinkMap::RESULT_REFUSED);
    EXPECT_TRUE(removed.empty());
    EXPECT_EQ(map.GetBlockList().size(), 12u);

    RandomGenerator::Init(11u);
    // BOMB_TYPE_NONE needs no bomb tile. Two pairs are taken, so four entries are listed and 12 -
    // 4 = 8 tiles stay. The seed decides which pairs go; the two tiles of a pair stand next to
    // each other in the list.
    map.Bomb(Pos(0, 0), removed, 2, BOMB_TYPE_NONE);
    ASSERT_EQ(removed.size(), 4u);
    EXPECT_EQ(map.GetBlockList().size(), 8u);
    EXPECT_EQ(removed[0].type, removed[1].type);
    EXPECT_EQ(removed[2].type, removed[3].type);

    PairlinkMap withBomb;
    BuildBoard(withBomb, {"aa.X", "bb.X"});
    removed.clear();
    // The bomb is listed first and its one pair after it, 1 + 2 = 3 entries. Only the bomb at (4,
    // 1) is used up and turns into road; the second one stays for later.
    EXPECT_EQ(withBomb.Bomb(Pos(0, 0), removed, 1, BOMB_TYPE_FIRST_IN_ROADS), PairlinkMap::RESULT_DONE);
    ASSERT_EQ(removed.size(), 3u);
    EXPECT_EQ(Pos(removed[0].x, removed[0].y), Pos(4, 1));
    EXPECT_EQ(withBomb.GetBlock(4, 1)->attribute, BLOCK_ATTRIBUTE_ROAD);
    EXPECT_EQ(withBomb.GetBlock(4, 2)->attribute, BLOCK_ATTRIBUTE_BOMB);

    // Only ice left: nothing for a bomb to take, and the bomb is refused.
    PairlinkMap iced;
    BuildBoard(iced, {"AA..", "BB.X"});
    removed.clear();
    EXPECT_EQ(iced.Bomb(Pos(0, 0), removed, 1, BOMB_TYPE_NONE), PairlinkMap::RESULT_REFUSED);
    EXPECT_TRUE(removed.empty());
}

TEST(PairlinkMapRemove, MagnetOnAnEmptyBoardRemovesOnlyItself)
{
    PairlinkMap map;
    BuildBoard(map, {"..M."});
    std::vector<Block> removed;
    // With no positions given and no tiles to pull, the call still succeeds and spends the magnet.
    EXPECT_EQ(map.Magnetize({}, Pos(0, 0), removed), PairlinkMap::RESULT_DONE);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].attribute, BLOCK_ATTRIBUTE_MAGNET);
    EXPECT_EQ(map.GetBlock(3, 1)->attribute, BLOCK_ATTRIBUTE_ROAD);

    PairlinkMap full;
    BuildBoard(full, {"aabbccddM."});
    removed.clear();
    RandomGenerator::Init(2u);
    EXPECT_EQ(full.Magnetize({Pos(9, 1)}, Pos(0, 0), removed), PairlinkMap::RESULT_DONE);
    EXPECT_EQ(removed.size(), 7u); // the magnet and three pairs
    EXPECT_EQ(full.GetBlockList().size(), 2u);
}

TEST(PairlinkMapAttach, PlacesOnlyWhenEnoughFreeNormalTilesAndCountsScoreTiles)
{
    PairlinkMap map;
    BuildBoard(map, {"aabbA."});
    SafeCheckInfo stats;
    // The map counts placed marks into this object, so it has to be attached before the first mark
    // is placed.
    map.SetSafeCheckInfo(&stats);
    RandomGenerator::Init(4u);

    // Only the four normal tiles can carry a mark, so five are too many, and a negative count is
    // refused as well. Neither call places a part of what was asked: all five tiles, the iced one
    // included, still count as unmarked.
    EXPECT_FALSE(map.AddBlockAttach(BLOCK_ATTACH_DOUBLE, 5, false, BLOCK_RANGE_BLOCKS));
    EXPECT_FALSE(map.AddBlockAttach(BLOCK_ATTACH_DOUBLE, -1, false, BLOCK_RANGE_BLOCKS));
    EXPECT_EQ(map.GetBlockNumber(BLOCK_PARAM_ATTACH, BLOCK_ATTACH_NONE, BLOCK_RANGE_BLOCKS), 5);

    EXPECT_TRUE(map.AddBlockAttach(BLOCK_ATTACH_DOUBLE, 2, false, BLOCK_RANGE_BLOCKS));
    EXPECT_TRUE(map.AddBlockAttach(BLOCK_ATTACH_QUADRUPLE, 2, true, BLOCK_RANGE_BLOCKS));
    // Two doubles and two quadruples now fill the four normal tiles. A tile holds one mark at a
    // time, so not even one more fits.
    EXPECT_FALSE(map.AddBlockAttach(BLOCK_ATTACH_TIME, 1, false, BLOCK_RANGE_BLOCKS));
    EXPECT_EQ(map.GetBlockNumber(BLOCK_PARAM_ATTACH, BLOCK_ATTACH_DOUBLE, BLOCK_RANGE_BLOCKS), 2);
    EXPECT_EQ(map.GetBlockNumber(BLOCK_PARAM_ATTACH, BLOCK_ATTACH_QUADRUPLE, BLOCK_RANGE_BLOCKS), 2);
    EXPECT_EQ(map.GetBlock(5, 1)->attach, BLOCK_ATTACH_NONE); // never on ice
    EXPECT_EQ(stats.m_iDoublePlaced, 2);
    EXPECT_EQ(stats.m_iQuadruplePlaced, 2);

    // The marks to remove are combined as bits; a mark left out of the mask, here the quadruple,
    // stays on its tiles.
    map.RemoveBlockAttach(BLOCK_ATTACH_DOUBLE | BLOCK_ATTACH_TIME, BLOCK_RANGE_ALL);
    EXPECT_EQ(map.GetBlockNumber(BLOCK_PARAM_ATTACH, BLOCK_ATTACH_DOUBLE, BLOCK_RANGE_BLOCKS), 0);
    EXPECT_EQ(map.GetBlockNumber(BLOCK_PARAM_ATTACH, BLOCK_ATTACH_QUADRUPLE, BLOCK_RANGE_BLOCKS), 2);
}

TEST(PairlinkMapPrepared, UpdateShowsPreparedTilesAndReportsAFullBoard)
{
    PairlinkMap map;
    BuildBoard(map, {"pp..", "aa.."});
    // The prepared pair is shown even though the board is reported full. Of 8 cells 4 then hold
    // tiles, and the 4 roads left are fewer than the 5 asked for; asking for 4, as below, is still
    // fine.
    EXPECT_EQ(map.UpdatePreparedBlocks(BLOCK_ATTRIBUTE_NORMAL, 5), PairlinkMap::RESULT_BOARD_FULL);
    EXPECT_EQ(map.GetBlock(1, 1)->state, BLOCK_STATE_SHOWN);
    EXPECT_EQ(map.GetBlockList().size(), 4u);
    EXPECT_EQ(map.GetRoadList().size(), 4u);

    PairlinkMap roomy;
    BuildBoard(roomy, {"pp..", "aa.."});
    EXPECT_EQ(roomy.UpdatePreparedBlocks(BLOCK_ATTRIBUTE_NORMAL, 4), PairlinkMap::RESULT_DONE);
}

TEST(PairlinkMapRefresh, TwoKindsLeftEachOnAnEvenNumberOfTiles)
{
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        PairlinkMap map;
        // Counting ice, the picture holds 9 a and 7 each of b, c and d. Every kind starts odd, so
        // the even counts checked below have to come from the refresh itself.
        BuildBoard(map, {"abcdabcdab", "cdABCDabcd", "aabbccddaa"});
        RandomGenerator::Init(seed);
        map.RefreshMap(2);
        const std::vector<int> counts = KindCounts(map);
        int kinds = 0;
        for (int c : counts) {
            if (c == 0)
                continue;
            ++kinds;
            EXPECT_EQ(c % 2, 0) << seed;
        }
        EXPECT_EQ(kinds, 2) << seed;
    }

    // Too few or too many kinds asked for: nothing changes.
    PairlinkMap map;
    BuildBoard(map, {"abab"});
    map.RefreshMap(0);
    map.RefreshMap(2);
    // KindCounts is indexed by block type, a being 1 and b being 2.
    EXPECT_EQ(KindCounts(map)[1], 2);
    EXPECT_EQ(KindCounts(map)[2], 2);
}
