#include <cstdio>
#include <string>
#include <vector>

#include <sys/types.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "GUITestSupport.h"
#include "NPGUIClassTable.h"
#include "NPGUILanguage.h"
#include "NPGUIPanel.h"
#include "NPGUITab.h"
#include "NPGUITabPage.h"
#include "NPGUITouchProc.h"
#include "NPGUIToggle.h"
#include "WalkProbe.h"

namespace {

// A window "Menu" at (50, 60) holding the tab "Modes" at (20, 30): two
// pages, "QuickPage" shown, whose toggles (100 x 40, 10 apart) the tab
// draws along its top edge: the second's reads "Endless".
class WalkProbeTab : public GUITest
{
protected:
    void SetUp() override
    {
        GUITest::SetUp();
        NPGUIClassTable::RegisterFactories();
        NPGUIToggle proto;
        proto.SetName("ModeToggle");
        PlaceControl(proto, 0, 0, 100, 40);
        ASSERT_NE(proto.AddTemplate(), nullptr);
        NPGUIWindow* window = AddWindow(NPMakeOwned<NPGUIWindow>(), 50, 60, 600, 400);
        window->SetName("Menu");
        tab = static_cast<NPGUITab*>(window->AddChild(NPGUITab::NewControl(), true));
        Place(*tab, 20, 30, 400, 300);
        tab->SetName("Modes");
        tab->m_strToggleTemplate = "ModeToggle";
        tab->m_ToggleGrap = NPGUIUnitVec2::ToUnit(tab->m_bAcceptPTLS, NPVector2(10, 0));
        const char* names[] = {"QuickPage", "EndlessPage"};
        for (int i = 0; i < 2; ++i) {
            pages[i] = static_cast<NPGUITabPage*>(tab->AddChild(NPGUITabPage::NewControl(), true));
            pages[i]->SetName(names[i]);
            pages[i]->SetVisible(i == 0);
        }
        pages[1]->m_strToggleText = L"Endless";
        tab->PerformLayout();
        Desktop().Update(0.0f);
        out = std::tmpfile();
        ASSERT_NE(out, nullptr);
    }
    void TearDown() override
    {
        if (out != nullptr)
            std::fclose(out);
        NPGUILanguage::ShutDown();
        NPGUIClassTable::ClearTemplates();
        NPGUIControl::ClearControlFactories();
        GUITest::TearDown();
    }
    // What the probe printed so far.
    // What reached the file, as a walk reading the probe's output sees it.
    std::string Said()
    {
        std::string said;
        char buffer[4096];
        for (off_t at = 0;;) {
            const ssize_t n = ::pread(fileno(out), buffer, sizeof buffer, at);
            if (n <= 0)
                break;
            said.append(buffer, size_t(n));
            at += n;
        }
        return said;
    }
    // A tap at (x, y) passed on as the shell passes touches, between the
    // probe's two looks.
    void Tap(WalkProbe& probe, int x, int y)
    {
        probe.BeforeTouch(0, x, y);
        NPGUITouchProc::sInstance->OnTouchDown(1, x, y, 0, 0);
        probe.AfterTouch(0, x, y);
        probe.BeforeTouch(2, x, y);
        NPGUITouchProc::sInstance->OnTouchRise(1, x, y, 0, 0);
        probe.AfterTouch(2, x, y);
    }

