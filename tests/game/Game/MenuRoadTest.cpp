#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AchieveRankUI.h"
#include "AchieveRankUIImp.h"
#include "AchieveRankVisual.h"
#include "BoxProbe.h"
#include "FakeGameServer.h"
#include "FrameWait.h"
#include "FriendInvitationUI.h"
#include "FriendInvitationUIImp.h"
#include "FriendRankEntry.h"
#include "GameData.h"
#include "GameFixture.h"
#include "GameHelper.h"
#include "GameServiceLogin.h"
#include "InformationUI.h"
#include "InformationUIImp.h"
#include "ItemData.h"
#include "LoggedInGameFixture.h"
#include "NPGUIButton.h"
#include "NPGUIDesktop.h"
#include "NPGUILabel.h"
#include "NPGUIListBoxCol.h"
#include "NPGUIListBoxRow.h"
#include "NPGUIPanel.h"
#include "NPGUIPictureCondition.h"
#include "NPGUITab.h"
#include "NPGUITabPage.h"
#include "NPConfig.h"
#include "LanguageItemVisual.h"
#include "OptionUIImp.h"
#include "NPGUITouchProc.h"
#include "NPRect.h"
#include "NPVector2.h"
#include "PairlinkConfig.h"
#include "PairlinkModeConfig.h"
#include "PanelCenter.h"
#include "PlayerData.h"
#include "RankItemVisual.h"
#include "SoundManager.h"
#include "SplashUI.h"
#include "SplashUIImp.h"
#include "TutorialManager.h"
#include "TutorialUIImp.h"

namespace {

using GameTest::GameFixture;
using Lumora::LumoraLoader;

constexpr uint16_t kRoadRankCmd = 206;
constexpr uint16_t kRoadHeartCmd = 218;
constexpr uint16_t kRoadStealCmd = 220;
constexpr const char* kRoadOwnId = "ME";
constexpr const char* kRoadFriendId = "F1";
constexpr float kRoadDt = 0.05f;
constexpr int kRoadPageRows = 30;

// The real game from the main menu on, with the GUI over the bundle, its
// socket service logged in to the fake game server: the server answers the
// rankings (the friend first, then the player), the heart status and the
// steal. Frames run the game, the GUI and the sockets; taps go through the
// GUI's touch path.
class MenuRoad : public LoggedInGameFixture<GameFixture>
{
protected:
    const char* PlayerId() const override { return kRoadOwnId; }

    void SetUp() override
    {
        LoggedInGameFixture::SetUp();
        if (HasFatalFailure())
            return;
        Lumora::PlayerData::self->SetPlayerName("Myself");
        Lumora::PlayerData::self->SetLevel(20);
        Lumora::PairlinkModeConfig::s_DynamicGameplayData.heartStealLevel = 8;
        server.SetScript(kRoadRankCmd, [](const FakeGameServer::Request& request, FakeGameServer::Reply& reply) {
            FillTwoRowRankPage(request.body->stGetRankListReq, reply.body->stGetRankListRes,
                               FriendRankEntry(kRoadFriendId, "Bea", 12, 9000),
                               FriendRankEntry(kRoadOwnId, "Myself", 20, 100));
        });
        // The friend's heart is ready to be stolen until the steal lands;
        // then it is in its cool-down.
        server.SetScript(kRoadHeartCmd, [this](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
            CSProto::GetHeartStatusRes& res = reply.body->stGetHeartStatusRes;
            res.bValue3 = 2;
            res.bValue1 = stolen ? 3 : 2;
            res.dwValue2 = 600;
        });
        server.SetScript(kRoadStealCmd, [this](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
            stolen = true;
            CSProto::StealHeartRes& res = reply.body->stStealHeartRes;
            res.iResult = 0;
            res.stHeartInfo.dwHeartNum = 4;
        });
    }
    // One frame: the game (loader, wrappers, timers), the GUI with its
    // messages, and the sockets.
    static void Frame()
    {
        Vezaz::App::self->Update(kRoadDt);
        NPGUIDesktop::sInstance->ProcGUIMsg();
        NPGUIDesktop::sInstance->Update(kRoadDt);
        GameServiceLogin::Pump([] { return true; });
    }
    static bool FramesUntil(const std::function<bool()>& done, int frames = 400)
    {
        int i = 0;
        return FramesUntilAnswered(
            [&i] {
                Frame();
                if (i++ % 8 == 7) // real sockets need real time now and then
                    GameServiceLogin::Pump([] { return false; }, 2);
            },
            done, frames, int(kRoadDt * 1000));
    }
    static void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    static void Tap(NPGUIControl* control)
    {
        ASSERT_NE(control, nullptr);
        NPGUIDesktop::sInstance->Update(0.0f);
        const NPRect r = control->GetRenderRealRTAbs();
        NPGUITouchProc::sInstance->OnTouchDown(9, (r.left + r.right) / 2, (r.top + r.bottom) / 2, 0, 0);
        NPGUITouchProc::sInstance->OnTouchRise(9, (r.left + r.right) / 2, (r.top + r.bottom) / 2, 0, 0);
    }
    static bool Shown(const NPGUIControl* c) { return c != nullptr && c->m_bVisible; }

    int RequestCount(uint16_t cmd) const
    {
        int count = 0;
        const std::vector<FakeGameServer::Request> requests = server.Requests();
        for (size_t i = requestBase; i < requests.size(); ++i)
            count += requests[i].head.wCmd == cmd;
        return count;
    }
    std::string LastHeartTarget() const
    {
        std::string id;
        const std::vector<FakeGameServer::Request> requests = server.Requests();
        for (size_t i = requestBase; i < requests.size(); ++i)
            if (requests[i].head.wCmd == kRoadHeartCmd)
                id = requests[i].body->stGetHeartStatusReq.szPlayerID;
        return id;
    }
    static Lumora::SplashUIImp* MainMenu()
    {
        return dynamic_cast<Lumora::SplashUIImp*>(Lumora::PanelCenter::self->GetPanel(Lumora::PT_SPLASH, false));
    }
    static Lumora::InformationUIImp* Card()
    {
        return dynamic_cast<Lumora::InformationUIImp*>(
            Lumora::PanelCenter::self->GetPanel(Lumora::PT_INFORMATION, false));
    }
    static Lumora::AchieveRankUIImp* Ranking()
    {
        return dynamic_cast<Lumora::AchieveRankUIImp*>(
            Lumora::PanelCenter::self->GetPanel(Lumora::PT_ACHIEVE_RANK, false));
    }
    // The card's heart panel on show (its index among the seven), -1 for
    // none, 99 for more than one.
    static int HeartPanel(const Lumora::InformationUIImp& card)
    {
        const NPGUIPanel* panels[] = {card.m_pGetHeart_Panel,   card.m_pStealOther_Panel, card.m_pBrokenHeart_Panel,
                                      card.m_pCountDown_Panel,  card.m_pStolen_Panel,     card.m_pCannotOwn_Panel,
                                      card.m_pCannotOther_Panel};
        int shown = -1;
        for (int i = 0; i < 7; ++i)
            if (Shown(panels[i]))
                shown = shown == -1 ? i : 99;
        return shown;
    }
    // The main menu with the friend's row laid out.
    Lumora::RankItemVisual* MainMenuWithFriendRow()
    {
        // The preloading brings the screens' templates in, and the offline
        // road leads on to the main menu.
        FramesUntil([] { return Lumora::GameData::self->IsPreloadingEnd(); });
        if (Alive(LumoraLoader::SPLASH).empty())
            Loader().EnterSplash();
        Lumora::RankItemVisual* row = nullptr;
        FramesUntil([&] {
            Lumora::SplashUIImp* menu = MainMenu();
            row = menu != nullptr ? menu->FindRankItemVisualByPlayerId(kRoadFriendId) : nullptr;
            return row != nullptr && Shown(row->m_pInformation_Button);
        });
        Frames(40); // the main panel's show animation ends before a finger lands
        return row;
    }

