#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FocusEditUIImp.h"
#include "FocusListData.h"
#include "FriendListData.h"
#include "GameData.h"
#include "GameFocusPages.h"
#include "GameHelper.h"
#include "MenuPageFixture.h"
#include "NPGUIButton.h"
#include "NPGUICheckBox.h"
#include "NPGUIEvent.h"
#include "NPGUIEventArgs.h"
#include "NPGUILabel.h"
#include "NPGUIListBoxCol.h"
#include "NPGUIPictureCondition.h"
#include "SplashUIImp.h"
#include "StringHelper.h"

namespace {

using Lumora::FocusEditUIImp;
using Lumora::FocusListData;
using Lumora::FocusVisual;
using Lumora::FriendListData;

// The GUI draws a parent's earlier children over its later ones: a caption
// shows on a picture only when it is an earlier sibling that lies inside it.
bool DrawnOver(NPGUIControl* label, NPGUIControl* picture)
{
    if (label == nullptr || picture == nullptr || label->GetParent() == nullptr ||
        label->GetParent() != picture->GetParent())
        return false;
    NPGUIControl* parent = label->GetParent();
    for (size_t i = 0; i < parent->GetChildCount(); ++i) {
        if (parent->GetChild(i) == picture)
            return false;
        if (parent->GetChild(i) == label)
            break;
    }
    const NPRect text = label->GetRenderRealRTAbs();
    const NPRect back = picture->GetRenderRealRTAbs();
    return text.left >= back.left && text.right <= back.right && text.top >= back.top && text.bottom <= back.bottom;
}

// The server's side of the followed group: the followed-list form of 206
// answers the group, the ranking form one page of all friends; 225 changes
// the group.
struct EditorServer
{
    std::vector<std::string> followed;
    std::vector<std::string> friends;
    uint8_t state = FocusListData::FOLLOW_EXISTS;
    uint32_t changeResult = 0;
    int listResult = 0; // the followed-list form's result
};

class FocusEditPage : public MenuPageFixture
{
protected:
    void SetUp() override
    {
        MenuPageFixture::SetUp();
        FriendListData::Create();
        FocusListData::Create();
        Lumora::PlayerData::self->SetPlayerID("me");
        Lumora::GameData::self->SetGameMode(1);
        FocusListData::self->SetFocusDataMaxNum(4);
        FocusListData::self->SetFocusDataMinNum(2);
        state = std::make_shared<EditorServer>();
        std::shared_ptr<EditorServer> s = state;
        server.SetScript(FriendListData::CMD_RANK_LIST,
                         [s](const FakeGameServer::Request& request, FakeGameServer::Reply& reply) {
                             const CSProto::GetRankListReq& asked = request.body->stGetRankListReq;
                             CSProto::GetRankListRes& out = reply.body->stGetRankListRes;
                             const bool focus = asked.bValue1 == FriendListData::KIND_FOCUS;
                             const std::vector<std::string>& ids = focus ? s->followed : s->friends;
                             out.bValue1 = focus ? uint8_t(asked.bValue2 - 3) : asked.bValue2;
                             out.bValue3 = asked.bPage;
                             out.bValue4 = asked.bPage;
                             out.wTotalCount = uint16_t(s->friends.size());
                             out.bCount = uint8_t(ids.size());
                             for (size_t i = 0; i < ids.size(); ++i) {
                                 CSProto::CltFriendEntry& e = out.astFriend[i];
                                 std::strncpy(e.szPlayerID, ids[i].c_str(), sizeof(e.szPlayerID) - 1);
                                 e.bHasQuick = 1;
                                 e.stQuick.dwScore = uint32_t(100 - i);
                             }
                             if (focus)
                                 out.nResult = decltype(out.nResult)(s->listResult);
                             out.bValue8 = uint8_t(s->followed.size());
                             out.bValue9 = s->state;
                         });
        server.SetScript(FocusListData::CMD_SET_FOCUS, [s](const FakeGameServer::Request&, FakeGameServer::Reply& r) {
            r.body->stSetFocusGroupMemberRes.value = s->changeResult;
        });
    }
    void TearDown() override
    {
        BoxProbe::CloseAll();
        Lumora::PanelCenter::self->DelPanel(Lumora::PT_FOCUS_EDIT);
        Lumora::PanelCenter::self->DelPanel(Lumora::PT_SPLASH);
        Lumora::PanelCenter::self->DelPanel(Lumora::PT_WAITING);
        NPGUIDesktop::sInstance->ProcGUIMsg();
        FocusListData::Destroy();
        FriendListData::Destroy();
        MenuPageFixture::TearDown();
    }
    static void Frames(int n, float dt = 0.1f)
    {
        for (int i = 0; i < n; ++i) {
            NPGUIDesktop::sInstance->Update(dt);
            NPGUIDesktop::sInstance->ProcGUIMsg();
        }
    }
    // `followed` friends in the group and three more besides.
    void Group(int followed)
    {
        state->followed.clear();
        for (int i = 0; i < followed; ++i)
            state->followed.push_back("F" + std::to_string(i));
        state->friends = state->followed;
        for (int i = 0; i < 3; ++i)
            state->friends.push_back("N" + std::to_string(i));
    }
    // The main menu shown, the server holding a group of two followed
    // friends (room for 2 to 4) and answering the list; null when it never
    // opened.
    Lumora::SplashUIImp* MenuWithTwoFollowed()
    {
        FocusListData::self->Reset();
        FocusListData::self->SetFocusDataMaxNum(4);
        FocusListData::self->SetFocusDataMinNum(2);
        Group(2);
        state->listResult = 0;
        auto* menu = Open<Lumora::SplashUIImp>(Lumora::PT_SPLASH);
        if (menu == nullptr)
            return nullptr;
        menu->InitSplashUI(1);
        Frames(20);
        return menu;
    }
    // The editor opened as the main menu opens it, with its first page of
    // friends drawn.
    FocusEditUIImp* OpenEditor()
    {
        FocusListData::self->EnterFocusEdit(1);
        if (!Pump([] { return FocusListData::self->IsSyncFriendListData(); }))
            return nullptr;
        FocusEditUIImp* page = Open<FocusEditUIImp>(Lumora::PT_FOCUS_EDIT);
        if (page == nullptr)
            return nullptr;
        page->Init();
        Frames(10);
        return page;
    }
    FocusVisual* Row(FocusEditUIImp* page, const std::string& id)
    {
        for (NPGUIListBoxAdvItem* item : page->m_pEdit_ListBoxCol->GetItemPool())
            if (auto* row = dynamic_cast<FocusVisual*>(item))
                if (row->m_strPlayerId == id && row->m_bVisible)
                    return row;
        return nullptr;
    }
    bool WaitingShown() const
    {
        NPGUIWindow* waiting = Lumora::PanelCenter::self->GetPanel(Lumora::PT_WAITING, false);
        return waiting != nullptr && waiting->m_bVisible;
    }

