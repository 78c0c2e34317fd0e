#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "CSReplySlot.h"
#include "FocusListData.h"
#include "FriendListData.h"
#include "GameData.h"
#include "GameSocketService.h"
#include "KestrelLocalMivoPeer.h"
#include "LBSFriendListData.h"
#include "LBSUI.h"
#include "LinuxPaths.h"
#include "LocalGameServer.h"
#include "LocalServerLinks.h"
#include "NPNetWorkUtils.h"
#include "NPSocketManager.h"
#include "NetworkState.h"
#include "PlayerData.h"
#include "RecordingSocialPages.h"
#include "SocketPump.h"
#include "StoreRequest.h"
#include "TempDir.h"
#include "TestLanguage.h"
#include "v3oLocation.h"
#include "v3oMainThreadQueue.h"

using Lumora::FriendListData;
using Lumora::GameData;
using Lumora::PlayerData;

namespace {


struct ResultCounted
{
    bool arrived = false;
    int32_t result = -1;
    uint16_t rank = 0;
    void OnReply(const CSProto::SeasonScoreRes& reply, unsigned int)
    {
        arrived = true;
        result = reply.nResult;
        rank = reply.wRank;
    }
    void OnFailure(int, unsigned int) { arrived = true; }
};

// Points the user folder (and so the local messaging account) at another
// folder while it lives.
class UserFolder
{
public:
    explicit UserFolder(const std::string& dir) : m_previous(LinuxPaths::UserDir())
    {
        setenv("LUMORA_HOME", dir.c_str(), 1);
    }
    ~UserFolder() { setenv("LUMORA_HOME", m_previous.c_str(), 1); }
    UserFolder(const UserFolder&) = delete;
    UserFolder& operator=(const UserFolder&) = delete;

private:
    std::string m_previous;
};

struct LocalAccount
{
    std::string openId;
    std::string token;
};

struct HeartGiven
{
    bool arrived = false;
    uint16_t result = 0xFFFF;
    void OnReply(const CSProto::GiveHeartRes& reply, unsigned int)
    {
        arrived = true;
        result = reply.wValue1;
    }
    void OnFailure(int, unsigned int) { arrived = true; }
};

// Two players of one local game server, each logged in through the game's
// socket service and data stores in turn (the service is one per process).
class TwoPlayersLocalServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NetworkState::ForceType(NETWORK_WIFI);
        std::string error;
        ASSERT_TRUE(settings.Load(LinuxPaths::Join(LinuxPaths::BundleDir(), LocalServerSettings::BUNDLE_FILE), &error))
            << error;
        StartServer();
    }
    void TearDown() override
    {
        LogOut();
        server.reset();
        NetworkState::Reset();
    }

    void StartServer()
    {
        server = std::make_unique<LocalGameServer>(settings);
        server->SetLog([](const std::string&) {});
        std::string error;
        ASSERT_TRUE(server->Start(dir.File("state.db"), 0, &error)) << error;
    }

    static bool Pump(const std::function<bool()>& done) { return PumpUntil(done, 5000); }

    bool LogIn(const std::string& openId, const std::string& token)
    {
        links.openId = openId;
        links.access = token;
        links.entered = false;
        PlayerData::Create();
        PlayerData::self->SetPlayerID(openId);
        GameData::Create();
        GameData::self->CreateNotification();
        Lumora::LBSFriendListData::Create();
        FriendListData::Create();
        Lumora::FocusListData::Create();
        loggedIn = true;
        GameSocketService* service = GameSocketService::GetInstance();
        service->SetHostInfoVec({NPHostInfo("127.0.0.1", server->Port(), 5)});
        service->StartLogin();
        return Pump([&] {
            return service->GetLoginState() == NPSocketService::LOGIN_AUTHENTICATED && links.entered;
        });
    }

    void LogOut()
    {
        if (!loggedIn)
            return;
        loggedIn = false;
        GameSocketService::DestroyInstance();
        NPSocketManager::ShutDown();
        Lumora::FocusListData::Destroy();
        FriendListData::Destroy();
        Lumora::LBSFriendListData::Destroy();
        GameData::Destroy();
        PlayerData::Destroy();
    }

    // The quick ranking's first page through the friend list, until id is in it.
    static bool SeesRanked(const std::string& id)
    {
        FriendListData::self->RequestFriendData(1, 1, FriendListData::NOTIFY_NONE);
        return Pump([&] { return FriendListData::self->GetFriendInfo(id) != nullptr; });
    }

    // The local messaging account of that user folder, made on first use.
    static LocalAccount AccountOf(const TempDir& home)
    {
        UserFolder folder(home.Path());
        LocalAccount account;
        EXPECT_TRUE(Lumora::KestrelLocalMivoPeer::LoadOrMakeLocalAccount(account.openId, account.token));
        return account;
    }

    // A quick game as the game plays it at the server: its heart spent
    // through the player's spend queue, the start, then the result.
    bool PlayQuickGame(uint32_t score, ResultCounted* counted)
    {
        if (!PlayerData::self->UseCoin(1, 0, 0, false, 0, 0))
            return false;
        if (!Pump([] { return PlayerData::self->GetSpendRequestID() == 0; }))
            return false;
        Lumora::SendStoreNotice(kCmdStartGame, CSProto::StartGameReq{});
        CSProto::SeasonScoreReq result{};
        result.bMode = 0;
        result.dwValue4 = score;
        if (Lumora::SendStoreRequest(kCmdResult, result, counted, &ResultCounted::OnReply, &ResultCounted::OnFailure) == 0)
            return false;
        return Pump([&] { return counted->arrived; });
    }

    // The nearby page's requests at the fix of LUMORA_LOCATION: the place
    // reported (176), then the players near it (180).
    static bool VisitNearby()
    {
        bool fixed = false;
        DeviceGetLocation([&] { fixed = true; }, [](int) {});
        if (!Pump([&] {
                v3oMainThreadQueue::Drain();
                return fixed;
            }))
            return false;
        Lumora::LBSUI nearby;
        nearby.RequestLBS(true);
        return nearby.GetPendingRequest() != 0 && Pump([&] { return nearby.GetPendingRequest() == 0; });
    }

    static constexpr unsigned int kCmdResult = 124;
    static constexpr unsigned int kCmdStartGame = 216;

    TempDir dir;
    LocalServerSettings settings;
    std::unique_ptr<LocalGameServer> server;
    LocalServerLinks links;
    bool loggedIn = false;
    RecordingSocialPages pages;
    TestLanguage language{{{77, "Hearts"}, {78, "You got %d hearts"}, {174, "Oops"}, {175, "Try later"}}, 540};
};

} // namespace

