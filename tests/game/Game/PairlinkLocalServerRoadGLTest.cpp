#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "BoxProbe.h"
#include "Entity.h"
#include "EntityManager.h"
#include "Game.h"
#include "GameData.h"
#include "GameSocketService.h"
#include "ItemData.h"
#include "ItemSelectUIImp.h"
#include "LinuxPaths.h"
#include "LocalGameServer.h"
#include "LocalServerLinks.h"
#include "LumoraLoader.h"
#include "NPGUIButton.h"
#include "NPGUILabel.h"
#include "NPNetWorkUtils.h"
#include "NPSocketManager.h"
#include "NetworkState.h"
#include "PairlinkConfig.h"
#include "PairlinkModeConfig.h"
#include "PairlinkUIResultScoreImp.h"
#include "PanelCenter.h"
#include "PlayerData.h"
#include "PlayerStore.h"
#include "RoadGLFixture.h"
#include "ScreenPicture.h"
#include "SocketPump.h"
#include "StringHelper.h"
#include "TempDir.h"
#include "TopTenUIImp.h"
#include "TouchTap.h"
#include "TutorialManager.h"

// A new player's quick game against the local game server, headless: the
// one item a level-1 player may buy picked and paid at the server, the
// head-up's count-down, pairs removed by touch, time up, and the result
// page showing the score the server stored for that game.

namespace {

using Lumora::PairlinkAI;
using Loader = Lumora::LumoraLoader;

constexpr const char* kLocalRoadOpenId = "LOCALROAD";
constexpr const char* kLocalRoadToken = "TOKEN-LOCALROAD";
// The local server's catalogue opens item 0 at level 1, the level a new
// player starts at; its price comes from the server's catalogue.
constexpr int kLocalRoadItem = 0;
constexpr int kLocalRoadIntroBit = 11;
constexpr int kLocalRoadIntroSetting = 14;
constexpr float kLocalRoadPlaySeconds = 8.0f;
constexpr int kLocalRoadPairs = 3;

// The local login of the test's player, whose entered game also hands the
// server's item catalogue to the item store, as the game's login does.
class LocalRoadLinks : public LocalServerLinks
{
public:
    void OnEnterGame(const CSProto::EnterGameRes& reply) override
    {
        LocalServerLinks::OnEnterGame(reply);
        if (reply.nResult == 0 && Lumora::ItemData::self != nullptr)
            Lumora::ItemData::self->DealItemConfig(reply.stConfig.stItemConfig);
    }
};

class PairlinkLocalServerRoadGL : public RoadGLFixture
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
        std::string error;
        ASSERT_TRUE(settings.Load(LinuxPaths::Join(LinuxPaths::BundleDir(), LocalServerSettings::BUNDLE_FILE), &error))
            << error;
        server = std::make_unique<LocalGameServer>(settings);
        server->SetLog([](const std::string&) {});
        ASSERT_TRUE(server->Start(dir.File("state.db"), 0, &error)) << error;
    }
    void TearDown() override
    {
        BoxProbe::CloseAll();
        RoadGLFixture::TearDown();
        GameSocketService::DestroyInstance();
        NPSocketManager::ShutDown();
        server.reset();
        NetworkState::Reset();
        Lumora::PairlinkModeConfig::s_DynamicGameplayData = m_SavedDynamic;
    }

    bool LogIn()
    {
        links.openId = kLocalRoadOpenId;
        links.access = kLocalRoadToken;
        GameSocketService* service = GameSocketService::GetInstance();
        GameLoginLinks::Install(&links); // over the game's own answer
        service->SetHostInfoVec({NPHostInfo("127.0.0.1", server->Port(), 5)});
        service->StartLogin();
        return PumpUntil(
            [&] { return service->GetLoginState() == NPSocketService::LOGIN_AUTHENTICATED && links.entered; }, 5000);
    }
    // The player's record as the server stored it (read after it stopped).
    bool StoredRecord(PlayerRecord* out)
    {
        server.reset();
        PlayerStore store;
        std::string error;
        return store.Open(dir.File("state.db"), &error) && store.Load(kLocalRoadOpenId, out);
    }

    Lumora::PairlinkModeConfig::DynamicGameplayData m_SavedDynamic;
    TempDir dir;
    LocalServerSettings settings;
    std::unique_ptr<LocalGameServer> server;
    LocalRoadLinks links;
};

