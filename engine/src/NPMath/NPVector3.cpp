/*
 * Defines the constant vectors and the longer operations; Normalized relies on Length, the root of
 * the vector's dot product with itself.
 */
#include "NPVector3.h"

#include "NPMathWrap.h"

const NPVector3 NPVector3::Zero(0.0f, 0.0f, 0.0f);
const NPVector3 NPVector3::PositiveOne(1.0f, 1.0f, 1.0f);
const NPVector3 NPVector3::NegativeOne(-1.0f, -1.0f, -1.0f);
const NPVector3 NPVector3::PositiveUnitX(1.0f, 0.0f, 0.0f);
const NPVector3 NPVector3::PositiveUnitY(0.0f, 1.0f, 0.0f);
const NPVector3 NPVector3::PositiveUnitZ(0.0f, 0.0f, 1.0f);
const NPVector3 NPVector3::NegativeUnitX(-1.0f, 0.0f, 0.0f);
const NPVector3 NPVector3::NegativeUnitY(0.0f, -1.0f, 0.0f);
const NPVector3 NPVector3::NegativeUnitZ(0.0f, 0.0f, -1.0f);

// The operand order sets the sign: X cross Y gives (0, 0, 1), Y cross X gives (0, 0, -1).
NPVector3 NPVector3::Cross(const NPVector3& o) const
{
    return NPVector3(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x);
}

float NPVector3::Length() const
{
    return NPMathWrap::Sqrt(Dot(*this));
}

NPVector3 NPVector3::Normalized() const
{
    const float length = Length();
    // Components near 1e-30f also end here, because their squares underflow to 0.
    if (length == 0.0f)
        return Zero;
    return *this * (1.0f / length);
}
