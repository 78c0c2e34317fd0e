#include "FakeGameServer.h"
#include "LocalServerFixture.h"
#include "ResultBounds.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>
#include <thread>

using namespace CSProto;

namespace {

using LocalServerAppliedOnce = LocalServerFixture;

// The player rows: what a request that is not applied must leave as it was.
std::string Snapshot(const std::string& path)
{
    return StateSnapshot(path, {"SELECT * FROM players ORDER BY open_id", "SELECT * FROM records ORDER BY 1, 2",
                                "SELECT * FROM items ORDER BY 1, 2"});
}

void ExpectSameSpend(const GsPack& first, const GsPack& again, uint32_t requestId)
{
    const CostGoldOrderRes& a = first.stBody.stCostGoldOrderRes;
    const CostGoldOrderRes& b = again.stBody.stCostGoldOrderRes;
    EXPECT_EQ(131, again.stHead.wCmd);
    EXPECT_EQ(requestId, again.stHead.dwRequestID);
    EXPECT_EQ(a.nResult, b.nResult);
    EXPECT_EQ(a.dwCoin, b.dwCoin);
    EXPECT_EQ(a.stHeartInfo.dwHeartNum, b.stHeartInfo.dwHeartNum);
    EXPECT_EQ(a.stHeartInfo.ullHeartTime, b.stHeartInfo.ullHeartTime);
}

// The result code of the replies these tests read.
uint16_t ResultCode(const GsPack& reply)
{
    switch (reply.stHead.wCmd) {
    case 131: return reply.stBody.stCostGoldOrderRes.nResult;
    case 135: return reply.stBody.stSetToggleBitRes.nResult;
    default: ADD_FAILURE() << "reply " << reply.stHead.wCmd; return 0;
    }
}

} // namespace

// A spend sent again, with its sequence id or (as the client does after a
// time-out) under a new one, is answered as the first time and charged
// once; another request under a used sequence id, or another order under
// an applied order's id, is refused. None of these touches the state file.
TEST_F(LocalServerAppliedOnce, ResentSpendIsChargedOnceAndGetsItsFirstReply)
{
    auto client = Player();
    auto order = SpendOrder({HeartsSpent(1), ItemBought(0)}, 77);
    const auto packet = FakeGameServer::BuildPacket(130, 41, "P1", *order);
    ASSERT_TRUE(client->SendBytes(packet));
    auto first = client->Read();
    ASSERT_TRUE(first);
    ASSERT_EQ(0, first->stBody.stCostGoldOrderRes.nResult);
    const std::string charged = Snapshot(StatePath());

    ASSERT_TRUE(client->SendBytes(packet));
    auto again = client->Read();
    ASSERT_TRUE(again);
    ExpectSameSpend(*first, *again, 41);
    EXPECT_EQ(charged, Snapshot(StatePath())) << "the same sequence id again";

    uint32_t id = client->Send(130, order.get());
    auto resent = client->Read();
    ASSERT_TRUE(resent);
    ExpectSameSpend(*first, *resent, id);
    EXPECT_EQ(charged, Snapshot(StatePath())) << "the same order under a new sequence id";
    // The first reply goes out under the new id whole: every byte of it
    // differs from the first id's.
    const uint32_t wide = 0x7E6D5C4B;
    ASSERT_TRUE(client->SendBytes(FakeGameServer::BuildPacket(130, wide, "P1", *order)));
    auto stamped = client->Read();
    ASSERT_TRUE(stamped);
    ExpectSameSpend(*first, *stamped, wide);

    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    } refused[] = {
        {"another order under a used sequence id",
         FakeGameServer::BuildPacket(130, 41, "P1", *SpendOrder({HeartsSpent(1)}, 78))},
        {"another command under a used sequence id", [] {
             auto toggle = NewBody(134);
             toggle->stSetToggleBitReq.bBit = 3;
             toggle->stSetToggleBitReq.bValue = 1;
             return FakeGameServer::BuildPacket(134, 41, "P1", *toggle);
         }()},
        {"other events under an applied order's id",
         FakeGameServer::BuildPacket(130, 900, "P1", *SpendOrder({HeartsSpent(2)}, 77))},
    };
    for (const Case& c : refused) {
        ASSERT_TRUE(client->SendBytes(c.bytes)) << c.name;
        auto reply = client->Read();
        ASSERT_TRUE(reply) << c.name;
        EXPECT_EQ(LocalGameServer::kRefused, ResultCode(*reply)) << c.name;
        EXPECT_EQ(charged, Snapshot(StatePath())) << c.name;
    }
    EXPECT_EQ(0u, LogLines()) << "refusals close nothing";
}

