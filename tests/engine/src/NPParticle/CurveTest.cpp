/*
 * Pins down how a curve channel stores its control points and samples them. Points go in through
 * Append(), which keeps them ordered by key, and Sample() picks the segment around the requested
 * position or clamps to an end value. The channel also remembers its last sampled key, so the
 * tests check that changing the points drops that memory.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "NPCurveChannel.h"

namespace {
// Angles are given in degrees and stored as slopes: 45 becomes a tangent of about 1, and the
// default 0 a flat one.
NPCurveControlPoint Point(uint32_t mode, float key, float ret, float enterDeg = 0.0f, float leaveDeg = 0.0f)
{
    NPCurveControlPoint p;
    p.Mode = mode;
    p.Key = key;
    p.Ret = ret;
    p.Enter = std::tan(enterDeg * 3.1415927f / 180.0f);
    p.Leave = std::tan(leaveDeg * 3.1415927f / 180.0f);
    return p;
}

struct SampleCase
{
    const char* name;
    // The mode of the segment's first point, a, selects the interpolation; the step case has mode
    // 2 in a and 0 in b.
    NPCurveControlPoint a, b;
    float x;
    float expected;
};

TEST(CurveChannel, SamplesSegmentsAndClampsOutsideTheKeys)
{
    // In the step case a's value 1 holds at 0.3 and gives way to b's 0 exactly at key 0.5. In the
    // bezier case the slopes are 1 and -1, yet the expected midpoint 0.5 fits a straight rise from
    // 0 to 1, so Enter is read backwards from its key.
    const SampleCase cases[] = {
        {"linear inside", Point(0, 0, 0), Point(0, 1, 1), 0.25f, 0.25f},
        {"before the first key", Point(0, 0, 0), Point(0, 1, 1), -0.5f, 0.0f},
        {"after the last key", Point(0, 0, 0), Point(0, 1, 1), 2.0f, 1.0f},
        {"step inside", Point(2, 0, 1), Point(0, 0.5f, 0), 0.3f, 1.0f},
        {"step at the last key", Point(2, 0, 1), Point(0, 0.5f, 0), 0.5f, 0.0f},
        {"bezier leave 45 enter -45", Point(1, 0, 0, 0, 45), Point(0, 1, 1, -45, 0), 0.5f, 0.5f},
        {"unknown mode", Point(7, 0, 0), Point(0, 1, 1), 0.5f, NPCurveChannel::kBadSegment},
    };
    for (const SampleCase& c : cases) {
        SCOPED_TRACE(c.name);
        NPCurveChannel curve;
        curve.Append(c.a);
        curve.Append(c.b);
        // The tolerance grows with the expected value, since a fixed 1e-6 would be too strict for
        // a large float.
        EXPECT_NEAR(curve.Sample(c.x), c.expected, 1e-6f * std::max(1.0f, std::fabs(c.expected)));
    }
}

TEST(CurveChannel, KeepsKeysSortedWithEqualKeysInAddedOrder)
{
    NPCurveChannel curve;
    curve.Append(Point(0, 1, 10));
    curve.Append(Point(0, 0, 20));
    curve.Append(Point(0, 1, 30));
    // The values tell the points apart: 20 moves to the front because its key is 0, while 10 stays
    // ahead of 30 at the shared key 1.
    ASSERT_EQ(curve.GetPoints().size(), 3u);
    EXPECT_EQ(curve.GetPoints()[0].Ret, 20.0f);
    EXPECT_EQ(curve.GetPoints()[1].Ret, 10.0f);
    EXPECT_EQ(curve.GetPoints()[2].Ret, 30.0f);
    // The zero-length segment between the two keys at 1 is never selected.
    EXPECT_EQ(curve.Sample(1.0f), 30.0f);
}

TEST(CurveChannel, CachesTheLastSampleUntilTheCurveChanges)
{
    NPCurveChannel curve;
    curve.Append(Point(0, 0, 0));
    curve.Append(Point(0, 1, 1));
    EXPECT_FLOAT_EQ(curve.Sample(0.5f), 0.5f);
    EXPECT_EQ(curve.GetLastKey(), 0.5f);
    // The new point lies exactly on the cached key, so a cache left in place would still answer
    // 0.5 instead of 4.
    curve.Append(Point(0, 0.5f, 4));
    // -1 is the remembered key after a reset, both here and after Delete().
    EXPECT_EQ(curve.GetLastKey(), -1.0f);
    EXPECT_FLOAT_EQ(curve.Sample(0.5f), 4.0f);
    curve.Delete();
    EXPECT_TRUE(curve.GetPoints().empty());
    EXPECT_EQ(curve.GetLastKey(), -1.0f);
}

TEST(CurveChannel, EmptyCurvesAndNotANumberGiveAValue)
{
    NPCurveChannel curve;
    EXPECT_EQ(curve.Sample(0.5f), 0.0f);
    curve.Append(Point(0, 0, 3));
    EXPECT_EQ(curve.Sample(0.5f), 3.0f); // a single key is a constant
    curve.Append(Point(0, 1, 5));
    // Comparisons with NaN are false, so no segment can match it by range; the result must be the
    // last key's value, 5.
    EXPECT_EQ(curve.Sample(std::numeric_limits<float>::quiet_NaN()), 5.0f);
}
} // namespace
