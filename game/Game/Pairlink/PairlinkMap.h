#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Block.h"
#include "Singleton.h"
#include "Vec2D.h"

namespace Lumora {

struct SafeCheckInfo;

// The board of the tile-matching game: a grid of cells with an empty ring
// round the playing area, the list of cells holding shown normal or ice
// tiles (the block list) and the list of interior cells that do not block
// (the road list), the two-turn link search, hints, the dead-board check,
// board generation and the removals made during play. It knows nothing of
// sprites, scores or time.
//
// Invariants: ring cells are roads, in neither list, and never changed;
// every interior cell is in at most one list; the block list holds only
// shown normal and ice tiles; the line bits the board keeps for its link
// search name exactly the cells that block, so only the board's own
// operations change a cell's attribute or state (callers may change its
// type and attachment). All randomness comes from RandomGenerator.
//
// Removal results: 0 done and a linkable pair remains (or no normal tile is
// left), 1 nothing done, 2 fewer road cells than asked for, 3 done but no
// move is left (the caller reshuffles with Shake).
class PairlinkMap : public Vezaz::Singleton<PairlinkMap>
{
public:
    typedef Vezaz::Vec2D<int> Pos;
    typedef std::vector<Pos> Path;
    typedef std::vector<Block*> BlockVec;

    enum Result
    {
        RESULT_DONE = 0,
        RESULT_REFUSED = 1,
        RESULT_BOARD_FULL = 2,
        RESULT_NO_MOVE = 3,
    };

    // A reshuffle chain makes at most this many less one reshuffles; the
    // last nested step thaws all ice instead.
    static constexpr int SHAKE_LIMIT = 100;
    // The map boards: 5 rows of 10 playing cells, 7 by 12 with the ring.
    static constexpr int MAP_ROWS = 7;
    static constexpr int MAP_COLUMNS = 12;
    // Endless boards come from the Stage table; larger sides are refused.
    static constexpr int MAX_GRID_SIDE = 64;
    // A magnet removes this many random pairs (fewer when the board holds
    // fewer).
    static constexpr int MAGNET_PAIRS = 3;

    PairlinkMap();
    virtual ~PairlinkMap();

    // Grid -------------------------------------------------------------
    void CreateAllBlocks(int rows, int columns);
    void DestroyAllBlocks();
    // The cell at (x, y), null outside the grid.
    Block* GetBlock(int x, int y)
    {
        return x < 0 || y < 0 || x >= m_iColumns || y >= m_iRows ? nullptr
                                                                 : &m_Grid[static_cast<size_t>(y * m_iColumns + x)];
    }
    const Block* GetBlock(int x, int y) const { return const_cast<PairlinkMap*>(this)->GetBlock(x, y); }
    Block* GetBlock(const Pos& p) { return GetBlock(p.x, p.y); }
    int GetRows() const { return m_iRows; }
    int GetColumns() const { return m_iColumns; }
    int GetTotalBlockTypes() const { return m_iTotalBlockTypes; }
    int GetUsedTypesNumber() const { return m_iUsedTypesNumber; }
    int GetShakeCount() const { return m_iShakeCount; }
    const BlockVec& GetBlockList() const { return m_BlockVec; }
    const BlockVec& GetRoadList() const { return m_RoadVec; }
    // Screen position of the grid's left and top edge (of the centre of cell
    // (0, 0) with centre), from the screen metrics.
    int GetOffsetX(bool centre) const;
    int GetOffsetY(bool centre) const;

    // Counting and selection ---------------------------------------------
    int GetBlockNumber(BlockParam param, int value, int range) const;
    BlockVec GetBlockVector(BlockParam param, int value, int range) const;
    std::vector<int> GetBlockTypeVector(int range) const;
    bool NormalBlocksEmpty() const;

    // Link search ------------------------------------------------------
    // 1 when a and b may be removed as a pair; path receives 2 to 4 points.
    int CanLink(const Block& a, const Block& b, Path* path = nullptr) const;
    int OneLineConnect(const Block& a, const Block& b) const;
    int TwoLineConnect(const Block& a, const Block& b, Block& corner) const;
    // Cells reachable in a straight line, nearest first, each run ending
    // before the first blocking cell and running to the ring inclusive.
    void GetExtension(const Block& block, bool horizontal, std::vector<const Block*>& out) const;
    int CanConnect(const std::vector<const Block*>& extA, const std::vector<const Block*>& extB, Path* path) const;

    // Hints and dead-board check ---------------------------------------
    int GetHintPair(Pos* first, Pos* second) const;
    BlockVec GetAllHintPair() const;
    int GetHintPair(const Pos& near, Pos* first, Pos* second) const;
    void CheckMap();
    void Shake();