// A result counts only for a game paid (a heart spent in its mode) and
// started (216) on the same login, once, and only up to the score cap;
// anything else is refused as an invalid score with a text, and changes
// nothing. The login's next proper game still counts.
TEST_F(LocalServerAppliedOnce, ResultsCountOnlyForAGamePaidAndStartedOnTheSameLogin)
{
    using Prepare = std::function<void(RawGameClient&)>;
    auto paid = [](uint8_t mode) {
        return [mode](RawGameClient& c) {
            auto spent = c.Call(130, SpendOrder({HeartsSpent(1, mode)}, 5).get());
            ASSERT_TRUE(spent);
            ASSERT_EQ(0, spent->stBody.stCostGoldOrderRes.nResult);
        };
    };
    auto start = [](RawGameClient& c) { ASSERT_TRUE(c.Call(216)); };
    // A player past the free first game.
    auto playedOnce = [](RawGameClient& c) { ASSERT_TRUE(c.PlayGame(0, 50)); };
    struct Case
    {
        const char* name;
        std::vector<Prepare> before;
        uint8_t mode;
        uint32_t score;
    } cases[] = {
        {"the top score with nothing before it", {}, 0, std::numeric_limits<uint32_t>::max()},
        {"a heart paid, no game started", {paid(0)}, 0, 100},
        {"a game started, no heart paid", {playedOnce, start}, 0, 100},
        {"the other mode than the heart paid for", {paid(0), start}, 1, 100},
        {"a second result for one game", {[](RawGameClient& c) { ASSERT_TRUE(c.PlayGame(0, 100)); }}, 0, 100},
        {"a score over the cap", {paid(1), start}, 1, settings.scoreCap + 1},
    };
    int player = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = "P" + std::to_string(++player);
        auto client = Player("TOKEN-" + id, id);
        for (const Prepare& step : c.before)
            step(*client);
        const std::string kept = Snapshot(StatePath());
        auto reply = client->Call(124, ResultOf(c.mode, c.score).get());
        ASSERT_TRUE(reply);
        EXPECT_EQ(LocalGameServer::kInvalidScore, reply->stBody.stSeasonScoreRes.nResult);
        EXPECT_NE('\0', reply->stBody.stSeasonScoreRes.szMessage[0]) << "the client shows the reason";
        EXPECT_EQ(kept, Snapshot(StatePath()));
        auto next = client->PlayGame(0, 200);
        ASSERT_TRUE(next);
        EXPECT_EQ(0, next->stBody.stSeasonScoreRes.nResult);
        EXPECT_EQ(200u, next->stBody.stSeasonScoreRes.stQuickPlayInfo.dwLastScore);
    }

    // A game paid and started on one login does not count on another.
    auto first = Player("TOKEN-X", "PX");
    paid(0)(*first);
    start(*first);
    auto second = Player("TOKEN-X", "PX");
    const std::string kept = Snapshot(StatePath());
    auto reply = second->Call(124, ResultOf(0, 100).get());
    ASSERT_TRUE(reply);
    EXPECT_EQ(LocalGameServer::kInvalidScore, reply->stBody.stSeasonScoreRes.nResult);
    EXPECT_EQ(kept, Snapshot(StatePath()));
}

