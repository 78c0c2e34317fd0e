#pragma once

namespace Vezaz {

// A two-component vector: int board cells and float screen points.
template <typename T>
struct Vec2D
{
    T x;
    T y;

    Vec2D() : x(T()), y(T()) {}
    Vec2D(T px, T py) : x(px), y(py) {}

    bool operator==(const Vec2D& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vec2D& o) const { return !(*this == o); }
};

} // namespace Vezaz
