#include <gtest/gtest.h>

#include "App.h"
#include "GUITestSupport.h"
#include "ShellAppListener.h"

namespace {

using RecPanel = Recording<NPGUIPanel>;

class ShellListener : public GUITest
{
protected:
    void SetUp() override
    {
        GUITest::SetUp();
        window = AddWindow(NPOwned<NPGUIWindow>(new NPGUIWindow()), 0, 0, 400, 300);
        button = static_cast<RecPanel*>(window->AddChild(NPGUIControlOwned(new RecPanel(&log, "button")), true));
        Place(*button, 100, 100, 100, 50);
    }
    bool Offer(unsigned short type, short x, short y) { return listener.BeforeProcessInput(type, 7, x, y, 0, 0); }

    ShellAppListener listener;
    NPGUIWindow* window = nullptr;
    RecPanel* button = nullptr;
};

// The GUI sees every touch first; the entities get it too unless a control
// of a page took the focus or a modal window is up.
TEST_F(ShellListener, TouchesReachTheGUIFirstAndAreKeptOnlyWhenAControlHoldsTheFocus)
{
    EXPECT_FALSE(Offer(Vezaz::App::INPUT_DOWN, 900, 600)); // on the bare desktop
    EXPECT_FALSE(Offer(Vezaz::App::INPUT_UP, 900, 600));

    log.clear();
    const bool down = Offer(Vezaz::App::INPUT_DOWN, 150, 120);
    Offer(Vezaz::App::INPUT_UP, 150, 120);
    size_t clicks = 0;
    for (const SeenEvent& e : log)
        clicks += e.who == "button" && e.id == NPGUIEvent::MouseClick;
    EXPECT_EQ(clicks, 1u);
    EXPECT_TRUE(down); // the button took the focus

    Desktop().AddModalWnd(window);
    EXPECT_TRUE(Offer(Vezaz::App::INPUT_DOWN, 900, 600));
    Offer(Vezaz::App::INPUT_UP, 900, 600);
    Desktop().DelModalWnd(window);

    EXPECT_FALSE(Offer(99, 150, 120)); // not a touch phase: left to the entities
}

} // namespace
