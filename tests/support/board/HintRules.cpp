/*
 * Finds links and plays boards through PairlinkMap's public calls. StepByStepLink tries the
 * simplest path first and stops at the first that fits, StepByStepLinks drops the path, and
 * PlaysOut changes the board it is given.
 */
#include "HintRules.h"

#include <vector>

using namespace Lumora;

int StepByStepLink(const PairlinkMap& map, const Block& a, const Block& b, PairlinkMap::Path& path)
{
    using Pos = PairlinkMap::Pos;
    path.clear();
    // Kinds are compared only for normal tiles: two ice tiles of kinds 1 and 4 still go on to the
    // line tests.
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
        // Restarted for each direction, so points from a failed horizontal try don't stay in the
        // vertical one.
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

bool StepByStepLinks(const PairlinkMap& map, const Block& a, const Block& b)
{
    PairlinkMap::Path path;
    return StepByStepLink(map, a, b, path) != 0;
}

bool PlaysOut(PairlinkMap& board, int maxMoves)
{
    for (int step = 0; step < maxMoves; ++step) {
        if (board.GetBlockList().empty())
            return true;
        PairlinkMap::Pos first, second;
        if (board.GetHintPair(&first, &second) == 0) {
            // A reshuffle uses up a step too, so a board that stays without a move still ends the
            // loop.
            board.Shake();
            continue;
        }
        PairlinkMap::Path path;
        std::vector<Block> removed;
        if (board.RemoveBlocks(first, second, path, removed) == PairlinkMap::RESULT_NO_MOVE)
            board.Shake();
    }
    return false;
}
