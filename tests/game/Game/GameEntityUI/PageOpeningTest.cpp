#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "BoardUI.h"
#include "BoardUIImp.h"
#include "FlowUI.h"
#include "FriendInvitationUI.h"
#include "FriendListData.h"
#include "LumoraLoader.h"
#include "MailHeartUI.h"
#include "MailHeartUIImp.h"
#include "NPGUIButton.h"
#include "NPGUIEventArgs.h"
#include "NPGUILabel.h"
#include "NPGUITabPage.h"
#include "NoticeManager.h"
#include "OptionUI.h"
#include "PanelCenter.h"
#include "PanelType.h"
#include "PlayerData.h"
#include "QAUI.h"
#include "ShopUI.h"
#include "ShopUIImp.h"
#include "StoreShell.h"
#include "WrapperFixture.h"

namespace {

using GameTest::WrapperFixture;
using Lumora::LumoraLoader;

class PageOpening : public WrapperFixture
{
protected:
    // The notice board opened by its loader: its page, or none (a failure
    // said).
    Lumora::BoardUIImp* OpenBoard()
    {
        Loader().EnterBoard();
        auto* board = Opened<Lumora::BoardUI>(LumoraLoader::Board);
        if (board == nullptr || board->GetPage() == nullptr) {
            ADD_FAILURE() << "the notice board did not open";
            return nullptr;
        }
        return board->GetPage();
    }
};

// A control's place among its parent's children: the lower, the nearer the
// front (controls kept on top aside).
size_t ZIndex(const NPGUIControl* control)
{
    const NPGUIControl* parent = control->GetParent();
    for (size_t i = 0; parent != nullptr && i < parent->GetChildCount(); ++i)
        if (parent->GetChild(i) == control)
            return i;
    return SIZE_MAX;
}

// The notice store's popup list: "Later" (priority 1), then "First"
// (priority 5).
std::vector<CSProto::NoticeEntry>& TwoPopupNotices()
{
    std::vector<CSProto::NoticeEntry>& popups = Lumora::NoticeManager::self->GetPopupNoticeList();
    popups.clear();
    for (const auto& [priority, title] : {std::pair<uint8_t, const char*>{1, "Later"}, {5, "First"}}) {
        CSProto::NoticeEntry notice{};
        notice.ullNoticeID = priority;
        notice.bNoticeType = 1;
        notice.bPriority = priority;
        std::strncpy(notice.szText1, title, sizeof(notice.szText1) - 1);
        std::strncpy(notice.szContent, "text", sizeof(notice.szContent) - 1);
        popups.push_back(notice);
    }
    return popups;
}

// The notice store's call through the shell the game installs opens the
// notice board.
TEST_F(PageOpening, TheNoticeStoresCallOpensTheBoard)
{
    Lumora::StoreShell::Get().EnterNoticeBoard();
    EXPECT_NE(Opened<Lumora::BoardUI>(LumoraLoader::Board), nullptr);
}

// The notice board opens on the popup notice of the highest priority.
TEST_F(PageOpening, TheBoardShowsTheFirstNoticeByPriority)
{
    std::vector<CSProto::NoticeEntry>& popups = TwoPopupNotices();
    Lumora::BoardUIImp* page = OpenBoard();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->m_ptitle_Label, nullptr);
    EXPECT_EQ(page->m_ptitle_Label->GetTextA(), "First");
    popups.clear();
}

// The board's close button moves on to the next notice, and on the last of
// fewer than three it closes the board.
TEST_F(PageOpening, TheBoardClosesOnItsLastNotice)
{
    std::vector<CSProto::NoticeEntry>& popups = TwoPopupNotices();
    Lumora::BoardUIImp* page = OpenBoard();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->m_pOK3_Button, nullptr);
    NPGUIEventArgs close(page->m_pOK3_Button);
    page->OnEventButtonClick(close);
    EXPECT_EQ(page->m_ptitle_Label->GetTextA(), "Later");
    EXPECT_EQ(Alive(LumoraLoader::Board).size(), 1u);
    page->OnEventButtonClick(close);
    EXPECT_TRUE(Alive(LumoraLoader::Board).empty()) << "the board stays after its last notice";
    popups.clear();
}

