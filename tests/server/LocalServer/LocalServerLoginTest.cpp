/*
 * Tests logins to a local game server from both ends: one test drives the client's service through
 * a login, a purchase, a game and a server restart, while the others talk to the server with raw
 * packet clients. In the service test, replies come back as callbacks that fill null pointers, and
 * the sockets are pumped until those pointers are set. The raw tests check that an open id stays
 * bound to the token it was registered with, and that a session stays bound to the player who
 * logged in.
 */
#include "CSReplySlot.h"
#include "GameSocketService.h"
#include "LocalServerFixture.h"
#include "LoginLinksDouble.h"
#include "NPNetWorkUtils.h"
#include "NPSocketManager.h"
#include "NetworkState.h"
#include "SocketPump.h"
#include "gs_client_proto.h"

#include <cstring>

using namespace CSProto;

namespace {

using LocalServerLogin = LocalServerFixture;

// A platform-2 login as the messaging-app stand-in gives it: open id and
// access token; the entered game's records kept.
class RecordedLinks : public LoginLinksDouble
{
public:
    std::string openId = "MSG-0001";
    std::string access = "local-access-token";
    bool online = false;
    // Null until the enter-game reply arrives, so it must be checked before the player is read
    // from it.
    std::unique_ptr<EnterGameRes> entered;

    int GetPlatform() const override { return 2; }
    GameToken GetToken(int slot) const override
    {
        return slot == TOKEN_SLOT_ACCESS ? GameToken{access, 0} : GameToken();
    }
    std::string GetOpenId() const override { return openId; }
    void SetOpenId(const std::string& id) override { openId = id; }
    void SetOnline(bool on) override { online = on; }
    bool IsOnline() const override { return online; }
    void OnEnterGame(const EnterGameRes& reply) override { entered = std::make_unique<EnterGameRes>(reply); }
};

// Answers of the requests the test sends through the service.
struct Answers
{
    // Null means not answered yet, which lets one pump condition wait for several replies. The
    // reply slots are given this object's address, so it must outlive the pumping.
    std::unique_ptr<CostGoldOrderRes> spend;
    std::unique_ptr<StartGameRes> start;
    std::unique_ptr<SeasonScoreRes> result;
    void OnSpend(const CostGoldOrderRes& r, unsigned int) { spend = std::make_unique<CostGoldOrderRes>(r); }
    void OnStart(const StartGameRes& r, unsigned int) { start = std::make_unique<StartGameRes>(r); }
    void OnResult(const SeasonScoreRes& r, unsigned int) { result = std::make_unique<SeasonScoreRes>(r); }
};

// One run of the client, from network set-up to shutdown. The forced network type and the socket
// manager are process-wide, so one session has to end before the next begins.
class ServiceSession
{
public:
    explicit ServiceSession(uint16_t port)
    {
        NetworkState::ForceType(NETWORK_WIFI);
        service.SetHostInfoVec({NPHostInfo("127.0.0.1", port, 5)});
    }
    ~ServiceSession()
    {
        service.Close(true);
        NPSocketManager::ShutDown();
        NetworkState::Reset();
    }
    bool LogIn()
    {
        // StartLogin only begins the exchange; the state advances while the sockets are pumped.
        service.StartLogin();
        return PumpUntil([this] { return service.GetLoginState() == NPSocketService::LOGIN_AUTHENTICATED; });
    }

    RecordedLinks links;
    GameSocketService service;
};

} // namespace

