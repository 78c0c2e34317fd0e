#include "PairlinkMap.h"

#include <algorithm>
#include <cstdlib>

#include "Debug.h"
#include "RandomGenerator.h"
#include "ScreenMetrics.h"

namespace Lumora {

PairlinkMap::PairlinkMap()
    : m_iRows(0), m_iColumns(0), m_iTotalBlockTypes(0), m_iUsedTypesNumber(0), m_iShakeCount(0), m_pSafeCheck(nullptr)
{
}

PairlinkMap::~PairlinkMap() = default;

// Grid -----------------------------------------------------------------

void PairlinkMap::CreateAllBlocks(int rows, int columns)
{
    DestroyAllBlocks();
    if (rows <= 0 || columns <= 0)
        return;
    m_Grid.reserve(static_cast<size_t>(rows) * static_cast<size_t>(columns));
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
            m_Grid.emplace_back(x, y);
    m_iRows = rows;
    m_iColumns = columns;
    for (int y = 1; y < rows - 1; ++y)
        for (int x = 1; x < columns - 1; ++x)
            m_RoadVec.push_back(&m_Grid[y * columns + x]);
    const size_t longest = static_cast<size_t>(std::max(rows, columns));
    m_ExtA.reserve(longest);
    m_ExtB.reserve(longest);
}

void PairlinkMap::DestroyAllBlocks()
{
    m_BlockVec.clear();
    m_RoadVec.clear();
    m_Grid.clear();
    m_iRows = 0;
    m_iColumns = 0;
}

Block* PairlinkMap::GetBlock(int x, int y)
{
    if (x < 0 || y < 0 || x >= m_iColumns || y >= m_iRows)
        return nullptr;
    return &m_Grid[y * m_iColumns + x];
}

const Block* PairlinkMap::GetBlock(int x, int y) const
{
    return const_cast<PairlinkMap*>(this)->GetBlock(x, y);
}

int PairlinkMap::GetOffsetX(bool centre) const
{
    const float screen = g_LANDSCAPE ? g_SCREEN_W : g_SCREEN_H;
    const float item = static_cast<float>(g_LANDSCAPE ? g_ITEM_W : g_ITEM_W_P);
    const float k = g_MODE_SCALE;
    int offset = (static_cast<int>(screen) - m_iColumns * static_cast<int>(item * k)) >> 1;
    if (centre)
        offset += static_cast<int>(k * item) >> 1;
    return offset;
}

int PairlinkMap::GetOffsetY(bool centre) const
{
    const float screen = g_LANDSCAPE ? g_SCREEN_H : g_SCREEN_W;
    const float item = static_cast<float>(g_LANDSCAPE ? g_ITEM_H : g_ITEM_H_P);
    const float k = g_MODE_SCALE;
    // The board sits one sixth of a cell lower than the centred position.
    int offset = static_cast<int>(item * k) / 6 + ((static_cast<int>(screen) - m_iRows * static_cast<int>(item * k)) >> 1);
    if (centre)
        offset += static_cast<int>(k * item) >> 1;
    return offset;
}

// Counting and selection -------------------------------------------------

namespace {

bool FieldEquals(const Block& block, BlockParam param, int value)
{
    switch (param)
    {
    case BLOCK_PARAM_ATTRIBUTE: return block.attribute == value;
    case BLOCK_PARAM_STATE: return block.state == value;
    case BLOCK_PARAM_ATTACH: return block.attach == value;
    default: return false;
    }
}

} // namespace

int PairlinkMap::GetBlockNumber(BlockParam param, int value, int range) const
{
    if (param < BLOCK_PARAM_ATTRIBUTE || param > BLOCK_PARAM_ATTACH)
        return 0;
    int count = 0;
    if (range & BLOCK_RANGE_BLOCKS)
        for (const Block* b : m_BlockVec)
            count += FieldEquals(*b, param, value) ? 1 : 0;
    if (range & BLOCK_RANGE_ROADS)
        for (const Block* b : m_RoadVec)
            count += FieldEquals(*b, param, value) ? 1 : 0;
    return count;
}

PairlinkMap::BlockVec PairlinkMap::GetBlockVector(BlockParam param, int value, int range) const
{
    if (param == BLOCK_PARAM_LIST)
    {
        if (value == BLOCK_RANGE_BLOCKS)
            return m_BlockVec;
        if (value == BLOCK_RANGE_ROADS)
            return m_RoadVec;
        Debug::Assert(false, "[Pairlink map] Wrong value when get block vector!\n");
        return BlockVec();
    }
    BlockVec result;
    if (range & BLOCK_RANGE_BLOCKS)
        for (Block* b : m_BlockVec)
            if (FieldEquals(*b, param, value))
                result.push_back(b);
    if (range & BLOCK_RANGE_ROADS)
        for (Block* b : m_RoadVec)
            if (FieldEquals(*b, param, value))
                result.push_back(b);
    return result;
}

std::vector<int> PairlinkMap::GetBlockTypeVector(int range) const
{
    std::vector<int> types;
    auto collect = [&types](const BlockVec& list) {
        for (const Block* b : list)
            if (std::find(types.begin(), types.end(), b->type) == types.end())
                types.push_back(b->type);
    };
    if (range & BLOCK_RANGE_BLOCKS)
        collect(m_BlockVec);
    if (range & BLOCK_RANGE_ROADS)
        collect(m_RoadVec);
    return types;
}

bool PairlinkMap::NormalBlocksEmpty() const
{
    for (const Block* b : m_BlockVec)
        if (b->attribute == BLOCK_ATTRIBUTE_NORMAL)
            return false;
    return true;
}

// Link search -------------------------------------------------------------

bool PairlinkMap::LineClear(int ax, int ay, int bx, int by) const
{
    if (ax == bx)
    {
        const int from = std::min(ay, by) + 1;
        const int to = std::max(ay, by);
        for (int y = from; y < to; ++y)
            if (IsBlocking(ax, y))
                return false;
        return true;
    }
    if (ay == by)
    {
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
    for (const auto& c : corners)
    {
        if (IsBlocking(c[0], c[1]))
            continue;
        if (LineClear(a.x, a.y, c[0], c[1]) && LineClear(c[0], c[1], b.x, b.y))
        {
            corner = m_Grid[c[1] * m_iColumns + c[0]];
            return 1;
        }
    }
    return 0;
}

void PairlinkMap::GetExtension(const Block& block, bool horizontal, std::vector<const Block*>& out) const
{
    out.clear();
    if (horizontal)
    {
        for (int x = block.x - 1; x >= 0 && !IsBlocking(x, block.y); --x)
            out.push_back(&m_Grid[block.y * m_iColumns + x]);
        for (int x = block.x + 1; x < m_iColumns && !IsBlocking(x, block.y); ++x)
            out.push_back(&m_Grid[block.y * m_iColumns + x]);
    }
    else
    {
        for (int y = block.y - 1; y >= 0 && !IsBlocking(block.x, y); --y)
            out.push_back(&m_Grid[y * m_iColumns + block.x]);
        for (int y = block.y + 1; y < m_iRows && !IsBlocking(block.x, y); ++y)
            out.push_back(&m_Grid[y * m_iColumns + block.x]);
    }
}

int PairlinkMap::CanConnect(const std::vector<const Block*>& extA, const std::vector<const Block*>& extB, Path* path) const
{
    if (extA.empty() || extB.empty())
        return 0;
    for (const Block* c1 : extA)
    {
        for (const Block* c2 : extB)
        {
            // Only cells sharing a row or a column can be joined by one line.
            if ((c1->x == c2->x || c1->y == c2->y) && LineClear(c1->x, c1->y, c2->x, c2->y))
            {
                if (path != nullptr)
                {
                    path->push_back(Pos(c1->x, c1->y));
                    path->push_back(Pos(c2->x, c2->y));
                }
                return 1;
            }
        }
    }
    return 0;
}

int PairlinkMap::CanLink(const Block& a, const Block& b, Path* path) const
{
    if (a.attribute == BLOCK_ATTRIBUTE_ROAD || a.state != BLOCK_STATE_SHOWN)
        return 0;
    if (b.attribute == BLOCK_ATTRIBUTE_ROAD || b.state != BLOCK_STATE_SHOWN)
        return 0;
    if (a.attribute != b.attribute)
        return 0;
    if (a.attribute == BLOCK_ATTRIBUTE_NORMAL && a.type != b.type)
        return 0;

    if (OneLineConnect(a, b))
    {
        if (path != nullptr)
        {
            path->clear();
            path->push_back(Pos(a.x, a.y));
            path->push_back(Pos(b.x, b.y));
        }
        return 1;
    }
    if (path != nullptr)
    {
        path->clear();
        path->push_back(Pos(a.x, a.y));
    }

    Block corner;
    if (TwoLineConnect(a, b, corner))
    {
        if (path != nullptr)
        {
            path->push_back(Pos(corner.x, corner.y));
            path->push_back(Pos(b.x, b.y));
        }
        return 1;
    }

    // Two turns: first and last segments horizontal, then vertical. Each
    // try starts the path again from a.
    for (bool horizontal : {true, false})
    {
        if (path != nullptr)
        {
            path->clear();
            path->push_back(Pos(a.x, a.y));
        }
        const bool found = horizontal ? TwoTurnLink<true>(a, b, path) : TwoTurnLink<false>(a, b, path);
        if (found)
        {
            if (path != nullptr)
                path->push_back(Pos(b.x, b.y));
            return 1;
        }
    }
    return 0;
}

PairlinkMap::Run PairlinkMap::RowRun(int x, int y) const
{
    Run run{x, x};
    while (run.low > 0 && !IsBlocking(run.low - 1, y))
        --run.low;
    while (run.high + 1 < m_iColumns && !IsBlocking(run.high + 1, y))
        ++run.high;
    return run;
}

PairlinkMap::Run PairlinkMap::ColumnRun(int x, int y) const
{
    Run run{y, y};
    while (run.low > 0 && !IsBlocking(x, run.low - 1))
        --run.low;
    while (run.high + 1 < m_iRows && !IsBlocking(x, run.high + 1))
        ++run.high;
    return run;
}

template <bool Horizontal>
int PairlinkMap::TwoTurnLink(const Block& a, const Block& b, Path* path) const
{
    // In the same row (column) the middle segment would join two cells of
    // one line: the general walk over both extensions handles it.
    if (Horizontal ? a.y == b.y : a.x == b.x)
    {
        GetExtension(a, Horizontal, m_ExtA);
        GetExtension(b, Horizontal, m_ExtB);
        return CanConnect(m_ExtA, m_ExtB, path);
    }
    // Otherwise a cell c1 of a's extension can only meet the one cell of b's
    // extension in its own column (row), so the walk over pairs reduces to
    // one walk over a's extension, nearest first, as CanConnect orders it.
    const int aAlong = Horizontal ? a.x : a.y;
    const int aAcross = Horizontal ? a.y : a.x;
    const int bAlong = Horizontal ? b.x : b.y;
    const int bAcross = Horizontal ? b.y : b.x;
    const int from = (aAcross < bAcross ? aAcross : bAcross) + 1;
    const int to = aAcross < bAcross ? bAcross : aAcross;
    const Run bRun = Horizontal ? RowRun(b.x, b.y) : ColumnRun(b.x, b.y);

    auto meets = [&](int c) {
        if (c == bAlong || !bRun.Holds(c))
            return false;
        // The middle segment, strictly between the two lines.
        for (int k = from; k < to; ++k)
            if (Horizontal ? IsBlocking(c, k) : IsBlocking(k, c))
                return false;
        if (path != nullptr)
        {
            path->push_back(Horizontal ? Pos(c, aAcross) : Pos(aAcross, c));
            path->push_back(Horizontal ? Pos(c, bAcross) : Pos(bAcross, c));
        }
        return true;
    };
    const int along = Horizontal ? m_iColumns : m_iRows;
    auto free = [this](int c, int across) { return Horizontal ? !IsBlocking(c, across) : !IsBlocking(across, c); };
    for (int c = aAlong - 1; c >= 0 && free(c, aAcross); --c)
        if (meets(c))
            return 1;
    for (int c = aAlong + 1; c < along && free(c, aAcross); ++c)
        if (meets(c))
            return 1;
    return 0;
}

// Hints and dead-board check -------------------------------------------------

int PairlinkMap::GetHintPair(Pos* first, Pos* second) const
{
    if (NormalBlocksEmpty())
        return 0;
    const size_t count = m_BlockVec.size();
    for (size_t j = 0; j + 1 < count; ++j)
    {
        const Block* a = m_BlockVec[j];
        if (a->attribute != BLOCK_ATTRIBUTE_NORMAL)
            continue;
        // Only the first later tile of A's type is tried against A.
        const Block* b = nullptr;
        for (size_t k = j + 1; k < count; ++k)
        {
            if (m_BlockVec[k]->attribute == BLOCK_ATTRIBUTE_NORMAL && m_BlockVec[k]->type == a->type)
            {
                b = m_BlockVec[k];
                break;
            }
        }
        if (b != nullptr && CanLink(*a, *b))
        {
            if (first != nullptr)
                *first = Pos(a->x, a->y);
            if (second != nullptr)
                *second = Pos(b->x, b->y);
            return 1;
        }
    }
    return 0;
}

PairlinkMap::BlockVec PairlinkMap::GetAllHintPair() const
{
    BlockVec result;
    if (NormalBlocksEmpty())
        return result;
    BlockVec work = m_BlockVec;
    size_t i = 0;
    while (i < work.size())
    {
        Block* a = work[i];
        size_t found = 0;
        for (size_t k = i + 1; k < work.size(); ++k)
        {
            const Block* b = work[k];
            if (b->attribute != BLOCK_ATTRIBUTE_ICE && b->attribute == a->attribute && b->type == a->type && CanLink(*a, *b))
            {
                found = k;
                break;
            }
        }
        if (found == 0)
        {
            ++i;
            continue;
        }
        result.push_back(a);
        result.push_back(work[found]);
        work.erase(work.begin() + static_cast<long>(found));
        work.erase(work.begin() + static_cast<long>(i));
    }
    return result;
}

int PairlinkMap::GetHintPair(const Pos& near, Pos* first, Pos* second) const
{
    const BlockVec pairs = GetAllHintPair();
    if (pairs.empty())
        return 0;
    size_t chosen = 0;
    int best = 10000;
    for (size_t i = 0; i < pairs.size(); ++i)
    {
        const Block* b = pairs[i];
        if (b->x == near.x && b->y == near.y)
        {
            chosen = i;
            break;
        }
        const int distance = std::abs(b->x - near.x) + std::abs(b->y - near.y);
        if (distance < best)
        {
            best = distance;
            chosen = i;
        }
    }
    const Block* partner = pairs[(chosen % 2 == 1) ? chosen - 1 : chosen + 1];
    if (first != nullptr)
        *first = Pos(pairs[chosen]->x, pairs[chosen]->y);
    if (second != nullptr)
        *second = Pos(partner->x, partner->y);
    return 1;
}

void PairlinkMap::CheckMap()
{
    if (!NormalBlocksEmpty() && GetHintPair(nullptr, nullptr) == 0)
        Shake();
    m_iShakeCount = 0;
}

void PairlinkMap::Shake()
{
    Debug::Trace("[Pairlink Map] shake map\n");
    if (NormalBlocksEmpty())
        return;
    ++m_iShakeCount;
    if (m_iShakeCount < SHAKE_LIMIT)
    {
        std::vector<int> pool;
        for (const Block* b : m_BlockVec)
            if (b->attribute == BLOCK_ATTRIBUTE_NORMAL)
                pool.push_back(b->type);
        for (Block* b : m_BlockVec)
        {
            if (b->attribute != BLOCK_ATTRIBUTE_NORMAL)
                continue;
            const int r = RandomIndex10000(pool.size());
            b->type = pool[static_cast<size_t>(r)];
            pool.erase(pool.begin() + r);
        }
        CheckMap();
        return;
    }
    // The limit is reached: thaw every ice tile instead of shaking again.
    for (Block* b : m_BlockVec)
        if (b->attribute == BLOCK_ATTRIBUTE_ICE)
            b->attribute = BLOCK_ATTRIBUTE_NORMAL;
}

// Helpers ----------------------------------------------------------------

int PairlinkMap::RandomIndex10000(size_t n)
{
    const unsigned int draw = static_cast<unsigned int>(RandomGenerator::Rand(10000));
    return n == 0 ? 0 : static_cast<int>(draw % static_cast<unsigned int>(n));
}

void PairlinkMap::EraseFirst(BlockVec& list, const Block* block)
{
    const auto it = std::find(list.begin(), list.end(), block);
    if (it != list.end())
        list.erase(it);
}

bool PairlinkMap::Contains(const BlockVec& list, const Block* block)
{
    return std::find(list.begin(), list.end(), block) != list.end();
}

int PairlinkMap::PairCheck() const
{
    if (NormalBlocksEmpty())
        return RESULT_DONE;
    return GetHintPair(nullptr, nullptr) ? RESULT_DONE : RESULT_NO_MOVE;
}

} // namespace Lumora
