/*
 * Draws links between cells on a PairlinkLinkVisual, moves its clock by hand and reads back
 * segment points, alphas, angles and shown lines. A drawn stretch takes segments from a fixed pool
 * of 18, three per stretch by default, and a segment goes back to the pool once its 0.4 s life is
 * over. The system and the random source are set up before OnCreate, and the fixed seed keeps the
 * jitter repeatable from run to run.
 */
#include <gtest/gtest.h>

#include <vector>

#include "PairlinkLinkVisual.h"
#include "RandomGenerator.h"
#include "System.h"

using Lumora::PairlinkLinkVisual;
using Vezaz::Vec2D;

namespace {

class LinkVisualTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Lumora::System::Create();
        Lumora::RandomGenerator::Init(7);
        link.OnCreate(nullptr);
    }
    void TearDown() override { Lumora::System::Destroy(); }

    // Steps whole frames of 1/32 s.
    void Step(int frames)
    {
        // 1/32 is exact in binary, so the times add up without rounding: ten frames are exactly
        // 0.3125 s.
        for (int i = 0; i < frames; ++i)
            link.OnUpdate(1.0f / 32.0f);
    }

    PairlinkLinkVisual link;
};

} // namespace

TEST_F(LinkVisualTest, InnerPointsFollowTheStretchDirection)
{
    struct Case
    {
        Vec2D<int> a, b;
        size_t points; // both ends and the inner points
    } const cases[] = {
        {{1, 1}, {1, 5}, 5}, // vertical 4 cells: 3 inner
        {{5, 2}, {1, 2}, 4}, // horizontal 4 cells: 2 inner, either order
        {{2, 3}, {3, 3}, 2}, // adjacent in a row: none
        {{2, 3}, {2, 4}, 3}, // adjacent in a column: one
    };
    for (const Case& c : cases) {
        // Each case gets its own visual, so the three segments counted are its own and segment 0
        // belongs to this stretch.
        PairlinkLinkVisual fresh;
        fresh.OnCreate(nullptr);
        fresh.DrawPathEx(c.a, c.b);
        ASSERT_EQ(fresh.CountSegmentsInUse(), 3);
        EXPECT_EQ(fresh.GetSegment(0).points.size(), c.points) << c.a.x << "," << c.a.y;
    }
}

TEST_F(LinkVisualTest, EndsStayOnTheCellCentresWhileInnerPointsJitter)
{
    Lumora::PairlinkCellGeometry geometry;
    geometry.offsetX = 100;
    geometry.offsetY = 50;
    geometry.cellWidth = 40;
    geometry.cellHeight = 48;
    link.SetGeometry(geometry);
    link.DrawPathEx({4, 2}, {4, 6});
    const auto& points = link.GetSegment(0).points;
    ASSERT_EQ(points.size(), 5u);
    // A centre is offset plus cell times size: x is 100 + 4 * 40 = 260, y runs from 50 + 2 * 48 =
    // 146 to 50 + 6 * 48 = 338.
    EXPECT_EQ(points.front(), Vec2D<int>(260, 146));
    EXPECT_EQ(points.back(), Vec2D<int>(260, 338));
    for (size_t i = 1; i + 1 < points.size(); ++i) {
        // x by Rand(48 / 4) - 6, y by Rand(40 / 2) - 10 around the even spacing.
        EXPECT_GE(points[i].x, 260 - 6);
        EXPECT_LT(points[i].x, 260 + 6);
        // Five points split the 192 between the ends into four steps of 48, so point 1 sits around
        // 194 and may lie from 184 to 203.
        const int even = 146 + 192 * int(i) / 4;
        EXPECT_GE(points[i].y, even - 10);
        EXPECT_LT(points[i].y, even + 10);
    }
}