// The tutorial's game spends no heart: a player who has never finished a
// game has one quick game counted without one, and only one.
TEST_F(LocalServerAppliedOnce, APlayersFirstQuickGameCountsWithoutAHeart)
{
    auto client = Player("TOKEN-T", "PT");
    ASSERT_TRUE(client->Call(216));
    auto endless = client->Call(124, ResultOf(1, 100).get());
    ASSERT_TRUE(endless);
    EXPECT_EQ(LocalGameServer::kInvalidScore, endless->stBody.stSeasonScoreRes.nResult) << "the free game is quick";
    ASSERT_TRUE(client->Call(216));
    auto first = client->Call(124, ResultOf(0, 300).get());
    ASSERT_TRUE(first);
    EXPECT_EQ(0, first->stBody.stSeasonScoreRes.nResult);
    EXPECT_EQ(300u, first->stBody.stSeasonScoreRes.stQuickPlayInfo.dwLastScore);
    const std::string kept = Snapshot(StatePath());
    ASSERT_TRUE(client->Call(216));
    auto second = client->Call(124, ResultOf(0, 300).get());
    ASSERT_TRUE(second);
    EXPECT_EQ(LocalGameServer::kInvalidScore, second->stBody.stSeasonScoreRes.nResult);
    EXPECT_EQ(kept, Snapshot(StatePath()));
}

// The free game belongs to the account, not to a login: a fresh account
// logged in on ten connections at once, each starting a game (216) before
// any result and then sending its result, has one game counted; the others
// are refused as unpaid and change nothing.
TEST_F(LocalServerAppliedOnce, TheFreeGameIsTakenOncePerAccountAcrossLogins)
{
    constexpr int kLogins = 10;
    std::vector<std::unique_ptr<RawGameClient>> logins;
    for (int i = 0; i < kLogins; ++i)
        logins.push_back(Player("TOKEN-F", "PF"));
    for (auto& login : logins) {
        auto started = login->Call(216);
        ASSERT_TRUE(started);
        ASSERT_EQ(217, started->stHead.wCmd);
    }
    int counted = 0;
    for (auto& login : logins) {
        auto result = login->Call(124, ResultOf(0, 1000).get());
        ASSERT_TRUE(result);
        if (result->stBody.stSeasonScoreRes.nResult == 0)
            ++counted;
        else
            EXPECT_EQ(LocalGameServer::kInvalidScore, result->stBody.stSeasonScoreRes.nResult);
    }
    EXPECT_EQ(1, counted);
    EXPECT_EQ("1|\n", StateSnapshot(StatePath(), {"SELECT plays FROM records WHERE open_id = 'PF' AND mode = 0"}));

    // Taken, it stays taken over a restart and a new login.
    RestartServer();
    auto later = Player("TOKEN-F", "PF");
    ASSERT_TRUE(later->Call(216));
    auto again = later->Call(124, ResultOf(0, 1000).get());
    ASSERT_TRUE(again);
    EXPECT_EQ(LocalGameServer::kInvalidScore, again->stBody.stSeasonScoreRes.nResult);
}

