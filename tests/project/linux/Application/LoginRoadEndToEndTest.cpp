#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FakeGameServer.h"
#include "FrameworkHooks.h"
#include "GameServiceLogin.h"
#include "GameSocketService.h"
#include "KestrelPlatformUtil.h"
#include "LoginRoad.h"
#include "LoginRoadPage.h"
#include "LoginUIComp.h"
#include "LumoraAuthRecord.h"
#include "LumoraInterfaceImpl.h"
#include "LumoraPlatform.h"
#include "MivoApiDatastore.h"
#include "NPAudio.h"
#include "NetworkState.h"
#include "PlayerData.h"
#include "RecordingReportSink.h"
#include "SdkClock.h"
#include "SdkRunLoop.h"
#include "ScopedPlayOffline.h"
#include "ServerListDB.h"
#include "TempDir.h"
#include "TesselApi.h"
#include "FakeMivoSignOnApp.h"
#include "OpenApi.h"
#include "v3oFrameWork.h"
#include "v3oFrameWorkHooks.h"

namespace {

constexpr const char* kServerOpenId = "SRV-E2E";
constexpr int kFrameMs = 33;

// The login page's side of the road: what the road asked of it, in order.
struct RoadPage : Lumora::LoginRoadPage
{
    bool IsInSplash() const override { return true; }
    void SetLoginFailed(int result, const char* text) override
    {
        calls.push_back("SetLoginFailed " + std::to_string(result) + " " + (text != nullptr ? text : "(null)"));
    }
    void SetEnterGameFailed(int result) override { calls.push_back("SetEnterGameFailed " + std::to_string(result)); }
    void ShowLoading() override { calls.push_back("ShowLoading"); }
    void ShowInitLayout() override { calls.push_back("ShowInitLayout"); }
    void GotoSplash(bool afterLogin) override { calls.push_back(afterLogin ? "GotoSplash 1" : "GotoSplash 0"); }
    bool Saw(const std::string& call) const
    {
        for (const std::string& seen : calls)
            if (seen == call)
                return true;
        return false;
    }
    std::vector<std::string> calls;
};

// The game as the binary runs it (the frame driver with the shell's hooks
// and the null audio output, no window) over the build's bundle, its
// server list pointed at the fake game server, the sharing SDKs with no
// stored login (the local peer answering the messaging login), and the reports recorded. The frame driver's
// clock and the SDKs' clock advance one frame per frame; sockets need a
// little real time too.
struct LoginRoadEndToEnd : testing::Test
{
    void SetUp() override
    {
        std::filesystem::remove_all(TestUserDir() + "/Documents");
        NetworkState::ForceType(NETWORK_WIFI);
        LumoraReportSink::Set(&reports);
        sdkClock = std::make_shared<SdkManualClock>(1000.0);
        SdkClock::SetShared(sdkClock);
        TesselApi::Reset();
        MivoApiDatastore::destroy();
        OpenApi::Reset();
        FakeMivoSignOnApp::KeepServicesLocal();
        LumoraInterfaceImpl::destroyAllInstance();
        LumoraPlatform::ResetInstance();
        Lumora::KestrelPlatformUtil::DestroyIns();

        ASSERT_TRUE(server.Start());
        server.SetScript(120, [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
            reply.openId = kServerOpenId;
            CSProto::GSOpenToken& access = reply.body->stAccountLoginRes.stOpenAuth.stToken1;
            access.iTokenLen = 10;
            std::memcpy(access.abToken, "srv-access", 10);
        });
        server.SetScript(100, [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
            CSProto::EnterGameRes& res = reply.body->stEnterGameRes;
            res.chHasData = 1;
            res.bValue = 1; // ranks by serial: the top ten is asked too
            std::strcpy(res.stStaticPlayer.szPlayerID, "p-e2e");
            std::strcpy(res.stStaticPlayer.szName, "Ada");
            res.stConfig.bMaxHeart = 7;
            res.stConfig.bHeartBeatTime = 12;
        });

        v3oFrameWorkResetHooks();
        v3oFrameWorkGetHooks().audioInit = [] { NPAudio::Init(); };
        v3oFrameWorkGetHooks().audioShutDown = [] { NPAudio::ShutDown(); };
        FrameworkHooks::Install();
        v3oFrameWorkGetHooks().clock = [this] { return now; };
        v3oFrameWorkGetHooks().sleepMs = [this](int ms) { now += static_cast<uint64_t>(ms); };
        v3oFrameWorkInit(960, 640);
        ASSERT_NE(Lumora::LoginRoad::self, nullptr);

        // The bundle's list names port 8000; this one names the fake's.
        const std::string entry = ",9,,,127.0.0.1,0,127.0.0.1," + std::to_string(server.Port()) + "\n";
        Lumora::ServerListDB::self->ParseServerList("Name,Group\nstring,int\nTessel" + entry + "Mivo" + entry);
        // The login entity shows its login page; the road's page set here
        // stands before it, so the road's calls are recorded.
        Lumora::LoginRoad::self->SetPage(&page);
    }
    void TearDown() override
    {
        if (Lumora::LoginRoad::self != nullptr)
            Lumora::LoginRoad::self->SetPage(nullptr);
        v3oFrameWorkDone();
        FrameworkHooks::Uninstall();
        v3oFrameWorkResetHooks();
        NPSocketManager::ShutDown();
        server.Stop();
        LumoraPlatform::ResetInstance();
        LumoraInterfaceImpl::destroyAllInstance();
        LumoraAuthRecord::DeleteLoginRecord();
        SdkRunLoop::ResetMain();
        SdkClock::SetShared(nullptr);
        LumoraReportSink::Set(nullptr);
        NetworkState::Reset();
    }