    // The server's ranking of `count` players, the player "ME" at rank
    // `ownRank` (from 1) and level `ownLevel`, friends "F1", "F2", ... in
    // the other places, each with a quick and an endless record: pages of
    // 30 rows, page 0 answered with the page that holds the player's row.
    void ScriptRanking(int count, int ownRank, uint16_t ownLevel)
    {
        server.SetScript(kRoadRankCmd, [count, ownRank, ownLevel](const FakeGameServer::Request& request,
                                                                   FakeGameServer::Reply& reply) {
            const CSProto::GetRankListReq& asked = request.body->stGetRankListReq;
            CSProto::GetRankListRes& res = reply.body->stGetRankListRes;
            res.bValue1 = asked.bValue2;
            res.bValue4 = asked.bPage;
            res.wTotalCount = uint16_t(count);
            if (asked.bPageSize == 0) // a fetch of ids: nothing more to say
                return;
            const int page = asked.bPage == 0 ? (ownRank - 1) / kRoadPageRows + 1 : asked.bPage;
            res.bValue3 = uint8_t(page);
            for (int k = (page - 1) * kRoadPageRows; k < count && k < page * kRoadPageRows; ++k) {
                const bool own = k + 1 == ownRank;
                const std::string id = own ? kRoadOwnId : "F" + std::to_string(k + 1);
                CSProto::CltFriendEntry entry =
                    FriendRankEntry(id.c_str(), own ? "Myself" : id.c_str(), own ? ownLevel : 12, 0);
                entry.stQuick.dwScore = uint32_t(100000 - 10 * k);
                entry.bHasEndless = 1;
                entry.stEndless.dwScore = uint32_t(100000 - 10 * k);
                res.astFriend[res.bCount++] = entry;
            }
        });
    }
    // The mode's tab button, tapped as a player does.
    static void TapModeTab(Lumora::SplashUIImp& menu, int mode)
    {
        auto* tab = dynamic_cast<NPGUITab*>(menu.RecChildByName("Rank_Tab"));
        ASSERT_NE(tab, nullptr);
        NPGUIDesktop::sInstance->Update(0.0f);
        const NPGUIControl* page = mode == 1 ? static_cast<NPGUIControl*>(menu.m_pRankTabPage1)
                                             : static_cast<NPGUIControl*>(menu.m_pRankTabPage2);
        const NPVector2 at = tab->GetRenderRealPTAbs();
        for (const auto& [tabPage, rect] : tab->GetToggleRects()) {
            if (tabPage != page)
                continue;
            const int x = int(at.x) + (rect.left + rect.right) / 2;
            const int y = int(at.y) + (rect.top + rect.bottom) / 2;
            NPGUITouchProc::sInstance->OnTouchDown(9, x, y, 0, 0);
            NPGUITouchProc::sInstance->OnTouchRise(9, x, y, 0, 0);
            return;
        }
        FAIL() << "no tab button of mode " << mode;
    }
    // The quick list's visual of the first row of that type, the list
    // scrolled to it first when it is out of view.
    static Lumora::RankItemVisual* QuickRowOfType(Lumora::SplashUIImp& menu, int type)
    {
        const Lumora::SplashUIImp::RankInfo& rank = menu.GetRankInfo(1);
        for (const Lumora::RankItem& item : rank.m_Items) {
            if (item.m_pRankData == nullptr || item.m_pRankData->type != type)
                continue;
            Lumora::RankItemVisual* visual = item.BoundVisual();
            if (visual == nullptr && rank.m_pListBox != nullptr) {
                auto* list = dynamic_cast<NPGUIListBoxCol*>(rank.m_pListBox);
                if (list != nullptr)
                    list->SetVScrollValue(type == Lumora::SplashUI::ROW_NEXT_PAGE ? list->GetVScrollMax() : 0);
                Frames(5);
                visual = item.BoundVisual();
            }
            return visual;
        }
        return nullptr;
    }
    // The quick list's next-page or previous-page row tapped on its arrow;
    // true once the page it asked for is shown with that rank mode.
    static bool TurnQuickPage(Lumora::SplashUIImp& menu, int rowType, int rankMode)
    {
        Lumora::RankItemVisual* row = QuickRowOfType(menu, rowType);
        if (row == nullptr)
            return false;
        Tap(rowType == Lumora::SplashUI::ROW_NEXT_PAGE ? row->m_pDown_Button : row->m_pUp_Button);
        const bool shown = FramesUntil([&] { return menu.GetRankInfo(1).m_eRankMode == rankMode; });
        Frames(5);
        return shown;
    }
    static NPGUIListBoxCol* QuickList(Lumora::SplashUIImp& menu) { return menu.m_pRankBox1_ListBoxCol; }
    // The main menu with its quick list filled from the server's page.
    Lumora::SplashUIImp* MainMenuWithRanking()
    {
        FramesUntil([] { return Lumora::GameData::self->IsPreloadingEnd(); });
        if (Alive(LumoraLoader::SPLASH).empty())
            Loader().EnterSplash();
        FramesUntil([] {
            Lumora::SplashUIImp* menu = MainMenu();
            return menu != nullptr && menu->GetRankInfo(1).m_eRankMode != Lumora::SplashUIImp::RANK_MODE_FETCHING &&
                   menu->GetRankInfo(2).m_eRankMode != Lumora::SplashUIImp::RANK_MODE_FETCHING;
        });
        Frames(40); // the main panel's show animation ends before a finger lands
        return MainMenu();
    }

