/*
 * Builds and clears the board's cells, works out where the board sits on the screen, and filters
 * or counts the block and road lists by one field. The cells live in a single vector and both
 * lists point into it, so a pointer handed out lasts only until the grid is rebuilt or destroyed.
 * Selection reads the two lists and not the grid, which is why ring cells never appear in a
 * result.
 */
#include "PairlinkMap.h"

#include <algorithm>
#include <iterator>

#include "Debug.h"
#include "RandomGenerator.h"
#include "ScreenMetrics.h"

namespace Lumora {

PairlinkMap::PairlinkMap()
    : m_iRows(0), m_iColumns(0), m_iTotalBlockTypes(0), m_iUsedTypesNumber(0), m_iShakeCount(0), m_pSafeCheck(nullptr),
      m_RowBits(), m_ColumnBits()
{}

PairlinkMap::~PairlinkMap() = default;

// Grid -----------------------------------------------------------------

void PairlinkMap::CreateAllBlocks(int rows, int columns)
{
    // Done before the size test, so refused sizes leave an empty 0 by 0 board and not the previous
    // one.
    DestroyAllBlocks();
    if (rows <= 0 || columns <= 0)
        return;
    // The lists keep pointers into this vector, so it is filled completely before the first
    // pointer is taken and does not grow afterwards.
    m_Grid.reserve(static_cast<size_t>(rows) * static_cast<size_t>(columns));
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
            m_Grid.emplace_back(x, y);
    m_iRows = rows;
    m_iColumns = columns;
    // Starting at 1 and stopping one short leaves out the ring: a 7 by 12 grid gives 5 * 10 = 50
    // roads, and cell (3, 2) is entry 2 * 12 + 3 = 27.
    for (int y = 1; y < rows - 1; ++y)
        for (int x = 1; x < columns - 1; ++x)
            m_RoadVec.push_back(&m_Grid[y * columns + x]);
    const size_t longest = static_cast<size_t>(std::max(rows, columns));
    m_ExtA.reserve(longest);
    m_ExtB.reserve(longest);
}

void PairlinkMap::DestroyAllBlocks()
{
    // The lists go together with the grid, since their pointers would dangle once the cells are
    // gone.
    m_BlockVec.clear();
    m_RoadVec.clear();
    m_Grid.clear();
    m_iRows = 0;
    m_iColumns = 0;
    // A new grid starts with roads only: nothing blocks.
    std::fill(std::begin(m_RowBits), std::end(m_RowBits), 0);
    std::fill(std::begin(m_ColumnBits), std::end(m_ColumnBits), 0);
}

int PairlinkMap::GetOffsetX(bool centre) const
{
    const float screen = g_LANDSCAPE ? g_SCREEN_W : g_SCREEN_H;
    const float item = static_cast<float>(g_LANDSCAPE ? g_ITEM_W : g_ITEM_W_P);
    const float k = g_MODE_SCALE;
    // The scaled cell width is cut to a whole number before it is multiplied: a screen of 1000
    // with 12 columns of 70.5 gives (1000 - 840) / 2 = 80, and centre adds 35.
    int offset = (static_cast<int>(screen) - m_iColumns * static_cast<int>(item * k)) >> 1;
    if (centre)
        offset += static_cast<int>(k * item) >> 1;
    return offset;
}

// With a screen of 600, 7 rows and cells of 60 this gives 10 + (600 - 420) / 2 = 100, and 130 with
// centre.
int PairlinkMap::GetOffsetY(bool centre) const
{
    const float screen = g_LANDSCAPE ? g_SCREEN_H : g_SCREEN_W;
    const float item = static_cast<float>(g_LANDSCAPE ? g_ITEM_H : g_ITEM_H_P);
    const float k = g_MODE_SCALE;
    // The board sits one sixth of a cell lower than the centred position.
    int offset =
        static_cast<int>(item * k) / 6 + ((static_cast<int>(screen) - m_iRows * static_cast<int>(item * k)) >> 1);
    if (centre)
        offset += static_cast<int>(k * item) >> 1;
    return offset;
}

// Counting and selection -------------------------------------------------

namespace {

bool FieldEquals(const Block& block, BlockParam param, int value)
{
    switch (param) {
    case BLOCK_PARAM_ATTRIBUTE: return block.attribute == value;
    case BLOCK_PARAM_STATE: return block.state == value;
    case BLOCK_PARAM_ATTACH: return block.attach == value;
    default: return false;
    }
}

} // namespace

// The range is a mask, so passing both flags adds up the matches of both lists.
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
    // Here value names the list and range is ignored. It is compared as a whole, so both flags
    // combined are refused with an empty result.
    if (param == BLOCK_PARAM_LIST) {
        if (value == BLOCK_RANGE_BLOCKS)
            return m_BlockVec;
        if (value == BLOCK_RANGE_ROADS)
            return m_RoadVec;
        Debug::Assert(false, "[Pairlink map] Wrong value when get block vector!\n");
        return BlockVec();
    }
    // Blocks come before roads, each in list order. The result is a copy, so a caller may erase
    // from it without touching the board.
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

// A board with only ice left counts as empty here, which ends the hint searches and keeps CheckMap
// from reshuffling.
bool PairlinkMap::NormalBlocksEmpty() const
{
    for (const Block* b : m_BlockVec)
        if (b->attribute == BLOCK_ATTRIBUTE_NORMAL)
            return false;
    return true;
}

// Helpers ----------------------------------------------------------------

int PairlinkMap::RandomIndex10000(size_t n)
{
    // The number is drawn even for n = 0, so the random sequence advances by one either way. A
    // draw of 7 with n = 5 gives index 2; the 0 returned for n = 0 is not a usable index.
    const unsigned int draw = static_cast<unsigned int>(RandomGenerator::Rand(10000));
    return n == 0 ? 0 : static_cast<int>(draw % static_cast<unsigned int>(n));
}

// The remaining entries keep their order, which the hint searches depend on; an absent block
// changes nothing.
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

} // namespace Lumora
