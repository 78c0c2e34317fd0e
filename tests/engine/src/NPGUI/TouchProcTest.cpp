/*
 * Drives the touch processor with raw down, move and rise calls and checks which control gets
 * captured and which mouse events follow. A down that finds the processor idle stores the finger's
 * id and captures the control under the point; moves and rises count only for that id, and the
 * rise frees the processor again. The recording controls write to a shared log, which the tests
 * clear before the part they judge.
 */
#include <gtest/gtest.h>

#include "GUITestSupport.h"

namespace {
using RecPanel = Recording<NPGUIPanel>;
using RecWindow = Recording<NPGUIWindow>;

class TouchProc : public GUITest
{
protected:
    void SetUp() override
    {
        GUITest::SetUp();
        window = AddWindow(NPOwned<RecWindow>(new RecWindow(&log, "window")), 0, 0, 1136, 640);
        button = static_cast<RecPanel*>(window->AddChild(NPGUIControlOwned(new RecPanel(&log, "button")), true));
        Place(*button, 100, 100, 100, 50);
    }
    NPGUITouchProc& Touch() { return *NPGUITouchProc::sInstance; }
    // The same event can be logged by several recorders, so only the desktop's entries count,
    // giving one per event.
    size_t Count(uint32_t id, NPGUIControl* sender)
    {
        size_t n = 0;
        for (const SeenEvent& e : log)
            n += e.id == id && e.sender == sender && e.who == "desktop";
        return n;
    }

