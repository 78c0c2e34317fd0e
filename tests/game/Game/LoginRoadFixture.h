/*
 * Runs a login up to the entered game inside one process. SetUp clears what earlier tests left in
 * global state, starts the game, registers the page, and then starts the fake server and enters
 * its port in the server list. Command 120 answers the account login and command 100 the entering
 * of the game. A test drives the road with Pump and then reads what happened from the page's
 * calls, the server's requests and the reports.
 */
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "BridgeFixture.h"
#include "FakeGameServer.h"
#include "GameFixture.h"
#include "GameServiceLogin.h"
#include "GameSocketService.h"
#include "KestrelPlatformUtil.h"
#include "LoginRoad.h"
#include "LoginRoadPage.h"
#include "RateManager.h"
#include "NetworkState.h"
#include "RecordingReportSink.h"
#include "SdkRunLoop.h"
#include "ServerListDB.h"

namespace LoginRoadTest {

// The login page as the road sees it: every call recorded in order.
class RecordingPage : public Lumora::LoginRoadPage
{
public:
    bool IsInSplash() const override { return inSplash; }
    void SetLoginFailed(int result, const char* text) override
    {
        // A null text is written as (null), since appending a null pointer to a std::string is
        // undefined.
        calls.push_back("SetLoginFailed " + std::to_string(result) + " " + (text != nullptr ? text : "(null)"));
    }
    void SetEnterGameFailed(int result) override { calls.push_back("SetEnterGameFailed " + std::to_string(result)); }
    void ShowLoading() override { calls.push_back("ShowLoading"); }
    void ShowInitLayout() override { calls.push_back("ShowInitLayout"); }
    void GotoSplash(bool afterLogin) override { calls.push_back(afterLogin ? "GotoSplash 1" : "GotoSplash 0"); }

    // The whole text has to match, arguments included, as in "SetEnterGameFailed 3". Order and
    // repeats are not looked at, so a test that needs them reads calls itself.
    bool Saw(const std::string& call) const
    {
        for (const std::string& seen : calls)
            if (seen == call)
                return true;
        return false;
    }

    // Changed by the test alone: GotoSplash is recorded without touching it, and asking IsInSplash
    // leaves no record.
    bool inSplash = true;
    std::vector<std::string> calls;
};

// The real game with its login road, a platform bridge with no stored
// login that signs in to the messaging service through the local peer, and the fake game server as both
// platforms' server. The recording page is registered with the road.
class LoginRoadFixture : public GameTest::GameFixture
{
protected:
    bool WithGui() const override { return true; }
    static constexpr const char* kServerOpenId = "SRV-OPEN-1";
    static constexpr const char* kPlayerId = "P-ADA";

    void SetUp() override
    {
        NetworkState::ForceType(NETWORK_WIFI);
        LumoraReportSink::Set(&reports);
        BoxProbe::CloseAll();
        TesselApi::Reset();
        MivoApiDatastore::destroy();
        OpenApi::Reset();
        FakeMivoSignOnApp::KeepServicesLocal();
        LumoraInterfaceImpl::destroyAllInstance();
        LumoraPlatform::ResetInstance();
        Lumora::KestrelPlatformUtil::DestroyIns();
        GameTest::GameFixture::SetUp();
        LinuxPaths::MakeDirs(LinuxPaths::Join(LinuxPaths::UserDir(), "Documents"));
        // The stored login and share code go before InitPlatform, so that the bridge starts up
        // without them.
        LumoraAuthRecord::DeleteLoginRecord();
        LumoraShareCode::Remove();
        Lumora::KestrelPlatformUtil::GetIns()->InitPlatform();
        ASSERT_NE(Lumora::LoginRoad::self, nullptr);
        Lumora::LoginRoad::self->SetPage(&page);

        ASSERT_TRUE(server.Start());
        // The port is known only once the server has started. Both rows carry the same entry, so
        // the chat and the messaging platform reach the same server.
        const std::string entry = ",9,,,127.0.0.1,0,127.0.0.1," + std::to_string(server.Port()) + "\n";
        Lumora::ServerListDB::self->ParseServerList("name,group\nheader\nchat" + entry + "messaging" + entry);
        // The scripts capture nothing; they use static members alone and so do not depend on the
        // fixture object.
        server.SetScript(120, [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
            reply.openId = kServerOpenId;
            CSProto::AccountLoginRes& res = reply.body->stAccountLoginRes;
            SetToken(res.stOpenAuth.stToken1, "srv-access");
            SetToken(res.stOpenAuth.stToken3, "srv-pay");
            res.bValue = 1;
            res.bAwardCount = 2;
            res.astAward[0] = {uint32_t(Lumora::RateManager::AWARD_HEARTS), 3};
            res.astAward[1] = {uint32_t(Lumora::RateManager::AWARD_COINS), 40};
        });
        server.SetScript(100, [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
            CSProto::EnterGameRes& res = reply.body->stEnterGameRes;
            res.chHasData = 1;
            res.bValue = 1;
            std::strcpy(res.stStaticPlayer.szPlayerID, kPlayerId);
            std::strcpy(res.stStaticPlayer.szName, "Ada");
            res.stLoginReward.wRewardDay = 1; // present
            res.stLoginReward.wValue = 3;     // the day
            res.stConfig.bMaxHeart = 7;
            res.stConfig.bHeartBeatTime = 25;
        });
    }

    void TearDown() override
    {
        // SetUp may have stopped at its check that the road exists, and TearDown still runs then.
        if (Lumora::LoginRoad::self != nullptr)
            Lumora::LoginRoad::self->SetPage(nullptr);
        GameTest::GameFixture::TearDown();
        GameServiceLogin::LogOut();
        server.Stop();
        Lumora::KestrelPlatformUtil::DestroyIns();
        LumoraPlatform::ResetInstance();
        LumoraInterfaceImpl::destroyAllInstance();
        LumoraAuthRecord::DeleteLoginRecord();
        SdkRunLoop::ResetMain();
        LumoraReportSink::Set(nullptr);
        NetworkState::Reset();
    }

    // Copies text without its terminator; the length alone marks the end, 10 for srv-access. The
    // caller keeps the text within abToken.
    static void SetToken(CSProto::GSOpenToken& entry, const char* text)
    {
        entry.iTokenLen = int32_t(std::strlen(text));
        std::memcpy(entry.abToken, text, std::strlen(text));
    }

    // Commands that reached the server, in order.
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
    static bool Pump(const std::function<bool()>& done, int timeoutMs = 5000)
    {
        // The sharing SDKs' main loop turns with the sockets, as in a frame.
        return GameServiceLogin::Pump(
            [&done] {
                // Due work runs before the check, so a result it delivers is seen in the same
                // turn.
                SdkRunLoop::Main().RunDue();
                return done();
            },
            timeoutMs);
    }

    // The road and the report sink are given pointers to page and reports, so TearDown sets both
    // to null before these members are destroyed.
    RecordingPage page;
    FakeGameServer server;
    RecordingReportSink reports;
};

} // namespace LoginRoadTest
