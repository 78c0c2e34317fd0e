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
#include "LBSFriendListData.h"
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

using Lumora::FriendListData;
using Lumora::GameData;
using Lumora::PlayerData;

namespace {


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
        service->SetLinks(&links);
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
