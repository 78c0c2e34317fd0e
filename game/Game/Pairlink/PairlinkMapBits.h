#pragma once

// The bit forms of the board's lines shared by the link search
// (PairlinkMapLink.cpp) and the hint searches (PairlinkMapHint.cpp): bit i
// of a row is the cell in column i, bit i of a column the cell in row i.
#include <cstdint>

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

} // namespace Lumora
