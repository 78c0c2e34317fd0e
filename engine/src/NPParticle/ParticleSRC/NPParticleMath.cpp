/*
 * Looks up sine and cosine in half-degree tables and scales packed colours channel by channel.
 * SinH and CosH share HalfDegreeIndex, whose result keeps the angle's sign, so each mirrors a
 * negative index by its own symmetry.
 */
#include <cmath>

#include "NPCommonParticle.h"
#include "NPMathWrap.h"

namespace NPParticleMath {
int HalfDegreeIndex(float degrees)
{
    const float twice = degrees * 2.0f;
    // NaN and angles beyond the int range fail this test and give index 0, since converting them
    // would be undefined.
    if (!(twice > -2147483520.0f && twice < 2147483520.0f))
        return 0;
    return static_cast<int>(twice) % NPMathWrap::LUT_SIZE;
}

float SinH(float degrees)
{
    const int n = HalfDegreeIndex(degrees);
    return n >= 0 ? NPMathWrap::mSinLUT[n] : -NPMathWrap::mSinLUT[-n];
}

float CosH(float degrees)
{
    const int n = HalfDegreeIndex(degrees);
    return NPMathWrap::mCosLUT[n >= 0 ? n : -n];
}

namespace {
uint32_t Channel(uint32_t color, int shift, float factor)
{
    const float k = 1.0f / 255.0f;
    const float byte = static_cast<float>((color >> shift) & 0xFFu);
    const float value = (byte * k * factor) * 255.0f;
    if (!(value > 0.0f)) // also NaN
        return 0;
    if (value >= 255.0f)
        return 255u << shift;
    return static_cast<uint32_t>(value) << shift;
}
} // namespace

uint32_t Tint(uint32_t color, float r, float g, float b, float a)
{
    return Channel(color, 24, a) | Channel(color, 16, r) | Channel(color, 8, g) | Channel(color, 0, b);
}
} // namespace NPParticleMath
