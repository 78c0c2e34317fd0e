#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "AchieveManager.h"
#include "AtomicFile.h"
#include "BoxProbe.h"
#include "ComboEffectManager.h"
#include "ConfigCenter.h"
#include "Debug.h"
#include "FriendListData.h"
#include "LinuxPaths.h"
#include "NoticeManager.h"
#include "GameData.h"
#include "GameHelper.h"
#include "GameSave.h"
#include "GameSocketService.h"
#include "KestrelLoginFlow.h"
#include "KestrelPlatformUtil.h"
#include "LoginNM.h"
#include "LoginRoad.h"
#include "LoginRoadFixture.h"
#include "LumoraLoginFlow.h"
#include "LumoraLoginLinks.h"
#include "MessageBoxUI.h"
#include "NPPortwaySocketService.h"
#include "NPPortwaySocketServiceCallBack.h"
#include "NPSystemInfo.h"
#include "PairlinkModeConfig.h"
#include "PlayerData.h"

using namespace LoginRoadTest;
using Lumora::KestrelPlatformUtil;

namespace {

const std::vector<uint16_t> kFollowUps(std::begin(GameServiceLogin::kFollowUps),
                                       std::end(GameServiceLogin::kFollowUps));

// The commands after the first 100, in order.
std::vector<uint16_t> After100(const std::vector<uint16_t>& commands)
{
    std::vector<uint16_t> after;
    bool seen = false;
    for (uint16_t cmd : commands) {
        if (seen)
            after.push_back(cmd);
        seen = seen || cmd == 100;
    }
    return after;
}

} // namespace

// A login answer may come after the game's login road is gone (the game
// shutting down): the links then find no page and no splash, and ask nothing
// of the missing road; with the game's data gone too, no game is running.
TEST(LoginRoadGone, TheLinksFindNoPageWithoutTheRoad)
{
    ASSERT_EQ(Lumora::LoginRoad::self, nullptr);
    ASSERT_EQ(Lumora::GameData::self, nullptr);
    Lumora::LumoraLoginLinks links;
    EXPECT_EQ(links.GetPage(), nullptr);
    EXPECT_FALSE(links.HasLoginPage());
    EXPECT_FALSE(links.IsInSplash());
    EXPECT_FALSE(links.IsInGame());
}

// Without a player record (before the game made it, after it is gone) the
// links still sign the platform out when a login is given up.
TEST(LoginLinksWithoutAPlayer, GivingUpTheLoginSignsThePlatformOut)
{
    ASSERT_EQ(Lumora::PlayerData::self, nullptr);
    Lumora::KestrelPlatformUtil::DestroyIns();
    Lumora::KestrelPlatformUtil* bridge = Lumora::KestrelPlatformUtil::GetIns();
    bridge->SetOpenId("P1");
    Lumora::LumoraLoginLinks links;
    links.LogoutButWaitConfirm();
    EXPECT_EQ(bridge->GetOpenId(), "");
    Lumora::KestrelPlatformUtil::DestroyIns();
}

// The links' logout is the player record's: a player that exists is
// cleared; without one there is nothing to log out.
TEST(LoginLinksWithoutAPlayer, LogoutClearsOnlyAPlayerThatExists)
{
    ASSERT_EQ(Lumora::PlayerData::self, nullptr);
    const bool hadService = GameSocketService::GetExisting() != nullptr;
    Lumora::LumoraLoginLinks links;
    links.Logout();
    EXPECT_EQ(Lumora::PlayerData::self, nullptr);
    Lumora::PlayerData::Create();
    Lumora::PlayerData::self->SetPlayerID("P1");
    links.Logout();
    EXPECT_EQ(Lumora::PlayerData::self->GetPlayerID(), "");
    Lumora::PlayerData::Destroy();
    Lumora::KestrelPlatformUtil::DestroyIns();
    if (!hadService)
        GameSocketService::DestroyInstance();
}

// Without a socket service the road goes without making one.
TEST(LoginRoadGone, WithoutASocketServiceTheRoadGoesQuietly)
{
    GameSocketService::DestroyInstance();
    ASSERT_EQ(GameSocketService::GetExisting(), nullptr);
    Lumora::LoginRoad::Create();
    Lumora::LoginRoad::Destroy();
    EXPECT_EQ(GameSocketService::GetExisting(), nullptr);
}

