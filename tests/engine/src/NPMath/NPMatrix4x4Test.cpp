/*
 * Checks the 4x4 matrix: its memory layout, product order, projections, inverse, view matrix and
 * the bounds of a transformed rectangle, together with the transform that caches such a matrix.
 * Most tests push a point through Apply, which works independently of the class's own operators,
 * and compare the result with values worked out by hand. Vectors are columns, so in a product the
 * right-hand matrix acts first.
 */
#include <gtest/gtest.h>

#include <limits>

#include "NPMathWrap.h"
#include "NPMatrix4x4.h"
#include "NPQuaternion.h"
#include "NPRect.h"
#include "NPTransform.h"
#include "NPVector3.h"

namespace {
// p' = M * p for a point with w = 1; returns (x, y, z) after the divide by w.
NPVector3 Apply(const NPMatrix4x4& m, float x, float y, float z)
{
    // Because w is 1, column 3 is simply added: that is where a translation sits.
    const float rx = m.At(0, 0) * x + m.At(0, 1) * y + m.At(0, 2) * z + m.At(0, 3);
    const float ry = m.At(1, 0) * x + m.At(1, 1) * y + m.At(1, 2) * z + m.At(1, 3);
    const float rz = m.At(2, 0) * x + m.At(2, 1) * y + m.At(2, 2) * z + m.At(2, 3);
    const float rw = m.At(3, 0) * x + m.At(3, 1) * y + m.At(3, 2) * z + m.At(3, 3);
    // For translations, scales and rotations rw is 1 and the division changes nothing. With the
    // Persp2D matrix rw follows the depth: at (0, 0, -10), m[11] = -1 and m[15] = 0 give rw = 10.
    // A point with rw = 0 must not be passed in.
    return NPVector3(rx / rw, ry / rw, rz / rw);
}

NPMatrix4x4 Translation(float x, float y, float z)
{
    NPMatrix4x4 m = NPMatrix4x4::Identity;
    // Elements 12 to 14 are the top three rows of column 3 in column-major order.
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
}

void ExpectNear(const NPMatrix4x4& expected, const NPMatrix4x4& actual, float tolerance = 1e-5f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected.m[i], actual.m[i], tolerance) << "element " << i;
}
} // namespace

TEST(NPMatrix4x4, StorageIsColumnMajor)
{
    NPMatrix4x4 m;
    m.At(1, 3) = 7.0f; // row 1, column 3
    // The index is column * 4 + row: 3 * 4 + 1 = 13.
    EXPECT_EQ(7.0f, m.m[13]);
    EXPECT_EQ(sizeof(float) * 16, sizeof(NPMatrix4x4));
}

TEST(NPMatrix4x4, ProductAppliesRightOperandFirst)
{
    NPMatrix4x4 scale2 = NPMatrix4x4::Identity;
    scale2.m[0] = scale2.m[5] = scale2.m[10] = 2.0f;
    const NPMatrix4x4 move = Translation(1.0f, 0.0f, 0.0f);

    // move * scale: scale first, then move.
    NPVector3 p = Apply(move * scale2, 1.0f, 1.0f, 1.0f);
    // The scale takes (1, 1, 1) to (2, 2, 2), and the move then adds 1 to x.
    EXPECT_EQ(NPVector3(3.0f, 2.0f, 2.0f), p);
    // scale * move: move first, then scale.
    p = Apply(scale2 * move, 1.0f, 1.0f, 1.0f);
    // Here the move gives (2, 1, 1) first, and the scale doubles the shift too, so x is 4 instead
    // of 3.
    EXPECT_EQ(NPVector3(4.0f, 2.0f, 2.0f), p);
    EXPECT_EQ(move, NPMatrix4x4::Identity * move);
}

TEST(NPMatrix4x4, Ortho2DMapsScreenCornersAndDepth)
{
    NPMatrix4x4 m;
    // The screen origin is the top left corner with y growing downwards, so y changes sign: 0 maps
    // to 1 and 640 to -1.
    m.Ortho2D(960.0f, 640.0f, 0.0f, 1000.0f);
    struct Case
    {
        float x, y, z;
        NPVector3 expected;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, NPVector3(-1.0f, 1.0f, -1.0f)},
        {960.0f, 640.0f, 0.0f, NPVector3(1.0f, -1.0f, -1.0f)},
        {480.0f, 320.0f, 500.0f, NPVector3(0.0f, 0.0f, -2.0f)}, // z' = -0.002 z - 1
    };
    for (const Case& c : cases) {
        const NPVector3 p = Apply(m, c.x, c.y, c.z);
        EXPECT_NEAR(c.expected.x, p.x, 1e-6f);
        EXPECT_NEAR(c.expected.y, p.y, 1e-6f);
        EXPECT_NEAR(c.expected.z, p.z, 1e-6f);
    }
    // This row has to stay (0, 0, 0, 1) for w to remain 1; otherwise the projection would no
    // longer be parallel.
    EXPECT_EQ(0.0f, m.m[3]);
    EXPECT_EQ(1.0f, m.m[15]);
}

