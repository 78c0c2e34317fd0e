/*
 * Checks how a GUI unit, a ratio k of a reference length plus a pixel offset b, turns into pixels
 * and back. The reference comes from the global desktop size, design size and adapter switch in
 * NPConfig, so the fixture sets these before each test and resets them afterwards.
 */
#include <gtest/gtest.h>

#include "NPConfig.h"
#include "NPGUIUnit.h"

namespace {
class GUIUnit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NPConfig::Reset();
        NPConfig::mGUIDesktop = NPVector2(1136.0f, 640.0f);
        // The design is narrower than the desktop, so that switching adaptation on has an effect
        // on the width.
        NPConfig::mOriDesktop = NPVector2(960.0f, 640.0f);
        NPConfig::mGUIAdapter = 0;
    }
    void TearDown() override { NPConfig::Reset(); }
};

TEST_F(GUIUnit, ToRealConvertsAgainstTheReferenceAndRoundsHalfAwayFromZero)
{
    // Without stretch both axes use the shorter side, so 0.5 gives 320 twice; with stretch x uses
    // 1136 and gives 568. In the last row 0.25 * 1136 + 10 = 294 and -0.25 * 640 - 10 = -170.
    const struct
    {
        NPGUIUnitVec2 unit;
        bool stretch;
        NPVector2 expected;
    } cases[] = {
        {NPGUIUnitVec2(0.5f, 0.0f, 0.5f, 0.0f), false, NPVector2(320.0f, 320.0f)},
        {NPGUIUnitVec2(0.5f, 0.0f, 0.5f, 0.0f), true, NPVector2(568.0f, 320.0f)},
        {NPGUIUnitVec2(0.0f, -2.5f, 0.0f, 2.5f), false, NPVector2(-3.0f, 3.0f)},
        {NPGUIUnitVec2(0.0f, 0.0f, 0.0f, -0.4f), false, NPVector2(0.0f, 0.0f)},
        {NPGUIUnitVec2(0.25f, 10.0f, -0.25f, -10.0f), true, NPVector2(294.0f, -170.0f)},
    };
    for (const auto& c : cases) {
        const NPVector2 v = c.unit.ToReal(c.stretch);
        EXPECT_EQ(v.x, c.expected.x) << c.unit.x.k << " " << c.unit.x.b << " stretch " << c.stretch;
        EXPECT_EQ(v.y, c.expected.y) << c.unit.y.k << " " << c.unit.y.b << " stretch " << c.stretch;
    }
}

TEST_F(GUIUnit, AdaptationFitsTheDesignAspectIntoTheDesktop)
{
    NPConfig::mGUIAdapter = 1;
    // 1136 / 960 > 640 / 640: the width shrinks to 960 and the height stays
    // the shorter side.
    EXPECT_EQ(NPGUIUnitVec2::ReferenceLength(false).x, 640.0f);
    NPConfig::mGUIDesktop = NPVector2(1136.0f, 1000.0f);
    // rx 1.183 < ry 1.5625: the height becomes 640 x 1.183 = 757.3, and the
    // width 1136 is longer.
    EXPECT_NEAR(NPGUIUnitVec2::ReferenceLength(false).x, 757.33f, 0.01f);
    // Stretch uses the whole desktop height even with adaptation on, not the fitted 757.3.
    EXPECT_EQ(NPGUIUnitVec2::ReferenceLength(true).y, 1000.0f);
}

// Without adaptation, or without a whole design size, the reference is the
// desktop's shorter side whatever the design's aspect.
TEST_F(GUIUnit, WithoutAdaptationTheReferenceIsTheDesktopsShorterSide)
{
    // With adaptation on, the first design would fit to a height of 320, so 640 shows that the
    // switch is respected. The second has no width to divide by.
    const struct
    {
        uint32_t adapter;
        NPVector2 design;
    } cases[] = {
        {0, NPVector2(1136.0f, 320.0f)},
        {1, NPVector2(0.0f, 320.0f)},
    };
    for (const auto& c : cases) {
        NPConfig::mGUIAdapter = c.adapter;
        NPConfig::mOriDesktop = c.design;
        const NPVector2 ref = NPGUIUnitVec2::ReferenceLength(false);
        EXPECT_EQ(ref.x, 640.0f) << "adapter " << c.adapter << ", design " << c.design.x << " x " << c.design.y;
        EXPECT_EQ(ref.y, 640.0f) << "adapter " << c.adapter << ", design " << c.design.x << " x " << c.design.y;
    }
}

TEST_F(GUIUnit, ToUnitIsPurelyRelativeAndRoundTrips)
{
    // 284 / 1136 and 160 / 640 are both 0.25, so nothing is left for the offsets.
    const NPGUIUnitVec2 u = NPGUIUnitVec2::ToUnit(true, NPVector2(284.0f, 160.0f));
    EXPECT_FLOAT_EQ(u.x.k, 0.25f);
    EXPECT_EQ(u.x.b, 0.0f);
    EXPECT_FLOAT_EQ(u.y.k, 0.25f);
    EXPECT_EQ(u.y.b, 0.0f);
    const NPVector2 back = u.ToReal(true);
    EXPECT_EQ(back.x, 284.0f);
    EXPECT_EQ(back.y, 160.0f);
}

TEST_F(GUIUnit, ZeroDesktopKeepsPixelsAbsolute)
{
    // No ratio can be formed against a zero length, so the pixels go into b and ToReal returns
    // them as they are.
    NPConfig::mGUIDesktop = NPVector2(0.0f, 0.0f);
    const NPGUIUnitVec2 u = NPGUIUnitVec2::ToUnit(false, NPVector2(12.0f, -7.0f));
    EXPECT_EQ(u.x.b, 12.0f);
    EXPECT_EQ(u.y.b, -7.0f);
    EXPECT_EQ(u.ToReal(false).x, 12.0f);
}
} // namespace
