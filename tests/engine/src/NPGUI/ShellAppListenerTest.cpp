#include <gtest/gtest.h>

#include "App.h"
#include "Game.h"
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

    // Not a touch phase: the GUI is not fed it, and with nothing holding the
    // focus it is left to the entities.
    Desktop().SetFocusCtrl(nullptr);
    log.clear();
    EXPECT_FALSE(Offer(99, 150, 120));
    EXPECT_TRUE(log.empty());
}

// The listener keeps a touch by the game's own rule: the full-screen panel
// of the game screens lets touches through to the world although it holds
// the focus.
TEST_F(ShellListener, KeepsTouchesByTheGameRule)
{
    struct Case
    {
        const char* focusName;
        bool kept;
    };
    const Case cases[] = {{"StartButton", true}, {Lumora::Game::PASS_THROUGH_PANEL, false}};
    for (const Case& c : cases) {
        button->m_strControl = c.focusName;
        Desktop().SetFocusCtrl(button);
        EXPECT_EQ(Offer(Vezaz::App::INPUT_MOVE, 900, 600), c.kept) << c.focusName;
    }
    Desktop().SetFocusCtrl(nullptr);
}

} // namespace