    // Generation -------------------------------------------------------
    bool GenerateMapByIndex(const std::string& mapFile, int totalKinds, int bombCount,
                            const std::vector<int>& pairCounts, const std::vector<int>& tesselPangKinds);
    int GenerateEndlessMap(int rows, int columns, int tileCount, int usedKinds, int totalKinds);
    void GeneratePreparedBlocks(int count, int usedKinds);
    void GenerateSpecialBlocks(BlockAttribute attribute, int count, bool prepared);
    std::vector<int> GenerateUsedTypes() const;
    std::vector<int> GenerateTypeLayout(int tileCount) const;
    std::vector<int> GenerateTypeLayoutByConfigInfo(std::vector<int> kinds, std::vector<int> pairCounts) const;
    // False (nothing assigned) when the layout does not fit the cells.
    bool AssignTypeLayoutToBlocks(std::vector<int> layout, BlockAttribute attribute);
    BlockVec GetRandomRoadBlocksRef(int count, bool unused = false);

    // Removals and special tiles ---------------------------------------
    void RemoveBlock(Block* block, bool breakIce);
    void AddObstructiveBlock(Block* block, BlockAttribute attribute);
    void BreakAroundIces(const Block& block);
    int RemoveBlocks(const Pos& p1, const Pos& p2, Path& path, std::vector<Block>& removed);
    int TestBlocks(const Pos& p1, const Pos& p2);
    int ShootBlock(const Pos& p, std::vector<Block>& removed);
    void RemoveRandomPair(std::vector<Block>& removed);
    // The tiles RemoveRandomPair draws from: normal and ice tiles of the
    // block list.
    int CountRandomPairTiles() const;
    int Bomb(const Pos& p, std::vector<Block>& removed, int count, BombType kind);
    int Magnetize(const std::vector<Pos>& magnets, const Pos& unused, std::vector<Block>& removed);
    bool AddBlockAttach(BlockAttach attach, int count, bool fromHintPairs, int range);
    void RemoveBlockAttach(int mask, int range);
    int UpdatePreparedBlocks(BlockAttribute attribute, int minRoads);
    void RefreshMap(int typeCount);

    // The per-game statistics that count placed score attachments; not
    // owned, null for none.
    void SetSafeCheckInfo(SafeCheckInfo* info) { m_pSafeCheck = info; }

private:
    bool IsBlocking(int x, int y) const { return m_Grid[y * m_iColumns + x].Blocks(); }
    bool LineClear(int ax, int ay, int bx, int by) const;
    // The board keeps the blocking cells of every row (bit x for cell
    // (x, y)) and every column (bit y), so that a link test reads four
    // words instead of four lines of cells. Only for grids whose sides fit
    // the bits; larger grids are searched cell by cell.
    static constexpr int BITS_SIDE = 64;
    bool FitsBits() const { return m_iRows <= BITS_SIDE && m_iColumns <= BITS_SIDE; }
    // Sets the two fields that decide whether a cell blocks, and the cell's
    // bits with them: the board's own changes of a cell's attribute or
    // state all go through here.
    void SetCell(Block& cell, int attribute, int state);
    // Whether the kept bits of row y and column x are those of the cells.
    bool BitsMatchCells(int x, int y) const;
    // The block list's entries grouped by kind, for the hint searches: as
    // bits for lists of up to 64 entries, chained for longer ones.
    struct KindBits;
    struct KindChains;
    // Step 1 of the link test: both tiles shown and playable, and alike.
    static bool PairAllowed(const Block& a, const Block& b);
    // Steps 2 to 5 of the link test over the kept bits (the grid fits them).
    int LinkByBits(const Block& a, const Block& b, Path* path) const;
    // A link test without a path for the hint searches.
    int LinkForHint(const Block& a, const Block& b) const;
    int LinkByCells(const Block& a, const Block& b, Path* path) const;
    // Steps 4 and 5 of the link test cell by cell: the extensions of both
    // tiles joined by a middle segment.
    int LinkByExtensions(const Block& a, const Block& b, bool horizontal, Path* path) const;
    int PairCheck() const;
    // A random index below n by the 10000 rule: Rand(10000) mod n.
    static int RandomIndex10000(size_t n);
    static void EraseFirst(BlockVec& list, const Block* block);
    static bool Contains(const BlockVec& list, const Block* block);

    int m_iRows;
    int m_iColumns;
    int m_iTotalBlockTypes;
    int m_iUsedTypesNumber;
    int m_iShakeCount;
    std::vector<Block> m_Grid; // row y, element x at y * columns + x
    BlockVec m_BlockVec;
    BlockVec m_RoadVec;
    SafeCheckInfo* m_pSafeCheck;
    // The blocking cells of each row and each column of a grid that fits
    // the bits; ring cells never block, so their bits stay clear.
    uint64_t m_RowBits[BITS_SIDE];
    uint64_t m_ColumnBits[BITS_SIDE];
    // Scratch lists of the link search, kept to avoid allocating per query.
    mutable std::vector<const Block*> m_ExtA;
    mutable std::vector<const Block*> m_ExtB;
    // Scratch of the hint searches over long block lists (KindChains).
    mutable std::vector<uint64_t> m_KindKeys;
    mutable std::vector<uint32_t> m_KindLast;
    mutable std::vector<uint32_t> m_KindNext;
    mutable std::vector<char> m_HintOpen;
};

} // namespace Lumora
