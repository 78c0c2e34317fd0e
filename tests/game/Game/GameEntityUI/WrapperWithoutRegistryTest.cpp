#include <gtest/gtest.h>

#include "AboutUI.h"
#include "MailHeartUI.h"
#include "NPGUIDesktop.h"
#include "PanelCenter.h"
#include "PanelType.h"
#include "QAUI.h"
#include "TextureManager.h"

namespace {

// Outside the game (no page registry, no texture manager) a menu page's
// wrapper opens bound to no page and leaves without touching one.
TEST(WrapperWithoutRegistry, OpensAndLeavesWithoutAPage)
{
    ASSERT_EQ(Lumora::PanelCenter::self, nullptr);
    ASSERT_EQ(Lumora::TextureManager::self, nullptr);
    Lumora::QAUI help;
    help.OnFinalize();
    EXPECT_EQ(help.GetPage(), nullptr);
    help.InitQAUI(nullptr, true);
    help.Exit();
    Lumora::AboutUI about;
    about.OnFinalize();
    EXPECT_EQ(about.GetPage(), nullptr);
    about.InitAboutUI();
    about.Exit();
}

// With a page registry that cannot make the main menu (no desktop yet, or
// none any more), leaving the heart mailbox brings no menu back and asks
// nothing of the missing one.
TEST(WrapperWithoutRegistry, LeavingTheHeartMailboxWhenNoMenuCanBeMade)
{
    ASSERT_EQ(NPGUIDesktop::sInstance, nullptr);
    Lumora::PanelCenter::Create();
    Lumora::MailHeartUI mailbox;
    mailbox.OnFinalize();
    EXPECT_EQ(mailbox.GetPage(), nullptr);
    mailbox.Back();
    EXPECT_EQ(Lumora::PanelCenter::self->GetPanel(Lumora::PT_SPLASH, false), nullptr);
    Lumora::PanelCenter::Destroy();
}

} // namespace