// The links' draw (the add-friend notice's chance) falls anywhere below
// its bound; without a bound it is 0.
TEST(LoginLinksDraw, FallsAnywhereBelowItsBound)
{
    Lumora::LumoraLoginLinks links;
    std::set<int> seen;
    for (int i = 0; i < 1000; ++i) {
        const int draw = links.Random(10);
        ASSERT_GE(draw, 0);
        ASSERT_LT(draw, 10);
        seen.insert(draw);
    }
    EXPECT_EQ(seen.size(), 10u);
    EXPECT_EQ(links.Random(0), 0);
    EXPECT_EQ(links.Random(-3), 0);
}

// The login manager goes after the road, so the road unhooks it from the
// socket service when it goes; another listener of the service stays.
TEST_F(LoginRoadFixture, TheRoadGoingUnhooksOnlyTheLoginManager)
{
    struct Listener : NPPortwaySocketServiceCallBack
    {
        void OnAuthSuccess() override {}
        void OnAuthFailed(int) override {}
        void DoUpdateSig() override {}
    } other;
    ASSERT_NE(Lumora::LoginNM::self, nullptr);
    GameSocketService* service = GameSocketService::GetInstance();
    const struct
    {
        NPPortwaySocketServiceCallBack* hooked;
        NPPortwaySocketServiceCallBack* left;
    } cases[] = {
        {Lumora::LoginNM::self, nullptr},
        {&other, &other},
    };
    for (const auto& c : cases) {
        if (Lumora::LoginRoad::self == nullptr)
            Lumora::LoginRoad::Create();
        service->SetCallBack(c.hooked);
        Lumora::LoginRoad::Destroy();
        EXPECT_EQ(service->GetCallBack(), c.left);
    }
    service->SetCallBack(nullptr);
    Lumora::LoginRoad::Create();
}