    NPGUITab* tab = nullptr;
    NPGUITabPage* pages[2] = {};
    std::FILE* out = nullptr;
};

TEST_F(WalkProbeTab, TogglesAreToldByTheirPagesAndTheirTapsNameThePage)
{
    WalkProbe probe(out);
    probe.Frame(0);
    const std::string said = Said();
    // The tab sits at (70, 90) on the desktop; the toggles on its top edge.
    EXPECT_NE(said.find("probe: control QuickPage 70 90 170 130\n"), std::string::npos) << said;
    EXPECT_NE(said.find("probe: control EndlessPage 180 90 280 130 text\n"), std::string::npos) << said;

    // A tap on the second toggle shows its page, and the touch lines name
    // that page after the tab; a tap on the tab beside the toggles names
    // the tab alone.
    Tap(probe, 230, 110);
    EXPECT_TRUE(pages[1]->m_bVisible);
    EXPECT_FALSE(pages[0]->m_bVisible);
    Tap(probe, 400, 110);
    const std::string touches = Said();
    EXPECT_NE(touches.find("probe: touch down 230 110 on Menu/Modes/EndlessPage\n"), std::string::npos) << touches;
    EXPECT_NE(touches.find("probe: touch up 230 110 on Menu/Modes/EndlessPage\n"), std::string::npos) << touches;
    EXPECT_NE(touches.find("probe: touch up 400 110 on Menu/Modes\n"), std::string::npos) << touches;
}

// The screen as composed is told with every look: a fault as a "composed"
// line naming the control by its holders, "gone" once mended. What runs
// out of its box on purpose is no fault: the notice strip's text running
// through its strip (on the main menu and on the item selection) and the
// questions scrolling through the Q&A page. The frame count is told after
// its frame's look, so a walk reading it has the look's lines.
TEST_F(WalkProbeTab, ComposedFaultsAreToldAndGoneOnceMended)
{
    const std::vector<std::vector<const char*>> onPurpose = {
        {"ItemSelection", "topTips_Panel", "toptips_Label"},
        {"Q&A", "Q&A_Panel", "Q&A_ScrollPanel", "Q&A_Panel", "Number_Label"},
        {"Q&A", "Q&A_Panel", "Q&A_ScrollPanel", "Q&A_Panel", "Tittle_Label"},
        {"Q&A", "Q&A_Panel", "Q&A_ScrollPanel", "Q&A_Panel", "A_Label"},
        {"MainMenu", "topTips_Panel", "toptips_Label"},
    };
    // Each a window holding boxes one in another, the last running out of
    // the box that holds it.
    NPGUIWindow* menu = nullptr;
    for (const std::vector<const char*>& path : onPurpose) {
        menu = AddWindow(NPMakeOwned<NPGUIWindow>(), 0, 0, 960, 300);
        menu->SetName(path[0]);
        NPGUIControl* holder = menu;
        for (size_t i = 1; i < path.size(); ++i) {
            NPGUIControl* box = holder->AddChild(NPGUIPanel::NewControl(), true);
            if (i + 1 < path.size())
                Place(*box, 0, 0, 300, 52);
            else
                Place(*box, 200, 6, 500, 32);
            box->SetName(path[i]);
            holder = box;
        }
    }
    NPGUIControl* box = menu->AddChild(NPGUIPanel::NewControl(), true);
    Place(*box, 50, 60, 100, 50);
    box->SetName("Box");
    NPGUIControl* spill = box->AddChild(NPGUIPanel::NewControl(), true);
    Place(*spill, 80, 0, 50, 50);
    spill->SetName("Spill");
    Desktop().Update(0.0f);

    WalkProbe probe(out);
    probe.Frame(0);
    const std::string said = Said();
    const std::string fault = "probe: composed inside MainMenu/Box/Spill: 50x50+130+60 runs out of Box 100x50+50+60\n";
    EXPECT_NE(said.find(fault), std::string::npos) << said;
    size_t composed = 0;
    for (size_t at = said.find("probe: composed "); at != std::string::npos; at = said.find("probe: composed ", at + 1))
        ++composed;
    EXPECT_EQ(composed, 1u) << said;

    Place(*spill, 40, 0, 50, 50);
    Desktop().Update(0.0f);
    // The probe looks every tenth frame only: the frames between tell nothing.
    for (long frame = 21; frame < 30; ++frame)
        probe.Frame(frame);
    EXPECT_EQ(Said(), said);
    probe.Frame(30);
    const std::string mended = Said();
    const size_t gone = mended.find("probe: gone " + fault.substr(std::string("probe: ").size()));
    ASSERT_NE(gone, std::string::npos) << mended;
    EXPECT_LT(gone, mended.find("probe: frames 30\n")) << "the count came before its frame's look";
    // Only what changed is told: the lines that stay are not told again.
    EXPECT_EQ(mended.substr(said.size()),
              "probe: gone " + fault.substr(std::string("probe: ").size()) + "probe: frames 30\n");
}

} // namespace
