/*
 * Builds quaternions from an axis and angle and expands them to matrices; neither step normalises,
 * so only a unit quaternion gives a pure rotation.
 */
#include "NPQuaternion.h"

#include "NPMathWrap.h"
#include "NPMatrix4x4.h"

const NPQuaternion NPQuaternion::Zero(0.0f, 0.0f, 0.0f, 0.0f);
const NPQuaternion NPQuaternion::Identity(1.0f, 0.0f, 0.0f, 0.0f);

void NPQuaternion::ToRotationMatrix(NPMatrix4x4& out) const
{
    float* m = out.m;
    m[0] = 1.0f - 2.0f * y * y - 2.0f * z * z;
    m[4] = 2.0f * x * y - 2.0f * w * z;
    m[8] = 2.0f * x * z + 2.0f * w * y;
    m[1] = 2.0f * x * y + 2.0f * w * z;
    m[5] = 1.0f - 2.0f * x * x - 2.0f * z * z;
    m[9] = 2.0f * y * z - 2.0f * w * x;
    m[2] = 2.0f * x * z - 2.0f * w * y;
    m[6] = 2.0f * y * z + 2.0f * w * x;
    m[10] = 1.0f - 2.0f * x * x - 2.0f * y * y;
    m[3] = m[7] = m[11] = 0.0f;
    m[12] = m[13] = m[14] = 0.0f;
    m[15] = 1.0f;
}

void NPQuaternion::FmAxisAngle(float axisX, float axisY, float axisZ, float angle)
{
    const float half = angle * 0.5f;
    const float s = NPMathWrap::Sin(half);
    // A quarter turn about z gives w and z of about 0.707; ToRotationMatrix then has m[0] near 0
    // and m[1] near 1, turning x onto y.
    w = NPMathWrap::Cos(half);
    x = axisX * s;
    y = axisY * s;
    z = axisZ * s;
}