TEST_F(LoginRoadFixture, MessagingLoginCarriesBridgeTokensAndFillsTheStores)
{
    ASSERT_TRUE(Lumora::LoginRoad::self->LoginPlatform(kPlatformMivo));
    ASSERT_TRUE(Pump([&] { return page.Saw("GotoSplash 1"); })) << "the login did not reach the page";
    ASSERT_TRUE(Pump([&] { return After100(Commands()).size() >= kFollowUps.size(); }));

    FakeGameServer::Request login;
    ASSERT_TRUE(server.WaitForRequest(120, &login, 0));
    const CSProto::GSOpenAuth& sent = login.body->stAccountLoginReq.stOpenAuth;
    // The local peer's account has an access token and no pay token.
    const std::string access(reinterpret_cast<const char*>(sent.stToken1.abToken), size_t(sent.stToken1.iTokenLen));
    EXPECT_FALSE(access.empty());
    EXPECT_EQ(sent.stToken3.iTokenLen, 0);
    EXPECT_EQ(sent.stToken2.iTokenLen, 0);
    EXPECT_EQ(sent.stToken4.iTokenLen, 0);

    EXPECT_EQ(After100(Commands()), kFollowUps) << "follow-ups in order after entering the game";
    EXPECT_EQ(page.calls.front(), "ShowLoading");
    EXPECT_EQ(page.calls.back(), "GotoSplash 1");

    KestrelPlatformUtil& bridge = *KestrelPlatformUtil::GetIns();
    EXPECT_EQ(bridge.GetOpenId(), kServerOpenId) << "the 121 header's open id is adopted";
    EXPECT_EQ(bridge.GetTokenValue(Lumora::kTokenSlotAccess), "srv-access");
    EXPECT_EQ(bridge.GetTokenValue(Lumora::kTokenSlotMivoPay), "srv-pay");

    Lumora::PlayerData& player = *Lumora::PlayerData::self;
    EXPECT_TRUE(player.IsLogin());
    EXPECT_EQ(player.GetPlayerName(), "Ada");
    // The balance follow-up is the player data's own query, whose reply
    // sets the diamonds the shop shows.
    FakeGameServer::Request balance;
    ASSERT_TRUE(server.WaitForRequest(Lumora::PlayerData::CMD_BALANCE_QUERY, &balance, 0));
    ASSERT_TRUE(balance.body);
    EXPECT_STREQ(balance.body->stBalanceQueryReq.szText1, "sss");
    EXPECT_STREQ(balance.body->stBalanceQueryReq.szText3, "1");
    EXPECT_EQ(player.GetHeartMax(), 7);
    EXPECT_EQ(Lumora::GameData::self->GetLoginRewardDay(), 3) << "present flag, then the day";
    EXPECT_TRUE(Lumora::GameData::self->IsRankSerail());
    EXPECT_EQ(GameSocketService::GetInstance()->GetHeartBeatInterval(), 25.0f);
    EXPECT_TRUE(Lumora::RateManager::self->IsShopRateEnable());
    EXPECT_EQ(Lumora::RateManager::self->GetRewardHeartNum(), 3);
    EXPECT_EQ(Lumora::RateManager::self->GetRewardCoinNum(), 40);
    const Lumora::AchieveTopData* holder = Lumora::AchieveManager::self->GetAchieveTopData(2, 5);
    ASSERT_NE(holder, nullptr) << "the player holds every achievement after the login";
    EXPECT_EQ(holder->playerId, kPlayerId);
    const Lumora::FriendListData::FriendInfo* own = Lumora::FriendListData::self->GetFriendInfo(kPlayerId);
    ASSERT_NE(own, nullptr) << "the own row is in the friend list";
    EXPECT_TRUE(own->isSelf);
    EXPECT_EQ(own->base.name, "Ada");
    EXPECT_EQ(::access(LinuxPaths::Join(LinuxPaths::UserDir(), "Documents/P-ADA.msg").c_str(), F_OK), 0)
        << "the paper file of the player is made at the login";
    EXPECT_EQ(Lumora::ConfigCenter::self->GetShareConfig()->GetCount(), 4u) << "the bundle's share rows";
    // The stores asked for their lists and took the (empty) answers.
    // (The replies may come in any order.)
    ASSERT_TRUE(Pump([] {
        return Lumora::GameData::self->IsMailListReceived() && Lumora::NoticeManager::self->GetRequestID() == 0u;
    }));
    EXPECT_FALSE(Lumora::GameData::self->IsHeartDataGetFailed());
    EXPECT_FALSE(Lumora::NoticeManager::self->IsGetDataFailed());
    EXPECT_EQ(Lumora::LoginNM::self->GetAutoLoginFailures(), 0);
    EXPECT_NE(m_pWatcher->events.end(),
              std::find(m_pWatcher->events.begin(), m_pWatcher->events.end(), std::make_pair(10, 46)))
        << "the entered-game event reached the entities";
}

TEST_F(LoginRoadFixture, RefusedLoginTokenShowsTheServerTextAndSendsNoEnterGame)
{
    server.SetScript(120, [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
        reply.body->stAccountLoginRes.nResult = 45;
        std::strcpy(reply.body->stAccountLoginRes.szMessage, "closed for repairs");
    });
    ASSERT_TRUE(Lumora::LoginRoad::self->LoginPlatform(kPlatformMivo));
    ASSERT_TRUE(Pump([&] { return page.calls.size() >= 2; }));
    Pump([] { return false; }, 100);

    EXPECT_EQ(page.calls, (std::vector<std::string>{"ShowLoading", "SetLoginFailed 45 closed for repairs"}));
    EXPECT_EQ(Count(100), 0);
    EXPECT_EQ(KestrelPlatformUtil::GetIns()->GetPlatform(), 0) << "the platform is logged out";
    EXPECT_FALSE(Lumora::PlayerData::self->IsLogin());
}

TEST_F(LoginRoadFixture, RefusedEnterGameReachesThePage)
{
    server.SetScript(100, [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
        reply.body->stEnterGameRes.nResult = 27;
    });
    ASSERT_TRUE(Lumora::LoginRoad::self->LoginPlatform(kPlatformMivo));
    ASSERT_TRUE(Pump([&] { return page.calls.size() >= 2; }));
    EXPECT_EQ(page.calls.back(), "SetEnterGameFailed 27");
    EXPECT_EQ(Count(182), 0);
}

