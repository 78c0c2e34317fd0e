/*
 * Provides two-component arithmetic in which the operators return new values and leave both
 * operands unchanged.
 */
#pragma once

#include "NPBase.h"

// A two-component float vector; a plain value.
class NPVector2 : public NPBase
{
public:
    float x = 0.0f;
    float y = 0.0f;

    constexpr NPVector2() = default;
    constexpr NPVector2(float xIn, float yIn) : x(xIn), y(yIn) {}

    static const NPVector2 Zero;
    static const NPVector2 PositiveOne;
    static const NPVector2 NegativeOne;
    static const NPVector2 PositiveUnitX;
    static const NPVector2 PositiveUnitY;
    static const NPVector2 NegativeUnitX;
    static const NPVector2 NegativeUnitY;

    NPVector2 operator+(const NPVector2& o) const { return NPVector2(x + o.x, y + o.y); }
    NPVector2 operator-(const NPVector2& o) const { return NPVector2(x - o.x, y - o.y); }
    NPVector2 operator*(float s) const { return NPVector2(x * s, y * s); }
    // Compares exactly, without a tolerance: rounding differences make vectors unequal, 0.0f
    // equals -0.0f, and a NaN component makes a vector unequal even to itself.
    bool operator==(const NPVector2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const NPVector2& o) const { return !(*this == o); }
};