    void RunFrame()
    {
        now += kFrameMs;
        sdkClock->Advance(kFrameMs / 1000.0);
        v3oFrameWorkUpdate();
        v3oFrameWorkRender();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Frames until done() holds; false after maxFrames.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 3000)
    {
        for (int frame = 0; frame < maxFrames; ++frame) {
            if (done())
                return true;
            RunFrame();
        }
        return done();
    }
    std::vector<uint16_t> Commands() const
    {
        std::vector<uint16_t> commands;
        for (const FakeGameServer::Request& request : server.Requests())
            commands.push_back(request.head.wCmd);
        return commands;
    }
    int Count(uint16_t cmd) const
    {
        int count = 0;
        for (uint16_t seen : Commands())
            count += seen == cmd;
        return count;
    }

    // The game takes its login road: no offline play that would lead on to
    // the main menu whatever the server answers.
    ScopedPlayOffline online{false};
    uint64_t now = 1000;
    std::shared_ptr<SdkManualClock> sdkClock;
    FakeGameServer server;
    RoadPage page;
    RecordingReportSink reports;
};

TEST_F(LoginRoadEndToEnd, MessagingAppLoginReachesTheSplashAndKeepsItsSession)
{
    // The page's messaging-app button.
    ASSERT_TRUE(Lumora::LoginRoad::self->LoginPlatform(kPlatformMivo));
    Lumora::KestrelPlatformUtil& bridge = *Lumora::KestrelPlatformUtil::GetIns();
    ASSERT_TRUE(RunUntil([&] { return bridge.GetPlatform() == kPlatformMivo; }))
        << "the local messaging app's account signed in";
    const std::string localOpenId = bridge.GetOpenId();
    const std::string localToken = bridge.GetTokenValue(Lumora::kTokenSlotAccess);
    ASSERT_FALSE(localToken.empty());

    ASSERT_TRUE(RunUntil([&] { return page.Saw("GotoSplash 1"); })) << "the login never reached the page";
    const size_t followUps = std::size(GameServiceLogin::kFollowUps);
    ASSERT_TRUE(RunUntil([&] { return Commands().size() >= 2 + followUps; }));

    std::vector<FakeGameServer::Request> requests = server.Requests();
    ASSERT_EQ(requests[0].head.wCmd, 120);
    EXPECT_EQ(std::string(requests[0].head.szOpenID), localOpenId);
    const CSProto::GSOpenToken& sent = requests[0].body->stAccountLoginReq.stOpenAuth.stToken1;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent.abToken), size_t(sent.iTokenLen)), localToken);
    ASSERT_EQ(requests[1].head.wCmd, 100);
    EXPECT_EQ(std::string(requests[1].head.szOpenID), kServerOpenId) << "later requests carry the server's open id";
    for (size_t i = 0; i < followUps; ++i)
        EXPECT_EQ(requests[2 + i].head.wCmd, GameServiceLogin::kFollowUps[i]) << i;

    EXPECT_EQ(page.calls.front(), "ShowLoading");
    EXPECT_TRUE(Lumora::PlayerData::self->IsLogin());
    EXPECT_EQ(Lumora::PlayerData::self->GetPlayerName(), "Ada");
    EXPECT_EQ(Lumora::PlayerData::self->GetHeartMax(), 7);

    // Five seconds after the open id, the device report; twelve after the
    // login, the first heartbeat.
    ASSERT_TRUE(RunUntil([&] { return Count(122) >= 1; }, 13000 / kFrameMs + 30));
    EXPECT_NE(std::find(reports.calls.begin(), reports.calls.end(), std::string("mivo ") + kServerOpenId),
              reports.calls.end());

    // The server drops the session; without a page the next heartbeat logs
    // in again on a new connection.
    Lumora::LoginRoad::self->SetPage(nullptr);
    server.CloseConnections();
    ASSERT_TRUE(RunUntil([&] { return Count(100) >= 2; }, 13000 / kFrameMs + 60)) << "no second login";
    EXPECT_EQ(Count(120), 2);
    EXPECT_GE(server.ConnectionCount(), 2);
    EXPECT_TRUE(RunUntil([] { return Lumora::PlayerData::self->IsLogin(); }, 100));
}

TEST_F(LoginRoadEndToEnd, RefusedLoginTokenShowsItsTextAndNeverEntersTheGame)
{
    server.SetScript(120, [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
        reply.body->stAccountLoginRes.nResult = 46;
        std::strcpy(reply.body->stAccountLoginRes.szMessage, "server full");
    });
    ASSERT_TRUE(Lumora::LoginRoad::self->LoginPlatform(kPlatformMivo));
    ASSERT_TRUE(RunUntil([&] { return page.calls.size() >= 2; }));
    for (int frame = 0; frame < 30; ++frame)
        RunFrame();
    EXPECT_EQ(page.calls, (std::vector<std::string>{"ShowLoading", "SetLoginFailed 46 server full"}));
    EXPECT_EQ(Count(100), 0);
    EXPECT_FALSE(Lumora::PlayerData::self->IsLogin());
    EXPECT_EQ(Lumora::KestrelPlatformUtil::GetIns()->GetPlatform(), 0) << "the platform is logged out";
    EXPECT_NE(Lumora::LoginUIComp::GetActive(), nullptr) << "the player left the login screen";
}

} // namespace