namespace {

// Free games taken by the account and not given back, as the state file has them.
std::string FreeGamesTaken(const std::string& path, const std::string& openId)
{
    return StateSnapshot(path, {("SELECT COUNT(*) FROM free_games WHERE open_id = '" + openId + "'").c_str()});
}

// Waits (up to twenty seconds) until the state file has the account's free game back.
bool FreeGameBack(const std::string& path, const std::string& openId)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (FreeGamesTaken(path, openId) != "0|\n") {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace

// A free game whose game ends without a counted result is the account's
// again, however it ends: another login of the account then plays a game
// without a heart, and its result counts.
TEST_F(LocalServerAppliedOnce, TheFreeGameComesBackWhenItsGameEndsUncounted)
{
    using End = std::function<void(std::unique_ptr<RawGameClient>&)>;
    struct Case
    {
        const char* name;
        End end;
    } cases[] = {
        {"a result above the score cap",
         [this](std::unique_ptr<RawGameClient>& c) {
             auto reply = c->Call(124, ResultOf(0, settings.scoreCap + 1).get());
             ASSERT_TRUE(reply);
             EXPECT_EQ(LocalGameServer::kInvalidScore, reply->stBody.stSeasonScoreRes.nResult);
         }},
        {"a result whose combo its score does not reach",
         [](std::unique_ptr<RawGameClient>& c) {
             auto reply = c->Call(124, ResultOf(0, 100, 50).get());
             ASSERT_TRUE(reply);
             EXPECT_EQ(LocalGameServer::kInvalidScore, reply->stBody.stSeasonScoreRes.nResult);
         }},
        {"a result of the endless mode",
         [](std::unique_ptr<RawGameClient>& c) {
             auto reply = c->Call(124, ResultOf(1, 100).get());
             ASSERT_TRUE(reply);
             EXPECT_EQ(LocalGameServer::kInvalidScore, reply->stBody.stSeasonScoreRes.nResult);
         }},
        {"a paid start replaces it",
         [](std::unique_ptr<RawGameClient>& c) {
             auto spent = c->Call(130, SpendOrder({HeartsSpent(1)}, 9).get());
             ASSERT_TRUE(spent);
             ASSERT_EQ(0, spent->stBody.stCostGoldOrderRes.nResult);
             ASSERT_TRUE(c->Call(216));
         }},
        {"its connection closes", [](std::unique_ptr<RawGameClient>& c) { c.reset(); }},
        {"the server was killed with it taken",
         [this](std::unique_ptr<RawGameClient>& c) {
             // What a kill leaves: the server gone, the free game taken in the file.
             const std::string id = c->openId;
             server.reset();
             c.reset();
             sqlite3* db = nullptr;
             ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(StatePath().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr));
             const std::string take = "INSERT OR IGNORE INTO free_games VALUES('" + id + "', 0)";
             EXPECT_EQ(SQLITE_OK, sqlite3_exec(db, take.c_str(), nullptr, nullptr, nullptr));
             sqlite3_close(db);
             ASSERT_EQ("1|\n", FreeGamesTaken(StatePath(), id));
             StartServer();
         }},
    };
    int account = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = "F" + std::to_string(++account);
        auto first = Player("TOKEN-" + id, id);
        ASSERT_TRUE(first->Call(216));
        ASSERT_EQ("1|\n", FreeGamesTaken(StatePath(), id)) << "taken at the start";
        c.end(first);
        ASSERT_TRUE(FreeGameBack(StatePath(), id));
        auto second = Player("TOKEN-" + id, id);
        ASSERT_TRUE(second->Call(216));
        auto result = second->Call(124, ResultOf(0, 300).get());
        ASSERT_TRUE(result);
        EXPECT_EQ(0, result->stBody.stSeasonScoreRes.nResult) << "the free game counts on another login";
    }
}

// A free game given back once is not given back again: a login that took
// it and then started a paid game gave it back at that start, and its paid
// game's refused result leaves alone the free game another login took
// since. A third login finds it taken.
TEST_F(LocalServerAppliedOnce, AFreeGameGivenBackIsNotGivenBackTwice)
{
    auto first = Player("TOKEN-T", "PT");
    auto second = Player("TOKEN-T", "PT");
    auto third = Player("TOKEN-T", "PT");
    ASSERT_TRUE(first->Call(216));
    auto spent = first->Call(130, SpendOrder({HeartsSpent(1)}, 3).get());
    ASSERT_TRUE(spent);
    ASSERT_EQ(0, spent->stBody.stCostGoldOrderRes.nResult);
    ASSERT_TRUE(first->Call(216)) << "a paid game replaces the free one";
    ASSERT_TRUE(second->Call(216)) << "the free game, taken again";
    auto refused = first->Call(124, ResultOf(1, 100).get());
    ASSERT_TRUE(refused);
    EXPECT_EQ(LocalGameServer::kInvalidScore, refused->stBody.stSeasonScoreRes.nResult);
    ASSERT_TRUE(third->Call(216));
    auto extra = third->Call(124, ResultOf(0, 100).get());
    ASSERT_TRUE(extra);
    EXPECT_EQ(LocalGameServer::kInvalidScore, extra->stBody.stSeasonScoreRes.nResult) << "a second free game";
    auto counted = second->Call(124, ResultOf(0, 100).get());
    ASSERT_TRUE(counted);
    EXPECT_EQ(0, counted->stBody.stSeasonScoreRes.nResult);
    EXPECT_EQ("1|\n", StateSnapshot(StatePath(), {"SELECT SUM(plays) FROM records WHERE open_id = 'PT'"}));
}

