#pragma once

#include "NPBase.h"

class NPQuaternion;
class NPRect;
class NPTransform;
class NPVector3;

// A 4 x 4 float matrix stored column-major, the graphics library's order:
// the element in row r and column c sits at m[4c + r]. Points are column
// vectors (p' = M * p), so the translation is m[12], m[13], m[14] and
// m[3], m[7], m[11] hold the projective row. A * B applies B first.
class NPMatrix4x4 : public NPBase
{
public:
    float m[16] = {};

    constexpr NPMatrix4x4() = default;
    constexpr NPMatrix4x4(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8,
                          float m9, float m10, float m11, float m12, float m13, float m14, float m15)
        : m{m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15}
    {}

    static const NPMatrix4x4 Zero;
    static const NPMatrix4x4 Identity;

    // Element of row r, column c.
    float& At(int r, int c) { return m[4 * c + r]; }
    float At(int r, int c) const { return m[4 * c + r]; }

    NPMatrix4x4 operator*(const NPMatrix4x4& b) const;
    NPMatrix4x4 operator*(NPTransform& transform) const;
    // The integer bounds of the rectangle carried through the matrix's 2D
    // part (z and w ignored), each bound truncated toward zero.
    NPRect operator*(const NPRect& rect) const;

    bool operator==(const NPMatrix4x4& o) const;
    bool operator!=(const NPMatrix4x4& o) const { return !(*this == o); }

    // Screen projection, origin top left and y down: x maps 0..width to
    // -1..1, y maps 0..height to 1..-1.
    void Ortho2D(float width, float height, float nearZ, float farZ);
    // Screen perspective: eye-space z = -near maps to depth 0 and z = -far
    // to 1 after the divide by w = -z; (centreX, centreY) is the vanishing
    // point in screen pixels.
    void Persp2D(float width, float height, float nearZ, float farZ, float centreX, float centreY);
    void LookAt(const NPVector3& eye, const NPVector3& target, const NPVector3& up);
    void SetRotationQuat(const NPQuaternion& q);

    // The inverse, or Identity when the determinant is exactly 0.
    NPMatrix4x4 GetInvert() const;
};