    std::shared_ptr<EditorServer> state;
};

TEST_P(FocusEditPage, LayoutBindsTheEightControlsRowTailAndKeyFrames)
{
    FocusEditUIImp* page = Open<FocusEditUIImp>(Lumora::PT_FOCUS_EDIT);
    ASSERT_NE(page, nullptr);
    for (NPGUIControl* c : std::vector<NPGUIControl*>{page->m_pEPanel, page->m_pCancel_Button, page->m_pCreate_Button,
                                                      page->m_pFinish_Button, page->m_ptitle_Picc, page->m_pTitle_Label,
                                                      page->m_pNum_Label, page->m_pEdit_ListBoxCol})
        EXPECT_NE(c, nullptr);
    ASSERT_NE(page->m_pEdit_ListBoxCol, nullptr);
    EXPECT_NE(page->m_pEdit_ListBoxCol->GetItemTemplate(), nullptr);
    NPGUIListBoxAdvItem* tail = page->m_pEdit_ListBoxCol->GetTailItem();
    ASSERT_NE(tail, nullptr);
    EXPECT_TRUE(PageVisible(tail->RecChildByName("LoadingPanel")));
    EXPECT_FALSE(PageVisible(tail->RecChildByName("UsefulPanel")));
    EXPECT_FALSE(page->m_pEPanel->m_ShowAnimData.IsEmpty());
    EXPECT_FALSE(page->m_pEPanel->m_HideAnimData.IsEmpty());
    EXPECT_TRUE(page->HasBackground());
}

TEST_P(FocusEditPage, TitleButtonsAndCountFollowTheGroup)
{
    const struct
    {
        int followed;
        uint8_t state;
        unsigned long title;
        const char* caption;
        bool create;
    } cases[] = {{0, 0, FocusEditUIImp::TITLE_CREATE, "Follow friends", true},
                 {3, FocusListData::FOLLOW_EXISTS, FocusEditUIImp::TITLE_EDIT, "Followed friends", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.followed);
        Group(c.followed);
        state->state = c.state;
        FocusListData::self->Reset();
        FocusListData::self->SetFocusDataMaxNum(4);
        FocusListData::self->SetFocusDataMinNum(2);
        FocusEditUIImp* page = OpenEditor();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->m_ptitle_Picc->GetIndex(), c.title);
        EXPECT_EQ(PageLabelText(page->m_pTitle_Label), c.caption);
        EXPECT_TRUE(PageVisible(page->m_pTitle_Label));
        EXPECT_TRUE(DrawnOver(page->m_pTitle_Label, page->m_ptitle_Picc));
        EXPECT_EQ(PageVisible(page->m_pCreate_Button), c.create);
        EXPECT_EQ(PageVisible(page->m_pFinish_Button), !c.create);
        EXPECT_EQ(PageLabelText(page->m_pCancel_Button), "Cancel");
        EXPECT_EQ(PageLabelText(c.create ? page->m_pCreate_Button : page->m_pFinish_Button), c.create ? "Create" : "Save");
        EXPECT_EQ(PageLabelText(page->m_pNum_Label), "(" + std::to_string(c.followed) + "/4)");
        Lumora::PanelCenter::self->DelPanel(Lumora::PT_FOCUS_EDIT);
        NPGUIDesktop::sInstance->ProcGUIMsg();
    }
}

