#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "BoxProbe.h"

#include "DeploySettings.h"
#include "FakeGameServer.h"
#include "GameData.h"
#include "GameFixture.h"
#include "GameServiceLogin.h"
#include "HeadlessGL.h"
#include "KestrelLocalMivoPeer.h"
#include "KestrelPlatformUtil.h"
#include "LinuxPaths.h"
#include "LoginGUIImpl.h"
#include "LoginRewardUIImp.h"
#include "LoginRoad.h"
#include "LoginUIComp.h"
#include "LocalGameServer.h"
#include "LocalServerSettings.h"
#include "LumoraAuthRecord.h"
#include "LumoraLoginLinks.h"
#include "LumoraInterfaceImpl.h"
#include "LumoraPlatform.h"
#include "LumoraVisualManager.h"
#include "MivoApiDatastore.h"
#include "NP2DSLib.h"
#include "NPConfig.h"
#include "NPGUIButton.h"
#include "NPGUIDesktop.h"
#include "NPGUILib.h"
#include "NetworkState.h"
#include "PlayerData.h"
#include "SystemAccount.h"
#include "RecordingReportSink.h"
#include "SoundManager.h"
#include "TimerManager.h"
#include "TopTenUIImp.h"
#include "SdkRunLoop.h"
#include "ServerListDB.h"
#include "TempDir.h"
#include "TesselApi.h"
#include "FakeMivoSignOnApp.h"
#include "OpenApi.h"
#include "PageList.h"
#include "PanelCenter.h"

using Lumora::LoginGUIImpl;
using Lumora::LoginUIComp;

namespace {

// The real game's login screen on the login road (not the offline one),
// with the GUI over the build's bundle, the platform bridge with no
// stored login (the messaging login answered by the local peer), and the fake game server as
// both platforms' server.
class LoginRoadScreenTest : public GameTest::GameFixture
{
protected:
    bool PlaysOffline() const override { return false; }

