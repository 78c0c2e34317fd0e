// The board changes made during play: removals, bombs, magnets, ice,
// attachments, prepared tiles and retyping with fewer kinds. Every removal
// copies each removed cell, as it was just before, into the caller's vector.
#include "PairlinkMap.h"

#include <algorithm>

#include "Debug.h"
#include "RandomGenerator.h"
#include "SafeCheckInfo.h"

namespace Lumora {

// Turns a cell into road: the cell object stays where it is on the board and its pointer moves
// from m_BlockVec to m_RoadVec. Only attribute and attach are overwritten, so type and state can
// still be read afterwards, and ShootBlock relies on that. The attribute goes through SetCell
// because the row and column bits the link search reads must change with it. A cell already in
// m_RoadVec, such as a bomb, isn't listed twice.
void PairlinkMap::RemoveBlock(Block* block, bool breakIce)
{
    if (block == nullptr)
        return;
    SetCell(*block, BLOCK_ATTRIBUTE_ROAD, block->state);
    block->attach = BLOCK_ATTACH_NONE;
    EraseFirst(m_BlockVec, block);
    if (!Contains(m_RoadVec, block))
        m_RoadVec.push_back(block);
    if (breakIce)
        BreakAroundIces(*block);
}

// The reverse of RemoveBlock: the cell becomes a shown tile and its pointer moves from m_RoadVec
// to m_BlockVec. Calling it for a cell already in m_BlockVec changes the attribute and state but
// adds no second entry. Road is refused as an attribute, since a road cell must not enter
// m_BlockVec here.
void PairlinkMap::AddObstructiveBlock(Block* block, BlockAttribute attribute)
{
    if (block == nullptr || attribute == BLOCK_ATTRIBUTE_ROAD) {
        Debug::Assert(false, "PairlinkMap::AddObstructiveBlock");
        return;
    }
    SetCell(*block, attribute, BLOCK_STATE_SHOWN);
    EraseFirst(m_RoadVec, block);
    if (!Contains(m_BlockVec, block))
        m_BlockVec.push_back(block);
}

// Thaws the ice directly left, right, above and below the given cell. A thawed tile keeps its
// type, state and place in m_BlockVec, but as a normal tile it now links only with a normal tile
// of its own type, where ice links with ice of any type. A cell on the board's edge thaws nothing.
void PairlinkMap::BreakAroundIces(const Block& block)
{
    // Only interior cells have four neighbours.
    if (block.x < 1 || block.y < 1 || block.x >= m_iColumns - 1 || block.y >= m_iRows - 1)
        return;
    const int around[4][2] = {
        {block.x - 1, block.y}, {block.x + 1, block.y}, {block.x, block.y - 1}, {block.x, block.y + 1}};
    for (const auto& n : around) {
        Block* neighbour = GetBlock(n[0], n[1]);
        if (neighbour->attribute == BLOCK_ATTRIBUTE_ICE)
            SetCell(*neighbour, BLOCK_ATTRIBUTE_NORMAL, neighbour->state);
    }
}

// Removes a pair the player has linked. Two positions on the same cell are refused before the
// search, as a tile would otherwise match itself.
int PairlinkMap::RemoveBlocks(const Pos& p1, const Pos& p2, Path& path, std::vector<Block>& removed)
{
    Block* a = GetBlock(p1);
    Block* b = GetBlock(p2);
    if (a == nullptr || b == nullptr || a == b || !CanLink(*a, *b, &path))
        return RESULT_REFUSED;
    // Both copies are taken before either removal. If a and b are neighbouring ice tiles, removing
    // an interior a already turns b into a normal tile, and a later copy would show that instead
    // of ice.
    removed.push_back(*a);
    removed.push_back(*b);
    RemoveBlock(a, true);
    RemoveBlock(b, true);
    return PairCheck();
}

// Answers without changing the board: 0 for no link or a missing cell, 1 when both positions are
// the same cell, 3 when the two tiles can be linked.
int PairlinkMap::TestBlocks(const Pos& p1, const Pos& p2)
{
    const Block* a = GetBlock(p1);
    const Block* b = GetBlock(p2);
    if (a == nullptr || b == nullptr) {
        Debug::Assert(false, "Test block is NULL\n");
        return 0;
    }
    if (a == b)
        return 1;
    return CanLink(*a, *b) ? 3 : 0;
}

// Removes the tile at p and the first tile left in m_BlockVec with the same type, with no link
// needed between them. If no such tile is left, the shot tile goes alone.
int PairlinkMap::ShootBlock(const Pos& p, std::vector<Block>& removed)
{
    Block* shot = GetBlock(p);
    if (shot == nullptr || shot->attribute == BLOCK_ATTRIBUTE_ROAD || shot->state != BLOCK_STATE_SHOWN) {
        if (shot != nullptr)
            Debug::Trace("Shoot an invalide block [%d, %d], type: %d, attribute: %d, state: %d\n", shot->x, shot->y,
                         shot->type, shot->attribute, shot->state);
        return RESULT_REFUSED;
    }
    removed.push_back(*shot);
    RemoveBlock(shot, true);
    for (Block* b : m_BlockVec) {
        // RemoveBlock has turned shot into road and taken it out of m_BlockVec, so it can't be
        // found as its own partner, while its type is still intact for the comparison.
        if (b->type == shot->type) {
            Debug::Trace("Shoot block [%d, %d], type: %d, attribute: %d, state: %d\n", b->x, b->y, b->type,
                         b->attribute, b->state);
            removed.push_back(*b);
            RemoveBlock(b, true);
            // RemoveBlock erases from the vector being walked, which invalidates the loop's
            // iterators, so the loop must end here.
            break;
        }
    }
    return PairCheck();
}

namespace {

bool PairsAtRandom(const Block* b)
{
    return b->attribute == BLOCK_ATTRIBUTE_NORMAL || b->attribute == BLOCK_ATTRIBUTE_ICE;
}

} // namespace

// Uses the same test as RemoveRandomPair, so the count is the number of tiles its draw chooses
// from.
int PairlinkMap::CountRandomPairTiles() const
{
    return static_cast<int>(std::count_if(m_BlockVec.begin(), m_BlockVec.end(), PairsAtRandom));
}

// Draws one normal or ice tile with equal chance and lets ShootBlock find its partner. The result
// of ShootBlock is dropped: Bomb and Magnetize call PairCheck themselves after their last draw.
// With no tile to draw it does nothing, so they may ask for more pairs than the board holds.
void PairlinkMap::RemoveRandomPair(std::vector<Block>& removed)
{
    BlockVec tiles;
    for (Block* b : m_BlockVec)
        if (PairsAtRandom(b))
            tiles.push_back(b);
    if (tiles.empty())
        return;
    Debug::Trace("%d normal blocks when shooting block\n", static_cast<int>(tiles.size()));
    const Block* chosen = tiles[static_cast<size_t>(RandomGenerator::Rand(static_cast<int>(tiles.size())))];
    ShootBlock(Pos(chosen->x, chosen->y), removed);
}

// Spends a bomb tile, unless kind is BOMB_TYPE_NONE, then removes up to count random pairs. The
// checks for count and for normal tiles come first, so a refused call leaves the bomb on the
// board.
int PairlinkMap::Bomb(const Pos& p, std::vector<Block>& removed, int count, BombType kind)
{
    Debug::Trace("[Pairlink Map] bomb at %d,%d, remove %d pairs\n", p.x, p.y, count);
    if (count <= 0)
        return RESULT_REFUSED;
    if (NormalBlocksEmpty()) {
        Debug::Trace("No normal blocks when using bomb!\n");
        return RESULT_REFUSED;
    }
    if (kind != BOMB_TYPE_NONE) {
        Block* bomb = nullptr;
        // Bomb tiles are looked for in m_RoadVec, so that list can hold cells whose attribute
        // isn't road. For other kinds p names the bomb.
        if (kind == BOMB_TYPE_FIRST_IN_ROADS) {
            for (Block* b : m_RoadVec) {
                if (b->attribute == BLOCK_ATTRIBUTE_BOMB) {
                    bomb = b;
                    break;
                }
            }
        } else {
            bomb = GetBlock(p);
        }
        if (bomb == nullptr || bomb->attribute != BLOCK_ATTRIBUTE_BOMB) {
            Debug::Assert(false, "Invalide bomb block!\n");
            return RESULT_REFUSED;
        }
        removed.push_back(*bomb);
        RemoveBlock(bomb, true);
    }
    for (int i = 0; i < count; ++i)
        RemoveRandomPair(removed);
    return PairCheck();
}

// Uses up the magnets, then removes MAGNET_PAIRS random pairs. With no positions given, the first
// magnet in m_RoadVec is spent; otherwise each listed cell is removed, and positions without a
// cell are skipped.
int PairlinkMap::Magnetize(const std::vector<Pos>& magnets, const Pos&, std::vector<Block>& removed)
{
    Debug::Trace("[Pairlink Map] magnetize\n");
    if (magnets.empty()) {
        for (Block* b : m_RoadVec) {
            if (b->attribute == BLOCK_ATTRIBUTE_MAGNET) {
                removed.push_back(*b);
                // The magnet is already in m_RoadVec, so RemoveBlock appends nothing to the vector
                // this loop walks.
                RemoveBlock(b, true);
                break;
            }
        }
    } else {
        for (const Pos& p : magnets) {
            Block* b = GetBlock(p);
            if (b == nullptr)
                continue;
            removed.push_back(*b);
            RemoveBlock(b, true);
        }
    }
    if (m_BlockVec.empty())
        return RESULT_DONE;
    for (int i = 0; i < MAGNET_PAIRS; ++i)
        RemoveRandomPair(removed);
    return PairCheck();
}

// Puts the attachment on count different random tiles, or on none: the number of candidates is
// checked before the first change. With 2 candidates and a count of 3 it returns false and no tile
// is touched. The range matters only when the candidates don't come from the hint pairs.
bool PairlinkMap::AddBlockAttach(BlockAttach attach, int count, bool fromHintPairs, int range)
{
    if (count < 0) {
        Debug::Trace("add block attach number wrong! %d\n", count);
        return false;
    }
    BlockVec candidates =
        fromHintPairs ? GetAllHintPair() : GetBlockVector(BLOCK_PARAM_ATTRIBUTE, BLOCK_ATTRIBUTE_NORMAL, range);
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                    [](const Block* b) {
                                        return b->attach != BLOCK_ATTACH_NONE || b->attribute != BLOCK_ATTRIBUTE_NORMAL;
                                    }),
                     candidates.end());
    if (static_cast<int>(candidates.size()) < count) {
        Debug::Trace("not enough removeable blocks(%d) for attach %d\n", static_cast<int>(candidates.size()), attach);
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const int r = RandomGenerator::Rand(static_cast<int>(candidates.size()));
        candidates[static_cast<size_t>(r)]->attach = attach;
        // A drawn tile leaves the candidates, so it can't be drawn twice.
        candidates.erase(candidates.begin() + r);
        if (m_pSafeCheck != nullptr && attach == BLOCK_ATTACH_DOUBLE)
            ++m_pSafeCheck->m_iDoublePlaced;
        if (m_pSafeCheck != nullptr && attach == BLOCK_ATTACH_QUADRUPLE)
            ++m_pSafeCheck->m_iQuadruplePlaced;
    }
    return true;
}

