/*
 * Drives GameSocketService against a fake server on the loopback address and checks its login,
 * heartbeat, retry and give-up behaviour. A login sends command 120, then 100, then a fixed row of
 * follow-ups. Tests script the server's answers, pump the sockets until a condition holds, and
 * read the outcome from the requests the server saw and from RecordingLinks, which plays the
 * game's side. The links are found through a global installation, not passed in, so their lifetime
 * decides whether the service has tokens, a page or a retry rule to ask. The forced network type
 * and the socket manager are shared and must be put back.
 */
#include "FakeGameServer.h"
#include "GameLoginLinks.h"
#include "GameSocketService.h"
#include "LoginLinksDouble.h"
#include "LoopbackListener.h"
#include "NPNetWorkUtils.h"
#include "NPSocketManager.h"
#include "NetworkState.h"
#include "SocketPump.h"
#include "gs_client_proto.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Reads by the stored length and not up to a NUL, so an entry with length 0 gives an empty text.
std::string EntryText(const CSProto::GSOpenToken& entry)
{
    return std::string(reinterpret_cast<const char*>(entry.abToken), size_t(entry.iTokenLen));
}

// The text must fit abToken. No NUL is written; iTokenLen alone marks the end.
void SetEntry(CSProto::GSOpenToken& entry, const std::string& text, uint64_t expiry)
{
    std::memcpy(entry.abToken, text.data(), text.size());
    entry.iTokenLen = int32_t(text.size());
    entry.ullExpireTime = expiry;
}

// The bridge, the page, the retry rule and the stores, as recordings;
// installed while it lives.
class RecordingLinks : public LoginLinksDouble
{
public:
    int platform = 2;
    // Keyed by slot: 1 holds the chat app's code, 2 its long-lived token, 3 the access token and 4
    // the messaging app's pay token.
    std::map<int, GameToken> tokens;
    std::string openId = "P1";
    std::string version = "1.2.3.4";
    GameDeviceFacts facts;
    uint16_t channel = 0;
    uint16_t language = 0;
    bool page = false;
    bool splash = false;
    bool online = false;
    // Answers of the retry rule for failures without a server result.
    std::vector<bool> retries;

    std::vector<std::pair<int, std::string>> loginFailed;
    std::vector<int> enterFailed;
    // Pairs of success and serverResult: {false, true} is a refusal the server answered, {false,
    // false} a lost or refused connection, {true, false} a finished login.
    std::vector<std::pair<bool, bool>> autoLogin;
    int platformLogouts = 0;
    int enteredGames = 0;
    int preloadings = 0;
    std::map<std::string, std::string> outputInfo;

    int GetPlatform() const override { return platform; }
    GameToken GetToken(int slot) const override
    {
        // Looks up with find, so asking for an empty slot returns a default token without adding
        // the slot; tests can then check that a slot was never set.
        auto it = tokens.find(slot);
        return it == tokens.end() ? GameToken() : it->second;
    }
    void SetToken(int slot, const std::string& value, uint32_t expiry) override { tokens[slot] = {value, expiry}; }
    std::string GetOpenId() const override { return openId; }
    void SetOpenId(const std::string& id) override { openId = id; }
    void LogoutPlatform() override { ++platformLogouts; }
    uint16_t GetChannelID() const override { return channel; }
    GameDeviceFacts GetDeviceFacts() const override { return facts; }
    std::string GetGameVersion() const override { return version; }
    uint16_t GetLanguage() const override { return language; }
    void AddOutputFileInfo(const std::string& key, const std::string& value) override { outputInfo[key] = value; }
    bool HasLoginPage() const override { return page; }
    bool IsInSplash() const override { return splash; }
    void StartPreloading() override { ++preloadings; }
    void SetLoginFailed(int result, const char* text) override
    {
        loginFailed.emplace_back(result, text != nullptr ? text : "");
    }
    void SetEnterGameFailed(int result) override { enterFailed.push_back(result); }
    // Records each call, but takes an answer from retries only for a failure without a server
    // result. Each answer is used once and an empty list means no, so retrying ends: with {true,
    // false} the first lost login is tried again and the second is not.
    bool AutoLoginResult(bool success, bool serverResult) override
    {
        autoLogin.emplace_back(success, serverResult);
        if (success || serverResult || retries.empty())
            return false;
        bool again = retries.front();
        retries.erase(retries.begin());
        return again;
    }
    void SetOnline(bool on) override { online = on; }
    bool IsOnline() const override { return online; }
    void OnEnterGame(const CSProto::EnterGameRes&) override { ++enteredGames; }
};

class GameSocketServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Forced so that the tests do not depend on the machine's own network, and so that the
        // byte counters have a known network to count under.
        NetworkState::ForceType(NETWORK_WIFI);
        ASSERT_TRUE(server.Start());
        service = std::make_unique<GameSocketService>();
        service->SetHostInfoVec({NPHostInfo("127.0.0.1", server.Port(), 5)});
    }
    void TearDown() override
    {
        // The service is destroyed before the socket manager is shut down. Tests without this
        // fixture that open connections keep the same order by building their service in an inner
        // scope.
        service.reset();
        NPSocketManager::ShutDown();
        NetworkState::Reset();
    }

    // The server accepts both login steps; the configuration's heartbeat
    // byte is heartBeat.
    void ScriptLogin(uint8_t heartBeat = 30)
    {
        server.SetScript(120, [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
            CSProto::AccountLoginRes& res = reply.body->stAccountLoginRes;
            res.nResult = 0;
            SetEntry(res.stOpenAuth.stToken1, "ACCESS", 100);
            SetEntry(res.stOpenAuth.stToken3, "PAY", 200);
            // The open id is put in the reply's header, not in its body; the service has to adopt
            // it from there.
            reply.openId = "SERVERID";
        });
        // The script runs after ScriptLogin has returned, so heartBeat is captured by value.
        server.SetScript(100, [heartBeat](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
            CSProto::EnterGameRes& res = reply.body->stEnterGameRes;
            res.nResult = 0;
            res.chHasData = 1;
            res.stConfig.bHeartBeatTime = heartBeat;
        });
    }

    // More than a check: it pumps the sockets, so it also carries the login forward. It is false
    // if the state is not reached before PumpUntil gives up.
    bool LoggedIn()
    {
        return PumpUntil([this] { return service->GetLoginState() == NPSocketService::LOGIN_AUTHENTICATED; });
    }

    // Counts over every connection the server has had, so a test that logs in more than once has
    // to compare with an earlier count.
    size_t Count(uint16_t cmd) const
    {
        auto cmds = Commands();
        return size_t(std::count(cmds.begin(), cmds.end(), cmd));
    }

    std::vector<uint16_t> Commands() const
    {
        std::vector<uint16_t> cmds;
        for (const auto& request : server.Requests())
            cmds.push_back(request.head.wCmd);
        return cmds;
    }

    FakeGameServer server;
    // As a member it is installed before SetUp builds the service. A test that makes its own
    // RecordingLinks puts that one in charge while it lives.
    RecordingLinks links;
    std::unique_ptr<GameSocketService> service;
};

} // namespace

TEST(GameSocketServiceToken, FillsTheEntriesOfThePlatform)
{
    // The messaging app sends slot 3 in entry 1 and slot 4 in entry 3, and leaves the chat code
    // out. The chat app sends its code in entry 4 only while it has no long-lived token: with LONG
    // in slot 2, entry 2 is filled and entry 4 stays empty. Its access token is not sent.
    struct Case
    {
        const char* name;
        int platform;
        std::map<int, GameToken> tokens;
        const char* token1;
        const char* token2;
        const char* token3;
        const char* token4;
    } cases[] = {
        {"messaging app", 2, {{3, {"ACC", 7}}, {4, {"PAY", 8}}, {1, {"CODE", 0}}}, "ACC", "", "PAY", ""},
        {"chat app without long-lived token", 1, {{1, {"CODE", 9}}, {3, {"ACC", 7}}}, "", "", "", "CODE"},
        {"chat app with long-lived token", 1, {{1, {"CODE", 9}}, {2, {"LONG", 5}}}, "", "LONG", "", ""},
    };
    for (const Case& c : cases) {
        RecordingLinks links;
        links.platform = c.platform;
        links.tokens = c.tokens;
        GameSocketService service;
        auto request = std::make_unique<CSProto::AccountLoginReq>();
        service.FillLoginToken(*request);
        const CSProto::GSOpenAuth& auth = request->stOpenAuth;
        EXPECT_EQ(c.token1, EntryText(auth.stToken1)) << c.name;
        EXPECT_EQ(c.token2, EntryText(auth.stToken2)) << c.name;
        EXPECT_EQ(c.token3, EntryText(auth.stToken3)) << c.name;
        EXPECT_EQ(c.token4, EntryText(auth.stToken4)) << c.name;
        if (std::string(c.token2).empty())
            EXPECT_EQ(0u, auth.stToken2.ullExpireTime) << c.name << ": an unused entry stays zero";
    }
}

