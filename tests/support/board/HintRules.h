#pragma once

#include "PairlinkMap.h"

// The hint searches written from their rules over any link test
// link(map, a, b) -> bool, which the tests and the benchmark give
// independent ones of, the link test itself written step by step, and the
// rules' way of playing a board out.

// The link test written step by step from the board's public steps, in the
// order the rule gives them (straight line, one corner, then a middle
// segment between the two tiles' extensions); CanLink must find the same
// answer and path. 1 when linked; path receives the rule's points.
int StepByStepLink(const Lumora::PairlinkMap& map, const Lumora::Block& a, const Lumora::Block& b,
                   Lumora::PairlinkMap::Path& path);
// The same as a link test for the hint rules.
bool StepByStepLinks(const Lumora::PairlinkMap& map, const Lumora::Block& a, const Lumora::Block& b);

// The first hint pair: each normal tile of the block list, in order, tried
// only against the first later normal tile of its kind. False for none.
template <class Link>
bool FirstHintPair(const Lumora::PairlinkMap& map, Link link, Lumora::PairlinkMap::Pos* first = nullptr,
                   Lumora::PairlinkMap::Pos* second = nullptr)
{
    using namespace Lumora;
    const PairlinkMap::BlockVec& list = map.GetBlockList();
    for (size_t j = 0; j + 1 < list.size(); ++j) {
        if (list[j]->attribute != BLOCK_ATTRIBUTE_NORMAL)
            continue;
        for (size_t k = j + 1; k < list.size(); ++k) {
            if (list[k]->attribute != BLOCK_ATTRIBUTE_NORMAL || list[k]->type != list[j]->type)
                continue;
            if (!link(map, *list[j], *list[k]))
                break;
            if (first != nullptr)
                *first = PairlinkMap::Pos(list[j]->x, list[j]->y);
            if (second != nullptr)
                *second = PairlinkMap::Pos(list[k]->x, list[k]->y);
            return true;
        }
    }
    return false;
}

// The greedy disjoint hint pairs: each entry of the block list, in order,
// with the first later entry of its attribute and kind, never ice, that
// links; both leave the list. None when no normal tile is left.
template <class Link>
Lumora::PairlinkMap::BlockVec GreedyHintPairs(const Lumora::PairlinkMap& map, Link link)
{
    using namespace Lumora;
    PairlinkMap::BlockVec result;
    if (map.NormalBlocksEmpty())
        return result;
    PairlinkMap::BlockVec work = map.GetBlockList();
    size_t i = 0;
    while (i < work.size()) {
        size_t found = 0;
        for (size_t k = i + 1; k < work.size() && found == 0; ++k)
            if (work[k]->attribute != BLOCK_ATTRIBUTE_ICE && work[k]->attribute == work[i]->attribute &&
                work[k]->type == work[i]->type && link(map, *work[i], *work[k]))
                found = k;
        if (found == 0) {
            ++i;
            continue;
        }
        result.push_back(work[i]);
        result.push_back(work[found]);
        work.erase(work.begin() + static_cast<long>(found));
        work.erase(work.begin() + static_cast<long>(i));
    }
    return result;
}

// Plays a board out the way the rules do: remove the hinted pair, reshuffle
// when no move is left. True when the board empties within maxMoves steps.
bool PlaysOut(Lumora::PairlinkMap& board, int maxMoves = 500);
