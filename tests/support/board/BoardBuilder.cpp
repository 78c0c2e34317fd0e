/*
 * Turns text pictures into boards. RandomPicture draws the characters, BuildBoard gives each one
 * its cell and tile, and BuildRandomBoard chains the two. The draws come from RandomGenerator, so
 * its seed has to be set beforehand for a board to be repeatable.
 */
#include "BoardBuilder.h"

#include "RandomGenerator.h"

using namespace Lumora;

void BuildBoard(PairlinkMap& map, const std::vector<std::string>& rows)
{
    // The ring adds a cell on each side: 3 rows of 5 make a map of 5 rows and 7 columns, and
    // picture cell (0,0) lands on block (1,1). The first row sets the width, so rows must not be
    // empty, nor hold a longer row.
    map.CreateAllBlocks(static_cast<int>(rows.size()) + 2, static_cast<int>(rows[0].size()) + 2);
    for (size_t y = 0; y < rows.size(); ++y) {
        for (size_t x = 0; x < rows[y].size(); ++x) {
            Block* b = map.GetBlock(static_cast<int>(x) + 1, static_cast<int>(y) + 1);
            const char c = rows[y][x];
            if (c >= 'a' && c <= 'i') {
                map.AddObstructiveBlock(b, BLOCK_ATTRIBUTE_NORMAL);
                b->type = c - 'a' + 1;
            } else if (c >= 'A' && c <= 'I') {
                map.AddObstructiveBlock(b, BLOCK_ATTRIBUTE_ICE);
                b->type = c - 'A' + 1;
            } else if (c == 'M' || c == 'X') {
                // Specials and prepared tiles block no line: written
                // directly, they leave the board's line bits as they are.
                b->attribute = c == 'M' ? BLOCK_ATTRIBUTE_MAGNET : BLOCK_ATTRIBUTE_BOMB;
                b->type = SPECIAL_BLOCK_TYPE;
            } else if (c == 'p') {
                b->attribute = BLOCK_ATTRIBUTE_NORMAL;
                b->state = BLOCK_STATE_PREPARED;
                b->type = 1;
            }
        }
    }
}

std::vector<std::string> RandomPicture(int rows, int columns, const std::string& cells)
{
    std::vector<std::string> picture(static_cast<size_t>(rows));
    // cells needs at least one character, as Rand picks an index into it.
    for (std::string& row : picture)
        for (int x = 0; x < columns; ++x)
            row.push_back(cells[static_cast<size_t>(RandomGenerator::Rand(static_cast<int>(cells.size())))]);
    return picture;
}

void BuildRandomBoard(PairlinkMap& map, int rows, int columns, const std::string& cells)
{
    BuildBoard(map, RandomPicture(rows, columns, cells));
}