// Both arguments are bit sets. A tile whose attach shares a bit with mask loses its attachment
// entirely, not just the shared bits.
void PairlinkMap::RemoveBlockAttach(int mask, int range)
{
    if (range & BLOCK_RANGE_BLOCKS)
        for (Block* b : m_BlockVec)
            if (b->attach & mask)
                b->attach = BLOCK_ATTACH_NONE;
    if (range & BLOCK_RANGE_ROADS)
        for (Block* b : m_RoadVec)
            if (b->attach & mask)
                b->attach = BLOCK_ATTACH_NONE;
}

// Shows the interior tiles of this attribute that were waiting as prepared, then reports whether
// too little road is left. Border cells are not visited.
int PairlinkMap::UpdatePreparedBlocks(BlockAttribute attribute, int minRoads)
{
    Debug::Trace("[Pairlink map] updatepreparedblocks %d\n", attribute);
    for (int y = 1; y < m_iRows - 1; ++y) {
        for (int x = 1; x < m_iColumns - 1; ++x) {
            Block* b = GetBlock(x, y);
            if (b->attribute != attribute || b->state != BLOCK_STATE_PREPARED)
                continue;
            SetCell(*b, b->attribute, BLOCK_STATE_SHOWN);
            if (b->attribute > 0)
                AddObstructiveBlock(b, attribute);
        }
    }
    // Counted by attribute rather than by the length of m_RoadVec, as that list can also hold
    // bombs and magnets.
    if (GetBlockNumber(BLOCK_PARAM_ATTRIBUTE, BLOCK_ATTRIBUTE_ROAD, BLOCK_RANGE_ROADS) < minRoads)
        return RESULT_BOARD_FULL;
    return PairCheck();
}

