/*
 * Checks the values a control derives from its own fields and its ancestors: absolute position,
 * scale, colour, text rectangle, hit testing, alignment and padding. Tests place panels under the
 * desktop, change public fields directly, and call a recalculation or refresh before reading the
 * derived values, because those are cached. Expected numbers are worked out by hand from the
 * placed rectangles.
 */
#include <gtest/gtest.h>

#include "GUITestSupport.h"
#include "NPGUIPanel.h"

namespace {
class ControlGeometry : public GUITest
{
protected:
    // Adds a new panel to `parent` and places it in the parent's coordinates. The parent keeps the
    // control; callers just borrow the pointer.
    NPGUIControl* Child(NPGUIControl& parent, float x, float y, float w, float h)
    {
        NPGUIControl* c = parent.AddChild(NPGUIPanel::NewControl(), true);
        Place(*c, x, y, w, h);
        return c;
    }
};

// The child starts at 100 + 50 = 150 with its centre at 200. Scaled by 2 about the pivot (0.5,
// 0.5), its half size grows from 50 to 100, so the corner moves to 100 and the far edge to 300
// while the centre stays at 200.
TEST_F(ControlGeometry, ScaleAboutThePivotKeepsTheCentreInPlace)
{
    NPGUIControl* parent = Child(Desktop(), 100, 100, 400, 400);
    NPGUIControl* c = Child(*parent, 50, 50, 100, 100);
    EXPECT_EQ(c->GetRenderRealPTAbs(), NPVector2(150, 150));
    c->m_Scale = NPVector2(2, 2);
    c->m_Pivot = NPVector2(0.5f, 0.5f);
    c->RecalcRecur();
    EXPECT_EQ(c->GetRenderRealPTAbs(), NPVector2(100, 100));
    EXPECT_EQ(c->GetRenderRealRTAbs(), NPRect(100, 100, 300, 300));
}

TEST_F(ControlGeometry, DerivedValuesComeFromTheAncestors)
{
    NPGUIControl* parent = Child(Desktop(), 10, 20, 400, 400);
    parent->m_Scale = NPVector2(2, 1);
    parent->m_fAlpha = 0.5f;
    parent->m_Color = NPColor(1, 0.5f, 1, 0.25f); // its own alpha is not used
    NPGUIControl* c = Child(*parent, 5, 5, 10, 10);
    c->m_Color = NPColor(0.5f, 1, 1, 1);
    parent->RecalcRecur();
    EXPECT_EQ(c->GetRenderRealScale(), NPVector2(2, 1));
    // The parent's scale applies to the child's offset: 10 + 5 * 2 = 20 across and 20 + 5 * 1 = 25
    // down.
    EXPECT_EQ(c->GetRenderRealPTAbs(), NPVector2(20, 25));
    // Colours multiply per channel, and the alpha of 0.5 comes from the parent's m_fAlpha, not
    // from the 0.25 in its colour.
    EXPECT_EQ(c->GetRenderRealColor(), NPColor(0.5f, 0.5f, 1, 0.5f));
    c->SetEnable(false);
    const NPColor g = NPColor::Gray;
    // A disabled control uses gray in place of its own colour and is still tinted by the parent.
    // SetEnable updates this without a separate recalculation.
    EXPECT_EQ(c->GetRenderRealColor(), NPColor(g.r, g.g * 0.5f, g.b, 0.5f));
}

TEST_F(ControlGeometry, CachesChangeOnlyAfterRecalc)
{
    NPGUIControl* c = Child(Desktop(), 10, 10, 10, 10);
    EXPECT_EQ(c->GetRenderRealPTAbs(), NPVector2(10, 10));
    // A direct write to the field does not touch the cached position, so the next line still reads
    // the old one.
    c->m_RenderPT = NPGUIUnitVec2::ToUnit(true, NPVector2(30, 30));
    EXPECT_EQ(c->GetRenderRealPTAbs(), NPVector2(10, 10));
    c->Recalc();
    EXPECT_EQ(c->GetRenderRealPTAbs(), NPVector2(30, 30));
    c->SetRenderRealX(40);
    EXPECT_EQ(c->GetRenderRealPTAbs(), NPVector2(40, 30)) << "the setter recalculates";
}

// The clipper covers 100 to 200 and `inside` 110 to 130. The top left edge belongs to a control
// and the far edge does not: 110 and 129.9 hit `inside`, 130 falls to the clipper. The point (255,
// 115) lies on the third panel, but outside its parent, so the desktop is hit.
TEST_F(ControlGeometry, HitTestingFollowsClipRotationAndFlags)
{
    NPGUIControl* clipper = Child(Desktop(), 100, 100, 100, 100);
    NPGUIControl* inside = Child(*clipper, 10, 10, 20, 20);
    Child(*clipper, 150, 10, 20, 20); // beyond the parent: clipped away
    NPGUIControl* desktop = &Desktop();
    const struct
    {
        NPVector2 point;
        NPGUIControl* expected;
    } cases[] = {
        {NPVector2(115, 115), inside},  {NPVector2(110, 110), inside},    {NPVector2(129.9f, 129.9f), inside},
        {NPVector2(130, 115), clipper}, {NPVector2(99.5f, 150), desktop}, {NPVector2(255, 115), desktop},
        {NPVector2(1500, 10), nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Desktop().GetControlAtPosition(c.point), c.expected) << c.point.x << "," << c.point.y;

    // The hit flag and the enabled state take effect at once, and the point then goes to the
    // parent behind.
    inside->m_bAcceptHits = false;
    EXPECT_EQ(Desktop().GetControlAtPosition(NPVector2(115, 115)), clipper) << "passes through";
    inside->m_bAcceptHits = true;
    inside->SetEnable(false);
    EXPECT_EQ(Desktop().GetControlAtPosition(NPVector2(115, 115)), clipper);
    inside->SetEnable(true);
    // The angle is a plain field, so the tree is recalculated before the next hit test.
    clipper->m_Angle = NPVector3(0, 0, 30);
    clipper->RecalcRecur();
    EXPECT_EQ(Desktop().GetControlAtPosition(NPVector2(115, 115)), &Desktop())
        << "nothing inside a rotated control is hit";
}

// For each axis 1 aligns to the near side, 2 to the centre and 3 to the far side; 0 and 7 leave
// the child at (7, 9). Across, the centre is (101 - 50) / 2 = 25.5, not rounded, and the far side
// 101 - 50 = 51. Down, padding leaves 10 to 50, so the results are 10, 10 + (40 - 20) / 2 = 20 and
// 50 - 20 = 30.
TEST_F(ControlGeometry, AlignmentPlacesChildrenInsideThePadding)
{
    NPGUIControl* parent = Child(Desktop(), 0, 0, 101, 60);
    parent->m_ClientPD = NPRect(0, 10, 0, 10);
    const struct
    {
        uint8_t horz, vert;
        float x, y;
    } cases[] = {{1, 1, 0, 10}, {2, 2, 25.5f, 20}, {3, 3, 51, 30}, {0, 0, 7, 9}, {7, 0, 7, 9}};
    for (const auto& c : cases) {
        NPGUIControl* child = Child(*parent, 7, 9, 50, 20);
        child->m_uAlignHorz = c.horz;
        child->m_uAlignVert = c.vert;
        parent->Refresh();
        const NPGUIUnitVec2 pt = child->m_RenderPT;
        // A unit position is a share k plus an offset b, so both parts are resolved to pixels; the
        // test does not care which part alignment writes.
        EXPECT_FLOAT_EQ(pt.x.k * 1136.0f + pt.x.b, c.x) << int(c.horz);
        EXPECT_FLOAT_EQ(pt.y.k * 640.0f + pt.y.b, c.y) << int(c.vert);
        parent->DelChild(child, true);
    }
}

// The coefficients 2 and 3 divide, with the remainder dropped (10 / 3 = 3), while 0 and 4 leave
// the padding as it is.
TEST_F(ControlGeometry, GlobalCoefficientDividesThePadding)
{
    const struct
    {
        uint16_t coef;
        NPRect expected;
    } cases[] = {
        {0, NPRect(10, 10, 10, 10)}, {2, NPRect(5, 5, 5, 5)}, {3, NPRect(3, 3, 3, 3)}, {4, NPRect(10, 10, 10, 10)}};
    for (const auto& c : cases) {
        NPConfig::mGlobalCoef = c.coef;
        NPGUIPanel p;
        p.m_ClientPD = NPRect(10, 10, 10, 10);
        p.ZoomByGlobalCoef();
        EXPECT_EQ(p.m_ClientPD, c.expected) << c.coef;
    }
}

// Padding is taken off before scaling. Left is 10 + 4 * 2 = 18 and right 10 + (100 - 6) * 2 = 198;
// the vertical scale is 1, so top is 20 + 2 = 22 and bottom 20 + 40 - 8 = 52.
TEST_F(ControlGeometry, TextRectangleIsTheScaledPaddedRectangle)
{
    NPGUIControl* c = Child(Desktop(), 10, 20, 100, 40);
    c->m_ClientPD = NPRect(4, 2, 6, 8);
    c->m_Scale = NPVector2(2, 1);
    c->RecalcRecur();
    EXPECT_EQ(c->GetRenderTextRTAbs(), NPRect(18, 22, 198, 52));
}
} // namespace
