#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BoxProbe.h"
#include "Entity.h"
#include "FixedSeed.h"
#include "EntityManager.h"
#include "FakeGameServer.h"
#include "FriendRankEntry.h"
#include "Game.h"
#include "GameData.h"
#include "GameEvents.h"
#include "GameHelper.h"
#include "GameServiceLogin.h"
#include "ItemData.h"
#include "ItemSelectUIImp.h"
#include "LoginMessages.h"
#include "LumoraVisualComponent.h"
#include "LumoraLoader.h"
#include "MessageBoxUI.h"
#include "NPGUIButton.h"
#include "NPGUIDesktop.h"
#include "NPGUILabel.h"
#include "NPGUIPicture.h"
#include "NetworkState.h"
#include "PairlinkConfig.h"
#include "PairlinkModeConfig.h"
#include "PairlinkUIEImp.h"
#include "PairlinkUIImp.h"
#include "PairlinkUILevelUpImp.h"
#include "PairlinkUIResultScoreImp.h"
#include "PairlinkVisual.h"
#include "PanelCenter.h"
#include "ParticleManager.h"
#include "PlayerData.h"
#include "RandomGenerator.h"
#include "RankChangeUIImp.h"
#include "RecordingSoundEffects.h"
#include "ResultMessages.h"
#include "RoadGLFixture.h"
#include "ScreenPicture.h"
#include "SplashUIImp.h"
#include "GUIManager.h"
#include "ItemSelectUI.h"
#include "TouchTap.h"
#include "TutorialManager.h"
#include "TutorialUIImp.h"
#include "WalkProbe.h"

// A player's game walked headless from the item selection to the main menu
// against the fake game server: two items tapped and paid, the head-up's
// count-down, a few pairs removed by touch, time up, then the result, rank
// change and level-up pages, each left by a tap through the GUI's touch path.
// Each page is drawn and written to <build>/screens/.

namespace {

using Lumora::PairlinkAI;
using Loader = Lumora::LumoraLoader;

constexpr uint16_t kRoadSpendCmd = 130;
constexpr uint16_t kRoadStartCmd = 216;
constexpr uint16_t kRoadRankListCmd = 206;
// Coin prices of the six catalogue items, each open from level 1.
constexpr int kRoadItemPrices[6] = {50, 60, 100, 70, 80, 90};
constexpr const char* kRoadOwnId = "ME";
constexpr const char* kRoadFriendId = "F1";
constexpr int kRoadLevel = 30;
constexpr int kRoadIntroBit = 11;
constexpr int kRoadIntroSetting = 14;
constexpr int kRoadHearts = 5;
constexpr int kRoadCoins = 1000;
// Shortened play time: a few pairs fit, the walk stays short. Not a whole
// number of frames, as a real clock's time limit is not: the last frame
// before the end leaves part of a second on the clock.
constexpr float kRoadPlaySeconds = 8.01f;
constexpr int kRoadPairs = 3;

CSProto::CltFriendEntry RoadEntry(const char* id, const char* name, uint16_t level, uint32_t bestScore)
{
    CSProto::CltFriendEntry entry = FriendRankEntry(id, name, level, bestScore);
    entry.bHasEndless = 1;
    entry.stEndless.dwBestScore = bestScore;
    return entry;
}

struct RoadMode
{
    const char* name;
    int mode;
    const std::string* entity;
    int hudType;
    const char* hudScreen;
};

class PairlinkRoadGL : public RoadGLFixture, public ::testing::WithParamInterface<RoadMode>
{
protected:
    void SetUp() override
    {
        NetworkState::ForceType(NETWORK_WIFI);
        BoxProbe::CloseAll();
        m_SavedDynamic = Lumora::PairlinkModeConfig::s_DynamicGameplayData;
        RoadGLFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(server.Start());
        ASSERT_NE(GameServiceLogin::LogIn(server, requestBase), nullptr);
        Lumora::PairlinkModeConfig::ResetDynamicGameplayData();
        Lumora::PairlinkModeConfig::s_DynamicGameplayData.quickTimeLimit = kRoadPlaySeconds;
        Lumora::PairlinkModeConfig::s_DynamicGameplayData.endlessTimeLimit = kRoadPlaySeconds;
        // The answer to the game's result: a level up, and a friend whose
        // score the player's new best passed.
        server.SetScript(PairlinkAI::CMD_SEASON_SCORE, [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
            CSProto::SeasonScoreRes& res = reply.body->stSeasonScoreRes;
            res.nResult = 0;
            res.wLevel = kRoadLevel + 1;
            res.bValue4 = 1;
            res.dwExp = 10;
            res.dwLevelUpExp = 100;
            res.wRank = 3;
            res.bHasFriend = 1;
            std::snprintf(res.stFriend.szPlayerID, sizeof(res.stFriend.szPlayerID), "%s", kRoadFriendId);
            res.stFriend.bHasName = 1;
            std::snprintf(res.stFriend.szName, sizeof(res.stFriend.szName), "%s", "Bea");
        });
        // The friends' ranking holds the friend the result names, as the
        // server's would.
        server.SetScript(kRoadRankListCmd, [](const FakeGameServer::Request& request, FakeGameServer::Reply& reply) {
            FillTwoRowRankPage(request.body->stGetRankListReq, reply.body->stGetRankListRes,
                               RoadEntry(kRoadOwnId, "Myself", kRoadLevel, 500),
                               RoadEntry(kRoadFriendId, "Bea", 12, 100));
        });
    }
    void TearDown() override
    {
        BoxProbe::CloseAll();
        RoadGLFixture::TearDown();
        GameServiceLogin::LogOut();
        server.Stop();
        NetworkState::Reset();
        Lumora::PairlinkModeConfig::s_DynamicGameplayData = m_SavedDynamic;
    }