TEST_P(FocusEditPage, TappedBoxesChangeTheCountAndARefusedAdditionStaysUnchecked)
{
    Group(3);
    FocusEditUIImp* page = OpenEditor();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(PageLabelText(page->m_pNum_Label), "(3/4)");
    FocusVisual* n0 = Row(page, "N0");
    FocusVisual* n1 = Row(page, "N1");
    FocusVisual* f0 = Row(page, "F0");
    ASSERT_NE(n0, nullptr);
    ASSERT_NE(n1, nullptr);
    ASSERT_NE(f0, nullptr);
    EXPECT_TRUE(f0->m_pConCern_CheckBox->WasChecked());
    EXPECT_FALSE(n0->m_pConCern_CheckBox->WasChecked());

    Tap(n0->m_pConCern_CheckBox);
    EXPECT_TRUE(n0->m_pConCern_CheckBox->WasChecked());
    EXPECT_EQ(PageLabelText(page->m_pNum_Label), "(4/4)");
    // The fifth is refused: the box shows the store's choice at once.
    Tap(n1->m_pConCern_CheckBox);
    EXPECT_FALSE(n1->m_pConCern_CheckBox->WasChecked());
    EXPECT_FALSE(FocusListData::self->IsInEditFocusList("N1"));
    EXPECT_EQ(PageLabelText(page->m_pNum_Label), "(4/4)");
    // Unchecking and checking a followed friend returns to the start.
    Tap(f0->m_pConCern_CheckBox);
    EXPECT_EQ(PageLabelText(page->m_pNum_Label), "(3/4)");
    Tap(f0->m_pConCern_CheckBox);
    EXPECT_EQ(PageLabelText(page->m_pNum_Label), "(4/4)");
    EXPECT_EQ(FocusListData::self->GetEditSet().at("F0"), FocusListData::EDIT_KEPT);
}

