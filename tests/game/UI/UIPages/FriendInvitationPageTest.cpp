#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FriendInvitationUIImp.h"
#include "GameHelper.h"
#include "MenuPageFixture.h"
#include "NPConfig.h"
#include "NPGUIButton.h"
#include "NPGUILabel.h"
#include "NPGUIListBoxCol.h"
#include "NPOwned.h"
#include "NPGUIPicture.h"
#include "NPRect.h"
#include "PageText.h"

using Lumora::FriendInvitationUIImp;
using Lumora::FriendItemVisual;

namespace {

class FriendInvitation : public MenuPageFixture
{
protected:
    void SetUp() override
    {
        MenuPageFixture::SetUp();
        page = Open<FriendInvitationUIImp>(Lumora::PT_FRIEND_INVITATION);
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->m_pNPGUIListBoxCol, nullptr);
        page->SetFriends(&friends);
        page->m_pNPGUIListBoxCol->ItemAllocate();
    }
    void TearDown() override
    {
        BoxProbe::CloseAll();
        MenuPageFixture::TearDown();
    }
    FriendItemVisual* Row(uint32_t index) const
    {
        return dynamic_cast<FriendItemVisual*>(page->m_pNPGUIListBoxCol->GetItem(index));
    }
    static void Click(NPGUIControl* control)
    {
        ASSERT_NE(control, nullptr);
        NPGUIEventArgs args(control);
        control->HandleEvent(NPGUIEvent::ButtonClick, args);
    }

    std::vector<Lumora::FriendInvitationData> friends = {{false, "Ana"}, {true, "Ben"}};
    FriendInvitationUIImp* page = nullptr;
};

TEST_P(FriendInvitation, RowsShowTheFriendsAndTheirMarkers)
{
    for (uint32_t i = 0; i < friends.size(); ++i) {
        FriendItemVisual* row = Row(i);
        ASSERT_NE(row, nullptr) << i;
        ASSERT_NE(row->m_pFriendName_Label, nullptr);
        EXPECT_EQ(row->m_pFriendName_Label->GetTextA(), friends[i].name);
        EXPECT_EQ(PageLabelText(row->m_pInvite_Button), "Invite");
        ASSERT_NE(row->m_pInviteMarker_Picture, nullptr);
        EXPECT_NE(row->m_pFriendImage_RemotePicture, nullptr);
    }
}

// Cancelling the confirmation leaves the friend uninvited; confirming
// marks the friend, and a second press asks nothing more. The question's
// card stands in the middle of the screen once its opening has ended.
TEST_P(FriendInvitation, InvitingAsksFirstAndHappensOnce)
{
    FriendItemVisual* row = Row(0);
    ASSERT_NE(row, nullptr);
    // Ben, invited already, is offered no more: his row's button takes no
    // press; a row drawing him and then Ana follows whom it draws.
    EXPECT_TRUE(row->m_pInvite_Button->m_bEnable);
    EXPECT_FALSE(Row(1)->m_pInvite_Button->m_bEnable);
    Lumora::FriendItem* ana = row->GetItem();
    row->InitVisual(Row(1)->GetItem());
    EXPECT_FALSE(row->m_pInvite_Button->m_bEnable);
    row->InitVisual(ana);
    EXPECT_TRUE(row->m_pInvite_Button->m_bEnable);
    Click(row->m_pInvite_Button);
    Lumora::MessageBoxUI* box = BoxProbe::Only();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(BoxProbe::Text(box), Lumora::FormatOneString(Lumora::GetTranslation(157), "Ana"));
    Frames(30);
    // The box's card (over the veil that dims the whole page under it).
    ASSERT_NE(box->m_pBG_Picture, nullptr);
    const NPRect r = box->m_pBG_Picture->GetRenderRealRTAbs();
    ASSERT_GT(NPConfig::mGUIDesktop.x, 0.0f);
    EXPECT_GT(r.right - r.left, 200) << "no box drawn";
    EXPECT_LT(r.right - r.left, NPConfig::mGUIDesktop.x) << "the box is the whole screen";
    EXPECT_NEAR((r.left + r.right) / 2.0, NPConfig::mGUIDesktop.x / 2.0, 2.0) << "the box lies at x " << r.left;
    EXPECT_NEAR((r.top + r.bottom) / 2.0, NPConfig::mGUIDesktop.y / 2.0, 2.0) << "the box lies at y " << r.top;
    ASSERT_TRUE(BoxProbe::Press(box, Lumora::MessageBoxUI::RESULT_CLOSE));
    EXPECT_FALSE(friends[0].invited);

    Click(row->m_pInvite_Button);
    ASSERT_TRUE(BoxProbe::Press(Lumora::MessageBoxUI::RESULT_CONFIRM));
    EXPECT_TRUE(friends[0].invited);
    BoxProbe::CloseAll();
    Click(row->m_pInvite_Button);
    EXPECT_EQ(BoxProbe::Only(), nullptr) << "an invited friend is not asked for again";

    Click(Row(1)->m_pInvite_Button);
    EXPECT_EQ(BoxProbe::Only(), nullptr) << "Ben was invited already";
}

// With nobody left to invite the dialog says so instead of staying blank;
// with friends the words go.
TEST_P(FriendInvitation, AnEmptyListSaysThatNobodyWaits)
{
    auto* empty = dynamic_cast<NPGUILabel*>(page->RecChildByName("Empty_Label"));
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->m_bVisible) << "friends are listed";
    std::vector<Lumora::FriendInvitationData> nobody;
    page->SetFriends(&nobody);
    EXPECT_TRUE(empty->m_bVisible);
    EXPECT_EQ(empty->GetTextA(), Lumora::GetTranslation(std::string("invite_none")));
    EXPECT_FALSE(empty->GetTextA().empty());
    page->SetFriends(nullptr);
    EXPECT_TRUE(empty->m_bVisible);
    page->SetFriends(&friends);
    EXPECT_FALSE(empty->m_bVisible);
}

// A row made without its template's controls (a layout missing them)
// still takes a friend, invited or not: it draws nothing and asks nothing
// of the controls it lacks.
TEST_P(FriendInvitation, ARowWithoutItsControlsTakesAFriendAndDrawsNothing)
{
    NPOwned<NPGUIListBoxAdvItem> made = FriendItemVisual::CreateItem();
    auto* row = dynamic_cast<FriendItemVisual*>(made.get());
    ASSERT_NE(row, nullptr);
    for (Lumora::FriendInvitationData& data : friends) {
        SCOPED_TRACE(data.name);
        Lumora::FriendItem item;
        item.data = &data;
        row->InitVisual(&item);
        EXPECT_EQ(row->GetItem(), &item);
        EXPECT_EQ(row->m_pInvite_Button, nullptr);
    }
    row->InitVisual(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Forms, FriendInvitation, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Binary" : "Xml"; });

} // namespace