    // A logged-in player past the first game's intro, with hearts, coins and
    // the six items open, in the mode; once the preloading is done.
    void SetUpPlayer(int mode)
    {
        ASSERT_TRUE(FramesUntil([] { return Lumora::GameData::self->IsPreloadingEnd(); }));
        Lumora::PlayerData& player = *Lumora::PlayerData::self;
        player.SetGuest(false);
        player.SetLogin(true);
        player.SetPlayerID(kRoadOwnId);
        player.SetPlayerName("Myself");
        player.SetLevel(kRoadLevel);
        player.UpdateHeartNumFromReward(kRoadHearts);
        player.UpdateCoinNumFromReward(kRoadCoins);
        Lumora::PairlinkConfig::self->SetOffline(false);
        // The first game's time intro is behind the player.
        Lumora::TutorialManager::self->SetBitToServer(kRoadIntroSetting, kRoadIntroBit, true);
        Lumora::PairlinkConfig::self->SetMode(mode);
        Lumora::GameData::self->SetGameMode(mode);

        CSProto::ItemConfigInfo config{};
        config.wCount = 6;
        for (int i = 0; i < 6; ++i) {
            config.astItem[i].wItemType = uint16_t(i);
            config.astItem[i].wUnlockLevel = 1;
            config.astItem[i].wGoldPrice = uint16_t(kRoadItemPrices[i]);
        }
        Lumora::ItemData::self->DealItemConfig(config);
    }
    static void WriteScreen(const std::string& name)
    {
        WriteScreenPicture(LUMORA_SCREENS_DIR, name, kWidth, kHeight);
    }
    int RequestCount(uint16_t cmd) const
    {
        int count = 0;
        const std::vector<FakeGameServer::Request> requests = server.Requests();
        for (size_t i = requestBase; i < requests.size(); ++i)
            count += requests[i].head.wCmd == cmd;
        return count;
    }
    CSProto::GoldCostOrder SpendOrder() const
    {
        const std::vector<FakeGameServer::Request> requests = server.Requests();
        for (size_t i = requestBase; i < requests.size(); ++i)
            if (requests[i].head.wCmd == kRoadSpendCmd && requests[i].body != nullptr)
                return requests[i].body->stGoldCostOrder;
        return CSProto::GoldCostOrder{};
    }
    // The item selection as a Start leads to it: opened the first time, the
    // kept page brought back by the page event after a game; the page once
    // its Start button (and its first item, when asked) is shown.
    Lumora::ItemSelectUIImp* OpenItemSelect(bool withItem)
    {
        if (!Lumora::GameData::self->IsItemSelect()) {
            Lumora::Game::self->GetLoader().EnterItemSelect(nullptr, nullptr, nullptr);
            Lumora::GameData::self->SetItemSelect(true);
        } else {
            Vezaz::Event reopen(Vezaz::EVENT_CATEGORY_PAGE, Lumora::EVENT_REOPEN_ITEM_SELECT, nullptr);
            Vezaz::GUIManager::self->OnEvent(&reopen);
        }
        Lumora::ItemSelectUIImp* select = nullptr;
        const bool shown = FramesUntil([&] {
            select = Find<Lumora::ItemSelectUIImp>(Lumora::PT_ITEM_SELECT);
            return select != nullptr && Shown(select->m_pStart_Button) &&
                   (!withItem || Shown(select->m_ItemControls[0].m_pItem_Button));
        });
        return shown ? select : nullptr;
    }
    // The result, rank change and level-up pages, each left by its button,
    // to the main menu; false when the menu never came.
    bool LeavePostGamePages(const std::string& entity)
    {
        return FramesUntil([&] {
            if (auto* page = Find<Lumora::PairlinkUIResultScoreImp>(Lumora::PT_RESULT_SCORE);
                page != nullptr && Shown(page->m_pbtnCancel))
                TapThroughTouch(page->m_pbtnCancel);
            else if (auto* rank = Find<Lumora::RankChangeUIImp>(Lumora::PT_RANK_CHANGE);
                     rank != nullptr && Shown(rank->m_pbtnCancel))
                TapThroughTouch(rank->m_pbtnCancel);
            else if (auto* levelUp = Find<Lumora::PairlinkUILevelUpImp>(Lumora::PT_LEVEL_UP);
                     levelUp != nullptr && Shown(levelUp->m_pClose_Button))
                TapThroughTouch(levelUp->m_pClose_Button);
            return Find<Lumora::SplashUIImp>(Lumora::PT_SPLASH) != nullptr && Rules(entity) == nullptr;
        });
    }
    // The hearts the page's top bar draws as full: of its five heart places,
    // those where a picture of the full heart shows (the full heart, its
    // sparkle, a refill stage that draws as one). -1 without the bar.
    static int HeartsDrawnFull(NPGUIWindow* page)
    {
        NPGUIControl* bar = page != nullptr ? page->RecChildByName("PInfo_Panel") : nullptr;
        if (bar == nullptr || !Shown(bar))
            return -1;
        int full = 0;
        for (int i = 1; i <= 5; ++i) {
            NPGUIControl* place = bar->RecChildByName("PInfo" + std::to_string(i) + "_Panel");
            NPGUIControl* heart = place != nullptr ? place->RecChildByName("PInfoH_Picture") : nullptr;
            if (heart == nullptr)
                return -1;
            bool drawn = false;
            for (size_t k = 0; k < place->GetChildCount(); ++k) {
                const NPGUIControl* picture = place->GetChild(k);
                drawn = drawn || (picture->m_bVisible && picture->GetBackFrame() == heart->GetBackFrame());
            }
            full += drawn;
        }
        return full;
    }
    // The heart count the head-up page of that type shows.
    static std::string HeadUpHearts(int hudType)
    {
        NPGUIWindow* page = Lumora::PanelCenter::self->GetPanel(hudType, false);
        auto* label = page != nullptr ? dynamic_cast<NPGUILabel*>(page->RecChildByName("Coin_Label")) : nullptr;
        return label != nullptr ? label->GetTextA() : std::string();
    }

