/*
 * Wraps the C library's float functions and fills the sine and cosine tables, which hold zeros
 * until SetupLUT has run. ASin and ACos limit their argument through ClampUnit; the other wrappers
 * pass it on unchanged, so Sqrt of a negative number is NaN.
 */
#include "NPMathWrap.h"

#include <cmath>

float NPMathWrap::mSinLUT[NPMathWrap::LUT_SIZE];
float NPMathWrap::mCosLUT[NPMathWrap::LUT_SIZE];

void NPMathWrap::SetupLUT()
{
    for (int i = 0; i < LUT_SIZE; ++i) {
        // Entry 180 stands for 90 degrees: 180 * 0.5 / 180 * PI is PI / 2.
        const float angle = static_cast<float>(i) * 0.5f / 180.0f * PI;
        mSinLUT[i] = std::sin(angle);
        mCosLUT[i] = std::cos(angle);
    }
}

float NPMathWrap::Sin(float x)
{
    return std::sin(x);
}
float NPMathWrap::Cos(float x)
{
    return std::cos(x);
}
float NPMathWrap::Tan(float x)
{
    return std::tan(x);
}
float NPMathWrap::ATan(float x)
{
    return std::atan(x);
}
float NPMathWrap::Sqrt(float x)
{
    return std::sqrt(x);
}
float NPMathWrap::Ceil(float x)
{
    return std::ceil(x);
}
float NPMathWrap::Floor(float x)
{
    return std::floor(x);
}

// NaN fails both comparisons and is returned as it is.
static float ClampUnit(float x)
{
    if (x < -1.0f)
        return -1.0f;
    if (x > 1.0f)
        return 1.0f;
    return x;
}

float NPMathWrap::ASin(float x)
{
    return std::asin(ClampUnit(x));
}
float NPMathWrap::ACos(float x)
{
    return std::acos(ClampUnit(x));
}

NPColor NPMathWrap::Lerp(const NPColor& a, const NPColor& b, float t)
{
    return NPColor(a.r + t * (b.r - a.r), a.g + t * (b.g - a.g), a.b + t * (b.b - a.b), a.a + t * (b.a - a.a));
}