    bool stolen = false;
};

// The running game hears what the server pushes from its start: a heart a
// friend sends is kept for the player.
TEST_F(MenuRoad, TheGameHearsAHeartTheServerPushes)
{
    ASSERT_EQ(Lumora::GameData::self->GetHeartCount(), 0);
    auto heart = std::make_unique<CSProto::GsBody>();
    heart->construct(Lumora::GameData::CMD_NEW_HEART);
    heart->stHeartRec.dwHeartID = 12;
    server.Push(Lumora::GameData::CMD_NEW_HEART, *heart);
    ASSERT_TRUE(FramesUntil([] { return Lumora::GameData::self->GetHeartCount() != 0; }));
    EXPECT_EQ(Lumora::GameData::self->GetHeartIDByOrderIndex(0), 12u);
}

// The main menu plays the menu's music once its screen is up.
TEST_F(MenuRoad, TheMainMenuPlaysTheMenuMusic)
{
    ASSERT_NE(MainMenuWithRanking(), nullptr);
    EXPECT_EQ(Lumora::SoundManager::self->GetCurrentBGM(), 0);
    EXPECT_EQ(PlayingMusic(), "Sound/main.ogg");
}

// From the main menu's ranking to the friend's card, a heart stolen there,
// the achievement ranking from the card, a holder's card from its row, and
// back to the ranking.
TEST_F(MenuRoad, FriendCardStealRankingHolderCardAndBack)
{
    Lumora::RankItemVisual* row = MainMenuWithFriendRow();
    ASSERT_NE(row, nullptr) << "the ranking never showed the friend's row";
    EXPECT_GE(RequestCount(kRoadRankCmd), 1);
    ASSERT_NE(row->m_pName_Friend_Label, nullptr);
    EXPECT_EQ(row->m_pName_Friend_Label->GetTextA(), "Bea");

    // The row's information button: the menu hides, then the card opens
    // and asks for the friend's heart.
    Tap(row->m_pInformation_Button);
    ASSERT_TRUE(FramesUntil([&] { return Alive(LumoraLoader::INFORMATION).size() == 1 && Card() != nullptr; }))
        << "the information button never opened the card";
    Lumora::InformationUIImp* card = Card();
    EXPECT_EQ(card->m_ShowPlayerID, kRoadFriendId);
    ASSERT_TRUE(FramesUntil([&] { return RequestCount(kRoadHeartCmd) >= 1 && card->m_HeartStatusReqID == 0; }));
    EXPECT_EQ(LastHeartTarget(), kRoadFriendId);
    EXPECT_EQ(card->m_pName_Label->GetTextA(), "Bea");
    EXPECT_TRUE(Shown(card->m_pHeart_Panel));
    EXPECT_TRUE(Shown(card->m_pAchivement_Button));
    Frames(30);
    ASSERT_EQ(HeartPanel(*card), 1) << "a ready heart of another player can be stolen";

    // The steal: 220 for the friend, then the card asks again and shows the
    // cool-down; the player's hearts are the reply's.
    const int heartsBefore = RequestCount(kRoadHeartCmd);
    Tap(card->m_pStole__Button);
    ASSERT_TRUE(FramesUntil([&] { return RequestCount(kRoadStealCmd) == 1 && card->m_StealHeartReqID == 0; }));
    ASSERT_TRUE(
        FramesUntil([&] { return RequestCount(kRoadHeartCmd) > heartsBefore && card->m_HeartStatusReqID == 0; }));
    const std::vector<FakeGameServer::Request> all = server.Requests();
    std::string stealTarget;
    for (size_t i = requestBase; i < all.size(); ++i)
        if (all[i].head.wCmd == kRoadStealCmd)
            stealTarget = all[i].body->stStealHeartReq.szPlayerID;
    EXPECT_EQ(stealTarget, kRoadFriendId);
    EXPECT_EQ(Lumora::PlayerData::self->GetHearts(), 4);
    Frames(30);
    EXPECT_NE(HeartPanel(*card), 1) << "the stolen heart is no longer offered";
    EXPECT_TRUE(BoxProbe::Open().empty());

    // The achievement ranking from the card: the card's wrapper goes, the
    // ranking asks the server for its holders.
    const int ranksBefore = RequestCount(kRoadRankCmd);
    Tap(card->m_pAchivement_Button);
    ASSERT_TRUE(FramesUntil([&] { return Alive(LumoraLoader::ACHIEVE_RANK).size() == 1 && Ranking() != nullptr; }));
    EXPECT_TRUE(Alive(LumoraLoader::INFORMATION).empty());
    Lumora::AchieveRankUIImp* ranking = Ranking();
    ASSERT_TRUE(FramesUntil([&] { return RequestCount(kRoadRankCmd) > ranksBefore && !Shown(ranking->m_pLoading_Panel); }));
    Frames(40);

    // A held row names its holder; its button opens the holder's card with
    // no heart area and no heart request.
    Lumora::AchieveRankVisual* held = nullptr;
    NPGUIListBoxCol* list = ranking->m_pRankBox1_ListBoxCol;
    ASSERT_NE(list, nullptr);
    for (uint32_t i = 0; i < list->GetItemCount() && held == nullptr; ++i) {
        auto* visual = NPObjectRef::DynamicCast<Lumora::AchieveRankVisual>(list->GetItem(i));
        if (visual != nullptr && visual->m_ID == kRoadFriendId)
            held = visual;
    }
    ASSERT_NE(held, nullptr) << "the friend holds the best score";
    const int heartsOnRanking = RequestCount(kRoadHeartCmd);
    Tap(held->m_pImfo_Button);
    ASSERT_TRUE(FramesUntil([&] {
        return Alive(LumoraLoader::INFORMATION).size() == 1 && Card() != nullptr &&
               Card()->m_ShowPlayerID == kRoadFriendId;
    })) << "the holder's row never opened his card";
    card = Card();
    Frames(30);
    EXPECT_FALSE(Shown(card->m_pHeart_Panel));
    EXPECT_FALSE(Shown(card->m_pAchivement_Button));
    EXPECT_EQ(RequestCount(kRoadHeartCmd), heartsOnRanking);

    // Back: the card closes and the ranking shows again.
    Tap(card->m_pback1_Button);
    ASSERT_TRUE(FramesUntil([&] { return Alive(LumoraLoader::INFORMATION).empty(); }))
        << "the back button never closed the card";
    ASSERT_TRUE(FramesUntil([&] { return Ranking() != nullptr && Shown(Ranking()->m_pNPanel); }));
    EXPECT_EQ(Alive(LumoraLoader::ACHIEVE_RANK).size(), 1u);

    // The ranking was opened from a card that has closed, so it has no
    // calling window: its back button still leaves the player on a working
    // main menu, never on an empty screen.
    Frames(40);
    Tap(Ranking()->m_pback_Button);
    ASSERT_TRUE(FramesUntil([&] { return Alive(LumoraLoader::ACHIEVE_RANK).empty() && Ranking() == nullptr; }))
        << "the back button never closed the ranking";
    ASSERT_TRUE(FramesUntil([&] {
        Lumora::SplashUIImp* menu = MainMenu();
        return menu != nullptr && menu->m_bVisible && Shown(menu->m_pNPanel) && menu->m_pStart_Button != nullptr &&
               menu->m_pStart_Button->m_bEnable;
    })) << "no main menu came back after the ranking";
    EXPECT_TRUE(Alive(LumoraLoader::INFORMATION).empty());
}

// A card opened while the main menu is not on show (the heart tutorial
// opens the own card so): the ranking from it has no calling window, and
// its back button brings the menu back rather than an empty screen.
TEST_F(MenuRoad, RankingFromACardOverAHiddenMenuGoesBackToTheMenu)
{
    Lumora::RankItemVisual* row = MainMenuWithFriendRow();
    ASSERT_NE(row, nullptr) << "the ranking never showed the friend's row";
    Tap(row->m_pInformation_Button);
    ASSERT_TRUE(FramesUntil([&] { return Alive(LumoraLoader::INFORMATION).size() == 1 && Card() != nullptr; }));
    Frames(30);
    MainMenu()->SetVisible(false);
    Tap(Card()->m_pAchivement_Button);
    ASSERT_TRUE(FramesUntil([&] { return Alive(LumoraLoader::ACHIEVE_RANK).size() == 1 && Ranking() != nullptr; }));
    ASSERT_TRUE(FramesUntil([&] { return Shown(Ranking()->m_pNPanel); }));
    Frames(40);
    Tap(Ranking()->m_pback_Button);
    ASSERT_TRUE(FramesUntil([&] {
        Lumora::SplashUIImp* menu = MainMenu();
        return Ranking() == nullptr && menu != nullptr && menu->m_bVisible && Shown(menu->m_pNPanel) &&
               menu->m_pStart_Button != nullptr && menu->m_pStart_Button->m_bEnable;
    })) << "no main menu came back after the ranking";
}

// A ranking row nobody holds yet opens the information page on that
// achievement: the ranking hides under it, the achievement's detail shows,
// and its close button brings the ranking back.
TEST_F(MenuRoad, UnheldAchievementRowOpensItsDetail)
{
    Lumora::RankItemVisual* row = MainMenuWithFriendRow();
    ASSERT_NE(row, nullptr) << "the ranking never showed the friend's row";
    Tap(row->m_pInformation_Button);
    ASSERT_TRUE(FramesUntil([&] { return Alive(LumoraLoader::INFORMATION).size() == 1 && Card() != nullptr; }));
    Frames(30);
    Tap(Card()->m_pAchivement_Button);
    ASSERT_TRUE(FramesUntil([&] { return Alive(LumoraLoader::ACHIEVE_RANK).size() == 1 && Ranking() != nullptr; }));
    Lumora::AchieveRankUIImp* ranking = Ranking();
    ASSERT_TRUE(FramesUntil([&] { return !Shown(ranking->m_pLoading_Panel); }));
    Frames(40);

    Lumora::AchieveRankVisual* unheld = nullptr;
    NPGUIListBoxCol* list = ranking->m_pRankBox1_ListBoxCol;
    ASSERT_NE(list, nullptr);
    for (uint32_t i = 0; i < list->GetItemCount() && unheld == nullptr; ++i) {
        auto* visual = NPObjectRef::DynamicCast<Lumora::AchieveRankVisual>(list->GetItem(i));
        if (visual != nullptr && visual->m_ID.empty() && Shown(visual->m_pImfo_Button))
            unheld = visual;
    }
    ASSERT_NE(unheld, nullptr) << "every row has a holder";
    Tap(unheld->m_pImfo_Button);
    ASSERT_TRUE(FramesUntil([&] { return Alive(LumoraLoader::INFORMATION).size() == 1 && Card() != nullptr; }))
        << "the row never opened the achievement's detail";
    Lumora::InformationUIImp* card = Card();
    EXPECT_TRUE(Shown(card->m_pAchive_Panel));
    // Nobody's card: the achievement's detail stands alone, without a
    // player's profile, hearts or achievement list under it.
    EXPECT_FALSE(Shown(card->m_pInformation1_Panel));
    EXPECT_FALSE(Shown(card->m_pHeart_Panel));
    EXPECT_FALSE(Shown(card->m_pNPGUIListBoxRow));
    ASSERT_EQ(Ranking(), ranking) << "the ranking waits under the card";
    EXPECT_FALSE(Shown(ranking->m_pNPanel));

    // The detail is on the screen: a tap on its close button reaches the
    // button, which leads back to the ranking.
    Frames(30);
    ASSERT_NE(card->m_pCancel_Button, nullptr);
    NPGUIDesktop::sInstance->Update(0.0f);
    const NPRect r = card->m_pCancel_Button->GetRenderRealRTAbs();
    EXPECT_EQ(NPGUIDesktop::sInstance->GetControlAtPosition(
                  NPVector2(float(r.left + r.right) / 2.0f, float(r.top + r.bottom) / 2.0f)),
              card->m_pCancel_Button);
    Tap(card->m_pCancel_Button);
    EXPECT_TRUE(FramesUntil([&] { return Alive(LumoraLoader::INFORMATION).empty() && Shown(ranking->m_pNPanel); }))
        << "the ranking never came back";
}

// A ranking left before its server's answer came is not called by that
// answer: the page withdrew its request when it went.
TEST_F(MenuRoad, ARankingLeftBeforeItsAnswerCameIsNotCalledByIt)
{
    Lumora::RankItemVisual* row = MainMenuWithFriendRow();
    ASSERT_NE(row, nullptr) << "the ranking never showed the friend's row";
    Tap(row->m_pInformation_Button);
    ASSERT_TRUE(FramesUntil([&] { return Alive(LumoraLoader::INFORMATION).size() == 1 && Card() != nullptr; }));
    Frames(30);
    const int rankingsBefore = RequestCount(kRoadRankCmd);
    server.SetReplyDelay(std::chrono::milliseconds(1500));
    Tap(Card()->m_pAchivement_Button);
    ASSERT_TRUE(FramesUntil([&] { return Ranking() != nullptr && RequestCount(kRoadRankCmd) > rankingsBefore; }));
    Tap(Ranking()->m_pback_Button);
    ASSERT_TRUE(FramesUntil([&] { return Ranking() == nullptr && Alive(LumoraLoader::ACHIEVE_RANK).empty(); }));
    // The answer comes after the page was deleted; the frames go on past it.
    GameServiceLogin::Pump([] { return false; }, 2500);
    Frames(20);
    server.SetReplyDelay(std::chrono::milliseconds(0));
    EXPECT_EQ(Ranking(), nullptr);
}

// The main menu's invitation list button opens the list (page 6) over the
// menu with the friend of the ranking, not the player himself; a friend
// invited there is not asked for again, and the list's close button leaves
// the menu as it was.
TEST_F(MenuRoad, InvitationListFromTheMainMenuListsTheRankingFriend)
{
    ASSERT_NE(MainMenuWithFriendRow(), nullptr) << "the ranking never showed the friend's row";
    Lumora::SplashUIImp* menu = MainMenu();
    ASSERT_NE(menu->m_pInviteList_Button, nullptr);
    ASSERT_TRUE(Shown(menu->m_pInviteList_Button));
    Tap(menu->m_pInviteList_Button);
    Lumora::FriendInvitationUIImp* list = nullptr;
    ASSERT_TRUE(FramesUntil([&] {
        list = dynamic_cast<Lumora::FriendInvitationUIImp*>(
            Lumora::PanelCenter::self->GetPanel(Lumora::PT_FRIEND_INVITATION, false));
        return list != nullptr;
    })) << "the button opened no invitation list";
    ASSERT_EQ(Alive(LumoraLoader::FRIEND_INVITATION).size(), 1u);
    auto* wrapper = dynamic_cast<Lumora::FriendInvitationUI*>(
        Alive(LumoraLoader::FRIEND_INVITATION).front()->GetComponent(Vezaz::GUIComponent::FAMILY));
    ASSERT_NE(wrapper, nullptr);
    ASSERT_EQ(wrapper->GetFriends().size(), 1u);
    EXPECT_EQ(wrapper->GetFriends()[0].name, "Bea");
    EXPECT_FALSE(wrapper->GetFriends()[0].invited);

    Lumora::FriendItemVisual* row = nullptr;
    ASSERT_TRUE(FramesUntil([&] {
        row = dynamic_cast<Lumora::FriendItemVisual*>(list->m_pNPGUIListBoxCol->GetItem(0));
        return row != nullptr && row->m_pInvite_Button != nullptr && Shown(row->m_pInvite_Button);
    })) << "the list never showed the friend's row";
    EXPECT_EQ(row->m_pFriendName_Label->GetTextA(), "Bea");
    Tap(row->m_pInvite_Button);
    ASSERT_TRUE(FramesUntil([] { return BoxProbe::Only() != nullptr; })) << "no confirmation box";
    ASSERT_TRUE(BoxProbe::Press(Lumora::MessageBoxUI::RESULT_CONFIRM));
    EXPECT_TRUE(wrapper->GetFriends()[0].invited);
    BoxProbe::CloseAll();
    Tap(row->m_pInvite_Button);
    Frames(5);
    EXPECT_TRUE(BoxProbe::Open().empty()) << "an invited friend is asked for again";

    Tap(list->m_pCancel_Button);
    EXPECT_TRUE(FramesUntil([&] { return Alive(LumoraLoader::FRIEND_INVITATION).empty(); }));
    EXPECT_EQ(Lumora::PanelCenter::self->GetPanel(Lumora::PT_FRIEND_INVITATION, false), nullptr);
    EXPECT_TRUE(menu->m_bVisible);
    EXPECT_EQ(MainMenu(), menu);
}

// The ranking's pages through their rows: the next-page row brings page 2,
// whose rows are numbered on from 31 and which has no next-page row; the
// previous-page row brings page 1 back scrolled to its end, where the
// player left it, and the list keeps that place while the other mode's tab
// is shown.
TEST_F(MenuRoad, RankingPagesNumberTheirRowsAndPageBackToTheEnd)
{
    ScriptRanking(45, 3, 20);
    Lumora::SplashUIImp* menu = MainMenuWithRanking();
    ASSERT_NE(menu, nullptr) << "no main menu";
    ASSERT_NE(QuickList(*menu), nullptr);
    ASSERT_EQ(menu->GetRankInfo(1).m_eRankMode, Lumora::SplashUIImp::RANK_MODE_SELF) << "page 0 asked";
    ASSERT_EQ(menu->GetRankInfo(1).m_Items.size(), 32u) << "30 rows, the invitation, the next page";

    ASSERT_TRUE(TurnQuickPage(*menu, Lumora::SplashUI::ROW_NEXT_PAGE, Lumora::SplashUIImp::RANK_MODE_FORWARD))
        << "page 2 never came";
    std::vector<int> types, ranks;
    for (const Lumora::RankItem& item : menu->GetRankInfo(1).m_Items) {
        ASSERT_NE(item.m_pRankData, nullptr);
        types.push_back(item.m_pRankData->type);
        if (item.m_pRankData->type == Lumora::SplashUI::ROW_FRIEND || item.m_pRankData->type == Lumora::SplashUI::ROW_SELF)
            ranks.push_back(item.m_pRankData->rank);
    }
    std::vector<int> expectedTypes{Lumora::SplashUI::ROW_PREV_PAGE};
    std::vector<int> expectedRanks;
    for (int rank = 31; rank <= 45; ++rank) {
        expectedTypes.push_back(Lumora::SplashUI::ROW_FRIEND);
        expectedRanks.push_back(rank);
    }
    expectedTypes.push_back(Lumora::SplashUI::ROW_INVITE);
    EXPECT_EQ(types, expectedTypes) << "the last page has no next-page row";
    EXPECT_EQ(ranks, expectedRanks);
    EXPECT_EQ(QuickList(*menu)->GetVScrollValue(), 0) << "a page forward shows its top";
    Lumora::RankItemVisual* first = menu->FindRankItemVisualByPlayerId("F31");
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(Shown(first->m_pRank_Label));
    EXPECT_EQ(first->m_pRank_Label->GetTextA(), "31");

    ASSERT_TRUE(TurnQuickPage(*menu, Lumora::SplashUI::ROW_PREV_PAGE, Lumora::SplashUIImp::RANK_MODE_BACK))
        << "page 1 never came back";
    ASSERT_EQ(menu->GetRankInfo(1).m_Items.size(), 32u);
    const long end = QuickList(*menu)->GetVScrollMax();
    ASSERT_GT(end, 0);
    EXPECT_EQ(QuickList(*menu)->GetVScrollValue(), end) << "a page back shows its end";
    EXPECT_NE(menu->FindRankItemVisualByPlayerId("F30"), nullptr) << "the row above the page left is on show";

    TapModeTab(*menu, 2);
    Frames(10);
    ASSERT_EQ(Lumora::GameData::self->GetGameMode(), 2);
    TapModeTab(*menu, 1);
    Frames(10);
    ASSERT_EQ(Lumora::GameData::self->GetGameMode(), 1);
    EXPECT_EQ(QuickList(*menu)->GetVScrollValue(), end) << "the quick list is back where it was";
}

// A ranking page the server refuses is told to the main menu as failed:
// the page on show stays, as the current one, with its rows.
TEST_F(MenuRoad, ARefusedRankingPageKeepsThePageOnShow)
{
    ScriptRanking(45, 3, 20);
    Lumora::SplashUIImp* menu = MainMenuWithRanking();
    ASSERT_NE(menu, nullptr) << "no main menu";
    ASSERT_EQ(menu->GetRankInfo(1).m_Items.size(), 32u) << "30 rows, the invitation, the next page";
    const Lumora::SplashUI* wrapper = nullptr;
    for (const auto& entry : Entities().GetEntities())
        if (!entry.second->IsDead())
            if (const auto* ui = dynamic_cast<const Lumora::SplashUI*>(entry.second->GetComponent("GUI")))
                wrapper = ui;
    ASSERT_NE(wrapper, nullptr);
    ASSERT_EQ(wrapper->GetQuickCurPage(), 1);

    server.SetScript(kRoadRankCmd, [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
        reply.body->stGetRankListRes.nResult = 1;
    });
    const int asked = RequestCount(kRoadRankCmd);
    Lumora::RankItemVisual* next = QuickRowOfType(*menu, Lumora::SplashUI::ROW_NEXT_PAGE);
    ASSERT_NE(next, nullptr);
    Tap(next->m_pDown_Button);
    ASSERT_TRUE(FramesUntil([&] { return RequestCount(kRoadRankCmd) > asked; })) << "page 2 was never asked";
    ASSERT_TRUE(FramesUntil([&] { return menu->GetRankInfo(1).m_eRankMode != Lumora::SplashUIImp::RANK_MODE_FETCHING; }))
        << "the refusal never came";
    Frames(40);
    EXPECT_EQ(wrapper->GetQuickCurPage(), 1) << "the refused page did not become the current one";
    ASSERT_EQ(menu->GetRankInfo(1).m_Items.size(), 32u) << "page 1's rows stay";
    ASSERT_NE(menu->GetRankInfo(1).m_Items.front().m_pRankData, nullptr);
    EXPECT_EQ(menu->GetRankInfo(1).m_Items.front().m_pRankData->rank, 1);
}

// The endless ranking refused at the menu's start while the quick one
// came: showing the endless tab asks the server for its page again; the
// quick tab, whose page is there, asks nothing.
TEST_F(MenuRoad, AModesTabAsksAgainForItsRefusedPageOnly)
{
    server.SetScript(kRoadRankCmd, [](const FakeGameServer::Request& request, FakeGameServer::Reply& reply) {
        if (request.body->stGetRankListReq.bValue2 == 1)
            reply.body->stGetRankListRes.nResult = 1;
        else
            FillTwoRowRankPage(request.body->stGetRankListReq, reply.body->stGetRankListRes,
                               FriendRankEntry(kRoadFriendId, "Bea", 12, 9000),
                               FriendRankEntry(kRoadOwnId, "Myself", 20, 100));
    });
    Lumora::SplashUIImp* menu = MainMenuWithRanking();
    ASSERT_NE(menu, nullptr) << "no main menu";
    ASSERT_NE(menu->FindRankItemVisualByPlayerId(kRoadFriendId), nullptr) << "the quick page came";
    const auto asked = [this](uint8_t endless) {
        int count = 0;
        const std::vector<FakeGameServer::Request> requests = server.Requests();
        for (size_t i = requestBase; i < requests.size(); ++i)
            count += requests[i].head.wCmd == kRoadRankCmd && requests[i].body->stGetRankListReq.bValue2 == endless;
        return count;
    };
    const int quick = asked(0);
    const int endless = asked(1);
    ASSERT_GE(endless, 1) << "the endless page was asked at the start";

    TapModeTab(*menu, 2);
    EXPECT_TRUE(FramesUntil([&] { return asked(1) > endless; })) << "the endless page was not asked again";
    Frames(10);
    TapModeTab(*menu, 1);
    Frames(20);
    EXPECT_EQ(asked(0), quick) << "the quick page is there";
}

// The invitation reward the server grants comes over the main menu as its
// box, the counts in the reply's order: after the heart record, after the
// diamonds, before the heart record.
TEST_F(MenuRoad, AnInvitationRewardComesOverTheMainMenu)
{
    ASSERT_NE(MainMenuWithFriendRow(), nullptr) << "no main menu";
    server.SetScript(Lumora::PlayerData::CMD_INVITE_REWARD,
                     [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
                         CSProto::InviteFriendSuccRes& res = reply.body->stInviteFriendSuccRes;
                         res.bValue = 4;
                         res.bHasReward = 1;
                         res.wValue2 = 5;
                         res.wValue4 = 0;
                         res.wValue1 = 9;
                     });
    CSProto::CltConfig config{};
    config.bInviteReward = 1;
    Lumora::PlayerData::self->DealCltConfig(config);
    Lumora::PlayerData::self->SetCurrentInviteInfo(1);
    Lumora::PlayerData::self->DeductInviteCount();
    ASSERT_TRUE(FramesUntil([] { return !BoxProbe::Open().empty(); })) << "no box came";
    ASSERT_EQ(BoxProbe::Open().size(), 1u);
    Lumora::MessageBoxUI* box = BoxProbe::Only();
    EXPECT_FALSE(BoxProbe::Shown(box->m_pX_Label[0], box));
    // Each amount beside the picture of its reward (the reply's place).
    EXPECT_EQ(BoxProbe::LabelText(box->m_pX_Label[1]), "X5");
    EXPECT_EQ(box->m_pPictureCondition[1]->GetIndex(), 0u);
    EXPECT_EQ(BoxProbe::LabelText(box->m_pX_Label[2]), "X9");
    EXPECT_EQ(box->m_pPictureCondition[2]->GetIndex(), 2u);
}

// The start button spends one heart of the mode on show, in its category
// (quick 0, endless 1), and starts a game of that mode once the heart has
// flown. The player is below every item's unlock level, so no item
// selection comes between.
class MenuRoadStart : public MenuRoad, public ::testing::WithParamInterface<std::pair<int, int>>
{
protected:
    // Every item of the catalogue unlocked from level 1 on, at 100 coins.
    static uint16_t UnlockEveryItem()
    {
        CSProto::ItemConfigInfo items{};
        items.wCount = uint16_t(Lumora::ItemData::self->GetItems().size());
        for (size_t i = 0; i < items.wCount && i < std::size(items.astItem); ++i) {
            items.astItem[i].wItemType = uint16_t(i);
            items.astItem[i].wUnlockLevel = 1;
            items.astItem[i].wGoldPrice = 100;
        }
        Lumora::ItemData::self->DealItemConfig(items);
        return items.wCount;
    }

