/*
 * Turns a simulated mouse wheel over points of a small window and checks which control scrolls and
 * where it comes to rest. SetUp builds the window afresh for each test, Turn sends the notches and
 * steps the desktop, and the test then reads the panel's scroll value. Within one test the turns
 * build on each other, so each expected value starts from the one before.
 */
#include <gtest/gtest.h>

#include "GUITestSupport.h"
#include "NPGUIScrollPanel.h"
#include "WheelScroll.h"

namespace {

constexpr float kFrame = 0.033f;

// A 200 x 200 scroll panel at (100, 100) holding one 200 x 600 item (the
// vertical maximum is 400), beside a panel that does not scroll.
class WheelScroll : public GUITest
{
protected:
    void SetUp() override
    {
        GUITest::SetUp();
        NPGUIWindow* window = AddWindow(NPMakeOwned<NPGUIWindow>(), 0, 0, 960, 640);
        panel = static_cast<NPGUIScrollPanel*>(window->AddChild(NPGUIControlOwned(new NPGUIScrollPanel()), true));
        Place(*panel, 100, 100, 200, 200);
        NPGUIControl* item = panel->AddChild(NPGUIControlOwned(new NPGUIPanel()), true);
        Place(*item, 0, 0, 200, 600);
        NPGUIControl* still = window->AddChild(NPGUIControlOwned(new NPGUIPanel()), true);
        Place(*still, 400, 100, 100, 100);
        Desktop().Update(0.0f);
    }
    // Turns the wheel over (x, y) and lets the glide run out.
    NPGUIScrollable* Turn(int x, int y, int notches)
    {
        NPGUIScrollable* moved = ScrollUnderPoint(x, y, notches);
        // Thirty frames of 0.033 s are about one second of glide, so the value read after Turn is
        // the resting one.
        for (int i = 0; i < 30; ++i)
            Desktop().Update(kFrame);
        return moved;
    }

    NPGUIScrollPanel* panel = nullptr;
};

TEST_F(WheelScroll, TurningTowardsThePlayerShowsWhatIsBelowAndStopsAtTheEnds)
{
    EXPECT_EQ(Turn(150, 150, -1), panel);
    EXPECT_EQ(panel->GetVScrollValue(), 60) << "one step down";
    // Three more steps of 60 on top of 60 give 240.
    EXPECT_EQ(Turn(150, 150, -3), panel);
    EXPECT_EQ(panel->GetVScrollValue(), 240);
    // 240 + 10 * 60 would be 840, which is held at the maximum of 400.
    EXPECT_EQ(Turn(150, 150, -10), panel);
    EXPECT_EQ(panel->GetVScrollValue(), 400) << "not past the content's end";
    EXPECT_EQ(Turn(150, 150, -1), nullptr) << "nothing more below";
    // Positive notches go back up: 400 - 2 * 60 = 280.
    EXPECT_EQ(Turn(150, 150, 2), panel);
    EXPECT_EQ(panel->GetVScrollValue(), 280);
    EXPECT_EQ(Turn(150, 150, 20), panel);
    EXPECT_EQ(panel->GetVScrollValue(), 0) << "not past the top";
}

TEST_F(WheelScroll, NothingMovesWhereNothingUnderThePointerScrolls)
{
    EXPECT_EQ(Turn(450, 150, -1), nullptr) << "a panel that does not scroll";
    EXPECT_EQ(Turn(700, 500, -1), nullptr) << "the bare window";
    EXPECT_EQ(Turn(150, 150, 0), nullptr) << "no notch turned";
    EXPECT_EQ(panel->GetVScrollValue(), 0);
}

} // namespace
