#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AboutUI.h"
#include "DeploySettings.h"
#include "FlowUI.h"
#include "GMUI.h"
#include "OptionUI.h"
#include "GameFixture.h"
#include "NPGUIButton.h"
#include "NPGUIDesktop.h"
#include "NPGUITouchProc.h"
#include "OptionUIDesign.h"
#include "PanelCenter.h"

namespace {

using GameTest::GameFixture;
using Lumora::LumoraLoader;

// The menu screens the loader opens, with the GUI up: each screen's entity
// binds its real page, and the page's close button takes page and entity
// away again.
class MenuScreens : public GameFixture
{
protected:
    bool WithGui() const override { return true; }
    void SetUp() override
    {
        GameFixture::SetUp();
        DeploySettings::Set("debug.gmConsole", 1);
    }
    void TearDown() override
    {
        DeploySettings::Set("debug.gmConsole", 0);
        GameFixture::TearDown();
    }
    template <class Wrapper>
    Wrapper* Opened(const std::string& name)
    {
        const std::vector<Vezaz::Entity*> alive = Alive(name);
        if (alive.size() != 1)
            return nullptr;
        return dynamic_cast<Wrapper*>(alive.front()->GetComponent(Vezaz::GUIComponent::FAMILY));
    }
    static void Tap(NPGUIControl* control)
    {
        ASSERT_NE(control, nullptr);
        NPGUIDesktop::sInstance->Update(0.0f);
        const NPRect r = control->GetRenderRealRTAbs();
        NPGUITouchProc::sInstance->OnTouchDown(7, (r.left + r.right) / 2, (r.top + r.bottom) / 2, 0, 0);
        NPGUITouchProc::sInstance->OnTouchRise(7, (r.left + r.right) / 2, (r.top + r.bottom) / 2, 0, 0);
    }
    static bool Registered(int type) { return Lumora::PanelCenter::self->GetPanel(type, false) != nullptr; }
};

TEST_F(MenuScreens, AboutOpensWithTheBestScoreAndClosesByItsButton)
{
    Loader().EnterAbout();
    auto* about = Opened<Lumora::AboutUI>(LumoraLoader::ABOUT);
    ASSERT_NE(about, nullptr);
    Lumora::AboutUIImp* page = about->GetPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->m_pScore_Label->GetTextA(), "0");
    Tap(page->m_pCancel_Button);
    EXPECT_TRUE(Alive(LumoraLoader::ABOUT).empty());
    EXPECT_FALSE(Registered(Lumora::PT_ABOUT));
}

TEST_F(MenuScreens, GMConsoleOpensAndClosesByItsButton)
{
    Loader().EnterGM();
    auto* gm = Opened<Lumora::GMUI>(LumoraLoader::GM);
    ASSERT_NE(gm, nullptr);
    ASSERT_NE(gm->GetPage(), nullptr);
    Tap(gm->GetPage()->m_pText_Button);
    EXPECT_TRUE(Alive(LumoraLoader::GM).empty());
    EXPECT_FALSE(Registered(Lumora::PT_GM));
}

// A deployment without the testers' console: the loader makes neither its
// entity nor its page.
TEST_F(MenuScreens, GMConsoleStaysClosedUnlessTheDeploymentAllowsIt)
{
    DeploySettings::Set("debug.gmConsole", 0);
    Loader().EnterGM();
    EXPECT_TRUE(Alive(LumoraLoader::GM).empty());
    EXPECT_FALSE(Registered(Lumora::PT_GM));
}

// The return button plays the content's hide animation; its end closes the
// page.
TEST_F(MenuScreens, TrafficClosesAfterItsHideAnimation)
{
    Loader().EnterFlow();
    auto* flow = Opened<Lumora::FlowUI>(LumoraLoader::FLOW);
    ASSERT_NE(flow, nullptr);
    ASSERT_NE(flow->GetPage(), nullptr);
    Tap(flow->GetPage()->m_preturn_Button);
    for (int frame = 0; frame < 120 && !Alive(LumoraLoader::FLOW).empty(); ++frame) {
        NPGUIDesktop::sInstance->ProcGUIMsg();
        NPGUIDesktop::sInstance->Update(1.0f / 30.0f);
    }
    EXPECT_TRUE(Alive(LumoraLoader::FLOW).empty());
    EXPECT_FALSE(Registered(Lumora::PT_FLOW));
}

// A page opened over a calling window hides it and shows it again when it
// closes.
TEST_F(MenuScreens, OptionsHideTheirCallingWindowUntilTheyClose)
{
    NPGUIWindow* caller = Lumora::PanelCenter::self->GetPanel(Lumora::PT_SHOP, true);
    ASSERT_NE(caller, nullptr);
    caller->SetVisible(true);
    Loader().EnterOption(caller);
    auto* options = Opened<Lumora::OptionUI>(LumoraLoader::OPTION);
    ASSERT_NE(options, nullptr);
    EXPECT_NE(options->GetPage(), nullptr);
    EXPECT_FALSE(caller->m_bVisible);
    options->Back();
    EXPECT_TRUE(caller->m_bVisible);
    EXPECT_TRUE(Alive(LumoraLoader::OPTION).empty());
}

} // namespace