    void SetUp() override
    {
        LoginGUIImpl::ResetStatics();
        LoginUIComp::ResetStatics();
        NetworkState::ForceType(NETWORK_WIFI);
        LumoraReportSink::Set(&reports);
        BoxProbe::CloseAll();
        TesselApi::Reset();
        MivoApiDatastore::destroy();
        OpenApi::Reset();
        FakeMivoSignOnApp::KeepServicesLocal();
        LumoraInterfaceImpl::destroyAllInstance();
        LumoraPlatform::ResetInstance();
        LinuxPaths::MakeDirs(LinuxPaths::Join(LinuxPaths::UserDir(), "Documents"));
        LumoraAuthRecord::DeleteLoginRecord();
        Lumora::KestrelPlatformUtil::DestroyIns();
        Lumora::KestrelPlatformUtil::GetIns()->InitPlatform();

        ASSERT_TRUE(server.Start());
        server.SetScript(100, [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
            CSProto::EnterGameRes& res = reply.body->stEnterGameRes;
            res.chHasData = 1;
            res.bValue = 1; // ranks by serial: the top ten is asked too
            std::strcpy(res.stStaticPlayer.szName, "Ada");
            res.stConfig.bMaxHeart = 7;
        });

        NPConfig::mGUIDesktop = NPVector2(960.0f, 640.0f);
        NPConfig::mOriDesktop = NPVector2(960.0f, 640.0f);
        NPConfig::mGUILanguagePath = "Language/";
        ASSERT_TRUE(gl.Ok()) << gl.Error();
        NPGUILib::Init();
        NP2DSLib::Init();
        GameFixture::SetUp();
        UseServer(server.Port());
        for (int i = 0; i < 5 && LoginUIComp::GetActive() == nullptr; ++i)
            Loader().Update(0.03f);
        login = LoginUIComp::GetActive();
        ASSERT_NE(login, nullptr);
        page = login->GetLoginGUIImpl();
        ASSERT_NE(page, nullptr);
    }
    void TearDown() override
    {
        GameFixture::TearDown();
        GameServiceLogin::LogOut();
        server.Stop();
        NP2DSLib::ShutDown();
        NPGUILib::ShutDown();
        NPGUIControl::ClearControlFactories();
        Lumora::KestrelPlatformUtil::DestroyIns();
        LumoraPlatform::ResetInstance();
        LumoraInterfaceImpl::destroyAllInstance();
        LumoraAuthRecord::DeleteLoginRecord();
        LoginGUIImpl::ResetStatics();
        LoginUIComp::ResetStatics();
        SdkRunLoop::ResetMain();
        LumoraReportSink::Set(nullptr);
        NetworkState::Reset();
    }
    // Both platforms' server entries name that port on 127.0.0.1.
    static void UseServer(uint16_t port)
    {
        const std::string entry = ",9,,,127.0.0.1,0,127.0.0.1," + std::to_string(port) + "\n";
        Lumora::ServerListDB::self->ParseServerList("Name,Group\nstring,int\nTessel" + entry + "Mivo" + entry);
    }
    // One frame of the screen (visuals and GUI), the sockets and the
    // preloading, which the sound manager's own preloading feeds.
    void Frame(float dt = 0.1f)
    {
        Lumora::SoundManager::self->Update();
        Lumora::GameData::self->Update(dt);
        Lumora::LumoraVisualManager::self->Update(dt);
        Lumora::LumoraVisualManager::self->Display();
        NPGUIDesktop::sInstance->Update(dt);
        GameServiceLogin::Pump([] { return true; });
        SdkRunLoop::Main().RunDue();
    }
    bool FramesUntil(const std::function<bool()>& done, int maxFrames = 2000)
    {
        for (int i = 0; i < maxFrames; ++i) {
            if (done())
                return true;
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    void ClickMessagingButton()
    {
        ASSERT_TRUE(FramesUntil([&] { return page->IsInSplash(); })) << "the logo never ended";
        page->BeforeLogin();
        // The update check finds no server first (the entries name port 0).
        ASSERT_TRUE(FramesUntil([&] { return page->GetStep() != LoginGUIImpl::STEP_UPDATE_CHECK; }));
        NPGUIControl* button = page->m_pMivoLogin2_Button;
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->m_bVisible);
        NPGUIEventArgs args(button);
        button->HandleEvent(NPGUIEvent::ButtonClick, args);
    }
    // The login reached the login component: the preloading waits for it
    // and ends only after it.
    static bool SawGotoSplash() { return Lumora::GameData::self->IsPreloadingEnd(); }
    int Count(uint16_t cmd) const
    {
        int count = 0;
        for (const FakeGameServer::Request& request : server.Requests())
            count += request.head.wCmd == cmd;
        return count;
    }

    HeadlessGL gl{64, 64};
    FakeGameServer server;
    RecordingReportSink reports;
    LoginUIComp* login = nullptr;
    LoginGUIImpl* page = nullptr;
};

TEST_F(LoginRoadScreenTest, MessagingButtonLogsInAtTheServerAndGoesToTheSplash)
{
    ClickMessagingButton();
    ASSERT_TRUE(FramesUntil([] { return SawGotoSplash(); })) << "the login never reached the component";
    ASSERT_TRUE(FramesUntil([&] { return Count(198) >= 1; }));

    FakeGameServer::Request login;
    ASSERT_TRUE(server.WaitForRequest(120, &login, 0));
    EXPECT_GT(login.body->stAccountLoginReq.stOpenAuth.stToken1.iTokenLen, 0) << "the local account's token";
    EXPECT_EQ(Count(100), 1);
    for (unsigned int cmd : GameServiceLogin::kFollowUps)
        EXPECT_EQ(Count(uint16_t(cmd)), 1) << cmd;
    EXPECT_TRUE(Lumora::PlayerData::self->IsLogin());
    EXPECT_EQ(Lumora::PlayerData::self->GetPlayerName(), "Ada");
    EXPECT_EQ(Lumora::PlayerData::self->GetHeartMax(), 7);
}

// The road's page is the screen's component while it shows: the links
// report its splash only once the logo has ended (a login token sent before
// starts no preloading).
TEST_F(LoginRoadScreenTest, TheLinksFollowTheComponentsSplash)
{
    Lumora::LumoraLoginLinks links;
    ASSERT_TRUE(links.HasLoginPage());
    ASSERT_FALSE(page->IsInSplash()) << "the logo shows first";
    EXPECT_FALSE(links.IsInSplash());
    ASSERT_TRUE(FramesUntil([&] { return page->IsInSplash(); })) << "the logo never ended";
    EXPECT_TRUE(links.IsInSplash());
}

TEST_F(LoginRoadScreenTest, RefusedLoginTokenShowsTheServersTextAndSendsNoEnterGame)
{
    server.SetScript(120, [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
        reply.body->stAccountLoginRes.nResult = LoginGUIImpl::RESULT_SERVER_TEXT;
        std::strcpy(reply.body->stAccountLoginRes.szMessage, "come back tomorrow");
    });
    ClickMessagingButton();
    ASSERT_TRUE(FramesUntil([&] { return BoxProbe::Only() != nullptr; }));
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_EQ(BoxProbe::Text(BoxProbe::Only()), "come back tomorrow");
    EXPECT_EQ(Count(100), 0);
    EXPECT_FALSE(SawGotoSplash());
    EXPECT_FALSE(Lumora::PlayerData::self->IsLogin());
}

// A login on a day of the login reward opens the reward page once the
// login is done, and the day is spent.
TEST_F(LoginRoadScreenTest, ALoginRewardDayOpensTheRewardPage)
{
    server.SetScript(100, [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
        CSProto::EnterGameRes& res = reply.body->stEnterGameRes;
        res.chHasData = 1;
        std::strcpy(res.stStaticPlayer.szName, "Ada");
        res.stLoginReward.wRewardDay = 1;
        res.stLoginReward.wValue = 2;
    });
    const auto rewardShown = [] {
        auto* reward = dynamic_cast<Lumora::LoginRewardUIImp*>(
            Lumora::PanelCenter::self->GetPanel(Lumora::PT_LOGIN_REWARD, false));
        return reward != nullptr && reward->m_bVisible;
    };
    ASSERT_FALSE(rewardShown());
    ClickMessagingButton();
    ASSERT_TRUE(FramesUntil(rewardShown)) << "the reward page never opened";
    EXPECT_EQ(Lumora::GameData::self->GetLoginRewardDay(), 0);
}

// A ranking-first login of a player past the tutorial waits on the login
// screen for the top ten's list and then shows the player's crown (first
// place in the quick list); with no placing, the top ten goes at once and
// the main menu follows.
class LoginRoadTopTenTest : public LoginRoadScreenTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(LoginRoadTopTenTest, RankingFirstLoginShowsTheTopTenOnceItsListIsIn)
{
    const bool placed = GetParam();
    server.SetScript(100, [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
        CSProto::EnterGameRes& res = reply.body->stEnterGameRes;
        res.chHasData = 1;
        res.bValue = 1; // ranks by serial
        std::strcpy(res.stStaticPlayer.szPlayerID, "P-ADA");
        std::strcpy(res.stStaticPlayer.szName, "Ada");
        res.stPlayer.wLevel = 4;
        res.stConfig.bMaxHeart = 7;
    });
    // The reply waits until the test saw the screen wait for it (the gate
    // and the flag are shared: a late request must not find them gone).
    // While the script waits the server holds its lock, so the test asks
    // the flag, not the server, whether the list was asked for.
    auto gate = std::make_shared<std::mutex>();
    auto asked = std::make_shared<std::atomic<bool>>(false);
    std::unique_lock<std::mutex> held(*gate);
    server.SetScript(182, [gate, asked, placed](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
        asked->store(true);
        std::lock_guard<std::mutex> released(*gate);
        CSProto::GetFriendTopListRes& res = reply.body->stGetFriendTopListRes;
        res.wCount1 = 2;
        std::strcpy(res.astTop1[0].szPlayerID, placed ? "P-ADA" : "P-BOB");
        std::strcpy(res.astTop1[1].szPlayerID, placed ? "P-BOB" : "P-CAT");
        res.astTop1[0].dwScore = 900;
        res.astTop1[1].dwScore = 800;
    });
    ClickMessagingButton();
    ASSERT_TRUE(FramesUntil([] { return SawGotoSplash(); })) << "the login never reached the component";
    ASSERT_TRUE(FramesUntil([&] { return asked->load(); })) << "the top ten was never asked for";
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(Lumora::TopTenUIImp::Find(false), nullptr) << "nothing shows before the list is in";
    EXPECT_EQ(LoginUIComp::GetActive(), login) << "the login screen stays while it waits";
    EXPECT_FALSE(Lumora::GameData::self->IsRankSerail());
    held.unlock();