TEST_F(LocalServerLogin, AGameThroughTheClientServiceSurvivesARestart)
{
    const uint32_t score = 4321;
    // Declared outside the block so that they outlive the first session, which must be closed
    // before the server restarts.
    uint16_t level = 0;
    uint32_t coins = 0;
    {
        ServiceSession session(server->Port());
        ASSERT_TRUE(session.LogIn());
        ASSERT_TRUE(session.links.entered);
        EXPECT_EQ(settings.maxHearts, session.links.entered->stPlayer.stHeartInfo.dwHeartNum);

        Answers answers;
        auto order = NewBody(130);
        order->stGoldCostOrder.bCount = 1;
        order->stGoldCostOrder.astEvent[0].wValue = 1; // one heart
        session.service.SendCrsMsg(130, reinterpret_cast<unsigned char*>(order.get()), int(GsBody::BodySize(130)),
                                   MakeReplySlot(&answers, &Answers::OnSpend), nullptr);
        auto start = NewBody(216);
        session.service.SendCrsMsg(216, reinterpret_cast<unsigned char*>(start.get()), 4,
                                   MakeReplySlot(&answers, &Answers::OnStart), nullptr);
        auto result = NewBody(124);
        result->stSeasonScoreReq.dwValue4 = score;
        session.service.SendCrsMsg(124, reinterpret_cast<unsigned char*>(result.get()), int(GsBody::BodySize(124)),
                                   MakeReplySlot(&answers, &Answers::OnResult), nullptr);
        ASSERT_TRUE(PumpUntil([&] { return answers.spend && answers.start && answers.result; }));
        EXPECT_EQ(0, answers.spend->nResult);
        EXPECT_EQ(0, answers.result->nResult);
        // Taken from the server's answer, so the check after the restart needs no knowledge of how
        // rewards are worked out.
        level = answers.result->wLevel;
        coins = answers.result->dwValue11;
    }
    RestartServer();
    ServiceSession session(server->Port());
    ASSERT_TRUE(session.LogIn());
    ASSERT_TRUE(session.links.entered);
    const CltPlayer& player = session.links.entered->stPlayer;
    // This was the player's only game, so 4321 is both the last and the best score.
    EXPECT_EQ(score, player.stQuickPlayInfo.dwLastScore);
    EXPECT_EQ(score, player.stQuickPlayInfo.dwBestScore);
    EXPECT_EQ(level, player.wLevel);
    EXPECT_EQ(coins, player.dwCoin);
    // Only the order spends a heart, not the start or the result: of 5, 4 would be left.
    EXPECT_EQ(settings.maxHearts - 1, player.stHeartInfo.dwHeartNum);
}

TEST_F(LocalServerLogin, AnotherTokenForTheSameOpenIdGets46AndChangesNothing)
{
    // Registers the player with TOKEN-A; the returned client is dropped at once, which ends its
    // connection.
    Player("TOKEN-A");
    RawGameClient intruder;
    ASSERT_TRUE(intruder.Connect(server->Port()));
    auto refused = intruder.Login("TOKEN-B");
    ASSERT_TRUE(refused);
    EXPECT_EQ(LocalGameServer::kTokenMismatch, refused->stBody.stAccountLoginRes.nResult);
    EXPECT_NE('\0', refused->stBody.stAccountLoginRes.szMessage[0]);
    EXPECT_STREQ("P1", refused->stHead.szOpenID);
    EXPECT_TRUE(intruder.WaitClosed(200) == false) << "a refused login is answered, not dropped";
    auto enter = intruder.Call(100);
    EXPECT_FALSE(enter) << "no session after a refused login";

    // The first token still works, so the refused attempt did not replace it.
    auto owner = Player("TOKEN-A");
    auto again = owner->EnterGame();
    ASSERT_TRUE(again);
    EXPECT_EQ(settings.maxHearts, again->stBody.stEnterGameRes.stPlayer.stHeartInfo.dwHeartNum);
}

// A refused login starts no idle clock, whatever login was accepted before
// it: its connection is still closed at the login time-out, not kept until
// the far longer idle time-out of a logged-in player.
TEST_F(LocalServerLogin, ARefusedLoginAfterAnAcceptedOneIsClosedAtTheLoginTimeOut)
{
    // The 60-second wait below lies between these limits of 1 and 600 seconds, so a close within
    // it cannot come from the idle time-out.
    settings.loginTimeoutMs = 1000;
    settings.idleTimeoutMs = 600000;
    RestartServer();
    auto owner = Player("TOKEN-A");
    RawGameClient intruder;
    ASSERT_TRUE(intruder.Connect(server->Port()));
    auto refused = intruder.Login("TOKEN-B");
    ASSERT_TRUE(refused);
    EXPECT_EQ(LocalGameServer::kTokenMismatch, refused->stBody.stAccountLoginRes.nResult);
    EXPECT_TRUE(intruder.WaitClosed(60000)) << "kept open past the login time-out";
    EXPECT_TRUE(owner->EnterGame()) << "the accepted login is served on";
}

TEST_F(LocalServerLogin, AcceptedSessionServesItsOwnPlayerWhateverTheHeaderSays)
{
    auto a = Player("TOKEN-A", "PA");
    auto b = Player("TOKEN-B", "PB");
    // From here a's packets claim to be from PB, though the connection logged in as PA. The score
    // of 999 must go to PA, and PB's best must stay 0.
    a->openId = "PB";
    auto result = a->PlayGame(0, 999);
    ASSERT_TRUE(result);
    EXPECT_EQ(0, result->stBody.stSeasonScoreRes.nResult);
    EXPECT_EQ(999u, result->stBody.stSeasonScoreRes.stQuickPlayInfo.dwBestScore);
    EXPECT_STREQ("PA", result->stHead.szOpenID);
    auto other = b->EnterGame();
    ASSERT_TRUE(other);
    EXPECT_EQ(0u, other->stBody.stEnterGameRes.stPlayer.stQuickPlayInfo.dwBestScore);
}