TEST_P(FocusEditPage, ASaveBelowTheMinimumOrUnchangedSendsNothing)
{
    Group(2);
    FocusEditUIImp* page = OpenEditor();
    ASSERT_NE(page, nullptr);
    NPGUIButton* save = PageVisible(page->m_pFinish_Button) ? page->m_pFinish_Button : page->m_pCreate_Button;
    Tap(save); // unchanged
    FocusVisual* f1 = Row(page, "F1");
    ASSERT_NE(f1, nullptr);
    Tap(f1->m_pConCern_CheckBox); // one left, below the minimum of two
    EXPECT_EQ(PageLabelText(page->m_pNum_Label), "(1/4)");
    Tap(save);
    PumpFor(100);
    EXPECT_EQ(RequestCount(FocusListData::CMD_SET_FOCUS), 0);
    EXPECT_FALSE(WaitingShown());
}

TEST_P(FocusEditPage, ASavedChangeReloadsTheGroupAndShowsTheFollowedView)
{
    Group(2);
    FocusEditUIImp* page = OpenEditor();
    ASSERT_NE(page, nullptr);
    FocusVisual* n2 = Row(page, "N2");
    ASSERT_NE(n2, nullptr);
    Tap(n2->m_pConCern_CheckBox);
    const int listsBefore = RequestCount(FriendListData::CMD_RANK_LIST);
    Tap(PageVisible(page->m_pFinish_Button) ? page->m_pFinish_Button : page->m_pCreate_Button);
    EXPECT_TRUE(WaitingShown());
    FakeGameServer::Request request;
    ASSERT_TRUE(server.WaitForRequest(FocusListData::CMD_SET_FOCUS, &request));
    const CSProto::SetFocusGroupMemberReq& change = request.body->stSetFocusGroupMemberReq;
    ASSERT_EQ(change.bAddCount, 1);
    EXPECT_STREQ(change.aszAddID[0], "N2");
    EXPECT_EQ(change.bDelCount, 0);
    ASSERT_TRUE(Pump([] { return Lumora::PanelCenter::self->GetPanel(Lumora::PT_FOCUS_EDIT, false) == nullptr ||
                                 !Lumora::PanelCenter::self->GetPanel(Lumora::PT_FOCUS_EDIT, false)->m_bVisible; }));
    EXPECT_GT(RequestCount(FriendListData::CMD_RANK_LIST), listsBefore) << "the group is fetched again";
    NPGUIDesktop::sInstance->ProcGUIMsg();
    EXPECT_EQ(Lumora::PanelCenter::self->GetPanel(Lumora::PT_FOCUS_EDIT, false), nullptr);
    auto* menu = dynamic_cast<Lumora::SplashUIImp*>(Lumora::PanelCenter::self->GetPanel(Lumora::PT_SPLASH, false));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->m_bVisible);
    EXPECT_TRUE(PageVisible(menu->m_pbtn_MainMenu)) << "the followed view";
    EXPECT_FALSE(WaitingShown());
}

// The main menu opens the editor as a pending action of its own; closed
// by its cancel button, the editor hands back a menu whose buttons work.
TEST_P(FocusEditPage, TheMenuIsUsableAgainAfterTheEditorCloses)
{
    Group(2);
    auto* menu = Open<Lumora::SplashUIImp>(Lumora::PT_SPLASH);
    ASSERT_NE(menu, nullptr);
    menu->InitSplashUI(1);
    Frames(20);
    ASSERT_TRUE(menu->m_pStart_Button->m_bEnable);
    FocusListData::self->EnterFocusEdit(1);
    ASSERT_FALSE(menu->m_pStart_Button->m_bEnable) << "the menu is leaving";
    Frames(20);
    auto* page = dynamic_cast<FocusEditUIImp*>(Lumora::PanelCenter::self->GetPanel(Lumora::PT_FOCUS_EDIT, false));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(Pump([] { return FocusListData::self->IsSyncFriendListData(); }));
    Frames(20);
    Tap(page->m_pCancel_Button);
    Frames(30); // the editor's closing animation, then the menu's return
    EXPECT_EQ(Lumora::PanelCenter::self->GetPanel(Lumora::PT_FOCUS_EDIT, false), nullptr);
    EXPECT_TRUE(menu->m_bVisible);
    EXPECT_TRUE(menu->m_pStart_Button->m_bEnable);
    EXPECT_TRUE(menu->m_pLBS_Button->m_bEnable);
}

