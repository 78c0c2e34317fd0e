/*
 * Provides three-component arithmetic on values: results are returned as new vectors or floats,
 * and no method here changes its operands.
 */
#pragma once

#include "NPBase.h"

// A three-component float vector; a plain value.
class NPVector3 : public NPBase
{
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr NPVector3() = default;
    constexpr NPVector3(float xIn, float yIn, float zIn) : x(xIn), y(yIn), z(zIn) {}

    static const NPVector3 Zero;
    static const NPVector3 PositiveOne;
    static const NPVector3 NegativeOne;
    static const NPVector3 PositiveUnitX;
    static const NPVector3 PositiveUnitY;
    static const NPVector3 PositiveUnitZ;
    static const NPVector3 NegativeUnitX;
    static const NPVector3 NegativeUnitY;
    static const NPVector3 NegativeUnitZ;

    NPVector3 operator+(const NPVector3& o) const { return NPVector3(x + o.x, y + o.y, z + o.z); }
    NPVector3 operator-(const NPVector3& o) const { return NPVector3(x - o.x, y - o.y, z - o.z); }
    NPVector3 operator*(float s) const { return NPVector3(x * s, y * s, z * s); }
    // Exact comparison, so results of different calculations may differ in the last bit and count
    // as unequal; a NaN component equals nothing.
    bool operator==(const NPVector3& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const NPVector3& o) const { return !(*this == o); }

    // Of a vector with itself this is the squared length, which Length relies on: (1, 2, 2) gives
    // 9, hence length 3.
    float Dot(const NPVector3& o) const { return x * o.x + y * o.y + z * o.z; }
    NPVector3 Cross(const NPVector3& o) const;
    float Length() const;
    // This vector scaled to length 1; a vector of length exactly 0 stays zero.
    NPVector3 Normalized() const;
};