// Opening the traffic page brings it in front of a window that came up
// since its page was made.
TEST_F(PageOpening, TheTrafficPageComesInFrontOfLaterWindows)
{
    Loader().EnterFlow();
    auto* flow = Opened<Lumora::FlowUI>(LumoraLoader::FLOW);
    ASSERT_NE(flow, nullptr);
    NPGUIWindow* page = flow->GetPage();
    ASSERT_NE(page, nullptr);
    NPGUIWindow* later = ShownCaller(Lumora::PT_SHOP);
    ASSERT_NE(later, nullptr);
    later->BringToFront();
    ASSERT_LT(ZIndex(later), ZIndex(page));
    flow->InitFlowUI();
    EXPECT_LT(ZIndex(page), ZIndex(later));
}

// The invitation list is made anew at each opening: a friend is listed
// once however often the page was filled.
TEST_F(PageOpening, TheInvitationListIsMadeAnewAtEachOpening)
{
    Lumora::FriendListData::FriendInfo* info = Lumora::FriendListData::self->AddFriendIntoList("p1");
    ASSERT_NE(info, nullptr);
    info->base.name = "Ana";
    Loader().EnterFriendInvitation();
    auto* invitation = Opened<Lumora::FriendInvitationUI>(LumoraLoader::FRIEND_INVITATION);
    ASSERT_NE(invitation, nullptr);
    ASSERT_EQ(invitation->GetFriends().size(), 1u);
    invitation->GetFriends()[0].invited = true;
    invitation->InitFriendInvitationUI();
    ASSERT_EQ(invitation->GetFriends().size(), 1u);
    EXPECT_EQ(invitation->GetFriends()[0].name, "Ana");
    EXPECT_FALSE(invitation->GetFriends()[0].invited);
}

// The heart mailbox opens on its hearts with nothing to receive until its
// list has come.
TEST_F(PageOpening, TheHeartMailboxOpensWithNothingToReceive)
{
    Loader().EnterMailHeart();
    auto* mailbox = Opened<Lumora::MailHeartUI>(LumoraLoader::MAIL_HEART);
    ASSERT_NE(mailbox, nullptr);
    Lumora::MailHeartUIImp* page = mailbox->GetPage();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->m_pRecieve_Button, nullptr);
    EXPECT_FALSE(page->m_pRecieve_Button->m_bEnable);
    EXPECT_EQ(page->GetTab(), 0);
    EXPECT_FALSE(page->IsLoaded());
}

// The help lists its seven questions in order, each closed.
TEST_F(PageOpening, TheHelpListsItsQuestionsClosed)
{
    Loader().EnterQA(nullptr, false);
    auto* help = Opened<Lumora::QAUI>(LumoraLoader::QA);
    ASSERT_NE(help, nullptr);
    std::vector<int> indexes;
    for (const Lumora::QAUI::QAData& question : help->GetQuestions()) {
        indexes.push_back(question.index);
        EXPECT_FALSE(question.open) << question.index;
    }
    EXPECT_EQ(indexes, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
}

// Opened on a kind of goods, the shop shows that kind's tab, whichever tab
// its page showed before.
TEST_F(PageOpening, TheShopShowsTheTabOfTheGoodsAskedFor)
{
    auto* ahead = dynamic_cast<Lumora::ShopUIImp*>(Lumora::PanelCenter::self->GetPanel(Lumora::PT_SHOP, true));
    ASSERT_NE(ahead, nullptr);
    ASSERT_NE(ahead->m_pPrice_TabPage3, nullptr);
    ahead->m_pPrice_TabPage3->SetVisible(false);
    Loader().EnterShop(Lumora::ShopUIImp::TYPE_DIAMOND, nullptr);
    auto* shop = Opened<Lumora::ShopUI>(LumoraLoader::SHOP);
    ASSERT_NE(shop, nullptr);
    ASSERT_EQ(shop->GetPage(), ahead);
    EXPECT_TRUE(ahead->m_pPrice_TabPage3->m_bVisible) << "the diamonds' tab";
}

using OptionsLogout = WrapperFixture;

// Logging out from the options logs the player out and closes the options;
// a wrapper of no entity only logs the player out.
TEST_F(OptionsLogout, LogsThePlayerOutAndClosesTheOptions)
{
    Lumora::PlayerData::self->SetLogin(true);
    Loader().EnterOption(nullptr);
    auto* options = Opened<Lumora::OptionUI>(LumoraLoader::OPTION);
    ASSERT_NE(options, nullptr);
    options->Logout();
    EXPECT_FALSE(Lumora::PlayerData::self->IsLogin());
    EXPECT_TRUE(Alive(LumoraLoader::OPTION).empty());

    Lumora::PlayerData::self->SetLogin(true);
    Lumora::OptionUI bare;
    bare.Logout();
    EXPECT_FALSE(Lumora::PlayerData::self->IsLogin());
}

} // namespace
