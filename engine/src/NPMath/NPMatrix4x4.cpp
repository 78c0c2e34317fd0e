/*
 * Builds projection, view and rotation matrices, multiplies and inverts them, and carries
 * rectangles through their 2D part. Ortho2D, Persp2D, LookAt and SetRotationQuat each overwrite
 * all sixteen elements, so transforms are combined with operator* and not by calling these in turn
 * on one matrix.
 */
#include "NPMatrix4x4.h"

#include <algorithm>
#include <limits>

#include "NPQuaternion.h"
#include "NPRect.h"
#include "NPTransform.h"
#include "NPVector3.h"

const NPMatrix4x4 NPMatrix4x4::Zero;
const NPMatrix4x4 NPMatrix4x4::Identity(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                                        0.0f, 0.0f, 1.0f);

NPMatrix4x4 NPMatrix4x4::operator*(const NPMatrix4x4& b) const
{
    // A separate result keeps both operands intact while they are read, so a matrix can be
    // multiplied by itself or assigned its own product.
    NPMatrix4x4 result;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += At(r, k) * b.At(k, c);
            result.At(r, c) = sum;
        }
    }
    return result;
}

NPMatrix4x4 NPMatrix4x4::operator*(NPTransform& transform) const
{
    return *this * transform.GetMatrix();
}

NPRect NPMatrix4x4::operator*(const NPRect& rect) const
{
    // All four corners are needed because a rotation can make any of them the extreme. A quarter
    // turn taking (x, y) to (-y, x) carries the rectangle 0, 0, 10, 20 to left -20, top 0, right
    // 0, bottom 10.
    const float xs[4] = {float(rect.left), float(rect.right), float(rect.left), float(rect.right)};
    const float ys[4] = {float(rect.top), float(rect.top), float(rect.bottom), float(rect.bottom)};
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
    for (int i = 0; i < 4; ++i) {
        const float x = m[0] * xs[i] + m[4] * ys[i] + m[12];
        const float y = m[1] * xs[i] + m[5] * ys[i] + m[13];
        // The first corner seeds the bounds; starting from 0 would pull the origin in, and a span
        // of 10 to 20 would come out as 0 to 20.
        if (i == 0) {
            minX = maxX = x;
            minY = maxY = y;
            continue;
        }
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    // Conversion truncates toward zero, so -0.5 becomes 0, not -1. A bound
    // beyond int (a huge scale read from a damaged file) is held at the
    // nearest end, and a NaN one is 0: converting either is undefined.
    auto bound = [](float v) {
        // The limit is 2 to the power 31, because the largest int32_t has no exact float value.
        if (v >= 2147483648.0f)
            return std::numeric_limits<int32_t>::max();
        if (v <= -2147483648.0f)
            return std::numeric_limits<int32_t>::min();
        return v == v ? static_cast<int32_t>(v) : 0;
    };
    return NPRect(bound(minX), bound(minY), bound(maxX), bound(maxY));
}

bool NPMatrix4x4::operator==(const NPMatrix4x4& o) const
{
    // Exact comparison without tolerance; a NaN element makes a matrix unequal even to itself.
    return std::equal(m, m + 16, o.m);
}

void NPMatrix4x4::Ortho2D(float width, float height, float nearZ, float farZ)
{
    *this = Zero;
    m[0] = 2.0f / width;
    m[5] = -2.0f / height;
    // With m[14], z = -nearZ gives depth -1 and z = -farZ gives 1, unlike the 0 to 1 of Persp2D.
    // nearZ and farZ must differ, and width and height must not be 0.
    m[10] = 2.0f / (nearZ - farZ);
    m[12] = -1.0f;
    m[13] = 1.0f;
    m[14] = (nearZ + farZ) / (nearZ - farZ);
    m[15] = 1.0f;
}

void NPMatrix4x4::Persp2D(float width, float height, float nearZ, float farZ, float centreX, float centreY)
{
    *this = Zero;
    m[0] = 2.0f * nearZ / width;
    // This term is multiplied by z and then divided by w = -z, so it shifts every depth equally on
    // screen. With width 800 and centreX 200 it is 0.5, which puts the eye axis at -0.5, that is
    // pixel 200.
    m[8] = 1.0f - 2.0f * centreX / width;
    m[5] = -2.0f * nearZ / height;
    m[9] = 2.0f * centreY / height - 1.0f;
    // With near 1 and far 3, m[10] and m[14] are both -1.5: z = -1 gives 0 / 1 = 0, and z = -3
    // gives 3 / 3 = 1.
    m[10] = farZ / (nearZ - farZ);
    m[14] = nearZ * farZ / (nearZ - farZ);
    m[11] = -1.0f;
    m[15] = 0.0f;
}

void NPMatrix4x4::LookAt(const NPVector3& eye, const NPVector3& target, const NPVector3& up)
{
    // The z axis points from the target back to the eye, so the view looks along -z, as Persp2D
    // expects.
    const NPVector3 z = (eye - target).Normalized();
    // up need not be perpendicular to the view direction, but must not be parallel to it: the
    // cross product would then be zero and have no direction.
    const NPVector3 x = up.Cross(z).Normalized();
    // Already of unit length, since z and x are perpendicular unit vectors.
    const NPVector3 y = z.Cross(x);
    // The axes go into the rows, which is the inverse of the camera's own rotation.
    m[0] = x.x;
    m[4] = x.y;
    m[8] = x.z;
    m[1] = y.x;
    m[5] = y.y;
    m[9] = y.z;
    m[2] = z.x;
    m[6] = z.y;
    m[10] = z.z;
    // The offset is the eye measured along each axis, negated, so the eye itself maps to the
    // origin.
    m[12] = -x.Dot(eye);
    m[13] = -y.Dot(eye);
    m[14] = -z.Dot(eye);
    m[3] = m[7] = m[11] = 0.0f;
    m[15] = 1.0f;
}

void NPMatrix4x4::SetRotationQuat(const NPQuaternion& q)
{
    q.ToRotationMatrix(*this);
}

NPMatrix4x4 NPMatrix4x4::GetInvert() const
{
    // Cofactor expansion (adjugate over determinant), indexes in storage
    // order; the layout of the cofactors does not depend on it because
    // inv(M^T) = inv(M)^T.
    float inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] -
              m[8] * m[2] * m[5];

    // Reuses four cofactors already worked out, expanding along m[0] to m[3].
    const float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    // Only an exact 0 is caught; a tiny determinant still gives very large elements. The caller
    // cannot tell this Identity from a real inverse.
    if (det == 0.0f)
        return Identity;
    // For a diagonal of 2, 2, 2, 1 the determinant is 8 and inv[0] is 4, giving 0.5.
    const float scale = 1.0f / det;
    NPMatrix4x4 result;
    for (int i = 0; i < 16; ++i)
        result.m[i] = inv[i] * scale;
    return result;
}