    // The mode chosen on the menu's ranking tabs: the other tab first, so
    // that the mode's own is a change.
    void ChooseMode(Lumora::SplashUIImp& menu, int mode)
    {
        TapModeTab(menu, 3 - mode);
        Frames(10);
        TapModeTab(menu, mode);
        Frames(10);
    }
};

TEST_P(MenuRoadStart, StartSpendsAHeartOfTheModeOnShow)
{
    const int mode = GetParam().first;
    const int category = GetParam().second;
    ScriptRanking(2, 1, 1);
    Lumora::SplashUIImp* menu = MainMenuWithRanking();
    ASSERT_NE(menu, nullptr) << "no main menu";
    // A player past the start button's tutorial, with hearts, whose spends
    // go to the server, and whose server unlocks items from level 5 on.
    CSProto::ItemConfigInfo items{};
    items.wCount = uint16_t(Lumora::ItemData::self->GetItems().size());
    for (size_t i = 0; i < items.wCount && i < std::size(items.astItem); ++i)
        items.astItem[i].wUnlockLevel = 5;
    Lumora::ItemData::self->DealItemConfig(items);
    ASSERT_LT(Lumora::PlayerData::self->GetLevel(), Lumora::ItemData::self->GetMinUnlockItemLevel());
    Lumora::TutorialManager::self->SetBitToServer(Lumora::SplashUIImp::SETTING_START_BUTTON,
                                                  Lumora::SplashUIImp::TUTORIAL_BIT_START_BUTTON, true);
    Lumora::PairlinkConfig::self->SetOffline(false);
    Lumora::PlayerData::self->UpdateHeartNumFromReward(5);
    ChooseMode(*menu, mode);
    ASSERT_EQ(Lumora::GameData::self->GetGameMode(), mode);

    const int spendsBefore = RequestCount(Lumora::PlayerData::CMD_COST_ORDER);
    Tap(menu->m_pStart_Button);
    ASSERT_TRUE(FramesUntil([&] { return RequestCount(Lumora::PlayerData::CMD_COST_ORDER) > spendsBefore; }))
        << "no heart spent";
    CSProto::GoldCostOrder order{};
    const std::vector<FakeGameServer::Request> all = server.Requests();
    for (size_t i = requestBase; i < all.size(); ++i)
        if (all[i].head.wCmd == Lumora::PlayerData::CMD_COST_ORDER)
            order = all[i].body->stGoldCostOrder;
    ASSERT_GE(order.bCount, 1);
    EXPECT_EQ(order.astEvent[0].wCostType, Lumora::PlayerData::COST_HEARTS);
    EXPECT_EQ(order.astEvent[0].wValue, 1);
    EXPECT_EQ(order.astEvent[0].bValue1, category);
    const std::string& screen = mode == 2 ? LumoraLoader::PAIRLINK_ENDLESS : LumoraLoader::PAIRLINK_QUICK;
    EXPECT_TRUE(FramesUntil([&] { return !Alive(screen).empty(); })) << "no game of the mode started";
}

// An item the player has not been shown yet is announced by the item
// selection the main menu's Start opens: its "New item!" step comes, for
// that item, before the player picks.
TEST_P(MenuRoadStart, StartAnnouncesAnItemNotShownBefore)
{
    const int mode = GetParam().first;
    ScriptRanking(2, 1, 1);
    Lumora::SplashUIImp* menu = MainMenuWithRanking();
    ASSERT_NE(menu, nullptr) << "no main menu";
    constexpr int kNewItem = 0;
    const int itemCount = UnlockEveryItem();
    Lumora::TutorialManager& tutorial = *Lumora::TutorialManager::self;
    tutorial.SetBitToServer(Lumora::SplashUIImp::SETTING_START_BUTTON, Lumora::SplashUIImp::TUTORIAL_BIT_START_BUTTON,
                            true);
    // Every item shown to the player before but the first.
    for (int item = 0; item < itemCount; ++item) {
        const int bit = Lumora::ItemData::UNLOCK_TUTORIAL_BIT + item;
        tutorial.SetBitToServer(Lumora::TutorialManager::SettingBitOf(bit), bit, item != kNewItem);
    }
    Lumora::PairlinkConfig::self->SetOffline(false);
    Lumora::PlayerData::self->UpdateHeartNumFromReward(5);
    Lumora::PlayerData::self->UpdateCoinNumFromReward(1000);
    ChooseMode(*menu, mode);
    Tap(menu->m_pStart_Button);
    Lumora::TutorialUIImp* page = nullptr;
    ASSERT_TRUE(FramesUntil([&] {
        page = dynamic_cast<Lumora::TutorialUIImp*>(Lumora::PanelCenter::self->GetPanel(Lumora::PT_TUTORIAL, false));
        return page != nullptr && Shown(page->m_pClick_Button);
    })) << "the item not shown before was not announced";
    EXPECT_NE(Lumora::PanelCenter::self->GetPanel(Lumora::PT_ITEM_SELECT, false), nullptr);
    EXPECT_EQ(tutorial.GetShownUnlockItem(), kNewItem);
}

// In a game run without a tutorial manager (a tool, a store's test) the
// main menu's Start still opens the item selection for an unlocked item:
// nothing is asked of the missing manager.
TEST_P(MenuRoadStart, StartWithoutATutorialManagerOpensTheItemSelection)
{
    const int mode = GetParam().first;
    ScriptRanking(2, 1, 1);
    Lumora::SplashUIImp* menu = MainMenuWithRanking();
    ASSERT_NE(menu, nullptr) << "no main menu";
    UnlockEveryItem();
    Lumora::TutorialManager::Destroy();
    Lumora::PairlinkConfig::self->SetOffline(false);
    Lumora::PlayerData::self->UpdateHeartNumFromReward(5);
    ChooseMode(*menu, mode);
    Tap(menu->m_pStart_Button);
    EXPECT_TRUE(FramesUntil([] { return Lumora::PanelCenter::self->GetPanel(Lumora::PT_ITEM_SELECT, false) != nullptr; }))
        << "no item selection";
    EXPECT_TRUE(Lumora::GameData::self->IsItemSelect());
}

INSTANTIATE_TEST_SUITE_P(Modes, MenuRoadStart, ::testing::Values(std::make_pair(1, 0), std::make_pair(2, 1)),
                         [](const ::testing::TestParamInfo<std::pair<int, int>>& info) {
                             return info.param.first == 2 ? std::string("Endless") : std::string("Quick");
                         });

} // namespace

