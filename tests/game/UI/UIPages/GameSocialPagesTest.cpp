#include <gtest/gtest.h>

#include "BoxProbe.h"
#include "GameMenuPages.h"
#include "GameSocialPages.h"
#include "MenuPageFixture.h"
#include "MenuPages.h"
#include "MessageBoxUI.h"
#include "NPGUIWindow.h"
#include "PanelCenter.h"
#include "PanelType.h"

namespace {

// The stores ask for pages through the social pages port while the game
// may have no panel centre yet (start-up) or none any more (shutdown): no
// page is then open, none opens, and nothing is asked of the missing centre.
TEST(GameSocialPagesWithoutPanels, NoPageIsOpenAndNoneOpens)
{
    ASSERT_EQ(Lumora::PanelCenter::self, nullptr);
    Lumora::GameSocialPages pages;
    for (int type : {Lumora::PT_SPLASH, Lumora::PT_ITEM_SELECT, Lumora::PT_NONE}) {
        SCOPED_TRACE(type);
        EXPECT_FALSE(pages.IsPageOpen(type));
        pages.OpenPage(type);
        pages.SetPageVisible(type, true);
        EXPECT_FALSE(pages.PreloadPage(type));
        EXPECT_FALSE(pages.IsPageOpen(type));
    }
}

// The menu pages' port is asked by the login and the server's notices,
// which may come with no panel centre: nothing is asked of the missing
// centre, and the start-game tap is not taken.
TEST(GameMenuPagesWithoutPanels, NothingIsShownAndTheStartTapIsNotTaken)
{
    ASSERT_EQ(Lumora::PanelCenter::self, nullptr);
    Lumora::GameMenuPages pages;
    pages.MainMenuToFront();
    pages.MainMenuEndlessToggleAnim();
    pages.MainMenuStartButtonAnim();
    pages.MainMenuInviteReward(2, 3, 1);
    pages.ShowInviteError();
    EXPECT_FALSE(pages.MainMenuStartGameClick());
    EXPECT_TRUE(BoxProbe::Open().empty());
}

// The main menu's port as the game installs it: the invite reward the
// server reports opens its box over the open main menu, and nothing
// while the menu is not open.
using GameMenuPagesPort = MenuPageFixture;

TEST_P(GameMenuPagesPort, InviteRewardBoxOpensOverTheOpenMainMenuOnly)
{
    Lumora::MenuPages::Get().MainMenuInviteReward(2, 3, 1);
    EXPECT_TRUE(BoxProbe::Open().empty()) << "no main menu";
    NPGUIWindow* menu = Lumora::PanelCenter::self->GetPanel(Lumora::PT_SPLASH, true);
    ASSERT_NE(menu, nullptr);
    Lumora::MenuPages::Get().MainMenuInviteReward(2, 3, 1);
    Lumora::MessageBoxUI* box = BoxProbe::Only();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetParent(), menu);
    BoxProbe::CloseAll();
}

INSTANTIATE_TEST_SUITE_P(Forms, GameMenuPagesPort, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Binary" : "Xml"; });

} // namespace
