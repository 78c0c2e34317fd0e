// The two-turn link search: the step-by-step rule kept public for checks,
// and the search over the bits of the two tiles' rows and columns, which
// the board keeps as its cells change, that answers exactly as it does.
#include "PairlinkMap.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "PairlinkMapBits.h"

namespace Lumora {

using namespace BoardBits;

bool PairlinkMap::LineClear(int ax, int ay, int bx, int by) const
{
    if (ax == bx) {
        const int from = std::min(ay, by) + 1;
        const int to = std::max(ay, by);
        for (int y = from; y < to; ++y)
            if (IsBlocking(ax, y))
                return false;
        return true;
    }
    if (ay == by) {
        const int from = std::min(ax, bx) + 1;
        const int to = std::max(ax, bx);
        for (int x = from; x < to; ++x)
            if (IsBlocking(x, ay))
                return false;
        return true;
    }
    return false;
}

int PairlinkMap::OneLineConnect(const Block& a, const Block& b) const
{
    return LineClear(a.x, a.y, b.x, b.y) ? 1 : 0;
}

int PairlinkMap::TwoLineConnect(const Block& a, const Block& b, Block& corner) const
{
    // The corner in a's column is tried first.
    const int corners[2][2] = {{a.x, b.y}, {b.x, a.y}};
    for (const auto& c : corners) {
        if (IsBlocking(c[0], c[1]))
            continue;
        if (LineClear(a.x, a.y, c[0], c[1]) && LineClear(c[0], c[1], b.x, b.y)) {
            corner = m_Grid[c[1] * m_iColumns + c[0]];
            return 1;
        }
    }
    return 0;
}

void PairlinkMap::GetExtension(const Block& block, bool horizontal, std::vector<const Block*>& out) const
{
    out.clear();
    if (horizontal) {
        for (int x = block.x - 1; x >= 0 && !IsBlocking(x, block.y); --x)
            out.push_back(&m_Grid[block.y * m_iColumns + x]);
        for (int x = block.x + 1; x < m_iColumns && !IsBlocking(x, block.y); ++x)
            out.push_back(&m_Grid[block.y * m_iColumns + x]);
    } else {
        for (int y = block.y - 1; y >= 0 && !IsBlocking(block.x, y); --y)
            out.push_back(&m_Grid[y * m_iColumns + block.x]);
        for (int y = block.y + 1; y < m_iRows && !IsBlocking(block.x, y); ++y)
            out.push_back(&m_Grid[y * m_iColumns + block.x]);
    }
}

int PairlinkMap::CanConnect(const std::vector<const Block*>& extA, const std::vector<const Block*>& extB,
                            Path* path) const
{
    if (extA.empty() || extB.empty())
        return 0;
    for (const Block* c1 : extA) {
        for (const Block* c2 : extB) {
            // Only cells sharing a row or a column can be joined by one line.
            if ((c1->x == c2->x || c1->y == c2->y) && LineClear(c1->x, c1->y, c2->x, c2->y)) {
                if (path != nullptr) {
                    path->push_back(Pos(c1->x, c1->y));
                    path->push_back(Pos(c2->x, c2->y));
                }
                return 1;
            }
        }
    }
    return 0;
}

namespace {

// The free cells reachable from p along one line, p itself excluded: the
// run each way stops before the first blocked bit. Bits past the end of the
// line are blocked. Computed without branches, as the runs of a crowded
// board follow no pattern a predictor could learn: the left run starts one
// past the highest blocked bit below p, found in a copy shifted up by one
// with a blocked bit 0 standing for the cell before the line.
uint64_t RunAround(uint64_t blocked, int p)
{
    const uint64_t above = blocked & BitsAbove(p);
    const uint64_t shifted = (blocked & BitsBelow(p)) << 1 | 1u;
    const uint64_t left = BitsBelow(p) & ~BitsBelow(63 - __builtin_clzll(shifted));
    const uint64_t right = BitsAbove(p) & ((above & (0 - above)) - 1);
    return left | right;
}

// Of the candidate bits, the first that passes the test, tried nearest
// below p first going down, then nearest above p going up: the order in
// which an extension lists its cells. -1 when none passes.
template <class Test>
int NearestClear(uint64_t candidates, int p, Test passes)
{
    for (uint64_t below = candidates & BitsBelow(p); below != 0;) {
        const int k = 63 - __builtin_clzll(below);
        if (passes(k))
            return k;
        below &= ~Bit(k);
    }
    for (uint64_t above = candidates & BitsAbove(p); above != 0; above &= above - 1) {
        const int k = __builtin_ctzll(above);
        if (passes(k))
            return k;
    }
    return -1;
}

// Marks everything past a line of n cells as blocked.
uint64_t PastEnd(int n)
{
    return n >= 64 ? 0 : ~BitsBelow(n);
}
} // namespace

bool PairlinkMap::PairAllowed(const Block& a, const Block& b)
{
    if (a.attribute == BLOCK_ATTRIBUTE_ROAD || a.state != BLOCK_STATE_SHOWN)
        return false;
    if (b.attribute == BLOCK_ATTRIBUTE_ROAD || b.state != BLOCK_STATE_SHOWN)
        return false;
    if (a.attribute != b.attribute)
        return false;
    return a.attribute != BLOCK_ATTRIBUTE_NORMAL || a.type == b.type;
}

int PairlinkMap::CanLink(const Block& a, const Block& b, Path* path) const
{
    if (!PairAllowed(a, b))
        return 0;
    return FitsBits() ? LinkByBits(a, b, path) : LinkByCells(a, b, path);
}

int PairlinkMap::LinkForHint(const Block& a, const Block& b) const
{
    if (!PairAllowed(a, b))
        return 0;
    return FitsBits() ? LinkByBits(a, b, nullptr) : LinkByCells(a, b, nullptr);
}

void PairlinkMap::SetCell(Block& cell, int attribute, int state)
{
    cell.attribute = attribute;
    cell.state = state;
    if (!FitsBits())
        return;
    if (cell.Blocks()) {
        m_RowBits[cell.y] |= Bit(cell.x);
        m_ColumnBits[cell.x] |= Bit(cell.y);
    } else {
        m_RowBits[cell.y] &= ~Bit(cell.x);
        m_ColumnBits[cell.x] &= ~Bit(cell.y);
    }
}

bool PairlinkMap::BitsMatchCells(int x, int y) const
{
    uint64_t row = 0, column = 0;
    for (int k = 0; k < m_iColumns; ++k)
        row |= static_cast<uint64_t>(IsBlocking(k, y)) << k;
    for (int k = 0; k < m_iRows; ++k)
        column |= static_cast<uint64_t>(IsBlocking(x, k)) << k;
    return row == m_RowBits[y] && column == m_ColumnBits[x];
}

int PairlinkMap::LinkByBits(const Block& a, const Block& b, Path* path) const
{
#ifndef NDEBUG
    // A cell whose attribute or state changed without SetCell leaves its
    // bits stale, and the search would answer for another board: stop
    // Debug builds at the first search that reads them.
    if (!BitsMatchCells(a.x, a.y) || !BitsMatchCells(b.x, b.y))
        std::abort();
#endif
    const uint64_t rowA = m_RowBits[a.y];
    const uint64_t rowB = m_RowBits[b.y];
    const uint64_t columnA = m_ColumnBits[a.x];
    const uint64_t columnB = m_ColumnBits[b.x];
    const uint64_t rowsBetween = BitsBetween(a.y, b.y);
    const uint64_t columnsBetween = BitsBetween(a.x, b.x);
    const bool columnAClear = (columnA & rowsBetween) == 0;
    const bool rowAClear = (rowA & columnsBetween) == 0;

    // A straight line.
    const bool straight = a.x == b.x ? columnAClear : (a.y == b.y) & rowAClear;
    // One turn, the corner (a.x, b.y) in a's column first, then (b.x, a.y).
    // With a and b in one row or column a corner is one of the tiles.
    const bool cornerA = ((rowB & Bit(a.x)) == 0) & columnAClear & ((rowB & columnsBetween) == 0);
    const bool cornerB = ((rowA & Bit(b.x)) == 0) & rowAClear & ((columnB & rowsBetween) == 0);
    if (straight | cornerA | cornerB) {
        if (path != nullptr) {
            path->clear();
            path->push_back(Pos(a.x, a.y));
            if (!straight)
                path->push_back(cornerA ? Pos(a.x, b.y) : Pos(b.x, a.y));
            path->push_back(Pos(b.x, b.y));
        }
        return 1;
    }

    // Two turns, first and last segments horizontal: the middle segment runs
    // down a column both tiles reach along their rows, clear strictly between
    // the rows. Two turns, first and last segments vertical: the same with
    // rows and columns swapped. When a and b share a row and no straight
    // line joins them, a blocking cell lies between them, and the free runs
    // of the row on either side of it never meet: no middle segment can lie
    // in that row. The same holds for a shared column. The candidates are
    // tried in the order the path takes them (nearest to a, first above or
    // left of it) and the first clear one ends the search.
    int column = -1;
    if (a.y != b.y) {
        const uint64_t pastRow = PastEnd(m_iColumns);
        const uint64_t downColumns = RunAround(rowA | pastRow, a.x) & RunAround(rowB | pastRow, b.x);
        column =
            NearestClear(downColumns, a.x, [this, rowsBetween](int x) { return (m_ColumnBits[x] & rowsBetween) == 0; });
    }
    int row = -1;
    if (column < 0 && a.x != b.x) {
        const uint64_t pastColumn = PastEnd(m_iRows);
        const uint64_t acrossRows = RunAround(columnA | pastColumn, a.y) & RunAround(columnB | pastColumn, b.y);
        row = NearestClear(acrossRows, a.y,
                           [this, columnsBetween](int y) { return (m_RowBits[y] & columnsBetween) == 0; });
    }

    if (path != nullptr) {
        path->clear();
        path->push_back(Pos(a.x, a.y));
    }
    if (column < 0 && row < 0)
        return 0; // a failed search leaves only a in the path
    if (path != nullptr) {
        if (column >= 0) {
            path->push_back(Pos(column, a.y));
            path->push_back(Pos(column, b.y));
        } else {
            path->push_back(Pos(a.x, row));
            path->push_back(Pos(b.x, row));
        }
        path->push_back(Pos(b.x, b.y));
    }
    return 1;
}

int PairlinkMap::LinkByCells(const Block& a, const Block& b, Path* path) const
{
    if (path != nullptr) {
        path->clear();
        path->push_back(Pos(a.x, a.y));
    }
    if (OneLineConnect(a, b)) {
        if (path != nullptr)
            path->push_back(Pos(b.x, b.y));
        return 1;
    }
    Block corner;
    if (TwoLineConnect(a, b, corner)) {
        if (path != nullptr) {
            path->push_back(Pos(corner.x, corner.y));
            path->push_back(Pos(b.x, b.y));
        }
        return 1;
    }
    if (LinkByExtensions(a, b, true, path))
        return 1;
    return LinkByExtensions(a, b, false, path);
}

int PairlinkMap::LinkByExtensions(const Block& a, const Block& b, bool horizontal, Path* path) const
{
    // Each try starts the path again from a.
    if (path != nullptr) {
        path->clear();
        path->push_back(Pos(a.x, a.y));
    }
    GetExtension(a, horizontal, m_ExtA);
    GetExtension(b, horizontal, m_ExtB);
    if (!CanConnect(m_ExtA, m_ExtB, path))
        return 0;
    if (path != nullptr)
        path->push_back(Pos(b.x, b.y));
    return 1;
}

} // namespace Lumora