TEST_P(FocusEditPage, AFailedSaveHidesTheWaitingPageAndTellsThePlayer)
{
    Group(2);
    state->changeResult = 5;
    FocusEditUIImp* page = OpenEditor();
    ASSERT_NE(page, nullptr);
    FocusVisual* n0 = Row(page, "N0");
    ASSERT_NE(n0, nullptr);
    Tap(n0->m_pConCern_CheckBox);
    Tap(PageVisible(page->m_pFinish_Button) ? page->m_pFinish_Button : page->m_pCreate_Button);
    ASSERT_TRUE(Pump([&] { return BoxProbe::Open().size() == 1; }));
    Lumora::MessageBoxUI* box = BoxProbe::Open()[0];
    EXPECT_EQ(BoxProbe::Title(box), "Connection problem");
    EXPECT_EQ(BoxProbe::Text(box), "The connection to the game server was interrupted.");
    EXPECT_FALSE(WaitingShown());
    EXPECT_TRUE(FocusListData::self->IsInEditFocusList("N0")) << "the choice stays for another try";
}

// The main menu's followed button waits for the followed list; when it
// cannot come (refused, or the connection drops) the waiting page goes and
// the player is told, and the next tap asks again.
TEST_P(FocusEditPage, AFollowedListThatFailsEndsTheWaitAndIsAskedAgain)
{
    struct Case
    {
        const char* name;
        bool refused; // else the connection closes on the request
    };
    for (const Case& c : {Case{"refused", true}, Case{"connection closed", false}}) {
        SCOPED_TRACE(c.name);
        auto* menu = MenuWithTwoFollowed();
        ASSERT_NE(menu, nullptr);
        // The followed button as the menu handles its click (it shows only
        // with a ranking on the menu, which this fixture does not load).
        auto tapFollowed = [menu] {
            NPGUIEventArgs args(menu->m_pbtn_Concern);
            menu->OnEventButtonClick(args);
        };
        ASSERT_NE(menu->m_pbtn_Concern, nullptr);
        if (c.refused)
            state->listResult = 5;
        else
            server.CloseOnRequest(FriendListData::CMD_RANK_LIST);
        const int listsBefore = RequestCount(FriendListData::CMD_RANK_LIST);
        tapFollowed();
        EXPECT_TRUE(WaitingShown());
        ASSERT_TRUE(Pump([] { return BoxProbe::Open().size() == 1; })) << "the wait never ended";
        EXPECT_EQ(RequestCount(FriendListData::CMD_RANK_LIST), listsBefore + 1);
        EXPECT_EQ(BoxProbe::Title(BoxProbe::Open()[0]),
                  Lumora::GetTranslation(FocusEditUIImp::TEXT_SAVE_FAILED_TITLE));
        EXPECT_FALSE(WaitingShown());
        BoxProbe::CloseAll();
        server.CloseOnRequest(FriendListData::CMD_RANK_LIST, false);
        if (!c.refused)
            continue; // the reconnection is the connection layer's
        // Answered this time: the group has its minimum, so the followed view.
        state->listResult = 0;
        Frames(5);
        tapFollowed();
        ASSERT_TRUE(Pump([&] { return PageVisible(menu->m_pbtn_MainMenu) && !WaitingShown(); }))
            << "a second tap must ask again";
        EXPECT_EQ(RequestCount(FriendListData::CMD_RANK_LIST), listsBefore + 2);
        EXPECT_TRUE(BoxProbe::Open().empty());
    }
}