TEST(GameSocketServiceToken, VersionAndDeviceTexts)
{
    RecordingLinks links;
    // The bar must not reach the server: it is replaced by an underscore, in the request and in
    // the output info alike.
    links.facts.hardware = "box|one";
    links.facts.network = std::string(100, 'n');
    // Does not fit the 16-bit field, so only the low half 0x2345 is sent; that is the 9029
    // expected in the output info below.
    links.facts.memory = 0x12345;
    links.facts.screenWidth = 1280;
    links.facts.screenHeight = 720;
    links.channel = 1203;
    links.language = 3;
    GameSocketService service;
    auto request = std::make_unique<CSProto::AccountLoginReq>();
    service.FillLoginToken(*request);

    EXPECT_EQ(0x01020304u, request->dwClientVersion);
    EXPECT_STREQ("box_one", request->stCltPlatform.szSystemHardware);
    // strnlen stops at the field's 64 bytes, so a lost NUL would show as 64 and not as a read past
    // the field.
    EXPECT_EQ(63u, strnlen(request->stCltPlatform.szNetwork, 64)) << "cut to the field, NUL kept";
    EXPECT_EQ(0x2345, request->stCltPlatform.wMemory);
    EXPECT_EQ(1280, request->stCltPlatform.wScreenWidth);
    EXPECT_EQ(720, request->stCltPlatform.wScreenHeight);
    EXPECT_EQ(1203, request->stCltPlatform.wChannelID) << "the channel the bridge names";
    EXPECT_EQ(3, request->wLanguage) << "the language the game shows";
    EXPECT_EQ("box_one", links.outputInfo["accountLogin.stCltPlatform.szSystemHardware"]);
    EXPECT_EQ("9029", links.outputInfo["accountLogin.stCltPlatform.wMemory"]);
    EXPECT_EQ("0", links.outputInfo["accountLogin.stCltPlatform.wPlatform"]);
}

// Without the game's links (a tool, a store's test) the request names no
// platform, channel, version or device.
TEST(GameSocketServiceToken, WithoutTheGamesLinksNothingIsNamed)
{
    // Guards the premise: links left installed by another test would answer for the game and fill
    // these fields.
    ASSERT_EQ(GameLoginLinks::Installed(), nullptr);
    GameSocketService service;
    auto request = std::make_unique<CSProto::AccountLoginReq>();
    service.FillLoginToken(*request);
    EXPECT_EQ(0, request->stCltPlatform.wChannelID);
    EXPECT_EQ(0, request->stCltPlatform.wPlatform);
    EXPECT_EQ(0u, request->dwClientVersion);
    EXPECT_STREQ("", request->stCltPlatform.szSystemHardware);
}