    // The post-game sparks alive behind the GUI (only they play there).
    static int SparksUnderTheGui()
    {
        int alive = 0;
        for (const auto& [type, records] : Lumora::ParticleManager::self->GetLayer(true))
            for (const auto& record : records)
                alive += record.inUse ? 1 : 0;
        return alive;
    }
    // How often the entity was asked to play the sound file of that name.
    static int Played(const RecordingSoundEffects& sounds, const std::string& file)
    {
        int count = 0;
        for (const std::string& path : sounds.played)
            count += path.size() > file.size() && path.compare(path.size() - file.size(), file.size(), file) == 0 &&
                     path[path.size() - file.size() - 1] == '/';
        return count;
    }

    Lumora::PairlinkModeConfig::DynamicGameplayData m_SavedDynamic;
    FakeGameServer server;
    size_t requestBase = 0;
};

TEST_P(PairlinkRoadGL, ItemSelectionThroughTheGameAndThePostGamePagesToTheMainMenu)
{
    const RoadMode& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(SetUpPlayer(c.mode));

    // Item selection: two items tapped, the price shown is what Start pays.
    Lumora::Game::self->GetLoader().EnterItemSelect(nullptr, nullptr, nullptr);
    ASSERT_TRUE(FramesUntil([] { return Find<Lumora::ItemSelectUIImp>(Lumora::PT_ITEM_SELECT) != nullptr; }));
    Frames(32);
    auto* select = Find<Lumora::ItemSelectUIImp>(Lumora::PT_ITEM_SELECT);
    ASSERT_NE(select, nullptr);
    TapThroughTouch(select->m_ItemControls[0].m_pItem_Button);
    Frame();
    TapThroughTouch(select->m_ItemControls[2].m_pItem_Button);
    Frame();
    ASSERT_EQ(select->GetSelectedCount(), 2);
    const int price = select->GetCoinTotal();
    EXPECT_GT(price, 0);
    WriteScreen(std::string("Road") + c.name + "ItemSelection");
    TapThroughTouch(select->m_pStart_Button);
    ASSERT_TRUE(FramesUntil([&] { return RequestCount(kRoadSpendCmd) == 1; })) << "a paid Start sends 130";
    // The order: one heart of the mode, then each picked item's coins.
    const CSProto::GoldCostOrder order = SpendOrder();
    ASSERT_GE(order.bCount, 1);
    EXPECT_EQ(order.astEvent[0].wCostType, Lumora::PlayerData::COST_HEARTS);
    EXPECT_EQ(order.astEvent[0].wValue, 1);
    int paid = 0;
    for (int i = 1; i < order.bCount && i < int(std::size(order.astEvent)); ++i) {
        EXPECT_EQ(order.astEvent[i].wCostType, Lumora::PlayerData::COST_ITEM_COINS);
        paid += order.astEvent[i].wValue;
    }
    EXPECT_EQ(paid, price);

    // The heart lands, the game enters, the head-up counts down and its end
    // starts the board (and the player's game at the server).
    PairlinkAI* rules = nullptr;
    ASSERT_TRUE(FramesUntil([&] { return (rules = Rules(*c.entity)) != nullptr; })) << "the game never entered";
    ASSERT_TRUE(FramesUntil([&] { return rules->CanUpdate() && rules->GetState() == PairlinkAI::STATE_PLAY; }))
        << "the count-down never started the board";
    EXPECT_NE(Lumora::PanelCenter::self->GetPanel(c.hudType, false), nullptr);
    // What the game entity is asked to play from here on, beside its audio.
    auto recorder = std::make_unique<RecordingSoundEffects>();
    const RecordingSoundEffects& sounds = *recorder;
    rules->GetOwner()->AddComponent(std::move(recorder));
    EXPECT_TRUE(FramesUntil([&] { return RequestCount(kRoadStartCmd) == 1; })) << "a player's start sends 216";
    WriteScreen(std::string("Road") + c.hudScreen);

    // A few pairs by touch, then the clock runs out.
    const int scoreBefore = rules->GetScore();
    int removed = 0;
    // A cleared board is followed by the next one: frames until it is in.
    for (int guard = 0; guard < kRoadGLMaxFrames && removed < kRoadPairs; ++guard)
        if (rules->GetState() == PairlinkAI::STATE_PLAY && TapOnePair(*rules))
            ++removed;
        else
            Frame();
    EXPECT_EQ(removed, kRoadPairs);
    // Time up dims the board under its picture in either mode.
    NPGUIWindow* headUp = Lumora::PanelCenter::self->GetPanel(c.hudType, false);
    ASSERT_NE(headUp, nullptr);
    NPGUIControl* timeOver = headUp->RecChildByName("TimeOver_Picture");
    NPGUIControl* dim = headUp->RecChildByName("BG_Picture");
    ASSERT_TRUE(timeOver != nullptr && dim != nullptr);
    ASSERT_TRUE(FramesUntil([&] { return Shown(timeOver); })) << "time up showed no picture";
    Frame();
    EXPECT_TRUE(Shown(dim)) << "the board is not dimmed under the time-over picture";
    WriteScreen(std::string("Road") + c.name + "TimeUp");
    ASSERT_TRUE(FramesUntil([&] { return RequestCount(PairlinkAI::CMD_SEASON_SCORE) == 1; }))
        << "time up never sent the result";
    EXPECT_GT(rules->GetScore(), scoreBefore) << "the tapped pairs scored";
    // Under the time-over picture the clock reads 0 in either mode.
    auto* clock = dynamic_cast<NPGUILabel*>(
        Lumora::PanelCenter::self->GetPanel(c.hudType, false)->RecChildByName("CountPB_Label"));
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(clock->GetTextA(), "0");

    // The result page, left by its button.
    Lumora::PairlinkUIResultScoreImp* result = nullptr;
    ASSERT_TRUE(FramesUntil([&] {
        result = Find<Lumora::PairlinkUIResultScoreImp>(Lumora::PT_RESULT_SCORE);
        return result != nullptr && Shown(result->m_pbtnCancel);
    })) << "the result page never offered its way out";
    EXPECT_TRUE(BoxProbe::Open().empty());
    // The page opens with its sound, rolls its score with another and throws
    // sparks around the score behind its captions.
    EXPECT_EQ(Played(sounds, "score.ogg"), 1);
    EXPECT_EQ(Played(sounds, "UI_scoreinc.ogg"), 1);
    EXPECT_TRUE(FramesUntil([] { return SparksUnderTheGui() > 0; })) << "the result page threw no sparks";
    WriteScreen(std::string("Road") + c.name + "ResultScore");
    TapThroughTouch(result->m_pbtnCancel);

    // The friend overtaken: the rank change page, left by its button.
    Lumora::RankChangeUIImp* rank = nullptr;
    ASSERT_TRUE(FramesUntil([&] {
        rank = Find<Lumora::RankChangeUIImp>(Lumora::PT_RANK_CHANGE);
        return rank != nullptr && Shown(rank->m_pbtnCancel);
    })) << "the overtaken friend's rank change never showed: page " << (rank != nullptr) << ", cancel2 "
        << (rank != nullptr && Shown(rank->m_pCancel2_Button)) << ", result "
        << (Find<Lumora::PairlinkUIResultScoreImp>(Lumora::PT_RESULT_SCORE) != nullptr) << ", level up "
        << (Find<Lumora::PairlinkUILevelUpImp>(Lumora::PT_LEVEL_UP) != nullptr) << ", score valid "
        << Lumora::GameData::self->GetGameScoreData().valid << ", flag1 " << Lumora::GameData::self->GetGameScoreData().flag1;
    Frames(32);
    WriteScreen(std::string("Road") + c.name + "RankChange");
    // Its send button asks first, in words, with the message the friend
    // would get; Cancel sends nothing in the player's name.
    TapThroughTouch(rank->m_pbtnSend);
    Frame();
    Lumora::MessageBoxUI* ask = BoxProbe::Only();
    ASSERT_NE(ask, nullptr) << "the send button asked nothing";
    std::string tipTitle;
    std::string tipText;
    Lumora::GameData::self->GetCurrentShowScoreMessage(tipTitle, tipText, 1);
    EXPECT_TRUE(BoxProbe::Shown(ask->m_pScore10_Label, ask));
    EXPECT_EQ(BoxProbe::LabelText(ask->m_pScore10_Label), Lumora::GetTranslation("rank_tip_ask"));
    EXPECT_FALSE(BoxProbe::LabelText(ask->m_pScore10_Label).empty());
    EXPECT_EQ(BoxProbe::LabelText(ask->m_pEnContent10_Label), tipText);
    EXPECT_EQ(BoxProbe::Buttons(ask), 2);
    WriteScreen(std::string("Road") + c.name + "RankChangeAsk");
    ASSERT_TRUE(BoxProbe::Press(Lumora::MessageBoxUI::RESULT_CANCEL));
    Frames(8);
    EXPECT_EQ(RequestCount(Lumora::RankChangeUIImp::CMD_P2P_SHARE), 0) << "a message went out unasked";
    TapThroughTouch(rank->m_pbtnCancel);

    // The level up, closed by its button, leads to the main menu.
    Lumora::PairlinkUILevelUpImp* levelUp = nullptr;
    ASSERT_TRUE(FramesUntil([&] {
        levelUp = Find<Lumora::PairlinkUILevelUpImp>(Lumora::PT_LEVEL_UP);
        return levelUp != nullptr && Shown(levelUp->m_pClose_Button);
    })) << "the level up never showed";
    Frames(32);
    EXPECT_EQ(levelUp->m_pLv_Label->GetTextA(), std::to_string(kRoadLevel + 1));
    EXPECT_EQ(Played(sounds, "levelup.ogg"), 1) << "the level up came without its fanfare";
    WriteScreen(std::string("Road") + c.name + "LevelUp");
    TapThroughTouch(levelUp->m_pClose_Button);
    ASSERT_TRUE(FramesUntil([] { return Lumora::PanelCenter::self->GetPanel(Lumora::PT_SPLASH, false) != nullptr; }))
        << "the level up never led to the main menu";
    EXPECT_EQ(RequestCount(PairlinkAI::CMD_SEASON_SCORE), 1) << "one result a game";
}

// Each start opens the item selection, also after a game that began there:
// the selection page is kept through the game and brought back by the page
// event the main menu and the game send (not made again), with nothing left
// of the last Start's heart flight; each selection's Start enters a game.
TEST_P(PairlinkRoadGL, EachStartOpensTheKeptItemSelectionAfterAGame)
{
    const RoadMode& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(SetUpPlayer(c.mode));
    for (int game = 1; game <= 2; ++game) {
        SCOPED_TRACE("game " + std::to_string(game));
        // The fake's replies leave the player without hearts: a heart for
        // each game, as the clock gives them back.
        Lumora::PlayerData::self->UpdateHeartNumFromReward(kRoadHearts);
        Lumora::ItemSelectUIImp* select = OpenItemSelect(true);
        ASSERT_NE(select, nullptr) << "the start led to no item selection";
        Frames(32);
        // Nothing left of the heart the last Start flew over the page.
        const Lumora::HeartPayEffect& heart = select->GetHeartPayEffect();
        ASSERT_NE(heart.GetCoinPay(), nullptr);
        EXPECT_FALSE(Shown(heart.GetHeart()));
        EXPECT_FALSE(Shown(heart.GetCoinPayPanel()));
        EXPECT_FALSE(Shown(heart.GetCoinPay()));
        TapThroughTouch(select->m_pStart_Button);
        PairlinkAI* rules = nullptr;
        ASSERT_TRUE(FramesUntil([&] { return (rules = Rules(*c.entity)) != nullptr; }))
            << "the game never entered: spends " << RequestCount(kRoadSpendCmd) << ", boxes " << BoxProbe::Open().size()
            << ", hearts " << Lumora::PlayerData::self->GetDisplayTotalHeartNumber() << ", start enabled "
            << Shown(select->m_pStart_Button) << ", heart animating " << heart.IsAnimating() << " at "
            << heart.GetElapsed() << ", page shown " << select->m_bVisible;
        ASSERT_TRUE(FramesUntil([&] { return RequestCount(PairlinkAI::CMD_SEASON_SCORE) == game; }))
            << "time up never sent the result";
        ASSERT_TRUE(LeavePostGamePages(*c.entity)) << "the post-game pages never led to the main menu";
    }
    EXPECT_EQ(RequestCount(kRoadSpendCmd), 2) << "each Start paid";
}

// Hearts counted one way: the main menu's top bar draws as many full hearts
// as the head-up had left at the game's end, the next game's head-up shows
// one fewer, and back on the menu the bar draws that many again. The next
// heart is two thirds of its way back all along (200 s of 600 left): a
// refilling heart is drawn as refilling, never as a full one.
TEST_P(PairlinkRoadGL, TheMenuDrawsTheHeartsEachGameLeft)
{
    const RoadMode& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(SetUpPlayer(c.mode));
    constexpr uint32_t kRefillLeft = 200;
    uint32_t hearts = 4;
    // The server's count: each paid start takes a heart; the result leaves
    // the count as it stands.
    auto fill = [&](CSProto::HeartInfo& info) {
        info.dwHeartNum = hearts;
        info.dwRecoverTime = kRefillLeft;
    };
    server.SetScript(kRoadSpendCmd, [&](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
        --hearts;
        reply.body->stCostGoldOrderRes.nResult = 0;
        reply.body->stCostGoldOrderRes.dwCoin = kRoadCoins;
        fill(reply.body->stCostGoldOrderRes.stHeartInfo);
    });
    server.SetScript(PairlinkAI::CMD_SEASON_SCORE, [&](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
        CSProto::SeasonScoreRes& res = reply.body->stSeasonScoreRes;
        res.nResult = 0;
        res.wLevel = kRoadLevel;
        res.dwValue11 = kRoadCoins;
        fill(res.stHeartInfo);
    });
    CSProto::HeartInfo start{};
    fill(start);
    Lumora::PlayerData::self->DealHeartInfo(start);

    int menuHearts = int(hearts);
    for (int game = 1; game <= 2; ++game) {
        SCOPED_TRACE("game " + std::to_string(game));
        Lumora::ItemSelectUIImp* select = OpenItemSelect(false);
        ASSERT_NE(select, nullptr) << "the start led to no item selection";
        Frames(32);
        EXPECT_EQ(HeartsDrawnFull(select), menuHearts) << "the item page's bar";
        TapThroughTouch(select->m_pStart_Button);
        PairlinkAI* rules = nullptr;
        ASSERT_TRUE(FramesUntil([&] { return (rules = Rules(*c.entity)) != nullptr; })) << "the game never entered";
        ASSERT_TRUE(FramesUntil([&] { return rules->GetState() == PairlinkAI::STATE_PLAY; }));
        // The head-up: the heart this game took is gone.
        ASSERT_TRUE(FramesUntil([&] { return RequestCount(kRoadSpendCmd) == game && Lumora::PlayerData::self->GetHearts() == int(hearts); }));
        Frame();
        const std::string headUp = HeadUpHearts(c.hudType);
        EXPECT_EQ(headUp, std::to_string(menuHearts - 1));
        ASSERT_TRUE(FramesUntil([&] { return RequestCount(PairlinkAI::CMD_SEASON_SCORE) == game; }))
            << "time up never sent the result";
        ASSERT_TRUE(LeavePostGamePages(*c.entity)) << "the post-game pages never led to the main menu";
        Frames(32);
        // The menu's bar draws what the head-up had left.
        menuHearts = HeartsDrawnFull(Find<Lumora::SplashUIImp>(Lumora::PT_SPLASH));
        EXPECT_EQ(std::to_string(menuHearts), headUp);
        WriteScreen(std::string("Road") + c.name + "MenuHearts" + std::to_string(game));
    }
}

// An item first seen after the pause menu's restart is announced there: the
// item selection that restart brings back shows its "New item!" step, as
// the main menu's Start would; once its OK is pressed the next restart
// shows the item plain, never "New item!" for an item already seen.
TEST_P(PairlinkRoadGL, AnItemFirstSeenAfterARestartIsAnnouncedThereOnce)
{
    const RoadMode& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(SetUpPlayer(c.mode));
    constexpr int kHintItem = 0;
    Lumora::TutorialManager& tutorial = *Lumora::TutorialManager::self;
    // Every item already shown to the player: the hint's turn comes below.
    for (int item = 0; item < int(Lumora::ItemData::self->GetItems().size()); ++item) {
        const int bit = Lumora::ItemData::UNLOCK_TUTORIAL_BIT + item;
        tutorial.SetBitToServer(Lumora::TutorialManager::SettingBitOf(bit), bit, true);
    }
    Lumora::PlayerData::self->UpdateHeartNumFromReward(kRoadHearts);
    Lumora::ItemSelectUIImp* select = OpenItemSelect(false);
    ASSERT_NE(select, nullptr);
    Frames(32);
    TapThroughTouch(select->m_pStart_Button);
    for (int restart = 1; restart <= 2; ++restart) {
        SCOPED_TRACE("restart " + std::to_string(restart));
        PairlinkAI* rules = nullptr;
        ASSERT_TRUE(FramesUntil([&] { return (rules = Rules(*c.entity)) != nullptr; })) << "the game never entered";
        ASSERT_TRUE(FramesUntil([&] { return rules->CanUpdate() && rules->GetState() == PairlinkAI::STATE_PLAY; }));
        if (restart == 1) // the hint item opens to the player during this game
            tutorial.SetBitToServer(Lumora::TutorialManager::SettingBitOf(Lumora::ItemData::UNLOCK_TUTORIAL_BIT + kHintItem),
                                    Lumora::ItemData::UNLOCK_TUTORIAL_BIT + kHintItem, false);
        // The pause menu's restart leads back to the item selection.
        NPGUIWindow* hud = Lumora::PanelCenter::self->GetPanel(c.hudType, false);
        ASSERT_NE(hud, nullptr);
        NPGUIControl* pause = hud->RecChildByName("Pause_Button");
        ASSERT_TRUE(FramesUntil([&] { return Shown(pause); }));
        TapThroughTouch(pause);
        NPGUIControl* again = hud->RecChildByName("restart_Button");
        ASSERT_TRUE(FramesUntil([&] { return Shown(again); })) << "no pause menu";
        Frames(16);
        TapThroughTouch(again);
        ASSERT_TRUE(FramesUntil([&] {
            select = Find<Lumora::ItemSelectUIImp>(Lumora::PT_ITEM_SELECT);
            return select != nullptr && Shown(select->m_pStart_Button) && Rules(*c.entity) == nullptr;
        })) << "the restart led to no item selection";
        Frames(32);
        auto* page = Find<Lumora::TutorialUIImp>(Lumora::PT_TUTORIAL);
        const bool announced = page != nullptr && Shown(page->m_pClick_Button);
        if (restart == 1) {
            EXPECT_TRUE(announced) << "the item first seen here was not announced";
            EXPECT_EQ(tutorial.GetShownUnlockItem(), kHintItem);
            WriteScreen(std::string("Road") + c.name + "NewItemAfterRestart");
            ASSERT_NE(page, nullptr);
            TapThroughTouch(page->m_pClick_Button);
            Frames(32);
            EXPECT_TRUE(tutorial.GetTutorialSingleBit(Lumora::ItemData::UNLOCK_TUTORIAL_BIT + kHintItem));
        } else {
            EXPECT_FALSE(announced) << "\"New item!\" again for an item already seen";
            EXPECT_EQ(tutorial.GetShownUnlockItem(), -1);
        }
        Lumora::PlayerData::self->UpdateHeartNumFromReward(kRoadHearts);
        ASSERT_TRUE(FramesUntil([&] { return Shown(select->m_pStart_Button); }));
        TapThroughTouch(select->m_pStart_Button);
    }
}

// The heart the recovery clock counts to comes when the clock runs out: the
// bar draws the hearts the player has until then, asks the server, and
// draws the one more it answers with (a refill drawn as a full heart before
// it came made the heart seem never to come).
TEST_P(PairlinkRoadGL, TheRecoveryClockRunningOutBringsItsHeart)
{
    const RoadMode& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(SetUpPlayer(c.mode));
    // The player's record and the game's settings have come, as at login:
    // from then on the clock runs, up to five hearts.
    CSProto::CltPlayer record{};
    record.wLevel = kRoadLevel;
    Lumora::PlayerData::self->DealCltPlayer(record, false);
    CSProto::CltConfig config{};
    config.bMaxHeart = 5;
    config.wHeartRecoverTime = 600;
    Lumora::PlayerData::self->DealCltConfig(config);
    server.SetScript(Lumora::PlayerData::CMD_QUERY_GOLD, [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
        reply.body->stQueryGoldInfoRes.nResult = 0;
        reply.body->stQueryGoldInfoRes.stHeartInfo.dwHeartNum = 4;
        reply.body->stQueryGoldInfoRes.stHeartInfo.dwRecoverTime = 600;
    });
    CSProto::HeartInfo start{};
    start.dwHeartNum = 3;
    start.dwRecoverTime = 2;
    Lumora::PlayerData::self->DealHeartInfo(start);
    Lumora::Game::self->GetLoader().EnterItemSelect(nullptr, nullptr, nullptr);
    Lumora::ItemSelectUIImp* select = nullptr;
    ASSERT_TRUE(FramesUntil([&] {
        select = Find<Lumora::ItemSelectUIImp>(Lumora::PT_ITEM_SELECT);
        return select != nullptr && Shown(select->m_pStart_Button);
    }));
    EXPECT_EQ(HeartsDrawnFull(select), 3) << "the refilling heart is drawn full before it came";
    ASSERT_TRUE(FramesUntil([&] { return RequestCount(Lumora::PlayerData::CMD_QUERY_GOLD) == 1; }))
        << "the clock ran out and nothing asked for the heart";
    ASSERT_TRUE(FramesUntil([] { return Lumora::PlayerData::self->GetHearts() == 4; }));
    Frames(4);
    EXPECT_EQ(HeartsDrawnFull(select), 4) << "the heart came and the bar did not draw it";
    EXPECT_GT(Lumora::PlayerData::self->GetAutoHeartRecoverTime(), 500);
}

// The game's joins as the player sees them on the mode's own head-up page and
// board: the score label pulses when a pair scores, a time mark cleared with
// the time item pulses the countdown, and a full combo bursts on the board.
class PairlinkEffectsRoadGL : public PairlinkRoadGL
{
protected:
    // Every game's boards drawn from one seed: which link reaches a combo's
    // milestone, or whether a bomb's or a magnet's link takes the count past
    // it unmarked, is the same at every run, not the clock's draw.
    void BeforeStart() override { Lumora::RandomGenerator::SetSeedRecorder(&m_Seed); }
    void AfterDone() override { Lumora::RandomGenerator::SetSeedRecorder(nullptr); }