// The connection lost while entering the game reaches the page as its
// result 1.
TEST_F(LoginRoadFixture, EnterGameCutOffReachesThePageAsResultOne)
{
    server.CloseOnRequest(100);
    ASSERT_TRUE(Lumora::LoginRoad::self->LoginPlatform(kPlatformMivo));
    ASSERT_TRUE(Pump([&] { return page.Saw("SetEnterGameFailed 1"); })) << ::testing::PrintToString(page.calls);
}

// An access token longer than the request layer's ticket is refused before
// anything is sent: the platform logs out and the page hears result 1. One
// that fills the ticket exactly goes out.
TEST_F(LoginRoadFixture, AnAccessTokenPastTheTicketIsRefusedWithResultOne)
{
    KestrelPlatformUtil& bridge = *KestrelPlatformUtil::GetIns();
    bridge.SetToken(Lumora::kTokenSlotAccess, std::string(NPPortwaySocketService::MAX_TICKET_SIZE + 1, 'a'), 100);
    LoginRet ret;
    ret.open_id = "P-ADA";
    Lumora::KestrelLoginFlow::Get().PlatformLoginSuccess(ret);
    EXPECT_EQ(page.calls, std::vector<std::string>{"SetLoginFailed 1 (null)"});
    Pump([] { return false; }, 50);
    EXPECT_EQ(server.ConnectionCount(), 0);

    page.calls.clear();
    bridge.SetToken(Lumora::kTokenSlotAccess, std::string(NPPortwaySocketService::MAX_TICKET_SIZE, 'a'), 100);
    Lumora::KestrelLoginFlow::Get().PlatformLoginSuccess(ret);
    EXPECT_EQ(page.calls, std::vector<std::string>{"ShowLoading"}) << "a token that fills the ticket is sent";
}

TEST_F(LoginRoadFixture, PlatformWithoutServerEntryStartsNothing)
{
    Lumora::ServerListDB::self->ParseServerList("name,group\nheader\n");
    EXPECT_FALSE(Lumora::LoginRoad::self->LoginPlatform(kPlatformMivo));
    Pump([] { return false; }, 50);
    EXPECT_EQ(server.ConnectionCount(), 0);
    EXPECT_TRUE(page.calls.empty());
}

TEST_F(LoginRoadFixture, PlatformLoginFailureShowsItsTextUnlessThePlayerCancelled)
{
    const struct
    {
        int flag;
        int text; // 0: no box
    } cases[] = {{kFlagMivoCancelled, 0}, {kFlagTesselRefused, 0},  {kFlagTesselDenied, 0},
                 {kFlagMivoFailed, 92},   {kFlagMivoNoNetwork, 93}, {12345, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag);
        BoxProbe::CloseAll();
        page.calls.clear();
        LoginRet ret;
        ret.flag = c.flag;
        Lumora::KestrelLoginFlow::Get().PlatformLoginFailed(ret);
        EXPECT_EQ(page.calls, std::vector<std::string>{"ShowInitLayout"});
        if (c.text == 0) {
            EXPECT_TRUE(BoxProbe::Open().empty());
            continue;
        }
        ASSERT_EQ(BoxProbe::Open().size(), 1u);
        const int text = c.text > 0 ? c.text : 0; // an unknown flag shows text 0
        EXPECT_EQ(BoxProbe::Text(BoxProbe::Only()), Lumora::GetTranslation(text));
        EXPECT_EQ(BoxProbe::Buttons(BoxProbe::Only()), 1);
    }
}