// A closed information card leaves no mode chosen (3): the followed button
// then asks for the quick mode's followed list, as the ranking on show is
// the quick one, instead of failing at once with a connection box.
TEST_P(FocusEditPage, TheFollowedButtonWithNoModeChosenAsksForTheQuickList)
{
    auto* menu = MenuWithTwoFollowed();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->m_pbtn_Concern, nullptr);
    Lumora::GameData::self->SetGameMode(3);
    const int listsBefore = RequestCount(FriendListData::CMD_RANK_LIST);
    NPGUIEventArgs args(menu->m_pbtn_Concern);
    menu->OnEventButtonClick(args);
    ASSERT_TRUE(Pump([&] { return PageVisible(menu->m_pbtn_MainMenu) && !WaitingShown(); }))
        << "the followed view never came";
    EXPECT_EQ(RequestCount(FriendListData::CMD_RANK_LIST), listsBefore + 1);
    EXPECT_TRUE(BoxProbe::Open().empty());
}

TEST_P(FocusEditPage, ARowWithoutAFriendRecordLooksLikeLoading)
{
    Group(2);
    FocusEditUIImp* page = OpenEditor();
    ASSERT_NE(page, nullptr);
    FocusVisual* n0 = Row(page, "N0");
    ASSERT_NE(n0, nullptr);
    n0->m_strPlayerId = "nobody";
    n0->Flush();
    EXPECT_TRUE(PageVisible(n0->m_pLoadingPanel));
    EXPECT_FALSE(PageVisible(n0->m_pUsefulPanel));
}

