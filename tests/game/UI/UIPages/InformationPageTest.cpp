#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AchieveManager.h"
#include "AchieveRankUIImp.h"
#include "AchieveRankVisual.h"
#include "BoxProbe.h"
#include "DesignMembers.h"
#include "FriendListData.h"
#include "GameHelper.h"
#include "InformationManager.h"
#include "InformationUIImp.h"
#include "MenuPageFixture.h"
#include "NPGUIButton.h"
#include "NPGUILabel.h"
#include "NPGUIListBoxCol.h"
#include "NPGUIListBoxRow.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "NPGUIPictureCondition.h"
#include "NPGUIToggle.h"
#include "PairlinkModeConfig.h"
#include "TextFormat.h"
#include "TutorialManager.h"

namespace {

using Lumora::InformationUIImp;

constexpr uint16_t kCmdHeart = 218;
constexpr uint16_t kCmdSteal = 220;
constexpr uint16_t kCmdToggle = 134;
constexpr const char* kFriendId = "F1";

std::string Text(int id)
{
    return Lumora::GetTranslation(static_cast<unsigned long>(id));
}

// Every member of a layout class's table must find its control.
class InfoTableCheck
{
public:
    template <class T>
    void Bind(T*& member, const char* name)
    {
        if (member == nullptr)
            missing.push_back(name);
    }
    template <class T, size_t N>
    void Array(T* (&members)[N], const char* format)
    {
        for (size_t i = 0; i < N; ++i)
            if (members[i] == nullptr)
                missing.push_back(format);
    }
    std::vector<std::string> missing;
};

class InformationPage : public MenuPageFixture
{
protected:
    void SetUp() override
    {
        MenuPageFixture::SetUp();
        Lumora::FriendListData::Create();
        Lumora::AchieveManager::Create();
        Lumora::InformationManager::Create();
        Lumora::PlayerData::self->SetPlayerID("ME");
        page = Open<InformationUIImp>(Lumora::PT_INFORMATION);
        ASSERT_NE(page, nullptr);
    }
    void TearDown() override
    {
        BoxProbe::CloseAll();
        if (Lumora::PanelCenter::self != nullptr)
            Lumora::PanelCenter::self->DelPanel(Lumora::PT_INFORMATION);
        if (NPGUIDesktop::sInstance != nullptr)
            NPGUIDesktop::sInstance->ProcGUIMsg();
        Lumora::InformationManager::Destroy();
        Lumora::AchieveManager::Destroy();
        Lumora::FriendListData::Destroy();
        Lumora::PairlinkModeConfig::ResetDynamicGameplayData();
        MenuPageFixture::TearDown();
    }
    Lumora::FriendListData::FriendInfo* AddFriend(const std::string& id)
    {
        Lumora::FriendListData::FriendInfo* info = Lumora::FriendListData::self->AddFriendIntoList(id);
        info->base.name = "Friend";
        info->level = 12;
        return info;
    }
    // The card of id with its status request answered by the script.
    void OpenCard(const std::string& id)
    {
        const int before = RequestCount(kCmdHeart);
        page->InitInformationUI(id);
        ASSERT_TRUE(Pump([&] { return RequestCount(kCmdHeart) > before && page->m_HeartStatusReqID == 0; }));
        // The card's show animation runs to its end before a finger lands.
        for (int i = 0; i < 20; ++i) {
            NPGUIDesktop::sInstance->ProcGUIMsg();
            NPGUIDesktop::sInstance->Update(0.1f);
        }
    }
    void ScriptHeart(int transition, int status, uint32_t seconds = 30)
    {
        server.SetScript(kCmdHeart, [=](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
            CSProto::GetHeartStatusRes& res = reply.body->stGetHeartStatusRes;
            res.bValue3 = uint8_t(transition);
            res.bValue1 = uint8_t(status);
            res.dwValue2 = seconds;
            std::snprintf(res.szPlayerID, sizeof(res.szPlayerID), "THIEF");
        });
    }
    int VisibleHeartPanel() const
    {
        NPGUIPanel* panels[] = {page->m_pGetHeart_Panel, page->m_pStealOther_Panel, page->m_pBrokenHeart_Panel,
                                page->m_pCountDown_Panel, page->m_pStolen_Panel,    page->m_pCannotOwn_Panel,
                                page->m_pCannotOther_Panel};
        int shown = -1;
        for (int i = 0; i < 7; ++i)
            if (PageVisible(panels[i]))
                shown = shown == -1 ? i : 99;
        return shown;
    }