TEST_F(LoginRoadFixture, FifthPagelessFailureAsksToLogInAgainOnlyOutsideAGame)
{
    Lumora::LoginRoad::self->SetPage(nullptr);
    for (bool inGame : {false, true}) {
        SCOPED_TRACE(inGame);
        BoxProbe::CloseAll();
        Lumora::GameData::self->SetInGame(inGame);
        Lumora::PlayerData::self->SetLogin(true);
        GameLoginLinks& links = GameLoginLinks::Get();
        for (int failure = 1; failure < Lumora::LoginNM::MAX_AUTO_LOGIN_FAILURES; ++failure)
            EXPECT_TRUE(links.AutoLoginResult(false, false)) << failure;
        Debug::SetCapture(true);
        EXPECT_FALSE(links.AutoLoginResult(false, false));
        const std::string logged = Debug::TakeCaptured();
        Debug::SetCapture(false);
        EXPECT_EQ(Lumora::LoginNM::self->GetAutoLoginFailures(), 0);
        if (inGame) {
            EXPECT_TRUE(BoxProbe::Open().empty());
            EXPECT_TRUE(Lumora::PlayerData::self->IsLogin());
            continue;
        }
        ASSERT_EQ(BoxProbe::Open().size(), 1u);
        EXPECT_EQ(BoxProbe::Title(BoxProbe::Only()), Lumora::GetTranslation(Lumora::LoginNM::TEXT_RELOGIN_TITLE));
        EXPECT_EQ(BoxProbe::Text(BoxProbe::Only()), Lumora::GetTranslation(Lumora::LoginNM::TEXT_RELOGIN_FAILED));
        // The failure goes to the log's warnings too, as the box tells it.
        EXPECT_NE(logged.find(Lumora::GetTranslation(Lumora::LoginNM::TEXT_RELOGIN_TITLE) + ": " +
                              Lumora::GetTranslation(Lumora::LoginNM::TEXT_RELOGIN_FAILED)),
                  std::string::npos)
            << logged;
        EXPECT_FALSE(Lumora::PlayerData::self->IsLogin()) << "online flag cleared before the confirmation";
        // Confirming the box logs the player out: his record is gone.
        Lumora::PlayerData::self->SetPlayerID("P7");
        ASSERT_TRUE(BoxProbe::Press(Lumora::MessageBoxUI::RESULT_CONFIRM));
        EXPECT_EQ(Lumora::PlayerData::self->GetPlayerID(), "");
    }
}

// The box telling that logging in again failed, opened while the login
// network manager is gone (the game shutting down), closes on its button
// and logs nobody out.
TEST_F(LoginRoadFixture, ReloginFailedBoxOpenedWithoutTheNetworkManagerOnlyCloses)
{
    Lumora::LoginNM::Destroy();
    Lumora::PlayerData::self->SetPlayerID("P7");
    Lumora::LumoraLoginLinks links;
    links.ShowReloginFailed(Lumora::LoginNM::TEXT_RELOGIN_TITLE, Lumora::LoginNM::TEXT_RELOGIN_FAILED);
    ASSERT_EQ(BoxProbe::Open().size(), 1u);
    EXPECT_TRUE(BoxProbe::Press(Lumora::MessageBoxUI::RESULT_CONFIRM));
    EXPECT_TRUE(BoxProbe::Open().empty());
    EXPECT_EQ(Lumora::PlayerData::self->GetPlayerID(), "P7");
    Lumora::LoginNM::Create();
}

TEST_F(LoginRoadFixture, WakeupFromAnotherPlayerLogsOutWhileOffline)
{
    LoginRet record;
    record.platform = kPlatformMivo;
    record.open_id = "me";
    ASSERT_EQ(1, LumoraAuthRecord::SaveLoginRecord(record));
    const struct
    {
        int platform;
        const char* openId;
        bool logsOut;
    } cases[] = {{kPlatformMivo, "", false},
                 {kPlatformMivo, "me", false},
                 {kPlatformMivo, "other", true},
                 {kPlatformTessel, "", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.platform) + " " + c.openId);
        KestrelPlatformUtil::GetIns()->ApplyLogin(record);
        WakeupRet wakeup;
        wakeup.platform = c.platform;
        wakeup.open_id = c.openId;
        Lumora::KestrelLoginFlow::Get().PlatformWakeup(wakeup);
        EXPECT_EQ(KestrelPlatformUtil::GetIns()->GetPlatform() == 0, c.logsOut);
        EXPECT_TRUE(BoxProbe::Open().empty());
        if (c.logsOut)
            ASSERT_EQ(1, LumoraAuthRecord::SaveLoginRecord(record));
    }
}

TEST_F(LoginRoadFixture, LoginAfterACrashClearsItsMark)
{
    Lumora::GameSave::self->SetInt(Lumora::LumoraLoginLinks::SAVE_KEY_CRASHED, 1);
    GameLoginLinks::Get().AfterFollowUps();
    EXPECT_EQ(Lumora::GameSave::self->GetInt(Lumora::LumoraLoginLinks::SAVE_KEY_CRASHED, -1), 0);
}