// Retypes the tiles so that typeCount randomly kept kinds remain. It does nothing unless typeCount
// is above 0 and below the present number of kinds. Only type is written, so the lists and the
// line bits stay valid.
void PairlinkMap::RefreshMap(int typeCount)
{
    if (typeCount <= 0) {
        Debug::Trace("[Pairlink map] too few type count when refreshmap %d\n", typeCount);
        return;
    }
    std::vector<int> kinds = GetBlockTypeVector(BLOCK_RANGE_BLOCKS);
    if (typeCount >= static_cast<int>(kinds.size())) {
        Debug::Trace("[Pairlink map] not enough type count when refreshmap %d, %d!\n", typeCount,
                     static_cast<int>(kinds.size()));
        return;
    }
    while (static_cast<int>(kinds.size()) > typeCount)
        kinds.erase(kinds.begin() + RandomGenerator::Rand(static_cast<int>(kinds.size())));

    const int pairs = static_cast<int>(m_BlockVec.size()) / 2;
    const int perKind = pairs / typeCount;
    std::vector<int> quota(kinds.size(), 2 * perKind);
    // The last kind takes the pairs the division leaves over. With 20 tiles and 3 kinds there are
    // 10 pairs and perKind is 3, so the quotas are 6, 6 and 8.
    quota.back() = 2 * (pairs - perKind * (typeCount - 1));

    // Takes one tile of kinds[i]; a kind whose quota runs out leaves the draw.
    // Kinds with a quota of 0 are never exhausted and stay available.
    auto take = [&kinds, &quota](size_t i) {
        const int kind = kinds[i];
        if (--quota[i] == 0) {
            kinds.erase(kinds.begin() + static_cast<long>(i));
            quota.erase(quota.begin() + static_cast<long>(i));
        }
        return kind;
    };

    BlockVec ice;
    BlockVec normal;
    for (Block* b : m_BlockVec)
        (b->attribute == BLOCK_ATTRIBUTE_ICE ? ice : normal).push_back(b);

    // Ice is served first and two at a time. Quotas are even, so after the first tile of two its
    // kind still has one to give.
    for (size_t n = 0; n < ice.size() && !kinds.empty(); n += 2) {
        const size_t i = static_cast<size_t>(RandomGenerator::Rand(static_cast<int>(kinds.size())));
        const int kind = kinds[i];
        ice[n]->type = take(i);
        if (n + 1 < ice.size() && !kinds.empty()) {
            // The second of the two gets the same kind; find where it now stands.
            const auto at = std::find(kinds.begin(), kinds.end(), kind);
            if (at != kinds.end())
                ice[n + 1]->type = take(static_cast<size_t>(at - kinds.begin()));
            else
                ice[n + 1]->type = kind;
        }
    }
    for (Block* b : normal) {
        // With an odd number of tiles the quotas add up to one less, so the last tile can find no
        // kind left and keeps its old type.
        if (kinds.empty())
            break;
        b->type = take(static_cast<size_t>(RandomGenerator::Rand(static_cast<int>(kinds.size()))));
    }
}

} // namespace Lumora