// A friend's row shows his name and, for the main menu's mode, this week's
// score, else last week's, else the caption for none: one of the three,
// also when the row showed another before.
TEST_P(FocusEditPage, ARowShowsTheNameAndTheScoreOfTheMenusMode)
{
    Group(2);
    FocusEditUIImp* page = OpenEditor();
    ASSERT_NE(page, nullptr);
    FocusVisual* row = Row(page, "N0");
    ASSERT_NE(row, nullptr);
    FriendListData::FriendInfo* info = FriendListData::self->GetFriendInfo("N0");
    ASSERT_NE(info, nullptr);
    constexpr int kFriend = 1; // the row's friend half; the player's own row is the other
    NPGUILabel* const score = row->m_pScore_Label[kFriend];
    NPGUILabel* const lastWeek = row->m_pLastWeek_Label[kFriend];
    NPGUILabel* const none = row->m_pNone_Label[kFriend];
    ASSERT_NE(row->m_pName_Label[kFriend], nullptr);
    ASSERT_NE(score, nullptr);
    ASSERT_NE(lastWeek, nullptr);
    ASSERT_NE(none, nullptr);
    enum Shown { SCORE, LAST_WEEK, NONE };
    const struct
    {
        const char* name;
        int mode; // 1 quick, 2 endless
        int32_t quick, quickLast, endless, endlessLast;
        Shown shown;
        int number; // the score or last week's, as the row shows it
    } cases[] = {
        {"Ann", 1, 1200, 0, 30, 0, SCORE, 1200},
        {"Bo", 2, 1200, 0, 30, 0, SCORE, 30},
        {"Cy", 2, 1200, 700, 0, 0, NONE, 0},
        {"Di", 1, 1200, 0, 30, 0, SCORE, 1200},
        {"Ed", 1, 0, 0, 30, 45, NONE, 0},
        {"Flo", 2, 1200, 700, 0, 45, LAST_WEEK, 45},
        {"Gus", 1, 0, 700, 30, 45, LAST_WEEK, 700},
        {"Hal", 2, 0, 700, 0, 0, NONE, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Lumora::GameData::self->SetGameMode(c.mode);
        info->base.name = c.name;
        info->quick.score = c.quick;
        info->quick.lastScore = c.quickLast;
        info->endless.score = c.endless;
        info->endless.lastScore = c.endlessLast;
        row->Flush();
        EXPECT_EQ(PageLabelText(row->m_pName_Label[kFriend]), c.name);
        EXPECT_EQ(PageVisible(score), c.shown == SCORE);
        EXPECT_EQ(PageVisible(lastWeek), c.shown == LAST_WEEK);
        EXPECT_EQ(PageVisible(none), c.shown == NONE);
        if (c.shown == SCORE)
            EXPECT_EQ(PageLabelText(score), Lumora::NumberFormat(c.number));
        if (c.shown == LAST_WEEK)
            EXPECT_NE(PageLabelText(lastWeek).find(Lumora::NumberFormat(c.number)), std::string::npos)
                << PageLabelText(lastWeek);
    }
}

// Scrolled past its last row, the list rests on its loading row while a
// page of friends is on its way, and lets it go when none is to come.
TEST_P(FocusEditPage, TheListRestsOnItsTailOnlyWhileAPageIsComing)
{
    Group(2);
    FocusEditUIImp* page = OpenEditor();
    ASSERT_NE(page, nullptr);
    NPGUIListBoxCol* list = page->m_pEdit_ListBoxCol;
    ASSERT_NE(list, nullptr);
    // The tail event as the list raises it, setting its flag first.
    const auto tailRests = [&] {
        list->m_bTailShow = true;
        NPGUIEventArgs args(list);
        page->OnEventListBoxTailShow(args);
        return list->m_bTailShow;
    };
    const int lists = RequestCount(FriendListData::CMD_RANK_LIST);
    EXPECT_FALSE(tailRests()) << "the friends' one page is in";
    EXPECT_EQ(RequestCount(FriendListData::CMD_RANK_LIST), lists) << "no page to ask for";

    FocusListData::self->InitEditFocusList(1); // the first page asked for again
    ASSERT_EQ(FocusListData::self->ReqNextPage(), 0) << "a page on its way";
    EXPECT_TRUE(tailRests());
    ASSERT_TRUE(Pump([] { return FocusListData::self->IsSyncFriendListData(); }));
    EXPECT_FALSE(list->m_bTailShow) << "the page landed";
    EXPECT_FALSE(tailRests());
}

// The followed list failing while the editor is open is told in the
// editor's own connection box.
TEST_P(FocusEditPage, AFollowedListFailingUnderTheEditorIsToldThere)
{
    Group(2);
    FocusEditUIImp* page = OpenEditor();
    ASSERT_NE(page, nullptr);
    Lumora::GameFocusPages pages; // the store's port to the pages
    pages.FocusListFailed();
    ASSERT_TRUE(Pump([] { return BoxProbe::Open().size() == 1; }));
    EXPECT_EQ(BoxProbe::Title(BoxProbe::Open()[0]), "Connection problem");
    EXPECT_EQ(BoxProbe::Text(BoxProbe::Open()[0]), "The connection to the game server was interrupted.");
    EXPECT_EQ(Lumora::PanelCenter::self->GetPanel(Lumora::PT_FOCUS_EDIT, false), page);
}

// A page of friends that lands after the editor closed refreshes nothing
// and opens no editor again.
TEST_P(FocusEditPage, APageLandingAfterTheEditorClosedOpensNoEditor)
{
    Group(2);
    ASSERT_NE(OpenEditor(), nullptr);
    FocusListData::self->InitEditFocusList(1); // the first page asked for again
    ASSERT_EQ(FocusListData::self->ReqNextPage(), 0) << "a page on its way";
    Lumora::PanelCenter::self->DelPanel(Lumora::PT_FOCUS_EDIT);
    NPGUIDesktop::sInstance->ProcGUIMsg();
    ASSERT_EQ(Lumora::PanelCenter::self->GetPanel(Lumora::PT_FOCUS_EDIT, false), nullptr);
    ASSERT_TRUE(Pump([] { return FocusListData::self->IsSyncFriendListData(); }));
    Frames(2);
    EXPECT_EQ(Lumora::PanelCenter::self->GetPanel(Lumora::PT_FOCUS_EDIT, false), nullptr);
    Lumora::GameFocusPages().RefreshFocusEdit(); // as the store tells the pages of it
    EXPECT_EQ(Lumora::PanelCenter::self->GetPanel(Lumora::PT_FOCUS_EDIT, false), nullptr);
}

INSTANTIATE_TEST_SUITE_P(XmlAndBin, FocusEditPage, ::testing::Bool());

} // namespace
