/*
 * Tests the scrolling shared by scrollable controls through a scroll panel: its range, dragging,
 * throwing, snapping back, the thumb's place and the saved properties. Touch tests send finger
 * events to the touch processor and move time with the desktop's Update; the layout is settled by
 * an Update as well, so ranges are read after one. Motion is checked by the key frames and values
 * in the vertical controller as well as by the scroll value. Tests of plain arithmetic use a panel
 * without a desktop.
 */
#include <gtest/gtest.h>

#include "GUITestSupport.h"
#include "NPGUIScrollPanel.h"

namespace {
using RecPanel = Recording<NPGUIPanel>;

// Opens the vertical controller to the tests.
class TestScrollPanel : public NPGUIScrollPanel
{
public:
    using NPGUIScrollable::m_vScrollCtrl;
};

constexpr float kFrame = 0.033f; // one key frame of the scroll controllers

// A 200 x 200 scroll panel at (100, 100) holding one 200 x 600 item: the
// vertical maximum is 400.
class Scrollable : public GUITest
{
protected:
    void SetUp() override
    {
        GUITest::SetUp();
        NPGUIWindow* window = AddWindow(NPMakeOwned<NPGUIWindow>(), 0, 0, 1136, 640);
        panel = static_cast<TestScrollPanel*>(window->AddChild(NPGUIControlOwned(new TestScrollPanel()), true));
        Place(*panel, 100, 100, 200, 200);
        item = static_cast<RecPanel*>(panel->AddChild(NPGUIControlOwned(new RecPanel(&log, "item")), true));
        Place(*item, 0, 0, 200, 600);
        // Lays everything out with no time passing. The scroll range comes from this: 600 of
        // content less 200 of view gives 400.
        Desktop().Update(0.0f);
    }
    NPGUITouchProc& Touch() { return *NPGUITouchProc::sInstance; }
    // Counts just the clicks that reached the item, so other recorded events do not matter.
    size_t Clicks()
    {
        size_t n = 0;
        for (const SeenEvent& e : log)
            n += e.id == NPGUIEvent::MouseClick && e.who == "item";
        return n;
    }

