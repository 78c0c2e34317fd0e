#pragma once

namespace Vezaz {

// One touch: its position in game coordinates (after the portrait
// rotation), the second point the frame driver passed, and the finger's id.
struct InputData
{
    int x2 = 0;
    int y2 = 0;
    int x = 0;
    int y = 0;
    int id = 0;
};

// A rectangle of whole pixels, corners (x1, y1) and (x2, y2).
struct IARect
{
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
};

// The data of the entity touch events (10, 5) to (10, 8).
struct TouchData
{
    IARect localRect;
    IARect worldRect;
    InputData input;
};

} // namespace Vezaz