// A store that is gone takes no follow-up: the service then sends the
// zeroed request itself.
TEST_F(LoginRoadFixture, AFollowUpWhoseStoreIsGoneIsLeftToTheService)
{
    GameLoginLinks& links = GameLoginLinks::Get();
    Lumora::FriendListData::Destroy();
    EXPECT_FALSE(links.RequestFollowUp(Lumora::FriendListData::CMD_SHARE_STATUS));
    Lumora::FriendListData::Create();
    Lumora::NoticeManager::Destroy();
    EXPECT_FALSE(links.RequestFollowUp(Lumora::NoticeManager::CMD_NOTICE_LIST));
    Lumora::NoticeManager::Create();
    Lumora::PlayerData::Destroy();
    EXPECT_FALSE(links.RequestFollowUp(Lumora::PlayerData::CMD_BALANCE_QUERY));
    Lumora::PlayerData::Create();
}

// The login request's device facts carry the screen's size as the system
// reports it; a size below zero goes out as 0.
TEST_F(LoginRoadFixture, DeviceFactsCarryTheScreenSize)
{
    const int width = NPSystemInfo::GetScreenWidth();
    const int height = NPSystemInfo::GetScreenHeight();
    const struct
    {
        int width, height;
        uint16_t sentWidth, sentHeight;
    } cases[] = {{1280, 720, 1280, 720}, {720, 1280, 720, 1280}, {-1, -2, 0, 0}};
    for (const auto& c : cases) {
        NPSystemInfo::SetScreenSize(c.width, c.height);
        const GameDeviceFacts facts = GameLoginLinks::Get().GetDeviceFacts();
        EXPECT_EQ(facts.screenWidth, c.sentWidth) << c.width;
        EXPECT_EQ(facts.screenHeight, c.sentHeight) << c.height;
    }
    NPSystemInfo::SetScreenSize(width, height);
}

TEST_F(LoginRoadFixture, WakeupWhileOnlineTellsTheServerAndAsksAboutTheOtherPlatform)
{
    ASSERT_TRUE(Lumora::LoginRoad::self->LoginPlatform(kPlatformMivo));
    ASSERT_TRUE(Pump([&] { return page.Saw("GotoSplash 1"); }));
    BoxProbe::CloseAll();

    WakeupRet wakeup;
    wakeup.platform = kPlatformTessel;
    Lumora::KestrelLoginFlow::Get().PlatformWakeup(wakeup);
    FakeGameServer::Request startType;
    ASSERT_TRUE(server.WaitForRequest(Lumora::LumoraLoginFlow::CMD_GAME_START_TYPE, &startType));
    EXPECT_EQ(startType.body->stGameStartTypeReq.value, 0) << "woken by the chat app";
    ASSERT_EQ(BoxProbe::Open().size(), 1u);
    // The texts by their rows' keys: the box must name the platform the
    // player is signed in with.
    EXPECT_EQ(BoxProbe::Title(BoxProbe::Only()), Lumora::GetTranslation(std::string("wakeup_title")));
    EXPECT_EQ(BoxProbe::Text(BoxProbe::Only()), Lumora::GetTranslation(std::string("wakeup_platform_mivo")));
    EXPECT_FALSE(BoxProbe::Text(BoxProbe::Only()).empty()) << "the language table is loaded";
    EXPECT_EQ(KestrelPlatformUtil::GetIns()->GetPlatform(), kPlatformMivo) << "an online player stays logged in";
}