// A spend applied on a login is known by its order id for the whole login,
// not only while its reply is among the last few kept: re-sent under a new
// sequence id after other state-changing requests (language changes, other
// spends under their own order ids, one after the other) it is answered
// with success and what the player has now, and charged nothing; other
// events under its id are still refused.
TEST_F(LocalServerAppliedOnce, ASpendReSentAfterManyOtherChangesIsNotChargedAgain)
{
    struct Case
    {
        const char* name;
        int languages; // language changes, each followed by a spend when there are spends
        int spends;    // other orders since, each under its own id
    } cases[] = {
        {"after twelve language changes", 12, 0},
        {"after forty other spends with language changes between them", 40, 40},
    };
    int player = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = "P" + std::to_string(++player);
        auto client = Player("TOKEN-" + id, id);
        auto order = SpendOrder({HeartsSpent(1), ItemBought(0)}, 77);
        auto first = client->Call(130, order.get());
        ASSERT_TRUE(first);
        ASSERT_EQ(0, first->stBody.stCostGoldOrderRes.nResult);
        for (int i = 0; i < std::max(c.languages, c.spends); ++i) {
            if (i < c.languages) {
                auto language = NewBody(210);
                language->stChangeLanguageReq.wLanguage = uint16_t(i % 3);
                auto changed = client->Call(210, language.get());
                ASSERT_TRUE(changed);
                ASSERT_EQ(0, changed->stBody.stChangeLanguageRes.iResult);
            }
            if (i < c.spends) {
                // Nothing to pay: the order is applied and kept by its id all the same.
                auto spent = client->Call(130, SpendOrder({}, 1000 + uint64_t(i)).get());
                ASSERT_TRUE(spent);
                ASSERT_EQ(0, spent->stBody.stCostGoldOrderRes.nResult);
            }
        }
        const std::string charged = Snapshot(StatePath());

        const uint32_t requestId = client->Send(130, order.get());
        auto resent = client->Read();
        ASSERT_TRUE(resent);
        // What the player has now: the other orders cost nothing, the last
        // of them names the game ticket.
        const CostGoldOrderRes& now = resent->stBody.stCostGoldOrderRes;
        EXPECT_EQ(requestId, resent->stHead.dwRequestID);
        EXPECT_EQ(0, now.nResult);
        EXPECT_EQ(first->stBody.stCostGoldOrderRes.dwCoin, now.dwCoin);
        EXPECT_EQ(first->stBody.stCostGoldOrderRes.stHeartInfo.dwHeartNum, now.stHeartInfo.dwHeartNum);
        EXPECT_EQ(charged, Snapshot(StatePath())) << "charged again";

        auto other = client->Call(130, SpendOrder({HeartsSpent(2)}, 77).get());
        ASSERT_TRUE(other);
        EXPECT_EQ(LocalGameServer::kRefused, other->stBody.stCostGoldOrderRes.nResult);
        EXPECT_EQ(charged, Snapshot(StatePath()));
    }
}

