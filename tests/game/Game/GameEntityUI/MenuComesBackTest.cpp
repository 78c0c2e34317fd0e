#include <gtest/gtest.h>

#include "GameEvents.h"
#include "LumoraLoader.h"
#include "MailHeartUI.h"
#include "NPGUIDesktop.h"
#include "PanelCenter.h"
#include "QAUI.h"
#include "QAUIImp.h"
#include "WrapperFixture.h"

namespace {

using GameTest::WrapperFixture;
using Lumora::LumoraLoader;

using MenuComesBack = WrapperFixture;

// Leaving the heart mailbox brings the main menu back on show, made again
// when the registry no longer held it.
TEST_F(MenuComesBack, LeavingTheHeartMailboxShowsTheMainMenu)
{
    for (bool held : {true, false}) {
        SCOPED_TRACE(held ? "menu held, hidden" : "menu deleted");
        if (held) {
            ASSERT_NE(ShownCaller(Lumora::PT_SPLASH), nullptr);
            Page(Lumora::PT_SPLASH)->SetVisible(false);
        } else {
            Lumora::PanelCenter::self->DelPanel(Lumora::PT_SPLASH);
            NPGUIDesktop::sInstance->ProcGUIMsg();
            ASSERT_EQ(Page(Lumora::PT_SPLASH), nullptr);
        }
        Loader().EnterMailHeart();
        auto* mailbox = Opened<Lumora::MailHeartUI>(LumoraLoader::MAIL_HEART);
        ASSERT_NE(mailbox, nullptr);
        ASSERT_NE(mailbox->GetPage(), nullptr);
        mailbox->Back();
        EXPECT_TRUE(Alive(LumoraLoader::MAIL_HEART).empty());
        NPGUIWindow* menu = Page(Lumora::PT_SPLASH);
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->m_bVisible);
    }
}

// The help opened over a window hides it while it is up and shows it again
// when it closes; the help itself comes on show.
TEST_F(MenuComesBack, TheHelpHidesItsCallingWindowUntilItCloses)
{
    NPGUIWindow* caller = ShownCaller(Lumora::PT_SHOP);
    ASSERT_NE(caller, nullptr);
    Loader().EnterQA(caller, false);
    auto* help = Opened<Lumora::QAUI>(LumoraLoader::QA);
    ASSERT_NE(help, nullptr);
    ASSERT_NE(help->GetPage(), nullptr);
    EXPECT_TRUE(help->GetPage()->m_bVisible);
    EXPECT_FALSE(caller->m_bVisible);
    help->Exit();
    EXPECT_TRUE(caller->m_bVisible);
    EXPECT_TRUE(Alive(LumoraLoader::QA).empty());
    EXPECT_EQ(Page(Lumora::PT_QA), nullptr);
}

// The options page loads the help ahead, hidden: opened then, it shows.
// Opened to lead back to the main menu, it says so to its page; it adds no
// page to the registry but its own.
TEST_F(MenuComesBack, TheHelpLoadedAheadShowsAndKnowsItsWayBack)
{
    NPGUIWindow* ahead = Lumora::PanelCenter::self->GetPanel(Lumora::PT_QA, true);
    ASSERT_NE(ahead, nullptr);
    ahead->SetVisible(false);
    const size_t pages = Lumora::PanelCenter::self->GetPanels().size();
    Loader().EnterQA(nullptr, true);
    auto* help = Opened<Lumora::QAUI>(LumoraLoader::QA);
    ASSERT_NE(help, nullptr);
    ASSERT_EQ(help->GetPage(), ahead);
    EXPECT_TRUE(ahead->m_bVisible);
    EXPECT_TRUE(help->GetPage()->IsBackToMenu());
    EXPECT_EQ(Lumora::PanelCenter::self->GetPanels().size(), pages);
}

} // namespace