    if (placed) {
        ASSERT_TRUE(FramesUntil([] {
            Lumora::TopTenUIImp* topTen = Lumora::TopTenUIImp::Find(false);
            return topTen != nullptr && topTen->m_bVisible;
        })) << "the top ten never showed";
        EXPECT_EQ(Lumora::TopTenUIImp::Find(false)->GetMedalProcess(), Lumora::TopTenUIImp::PROCESS_QUICK);
        // The music starts a moment later on the login entity, which goes.
        for (int i = 0; i < 3 && LoginUIComp::GetActive() != nullptr; ++i)
            Lumora::TimerManager::self->Update(0.1f);
        EXPECT_EQ(LoginUIComp::GetActive(), nullptr) << "the login entity stays after the music started";
    } else {
        ASSERT_TRUE(FramesUntil([&] {
            return Loader().GetCurrentScreen() == Lumora::LumoraLoader::LT_Splash ||
                   Loader().GetPendingScreen() == Lumora::LumoraLoader::LT_Splash;
        })) << "the main menu never followed";
        EXPECT_EQ(Lumora::TopTenUIImp::Find(false), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Placing, LoginRoadTopTenTest, ::testing::Bool());

// The local game server in place of the fake: the player it registers is
// the local messaging account's, and every request of the login and its
// follow-ups decodes there (the server closes nothing).
TEST_F(LoginRoadScreenTest, MessagingButtonLogsInAtTheLocalGameServer)
{
    LocalServerSettings settings;
    std::string error;
    ASSERT_TRUE(settings.Load(LinuxPaths::Join(LinuxPaths::BundleDir(), LocalServerSettings::BUNDLE_FILE), &error))
        << error;
    std::mutex logMutex;
    std::vector<std::string> log;
    TempDir stateDir;
    LocalGameServer local(settings);
    local.SetLog([&](const std::string& line) {
        std::lock_guard<std::mutex> lock(logMutex);
        log.push_back(line);
    });
    ASSERT_TRUE(local.Start(stateDir.File("state.db"), 0, &error)) << error;
    UseServer(local.Port());

    ClickMessagingButton();
    ASSERT_TRUE(FramesUntil([] { return SawGotoSplash(); })) << "the login never reached the component";
    std::string openId;
    std::string token;
    ASSERT_TRUE(Lumora::KestrelLocalMivoPeer::LoadOrMakeLocalAccount(openId, token));
    EXPECT_EQ(Lumora::KestrelPlatformUtil::GetIns()->GetOpenId(), openId);
    EXPECT_TRUE(Lumora::PlayerData::self->IsLogin());
    EXPECT_EQ(Lumora::PlayerData::self->GetPlayerID(), openId) << "the server's player is the local account";
    // Named after the system account the game runs as (the server reads it
    // from the connection), else after the settings.
    const std::string account = SystemAccount::NameOfUser(getuid());
    EXPECT_EQ(Lumora::PlayerData::self->GetPlayerName(), account.empty() ? settings.playerName : account.substr(0, 63));
    EXPECT_EQ(Lumora::PlayerData::self->GetHeartMax(), int(settings.maxHearts));

    // The follow-ups of the entry go out and are answered meanwhile.
    for (int i = 0; i < 50; ++i) {
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(Lumora::PlayerData::self->IsLogin());
    EXPECT_TRUE(server.Requests().empty()) << "the fake server heard nothing";
    local.Stop();
    std::lock_guard<std::mutex> lock(logMutex);
    for (const std::string& line : log)
        ADD_FAILURE() << "the local server: " << line;
}

} // namespace
