#include "HintRules.h"

#include <vector>

using namespace Lumora;

bool PlaysOut(PairlinkMap& board, int maxMoves)
{
    for (int step = 0; step < maxMoves; ++step) {
        if (board.GetBlockList().empty())
            return true;
        PairlinkMap::Pos first, second;
        if (board.GetHintPair(&first, &second) == 0) {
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
