#pragma once

namespace Lumora {

// Where the board's cells lie on the screen, in pixels: the centre of cell
// (x, y) is (offsetX + x * cellWidth, offsetY + y * cellHeight). The rules
// component fills it from the board (GetOffsetX/Y (true)) and the item size
// times the mode scale, each cell size already truncated to whole pixels.
struct PairlinkCellGeometry
{
    int offsetX = 0;
    int offsetY = 0;
    int cellWidth = 64;
    int cellHeight = 64;
    float scaleX = 1.0f; // the screen's scale factors
    float scaleY = 1.0f;

    int CentreX(int x) const { return offsetX + x * cellWidth; }
    int CentreY(int y) const { return offsetY + y * cellHeight; }
};

} // namespace Lumora
