#pragma once

#include <string>
#include <vector>

#include "BoardBuilder.h"
#include "PairlinkMap.h"

// The kind counts of the block list's tiles, by kind.
inline std::vector<int> KindCounts(const Lumora::PairlinkMap& map, int maxKind = 40)
{
    std::vector<int> counts(static_cast<size_t>(maxKind) + 1, 0);
    for (const Lumora::Block* b : map.GetBlockList())
        if (b->type >= 0 && b->type <= maxKind)
            ++counts[static_cast<size_t>(b->type)];
    return counts;
}
