#pragma once

#include <string>
#include <vector>

#include "Block.h"

namespace Lumora {

// The playing area of a map board as its map file draws it: what each of
// the ROWS x COLUMNS cells holds, row by row, before any kind is dealt.
struct PairlinkMapLayout
{
    static constexpr int ROWS = 5;
    static constexpr int COLUMNS = 10;
    static constexpr int CELLS = ROWS * COLUMNS;

    // CELLS entries: BLOCK_ATTRIBUTE_ROAD, _NORMAL or _ICE.
    std::vector<BlockAttribute> cells;
};

// Reads map files (enciphered ".ocry" beside the plain name). Every
// character but ",", "\n" and "\r" is one cell: "1" a normal tile, "2" an
// ice tile, anything else a road. Characters past the last cell are not
// read; a file that ends early (or is missing) leaves the rest roads.
class PairlinkMapFile
{
public:
    static PairlinkMapLayout Read(const std::string& path);
};

} // namespace Lumora