TEST_F(TwoPlayersLocalServer, APaperAndAHeartReachTheOtherPlayerAcrossARestart)
{
    ASSERT_TRUE(LogIn("PB", "TOKEN-B")) << "B registers";
    LogOut();

    ASSERT_TRUE(LogIn("PA", "TOKEN-A"));
    EXPECT_TRUE(SeesRanked("PB")) << "A sees B ranked";
    ASSERT_TRUE(GameData::self->RequestSendPaper("PB", "Hello, B"));
    CSProto::GiveHeartReq heart{};
    std::strcpy(heart.szPlayerID, "PB");
    HeartGiven given;
    ASSERT_NE(0u, Lumora::SendStoreRequest(132, heart, &given, &HeartGiven::OnReply, &HeartGiven::OnFailure));
    // The store answers in order: the paper's reply came before the heart's.
    ASSERT_TRUE(Pump([&] { return given.arrived; }));
    EXPECT_EQ(0, given.result);
    LogOut();

    server.reset();
    StartServer();

    ASSERT_TRUE(LogIn("PB", "TOKEN-B"));
    GameData& data = *GameData::self;
    data.RequestGetMailInfoList();
    ASSERT_TRUE(Pump([&] { return data.GetPaperCount() == 1; }));
    const Lumora::PaperInfo* paper = data.GetPaperInfoByIndex(0);
    ASSERT_NE(paper, nullptr);
    EXPECT_EQ("PA", paper->senderId);
    data.RequestGetHeartDataList();
    ASSERT_TRUE(Pump([&] { return data.GetHeartCount() == 1; }));
    const int before = PlayerData::self->GetHearts();
    data.RequestAcceptHeart(int(data.GetHeartIDByOrderIndex(0)));
    ASSERT_TRUE(Pump([&] { return data.GetHeartCount() == 0; }));
    EXPECT_EQ(before + 1, PlayerData::self->GetHearts()) << "accepting the heart raised B's hearts";
    EXPECT_TRUE(SeesRanked("PA")) << "B sees A ranked";
}

