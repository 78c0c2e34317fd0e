#pragma once

#include <string>
#include <vector>

#include "PairlinkMap.h"

// Builds a board from a picture of its playing area, one string per row:
//   '.' road, 'a'..'i' normal tile of kind 1..9, 'A'..'I' ice tile of kind
//   1..9, 'M' magnet, 'X' bomb, 'p' prepared normal tile of kind 1.
// Tiles enter the block list row by row, left to right. The ring is added.
void BuildBoard(Lumora::PairlinkMap& map, const std::vector<std::string>& rows);

// A picture of rows x columns cells, each drawn from cells with
// RandomGenerator::Rand (one draw per cell, row by row), so a seed gives
// the same picture every time. A character repeated in cells is drawn
// that much more often.
std::vector<std::string> RandomPicture(int rows, int columns, const std::string& cells);

// BuildBoard of a RandomPicture.
void BuildRandomBoard(Lumora::PairlinkMap& map, int rows, int columns, const std::string& cells);
