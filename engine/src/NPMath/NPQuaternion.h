#pragma once

#include "NPBase.h"

class NPMatrix4x4;

// A rotation quaternion, components in the order w, x, y, z.
class NPQuaternion : public NPBase
{
public:
    float w = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr NPQuaternion() = default;
    constexpr NPQuaternion(float wIn, float xIn, float yIn, float zIn) : w(wIn), x(xIn), y(yIn), z(zIn) {}

    static const NPQuaternion Zero;
    static const NPQuaternion Identity;

    // Writes the rotation matrix into m: no translation, m15 = 1.
    void ToRotationMatrix(NPMatrix4x4& m) const;

    // w = cos(angle / 2), (x, y, z) = axis * sin(angle / 2). The axis is not
    // normalised: its length carries into the quaternion.
    void FmAxisAngle(float axisX, float axisY, float axisZ, float angle);

    bool operator==(const NPQuaternion& o) const { return w == o.w && x == o.x && y == o.y && z == o.z; }
    bool operator!=(const NPQuaternion& o) const { return !(*this == o); }
};