TEST(NPMatrix4x4, Persp2DMapsNearAndFarToDepthZeroAndOne)
{
    NPMatrix4x4 m;
    m.Persp2D(960.0f, 640.0f, 10.0f, 1000.0f, 480.0f, 320.0f);
    EXPECT_EQ(-1.0f, m.m[11]);
    EXPECT_EQ(0.0f, m.m[15]);
    // Points in front of the eye have negative z, so the near distance of 10 is tested at z = -10.
    // Depth runs from 0 to 1 here, unlike in Ortho2D, where z = 0 gives -1.
    EXPECT_NEAR(0.0f, Apply(m, 0.0f, 0.0f, -10.0f).z, 1e-5f);
    EXPECT_NEAR(1.0f, Apply(m, 0.0f, 0.0f, -1000.0f).z, 1e-5f);
    // With the vanishing point at the screen centre, the axis maps to (0, 0).
    const NPVector3 centre = Apply(m, 0.0f, 0.0f, -500.0f);
    EXPECT_NEAR(0.0f, centre.x, 1e-6f);
    EXPECT_NEAR(0.0f, centre.y, 1e-6f);
    // Elements with the vanishing point off centre.
    m.Persp2D(100.0f, 50.0f, 1.0f, 2.0f, 25.0f, 10.0f);
    EXPECT_FLOAT_EQ(0.5f, m.m[8]);  // 1 - 2 * 25 / 100
    EXPECT_FLOAT_EQ(-0.6f, m.m[9]); // 2 * 10 / 50 - 1
    // 2 / 100 for the width; the height gives -2 / 50 = -0.04, negative because y is turned over.
    EXPECT_FLOAT_EQ(0.02f, m.m[0]);
    EXPECT_FLOAT_EQ(-0.04f, m.m[5]);
}

TEST(NPMatrix4x4, InverseOfTranslationAndSingularMatrix)
{
    ExpectNear(Translation(-3.0f, -4.0f, -5.0f), Translation(3.0f, 4.0f, 5.0f).GetInvert());
    // A matrix without an inverse yields the identity, so a caller cannot tell from the result
    // alone that the inversion failed.
    EXPECT_EQ(NPMatrix4x4::Identity, NPMatrix4x4::Zero.GetInvert());

    NPMatrix4x4 general;
    general.Ortho2D(960.0f, 640.0f, 0.0f, 1000.0f);
    NPQuaternion q;
    // The axis has length 1 (0.36 + 0.64), which matters because FmAxisAngle does not normalise
    // it; another length would not give a pure rotation.
    q.FmAxisAngle(0.0f, 0.6f, 0.8f, 0.7f);
    NPMatrix4x4 rotation;
    rotation.SetRotationQuat(q);
    general = general * rotation * Translation(5.0f, -2.0f, 9.0f);
    // Projection, rotation and translation are combined so that elements outside the diagonal and
    // the last column take part in the inverse too.
    ExpectNear(NPMatrix4x4::Identity, general * general.GetInvert());
}

TEST(NPMatrix4x4, LookAtBuildsViewMatrix)
{
    NPMatrix4x4 m;
    // Looking from z = 10 along the negative z axis with y up needs no rotation, which leaves just
    // the shift by -10.
    m.LookAt(NPVector3(0.0f, 0.0f, 10.0f), NPVector3::Zero, NPVector3::PositiveUnitY);
    ExpectNear(Translation(0.0f, 0.0f, -10.0f), m);
    // A point in front of the eye lands on the negative z axis.
    const NPVector3 p = Apply(m, 0.0f, 0.0f, 0.0f);
    EXPECT_NEAR(-10.0f, p.z, 1e-6f);
}

TEST(NPMatrix4x4, LookAtWithEyeOnTargetHasZeroRotation)
{
    NPMatrix4x4 m = NPMatrix4x4::Identity;
    // With the eye on the target there is no viewing direction. The expected outcome is zeros in
    // the top three rows, translation included, and no NaN from normalising a vector of length
    // zero.
    m.LookAt(NPVector3(1.0f, 2.0f, 3.0f), NPVector3(1.0f, 2.0f, 3.0f), NPVector3::PositiveUnitY);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(0.0f, m.At(r, c)) << r << "," << c;
    EXPECT_EQ(1.0f, m.m[15]);
}