    RecWindow* window = nullptr;
    RecPanel* button = nullptr;
};

// Both cases raise MouseRise on the button, since it holds the capture wherever the finger goes.
// The click also needs the release point to be inside: (150, 120) is, (500, 500) is not.
TEST_F(TouchProc, TapRaisesDownRiseAndClickAndReleaseOutsideDoesNotClick)
{
    const struct
    {
        const char* name;
        int riseX, riseY;
        size_t clicks;
    } cases[] = {{"inside", 150, 120, 1}, {"outside", 500, 500, 0}};
    for (const auto& c : cases) {
        log.clear();
        Touch().OnTouchDown(7, 150, 120, 0, 0);
        Touch().OnTouchMove(7, 152, 121, 0, 0);
        Touch().OnTouchRise(7, c.riseX, c.riseY, 0, 0);
        EXPECT_EQ(Count(NPGUIEvent::MouseDown, button), 1u) << c.name;
        EXPECT_EQ(Count(NPGUIEvent::MouseDrag, button), 0u) << c.name << ": under the threshold";
        EXPECT_EQ(Count(NPGUIEvent::MouseRise, button), 1u) << c.name;
        EXPECT_EQ(Count(NPGUIEvent::MouseClick, button), c.clicks) << c.name;
        // Id 0 stands for no touch being tracked.
        EXPECT_EQ(Touch().GetTouch().id, 0) << c.name;
    }
}

// The window sits at (0, 0), so the local point is (310 - 300, 230 - 200) = (10, 30).
TEST_F(TouchProc, LocalPointIsRelativeToTheTarget)
{
    struct LocalRecorder : public NPGUIPanel
    {
        void OnEventMouseDown(NPGUIEventArgs& args) override { local = args.localPoint; }
        NPVector2 local;
    };
    auto* target = static_cast<LocalRecorder*>(window->AddChild(NPGUIControlOwned(new LocalRecorder()), false));
    Place(*target, 300, 200, 50, 50);
    Touch().OnTouchDown(1, 310, 230, 0, 0);
    EXPECT_EQ(target->local, NPVector2(10, 30));
}

TEST_F(TouchProc, OtherFingersAreIgnoredWhileOneIsTracked)
{
    Touch().OnTouchDown(1, 150, 120, 0, 0);
    // Finger 1's own events are dropped here, so the log stays empty only if finger 2 raises none.
    log.clear();
    Touch().OnTouchDown(2, 150, 120, 0, 0);
    Touch().OnTouchMove(2, 400, 400, 0, 0);
    Touch().OnTouchRise(2, 150, 120, 0, 0);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(Desktop().GetCatchCtrl(), button);
    Touch().OnTouchRise(1, 150, 120, 0, 0);
    EXPECT_EQ(Count(NPGUIEvent::MouseClick, button), 1u);
}

TEST_F(TouchProc, ModalWindowLimitsTheSearch)
{
    auto* modal = AddWindow(NPOwned<RecWindow>(new RecWindow(&log, "modal")), 100, 200, 300, 200);
    NPGUIControl* inner = modal->AddChild(NPGUIPanel::NewControl(), true);
    Place(*inner, 20, 20, 50, 50);
    modal->m_bModal = true;
    // The window was already up when it became modal; hiding and showing it again makes it the
    // modal top.
    modal->Hide(false);
    modal->Show(false);
    ASSERT_EQ(Desktop().GetModalTop(), modal);
    Desktop().SetFocusCtrl(nullptr);
    const struct
    {
        int x, y;
        // The modal window covers (100, 200) to (400, 400) and its panel starts at (120, 220). The
        // point (150, 120) is on the button behind, which must not be found.
        NPGUIControl* hit;
    } cases[] = {{150, 120, nullptr}, {130, 230, inner}, {110, 210, modal}};
    for (const auto& c : cases) {
        Touch().OnTouchDown(3, c.x, c.y, 0, 0);
        EXPECT_EQ(Desktop().GetCatchCtrl(), c.hit) << c.x << "," << c.y;
        EXPECT_EQ(Desktop().GetFocusCtrl(), c.hit) << c.x << "," << c.y;
        Touch().OnTouchRise(3, c.x, c.y, 0, 0);
        // Clears the focus so that the next case sees only what its own touch sets.
        Desktop().SetFocusCtrl(nullptr);
    }
}

// The point (2000, 2000) is beyond the 1136 x 640 window, so nothing is captured, yet id 4 is
// stored. Finger 5 is turned away until finger 4 rises, even though it lands on the button.
TEST_F(TouchProc, MissedTouchStillOccupiesTheProcessorUntilItRises)
{
    Touch().OnTouchDown(4, 2000, 2000, 9, 9);
    EXPECT_EQ(Touch().GetTouch().id, 4);
    EXPECT_EQ(Touch().GetTouch().second, NPVector2(9, 9));
    Touch().OnTouchDown(5, 150, 120, 0, 0);
    EXPECT_EQ(Desktop().GetCatchCtrl(), nullptr);
    Touch().OnTouchRise(4, 0, 0, 0, 0);
    Touch().OnTouchDown(5, 150, 120, 0, 0);
    EXPECT_EQ(Desktop().GetCatchCtrl(), button);
}

TEST_F(TouchProc, CaptureDeletedDuringTheGestureGetsNothingMore)
{
    Touch().OnTouchDown(1, 150, 120, 0, 0);
    window->DelChild(button, true);
    // The control is gone, so the pointer is cleared; deleting it has to release the capture as
    // well.
    button = nullptr;
    EXPECT_EQ(Desktop().GetCatchCtrl(), nullptr);
    Touch().OnTouchMove(1, 160, 120, 0, 0);
    Touch().OnTouchRise(1, 160, 120, 0, 0);
    EXPECT_EQ(Touch().GetTouch().id, 0);
}

TEST_F(TouchProc, DisabledProcessorAndIdZeroAreIgnored)
{
    Touch().OnTouchDown(0, 150, 120, 0, 0);
    EXPECT_EQ(Desktop().GetCatchCtrl(), nullptr);
    // A capture set by a message, with no touch down: a move or rise of
    // id 0 is no touch either.
    Desktop().SetCatchCtrl(button);
    // The idle processor also holds id 0, so comparing ids alone would take this for the tracked
    // finger.
    Touch().OnTouchMove(0, 160, 130, 0, 0);
    Touch().OnTouchRise(0, 160, 130, 0, 0);
    EXPECT_EQ(Count(NPGUIEvent::MouseDrag, button), 0u);
    EXPECT_EQ(Count(NPGUIEvent::MouseRise, button), 0u);
    EXPECT_EQ(Touch().GetTouch().position, NPVector2(0, 0)) << "nothing stored";
    // Released first, so a capture found below could come only from the disabled processor.
    Desktop().SetCatchCtrl(nullptr);
    Touch().SetEnabled(false);
    Touch().OnTouchDown(1, 150, 120, 0, 0);
    EXPECT_EQ(Desktop().GetCatchCtrl(), nullptr);
    EXPECT_EQ(Touch().GetTouch().id, 0);
}
} // namespace
