#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BoxProbe.h"
#include "DeploySettings.h"
#include "FakeGameServer.h"
#include "EngineHooks.h"
#include "FrameworkHooks.h"
#include "GameServiceLogin.h"
#include "HeadlessGL.h"
#include "GameSocketService.h"
#include "KestrelPlatformUtil.h"
#include "LoginRoad.h"
#include "LoginGUIImpl.h"
#include "LoginNM.h"
#include "LoginRoadPage.h"
#include "LoginUIComp.h"
#include "GameHelper.h"
#include "LoopbackListener.h"
#include "LumoraAuthRecord.h"
#include "LumoraInterfaceImpl.h"
#include "LumoraPlatform.h"
#include "MivoApiDatastore.h"
#include "NPAudio.h"
#include "NetworkState.h"
#include "PanelCenter.h"
#include "PanelType.h"
#include "PlayerData.h"
#include "RecordingReportSink.h"
#include "SdkClock.h"
#include "SdkRunLoop.h"
#include "ScopedPlayOffline.h"
#include "ServerListDB.h"
#include "TempDir.h"
#include "TesselApi.h"
#include "TouchTap.h"
#include "WaitingUIImp.h"
#include "WalkProbe.h"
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
    // The engine's renderer, sprites and GUI as the binary starts them (a
    // GL context must be current); without them the game runs with no page.
    virtual bool WithEngine() const { return false; }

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
        if (WithEngine())
            EngineHooks::Install();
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
        if (WithEngine())
            EngineHooks::Uninstall();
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

// The game as the binary runs it, on its own login page (no road page set):
// each failure of the login or of the connection reaches the player as a
// message box he can read and confirm, and the walk's probe tells its text.
// The update check meets a port where nothing listens, so the platform
// buttons come after the logo.
struct FailureBoxes : LoginRoadEndToEnd
{
    bool WithEngine() const override { return true; }

    void SetUp() override
    {
        ASSERT_TRUE(gl.Ok()) << gl.Error();
        ASSERT_TRUE(refusing.Open(-1));
        DeploySettings::Set("updateServer.host", "127.0.0.1");
        DeploySettings::Set("updateServer.port", refusing.Port());
        LoginRoadEndToEnd::SetUp();
        if (Lumora::LoginRoad::self != nullptr)
            Lumora::LoginRoad::self->SetPage(nullptr);
        BoxProbe::CloseAll();
    }
    void TearDown() override
    {
        LoginRoadEndToEnd::TearDown();
        DeploySettings::Set("updateServer.host", nullptr);
        DeploySettings::Set("updateServer.port", nullptr);
    }
    static Lumora::LoginGUIImpl* LoginPage()
    {
        Lumora::LoginUIComp* login = Lumora::LoginUIComp::GetActive();
        return login != nullptr ? login->GetLoginGUIImpl() : nullptr;
    }
    // The login page offers the platform buttons, the messaging app's shown.
    static bool ButtonsOffered()
    {
        Lumora::LoginGUIImpl* page = LoginPage();
        return page != nullptr && page->GetStep() == Lumora::LoginGUIImpl::STEP_PLATFORM_BUTTONS &&
               page->m_pMivoLogin2_Button != nullptr && BoxProbe::Shown(page->m_pMivoLogin2_Button, page);
    }
    // The player taps the messaging app's button once it is offered.
    void TapMessagingButton()
    {
        ASSERT_TRUE(RunUntil(ButtonsOffered)) << "the login page never offered its buttons";
        TapThroughTouch(LoginPage()->m_pMivoLogin2_Button);
    }
    // What the walk's probe prints of the screen now.
    static std::string ProbeSays()
    {
        std::FILE* out = std::tmpfile();
        if (out == nullptr)
            return {};
        WalkProbe probe(out);
        probe.Frame(0);
        std::string said;
        std::rewind(out);
        for (int c = std::fgetc(out); c != EOF; c = std::fgetc(out))
            said += char(c);
        std::fclose(out);
        return said;
    }
    // The one open box reads title and text, shows one button, and the probe
    // tells its text.
    static void ExpectBox(int title, int text)
    {
        Lumora::MessageBoxUI* box = BoxProbe::Only();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(BoxProbe::Title(box), title < 0 ? std::string() : Lumora::GetTranslation(title));
        EXPECT_EQ(BoxProbe::Text(box), Lumora::GetTranslation(text));
        EXPECT_FALSE(BoxProbe::Text(box).empty());
        EXPECT_EQ(BoxProbe::Buttons(box), 1);
        EXPECT_NE(ProbeSays().find("probe: box " + BoxProbe::Text(box) + "\n"), std::string::npos);
    }

    // The login page's background and fonts draw.
    HeadlessGL gl{64, 64};
    LoopbackListener refusing;
};