// Two user folders of one machine are two local messaging accounts, and the
// one local server holds both players: after the first plays a game, the
// second finds him, with that game's score, in the weekly ranking the main
// menu's rows are drawn from and among the players nearby.
TEST_F(TwoPlayersLocalServer, ASecondUserFolderSeesTheFirstPlayersScoreRankedAndNearby)
{
    constexpr uint32_t kScore = 12000; // between the characters' 18000 and 9000
    setenv("LUMORA_LOCATION", "116.39,39.91", 1);
    v3oLocationReset();
    TempDir homeA;
    TempDir homeB;
    const LocalAccount first = AccountOf(homeA);
    const LocalAccount second = AccountOf(homeB);
    ASSERT_FALSE(first.openId.empty());
    ASSERT_NE(first.openId, second.openId) << "each user folder has its own account";
    EXPECT_EQ(AccountOf(homeA).openId, first.openId) << "an account is kept in its folder";

    {
        UserFolder folder(homeA.Path());
        ASSERT_TRUE(LogIn(first.openId, first.token)) << "the first player registers";
        ASSERT_TRUE(VisitNearby());
        ResultCounted counted;
        ASSERT_TRUE(PlayQuickGame(kScore, &counted));
        EXPECT_EQ(0, counted.result) << "the game counted";
        EXPECT_EQ(2, counted.rank) << "his place in the week's ranking";
        LogOut();
    }
    {
        UserFolder folder(homeB.Path());
        ASSERT_TRUE(LogIn(second.openId, second.token)) << "the second player registers";
        ASSERT_TRUE(SeesRanked(first.openId));
        const FriendListData::FriendInfo* ranked = FriendListData::self->GetFriendInfo(first.openId);
        ASSERT_NE(ranked, nullptr);
        EXPECT_FALSE(ranked->isSelf);
        EXPECT_FALSE(ranked->isNPC);
        EXPECT_EQ(int32_t(kScore), ranked->Mode(1).score) << "this week's quick score";
        ASSERT_NE(FriendListData::self->GetFriendInfo(second.openId), nullptr) << "his own row";

        ASSERT_TRUE(VisitNearby());
        const Lumora::LBSFriendListData& nearby = *Lumora::LBSFriendListData::self;
        EXPECT_EQ(2u, nearby.GetPlayerCount()) << "the first player and himself";
        const Lumora::LBSFriendListData::LBSScoreData* score = nearby.GetDataByID(first.openId, 1);
        ASSERT_NE(score, nullptr) << "the first player is nearby";
        EXPECT_EQ(kScore, score->score);
    }
    unsetenv("LUMORA_LOCATION");
    v3oLocationReset();
}

// The bundle's characters reach a player's friend list with the games,
// stages and combos their cards show beside their scores: none of them
// reads "Games played 0" beside a best score.
TEST_F(TwoPlayersLocalServer, TheCharactersCardsCountGamesStagesAndCombosBesideTheirScores)
{
    TempDir home;
    UserFolder folder(home.Path());
    const LocalAccount player = AccountOf(home);
    ASSERT_TRUE(LogIn(player.openId, player.token));
    ASSERT_FALSE(settings.npcs.empty());
    for (const LocalServerSettings::Npc& npc : settings.npcs) {
        SCOPED_TRACE(npc.id);
        ASSERT_TRUE(SeesRanked(npc.id));
        const FriendListData::FriendInfo* character = FriendListData::self->GetFriendInfo(npc.id);
        ASSERT_NE(character, nullptr);
        const FriendListData::FriendModeData& quick = character->Mode(1);
        EXPECT_EQ(int32_t(npc.quickScore), quick.bestScore);
        EXPECT_GT(quick.bestPlay, 0) << "games played";
        EXPECT_GT(quick.bestStageOrFever, 0) << "best stage";
        EXPECT_GT(quick.bestCombo, 0) << "best combo";
        EXPECT_EQ(int32_t(npc.plays[0]), quick.bestPlay);
        EXPECT_EQ(int32_t(npc.stage), quick.bestStageOrFever);
    }
}
