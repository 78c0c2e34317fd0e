#pragma once

// The bit forms of the board's lines shared by the link search
// (PairlinkMapLink.cpp) and the hint searches (PairlinkMapHint.cpp): bit i
// of a row is the cell in column i, bit i of a column the cell in row i.
#include <cstdint>

#include "PairlinkMap.h"

namespace Lumora {

namespace BoardBits {

inline uint64_t Bit(int i)
{
    return uint64_t(1) << i;
}

// Bits 0 .. i-1; i is below 64.
inline uint64_t BitsBelow(int i)
{
    return Bit(i) - 1;
}

// Bits i+1 .. 63; i is below 64 (for 63 the shift wraps to no bits).
inline uint64_t BitsAbove(int i)
{
    return ~((uint64_t(2) << i) - 1);
}

// Bits strictly between i and j, in either order.
inline uint64_t BitsBetween(int i, int j)
{
    return i < j ? BitsBelow(j) & BitsAbove(i) : BitsBelow(i) & BitsAbove(j);
}

} // namespace BoardBits

struct PairlinkMap::GridBits
{
    uint64_t rows[BITS_SIDE];
    uint64_t columns[BITS_SIDE];

    // Null, and nothing filled, when the grid does not fit the bits.
    const GridBits* Fill(const PairlinkMap& map)
    {
        if (!map.FitsBits())
            return nullptr;
        for (int y = 0; y < map.m_iRows; ++y)
            rows[y] = map.RowBits(y);
        for (int x = 0; x < map.m_iColumns; ++x)
            columns[x] = 0;
        for (int y = map.m_iRows - 1; y >= 0; --y) {
            uint64_t row = rows[y];
            for (int x = 0; x < map.m_iColumns; ++x, row >>= 1)
                columns[x] = columns[x] << 1 | (row & 1u);
        }
        return this;
    }
    uint64_t Row(int y) const { return rows[y]; }
    uint64_t Column(int x) const { return columns[x]; }
    bool RowMeets(int y, uint64_t within) const { return (rows[y] & within) != 0; }
    bool ColumnMeets(int x, uint64_t within) const { return (columns[x] & within) != 0; }
};

} // namespace Lumora