// The link flickers while it lives: every four to seven hundredths of a
// second its inner points move again, and its ends stay on the cells.
TEST_F(LinkVisualTest, InnerPointsMoveAgainWhileTheLinkLives)
{
    link.DrawPathEx({1, 1}, {1, 5});
    const PairlinkLinkVisual::LineSegment& segment = link.GetSegment(0);
    // A copy is kept because segment refers to the live points, which the updates change in place.
    const std::vector<Vec2D<int>> drawn = segment.points;
    ASSERT_EQ(drawn.size(), 5u);
    // Three frames outlast the longest wait of 0.07 s, so the points have moved at least once
    // whichever wait was drawn.
    Step(3); // 0.09375 s
    ASSERT_EQ(segment.points.size(), drawn.size());
    EXPECT_EQ(segment.points.front(), drawn.front());
    EXPECT_EQ(segment.points.back(), drawn.back());
    EXPECT_NE(std::vector<Vec2D<int>>(segment.points.begin() + 1, segment.points.end() - 1),
              std::vector<Vec2D<int>>(drawn.begin() + 1, drawn.end() - 1));
}

TEST_F(LinkVisualTest, SegmentFadesFromHalfLifeAndIsFreedAfterIt)
{
    link.DrawPathEx({1, 1}, {3, 1});
    const PairlinkLinkVisual::LineSegment& segment = link.GetSegment(0);
    Step(6); // 0.1875 s
    EXPECT_FLOAT_EQ(segment.alpha, 1.0f);
    EXPECT_FLOAT_EQ(segment.lines[0].GetAlpha(), 1.0f);
    Step(1); // 0.21875 s
    EXPECT_LT(segment.alpha, 1.0f);
    Step(3); // 0.3125 s
    // Alpha falls in a straight line over the second half of the 0.4 s life: here 0.0875 / 0.2 =
    // 0.4375.
    EXPECT_FLOAT_EQ(segment.alpha, (0.4f - 0.3125f) / 0.2f);
    EXPECT_FLOAT_EQ(segment.lines[0].GetAlpha(), segment.alpha);
    Step(2); // 0.375 s
    EXPECT_FALSE(segment.free);
    Step(1); // 0.40625 s
    EXPECT_TRUE(segment.free);
    EXPECT_TRUE(segment.points.empty());
    EXPECT_FALSE(segment.lines[0].IsShown());
    EXPECT_EQ(link.CountSegmentsInUse(), 0);
}

TEST_F(LinkVisualTest, AlphaIsHalfAtThreeTenthsOfASecond)
{
    link.DrawPathEx({1, 1}, {3, 1});
    link.OnUpdate(0.25f);
    link.OnUpdate(0.05f);
    EXPECT_NEAR(link.GetSegment(0).alpha, 0.5f, 1e-5f);
}

TEST_F(LinkVisualTest, FourPointPathsShareTheEighteenSegments)
{
    const std::vector<Vec2D<int>> path = {{1, 1}, {1, 4}, {5, 4}, {5, 2}};
    // Three stretches of three segments each make 9, so a second path fills the pool.
    link.DrawPath(path);
    EXPECT_EQ(link.CountSegmentsInUse(), 9);
    link.DrawPath(path);
    EXPECT_EQ(link.CountSegmentsInUse(), 18);
    link.DrawPath(path); // nothing free: drawn as far as the pool allows
    EXPECT_EQ(link.CountSegmentsInUse(), 18);
}

TEST_F(LinkVisualTest, PerformanceLevelZeroDrawsOneLinePerStretch)
{
    // With this memory level each of the three stretches takes one segment instead of three.
    Lumora::System::self()->SetMemoryLevel(128);
    link.DrawPath({{1, 1}, {1, 4}, {5, 4}, {5, 2}});
    EXPECT_EQ(link.CountSegmentsInUse(), 3);
}

TEST_F(LinkVisualTest, LinesAreTurnedAlongTheirStretch)
{
    Lumora::PairlinkCellGeometry geometry;
    link.SetGeometry(geometry);
    link.DrawPathEx({1, 1}, {2, 1}); // horizontal, no inner points: one straight line
    EXPECT_FLOAT_EQ(link.GetSegment(0).lines[0].GetAngle(), 0.0f);
    EXPECT_TRUE(link.GetSegment(0).lines[0].IsShown());
    EXPECT_FALSE(link.GetSegment(0).lines[1].IsShown());
}

TEST_F(LinkVisualTest, WithoutArtNothingCrashesAndNoGlowIsDrawn)
{
    link.DrawPath({{1, 1}, {1, 2}});
    EXPECT_FALSE(link.GetGlow(0).start.IsShown());
    // 20 frames are 0.625 s, past the 0.4 s life of the segments.
    Step(20);
    EXPECT_EQ(link.CountSegmentsInUse(), 0);
}
