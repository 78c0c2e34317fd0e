#pragma once

#include <string>
#include <vector>

#include "PairlinkMap.h"

// Builds a board from a picture of its playing area, one string per row:
//   '.' road, 'a'..'i' normal tile of kind 1..9, 'A'..'I' ice tile of kind
//   1..9, 'M' magnet, 'X' bomb, 'p' prepared normal tile of kind 1.
// Tiles enter the block list row by row, left to right. The ring is added.
inline void BuildBoard(Lumora::PairlinkMap& map, const std::vector<std::string>& rows)
{
    using namespace Lumora;
    map.CreateAllBlocks(static_cast<int>(rows.size()) + 2, static_cast<int>(rows[0].size()) + 2);
    for (size_t y = 0; y < rows.size(); ++y) {
        for (size_t x = 0; x < rows[y].size(); ++x) {
            Block* b = map.GetBlock(static_cast<int>(x) + 1, static_cast<int>(y) + 1);
            const char c = rows[y][x];
            if (c >= 'a' && c <= 'i') {
                map.AddObstructiveBlock(b, BLOCK_ATTRIBUTE_NORMAL);
                b->type = c - 'a' + 1;
            } else if (c >= 'A' && c <= 'I') {
                map.AddObstructiveBlock(b, BLOCK_ATTRIBUTE_ICE);
                b->type = c - 'A' + 1;
            } else if (c == 'M' || c == 'X') {
                b->attribute = c == 'M' ? BLOCK_ATTRIBUTE_MAGNET : BLOCK_ATTRIBUTE_BOMB;
                b->type = SPECIAL_BLOCK_TYPE;
            } else if (c == 'p') {
                b->attribute = BLOCK_ATTRIBUTE_NORMAL;
                b->state = BLOCK_STATE_PREPARED;
                b->type = 1;
            }
        }
    }
}

// The kind counts of the block list's tiles, by kind.
inline std::vector<int> KindCounts(const Lumora::PairlinkMap& map, int maxKind = 40)
{
    std::vector<int> counts(static_cast<size_t>(maxKind) + 1, 0);
    for (const Lumora::Block* b : map.GetBlockList())
        if (b->type >= 0 && b->type <= maxKind)
            ++counts[static_cast<size_t>(b->type)];
    return counts;
}