    // A game of the mode entered through the item selection, the time item
    // chosen when asked (its values: 5 seconds added, a mark after 1 to 1
    // seconds); its rules once the board plays.
    PairlinkAI* StartGame(bool timeItem)
    {
        const RoadMode& c = GetParam();
        Lumora::PairlinkModeConfig::s_DynamicGameplayData.quickTimeLimit = kEffectsPlaySeconds;
        Lumora::PairlinkModeConfig::s_DynamicGameplayData.endlessTimeLimit = kEffectsPlaySeconds;
        EXPECT_NO_FATAL_FAILURE(SetUpPlayer(c.mode));
        if (timeItem) {
            CSProto::ItemConfigInfo config{};
            config.wCount = 6;
            for (int i = 0; i < 6; ++i) {
                config.astItem[i].wItemType = uint16_t(i);
                config.astItem[i].wUnlockLevel = 1;
                config.astItem[i].wGoldPrice = uint16_t(kRoadItemPrices[i]);
            }
            std::snprintf(config.astItem[PairlinkAI::ITEM_TIME].szEffectIndex,
                          sizeof(config.astItem[PairlinkAI::ITEM_TIME].szEffectIndex), "%s", "5,1,1");
            Lumora::ItemData::self->DealItemConfig(config);
        }
        Lumora::Game::self->GetLoader().EnterItemSelect(nullptr, nullptr, nullptr);
        Lumora::ItemSelectUIImp* select = nullptr;
        EXPECT_TRUE(FramesUntil([&] {
            select = Find<Lumora::ItemSelectUIImp>(Lumora::PT_ITEM_SELECT);
            return select != nullptr && Shown(select->m_pStart_Button);
        }));
        if (select == nullptr)
            return nullptr;
        Frames(32);
        if (timeItem) {
            TapThroughTouch(select->m_ItemControls[PairlinkAI::ITEM_TIME].m_pItem_Button);
            Frame();
        }
        TapThroughTouch(select->m_pStart_Button);
        PairlinkAI* rules = nullptr;
        EXPECT_TRUE(FramesUntil([&] {
            rules = Rules(*c.entity);
            return rules != nullptr && rules->CanUpdate() && rules->GetState() == PairlinkAI::STATE_PLAY;
        })) << "the game never played";
        return rules != nullptr && rules->GetState() == PairlinkAI::STATE_PLAY ? rules : nullptr;
    }
    // The named control of the mode's head-up page.
    NPGUIControl* HeadUpControl(const std::string& name) const
    {
        return Named(Lumora::PanelCenter::self->GetPanel(GetParam().hudType, false), name);
    }
    static NPGUIControl* Named(NPGUIControl* control, const std::string& name)
    {
        if (control == nullptr || control->GetName() == name)
            return control;
        for (size_t i = 0; i < control->GetChildCount(); ++i)
            if (NPGUIControl* found = Named(control->GetChild(i), name))
                return found;
        return nullptr;
    }
    static bool Pulses(NPGUIControl* label) { return label != nullptr && label->GetMoveCtrl().IsPlaying(); }
    // Taps the pair a and b, then frames until done() (at most `frames`).
    bool TapPairUntil(const PairlinkAI& rules, const Lumora::PairlinkMap::Pos& a, const Lumora::PairlinkMap::Pos& b,
                      const std::function<bool()>& done, int frames)
    {
        Tap(rules, a);
        Frame();
        Tap(rules, b);
        for (int i = 0; i < frames; ++i) {
            if (done())
                return true;
            Frame();
        }
        return done();
    }
    static constexpr float kEffectsPlaySeconds = 30.0f;
    PlayTest::FixedSeed m_Seed{5u};
};

TEST_P(PairlinkEffectsRoadGL, AScoredPairPulsesTheScoreLabelAndAFullComboBurstsOnTheBoard)
{
    PairlinkAI* rules = StartGame(false);
    ASSERT_NE(rules, nullptr);
    NPGUIControl* score = HeadUpControl("Score_Label");
    ASSERT_NE(score, nullptr);
    ASSERT_TRUE(FramesUntil([&] { return score->m_bVisible && !Pulses(score); }));

    // A pair the board offers (an endless board may be between its waves).
    Lumora::PairlinkMap::Pos a, b;
    ASSERT_TRUE(FramesUntil([&] {
        return rules->GetState() == PairlinkAI::STATE_PLAY && Lumora::PairlinkMap::self->GetHintPair(&a, &b) != 0;
    }));
    const int before = rules->GetScore();
    EXPECT_TRUE(TapPairUntil(*rules, a, b, [&] { return Pulses(score); }, 40))
        << "the score went from " << before << " to " << rules->GetScore() << " without a pulse";
    EXPECT_GT(rules->GetScore(), before);
    WriteScreen(std::string("Effects") + GetParam().name + "ScorePulse");

    // Pairs linked one after the other, as fast as the board allows, until
    // the combo display reaches its first milestone (ten): the board bursts.
    const auto* board = dynamic_cast<const Lumora::PairlinkVisual*>(
        rules->GetOwner()->GetComponent(Lumora::LumoraVisualComponent::FAMILY));
    ASSERT_NE(board, nullptr);
    // The walk's probe looks after each of these frames, as in the walk: it
    // tells the bursts once, as they begin, and not before.
    std::FILE* probeOut = std::tmpfile();
    ASSERT_NE(probeOut, nullptr);
    WalkProbe probe(probeOut);
    long probeFrame = 0;
    auto toldBursts = [probeOut] {
        std::fflush(probeOut);
        std::rewind(probeOut);
        int told = 0;
        char line[512];
        while (std::fgets(line, sizeof line, probeOut) != nullptr)
            told += std::strcmp(line, "probe: bursts\n") == 0;
        std::fseek(probeOut, 0, SEEK_END);
        return told;
    };
    probe.Frame(probeFrame++);
    EXPECT_EQ(toldBursts(), 0) << "bursts told before any combo";
    auto bursting = [&] {
        probe.Frame(probeFrame++);
        return board->CountActiveCombo() > 0;
    };
    bool burst = false;
    for (int guard = 0; guard < kRoadGLMaxFrames && !burst; ++guard) {
        if (rules->GetState() == PairlinkAI::STATE_PLAY && Lumora::PairlinkMap::self->GetHintPair(&a, &b))
            burst = TapPairUntil(*rules, a, b, bursting, 2);
        else
            Frame();
    }
    EXPECT_TRUE(burst) << "combo reached " << rules->GetComboNum() + 1 << " without a burst";
    if (burst) {
        WriteScreen(std::string("Effects") + GetParam().name + "ComboBursts");
        int burstingFrames = 1;
        for (; burstingFrames < 3; ++burstingFrames) {
            Frame();
            if (!bursting())
                break;
        }
        EXPECT_GE(burstingFrames, 2) << "the bursts lasted one frame";
    }
    EXPECT_EQ(toldBursts(), burst ? 1 : 0) << "over " << probeFrame << " frames looked at";
    std::fclose(probeOut);
}

// The time item's mark, placed on a tile of either mode's board and cleared
// with its pair.
using PairlinkTimeMarkRoadGL = PairlinkEffectsRoadGL;

TEST_P(PairlinkTimeMarkRoadGL, ATimeMarkClearedWithTheTimeItemPulsesTheCountdown)
{
    PairlinkAI* rules = StartGame(true);
    ASSERT_NE(rules, nullptr);
    NPGUIControl* countdown = HeadUpControl("CountPB_Label");
    ASSERT_NE(countdown, nullptr);
    // The mark comes on a tile a second after a pair is linked; its pair is
    // linked once the board offers it, other pairs going first.
    bool pulsed = false;
    int marksSeen = 0;
    int markTaps = 0;
    using Pos = Lumora::PairlinkMap::Pos;
    for (int guard = 0; guard < kRoadGLMaxFrames && !pulsed; ++guard) {
        const Lumora::PairlinkMap& board = *Lumora::PairlinkMap::self;
        const Lumora::Block* marked = nullptr;
        for (const Lumora::Block* block : board.GetBlockList())
            if (block->NormalVisible() && block->attach == Lumora::BLOCK_ATTACH_TIME)
                marked = block;
        const Lumora::PairlinkMap::BlockVec pairs = board.GetAllHintPair();
        marksSeen += marked != nullptr;
        // Without a mark, a pair is linked only while another stays for the
        // mark to land on: a board linked empty (the endless board comes in
        // waves, a pair or two at first) takes no mark, and the mark's clock
        // runs again only from the next link.
        if (rules->GetState() != PairlinkAI::STATE_PLAY || pairs.size() < (marked != nullptr ? 2u : 4u)) {
            Frame();
            continue;
        }
        // Without a mark, a pair linked starts the mark's clock again.
        auto holds = [marked](const Lumora::Block* one, const Lumora::Block* other) {
            return marked != nullptr && ((one->x == marked->x && one->y == marked->y) ||
                                         (other->x == marked->x && other->y == marked->y));
        };
        size_t pick = 0; // the marked tile's pair, else the first pair without it
        for (size_t i = 0; i + 1 < pairs.size(); i += 2)
            if (holds(pairs[i], pairs[i + 1])) {
                pick = i;
                break;
            }
        const bool marks = holds(pairs[pick], pairs[pick + 1]);
        const Pos a(pairs[pick]->x, pairs[pick]->y), b(pairs[pick + 1]->x, pairs[pick + 1]->y);
        markTaps += marks;
        if (marks)
            pulsed = TapPairUntil(*rules, a, b, [&] { return Pulses(countdown); }, 40);
        else
            TapPairUntil(*rules, a, b, [] { return false; }, kRoadGLFramesBetweenPairs);
    }
    EXPECT_TRUE(pulsed) << "no time mark was cleared with a pulse of the countdown: item in use "
                        << Lumora::ItemData::self->IsItemInUse(PairlinkAI::ITEM_TIME) << ", values "
                        << Lumora::ItemData::self->GetItemValues(PairlinkAI::ITEM_TIME).size() << ", marks seen "
                        << marksSeen << ", marked pairs tapped " << markTaps << ", kills " << rules->GetKillTimes()
                        << ", state " << rules->GetState();
    if (pulsed)
        WriteScreen(std::string("Effects") + GetParam().name + "TimeAdded");
}

// Both modes, each road test run in each.
const RoadMode kRoadModes[] = {
    {"Quick", Lumora::PAIRLINK_MODE_QUICK, &Loader::PAIRLINK_QUICK, Lumora::PT_QUICK_GAME, "QuickGameStage"},
    {"Endless", Lumora::PAIRLINK_MODE_ENDLESS, &Loader::PAIRLINK_ENDLESS, Lumora::PT_ENDLESS_GAME, "EndlessStage"},
};
std::string RoadModeName(const ::testing::TestParamInfo<RoadMode>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Modes, PairlinkTimeMarkRoadGL, ::testing::ValuesIn(kRoadModes), RoadModeName);

INSTANTIATE_TEST_SUITE_P(Modes, PairlinkEffectsRoadGL, ::testing::ValuesIn(kRoadModes), RoadModeName);

INSTANTIATE_TEST_SUITE_P(Modes, PairlinkRoadGL, ::testing::ValuesIn(kRoadModes), RoadModeName);

} // namespace