    InformationUIImp* page = nullptr;
};

TEST_P(InformationPage, LayoutBindsEveryControl)
{
    InfoTableCheck check;
    page->Members(check);
    EXPECT_TRUE(check.missing.empty()) << check.missing.front();
    EXPECT_NE(page->RecChildByName("Animal_Panel"), nullptr);
    EXPECT_NE(page->RecChildByName("PInfo_Panel"), nullptr);
}

TEST_P(InformationPage, OwnSeasonLineOnlyWhenTheRankCounts)
{
    struct Case
    {
        float seasonRank;
        bool shown;
    };
    const Case cases[] = {{0.0f, false}, {150.0f, true}, {1.0f, true}};
    for (const Case& c : cases) {
        Lumora::PlayerData::ModeRecord record;
        record.seasonRank = c.seasonRank;
        Lumora::PlayerData::self->SetModeRecord(1, record);
        page->InitInformationUI("ME");
        EXPECT_EQ(PageVisible(page->m_pbestscore_Label), c.shown) << c.seasonRank;
        if (c.shown)
            EXPECT_EQ(page->m_pbestscore_Label->GetTextA(),
                      Lumora::FormatText(Text(59), {int(c.seasonRank * 0.01f)}, 256));
    }
}

TEST_P(InformationPage, FromTheRankingNoHeartRequestAndNoHeartArea)
{
    AddFriend(kFriendId);
    page->SetNextState(InformationUIImp::NEXT_ACHIEVE_RANK);
    page->InitInformationUI(kFriendId);
    PumpFor(200);
    EXPECT_EQ(RequestCount(kCmdHeart), 0);
    EXPECT_FALSE(PageVisible(page->m_pHeart_Panel));
    EXPECT_FALSE(PageVisible(page->m_pAchivement_Button));
    EXPECT_FALSE(PageVisible(page->m_pbestscore_Label));
}

// transition x status x last action -> the one heart panel shown and the
// animation started, on another player's card.
TEST_P(InformationPage, HeartStatusTable)
{
    AddFriend(kFriendId);
    page->m_ShowPlayerID = kFriendId;
    struct Case
    {
        int transition;
        int status;
        int action;
        int panel; // -1: none
        NPGUIControl* InformationUIImp::*anim;
    };
    const Case cases[] = {
        {0, 1, -1, 6, nullptr},
        {1, 0, -1, 6, nullptr},
        {2, 1, -1, 3, nullptr},
        {2, 1, InformationUIImp::ACTION_GROW, -1, nullptr},
        {2, 2, -1, 1, nullptr},
        {2, 3, -1, 2, nullptr},
        {2, 4, -1, 4, nullptr},
        {2, 4, InformationUIImp::ACTION_STEAL, -1, nullptr},
        {2, 5, -1, 4, nullptr},
    };
    for (const Case& c : cases) {
        page->m_LastAction = c.action;
        CSProto::GetHeartStatusRes reply{};
        reply.bValue3 = uint8_t(c.transition);
        reply.bValue1 = uint8_t(c.status);
        reply.dwValue2 = 40;
        page->ShowDetailStatus(reply);
        EXPECT_EQ(VisibleHeartPanel(), c.panel) << c.transition << "/" << c.status << "/" << c.action;
    }
    // The animations of the last-action rows.
    page->m_LastAction = InformationUIImp::ACTION_STEAL;
    CSProto::GetHeartStatusRes stolen{};
    stolen.bValue3 = 2;
    stolen.bValue1 = 4;
    page->ShowDetailStatus(stolen);
    EXPECT_TRUE(PageVisible(page->m_pStealOtherToStolen_anim));
    EXPECT_EQ(page->m_ThiefID, "");
    page->m_LastAction = InformationUIImp::ACTION_GROW;
    CSProto::GetHeartStatusRes cooling{};
    cooling.bValue3 = 2;
    cooling.bValue1 = 1;
    cooling.dwValue2 = 40;
    page->ShowDetailStatus(cooling);
    EXPECT_TRUE(PageVisible(page->m_pStolenToCD_anim));
    EXPECT_FLOAT_EQ(page->m_CDTime, 40.0f);
    // A heart taken (Get) goes to its cool-down with its own animation, not
    // the one of a heart grown again.
    page->m_pStolenToCD_anim->SetVisible(false);
    page->m_pGetHeartToCd_anim->SetVisible(false);
    page->m_LastAction = InformationUIImp::ACTION_GET;
    page->ShowDetailStatus(cooling);
    EXPECT_TRUE(PageVisible(page->m_pGetHeartToCd_anim));
    EXPECT_FALSE(PageVisible(page->m_pStolenToCD_anim));
}

// The own card's first heart shows the first-time view (the finger on the
// Get button) once the steal tutorial is done, and where no tutorial runs.
TEST_P(InformationPage, OwnFirstHeartShowsTheFirstTimeViewOnceTheTutorialIsDone)
{
    page->m_ShowPlayerID = "ME";
    for (bool tutorial : {true, false}) {
        SCOPED_TRACE(tutorial ? "tutorial done" : "no tutorial");
        if (tutorial)
            Lumora::TutorialManager::Create(); // every bit starts done
        for (NPGUIPanel* panel : {page->m_pGetHeart_Panel, page->m_pStealOther_Panel, page->m_pBrokenHeart_Panel,
                                  page->m_pCountDown_Panel, page->m_pStolen_Panel, page->m_pCannotOwn_Panel,
                                  page->m_pCannotOther_Panel})
            panel->SetVisible(false);
        page->m_PaoPaoState = InformationUIImp::PAOPAO_NONE;
        CSProto::GetHeartStatusRes first{};
        first.bValue3 = 1;
        first.bValue1 = 0;
        page->ShowDetailStatus(first);
        EXPECT_EQ(VisibleHeartPanel(), 0);
        EXPECT_EQ(page->m_PaoPaoState, InformationUIImp::PAOPAO_FIRST);
        if (tutorial)
            Lumora::TutorialManager::Destroy();
    }
}

// Another player's ready heart comes with the word of what its button does.
TEST_P(InformationPage, StealButtonSaysWhatItDoes)
{
    AddFriend(kFriendId);
    Lumora::PlayerData::self->SetLevel(20);
    ScriptHeart(2, 2);
    OpenCard(kFriendId);
    ASSERT_EQ(VisibleHeartPanel(), 1);
    auto* hint = dynamic_cast<NPGUILabel*>(page->m_pStealOther_Panel->RecChildByName("StealHint_Label"));
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(PageVisible(hint));
    EXPECT_FALSE(hint->GetTextA().empty());
    EXPECT_EQ(hint->GetTextA(), Lumora::GetTranslation("heart_steal_hint"));
}

TEST_P(InformationPage, StealOutcomes)
{
    AddFriend(kFriendId);
    Lumora::PlayerData::self->SetLevel(20);
    ScriptHeart(2, 2);
    OpenCard(kFriendId);
    ASSERT_EQ(VisibleHeartPanel(), 1);
    struct Case
    {
        int result;
        bool failTip;
        int boxTitle; // 0: no box
    };
    const Case cases[] = {{1, true, 0}, {52, true, 0}, {53, false, 555}, {54, false, 568}};
    for (const Case& c : cases) {
        BoxProbe::CloseAll();
        page->m_pGetFailTip_Panel->SetVisible(false);
        // Each outcome on a card opened afresh: a refused heart is not
        // offered again on the card that refused it.
        OpenCard(kFriendId);
        ASSERT_EQ(VisibleHeartPanel(), 1) << c.result;
        server.SetScript(kCmdSteal, [=](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
            reply.body->stStealHeartRes.iResult = c.result;
        });
        const int before = RequestCount(kCmdSteal);
        Tap(page->m_pStole__Button);
        ASSERT_TRUE(Pump([&] { return RequestCount(kCmdSteal) > before && page->m_StealHeartReqID == 0; }));
        ASSERT_TRUE(Pump([&] { return page->m_HeartStatusReqID == 0; }));
        EXPECT_EQ(PageVisible(page->m_pGetFailTip_Panel), c.failTip) << c.result;
        const std::vector<Lumora::MessageBoxUI*> boxes = BoxProbe::Open();
        if (c.boxTitle == 0) {
            EXPECT_TRUE(boxes.empty()) << c.result;
        } else {
            ASSERT_EQ(boxes.size(), 1u) << c.result;
            EXPECT_EQ(BoxProbe::Title(boxes[0]), Text(c.boxTitle));
            if (c.result == 54)
                EXPECT_NE(BoxProbe::Text(boxes[0]).find("30"), std::string::npos) << BoxProbe::Text(boxes[0]);
        }
    }
}

// A card opened again while its steal waits for the server's answer keeps
// the Steal button off: only a refused heart is offered again there.
TEST_P(InformationPage, CardOpenedAgainDuringAStealKeepsStealOff)
{
    AddFriend(kFriendId);
    Lumora::PlayerData::self->SetLevel(20);
    ScriptHeart(2, 2);
    OpenCard(kFriendId);
    ASSERT_EQ(VisibleHeartPanel(), 1);
    Tap(page->m_pStole__Button);
    ASSERT_FALSE(page->m_pStole__Button->m_bEnable);
    page->InitInformationUI(kFriendId);
    EXPECT_FALSE(page->m_pStole__Button->m_bEnable);
}

TEST_P(InformationPage, NoReplyIn100SecondsWithdrawsBothRequests)
{
    AddFriend(kFriendId);
    Lumora::PlayerData::self->SetLevel(20);
    ScriptHeart(2, 2);
    OpenCard(kFriendId);
    server.SetScript(kCmdSteal, [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) { reply.send = false; });
    server.SetScript(kCmdHeart, [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) { reply.send = false; });
    Tap(page->m_pStole__Button);
    page->RequestHeartStatus(kFriendId, 0);
    ASSERT_NE(page->m_StealHeartReqID, 0u);
    ASSERT_NE(page->m_HeartStatusReqID, 0u);
    EXPECT_FALSE(page->m_pStole__Button->m_bEnable);
    page->Update(99.0f);
    EXPECT_TRUE(BoxProbe::Open().empty());
    page->Update(1.0f);
    EXPECT_EQ(page->m_StealHeartReqID, 0u);
    EXPECT_EQ(page->m_HeartStatusReqID, 0u);
    EXPECT_TRUE(page->m_pStole__Button->m_bEnable);
    const std::vector<Lumora::MessageBoxUI*> boxes = BoxProbe::Open();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(BoxProbe::Title(boxes[0]), Text(174));
    EXPECT_EQ(BoxProbe::Text(boxes[0]), Text(175));
}

TEST_P(InformationPage, StealBelowTheUnlockLevelSendsNothing)
{
    AddFriend(kFriendId);
    Lumora::PlayerData::self->SetLevel(7);
    ScriptHeart(2, 2);
    OpenCard(kFriendId);
    Tap(page->m_pStole__Button);
    PumpFor(200);
    EXPECT_EQ(RequestCount(kCmdSteal), 0);
    EXPECT_TRUE(PageVisible(page->m_pStealFailTip_Panel));
    EXPECT_EQ(page->m_pStealFailLimit_Label->GetTextA(), Lumora::FormatText(Text(552), {8}, 256));
}

// The two tips of a steal say what happened in a text of their own size (a
// label without one drew nothing), and their buttons read Cancel and OK:
// below the level a steal needs, and when the server did not let the
// heart be taken.
TEST_P(InformationPage, StealTipsSayWhatHappenedAndTheirButtonsReadCancelAndOk)
{
    AddFriend(kFriendId);
    ScriptHeart(2, 2);
    server.SetScript(kCmdSteal, [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
        reply.body->stStealHeartRes.iResult = 1;
    });
    struct Case
    {
        int level;
        const char* panel;
        const char* label;
        std::string text;
        const char* cancel;
        const char* ok;
    };
    const Case cases[] = {
        {7, "StealFailTip_Panel", "StealFailLimit_Label", Lumora::FormatText(Text(552), {8}, 256),
         "StealFailCancel_Button", "StealFailOK_Button"},
        {20, "GetFailTip_Panel", "GetFailTip_Label", Lumora::GetTranslation("heart_take_failed"), "GetFailCancel_Button",
         "GetFailOK_Button"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        Lumora::PlayerData::self->SetLevel(c.level);
        OpenCard(kFriendId);
        Tap(page->m_pStole__Button);
        NPGUIControl* panel = page->RecChildByName(c.panel);
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(Pump([&] { return PageVisible(panel) && page->m_HeartStatusReqID == 0; }));
        auto* label = dynamic_cast<NPGUILabel*>(panel->RecChildByName(c.label));
        ASSERT_NE(label, nullptr);
        ASSERT_FALSE(c.text.empty()) << "the language table is loaded";
        EXPECT_EQ(label->GetTextA(), c.text);
        ASSERT_FALSE(label->m_TextFontUnitList.empty()) << "a text size of its own";
        EXPECT_GT(label->m_TextFontUnitList[0].b, 0.0f);
        auto* cancel = dynamic_cast<NPGUILabel*>(panel->RecChildByName(c.cancel));
        auto* ok = dynamic_cast<NPGUILabel*>(panel->RecChildByName(c.ok));
        ASSERT_NE(cancel, nullptr);
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(cancel->GetTextA(), Lumora::GetTranslation("cancel"));
        EXPECT_EQ(ok->GetTextA(), Lumora::GetTranslation("ok"));
        Tap(static_cast<NPGUIControl*>(ok));
        EXPECT_FALSE(PageVisible(panel)) << "OK closes the tip";
    }
}

TEST_P(InformationPage, ToggleSendsOnlyAfterTheDetailPanelShowedIt)
{
    Lumora::FriendListData::FriendInfo* self = AddFriend("ME");
    self->isSelf = true;
    page->SetNextState(InformationUIImp::NEXT_ACHIEVE_RANK);
    page->InitInformationUI("ME");
    NPGUIEventArgs args(page->m_pShow_Toggle);
    page->OnEventToggleClick(args);
    PumpFor(200);
    EXPECT_EQ(RequestCount(kCmdToggle), 0);
    const int slot = 0;
    page->OpenDetailAchievePanel(&slot);
    EXPECT_TRUE(page->m_ToggleLive);
    EXPECT_TRUE(PageVisible(page->m_pShow_Toggle));
    page->m_pShow_Toggle->SetPushed(false, false);
    page->OnEventToggleClick(args);
    ASSERT_TRUE(Pump([&] { return RequestCount(kCmdToggle) == 1; }));
    EXPECT_FALSE(page->m_ShowQuickData);
}

TEST_P(InformationPage, AchievementLevelsPickPictureAndTexts)
{
    Lumora::FriendListData::FriendInfo* info = AddFriend(kFriendId);
    struct Case
    {
        int level;
        uint32_t picture;
        int title;
        int unlock;
    };
    // Level 9 is no level the server may send: no picture, never a stale one.
    const Case cases[] = {{4, 0, 299, 294}, {0, 4, 303, 295}, {9, NPGUIPictureCondition::kNoIndex, 294, 294}};
    for (const Case& c : cases) {
        info->achievements[0] = uint8_t(c.level);
        page->InitInformationUI(kFriendId);
        const int slot = 3;
        page->OpenDetailAchievePanel(&slot);
        // Slot 3 of the quick mode sits on badge panel 1.
        EXPECT_EQ(page->m_pAchives_PictureCondition[1]->GetIndex(), c.picture) << c.level;
        if (c.level <= 4) {
            EXPECT_EQ(page->m_pTittle_Label->GetTextA(), Text(c.title)) << c.level;
            EXPECT_EQ(page->m_pUnlock_Label->GetTextA(), Text(c.unlock)) << c.level;
        }
    }
}

// The detail of a score achievement names its thresholds as scores are
// written, grouped: the level's own and the next one's; a count (the second
// achievement's) stays a plain number. A locked achievement's card names its
// last threshold.
TEST_P(InformationPage, ScoreThresholdsAreGroupedAsScoresAre)
{
    const CSProto::AchieveConfig scores{7, 50000, 120000, 300000, 1000000};
    const CSProto::AchieveConfig counts{7, 5000, 12000, 30000, 100000};
    const CSProto::AchieveConfig endless{7, 60000, 130000, 310000, 1100000};
    Lumora::AchieveManager::self->InitAchieveConfig(0, &scores);
    Lumora::AchieveManager::self->InitAchieveConfig(1, &counts);
    Lumora::AchieveManager::self->InitAchieveConfig(3, &endless);
    Lumora::FriendListData::FriendInfo* info = AddFriend(kFriendId);
    const struct
    {
        int slot, level;
        const char* complete; // in the line of what the level took
        const char* unlock;   // in the line of what the next level takes
    } cases[] = {
        {3, 0, "50,000", nullptr}, {3, 2, "120,000", "300,000"}, {4, 1, "5000", "12000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.slot) + " at level " + std::to_string(c.level));
        info->achievements[c.slot - 3] = uint8_t(c.level);
        page->InitInformationUI(kFriendId);
        page->OpenDetailAchievePanel(&c.slot);
        const std::string complete = page->m_pComplete1_Label->GetTextA();
        EXPECT_NE(complete.find(c.complete), std::string::npos) << complete;
        if (c.unlock != nullptr) {
            const std::string unlock = page->m_pUnlock_Label->GetTextA();
            EXPECT_NE(unlock.find(c.unlock), std::string::npos) << unlock;
        }
    }
    for (const auto& locked : {std::pair<int, const char*>{3, "1,000,000"}, {9, "1,100,000"}}) {
        page->InitInformationUI(locked.first);
        const std::string complete = page->m_pComplete1_Label->GetTextA();
        EXPECT_NE(complete.find(locked.second), std::string::npos) << complete;
    }
}

// Without the achievement manager (the game's configuration not loaded)
// every threshold a level achievement's detail names reads 0, written into
// its text as the known ones are (a score's as text, a count's as a
// number): on a friend's detail, in both modes, and on a locked
// achievement's card.
TEST_P(InformationPage, ThresholdsWithoutTheAchievementManagerReadZero)
{
    Lumora::AchieveManager::Destroy();
    Lumora::FriendListData::FriendInfo* info = AddFriend(kFriendId);
    const auto onlyZero = [](const std::string& text) {
        std::string digits;
        for (const char c : text)
            if (c >= '0' && c <= '9')
                digits += c;
        return digits == "0" && text.find('%') == std::string::npos;
    };
    for (int mode = 1; mode <= 2; ++mode) {
        Lumora::GameData::self->SetGameMode(mode);
        for (int slot = 3; slot <= 5; ++slot) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", slot " << slot);
            info->achievements[(mode - 1) * 3 + slot - 3] = 1;
            page->InitInformationUI(kFriendId);
            page->OpenDetailAchievePanel(&slot);
            const std::string complete = page->m_pComplete1_Label->GetTextA();
            const std::string unlock = page->m_pUnlock_Label->GetTextA();
            EXPECT_TRUE(onlyZero(complete)) << complete;
            EXPECT_TRUE(onlyZero(unlock)) << unlock;
        }
    }
    for (const int locked : {3, 4, 5, 9, 10, 11}) {
        SCOPED_TRACE(testing::Message() << "locked " << locked);
        page->InitInformationUI(locked);
        const std::string complete = page->m_pComplete1_Label->GetTextA();
        EXPECT_TRUE(onlyZero(complete)) << complete;
    }
}

TEST_P(InformationPage, RankAndHiddenEndlessData)
{
    Lumora::FriendListData::FriendInfo* info = AddFriend(kFriendId);
    info->quick.bestRank = 1234.0f;
    page->InitInformationUI(kFriendId);
    int slot = 5;
    page->OpenDetailAchievePanel(&slot);
    EXPECT_EQ(page->m_pNumber_Label->GetTextA(), "12%");

    // The endless bit stored equal to the default: the data are hidden.
    // The endless bit (value 4) stored as 1 differs from the default (on):
    // the player hides the endless data.
    info->toggleSetting = 4u;
    Lumora::GameData::self->SetGameMode(2);
    page->InitInformationUI(kFriendId);
    std::vector<Lumora::AchieveRowData> rows = {{0}, {1}, {2}};
    page->SetAchieveData(rows);
    NPGUIDesktop::sInstance->Update(0.0f);
    slot = 0;
    page->OpenDetailAchievePanel(&slot);
    EXPECT_EQ(page->m_pComplete_Label->GetTextA(), Text(296));
    EXPECT_FALSE(PageVisible(page->m_pNumber_Label));
    ASSERT_GE(page->m_pNPGUIListBoxRow->GetItemCount(), 1u);
    auto* cell = NPObjectRef::DynamicCast<Lumora::AchieveItemVisual>(page->m_pNPGUIListBoxRow->GetItem(0));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(PageLabelText(cell->m_pNumber1_Label), Text(297));
}

// A friend's best ranking reads its whole percent in the detail panel and in
// its cell of the list; a friend never placed (a built-in character plays
// no game) reads "-", never "0%".
TEST_P(InformationPage, BestRankingReadsItsPercentOrADashForNone)
{
    Lumora::FriendListData::FriendInfo* info = AddFriend(kFriendId);
    Lumora::GameData::self->SetGameMode(1);
    const struct
    {
        float hundredths;
        const char* text;
    } cases[] = {{1234.0f, "12%"}, {0.0f, "-"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        info->quick.bestRank = c.hundredths;
        page->InitInformationUI(kFriendId);
        std::vector<Lumora::AchieveRowData> rows = {{0}, {1}, {2}};
        page->SetAchieveData(rows);
        NPGUIDesktop::sInstance->Update(0.0f);
        ASSERT_GE(page->m_pNPGUIListBoxRow->GetItemCount(), 3u);
        auto* cell = NPObjectRef::DynamicCast<Lumora::AchieveItemVisual>(page->m_pNPGUIListBoxRow->GetItem(2));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(PageLabelText(cell->m_pNumber2_Label), c.text) << "the list's cell";
        page->RefreshAchievement();
        EXPECT_EQ(PageLabelText(cell->m_pNumber2_Label), c.text) << "the cell refreshed";
        int slot = 5;
        page->OpenDetailAchievePanel(&slot);
        EXPECT_EQ(page->m_pNumber_Label->GetTextA(), c.text) << "the detail panel";
    }
}

// The friend's data arriving while the card is open redraw the list's
// cells with the new values, not only the card's head.
TEST_P(InformationPage, FriendDataArrivingRedrawsTheListCells)
{
    Lumora::FriendListData::FriendInfo* info = AddFriend(kFriendId);
    Lumora::GameData::self->SetGameMode(1);
    info->quick.bestPlay = 3;
    info->quick.bestRank = 1234.0f;
    page->InitInformationUI(kFriendId);
    std::vector<Lumora::AchieveRowData> rows = {{0}, {1}, {2}};
    page->SetAchieveData(rows);
    NPGUIDesktop::sInstance->Update(0.0f);
    ASSERT_GE(page->m_pNPGUIListBoxRow->GetItemCount(), 3u);
    auto* first = NPObjectRef::DynamicCast<Lumora::AchieveItemVisual>(page->m_pNPGUIListBoxRow->GetItem(0));
    auto* last = NPObjectRef::DynamicCast<Lumora::AchieveItemVisual>(page->m_pNPGUIListBoxRow->GetItem(2));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    ASSERT_EQ(PageLabelText(first->m_pNumber1_Label), "3");
    ASSERT_EQ(PageLabelText(last->m_pNumber2_Label), "12%");
    info->quick.bestPlay = 8;
    info->quick.bestRank = 5678.0f;
    page->FriendStaticDataCall({kFriendId});
    EXPECT_EQ(PageLabelText(first->m_pNumber1_Label), "8");
    EXPECT_EQ(PageLabelText(last->m_pNumber2_Label), "56%");
}

// The list's cells draw the stage and score pictures of the card's mode
// only, and the score and medal cells show the level reached on both of
// their pictures (level L is picture 4 - L).
TEST_P(InformationPage, AchieveCellsShowTheirModesPicturesAtTheLevelReached)
{
    Lumora::FriendListData::FriendInfo* info = AddFriend(kFriendId);
    const struct
    {
        int mode;
        uint8_t scoreLevel;
        uint8_t medalLevel;
    } cases[] = {{1, 1, 3}, {2, 3, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        const bool endless = c.mode == 2;
        const int first = endless ? 3 : 0; // the mode's score, medal and rank levels
        info->achievements[first] = c.scoreLevel;
        info->achievements[first + 1] = c.medalLevel;
        Lumora::GameData::self->SetGameMode(c.mode);
        page->InitInformationUI(kFriendId);
        std::vector<Lumora::AchieveRowData> rows = {{0}, {1}, {2}};
        page->SetAchieveData(rows);
        NPGUIDesktop::sInstance->Update(0.0f);
        ASSERT_GE(page->m_pNPGUIListBoxRow->GetItemCount(), 3u);
        Lumora::AchieveItemVisual* cells[3] = {};
        for (uint32_t row = 0; row < 3; ++row) {
            cells[row] = NPObjectRef::DynamicCast<Lumora::AchieveItemVisual>(page->m_pNPGUIListBoxRow->GetItem(row));
            ASSERT_NE(cells[row], nullptr) << row;
        }
        EXPECT_EQ(PageVisible(cells[0]->m_pAchive2_1_Picture), !endless) << "the quick stage";
        EXPECT_EQ(PageVisible(cells[0]->m_pAchive2_2_Picture), endless) << "the endless clears";
        NPGUIPictureCondition* score = endless ? cells[1]->m_pAchive4_2_PictureCondition
                                               : cells[1]->m_pAchive4_1_PictureCondition;
        NPGUIPictureCondition* scoreHalf = endless ? cells[1]->m_pAchive4_21_PictureCondition
                                                   : cells[1]->m_pAchive4_11_PictureCondition;
        NPGUIPictureCondition* otherScore = endless ? cells[1]->m_pAchive4_1_PictureCondition
                                                    : cells[1]->m_pAchive4_2_PictureCondition;
        EXPECT_TRUE(PageVisible(score));
        EXPECT_FALSE(PageVisible(otherScore));
        ASSERT_NE(score, nullptr);
        ASSERT_NE(scoreHalf, nullptr);
        EXPECT_EQ(score->GetIndex(), 4u - c.scoreLevel);
        EXPECT_EQ(scoreHalf->GetIndex(), 4u - c.scoreLevel);
        ASSERT_NE(cells[2]->m_pAchive5_PictureCondition, nullptr);
        ASSERT_NE(cells[2]->m_pAchive51_PictureCondition, nullptr);
        EXPECT_EQ(cells[2]->m_pAchive5_PictureCondition->GetIndex(), 4u - c.medalLevel);
        EXPECT_EQ(cells[2]->m_pAchive51_PictureCondition->GetIndex(), 4u - c.medalLevel);
    }
}

// The medals on the card are its mode's alone: the caption under them says
// which mode, so that two bronze medals won in two modes never read as one
// gone missing.
TEST_P(InformationPage, MedalsSayWhichModeTheyCount)
{
    Lumora::FriendListData::FriendInfo* info = AddFriend(kFriendId);
    info->quick.bronzeMedals = 1;
    info->endless.bronzeMedals = 1;
    info->endless.goldMedals = 2;
    const struct
    {
        int mode;
        const char* caption;
        const char* gold;
    } cases[] = {{1, "Medals won in Quick", "X0"}, {2, "Medals won in Endless", "X2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Lumora::GameData::self->SetGameMode(c.mode);
        OpenCard(kFriendId);
        auto* caption = dynamic_cast<NPGUILabel*>(page->RecChildByName("MedalMode_Label"));
        ASSERT_NE(caption, nullptr);
        EXPECT_TRUE(PageVisible(caption));
        EXPECT_EQ(caption->GetTextA(), c.caption);
        EXPECT_EQ(page->m_pCooper_Label->GetTextA(), "X1");
        EXPECT_EQ(page->m_pGold_Label->GetTextA(), c.gold);
    }
}

TEST_P(InformationPage, GenderOutOfRangeShowsNoPicture)
{
    Lumora::FriendListData::FriendInfo* info = AddFriend(kFriendId);
    page->m_ShowPlayerID = kFriendId;
    const struct
    {
        uint32_t gender;
        uint32_t index;
    } cases[] = {{1, 1}, {3, NPGUIPictureCondition::kNoIndex}, {2, 2}, {200, NPGUIPictureCondition::kNoIndex}};
    for (const auto& c : cases) {
        info->base.attribute = c.gender;
        NPGUIEventArgs args(page->m_pPlayerPicture_Button);
        page->OnEventButtonClick(args);
        EXPECT_EQ(page->m_pMoRen_PictureCondition->GetIndex(), c.index) << c.gender;
    }
}

// A heart request lost on its way (the connection closed instead of an
// answer) takes its loading sign away: nothing else would.
TEST_P(InformationPage, HeartStatusLostOnTheWayStopsTheLoadingSign)
{
    AddFriend(kFriendId);
    server.CloseOnRequest(kCmdHeart);
    page->InitInformationUI(kFriendId);
    ASSERT_NE(page->m_HeartStatusReqID, 0u);
    EXPECT_TRUE(PageVisible(page->m_pheartloading_Picture));
    ASSERT_TRUE(Pump([&] { return page->m_HeartStatusReqID == 0; }, 15000));
    EXPECT_FALSE(PageVisible(page->m_pheartloading_Picture));
}

// Whoever took a heart is remembered for the Go-to-thief button, whether the
// card saw it taken (its own take or steal ran late) or found it so.
TEST_P(InformationPage, StolenHeartRemembersItsThief)
{
    AddFriend(kFriendId);
    const struct
    {
        const char* card;
        int action;
        int status;
    } cases[] = {
        {"ME", InformationUIImp::ACTION_NONE, 4},
        {"ME", InformationUIImp::ACTION_GET, 4},
        {kFriendId, InformationUIImp::ACTION_STEAL, 4},
        {kFriendId, InformationUIImp::ACTION_STEAL, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.card << " after action " << c.action << ", status " << c.status);
        page->m_ShowPlayerID = c.card;
        page->m_ThiefID.clear();
        page->m_LastAction = c.action;
        CSProto::GetHeartStatusRes reply{};
        reply.bValue3 = 2;
        reply.bValue1 = uint8_t(c.status);
        std::snprintf(reply.szPlayerID, sizeof(reply.szPlayerID), "THIEF");
        page->ShowDetailStatus(reply);
        EXPECT_EQ(page->m_ThiefID, "THIEF");
    }
}

// The detail of a plain count (slots 0 to 2) shows the badge of its mode's
// count on the first badge panel.
TEST_P(InformationPage, PlainCountDetailsShowTheirModesBadge)
{
    AddFriend(kFriendId);
    const struct
    {
        int mode, slot;
        uint32_t badge;
    } cases[] = {{1, 0, 0}, {1, 1, 1}, {1, 2, 3}, {2, 0, 0}, {2, 1, 2}, {2, 2, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", slot " << c.slot);
        Lumora::GameData::self->SetGameMode(c.mode);
        page->InitInformationUI(kFriendId);
        page->OpenDetailAchievePanel(&c.slot);
        EXPECT_TRUE(PageVisible(page->m_pAchieves_Panel[0]));
        EXPECT_EQ(page->m_pAchives_PictureCondition[0]->GetIndex(), c.badge);
        EXPECT_EQ(page->m_pAchives1_PictureCondition[0]->GetIndex(), c.badge);
    }
}

// A ranking holder's card (a holder who is no friend: the ranking's
// snapshot of them) shows or hides the quick count as the holder's switch
// says, as a friend's card does.
TEST_P(InformationPage, RankingHoldersSwitchShowsOrHidesTheirCount)
{
    Lumora::GameData::self->SetGameMode(1);
    const CSProto::QuickPlayInfo quick{};
    Lumora::AchieveManager::self->DealQuickAchieveData(&quick); // the quick rows, to be held
    page->SetNextState(InformationUIImp::NEXT_ACHIEVE_RANK);
    const struct
    {
        const char* id;
        uint32_t toggle; // bit 1, the quick count's, stored against the default
        bool shown;
    } cases[] = {{"HOLDER0", 0u, true}, {"HOLDER1", 2u, false}};
    for (int index = 0; index < 2; ++index) {
        const auto& c = cases[index];
        SCOPED_TRACE(c.id);
        Lumora::AchieveTopData top;
        top.SetSelfAchieveTopData(false, c.id, 500, c.id, "");
        top.common.dwToggleSetting = c.toggle;
        Lumora::AchieveManager::self->SetAchieveTopDataByModeIndex(1, index, top);
        page->InitInformationUI(c.id);
        ASSERT_NE(page->GetTopData(), nullptr);
        const int slot = 0;
        page->OpenDetailAchievePanel(&slot);
        EXPECT_EQ(PageVisible(page->m_pNumber_Label), c.shown);
        EXPECT_EQ(page->m_pComplete_Label->GetTextA() == Text(296), !c.shown);
    }
}

// A locked achievement's card names what its first level takes, though a
// plain count's detail (which hides that line) was open before it.
TEST_P(InformationPage, LockedAchievementCardShowsWhatItTakesAfterAPlainDetail)
{
    AddFriend(kFriendId);
    page->InitInformationUI(kFriendId);
    const int slot = 0;
    page->OpenDetailAchievePanel(&slot);
    ASSERT_FALSE(PageVisible(page->m_pComplete1_Label));
    page->InitInformationUI(3);
    EXPECT_TRUE(PageVisible(page->m_pComplete1_Label));
    EXPECT_FALSE(page->m_pComplete1_Label->GetTextA().empty());
    EXPECT_EQ(page->m_pUnlock_Label->GetTextA(), Text(295));
}

INSTANTIATE_TEST_SUITE_P(Forms, InformationPage, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Binary" : "Xml"; });

TEST(AchieveRankValues, QuickRankFieldIsAPercentOfTheHundredths)
{
    CSProto::CltFriendEntry entry{};
    entry.stQuick.wBestRank = 9550;
    EXPECT_EQ(Lumora::AchieveRankUIImp::GetAchieveMaxData(entry, 5), 95);
    entry.stEndless.wMaxClear = 17;
    EXPECT_EQ(Lumora::AchieveRankUIImp::GetAchieveMaxData(entry, 7), 17);
    EXPECT_EQ(Lumora::AchieveRankUIImp::GetAchieveMaxData(entry, 12), 0);
    EXPECT_EQ(Lumora::AchieveRankUIImp::GetAchieveMaxData(entry, -1), 0);
}

} // namespace