// Only requests that change the player keep their reply: a toggle sent
// again under its sequence id gets its first reply even after more reads
// of one kind than replies are kept, whichever read it is. A read kept as
// a change would push the toggle's reply out, and the re-send would be
// refused as an id whose reply is gone.
TEST_F(LocalServerAppliedOnce, ReadsPushNoKeptReplyOut)
{
    const struct
    {
        const char* name;
        uint16_t cmd;
    } reads[] = {
        {"coin info", 128},     {"heart list", 138}, {"mail list", 168},    {"nearby", 180},
        {"top ten", 182},       {"notice list", 184}, {"stranger info", 190}, {"balance", 192},
        {"share status", 198},  {"rank list", 206},  {"strangers", 214},    {"heart status", 218},
    };
    auto client = Player();
    uint8_t value = 0;
    for (const auto& read : reads) {
        SCOPED_TRACE(read.name);
        auto toggle = NewBody(134);
        toggle->stSetToggleBitReq.bBit = 3;
        toggle->stSetToggleBitReq.bValue = value ^= 1;
        const uint32_t toggleId = client->Send(134, toggle.get());
        const auto packet = FakeGameServer::BuildPacket(134, toggleId, "P1", *toggle);
        auto first = client->Read();
        ASSERT_TRUE(first);
        ASSERT_EQ(0, ResultCode(*first));
        for (int i = 0; i < 12; ++i)
            ASSERT_TRUE(client->Call(read.cmd)) << i;
        ASSERT_TRUE(client->SendBytes(packet));
        auto again = client->Read();
        ASSERT_TRUE(again);
        EXPECT_EQ(toggleId, again->stHead.dwRequestID);
        EXPECT_EQ(0, ResultCode(*again));
    }
    EXPECT_EQ(0u, LogLines());
}

// A result's combo and stages are bounded by what the game's tables reach
// for its score; past them it is refused as an invalid score and changes
// nothing. The bundle's tables: each link scores at least 50, 100, 110,
// 120, 130, 150, 170... points by combo step in both modes (steps 0 to 5
// take 660 points), and the smallest board (the tutorial's first) holds
// one pair, so each stage past the first takes 50. At the score cap the
// bounds are the cap's, as below it: a combo the capped score does not
// reach is refused there too.
TEST_F(LocalServerAppliedOnce, ACombosAndStagesBeyondWhatTheScoreReachesAreRefused)
{
    settings.maxHearts = 20;
    RestartServer();
    ResultBounds bounds;
    std::string error;
    ASSERT_TRUE(bounds.Load(LinuxPaths::BundleDir(), &error)) << error;
    const uint32_t mostAtCap = bounds.MostCombo(0, settings.scoreCap);
    ASSERT_LT(mostAtCap, 65535u) << "a combo the wire holds and the cap does not reach";
    const uint32_t mostEndlessAtCap = bounds.MostCombo(1, settings.scoreCap);
    ASSERT_LT(mostEndlessAtCap, 65535u);
    struct Case
    {
        const char* name;
        uint8_t mode;
        uint32_t score;
        uint16_t combo;
        uint8_t stages;
        bool counted;
    } cases[] = {
        {"a game without a link", 0, 0, 0, 1, true},
        {"combo 5 with its points", 0, 660, 5, 1, true},
        {"combo 5 a point short", 0, 659, 5, 1, false},
        {"an endless combo 5 with its points", 1, 660, 5, 0, true},
        {"an endless combo 5 a point short", 1, 659, 5, 0, false},
        {"combo 65,535 with 1,000 points", 0, 1000, 65535, 1, false},
        {"50 stages with their points", 0, 2450, 0, 50, true},
        {"50 stages a point short", 0, 2449, 0, 50, false},
        {"50 stages with 1,000 points", 0, 1000, 0, 50, false},
        {"the most combo the cap reaches, 50 stages", 0, settings.scoreCap, uint16_t(mostAtCap), 50, true},
        {"a combo past the cap's most", 0, settings.scoreCap, uint16_t(mostAtCap + 1), 1, false},
        {"combo 65,535 at the cap", 0, settings.scoreCap, 65535, 50, false},
        {"the most endless combo the cap reaches", 1, settings.scoreCap, uint16_t(mostEndlessAtCap), 0, true},
        {"an endless combo past the cap's most", 1, settings.scoreCap, uint16_t(mostEndlessAtCap + 1), 0, false},
    };
    auto client = Player();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string kept = StateSnapshot(StatePath(), {"SELECT * FROM records ORDER BY 1, 2",
                                                             "SELECT * FROM honours ORDER BY 1, 2"});
        auto reply = client->PlayGame(c.mode, c.score, c.combo, c.stages);
        ASSERT_TRUE(reply);
        const SeasonScoreRes& result = reply->stBody.stSeasonScoreRes;
        if (c.counted) {
            EXPECT_EQ(0, result.nResult);
            const auto& info = c.mode == 0 ? result.stQuickPlayInfo.wBestCombo : result.stEndlessInfo.wBestCombo;
            EXPECT_LE(c.combo, info);
            continue;
        }
        EXPECT_EQ(LocalGameServer::kInvalidScore, result.nResult);
        EXPECT_NE('\0', result.szMessage[0]) << "the client shows the reason";
        EXPECT_EQ(kept, StateSnapshot(StatePath(), {"SELECT * FROM records ORDER BY 1, 2",
                                                     "SELECT * FROM honours ORDER BY 1, 2"}));
    }
}