TEST_F(FailureBoxes, LoginFailureShowsItsBoxAndConfirmingOffersTheButtonsAgain)
{
    const struct
    {
        const char* name;
        bool serverListens;
        int result; // the login token's result, when the server answers
        int text;
    } cases[] = {
        {"no server listening", false, 0, Lumora::LoginGUIImpl::TEXT_LOGIN_FAILED},
        {"server full", true, Lumora::LoginGUIImpl::RESULT_SERVER_FULL, Lumora::LoginGUIImpl::TEXT_SERVER_FULL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int result = c.result;
        server.SetScript(120, [result](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
            reply.body->stAccountLoginRes.nResult = int16_t(result);
        });
        const uint16_t port = c.serverListens ? server.Port() : refusing.Port();
        const std::string entry = ",9,,,127.0.0.1,0,127.0.0.1," + std::to_string(port) + "\n";
        Lumora::ServerListDB::self->ParseServerList("Name,Group\nstring,int\nTessel" + entry + "Mivo" + entry);
        const int loginsBefore = Count(120);

        TapMessagingButton();
        ASSERT_TRUE(RunUntil([] { return BoxProbe::Only() != nullptr; })) << "no box";
        ExpectBox(-1, c.text);
        EXPECT_EQ(Count(120) - loginsBefore, c.serverListens ? 1 : 0);
        EXPECT_EQ(Count(100), 0) << "no entry into the game";
        EXPECT_FALSE(Lumora::PlayerData::self->IsLogin());
        EXPECT_FALSE(ButtonsOffered()) << "the buttons wait for the confirmation";

        ASSERT_TRUE(BoxProbe::Press(0));
        EXPECT_TRUE(RunUntil(ButtonsOffered)) << "confirming never brought the buttons back";
        EXPECT_TRUE(BoxProbe::Open().empty());
        EXPECT_EQ(ProbeSays().find("probe: box "), std::string::npos);
    }
}

// The walk waits out the waiting page before it clicks, but not the
// message the same page holds with a button to press (the feedback's
// thanks, a box opened over no page).
TEST_F(FailureBoxes, TheProbeTellsTheWaitingPageOnlyWhileItHasNothingToPress)
{
    ASSERT_TRUE(RunUntil(ButtonsOffered));
    auto* waiting =
        dynamic_cast<Lumora::WaitingUIImp*>(Lumora::PanelCenter::self->GetPanel(Lumora::PT_WAITING, true));
    ASSERT_NE(waiting, nullptr);
    const std::string told = "probe: waiting\n";
    waiting->Reset();
    waiting->Show(true);
    EXPECT_NE(ProbeSays().find(told), std::string::npos) << "the spinner is not told";
    waiting->ShowMessage("Thank you!", true, nullptr, nullptr, nullptr);
    EXPECT_EQ(ProbeSays().find(told), std::string::npos) << "a message with its button is told as waiting";
    waiting->Reset();
    EXPECT_NE(ProbeSays().find(told), std::string::npos);
    waiting->Hide(true);
    EXPECT_EQ(ProbeSays().find(told), std::string::npos) << "a hidden waiting page is told";
    Lumora::PanelCenter::self->DelPanel(Lumora::PT_WAITING);
}

TEST_F(FailureBoxes, ServerGoneDuringPlayIsRetriedThenTheConnectionLostBoxLeadsToTheLoginPage)
{
    const struct
    {
        const char* name;
        bool stops;  // the server is gone; else it cuts every new login
        int retries; // the login tries the server hears after the cut
    } cases[] = {
        {"the server cuts every login", false, 5},
        {"the server is stopped", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TapMessagingButton();
        ASSERT_TRUE(RunUntil([] { return Lumora::PlayerData::self->IsLogin(); })) << "the login failed";
        ASSERT_TRUE(RunUntil([] { return Lumora::LoginUIComp::GetActive() == nullptr; })) << "still on the login page";
        const int loginsBefore = Count(120);

        if (c.stops) {
            server.Stop();
        } else {
            server.CloseOnRequest(120);
            server.CloseConnections();
        }
        // The next heartbeat (12 s) finds the connection gone; the tries
        // that follow fail one after another.
        ASSERT_TRUE(RunUntil([] { return BoxProbe::Only() != nullptr; }, 20000 / kFrameMs)) << "no box";
        ExpectBox(Lumora::LoginNM::TEXT_RELOGIN_TITLE, Lumora::LoginNM::TEXT_RELOGIN_FAILED);
        EXPECT_EQ(Count(120) - loginsBefore, c.retries);
        EXPECT_FALSE(Lumora::PlayerData::self->IsLogin()) << "offline from the box on";

        ASSERT_TRUE(BoxProbe::Press(0));
        EXPECT_TRUE(RunUntil(ButtonsOffered)) << "confirming never led to the login page's buttons";
        EXPECT_TRUE(BoxProbe::Open().empty());
        if (!c.stops)
            server.CloseOnRequest(120, false);
    }
}

} // namespace
