#pragma once

namespace Lumora {

// What a cell holds. Positive attributes block a line while shown.
enum BlockAttribute
{
    BLOCK_ATTRIBUTE_BOMB = -2,   // bomb special tile
    BLOCK_ATTRIBUTE_MAGNET = -1, // magnet special tile
    BLOCK_ATTRIBUTE_ROAD = 0,    // empty cell
    BLOCK_ATTRIBUTE_NORMAL = 1,  // normal tile
    BLOCK_ATTRIBUTE_ICE = 2,     // a tile frozen in place until it thaws
};

// The attachment a normal tile carries (one at a time); removal operations
// take masks of these bits.
enum BlockAttach
{
    BLOCK_ATTACH_NONE = 0,
    BLOCK_ATTACH_TIME = 1,
    BLOCK_ATTACH_DOUBLE = 2,
    BLOCK_ATTACH_QUADRUPLE = 4,
    BLOCK_ATTACH_SUPER = 8,
    BLOCK_ATTACH_BOMB_SMALL = 16,
    BLOCK_ATTACH_BOMB_MIDDLE = 32,
    BLOCK_ATTACH_BOMB_LARGE = 64,
};

// The field a count or selection compares.
enum BlockParam
{
    BLOCK_PARAM_ATTRIBUTE = 1,
    BLOCK_PARAM_STATE = 2,
    BLOCK_PARAM_ATTACH = 3,
    BLOCK_PARAM_LIST = 4, // a whole list: value 1 the block list, 2 the road list
};

// Bits selecting the lists a query walks; the block list comes first.
enum BlockRange
{
    BLOCK_RANGE_BLOCKS = 1,
    BLOCK_RANGE_ROADS = 2,
    BLOCK_RANGE_ALL = 3,
};

enum BombType
{
    BOMB_TYPE_AT_POSITION = 0,    // the bomb tile at a given position
    BOMB_TYPE_FIRST_IN_ROADS = 1, // the first bomb tile of the road list
    BOMB_TYPE_NONE = 2,           // no bomb tile, only the random removals
};

enum BlockState
{
    BLOCK_STATE_PREPARED = 0, // placed but not yet shown
    BLOCK_STATE_SHOWN = 1,
};

// The tile kind of a bomb or magnet placed as a special tile.
constexpr int SPECIAL_BLOCK_TYPE = 36;

// One cell of the board grid.
struct Block
{
    int x;
    int y;
    int type; // 1..kinds in existence, a negative special kind, 36 for bombs and magnets, 0 never a tile
    int attribute;
    int attach;
    int state;

    Block(int px = 0, int py = 0)
        : x(px), y(py), type(0), attribute(BLOCK_ATTRIBUTE_ROAD), attach(BLOCK_ATTACH_NONE), state(BLOCK_STATE_SHOWN)
    {}

    bool NormalVisible() const { return attribute != BLOCK_ATTRIBUTE_ROAD && state == BLOCK_STATE_SHOWN; }
    bool PrepareVisible() const { return attribute != BLOCK_ATTRIBUTE_ROAD && state == BLOCK_STATE_PREPARED; }
    int ScoreBonus() const { return attach == BLOCK_ATTACH_DOUBLE ? 2 : (attach == BLOCK_ATTACH_QUADRUPLE ? 4 : 0); }
    // Magnets, bombs, roads and prepared tiles never block a line.
    bool Blocks() const { return (attribute > 0) & (state == BLOCK_STATE_SHOWN); }
};

} // namespace Lumora