    TestScrollPanel* panel = nullptr;
    RecPanel* item = nullptr;
};

TEST_F(Scrollable, PanelContentIsTheExtentOfItsChildrenButNeverSmallerThanTheView)
{
    EXPECT_EQ(panel->GetVScrollMax(), 400);
    EXPECT_EQ(panel->GetHScrollMax(), 0);
    Place(*item, 0, 0, 50, 50);
    // Marks the layout as outdated after the item changed, and the Update that follows works out
    // content size and range again.
    panel->Invalid();
    Desktop().Update(0.0f);
    EXPECT_EQ(panel->GetVScrollMax(), 0) << "children that fit give the view's size";
    EXPECT_EQ(panel->m_ClientSZ.ToReal(panel->m_bAcceptSZLS), NPVector2(200, 200));
    Place(*item, 0, 0, 600, 50);
    panel->Invalid();
    Desktop().Update(0.0f);
    EXPECT_EQ(panel->m_ClientSZ.ToReal(panel->m_bAcceptSZLS), NPVector2(600, 200)) << "a child wider than the view";
    EXPECT_EQ(panel->GetHScrollMax(), 400);
}

TEST_F(Scrollable, SoftAxisDraggedPastZeroFollowsAtHalfSpeedAndSnapsBackIn15Frames)
{
    // The touch lies inside the panel, which covers 100 to 300 both ways. Moving down 20 pixels
    // gives -10, and 40 pixels in total give -20.
    Touch().OnTouchDown(1, 200, 150, 0, 0);
    Touch().OnTouchMove(1, 200, 170, 0, 0);
    EXPECT_EQ(panel->GetVScrollValue(), -10) << "20 pixels down past the top move 10";
    Touch().OnTouchMove(1, 200, 190, 0, 0);
    EXPECT_EQ(panel->GetVScrollValue(), -20);
    EXPECT_EQ(item->GetScrollOffset().y, -20.0f) << "children follow the value";
    Desktop().Update(kFrame);
    EXPECT_EQ(panel->GetVScrollValue(), -20) << "no snap back while the finger is down";

    Touch().OnTouchRise(1, 200, 190, 0, 0);
    // The snap back starts in the first update after the finger is lifted, here with no time
    // passing, so the key values can be read before anything moves.
    Desktop().Update(0.0f);
    ASSERT_TRUE(panel->m_vScrollCtrl->IsPlaying());
    EXPECT_EQ(panel->m_vScrollCtrl->m_keyFrames, (std::vector<uint32_t>{0, 15}));
    EXPECT_EQ(panel->m_vScrollCtrl->m_values, (std::vector<int32_t>{-20, 0}));
    // Sixteen frames for a glide of 15: the spare one makes sure rounding of the frame time cannot
    // leave it just short of the end.
    for (int i = 0; i < 16; ++i)
        Desktop().Update(kFrame);
    EXPECT_EQ(panel->GetVScrollValue(), 0);
    EXPECT_EQ(Clicks(), 0u) << "a drag is no click";
}

// A scroll panel scrolls up and down only: a sideways drag over content
// wider than the view moves nothing sideways.
TEST_F(Scrollable, PanelScrollsOnlyUpAndDown)
{
    // At 600 wide the content leaves 400 pixels beyond the view, so a sideways drag would have
    // room to move if the panel allowed it.
    Place(*item, 0, 0, 600, 600);
    panel->Invalid();
    Desktop().Update(0.0f);
    Touch().OnTouchDown(1, 250, 150, 0, 0);
    Touch().OnTouchMove(1, 200, 150, 0, 0);
    Touch().OnTouchMove(1, 150, 150, 0, 0);
    EXPECT_EQ(panel->GetHScrollValue(), 0);
    EXPECT_EQ(item->GetScrollOffset().x, 0.0f);
    Touch().OnTouchRise(1, 150, 150, 0, 0);
    for (int i = 0; i < 16; ++i)
        Desktop().Update(kFrame);
    EXPECT_EQ(panel->GetHScrollValue(), 0);
}

TEST_F(Scrollable, TouchOnMovingContentClicksNothing)
{
    const struct
    {
        const char* name;
        bool moving;
        size_t clicks;
    } cases[] = {{"moving", true, 0}, {"at rest", false, 1}};
    for (const auto& c : cases) {
        log.clear();
        if (c.moving) {
            // One frame into a glide of 60 the content is surely still moving when the finger
            // comes down.
            panel->SetVScrollValueAnim(300, 60, 0, 400);
            Desktop().Update(kFrame);
        }
        // The value as the finger touches. In both cases it must be the same a frame after
        // release, so the glide does not resume.
        const long before = panel->GetVScrollValue();
        Touch().OnTouchDown(2, 200, 150, 0, 0);
        Touch().OnTouchRise(2, 200, 150, 0, 0);
        EXPECT_EQ(Clicks(), c.clicks) << c.name;
        Desktop().Update(kFrame);
        EXPECT_EQ(panel->GetVScrollValue(), before) << c.name << ": the touch stops the glide";
    }
}

// Moving 10 pixels in 0.05 s is 200 px/s, and half of that throws 100 further: 210 to 310 in 60
// frames. Moving 20 pixels would throw 200, from 220 to 420, which passes the maximum of 400. That
// glide is cut at frame 47, where it stands at 408.
TEST_F(Scrollable, ReleaseThrowsAtHalfTheFingerSpeedAndACutThrowEndsFiveFramesPastTheEnd)
{
    const struct
    {
        const char* name;
        float dy, held;
        std::vector<uint32_t> keys;
        std::vector<int32_t> values;
    } cases[] = {
        {"in range: 200 px/s throws 100", -10, 0.05f, {0, 60}, {210, 310}},
        {"past the end: cut after 42 + 5 frames", -20, 0.05f, {0, 47}, {220, 408}},
        {"a pause before lifting throws nothing", -20, 0.2f, {}, {}},
    };
    for (const auto& c : cases) {
        panel->SetVScrollValue(200);
        Touch().OnTouchDown(3, 200, 250, 0, 0);
        Touch().OnTouchMove(3, 200, 250 + c.dy, 0, 0);
        // The finger rests for this long, and no other time passes during the drag. It sets the
        // speed, and at 0.2 s it counts as a pause.
        Desktop().Update(c.held);
        Touch().OnTouchRise(3, 200, 250 + c.dy, 0, 0);
        EXPECT_EQ(panel->m_vScrollCtrl->m_keyFrames, c.keys) << c.name;
        EXPECT_EQ(panel->m_vScrollCtrl->m_values, c.values) << c.name;
        // Drops the throw, so the next case starts at rest with no keys.
        panel->m_vScrollCtrl->Clear();
    }
}

// A hard axis holds the value within its range at once. With a maximum of -50 the content is
// smaller than the view, and both 10 and -80 end at -50.
TEST(ScrollableValue, HardAxisClampsToTheRangeAndReportsOnlyChanges)
{
    const struct
    {
        int32_t max;
        long set;
        long expected;
    } cases[] = {{400, -5, 0}, {400, 0, 0}, {400, 250, 250}, {400, 500, 400}, {-50, 10, -50}, {-50, -80, -50}};
    for (const auto& c : cases) {
        TestScrollPanel p;
        p.m_bVScrollSoft = false;
        p.m_ClientSZ = NPGUIUnitVec2(0, 0, 0, 200.0f + c.max);
        p.m_RenderSZ = NPGUIUnitVec2(0, 0, 0, 200);
        p.m_bAcceptSZLS = true;
        // Takes the range from the two sizes set above: 200 + max of content less 200 of view.
        p.UpdateScrollRange();
        ASSERT_EQ(p.GetVScrollMax(), c.max);
        p.SetVScrollValue(c.set);
        EXPECT_EQ(p.GetVScrollValue(), c.expected) << c.max << " " << c.set;
    }
}

// A glide may start outside its bounds, for instance at -20 with a lower bound of 0. It must not
// be cut at the start as a throw is cut past the end, so both keys stay at 0 and 15.
TEST(ScrollableGlide, GlideFromOutsideItsBoundsRunsWhole)
{
    const struct
    {
        const char* name;
        long from;
        int32_t target, low, high;
        std::vector<int32_t> values;
    } cases[] = {
        {"to a negative maximum", 10, -50, 0, -50, {10, -50}},
        {"from below the range", -20, 0, 0, 400, {-20, 0}},
    };
    for (const auto& c : cases) {
        TestScrollPanel p;
        p.SetVScrollValue(c.from);
        p.SetVScrollValueAnim(c.target, 15, c.low, c.high);
        EXPECT_EQ(p.m_vScrollCtrl->m_keyFrames, (std::vector<uint32_t>{0, 15})) << c.name;
        EXPECT_EQ(p.m_vScrollCtrl->m_values, c.values) << c.name;
    }
}

// On a track of 100, a maximum of 40 leaves a thumb of 60, so a value of 20 gives 20 to 80.
// Scrolled 30 before the start it shrinks to 30, but not below its minimum of 10. A maximum of 300
// would leave nothing, so the minimum of 20 applies: 80 pixels of travel, half way, gives 40 to
// 60.
TEST(ScrollableThumb, ThumbStaysOnTheTrackAndAZeroMaximumPutsItAtTheStart)
{
    const struct
    {
        const char* name;
        int l, r, m, v, w;
        int start, end;
    } cases[] = {
        {"zero maximum, short track", 0, 10, 0, 0, 20, 0, 20},
        {"zero maximum, overscrolled", 0, 10, 0, -7, 20, 0, 20},
        {"proportional", 0, 100, 300, 150, 20, 40, 60},
        {"pixel per pixel", 0, 100, 40, 20, 10, 20, 80},
        {"overscroll at the start shrinks", 0, 100, 40, -30, 10, 0, 30},
        {"overscroll never below the thumb", 0, 100, 40, -80, 10, 0, 10},
        {"overscroll at the end", 0, 100, 40, 100, 10, 90, 100},
    };
    for (const auto& c : cases) {
        // No case expects -1, so a result that was not written fails.
        int s = -1, e = -1;
        NPGUIScrollable::ThumbSpan(c.l, c.r, c.m, c.v, c.w, s, e);
        EXPECT_EQ(s, c.start) << c.name;
        EXPECT_EQ(e, c.end) << c.name;
    }
}

TEST(ScrollableFile, BinaryPropertiesRoundTripAndEveryTruncationFails)
{
    NPGUIScrollPanel source;
    source.m_bVScrollSoft = false;
    source.m_bHScrollAutoHide = false;
    source.m_VScrollMidFrame = NPGUIFrameRef(3, 9);
    StringStream out;
    source.SaveBinProperty(out);

    StringStream in(out.Bytes());
    NPGUIScrollPanel copy;
    ASSERT_TRUE(copy.LoadBinProperty(in));
    EXPECT_FALSE(copy.m_bVScrollSoft);
    // Left at its default in the source, which shows that the vertical flag was not read into the
    // horizontal one.
    EXPECT_TRUE(copy.m_bHScrollSoft);
    EXPECT_FALSE(copy.m_bHScrollAutoHide);
    // The file travels as its GUID; without loaded frame files only the id
    // can come back.
    EXPECT_EQ(copy.m_VScrollMidFrame.m_uFrameID, 9u);

    // The source turned the soft flag off, so finding it still on proves that a failed load
    // changed nothing, even when the flag itself was in the part that arrived.
    for (size_t n = 0; n < out.Bytes().size(); ++n) {
        StringStream cut(out.Bytes().substr(0, n));
        NPGUIScrollPanel damaged;
        EXPECT_FALSE(damaged.LoadBinProperty(cut)) << n << " bytes";
        EXPECT_TRUE(damaged.m_bVScrollSoft) << "nothing kept from a short stream";
    }
}
} // namespace
