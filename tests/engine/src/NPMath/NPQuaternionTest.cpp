/*
 * Checks the quaternion's component order, how it is built from an axis and an angle, and the
 * rotation matrix made from it. A positive angle about z turns the x axis toward the y axis.
 */
#include <gtest/gtest.h>

#include "NPMathWrap.h"
#include "NPMatrix4x4.h"
#include "NPQuaternion.h"

TEST(NPQuaternion, ConstantsAndComponentOrder)
{
    EXPECT_EQ(NPQuaternion(1.0f, 0.0f, 0.0f, 0.0f), NPQuaternion::Identity);
    EXPECT_EQ(NPQuaternion(0.0f, 0.0f, 0.0f, 0.0f), NPQuaternion::Zero);
    // The constructor takes w first, then x, y, z; that is why the identity is (1, 0, 0, 0).
    const NPQuaternion q(1.0f, 2.0f, 3.0f, 4.0f);
    EXPECT_EQ(1.0f, q.w);
    EXPECT_EQ(4.0f, q.z);
}

TEST(NPQuaternion, FmAxisAngleKeepsAxisLength)
{
    NPQuaternion q;
    // The half angle is PI / 2: w is its cosine, 0, and z its sine times the axis length, 1 * 2 =
    // 2. Callers who want a rotation must pass an axis of length 1.
    q.FmAxisAngle(0.0f, 0.0f, 2.0f, NPMathWrap::PI);
    EXPECT_NEAR(0.0f, q.w, 1e-6f);
    EXPECT_EQ(0.0f, q.x);
    EXPECT_EQ(0.0f, q.y);
    EXPECT_NEAR(2.0f, q.z, 1e-6f);

    q.FmAxisAngle(1.0f, 0.0f, 0.0f, NPMathWrap::PIHalf);
    EXPECT_NEAR(0.70710678f, q.w, 1e-6f);
    EXPECT_NEAR(0.70710678f, q.x, 1e-6f);
}

TEST(NPQuaternion, RotationMatrixTurnsAboutZ)
{
    NPQuaternion q;
    q.FmAxisAngle(0.0f, 0.0f, 1.0f, NPMathWrap::PIHalf);
    NPMatrix4x4 m = NPMatrix4x4::Zero;
    m.m[12] = 5.0f; // overwritten: no translation in a rotation matrix
    q.ToRotationMatrix(m);
    // x axis to y axis: column 0 is (0, 1, 0).
    EXPECT_NEAR(0.0f, m.m[0], 1e-6f);
    EXPECT_NEAR(1.0f, m.m[1], 1e-6f);
    // Column 1 is (-1, 0, 0): the y axis turns to negative x.
    EXPECT_NEAR(-1.0f, m.m[4], 1e-6f);
    EXPECT_NEAR(0.0f, m.m[5], 1e-6f);
    EXPECT_NEAR(1.0f, m.m[10], 1e-6f);
    EXPECT_EQ(0.0f, m.m[12]);
    EXPECT_EQ(0.0f, m.m[3]);
    EXPECT_EQ(1.0f, m.m[15]);

    NPMatrix4x4 same;
    same.SetRotationQuat(q);
    EXPECT_EQ(m, same);

    NPMatrix4x4 identity;
    identity.SetRotationQuat(NPQuaternion::Identity);
    EXPECT_EQ(NPMatrix4x4::Identity, identity);
}