// A language switch from the options page regroups the main menu's numbers
// at once, in the new language's separator: the top bar's coins and the
// ranking's scores ("9,000" becomes "9.000"); the texts the rows write
// follow the language too.
TEST_F(MenuRoad, ALanguageSwitchRegroupsTheMenusNumbersAtOnce)
{
    server.SetScript(kRoadRankCmd, [](const FakeGameServer::Request& request, FakeGameServer::Reply& reply) {
        CSProto::CltFriendEntry friendRow = FriendRankEntry(kRoadFriendId, "Bea", 12, 9000);
        friendRow.stQuick.dwScore = 9000; // this week's
        FillTwoRowRankPage(request.body->stGetRankListReq, reply.body->stGetRankListRes, friendRow,
                           FriendRankEntry(kRoadOwnId, "Myself", 20, 100));
    });
    Lumora::PairlinkConfig::self->SetOffline(false);
    Lumora::PlayerData::self->UpdateCoinNumFromReward(1500);
    Lumora::RankItemVisual* row = MainMenuWithFriendRow();
    ASSERT_NE(row, nullptr) << "the ranking never showed the friend's row";
    Lumora::SplashUIImp* menu = MainMenu();
    NPGUILabel* coins = dynamic_cast<NPGUILabel*>(menu->RecChildByName("PInfoCoinNum_Label"));
    ASSERT_NE(coins, nullptr);
    ASSERT_EQ(NPConfig::mGlobalLang, 0);
    EXPECT_EQ(coins->GetTextA(), "1,500");
    EXPECT_EQ(row->m_pScore_Friend_Label->GetTextA(), "9,000");

    // The options page, its language chooser set to the second language.
    Tap(menu->m_pOption_Button);
    Lumora::OptionUIImp* options = nullptr;
    ASSERT_TRUE(FramesUntil([&] {
        options = dynamic_cast<Lumora::OptionUIImp*>(Lumora::PanelCenter::self->GetPanel(Lumora::PT_OPTION, false));
        return options != nullptr && Shown(options->m_pLanguage_Button);
    }));
    Frames(40);
    Tap(options->m_pLanguage_Button);
    Frames(3);
    Lumora::LanguageItemVisual* chooser = options->GetLanguageRow();
    ASSERT_NE(chooser, nullptr);
    Tap(chooser->m_pChange_Button[1]);
    Frames(1);
    Tap(options->m_pLangConfirm_Button);
    ASSERT_TRUE(FramesUntil([] { return NPConfig::mGlobalLang == 1; }));
    Frames(80); // the switch's waiting page goes
    Tap(options->m_pCancel_Button);
    ASSERT_TRUE(FramesUntil([&] {
        return Lumora::PanelCenter::self->GetPanel(Lumora::PT_OPTION, false) == nullptr && menu->m_bVisible;
    })) << "the options page never gave the menu back";
    Frames(10);
    EXPECT_EQ(coins->GetTextA(), "1.500");
    row = menu->FindRankItemVisualByPlayerId(kRoadFriendId);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->m_pScore_Friend_Label->GetTextA(), "9.000");
    NPConfig::mGlobalLang = 0;
}