TEST_F(LoginRoadFixture, PagelessLoginCutOffRetriesOnNewConnectionsThenAsksToLogInAgain)
{
    Lumora::LoginRoad::self->SetPage(nullptr);
    server.CloseOnRequest(120);
    GameSocketService* service = GameSocketService::GetInstance();
    service->SetHostInfoVec({NPHostInfo("127.0.0.1", server.Port(), 5)});
    service->StartLogin();
    ASSERT_TRUE(Pump([] { return !BoxProbe::Open().empty(); }, 10000)) << "the retries never ended";
    Pump([] { return false; }, 100);

    EXPECT_EQ(Count(120), Lumora::LoginNM::MAX_AUTO_LOGIN_FAILURES) << "one try and four retries";
    EXPECT_EQ(server.ConnectionCount(), Lumora::LoginNM::MAX_AUTO_LOGIN_FAILURES) << "each on a connection of its own";
    EXPECT_EQ(Count(100), 0);
    ASSERT_EQ(BoxProbe::Open().size(), 1u);
    EXPECT_EQ(BoxProbe::Text(BoxProbe::Only()), Lumora::GetTranslation(Lumora::LoginNM::TEXT_RELOGIN_FAILED));
}

// What the server's client configuration tells the stores reaches them
// through the game's own answers: its customer mode is kept in the
// last-login file for the next start (the login page's guest button follows
// it), and its dump switch writes the game data's buffered output, the
// login's device lines among them. The avatar sizes follow the network the
// connection came up on.
TEST_F(LoginRoadFixture, TheServersCustomerModeAndDumpReachTheSaveFileAndTheDebugOutput)
{
    Lumora::PairlinkModeConfig::ResetDynamicGameplayData();
    EXPECT_EQ(Lumora::GetUrl("http://pics/7", false, false), "http://pics/7/40") << "not yet connected";
    for (uint8_t mode : {uint8_t(0), uint8_t(3)}) {
        SCOPED_TRACE(int(mode));
        server.SetScript(100, [mode](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
            CSProto::EnterGameRes& res = reply.body->stEnterGameRes;
            res.chHasData = 1;
            std::strcpy(res.stStaticPlayer.szPlayerID, kPlayerId);
            res.stConfig.bValue7 = mode;
            res.stConfig.bValue10 = 1; // the dump switch
        });
        const size_t before = server.Requests().size();
        if (mode != 0)
            GameSocketService::GetInstance()->StartLogin();
        else
            ASSERT_TRUE(Lumora::LoginRoad::self->LoginPlatform(kPlatformMivo));
        ASSERT_TRUE(Pump([&] {
            for (size_t i = before; i < server.Requests().size(); ++i)
                if (server.Requests()[i].head.wCmd == 100)
                    return Lumora::PlayerData::self->GetPlayerID() == kPlayerId;
            return false;
        }));
        ASSERT_TRUE(Pump([&] { return Lumora::GameSave::self->IsCustomerModeShow() == (mode != 0); }))
            << "the save file kept the server's customer mode";
        std::string lastLogin;
        ASSERT_TRUE(
            AtomicFile::Read(LinuxPaths::Join(LinuxPaths::UserDir(), "Documents/LastLoginInfo.dat"), lastLogin, 64));
        ASSERT_EQ(lastLogin.size(), 36u);
        EXPECT_EQ(lastLogin.substr(0, std::strlen(kPlayerId)), kPlayerId);
        EXPECT_EQ(static_cast<unsigned char>(lastLogin[32]), mode) << "the mode, least significant byte first";

        ASSERT_FALSE(Lumora::g_outputFileName.empty()) << "the dump switch wrote no file";
        std::string dump;
        ASSERT_TRUE(AtomicFile::Read(Lumora::g_outputFileName, dump, 1 << 20));
        EXPECT_NE(dump.find("accountLogin.stCltPlatform.wPlatform"), std::string::npos)
            << "the login's device lines, buffered by the game data, are in the dump: " << dump;
        EXPECT_TRUE(Lumora::GameData::self->GetOutputFileInfo().empty()) << "the buffer was taken";
    }
    // The messaging app's platform, on Wi-Fi (the fixture's network).
    EXPECT_EQ(Lumora::GetUrl("http://pics/7", false, false), "http://pics/7/100");
    EXPECT_EQ(Lumora::GetUrl("http://pics/7", true, false), "http://pics/7/140");
    // The chat app's platform, once the bridge applies its login.
    LoginRet tessel;
    tessel.platform = kPlatformTessel;
    tessel.open_id = "chat";
    KestrelPlatformUtil::GetIns()->ApplyLogin(tessel);
    EXPECT_EQ(Lumora::GetUrl("http://pics/7", false, false), "http://pics/7/132");
}