TEST(GameSocketServiceToken, ClientVersionParts)
{
    struct Case
    {
        const char* text;
        uint32_t value;
    } cases[] = {
        {"1.2.3.4", 0x01020304u}, {"10.0.7", 0x0A000700u},    {"", 0u},
        {"2.x.1.1", 0x02000000u}, {"1.256.0.0", 0x01000000u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, GameSocketService::ParseClientVersion(c.text)) << c.text;
}

TEST_F(GameSocketServiceTest, LoginSendsFollowUpsInOrderAfterEnterGame)
{
    ScriptLogin();
    service->StartLogin();
    ASSERT_TRUE(LoggedIn());
    // The state changes before the follow-ups have arrived, so wait for nine requests: the two
    // login steps and the seven after them.
    ASSERT_TRUE(PumpUntil([this] { return Commands().size() >= 9; }));

    EXPECT_EQ((std::vector<uint16_t>{120, 100, 182, 196, 138, 168, 184, 192, 198}), Commands());
    for (const auto& request : server.Requests()) {
        if (request.head.wCmd == 184)
            EXPECT_EQ(0, request.body->stGetNoticeListReq.wReason);
        if (request.head.wCmd == 100)
            EXPECT_EQ(2, request.body->stEnterGameReq.value);
    }
    EXPECT_EQ("SERVERID", links.openId) << "the 121 header's open id is adopted";
    // The last follow-up already carries the adopted id and not the P1 that the links started
    // with.
    EXPECT_STREQ("SERVERID", server.Requests().back().head.szOpenID);
    EXPECT_EQ("ACCESS", links.tokens[3].value);
    EXPECT_EQ(100u, links.tokens[3].expiry);
    EXPECT_EQ("PAY", links.tokens[4].value);
    EXPECT_TRUE(links.online);
    EXPECT_EQ(1, links.enteredGames);
    EXPECT_EQ(30.0f, service->GetHeartBeatInterval());
}

// A chat-app login keeps the long-lived token the server hands back with
// the access token; a pay token is the messaging app's and is not kept.
TEST_F(GameSocketServiceTest, ChatAppLoginKeepsTheLongLivedToken)
{
    ScriptLogin();
    // Replaces the answer to 120 that ScriptLogin set; its answer to 100 stays in force.
    server.SetScript(120, [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
        CSProto::AccountLoginRes& res = reply.body->stAccountLoginRes;
        res.nResult = 0;
        SetEntry(res.stOpenAuth.stToken1, "ACCESS", 100);
        SetEntry(res.stOpenAuth.stToken2, "LONG", 300);
        SetEntry(res.stOpenAuth.stToken3, "PAY", 200);
    });
    links.platform = GAME_PLATFORM_CHAT_APP;
    links.tokens[TOKEN_SLOT_CHAT_CODE] = {"CODE", 0};
    service->StartLogin();
    ASSERT_TRUE(LoggedIn());
    EXPECT_EQ("ACCESS", links.tokens[TOKEN_SLOT_ACCESS].value);
    EXPECT_EQ("LONG", links.tokens[TOKEN_SLOT_CHAT_LONG].value);
    EXPECT_EQ(300u, links.tokens[TOKEN_SLOT_CHAT_LONG].expiry);
    // Uses count because indexing would create the slot and hide whether the service had set it.
    EXPECT_EQ(0u, links.tokens.count(TOKEN_SLOT_MESSAGING_PAY));
}

// Without the game's links no retry rule answers: a login whose connection
// is lost before the token's answer is not tried again.
TEST(GameSocketServiceLogin, WithoutTheGamesLinksALostLoginIsNotRetried)
{
    ASSERT_EQ(GameLoginLinks::Installed(), nullptr);
    NetworkState::ForceType(NETWORK_WIFI);
    FakeGameServer server;
    ASSERT_TRUE(server.Start());
    // The connection closes on the login token, so the login fails without a server result, the
    // kind of failure a retry rule would be asked about.
    server.CloseOnRequest(120);
    {
        GameSocketService service;
        service.SetHostInfoVec({NPHostInfo("127.0.0.1", server.Port(), 5)});
        service.StartLogin();
        EXPECT_TRUE(PumpUntil([&] { return !server.Requests().empty(); })) << "the login token went out";
        // A condition that is never true makes PumpUntil run the sockets for its whole time limit.
        // A wrongly started retry would then show up as a second connection.
        PumpUntil([] { return false; }, 100);
        EXPECT_EQ(1, server.ConnectionCount());
        EXPECT_EQ(NPSocketService::LOGIN_NONE, service.GetLoginState());
    }
    NPSocketManager::ShutDown();
    NetworkState::Reset();
}

TEST_F(GameSocketServiceTest, LoginTokenRefusedFailsOtherWaitersThenTellsThePage)
{
    // With the page up, a refusal goes to SetLoginFailed and logs the platform out; without it the
    // retry rule would be told instead.
    links.page = true;
    server.SetScript(120, [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
        reply.body->stAccountLoginRes.nResult = 27;
        std::strcpy(reply.body->stAccountLoginRes.szMessage, "closed for the night");
    });
    std::vector<int> waiterFailures;
    class Failure : public NPRequestFailureSlot
    {
    public:
        // The slot only borrows the vector, which must still exist whenever Invoke is called.
        explicit Failure(std::vector<int>* out) : m_out(out) {}
        void Invoke(int code, unsigned int) override { m_out->push_back(code); }
        void* GetThis() const override { return m_out; }

    private:
        std::vector<int>* m_out;
    };
    service->StartLogin();
    auto body = std::make_unique<CSProto::GsBody>();
    body->construct(196);
    // Sent while the login is still under way, so this request waits for a login that will be
    // refused.
    service->SendCrsMsg(196, reinterpret_cast<unsigned char*>(body.get()), 3, nullptr,
                        std::make_unique<Failure>(&waiterFailures));

    ASSERT_TRUE(PumpUntil([this] { return !links.loginFailed.empty(); }));
    // Checked without more pumping, so the waiter must already have failed when the page hears. It
    // gets the connection-lost code; the server's 27 and its message go to the page alone.
    EXPECT_EQ((std::vector<int>{NPSocketService::ERROR_CONNECTION_LOST}), waiterFailures);
    EXPECT_EQ(27, links.loginFailed[0].first);
    EXPECT_EQ("closed for the night", links.loginFailed[0].second);
    EXPECT_EQ(1, links.platformLogouts);
    EXPECT_EQ(NPSocketService::LOGIN_NONE, service->GetLoginState());
}

// A refused login token with no login page up (a login the service tried
// on its own) goes to the retry rule as a server's answer; the platform
// stays logged in and no page is told.
TEST_F(GameSocketServiceTest, LoginTokenRefusedWithoutAPageGoesToTheRetryRule)
{
    server.SetScript(120, [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
        reply.body->stAccountLoginRes.nResult = 27;
    });
    service->StartLogin();
    ASSERT_TRUE(PumpUntil([this] { return !links.autoLogin.empty(); }));
    // The second value tells the rule that the server itself answered, which RecordingLinks never
    // answers with a retry.
    EXPECT_EQ((std::vector<std::pair<bool, bool>>{{false, true}}), links.autoLogin);
    EXPECT_TRUE(links.loginFailed.empty());
    EXPECT_EQ(0, links.platformLogouts);
    EXPECT_EQ(NPSocketService::LOGIN_NONE, service->GetLoginState());
}

// The login token sent while the login page shows its splash starts the
// game's preloading; sent with the page's buttons up it leaves that to the
// page, and with no login page up it starts nothing.
TEST_F(GameSocketServiceTest, OnlyATokenSentFromTheSplashStartsThePreloading)
{
    const struct
    {
        bool page;
        bool splash;
        int preloadings;
    } cases[] = {{true, true, 1}, {true, false, 0}, {false, true, 0}, {false, false, 0}};
    for (const auto& c : cases) {
        links.page = c.page;
        links.splash = c.splash;
        links.preloadings = 0;
        // All four cases use the same service and server, and the requests add up, so each case
        // waits for one more 120 than before.
        const size_t sent = Count(120);
        service->StartLogin();
        ASSERT_TRUE(PumpUntil([&] { return Count(120) > sent; }));
        EXPECT_EQ(c.preloadings, links.preloadings) << "page " << c.page << ", splash " << c.splash;
    }
}

TEST_F(GameSocketServiceTest, HeartBeatEveryIntervalNeverBelowTenSeconds)
{
    // The server asks for a beat every 3 seconds; the service raises that to its minimum of 10.
    ScriptLogin(3);
    service->StartLogin();
    ASSERT_TRUE(LoggedIn());
    EXPECT_EQ(10.0f, service->GetHeartBeatInterval());

    // Ten steps of 1.0 add up to exactly 10.0 in a float, and a beat needs more than the interval,
    // so none may go out yet.
    for (int i = 0; i < 10; ++i)
        service->UpdateHeartBeat(1.0f);
    PumpUntil([] { return false; }, 50);
    EXPECT_EQ(0u, Count(122)) << "exactly the interval is not more";

    // Takes the elapsed time to 10.5, past the interval. After this step and the tiny one that
    // follows, exactly one beat must arrive.
    service->UpdateHeartBeat(0.5f);
    service->UpdateHeartBeat(0.016f);
    ASSERT_TRUE(PumpUntil([this] { return Count(122) == 1; }));
    FakeGameServer::Request beat;
    // A wait of zero is enough, because Count has just seen the beat arrive.
    ASSERT_TRUE(server.WaitForRequest(122, &beat, 0));
    EXPECT_EQ(0u, beat.body->stHeartBeatReq.value);
    EXPECT_EQ(4u, CSProto::GsBody::BodySize(122));
}

// The server refuses to enter the game: with the login page up the platform
// logs out and the page hears the result; without it only the retry rule
// hears of a failure the server answered.
TEST_F(GameSocketServiceTest, EnterGameRefusedTellsThePageOrElseTheRetryRule)
{
    ScriptLogin();
    // Only the answer to 100 is replaced. The login token is still accepted, so the refusal hits
    // the second login step.
    server.SetScript(100, [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
        reply.body->stEnterGameRes.nResult = 27;
    });
    for (const bool page : {true, false}) {
        SCOPED_TRACE(page ? "login page" : "no page");
        // Takes over from the fixture's links for this round, so each round starts with empty
        // recordings.
        RecordingLinks told;
        told.page = page;
        GameSocketService refused;
        refused.SetHostInfoVec({NPHostInfo("127.0.0.1", server.Port(), 5)});
        refused.StartLogin();
        // Waits for either report, so a result sent the wrong way is caught by the checks below
        // and does not run into the time limit.
        ASSERT_TRUE(PumpUntil([&] { return !told.enterFailed.empty() || !told.autoLogin.empty(); }));
        if (page) {
            EXPECT_EQ(std::vector<int>{27}, told.enterFailed);
            EXPECT_EQ(1, told.platformLogouts);
            EXPECT_TRUE(told.autoLogin.empty());
        } else {
            EXPECT_TRUE(told.enterFailed.empty());
            EXPECT_EQ(0, told.platformLogouts);
            EXPECT_EQ((std::vector<std::pair<bool, bool>>{{false, true}}), told.autoLogin);
        }
        EXPECT_EQ(0, told.enteredGames);
        EXPECT_EQ(NPSocketService::LOGIN_NONE, refused.GetLoginState());
    }
}

// Without the game's links nobody is online: no heartbeat goes out, so none
// starts a login of its own.
TEST(GameSocketServiceHeartBeat, WithoutTheGamesLinksNoneIsSent)
{
    ASSERT_EQ(GameLoginLinks::Installed(), nullptr);
    NetworkState::ForceType(NETWORK_WIFI);
    FakeGameServer server;
    ASSERT_TRUE(server.Start());
    {
        GameSocketService service;
        service.SetHostInfoVec({NPHostInfo("127.0.0.1", server.Port(), 5)});
        service.UpdateHeartBeat(11.0f);
        service.UpdateHeartBeat(11.0f); // past the ten seconds
        // A sequence of 0 means no login token is in flight. A beat sent without a connection
        // would have started a login, as the next test shows.
        EXPECT_EQ(0u, service.GetLoginTokenSequence());
        EXPECT_EQ(NPSocketService::LOGIN_NONE, service.GetLoginState());
    }
    NPSocketManager::ShutDown();
    NetworkState::Reset();
}

TEST_F(GameSocketServiceTest, HeartBeatAfterLossLogsInAgain)
{
    ScriptLogin();
    service->StartLogin();
    ASSERT_TRUE(LoggedIn());
    server.CloseConnections();
    // The service has to notice the loss first; only when it is logged out does the beat have to
    // open a new connection.
    ASSERT_TRUE(PumpUntil([this] { return service->GetLoginState() == NPSocketService::LOGIN_NONE; }));

    // Asked for while logged out, the beat first causes a complete login and goes out itself only
    // after that.
    service->RequestHeartBeat();
    ASSERT_TRUE(LoggedIn());
    ASSERT_TRUE(PumpUntil([this] { return Count(122) == 1; }));
    FakeGameServer::Request request;
    ASSERT_TRUE(server.WaitForRequest(122, &request, 0));
    // Connections are counted from 1, so the beat must have travelled on the new one.
    EXPECT_EQ(2, request.connection);
    std::vector<uint16_t> second;
    for (const auto& r : server.Requests())
        if (r.connection == 2)
            second.push_back(r.head.wCmd);
    // Three at least: the two login steps and the beat. The steps must come first, since the new
    // connection knows nothing of the old login.
    ASSERT_GE(second.size(), 3u);
    EXPECT_EQ(120, second[0]);
    EXPECT_EQ(100, second[1]);
}

TEST_F(GameSocketServiceTest, PagelessRetryReconnectsBeforeResending)
{
    ScriptLogin();
    // Allows a single retry; a second lost login would get no.
    links.retries = {true};
    // The first enter game loses its connection; the retry must open a new
    // one and log in on it from the start.
    server.SetScript(100, [](const FakeGameServer::Request& request, FakeGameServer::Reply& reply) {
        if (request.connection == 1) {
            reply.send = false;
            return;
        }
        reply.body->stEnterGameRes.nResult = 0;
        reply.body->stEnterGameRes.chHasData = 1;
    });
    service->StartLogin();
    // Closing only after 100 has arrived makes the loss hit the enter-game step and not the login
    // token.
    ASSERT_TRUE(PumpUntil([this] { return Count(100) == 1; }));
    server.CloseConnections();

    ASSERT_TRUE(LoggedIn());
    ASSERT_FALSE(links.autoLogin.empty());
    // The first call reports the loss and uses up the one yes. The last call, checked at the end,
    // reports the login that the retry achieved.
    EXPECT_EQ(std::make_pair(false, false), links.autoLogin.front());
    std::vector<uint16_t> second;
    for (const auto& r : server.Requests())
        if (r.connection == 2)
            second.push_back(r.head.wCmd);
    ASSERT_GE(second.size(), 2u);
    // The lost 100 must not simply be sent again: the second connection starts from the login
    // token.
    EXPECT_EQ(120, second[0]);
    EXPECT_EQ(100, second[1]);
    EXPECT_EQ(std::make_pair(true, false), links.autoLogin.back());
}

TEST_F(GameSocketServiceTest, PagelessFailureNotRetriedWhenTheRuleSaysNo)
{
    ScriptLogin();
    // The links' retries are left empty, so the rule answers no to this lost login.
    server.CloseOnRequest(120);
    service->StartLogin();
    ASSERT_TRUE(PumpUntil([this] { return !links.autoLogin.empty(); }));
    PumpUntil([] { return false; }, 100);
    EXPECT_EQ(1, server.ConnectionCount());
    EXPECT_EQ(NPSocketService::LOGIN_NONE, service->GetLoginState());
}

// Nothing listens at the server's address, so no login token ever goes
// out: the first login's page still hears that the login failed, and a
// page-less re-login counts each refused connection for the retry rule.
TEST_F(GameSocketServiceTest, RefusedConnectionFailsTheLoginStep)
{
    struct Case
    {
        const char* name;
        bool page;
        std::vector<bool> retries;
        size_t ruleCalls; // failures the retry rule hears of
    };
    // With {true, false} the rule hears of two failures, the first refused connection and the one
    // retry it allowed. With the page up it hears of none, because the page is told instead.
    const Case cases[] = {
        {"login page", true, {}, 0},
        {"no page, the rule retries once", false, {true, false}, 2},
        {"no page, the rule gives up", false, {false}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackListener refusing;
        ASSERT_TRUE(refusing.Open(-1));
        RecordingLinks told;
        told.page = c.page;
        told.retries = c.retries;
        GameSocketService refused;
        refused.SetHostInfoVec({NPHostInfo("127.0.0.1", refusing.Port(), 5)});
        refused.StartLogin();
        ASSERT_TRUE(PumpUntil([&] { return c.page ? !told.loginFailed.empty() : told.autoLogin.size() >= c.ruleCalls; }));
        // Leaves time for one more retry or a second report, either of which would break the exact
        // counts below.
        PumpUntil([] { return false; }, 200);
        if (c.page) {
            ASSERT_EQ(1u, told.loginFailed.size());
            // There is no server result to pass on here, so the page gets the code 1.
            EXPECT_EQ(1, told.loginFailed[0].first);
            EXPECT_EQ(1, told.platformLogouts);
        } else {
            EXPECT_TRUE(told.loginFailed.empty());
        }
        ASSERT_EQ(c.ruleCalls, told.autoLogin.size());
        for (const auto& call : told.autoLogin)
            EXPECT_EQ(std::make_pair(false, false), call);
        EXPECT_EQ(NPSocketService::LOGIN_NONE, refused.GetLoginState());
    }
}

// The server goes away while the player is in: the heartbeat's new
// connection is refused, and the retry rule hears of it.
TEST_F(GameSocketServiceTest, HeartBeatAfterTheServerWentAwayReachesTheRetryRule)
{
    ScriptLogin();
    service->StartLogin();
    ASSERT_TRUE(LoggedIn());
    // The successful login has already made one call; the refused connection of the heartbeat must
    // add the second.
    ASSERT_EQ(1u, links.autoLogin.size());
    server.Stop();
    ASSERT_TRUE(PumpUntil([this] { return service->GetLoginState() == NPSocketService::LOGIN_NONE; }));

    service->RequestHeartBeat();
    ASSERT_TRUE(PumpUntil([this] { return links.autoLogin.size() == 2; }));
    EXPECT_EQ(std::make_pair(false, false), links.autoLogin.back());
    EXPECT_TRUE(links.loginFailed.empty());
}

// The player logs out while the service still tries to log in again on its
// own (the server went away): that login is given up, so the login page
// that follows hears of no sign-in the player never tried, and no retry
// starts after it.
TEST_F(GameSocketServiceTest, ALoginTriedOnItsOwnIsGivenUpAtLogout)
{
    ScriptLogin();
    service->StartLogin();
    ASSERT_TRUE(LoggedIn());
    server.Stop();
    ASSERT_TRUE(PumpUntil([this] { return service->GetLoginState() == NPSocketService::LOGIN_NONE; }));
    // Three yeses in stock, so that any failure reaching the rule would really start another
    // login.
    links.retries = {true, true, true};
    const size_t ruleCalls = links.autoLogin.size();

    // Starts the login without pumping, so its refused connection has not been reported yet when
    // the login is given up below.
    service->RequestHeartBeat(); // the game's own login starts
    ASSERT_NE(0u, service->GetLoginTokenSequence()) << "a login is in flight";
    links.page = true; // the player logged out: the login page is up
    // Clears both login sequences at once. Because the page is already up, a failure let through
    // later would land in loginFailed.
    service->AbandonLogin();
    EXPECT_EQ(0u, service->GetLoginTokenSequence());
    EXPECT_EQ(0u, service->GetEnterGameSequence());
    // Gives the refused connection time to come in; by then it must belong to no login.
    PumpUntil([] { return false; }, 300);
    EXPECT_TRUE(links.loginFailed.empty()) << "a sign-in failure the player never tried";
    EXPECT_TRUE(links.enterFailed.empty());
    EXPECT_EQ(ruleCalls, links.autoLogin.size()) << "no retry after the logout";
}

// The same for the first login of a service, whose request is the first
// it sends: given up before its answer, it is withdrawn, so no time-out of
// it reaches the service's listener later and nothing of it stays.
TEST_F(GameSocketServiceTest, AFirstLoginGivenUpIsNeverTimedOutLater)
{
    server.SetAutoReply(false); // the login is never answered
    // The service reads this variable as its clock, so the time-out can be passed without waiting.
    // Both now and failed are declared before the service and outlive the lambdas that refer to
    // them.
    double now = 1000.0;
    std::vector<unsigned int> failed;
    GameSocketService first;
    first.SetHostInfoVec({NPHostInfo("127.0.0.1", server.Port(), 5)});
    first.SetClock([&now] { return now; });
    first.SetErrorListener([&failed](int, const std::vector<unsigned int>& ids) {
        failed.insert(failed.end(), ids.begin(), ids.end());
    });
    links.page = true;
    first.StartLogin();
    // The request has to be really waiting at the server before it is given up; otherwise the test
    // would not show that a sent one is withdrawn.
    ASSERT_TRUE(PumpUntil([this] { return Count(120) == 1; })) << "the login reached the server";
    ASSERT_NE(0u, first.GetLoginTokenSequence());

    first.AbandonLogin();
    // One second past the time-out: a login request still in the list would be expired by the
    // Update below and reported to the listener.
    now += NPSocketService::REQUEST_TIMEOUT + 1.0;
    first.Update(0.016f);
    // The message is built only if the check fails, so front() is never called on an empty vector.
    EXPECT_TRUE(failed.empty()) << "request " << failed.front() << " timed out after it was given up";
    EXPECT_TRUE(links.loginFailed.empty());
    EXPECT_EQ(0u, first.GetRequestCount());
}

// Giving up the service's login withdraws that login's request and nothing
// else: the first request of a service, sent before any login, still waits.
TEST_F(GameSocketServiceTest, GivingUpTheLoginLeavesTheFirstRequestWaiting)
{
    server.SetAutoReply(false);
    GameSocketService first;
    first.SetHostInfoVec({NPHostInfo("127.0.0.1", server.Port(), 5)});
    auto body = std::make_unique<CSProto::GsBody>();
    body->construct(196);
    // The request gets number 1, the first of this service, so withdrawing the login must not take
    // it for the login's own request.
    ASSERT_EQ(1u, first.SendCrsMsg(196, reinterpret_cast<unsigned char*>(body.get()), 3, nullptr, nullptr));
    const size_t before = first.GetRequestCount();
    // Sending may itself have started a login, whose request is then part of the count. With one
    // in flight, a count of 2 before must leave 1; with none, the count must not change.
    const size_t login = first.GetLoginTokenSequence() != 0 ? 1 : 0;
    first.AbandonLogin();
    first.Update(0.016f);
    EXPECT_EQ(first.GetRequestCount(), before - login);
    EXPECT_GE(first.GetRequestCount(), 1u);
}

TEST_F(GameSocketServiceTest, TrafficCountersOnlyForKnownNetworks)
{
    ScriptLogin();
    service->StartLogin();
    ASSERT_TRUE(LoggedIn());
    // SetUp forces Wi-Fi, so the traffic of this login is counted there.
    EXPECT_GT(service->GetTotalSendBytes(GameSocketService::NETWORK_WIFI), 0u);
    EXPECT_GT(service->GetTotalRecvBytes(GameSocketService::NETWORK_WIFI), 0u);
    // Numbers outside the known networks, above and below, read as 0.
    EXPECT_EQ(0u, service->GetTotalSendBytes(5));
    EXPECT_EQ(0u, service->GetTotalRecvBytes(-1));
}
