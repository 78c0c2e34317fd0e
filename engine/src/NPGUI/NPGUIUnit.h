#pragma once

#include "NPBase.h"
#include "NPVector2.h"

// One layout coordinate: a relative part k (a fraction of the reference
// length of its axis) plus an absolute part b in pixels.
class NPGUIUnit : public NPBase
{
public:
    constexpr NPGUIUnit() = default;
    constexpr NPGUIUnit(float kIn, float bIn) : k(kIn), b(bIn) {}
    bool operator==(const NPGUIUnit& o) const { return k == o.k && b == o.b; }
    bool operator!=(const NPGUIUnit& o) const { return !(*this == o); }

    float k = 0.0f;
    float b = 0.0f;
};

// A layout position or size, x then y. With stretch the x axis refers to the
// desktop width and y to its height; without, both refer to the shorter side
// of the (adapted) desktop, so the design keeps its aspect.
class NPGUIUnitVec2 : public NPBase
{
public:
    constexpr NPGUIUnitVec2() = default;
    constexpr NPGUIUnitVec2(const NPGUIUnit& xIn, const NPGUIUnit& yIn) : x(xIn), y(yIn) {}
    constexpr NPGUIUnitVec2(float kx, float bx, float ky, float by) : x(kx, bx), y(ky, by) {}
    bool operator==(const NPGUIUnitVec2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const NPGUIUnitVec2& o) const { return !(*this == o); }

    // Whole pixels (as floats), each axis rounded half away from zero.
    NPVector2 ToReal(bool stretch) const;
    // Purely relative units for a pixel vector.
    static NPGUIUnitVec2 ToUnit(bool stretch, const NPVector2& pixels);
    // The reference lengths of the two axes for the current configuration.
    static NPVector2 ReferenceLength(bool stretch);
    // Rounds half away from zero to a whole number.
    static float RoundHalfAway(float v);

    NPGUIUnit x;
    NPGUIUnit y;

    static const NPGUIUnitVec2 Zero;
    static const NPGUIUnitVec2 PositiveOne;
    static const NPGUIUnitVec2 NegativeOne;
};