// A heart the server will not let be taken (result 1) is not offered again
// right after the refusal: the card still shows the ready heart, its Steal
// button stays off and the hint says it could not be taken, until the card
// is opened again.
TEST_F(MenuRoad, ARefusedHeartIsNotOfferedAgainOnItsCard)
{
    server.SetScript(kRoadStealCmd, [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
        reply.body->stStealHeartRes.iResult = 1; // stays ready: the status never changes
    });
    Lumora::RankItemVisual* row = MainMenuWithFriendRow();
    ASSERT_NE(row, nullptr) << "the ranking never showed the friend's row";
    Tap(row->m_pInformation_Button);
    ASSERT_TRUE(FramesUntil([&] { return Alive(LumoraLoader::INFORMATION).size() == 1 && Card() != nullptr; }));
    Lumora::InformationUIImp* card = Card();
    ASSERT_TRUE(FramesUntil([&] { return RequestCount(kRoadHeartCmd) >= 1 && card->m_HeartStatusReqID == 0; }));
    Frames(30);
    ASSERT_EQ(HeartPanel(*card), 1);
    auto* hint = dynamic_cast<NPGUILabel*>(card->RecChildByName("StealHint_Label"));
    ASSERT_NE(hint, nullptr);
    const std::string offer = hint->GetTextA();
    EXPECT_TRUE(card->m_pStole__Button->m_bEnable);

    const int heartsBefore = RequestCount(kRoadHeartCmd);
    Tap(card->m_pStole__Button);
    ASSERT_TRUE(FramesUntil([&] {
        return RequestCount(kRoadStealCmd) == 1 && RequestCount(kRoadHeartCmd) > heartsBefore &&
               card->m_HeartStatusReqID == 0 && card->m_StealHeartReqID == 0;
    }));
    Frames(30);
    EXPECT_TRUE(Shown(card->m_pGetFailTip_Panel)) << "the refusal is told";
    Tap(card->m_pGetFailOK_Button);
    Frames(10);
    EXPECT_EQ(HeartPanel(*card), 1) << "the heart is still there to see";
    EXPECT_FALSE(card->m_pStole__Button->m_bEnable) << "Steal offered again right after its refusal";
    EXPECT_FALSE(card->m_pGet_Button->m_bEnable);
    EXPECT_EQ(hint->GetTextA(), Lumora::GetTranslation("heart_take_failed"));
    EXPECT_NE(hint->GetTextA(), offer);

    // Opened again, the card offers its heart again.
    const int statusBefore = RequestCount(kRoadHeartCmd);
    card->InitInformationUI(kRoadFriendId);
    ASSERT_TRUE(FramesUntil([&] { return RequestCount(kRoadHeartCmd) > statusBefore && card->m_HeartStatusReqID == 0; }));
    Frames(10);
    EXPECT_EQ(HeartPanel(*card), 1);
    EXPECT_TRUE(card->m_pStole__Button->m_bEnable);
    EXPECT_TRUE(card->m_pGet_Button->m_bEnable);
    EXPECT_EQ(hint->GetTextA(), offer);
}
