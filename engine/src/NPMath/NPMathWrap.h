#pragma once

#include "NPColor.h"

// The engine's float maths: thin wrappers over the C library's
// single-precision functions, and the half-degree sine and cosine tables that
// the particle code reads (entry i holds i half-degrees, 0 to 359.5 degrees).
// Angles are in radians unless a table index is meant.
class NPMathWrap
{
public:
    static constexpr int LUT_SIZE = 720;
    static constexpr float PI = 3.1415927f;
    static constexpr float PIHalf = 1.5707964f;

    static float mSinLUT[LUT_SIZE];
    static float mCosLUT[LUT_SIZE];

    // Fills both tables; the renderer's start-up calls it once.
    static void SetupLUT();

    static float Sin(float x);
    static float Cos(float x);
    static float Tan(float x);
    static float ATan(float x);
    static float Sqrt(float x);
    static float Ceil(float x);
    static float Floor(float x);
    // The argument is clamped to [-1, 1] first, so an argument that rounding
    // pushed just outside the domain never yields NaN.
    static float ASin(float x);
    static float ACos(float x);

    // a + t * (b - a) per component; t outside [0, 1] extrapolates. T needs
    // the value operators +, - and * float (the vectors and layout units have
    // them; the colour has its own overload).
    template <class T>
    static T Lerp(const T& a, const T& b, float t)
    {
        return a + (b - a) * t;
    }
    static NPColor Lerp(const NPColor& a, const NPColor& b, float t);
};
