/*
 * Checks a thin layer of float maths helpers: clamped inverse trigonometry, sine and cosine
 * tables, library wrappers, interpolation, and the constants of the vector types. The tests are
 * independent of each other, except that the tables have to be filled by SetupLUT before they are
 * read. Exact comparison is used where the result has no rounding, and a tolerance elsewhere.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "NPMathWrap.h"
#include "NPVector2.h"
#include "NPVector3.h"

TEST(NPMathWrap, InverseTrigClampsOutOfRangeArguments)
{
    struct Case
    {
        float in;
        float asin;
        float acos;
    };
    // Arguments are held to -1..1 first: 1.5 counts as 1, with arcsine PI / 2 and arccosine 0, and
    // -1.5 counts as -1. The 0.5 row shows that values inside the range pass through unchanged.
    const Case cases[] = {
        {1.5f, NPMathWrap::PIHalf, 0.0f},
        {2.0f, NPMathWrap::PIHalf, 0.0f},
        {-1.5f, -NPMathWrap::PIHalf, NPMathWrap::PI},
        {-3.0f, -NPMathWrap::PIHalf, NPMathWrap::PI},
        {0.5f, std::asin(0.5f), std::acos(0.5f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        // The library functions return NaN outside -1..1, and a NaN would spread through any later
        // arithmetic.
        EXPECT_FALSE(std::isnan(NPMathWrap::ASin(c.in)));
        EXPECT_FLOAT_EQ(c.asin, NPMathWrap::ASin(c.in));
        EXPECT_FLOAT_EQ(c.acos, NPMathWrap::ACos(c.in));
    }
    EXPECT_EQ(0.0f, NPMathWrap::ACos(1.5f));
}

TEST(NPMathWrap, TablesHoldHalfDegreeSinesAndCosines)
{
    NPMathWrap::SetupLUT();
    // 720 entries of half a degree cover one turn, so the index is twice the angle: 30 degrees is
    // entry 60, and entry 540 is 270 degrees.
    EXPECT_EQ(720, NPMathWrap::LUT_SIZE);
    EXPECT_FLOAT_EQ(0.0f, NPMathWrap::mSinLUT[0]);
    EXPECT_FLOAT_EQ(1.0f, NPMathWrap::mCosLUT[0]);
    EXPECT_FLOAT_EQ(1.0f, NPMathWrap::mSinLUT[180]);   // 90 degrees
    EXPECT_FLOAT_EQ(-1.0f, NPMathWrap::mCosLUT[360]);  // 180 degrees
    EXPECT_NEAR(0.5f, NPMathWrap::mSinLUT[60], 1e-6f); // 30 degrees
    EXPECT_NEAR(-1.0f, NPMathWrap::mSinLUT[540], 1e-6f);
    // The last entry is 359.5 degrees, not a full turn.
    const float last = 719 * 0.5f / 180.0f * NPMathWrap::PI;
    EXPECT_FLOAT_EQ(std::sin(last), NPMathWrap::mSinLUT[719]);
    EXPECT_FLOAT_EQ(std::cos(last), NPMathWrap::mCosLUT[719]);
}

TEST(NPMathWrap, WrappersFollowTheLibrary)
{
    EXPECT_FLOAT_EQ(3.0f, NPMathWrap::Sqrt(9.0f));
    // A negative argument tells rounding down from truncation: -1.5 goes down to -2, where cutting
    // the fraction would give -1.
    EXPECT_FLOAT_EQ(-2.0f, NPMathWrap::Floor(-1.5f));
    EXPECT_FLOAT_EQ(-1.0f, NPMathWrap::Ceil(-1.5f));
    EXPECT_FLOAT_EQ(1.0f, NPMathWrap::Tan(NPMathWrap::PI / 4));
    EXPECT_FLOAT_EQ(NPMathWrap::PI / 4, NPMathWrap::ATan(1.0f));
    EXPECT_FLOAT_EQ(1.0f, NPMathWrap::Sin(NPMathWrap::PIHalf));
    // PIHalf is a rounded float, so its cosine is tiny but not exactly zero; near zero a relative
    // comparison would be too strict.
    EXPECT_NEAR(0.0f, NPMathWrap::Cos(NPMathWrap::PIHalf), 1e-6f);
}

TEST(NPMathWrap, LerpInterpolatesAndExtrapolatesPerComponent)
{
    const NPVector2 a(1.0f, 2.0f), b(3.0f, 6.0f);
    EXPECT_EQ(a, NPMathWrap::Lerp(a, b, 0.0f));
    EXPECT_EQ(b, NPMathWrap::Lerp(a, b, 1.0f));
    EXPECT_EQ(NPVector2(2.0f, 4.0f), NPMathWrap::Lerp(a, b, 0.5f));
    // The factor is not clamped: at 2, x is 1 + 2 * (3 - 1) = 5; at -1 it is 1 - 2 = -1.
    EXPECT_EQ(NPVector2(5.0f, 10.0f), NPMathWrap::Lerp(a, b, 2.0f));
    EXPECT_EQ(NPVector2(-1.0f, -2.0f), NPMathWrap::Lerp(a, b, -1.0f));

    const NPVector3 c(0.0f, 0.0f, 0.0f), d(2.0f, 4.0f, -8.0f);
    EXPECT_EQ(NPVector3(1.0f, 2.0f, -4.0f), NPMathWrap::Lerp(c, d, 0.5f));

    const NPColor white = NPColor::White, clear = NPColor::Transparent;
    EXPECT_EQ(NPColor(0.5f, 0.5f, 0.5f, 0.5f), NPMathWrap::Lerp(clear, white, 0.5f));
    // Colours are not held to 1 either; a caller that needs displayable values must clamp them
    // itself.
    EXPECT_EQ(NPColor(1.5f, 1.5f, 1.5f, 1.5f), NPMathWrap::Lerp(clear, white, 1.5f));
}

TEST(NPVector, DefaultsAndConstants)
{
    EXPECT_EQ(NPVector2(0.0f, 0.0f), NPVector2());
    EXPECT_EQ(NPVector3(0.0f, 0.0f, 0.0f), NPVector3());
    EXPECT_EQ(NPVector2(0.0f, -1.0f), NPVector2::NegativeUnitY);
    EXPECT_EQ(NPVector2(1.0f, 0.0f), NPVector2::PositiveUnitX);
    EXPECT_EQ(NPVector2(-1.0f, -1.0f), NPVector2::NegativeOne);
    EXPECT_EQ(NPVector3(0.0f, 0.0f, -1.0f), NPVector3::NegativeUnitZ);
    EXPECT_EQ(NPVector3(1.0f, 1.0f, 1.0f), NPVector3::PositiveOne);
    EXPECT_EQ(NPVector3(0.0f, 1.0f, 0.0f), NPVector3::PositiveUnitY);
}