TEST_F(PairlinkLocalServerRoadGL, NewPlayersQuickGameResultShowsTheScoreTheServerStored)
{
    ASSERT_TRUE(FramesUntil([] { return Lumora::GameData::self->IsPreloadingEnd(); }));
    ASSERT_TRUE(LogIn()) << "the new player never entered the local server's game";
    Lumora::PlayerData& player = *Lumora::PlayerData::self;
    ASSERT_EQ(player.GetLevel(), 1) << "a new player";
    const uint32_t coinsBefore = player.GetCoins();
    const int heartsBefore = player.GetHearts();
    ASSERT_GT(heartsBefore, 0);
    player.SetGuest(false);
    player.SetLogin(true);
    Lumora::PairlinkConfig::self->SetOffline(false);
    Lumora::TutorialManager::self->SetBitToServer(kLocalRoadIntroSetting, kLocalRoadIntroBit, true);
    Lumora::PairlinkConfig::self->SetMode(Lumora::PAIRLINK_MODE_QUICK);
    Lumora::GameData::self->SetGameMode(Lumora::PAIRLINK_MODE_QUICK);
    // The server's configuration came with the login: a short game keeps
    // the walk short.
    Lumora::PairlinkModeConfig::s_DynamicGameplayData.quickTimeLimit = kLocalRoadPlaySeconds;

    // Item selection: the one item a new player may buy.
    Lumora::Game::self->GetLoader().EnterItemSelect(nullptr, nullptr, nullptr);
    ASSERT_TRUE(FramesUntil([] { return Find<Lumora::ItemSelectUIImp>(Lumora::PT_ITEM_SELECT) != nullptr; }));
    Frames(32);
    auto* select = Find<Lumora::ItemSelectUIImp>(Lumora::PT_ITEM_SELECT);
    ASSERT_NE(select, nullptr);
    TapThroughTouch(select->m_ItemControls[kLocalRoadItem].m_pItem_Button);
    Frame();
    ASSERT_EQ(select->GetSelectedCount(), 1);
    const int price = select->GetPayAmount();
    EXPECT_GT(price, 0);
    TapThroughTouch(select->m_pStart_Button);

    PairlinkAI* rules = nullptr;
    ASSERT_TRUE(FramesUntil([&] { return (rules = Rules(Loader::PAIRLINK_QUICK)) != nullptr; })) << "the game never entered";
    ASSERT_TRUE(FramesUntil([&] { return rules->CanUpdate() && rules->GetState() == PairlinkAI::STATE_PLAY; }))
        << "the count-down never started the board";
    EXPECT_NE(Lumora::PanelCenter::self->GetPanel(Lumora::PT_QUICK_GAME, false), nullptr);

    int removed = 0;
    for (int guard = 0; guard < kRoadGLMaxFrames && removed < kLocalRoadPairs; ++guard)
        if (rules->GetState() == PairlinkAI::STATE_PLAY && TapOnePair(*rules))
            ++removed;
        else
            Frame();
    EXPECT_EQ(removed, kLocalRoadPairs);
    // The pairs' x2 marks added points, as the game's statistics record them
    // for the result: the result page shows them as the game's bonus.
    constexpr int kMarkBonus = 20;
    Lumora::GameData::self->GetSafeCheckInfo().m_iDoubleBonusScore = kMarkBonus;

    // Time up: a new player's first score places him among the server's
    // characters, so the medal page of his place comes first; its OK leads
    // to the result page, whose counts run to their end.
    Lumora::TopTenUIImp* medal = nullptr;
    ASSERT_TRUE(FramesUntil([&] {
        medal = Lumora::TopTenUIImp::Find(false);
        return medal != nullptr && Shown(medal->m_pOK4_Button);
    })) << "the first score's medal page never came";
    TapThroughTouch(medal->m_pOK4_Button);
    Lumora::PairlinkUIResultScoreImp* result = nullptr;
    ASSERT_TRUE(FramesUntil([&] {
        result = Find<Lumora::PairlinkUIResultScoreImp>(Lumora::PT_RESULT_SCORE);
        return result != nullptr && Shown(result->m_pbtnCancel);
    })) << "the result page never offered its way out";
    EXPECT_TRUE(BoxProbe::Open().empty());
    const int shown = result->ScoreCount().GetCurrent();
    EXPECT_TRUE(result->ScoreCount().IsDone());
    EXPECT_GT(shown, 0) << "the tapped pairs scored";
    EXPECT_EQ(result->m_pScore_Label->GetTextA(), Lumora::NumberFormat(shown));
    EXPECT_EQ(Lumora::GameData::self->GetGameScoreData().value[1], shown) << "the page shows the server's reply";
    EXPECT_EQ(result->m_pBonus_Label->GetTextA(), Lumora::NumberFormat(kMarkBonus)) << "the marks' bonus";

    PlayerRecord record;
    ASSERT_TRUE(StoredRecord(&record));
    const PlayerRecord::Mode& quick = record.modes[PlayerRecord::kQuick];
    EXPECT_EQ(quick.plays, 1u);
    EXPECT_EQ(quick.lastScore, uint32_t(shown)) << "the page's score is the stored one";
    EXPECT_EQ(quick.bestScore, uint32_t(shown));
    EXPECT_EQ(record.modes[PlayerRecord::kEndless].plays, 0u);
    // The item paid at the server's price, the game's coins won.
    EXPECT_EQ(record.coins, coinsBefore - uint32_t(price) + uint32_t(shown) / settings.scorePerCoin);
    EXPECT_EQ(record.hearts, uint32_t(heartsBefore - 1));
}

} // namespace
