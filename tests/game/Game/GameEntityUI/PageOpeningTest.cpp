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
#include "NPGUILabel.h"
#include "NoticeManager.h"
#include "PanelCenter.h"
#include "PanelType.h"
#include "WrapperFixture.h"

namespace {

using GameTest::WrapperFixture;
using Lumora::LumoraLoader;

using PageOpening = WrapperFixture;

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

// The notice board opens on the popup notice of the highest priority.
TEST_F(PageOpening, TheBoardShowsTheFirstNoticeByPriority)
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
    Loader().EnterBoard();
    auto* board = Opened<Lumora::BoardUI>(LumoraLoader::Board);
    ASSERT_NE(board, nullptr);
    Lumora::BoardUIImp* page = board->GetPage();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->m_ptitle_Label, nullptr);
    EXPECT_EQ(page->m_ptitle_Label->GetTextA(), "First");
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

} // namespace