TEST(NPMatrix4x4, RectangleBoundsTruncateTowardZero)
{
    struct Case
    {
        const char* what;
        NPMatrix4x4 matrix;
        NPRect rect;
        NPRect expected;
    };
    NPMatrix4x4 rotate90;
    NPQuaternion q;
    q.FmAxisAngle(0.0f, 0.0f, 1.0f, NPMathWrap::PIHalf);
    rotate90.SetRotationQuat(q);
    NPMatrix4x4 scale = NPMatrix4x4::Identity;
    scale.m[0] = 2.0f;
    scale.m[5] = 0.5f;
    // Each edge loses its fraction toward zero after the transform. Shifted by half a pixel, 0..10
    // becomes -0.5..9.5 and then 0..9, so the rectangle shrinks by one. Scaled by 0.5, -3..3
    // becomes -1.5..1.5 and then -1..1.
    const Case cases[] = {
        {"half-pixel shift", Translation(-0.5f, -0.5f, 0.0f), NPRect(0, 0, 10, 10), NPRect(0, 0, 9, 9)},
        {"whole shift", Translation(5.0f, -3.0f, 0.0f), NPRect(0, 0, 10, 10), NPRect(5, -3, 15, 7)},
        {"shift ignores z", Translation(1.0f, 1.0f, 100.0f), NPRect(0, 0, 10, 10), NPRect(1, 1, 11, 11)},
        {"scale", scale, NPRect(-3, -3, 3, 3), NPRect(-6, -1, 6, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const NPRect r = c.matrix * c.rect;
        EXPECT_EQ(c.expected.left, r.left);
        EXPECT_EQ(c.expected.top, r.top);
        EXPECT_EQ(c.expected.right, r.right);
        EXPECT_EQ(c.expected.bottom, r.bottom);
    }
    // A quarter turn about z lands on (-10, 0, 0, 10); float error in the
    // rotation may leave -9.99.., which truncates toward zero to -9.
    const NPRect turned = rotate90 * NPRect(0, 0, 10, 10);
    EXPECT_GE(turned.left, -10);
    EXPECT_LE(turned.left, -9);
    EXPECT_EQ(0, turned.top);
    EXPECT_EQ(0, turned.right);
    EXPECT_GE(turned.bottom, 9);
    EXPECT_LE(turned.bottom, 10);
}

TEST(NPTransform, MatrixScalesThenRotatesThenTranslatesAndCaches)
{
    NPTransform t;
    t.scale = NPVector3(2.0f, 3.0f, 1.0f);
    t.rotation.FmAxisAngle(0.0f, 0.0f, 1.0f, NPMathWrap::PIHalf);
    t.translation = NPVector3(10.0f, 20.0f, 30.0f);
    // Writing the public fields does not raise the flag; whoever changes one must set it, or
    // GetMatrix keeps returning the old matrix.
    t.dirty = true;
    // (1, 1, 0) scaled -> (2, 3, 0), rotated 90 degrees -> (-3, 2, 0), moved.
    NPVector3 p = Apply(t.GetMatrix(), 1.0f, 1.0f, 0.0f);
    EXPECT_NEAR(7.0f, p.x, 1e-5f);
    EXPECT_NEAR(22.0f, p.y, 1e-5f);
    EXPECT_NEAR(30.0f, p.z, 1e-5f);
    EXPECT_FALSE(t.dirty);

    // Without the flag the cached matrix stays.
    t.translation = NPVector3::Zero;
    EXPECT_NEAR(10.0f, t.GetMatrix().m[12], 1e-6f);
    t.dirty = true;
    // Raising the flag makes the next GetMatrix rebuild, which picks up the translation that was
    // ignored before.
    EXPECT_EQ(0.0f, t.GetMatrix().m[12]);

    // The matrix-times-transform product uses the transform's matrix.
    const NPMatrix4x4 combined = Translation(1.0f, 0.0f, 0.0f) * t;
    EXPECT_EQ((Translation(1.0f, 0.0f, 0.0f) * t.GetMatrix()), combined);
}

TEST(NPMatrix4x4, RectangleBoundsBeyondIntAreHeldAtTheEnds)
{
    NPMatrix4x4 huge = NPMatrix4x4::Identity;
    huge.m[0] = 1e30f;
    huge.m[5] = -1e30f;
    // The corners land near 1e30 in size, far outside int32_t, where a plain conversion from float
    // is undefined in C++. The negative y factor swaps top and bottom, yet top is still the
    // smaller value.
    const NPRect r = huge * NPRect(-1, -1, 1, 1);
    EXPECT_EQ(std::numeric_limits<int32_t>::min(), r.left);
    EXPECT_EQ(std::numeric_limits<int32_t>::min(), r.top);
    EXPECT_EQ(std::numeric_limits<int32_t>::max(), r.right);
    EXPECT_EQ(std::numeric_limits<int32_t>::max(), r.bottom);

    NPMatrix4x4 broken = NPMatrix4x4::Identity;
    broken.m[12] = std::numeric_limits<float>::quiet_NaN();
    // The NaN sits in the x translation, so it reaches left and right, which become 0; the y edges
    // do not depend on it and stay 0 and 10.
    const NPRect n = broken * NPRect(0, 0, 10, 10);
    EXPECT_EQ(0, n.left);
    EXPECT_EQ(0, n.right);
    EXPECT_EQ(0, n.top);
    EXPECT_EQ(10, n.bottom);
}
