// Board generation: map boards from map files and their pair counts,
// endless boards, prepared tiles and special tiles.
#include "PairlinkMap.h"

#include <algorithm>
#include <cstdint>

#include "Debug.h"
#include "PairlinkMapFile.h"
#include "RandomGenerator.h"

namespace Lumora {

namespace {

// GenerateMapByIndex shifts each drawn cell by one to step over the ring, which only fits when 7 -
// 2 = 5 rows and 12 - 2 = 10 columns.
static_assert(PairlinkMapLayout::ROWS == PairlinkMap::MAP_ROWS - 2 &&
                  PairlinkMapLayout::COLUMNS == PairlinkMap::MAP_COLUMNS - 2,
              "a map file draws the playing area of a map board");
// At most this many special kinds are mixed into a map board.
constexpr int TESSEL_PANG_DRAWS = 3;
// Each swap changes two normal tiles, so at most eight tiles of a board turn special.
constexpr int TESSEL_PANG_MAX_SWAPS = 4;

} // namespace

// Draws kinds from 1 to m_iTotalBlockTypes without putting them back, so the result has no
// duplicates and its order is random. Both counters must be set first; asking for more kinds than
// exist yields all of them.
std::vector<int> PairlinkMap::GenerateUsedTypes() const
{
    Debug::Assert(m_iUsedTypesNumber <= m_iTotalBlockTypes, "m_iUsedTypesNumber > m_iTotalBlockTypes!\n");
    std::vector<int> pool;
    for (int kind = 1; kind <= m_iTotalBlockTypes; ++kind)
        pool.push_back(kind);
    std::vector<int> used;
    for (int i = 0; i < m_iUsedTypesNumber && !pool.empty(); ++i) {
        const int r = RandomIndex10000(pool.size());
        used.push_back(pool[static_cast<size_t>(r)]);
        pool.erase(pool.begin() + r);
    }
    return used;
}

// Kind k is dealt pairCounts[k] times as two neighbouring entries, the pairs in random order:
// kinds 4 and 7 with counts 2 and 1 may give 4 4 7 7 4 4. Both lists are taken by value because
// they are used up here.
std::vector<int> PairlinkMap::GenerateTypeLayoutByConfigInfo(std::vector<int> kinds, std::vector<int> pairCounts) const
{
    // Pair counts below 1 would never run out; kinds without a count are unused.
    if (pairCounts.size() > kinds.size())
        pairCounts.resize(kinds.size());
    // Walking from the end means an erase shifts only entries already checked.
    for (size_t k = pairCounts.size(); k-- > 0;) {
        if (pairCounts[k] < 1) {
            pairCounts.erase(pairCounts.begin() + static_cast<long>(k));
            kinds.erase(kinds.begin() + static_cast<long>(k));
        }
    }
    std::vector<int> layout;
    while (!pairCounts.empty()) {
        const size_t k = static_cast<size_t>(RandomIndex10000(pairCounts.size()));
        layout.push_back(kinds[k]);
        layout.push_back(kinds[k]);
        // A finished kind leaves both lists at once, so one index keeps naming a kind and its own
        // count.
        if (--pairCounts[k] == 0) {
            pairCounts.erase(pairCounts.begin() + static_cast<long>(k));
            kinds.erase(kinds.begin() + static_cast<long>(k));
        }
    }
    return layout;
}

// The first pairs take each used kind once, and only the pairs after that are random, so every
// kind appears when there are enough pairs. With 10 tiles and 3 kinds, three pairs are fixed and
// two are drawn. An odd count loses its last tile: 7 gives 6 entries.
std::vector<int> PairlinkMap::GenerateTypeLayout(int tileCount) const
{
    const std::vector<int> used = GenerateUsedTypes();
    std::vector<int> layout;
    if (used.empty())
        return layout;
    for (int j = 0; j < tileCount / 2; ++j) {
        const int kind = static_cast<size_t>(j) < used.size()
                             ? used[static_cast<size_t>(j)]
                             : used[static_cast<size_t>(RandomGenerator::Rand(10000) % static_cast<int>(used.size()))];
        layout.push_back(kind);
        layout.push_back(kind);
    }
    return layout;
}

bool PairlinkMap::AssignTypeLayoutToBlocks(std::vector<int> layout, BlockAttribute attribute)
{
    BlockVec cells;
    for (Block* b : m_BlockVec)
        if (b->attribute == attribute)
            cells.push_back(b);
    // The sizes are compared before anything is written, so a refused layout leaves all types as
    // they were.
    if (cells.size() != layout.size()) {
        Debug::Assert(false, "AssignTypeLayoutToBlocks");
        return false;
    }
    // Each entry is erased once dealt, so the cells receive exactly the layout's kinds in random
    // places and the pairs stay complete.
    for (Block* cell : cells) {
        const int r = RandomIndex10000(layout.size());
        cell->type = layout[static_cast<size_t>(r)];
        layout.erase(layout.begin() + r);
    }
    return true;
}

// Picks distinct cells but leaves the road list unchanged; the result is shorter than count when
// the free roads run out.
PairlinkMap::BlockVec PairlinkMap::GetRandomRoadBlocksRef(int count, bool)
{
    BlockVec result;
    if (count <= 0)
        return result;
    BlockVec roads;
    // Prepared tiles stay in the road list with another attribute, and this test keeps them from
    // being handed out again.
    for (Block* b : m_RoadVec)
        if (b->attribute == BLOCK_ATTRIBUTE_ROAD)
            roads.push_back(b);
    while (static_cast<int>(result.size()) < count && !roads.empty()) {
        const int r = RandomIndex10000(roads.size());
        result.push_back(roads[static_cast<size_t>(r)]);
        roads.erase(roads.begin() + r);
    }
    return result;
}

// Lays out the drawing, deals the kinds, mixes in special pairs, places bombs and finally checks
// for a move. False means the drawing and the counts were refused, and the block list is then
// empty.
bool PairlinkMap::GenerateMapByIndex(const std::string& mapFile, int totalKinds, int bombCount,
                                     const std::vector<int>& pairCounts, const std::vector<int>& tesselPangKinds)
{
    CreateAllBlocks(MAP_ROWS, MAP_COLUMNS);
    // CreateAllBlocks has already listed every interior cell as a road; without clearing, the
    // roads of the drawing would be listed twice.
    m_BlockVec.clear();
    m_RoadVec.clear();
    m_iTotalBlockTypes = totalKinds;
    m_iUsedTypesNumber = static_cast<int>(pairCounts.size());

    // Both lists take the cells in the drawing's order, row by row.
    const PairlinkMapLayout drawing = PairlinkMapFile::Read(mapFile);
    for (int cell = 0; cell < PairlinkMapLayout::CELLS; ++cell) {
        // The added 1 steps over the ring: cell 23 of the drawing lands at x = 3 + 1 = 4, y = 2 +
        // 1 = 3.
        Block* b = GetBlock(cell % PairlinkMapLayout::COLUMNS + 1, cell / PairlinkMapLayout::COLUMNS + 1);
        SetCell(*b, drawing.cells[static_cast<size_t>(cell)], b->state);
        if (b->attribute == BLOCK_ATTRIBUTE_ROAD)
            m_RoadVec.push_back(b);
        else
            m_BlockVec.push_back(b);
    }

    const size_t tiles = m_BlockVec.size();
    // An odd number of tiles could never be cleared in pairs.
    if (tiles % 2 != 0) {
        m_BlockVec.clear();
        return false;
    }
    // The map configuration must match the map file: no more kinds than
    // exist, positive pair counts, and pairs covering exactly the tiles.
    long long pairs = 0;
    bool countsValid = static_cast<int>(pairCounts.size()) <= totalKinds;
    for (int count : pairCounts) {
        countsValid = countsValid && count >= 1;
        pairs += count;
    }
    // A drawing with 36 tiles needs counts adding up to 18. This equality makes the layout below
    // exactly as long as the block list, which the split and both assignments rely on.
    if (!countsValid || pairs * 2 != static_cast<long long>(tiles)) {
        Debug::Trace("[Pairlink map] map configuration does not match %s: %d kinds, %lld pairs, %d tiles\n",
                     mapFile.c_str(), static_cast<int>(pairCounts.size()), pairs, static_cast<int>(tiles));
        m_BlockVec.clear();
        return false;
    }

    const std::vector<int> layout = GenerateTypeLayoutByConfigInfo(GenerateUsedTypes(), pairCounts);
    const size_t ice =
        static_cast<size_t>(GetBlockNumber(BLOCK_PARAM_ATTRIBUTE, BLOCK_ATTRIBUTE_ICE, BLOCK_RANGE_BLOCKS));
    // The first entries go to the ice tiles and the rest to the normal ones. An even ice count
    // keeps pairs within each group; with 5 ice tiles, the pair at entries 4 and 5 is split
    // between an ice and a normal tile.
    AssignTypeLayoutToBlocks(std::vector<int>(layout.begin(), layout.begin() + static_cast<long>(ice)),
                             BLOCK_ATTRIBUTE_ICE);
    AssignTypeLayoutToBlocks(std::vector<int>(layout.begin() + static_cast<long>(ice), layout.end()),
                             BLOCK_ATTRIBUTE_NORMAL);

    if (!tesselPangKinds.empty()) {
        BlockVec normals = GetBlockVector(BLOCK_PARAM_ATTRIBUTE, BLOCK_ATTRIBUTE_NORMAL, BLOCK_RANGE_BLOCKS);

        std::vector<int> kinds = tesselPangKinds;
        std::vector<int> candidates;
        // Every kind drawn enters twice and leaves the pool, so three draws give up to six
        // candidates. A single special kind gives two, which limits the swaps to two.
        for (int i = 0; i < TESSEL_PANG_DRAWS; ++i) {
            const size_t k = static_cast<size_t>(RandomGenerator::Rand(static_cast<int>(kinds.size())));
            candidates.push_back(kinds[k]);
            candidates.push_back(kinds[k]);
            if (kinds.size() < 2)
                break;
            kinds.erase(kinds.begin() + static_cast<long>(k));
        }

        // The subtraction is on an unsigned count, the product in single precision.
        const uint32_t lessOne = static_cast<uint32_t>(normals.size()) - 1u;
        // With 36 normal tiles this is 3 + 1 = 4 swaps, with 12 it is 1 + 1 = 2. With none, the
        // wrapped count only reaches the cap, and the size test below then skips the swaps.
        const int swaps = std::min(TESSEL_PANG_MAX_SWAPS, static_cast<int>(0.1f * static_cast<float>(lessOne)) + 1);
        std::vector<int> drawn;
        for (int i = 0; i < swaps; ++i) {
            const size_t left = candidates.size();
            const size_t k = static_cast<size_t>(RandomGenerator::Rand(static_cast<int>(left)));
            drawn.push_back(candidates[k]);
            if (left < 2)
                break;
            candidates.erase(candidates.begin() + static_cast<long>(k));
        }

        // Each swap takes two tiles out of normals, so this guarantees that neither draw below is
        // made on an empty list; with too few tiles no swap is made at all.
        if (normals.size() >= 2 * drawn.size()) {
            for (int special : drawn) {
                const size_t k = static_cast<size_t>(RandomGenerator::Rand(static_cast<int>(normals.size())));
                const int original = normals[k]->type;
                normals[k]->type = special;
                normals.erase(normals.begin() + static_cast<long>(k));
                const size_t start = static_cast<size_t>(RandomGenerator::Rand(static_cast<int>(normals.size())));
                // Looks for another tile of the replaced kind from a random start, wrapping at the
                // end: with 8 tiles and start 6 the order is 6, 7, 0, 1 and so on. Changing two
                // tiles of one kind keeps that kind's count even.
                for (size_t step = 0; step < normals.size(); ++step) {
                    const size_t at = (start + step) % normals.size();
                    if (normals[at]->type == original) {
                        normals[at]->type = special;
                        // Both changed tiles leave the list, so a later swap cannot turn half of a
                        // finished special pair into something else.
                        normals.erase(normals.begin() + static_cast<long>(at));
                        break;
                    }
                }
            }
        }
    }

    GenerateSpecialBlocks(BLOCK_ATTRIBUTE_BOMB, bombCount, false);
    // Comes last because it judges the finished board and reshuffles the normal tiles when no pair
    // can be linked.
    CheckMap();
    return true;
}

// Returns 1 when a board was made and 0 when the request was refused. All tests run before
// CreateAllBlocks, so a refusal leaves the current board untouched.
int PairlinkMap::GenerateEndlessMap(int rows, int columns, int tileCount, int usedKinds, int totalKinds)
{
    // Multiplied as long long because the sides have not been limited yet and could overflow an
    // int.
    if ((static_cast<long long>(rows) * columns) % 2 != 0) {
        Debug::Trace("[Pairlink map] wrong when generate endless map! row:%d colomn:%d\n", rows, columns);
        return 0;
    }
    // An odd, negative or oversized tile count, or kinds that do not exist,
    // would leave cells without a kind; such a board is refused.
    if (rows < 3 || columns < 3 || rows > MAX_GRID_SIDE || columns > MAX_GRID_SIDE) {
        Debug::Trace("[Pairlink map] wrong when generate endless map! row:%d colomn:%d\n", rows, columns);
        return 0;
    }
    // The ring holds no tiles: 8 rows by 10 columns leave 6 * 8 = 48 cells.
    const int playing = (rows - 2) * (columns - 2);
    if (tileCount < 0 || tileCount % 2 != 0 || tileCount > playing || usedKinds > totalKinds ||
        (tileCount > 0 && usedKinds < 1)) {
        Debug::Trace("[Pairlink map] wrong when generate endless map! tiles:%d kinds:%d/%d\n", tileCount, usedKinds,
                     totalKinds);
        return 0;
    }
    CreateAllBlocks(rows, columns);
    m_iTotalBlockTypes = totalKinds;
    m_iUsedTypesNumber = usedKinds;
    const std::vector<int> layout = GenerateTypeLayout(tileCount);
    // The grid is new and tileCount is even and no larger than the playing area, so there are
    // exactly as many cells as layout entries and no tile is left without a kind.
    const BlockVec cells = GetRandomRoadBlocksRef(tileCount);
    for (size_t i = 0; i < cells.size() && i < layout.size(); ++i) {
        AddObstructiveBlock(cells[i], BLOCK_ATTRIBUTE_NORMAL);
        cells[i]->type = layout[i];
    }
    CheckMap();
    return 1;
}

// Puts tiles in the prepared state on free road cells without adding them to the block list. The
// kinds come from the total set when the board was generated.
void PairlinkMap::GeneratePreparedBlocks(int count, int usedKinds)
{
    Debug::Trace("[Pairlink map] generatepreparedblocks\n");
    m_iUsedTypesNumber = usedKinds;
    const BlockVec cells = GetRandomRoadBlocksRef(count);
    // Sized by the cells actually found, not by count: with 10 asked for and 7 free, three pairs
    // are dealt and the seventh cell stays a road.
    const std::vector<int> layout = GenerateTypeLayout(static_cast<int>(cells.size()));
    for (size_t i = 0; i < cells.size() && i < layout.size(); ++i) {
        SetCell(*cells[i], BLOCK_ATTRIBUTE_NORMAL, BLOCK_STATE_PREPARED);
        cells[i]->type = layout[i];
    }
}

void PairlinkMap::GenerateSpecialBlocks(BlockAttribute attribute, int count, bool prepared)
{
    // The loop runs over a separate copy, so AddObstructiveBlock can change the road list
    // meanwhile.
    for (Block* cell : GetRandomRoadBlocksRef(count)) {
        cell->type = SPECIAL_BLOCK_TYPE;
        SetCell(*cell, attribute, prepared ? BLOCK_STATE_PREPARED : BLOCK_STATE_SHOWN);
        // Only shown tiles are handed on as obstacles; prepared ones just keep the type and state
        // set above.
        if (cell->attribute > 0 && cell->state == BLOCK_STATE_SHOWN)
            AddObstructiveBlock(cell, attribute);
    }
}

} // namespace Lumora