// Games at the score cap, over and over: the level climbs to the curve's
// top and stays there with its experience short of the next level, and
// coins stop at the settings' most.
TEST_F(LocalServerAppliedOnce, ExperienceAndCoinsStayWithinTheCurveAndTheSettings)
{
    settings.maxHearts = 60;
    settings.maxCoins = settings.startCoins + settings.loginReward[0] + 10000;
    RestartServer();
    auto client = Player();
    const uint32_t top = settings.TopLevel();
    ASSERT_GT(top, 1u);
    std::unique_ptr<GsPack> last;
    for (int game = 0; game < 40; ++game) {
        last = client->PlayGame(uint8_t(game % 2), settings.scoreCap);
        ASSERT_TRUE(last) << game;
        const SeasonScoreRes& res = last->stBody.stSeasonScoreRes;
        ASSERT_EQ(0, res.nResult) << game;
        EXPECT_LE(res.wLevel, top) << game;
        EXPECT_LT(res.dwValue8, res.dwValue9) << game << ": experience below the level's need";
        EXPECT_LE(res.dwValue11, settings.maxCoins) << game;
    }
    const SeasonScoreRes& res = last->stBody.stSeasonScoreRes;
    EXPECT_EQ(top, res.wLevel);
    EXPECT_EQ(settings.LevelUpExp(top) - 1, res.dwValue8);
    EXPECT_EQ(settings.maxCoins, res.dwValue11);
    auto enter = client->EnterGame();
    ASSERT_TRUE(enter);
    EXPECT_EQ(top, enter->stBody.stEnterGameRes.stPlayer.wLevel) << "as kept";
    EXPECT_EQ(settings.scoreCap, enter->stBody.stEnterGameRes.stConfig.dwValue1) << "the cap the client plays to";
}

// The result's bonus (field 3) is what the game's x2 and x4 marks added,
// as the request's mark record reports it, never more than the score: a
// game that hit marks reads a bonus, one that hit none reads 0.
TEST_F(LocalServerAppliedOnce, TheResultsBonusIsWhatTheMarksAdded)
{
    auto client = Player();
    const struct
    {
        const char* what;
        uint32_t score, doubles, quadruples, bonus;
    } cases[] = {
        {"no marks", 5000, 0, 0, 0},
        {"x2 and x4 marks", 5000, 300, 1200, 1500},
        {"more than the score claimed", 1000, 900, 900, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto spent = client->Call(130, SpendOrder({HeartsSpent(1, 0)}, 1000 + int(c.score) + int(c.doubles)).get());
        ASSERT_TRUE(spent);
        ASSERT_EQ(0, spent->stBody.stCostGoldOrderRes.nResult);
        ASSERT_TRUE(client->Call(216));
        auto request = ResultOf(0, c.score);
        request->stSeasonScoreReq.stBlockData.dwValue3 = c.doubles;
        request->stSeasonScoreReq.stBlockData.dwValue6 = c.quadruples;
        auto result = client->Call(124, request.get());
        ASSERT_TRUE(result);
        const SeasonScoreRes& res = result->stBody.stSeasonScoreRes;
        ASSERT_EQ(0, res.nResult);
        EXPECT_EQ(c.score, res.dwLevelUpExp) << "the game's score";
        EXPECT_EQ(c.bonus, res.dwExp) << "its bonus";
    }
}
