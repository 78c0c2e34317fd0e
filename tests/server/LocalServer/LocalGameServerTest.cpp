/*
 * Talks to a LocalGameServer over real connections and checks its replies, the player state it
 * keeps and how it meets bad input. The fixture supplies the settings, the server's time in now,
 * the state file, a count of log lines and, through Player(), clients that are logged in. A client
 * sends a command number with a body and gets a reply whose number is one higher, so 206 is
 * answered by 207. A server started again opens the same state file, so what a test still finds
 * then was really saved. Tests that change the settings do so before such a start.
 */
#include "FakeGameServer.h"
#include "LocalServerFixture.h"
#include "PlayerStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace CSProto;

namespace {

using LocalServerAnswers = LocalServerFixture;
using LocalServerInput = LocalServerFixture;
using LocalServerHearts = LocalServerFixture;

} // namespace

// Sends every request of the catalogue over one connection, one at a time and without a body of
// its own. Only the reply's header is checked, not its result, so a request may be refused but
// must be answered. A missing answer shows at its own command number, and the echoed request id
// proves that the reply belongs to it.
TEST_F(LocalServerAnswers, EveryRequestOfTheCatalogueGetsItsReplyId)
{
    auto client = Player();
    for (const MsgInfo* info = MsgCatalogue::Begin(); info != MsgCatalogue::End(); ++info) {
        if (info->eDirection != MsgDirection::Request)
            continue;
        uint32_t id = client->Send(info->wCmd);
        auto reply = client->Read();
        ASSERT_TRUE(reply) << "request " << info->wCmd << " got no decodable reply";
        EXPECT_EQ(info->wCmd + 1, reply->stHead.wCmd);
        EXPECT_EQ(kGsMagic, reply->stHead.wMagic) << info->wCmd;
        EXPECT_EQ(id, reply->stHead.dwRequestID) << info->wCmd;
        EXPECT_STREQ("P1", reply->stHead.szOpenID) << info->wCmd;
    }
    EXPECT_EQ(0u, LogLines()) << "nothing went wrong";
}

TEST_F(LocalServerAnswers, LoginCarriesTokensAwardsConfigurationAndReward)
{
    // A raw client is used instead of Player() because the test needs the login reply itself.
    RawGameClient client;
    client.openId = "P9";
    ASSERT_TRUE(client.Connect(server->Port()));
    auto login = client.Login("SECRET");
    ASSERT_TRUE(login);
    const AccountLoginRes& token = login->stBody.stAccountLoginRes;
    EXPECT_EQ(0, token.nResult);
    EXPECT_STREQ("P9", login->stHead.szOpenID) << "121's header names the player";
    // The token is a length and raw bytes, so it is compared with memcmp over its 6 bytes and not
    // as a terminated string.
    EXPECT_EQ(6, token.stOpenAuth.stToken1.iTokenLen);
    EXPECT_EQ(0, std::memcmp("SECRET", token.stOpenAuth.stToken1.abToken, 6)) << "tokens echoed";
    EXPECT_EQ(2, token.bAwardCount);

    auto enter = client.EnterGame();
    ASSERT_TRUE(enter);
    const EnterGameRes& game = enter->stBody.stEnterGameRes;
    EXPECT_EQ(0, game.nResult);
    EXPECT_EQ(1, game.chHasData);
    EXPECT_STREQ("P9", game.stStaticPlayer.szPlayerID);
    EXPECT_GE(game.stConfig.bHeartBeatTime, 10);
    EXPECT_GE(game.stConfig.bBombKillCount, 1);
    EXPECT_EQ(settings.maxHearts, game.stConfig.bMaxHeart);
    EXPECT_EQ(settings.items.size(), game.stConfig.stItemConfig.wCount);
    // The game's clock plus the pausing allowed: without it every pause
    // would end the game.
    EXPECT_EQ(settings.timeLimitWithPauses, game.stConfig.dwValue2);
    EXPECT_GT(game.stConfig.dwValue2, game.stConfig.bEndlessTimeLimit);
    // The endless game's magnets and fever: a 0 would place a magnet on
    // every combo step and never start a fever.
    EXPECT_EQ(settings.magnetComboStep, game.stConfig.bValue3);
    EXPECT_EQ(settings.feverKills, game.stConfig.bValue4);
    EXPECT_EQ(settings.feverSeconds, game.stConfig.bValue5);
    EXPECT_GE(game.stConfig.bValue3, 1);
    // The guest button at the client's next start.
    EXPECT_EQ(settings.customerMode, game.stConfig.bValue7);
    EXPECT_EQ(1, game.stLoginReward.wRewardDay) << "present flag";
    EXPECT_EQ(1, game.stLoginReward.wValue) << "day";
    // The first entry of the day has already paid the reward of day 1 into the coins. Other tests
    // that start from Player() reckon their coins in the same way.
    EXPECT_EQ(settings.startCoins + settings.loginReward[0], game.stPlayer.dwCoin);
    EXPECT_EQ(settings.maxHearts, game.stPlayer.stHeartInfo.dwHeartNum);
    EXPECT_EQ(LocalGameServer::kGenderNotTold, game.stPlayer.bGender) << "the local account tells no gender";

    // Entering twice on the same day must not pay twice, so the present flag is now 0.
    auto again = client.EnterGame();
    ASSERT_TRUE(again);
    EXPECT_EQ(0, again->stBody.stEnterGameRes.stLoginReward.wRewardDay) << "one reward a day";
    // 86400 seconds later is the next day whatever the hour, so the reward goes on to day 2 of the
    // series.
    now += 86400;
    auto nextDay = client.EnterGame();
    ASSERT_TRUE(nextDay);
    EXPECT_EQ(1, nextDay->stBody.stEnterGameRes.stLoginReward.wRewardDay);
    EXPECT_EQ(2, nextDay->stBody.stEnterGameRes.stLoginReward.wValue);
    auto time = client.Call(196);
    ASSERT_TRUE(time);
    EXPECT_EQ(uint64_t(now.load()), time->stBody.stGetActivityListRes.ullServerTime);
}

TEST_F(LocalServerAnswers, ResultReplyIsReadByWirePositionAndKeptPerMode)
{
    auto client = Player();
    // What the player owns before the game: the starting coins and the login reward of day 1.
    uint32_t coins = settings.startCoins + settings.loginReward[0];
    const uint32_t score = 12345;
    auto reply = client->PlayGame(0, score, 7);
    ASSERT_TRUE(reply);
    const SeasonScoreRes& res = reply->stBody.stSeasonScoreRes;
    EXPECT_EQ(0, res.nResult);
    // Whole-number division: 35 for the game and 12345 / 100 = 123 for the score make 158.
    uint32_t exp = settings.expPerGame + score / settings.scorePerExp; // 158: level 1 (100) passed
    EXPECT_EQ(2, res.wLevel);
    // What the result page counts up and whether the level-up page follows.
    EXPECT_EQ(score, res.dwLevelUpExp) << "field 4: the game's score";
    EXPECT_EQ(exp, res.wValue2) << "field 6: experience gained";
    EXPECT_EQ(score / settings.scorePerCoin, res.wValue3) << "field 7: coins won";
    EXPECT_EQ(1, res.bValue4) << "field 8: the level rose";
    // The level's cost is taken off what was gained: 158 - 100 leaves 58 toward level 2.
    EXPECT_EQ(exp - settings.LevelUpExp(1), res.dwValue8) << "field 12: experience";
    EXPECT_EQ(settings.LevelUpExp(2), res.dwValue9) << "field 13: level-up experience";
    EXPECT_EQ(0u, res.dwValue10) << "field 14: diamonds";
    EXPECT_EQ(0, res.bValue5) << "field 9: has diamonds";
    EXPECT_EQ(coins + score / settings.scorePerCoin, res.dwValue11) << "field 15: coins";
    EXPECT_EQ(settings.maxHearts - 1, res.stHeartInfo.dwHeartNum) << "the game's heart";
    EXPECT_EQ(score, res.stQuickPlayInfo.dwLastScore);
    EXPECT_EQ(score, res.stQuickPlayInfo.dwBestScore);
    EXPECT_EQ(0u, res.stEndlessInfo.dwBestScore);
    // 12345 lies below 18000 and above 9000. Before this game the player had no score and stood
    // third, so second place is a rise of one past NPC002.
    EXPECT_EQ(2, res.wRank) << "between the characters' 18000 and 9000 of the week";
    EXPECT_EQ(1, res.bValue16) << "one place up from below both characters";
    ASSERT_EQ(1, res.bHasFriend);
    EXPECT_STREQ("NPC002", res.stFriend.szPlayerID) << "the character passed";

    // 50 points are less than one step of experience (100), so the game earns only its fixed share
    // of 35 and raises no level.
    auto small = client->PlayGame(0, 50);
    ASSERT_TRUE(small);
    EXPECT_EQ(settings.expPerGame, small->stBody.stSeasonScoreRes.wValue2) << "a game's own share";
    ASSERT_TRUE(small);
    EXPECT_EQ(50u, small->stBody.stSeasonScoreRes.dwLevelUpExp);
    EXPECT_EQ(0, small->stBody.stSeasonScoreRes.bValue4) << "no level gained, no level-up page";
    EXPECT_EQ(0, small->stBody.stSeasonScoreRes.wValue3) << "below one coin's score";
    auto page = NewBody(206);
    page->stGetRankListReq.bValue2 = 0; // quick
    page->stGetRankListReq.bPage = 1;
    auto rank = client->Call(206, page.get());
    ASSERT_TRUE(rank);
    const GetRankListRes& list = rank->stBody.stGetRankListRes;
    // Points into the reply held by rank, so it is valid only as long as that reply is. It stays
    // null when the list does not name P1.
    const CltFriendEntry* own = nullptr;
    for (size_t i = 0; i < list.bCount; ++i)
        own = std::strcmp(list.astFriend[i].szPlayerID, "P1") == 0 ? &list.astFriend[i] : own;
    ASSERT_NE(nullptr, own) << "the player's own entry";
    ASSERT_EQ(1, own->bHasQuick);
    // The second game scored only 50, so the week's best must still be 12345.
    EXPECT_EQ(std::max<uint32_t>(score, 50), own->stQuick.dwScore) << "the week's best";
    EXPECT_EQ(0u, own->stQuick.dwLastScore) << "nothing last week";
    EXPECT_STREQ(settings.playerName.c_str(), own->stBase.szPlayerID) << "read as the name";
}

// A mode's best score of the week earns its score achievement (quick id 0,
// endless id 3) one level per threshold reached: the result names the
// achievement in its unlock word when a game raised the level, and carries
// the levels of both modes; the login carries them too.
// The server keeps no ranking in percent of all players: after a game of
// either mode the player's records of both modes name none (0, which the
// cards show as "-"), never the top 0.01% that 1 would claim.
TEST_F(LocalServerAnswers, ThePlayersRecordsNameNoPercentRanking)
{
    auto client = Player();
    // The first pass has played only the quick mode, so the endless record is checked before it
    // holds a game as well as after.
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode == 0 ? "quick" : "endless");
        auto reply = client->PlayGame(mode, 5000, 7);
        ASSERT_TRUE(reply);
        const SeasonScoreRes& res = reply->stBody.stSeasonScoreRes;
        ASSERT_EQ(0, res.nResult);
        EXPECT_EQ(0, res.stQuickPlayInfo.wSeasonRank);
        EXPECT_EQ(0, res.stQuickPlayInfo.wBestRank);
        EXPECT_EQ(0, res.stEndlessInfo.wSeasonRank);
        EXPECT_EQ(0, res.stEndlessInfo.wBestRank);
    }
}

TEST_F(LocalServerAnswers, ResultNamesTheScoreAchievementAWeeksBestRaises)
{
    // Round thresholds are set here so that the levels below can be worked out by hand. The server
    // takes its settings when it starts, hence the restart.
    settings.achieveThresholds = {10000, 20000, 30000, 40000};
    RestartServer();
    auto client = Player();
    // The rows build on each other: the week's best carries over from one game to the next, so
    // their order matters. A game costs a heart, and the five hearts of the default settings cover
    // these five games.
    const struct
    {
        uint8_t mode;
        uint32_t score;
        // A bit mask with one bit per achievement id: 1 << 3 for the endless score, 1 << 0 for the
        // quick one, and 0 when no level rose.
        uint16_t unlocked;
        uint8_t quickLevel;
        uint8_t endlessLevel;
    } games[] = {
        {1, 5000, 0, 0, 0},
        {1, 12000, 1u << 3, 0, 1},
        {1, 11000, 0, 0, 1},        // below the week's best
        {1, 35000, 1u << 3, 0, 3}, // two thresholds at once: one achievement
        {0, 10000, 1u << 0, 1, 3},
    };
    for (const auto& g : games) {
        SCOPED_TRACE(std::to_string(g.mode) + " " + std::to_string(g.score));
        auto reply = client->PlayGame(g.mode, g.score);
        ASSERT_TRUE(reply);
        const SeasonScoreRes& res = reply->stBody.stSeasonScoreRes;
        ASSERT_EQ(0, res.nResult);
        // 12000 passes 10000, and 35000 passes both 20000 and 30000: the level goes from 1 to 3,
        // yet the bit is named once. The quick game of exactly 10000 shows that reaching a
        // threshold is enough.
        EXPECT_EQ(g.unlocked, res.wValue13);
        EXPECT_EQ(g.quickLevel, res.abValue[0]);
        EXPECT_EQ(g.endlessLevel, res.abValue[3]);
        // The other achievements are not earned by scores and stay at level 0.
        EXPECT_EQ(0, res.abValue[1] + res.abValue[2] + res.abValue[4] + res.abValue[5]);
    }
    auto enter = client->EnterGame();
    ASSERT_TRUE(enter);
    // The levels come from the saved player here, not from a game's result.
    EXPECT_EQ(1, enter->stBody.stEnterGameRes.stPlayer.abAchieveInfo[0]);
    EXPECT_EQ(3, enter->stBody.stEnterGameRes.stPlayer.abAchieveInfo[3]);
    // The client draws each achievement's steps from the same thresholds, in order.
    const auto& achieves = enter->stBody.stEnterGameRes.stConfig.astAchieve;
    for (size_t i = 0; i < std::size(achieves); ++i) {
        SCOPED_TRACE("achievement " + std::to_string(i));
        const AchieveConfig& a = achieves[i];
        // The first value is the achievement's id, equal to its place in the array; the next four
        // are its thresholds.
        EXPECT_EQ(i, a.dwValue1);
        EXPECT_EQ((std::vector<uint32_t>{10000, 20000, 30000, 40000}),
                  (std::vector<uint32_t>{a.dwValue2, a.dwValue3, a.dwValue4, a.dwValue5}));
    }
}

TEST_F(LocalServerAnswers, ANewPlayerReachesLevelTwoAfterAFewCasualGames)
{
    // Each counted game earns its own share besides its score's, so the
    // bundle's curve takes a casual player to level 2 within three games.
    ASSERT_EQ(100u, settings.LevelUpExp(1));
    ASSERT_EQ(35u, settings.expPerGame);
    ASSERT_EQ(100u, settings.scorePerExp);
    // With 35 a game and 1 per 100 points: three empty games give 35 + 35 + 35 = 105. 460, 460 and
    // 1790 give 39 + 39 + 52 = 130. Two games of 1499 give 49 + 49 = 98, two short of the level,
    // while two of 1500 give exactly 100, which is enough. 6500 gives 35 + 65 = 100 in a single
    // game.
    const struct
    {
        const char* name;
        std::vector<uint32_t> scores;
        size_t levelUpGame; // 1-based; the game whose result reports level 2
    } cases[] = {
        {"three games without a point", {0, 0, 0}, 3},
        {"a tutorial, a short game and a longer one", {460, 460, 1790}, 3},
        {"two games just short of 3,000 points", {1499, 1499, 0}, 3},
        {"two games of 3,000 points", {1500, 1500}, 2},
        {"one game of 6,500 points", {6500}, 1},
    };
    int player = 0;
    for (const auto& c : cases) {
        ++player;
        // Each case gets an account of its own, which starts at level 1 without experience and
        // with all its hearts.
        auto client = Player("TOKEN-" + std::to_string(player), "P" + std::to_string(player));
        ASSERT_TRUE(client) << c.name;
        uint32_t total = 0;
        for (size_t game = 0; game < c.scores.size(); ++game) {
            // The games alternate between quick and endless, since experience is earned alike in
            // both.
            auto reply = client->PlayGame(uint8_t(game % 2), c.scores[game]);
            ASSERT_TRUE(reply) << c.name << " game " << game + 1;
            const SeasonScoreRes& res = reply->stBody.stSeasonScoreRes;
            ASSERT_EQ(0, res.nResult) << c.name;
            const uint32_t gained = settings.expPerGame + c.scores[game] / settings.scorePerExp;
            total += gained;
            EXPECT_EQ(gained, res.wValue2) << c.name << " game " << game + 1 << ": what the result page counts up";
            // The rise is reported only by the game that brings it; the level itself stays at 2
            // afterwards.
            const bool rises = game + 1 == c.levelUpGame;
            EXPECT_EQ(rises ? 1 : 0, res.bValue4) << c.name << " game " << game + 1;
            EXPECT_EQ(game + 1 >= c.levelUpGame ? 2 : 1, res.wLevel) << c.name << " game " << game + 1;
            // Experience beyond the level's cost is kept: 130 leaves 30, and exactly 100 leaves 0.
            EXPECT_EQ(game + 1 >= c.levelUpGame ? total - 100 : total, res.dwValue8) << c.name;
        }
    }
}

TEST_F(LocalServerAnswers, RankListFormsFollowTheirSenders)
{
    auto client = Player();
    // One endless game gives the player a score to look for in the lists.
    ASSERT_TRUE(client->PlayGame(1, 777));
    // All players of the server count as friends, and here P1 is the only one.
    const uint8_t friends = uint8_t(1 + settings.npcs.size()); // the player and the settings' characters
    struct Case
    {
        const char* name;
        uint8_t kind;
        uint8_t second;
        uint8_t rows;
        // The mode the reply names for its rows: 1 for endless, else 0. It is not a copy of the
        // request's second byte, as the followed group sends 4 and gets 1.
        uint8_t modeByte;
        bool holdsPlayer;
    } cases[] = {
        {"quick ranking page", 0, 0, friends, 0, true},
        {"endless ranking page", 0, 1, friends, 1, true},
        {"achievement holders", 0, 2, 12, 0, false},
        {"followed group, endless", 2, 4, 0, 1, false},
    };
    for (const Case& c : cases) {
        auto request = NewBody(206);
        request->stGetRankListReq.bValue1 = c.kind;
        request->stGetRankListReq.bValue2 = c.second;
        request->stGetRankListReq.bPage = 1;
        // Large enough for each of these lists to fit on the first page.
        request->stGetRankListReq.bPageSize = 30;
        auto reply = client->Call(206, request.get());
        ASSERT_TRUE(reply) << c.name;
        const GetRankListRes& list = reply->stBody.stGetRankListRes;
        EXPECT_EQ(0, list.nResult) << c.name;
        EXPECT_EQ(c.rows, list.bCount) << c.name;
        EXPECT_EQ(c.modeByte, list.bValue1) << c.name;
        const CltFriendEntry* own = nullptr;
        for (size_t i = 0; i < list.bCount; ++i) {
            if (std::strcmp(list.astFriend[i].szPlayerID, "P1") == 0)
                own = &list.astFriend[i];
        }
        EXPECT_EQ(c.holdsPlayer, own != nullptr) << c.name;
        // An entry carries the scores of both modes, so the endless score is present on the quick
        // page too.
        if (own)
            EXPECT_EQ(777u, own->stEndless.dwScore) << c.name;
    }
}

// A result's rank is the player's place among his friends (every player of
// the server and the characters: 18000 and 9000 quick) with that game's
// score counted, as the ranking would list it right after. A rise names the
// places gained and the friend passed right below the new place; a game
// that moves nobody names no friend.
TEST_F(LocalServerAnswers, ResultRankCountsTheOtherPlayersOfTheServer)
{
    // Both players log in before the first game and use the same server, so each one's scores move
    // the other's place.
    auto first = Player("TOKEN-A", "P1");
    auto second = Player("TOKEN-B", "P2");
    // The rows are played in order on one server and depend on each other. After P1's 20000, P2's
    // 10000 is third behind 20000 and 18000; his 500 changes nothing, as the week's best still
    // counts; his 25000 passes two places, and the friend right below him is P1. P1 then stands
    // second although he has just scored only 100.
    struct Case
    {
        const char* name;
        // Borrowed from first and second, which live to the end of the test.
        RawGameClient* client;
        uint8_t mode;
        uint32_t score;
        uint16_t rank;
        uint8_t rise;
        const char* passed; // null: no friend named
        uint32_t passedQuick;     // the friend's quick score of the week
    } cases[] = {
        {"first, above everyone", first.get(), 0, 20000, 1, 2, "NPC001", 18000},
        {"second, between the characters", second.get(), 0, 10000, 3, 1, "NPC002", 9000},
        {"second, his lower game keeps the week's best", second.get(), 0, 500, 3, 0, nullptr, 0},
        {"second, past the first", second.get(), 0, 25000, 1, 2, "P1", 20000},
        {"first, now behind him", first.get(), 0, 100, 2, 0, nullptr, 0},
        {"first, endless, a first score enters third: a rise, nobody passed", first.get(), 1, 100, 3, 1, nullptr, 0},
        {"first, endless, past the lower character", first.get(), 1, 20000, 2, 1, "NPC002", 9000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto reply = c.client->PlayGame(c.mode, c.score);
        ASSERT_TRUE(reply);
        const SeasonScoreRes& res = reply->stBody.stSeasonScoreRes;
        EXPECT_EQ(0, res.nResult);
        EXPECT_EQ(c.rank, res.wRank);
        EXPECT_EQ(c.rise, res.bValue16);
        ASSERT_EQ(c.passed != nullptr ? 1 : 0, res.bHasFriend);
        if (c.passed == nullptr)
            continue;
        EXPECT_STREQ(c.passed, res.stFriend.szPlayerID);
        // The entry is the ranking's: the friend's week scores as 206 lists them.
        ASSERT_EQ(1, res.stFriend.bHasQuick);
        // The quick score is checked even after an endless game: NPC002, passed in endless, is
        // still listed with its quick 9000.
        EXPECT_EQ(c.passedQuick, res.stFriend.stQuick.dwScore);
    }
}

// An order of several parts is taken as a whole or not at all. Both the reply to a refused order
// and a later login must show the hearts and coins that the last paid order left.
TEST_F(LocalServerAnswers, SpendIsAllOrNothing)
{
    auto client = Player();
    uint32_t coins = settings.startCoins + settings.loginReward[0];
    uint32_t price = 0;
    ASSERT_TRUE(settings.PriceOf(0, &price));

    // One heart and one item, both affordable. The order's number 77 comes back in the heart time
    // field.
    auto paid = client->Call(130, SpendOrder({HeartsSpent(1), ItemBought(0)}, 77).get());
    ASSERT_TRUE(paid);
    EXPECT_EQ(0, paid->stBody.stCostGoldOrderRes.nResult);
    EXPECT_EQ(settings.maxHearts - 1, paid->stBody.stCostGoldOrderRes.stHeartInfo.dwHeartNum);
    EXPECT_EQ(77u, paid->stBody.stCostGoldOrderRes.stHeartInfo.ullHeartTime) << "the game ticket";
    EXPECT_EQ(coins - price, paid->stBody.stCostGoldOrderRes.dwCoin);

    // A heart it can pay and an item it cannot: neither is taken.
    auto refused = client->Call(130, SpendOrder({HeartsSpent(1), ItemBought(0), ItemBought(0), ItemBought(0)}, 78).get());
    ASSERT_TRUE(refused);
    EXPECT_NE(0, refused->stBody.stCostGoldOrderRes.nResult);
    EXPECT_EQ(settings.maxHearts - 1, refused->stBody.stCostGoldOrderRes.stHeartInfo.dwHeartNum);
    EXPECT_EQ(coins - price, refused->stBody.stCostGoldOrderRes.dwCoin);

    // One heart is already spent, so an order for the full number asks for one more than is left.
    auto tooMany = client->Call(130, SpendOrder({HeartsSpent(uint16_t(settings.maxHearts))}, 79).get());
    ASSERT_TRUE(tooMany);
    EXPECT_NE(0, tooMany->stBody.stCostGoldOrderRes.nResult);
    // Entering again on the same day pays no further reward, so the coins can be compared
    // directly.
    auto check = client->EnterGame();
    ASSERT_TRUE(check);
    EXPECT_EQ(settings.maxHearts - 1, check->stBody.stEnterGameRes.stPlayer.stHeartInfo.dwHeartNum);
    EXPECT_EQ(coins - price, check->stBody.stEnterGameRes.stPlayer.dwCoin);
}

TEST_F(LocalServerAnswers, ToggleBitsAreKept)
{
    auto client = Player();
    auto set = NewBody(134);
    set->stSetToggleBitReq.bBit = 5;
    set->stSetToggleBitReq.bValue = 1;
    auto reply = client->Call(134, set.get());
    ASSERT_TRUE(reply);
    // The reply holds the whole word and not the single bit: bit 5 alone is 32.
    EXPECT_EQ(1u << 5, reply->stBody.stSetToggleBitRes.dwToggleSetting);
    // The new server knows only what the state file holds, so the bit must have been saved and not
    // merely kept in memory.
    RestartServer();
    auto again = Player();
    EXPECT_EQ(1u << 5, again->EnterGame()->stBody.stEnterGameRes.stPlayer.dwToggleSetting);
}

TEST_F(LocalServerHearts, OneSpentComesBackAfterTheRecoveryTime)
{
    // The table below is written for five hearts and 600 seconds, so a change of the defaults is
    // reported here first.
    ASSERT_EQ(5u, settings.maxHearts);
    ASSERT_EQ(600u, settings.heartRecoverSeconds);
    auto client = Player();
    // Taken before the heart is spent. The server's time moves only when the test sets now, so the
    // recovery starts exactly at t.
    const int64_t t = now;
    auto spent = client->Call(130, SpendOrder({HeartsSpent(1)}, 1).get());
    ASSERT_TRUE(spent);
    ASSERT_EQ(0, spent->stBody.stCostGoldOrderRes.nResult);

    struct Case
    {
        int64_t after;
        uint32_t hearts;
        uint32_t recover;
    } cases[] = {{0, 4, 600}, {599, 4, 1}, {600, 5, 0}, {5000, 5, 0}};
    for (const Case& c : cases) {
        now = t + c.after;
        auto info = client->Call(128);
        ASSERT_TRUE(info);
        EXPECT_EQ(c.hearts, info->stBody.stQueryGoldInfoRes.stHeartInfo.dwHeartNum) << "t + " << c.after;
        EXPECT_EQ(c.recover, info->stBody.stQueryGoldInfoRes.stHeartInfo.dwRecoverTime) << "t + " << c.after;
    }
}

TEST_F(LocalServerInput, BadInputClosesThatConnectionAloneWithOneLogLine)
{
    auto withLength = [](uint16_t total) {
        auto bytes = FakeGameServer::BuildPacket(122, 1, "P1", *NewBody(122));
        // The length is written high byte first. Only these two bytes change; the rest stays a
        // well-formed heartbeat.
        bytes[kHeadPkgLenOffset] = uint8_t(total >> 8);
        bytes[kHeadPkgLenOffset + 1] = uint8_t(total);
        return bytes;
    };
    auto openIdPastTheEnd = [] {
        auto bytes = FakeGameServer::BuildPacket(122, 1, "P1", *NewBody(122));
        // Claims an open id of 127 bytes, more than the whole packet holds.
        bytes[kHeadOpenIdLenOffset] = 0x7F;
        return bytes;
    };
    auto gm = NewBody(154);
    auto spend = NewBody(130);
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        bool loggedIn;
    } cases[] = {
        {"total length 0", withLength(0), true},
        {"total length 5", withLength(5), true},
        {"total length 16", withLength(16), true},
        {"count over capacity",
         FakeGameServer::BuildPacket(130, 1, "P1", *spend, FakeGameServer::Corruption::OverCapacityCount), true},
        {"unterminated string", FakeGameServer::BuildPacket(154, 1, "P1", *gm, FakeGameServer::Corruption::BadString),
         true},
        {"open-id length past the total length", openIdPastTheEnd(), true},
        {"a request before 120", FakeGameServer::BuildPacket(122, 1, "P1", *NewBody(122)), false},
    };
    // Logged in before the first bad packet and kept through all cases, so that any harm to a
    // neighbouring connection would show.
    auto bystander = Player("TOKEN-B", "P2");
    for (const Case& c : cases) {
        // Counted before the victim connects, so an ordinary connection and login must add no line
        // either.
        size_t before = LogLines();
        std::unique_ptr<RawGameClient> victim;
        if (c.loggedIn) {
            victim = Player();
        } else {
            victim = std::make_unique<RawGameClient>();
            ASSERT_TRUE(victim->Connect(server->Port()));
        }
        ASSERT_TRUE(victim->SendBytes(c.bytes)) << c.name;
        EXPECT_TRUE(victim->WaitClosed()) << c.name;
        // Counted after the close has arrived, so the line has to be written by then; exactly one
        // is allowed for each bad packet.
        EXPECT_EQ(before + 1, LogLines()) << c.name;
        auto beat = bystander->Call(122);
        ASSERT_TRUE(beat) << c.name << ": the other connection is still served";
        EXPECT_EQ(123, beat->stHead.wCmd);
    }
}

// A row edited or damaged on disk: values beyond what their columns mean
// are clamped when read (and no arithmetic on them overflows), so the
// player is served with sound values.
TEST_F(LocalServerInput, OutOfRangeValuesOfAStoredRowAreClamped)
{
    // Logging in once makes the player's row and its records; the client itself is not needed
    // afterwards.
    Player();
    // Each statement damages the row that the earlier cases left behind. The values are picked so
    // that a plain cast or difference would go wrong: the extreme times overflow 64 bits when
    // subtracted, and 1099511627776 is 2^40, whose lower 32 bits are 0, so cutting it off would
    // leave no coins instead of the most allowed.
    struct Case
    {
        const char* name;
        const char* sql;
        std::function<void(const EnterGameRes&)> check;
    } cases[] = {
        {"heart time at the lowest 64-bit value",
         "UPDATE players SET hearts = 2, heart_time = -9223372036854775808",
         [&](const EnterGameRes& r) { EXPECT_EQ(settings.maxHearts, r.stPlayer.stHeartInfo.dwHeartNum); }},
        {"heart time at the highest 64-bit value",
         "UPDATE players SET hearts = 2, heart_time = 9223372036854775807",
         [&](const EnterGameRes& r) {
             // A heart time in the future counts as the present: no heart has come back yet, and
             // the next one needs the full recovery time.
             EXPECT_EQ(2u, r.stPlayer.stHeartInfo.dwHeartNum);
             EXPECT_EQ(settings.heartRecoverSeconds, r.stPlayer.stHeartInfo.dwRecoverTime);
         }},
        {"last login day at the lowest 64-bit value", "UPDATE players SET last_login_day = -9223372036854775808",
         [](const EnterGameRes& r) {
             // A last login that far back begins the series of rewards again at day 1.
             EXPECT_EQ(1, r.stLoginReward.wRewardDay);
             EXPECT_EQ(1, r.stLoginReward.wValue);
         }},
        {"level and experience beyond the curve", "UPDATE players SET level = 70000, exp = 4000000000",
         [&](const EnterGameRes& r) {
             EXPECT_EQ(settings.TopLevel(), r.stPlayer.wLevel);
             // One less than the top level's cost, so the clamped row does not call for another
             // level.
             EXPECT_EQ(settings.LevelUpExp(settings.TopLevel()) - 1, r.stPlayer.dwExp);
         }},
        {"negative coins", "UPDATE players SET coins = -5",
         [](const EnterGameRes& r) { EXPECT_EQ(0u, r.stPlayer.dwCoin); }},
        {"coins beyond 32 bits", "UPDATE players SET coins = 1099511627776",
         [&](const EnterGameRes& r) { EXPECT_EQ(settings.maxCoins, r.stPlayer.dwCoin); }},
        {"more hearts than the most", "UPDATE players SET hearts = 1000",
         [&](const EnterGameRes& r) { EXPECT_EQ(settings.heartCeiling, r.stPlayer.stHeartInfo.dwHeartNum); }},
        {"a best score over the cap", "UPDATE records SET best_score = 4294967295 WHERE mode = 0",
         [&](const EnterGameRes& r) { EXPECT_EQ(settings.scoreCap, r.stPlayer.stQuickPlayInfo.dwBestScore); }},
        {"best combos beyond the 16 bits of their field", "UPDATE records SET best_combo = 70000",
         [](const EnterGameRes& r) {
             // 65535 is the most a 16-bit field holds; cutting 70000 down to 16 bits would give
             // 4464 instead.
             EXPECT_EQ(0xFFFF, r.stPlayer.stQuickPlayInfo.wMaxCombo);
             EXPECT_EQ(0xFFFF, r.stPlayer.stEndlessInfo.wMaxCombo);
         }},
    };
    for (const Case& c : cases) {
        // The server must be gone before the file is edited, so that it neither holds the database
        // nor writes its own values over the edit.
        server.reset();
        sqlite3* db = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(StatePath().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr));
        EXPECT_EQ(SQLITE_OK, sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr)) << c.name;
        // The test's connection is closed before the server opens the file again.
        sqlite3_close(db);
        StartServer();
        RawGameClient client;
        ASSERT_TRUE(client.Connect(server->Port()));
        ASSERT_TRUE(client.Login("TOKEN-A")) << c.name;
        auto enter = client.EnterGame();
        ASSERT_TRUE(enter) << c.name;
        ASSERT_EQ(0, enter->stBody.stEnterGameRes.nResult) << c.name;
        SCOPED_TRACE(c.name);
        c.check(enter->stBody.stEnterGameRes);
        auto hearts = client.Call(128);
        ASSERT_TRUE(hearts);
        // Whatever the damage, the client is never told to wait longer than one full recovery.
        EXPECT_LE(hearts->stBody.stQueryGoldInfoRes.stHeartInfo.dwRecoverTime, settings.heartRecoverSeconds);
    }
    // Clamping is silent: none of these rows leaves a line in the log.
    EXPECT_EQ(0u, LogLines());
}

// A reply of 65,535 bytes, the most the header's 16-bit length holds, goes
// out whole with that length. The ranking's fetch of 90 listed players
// reaches it with ids whose picture URLs escape most of their bytes under
// the longest picture base: the reply is measured once, then lengthened by
// the players' names (two bytes a character: an entry names its player
// twice) and the asker's open id (one byte a character).
TEST_F(LocalServerAnswers, AReplyOfTheMostBytesALengthHoldsGoesOutWhole)
{
    constexpr int kPlayers = 90;
    constexpr uint32_t kMost = 0xFFFF;
    settings.avatarBaseUrl = "http://" + std::string(LocalServerSettings::kMostAvatarBaseBytes - 7, 'h');
    // 61 marks and two digits make ids of 63 bytes. The two digits keep them distinct for any i
    // below 100.
    auto idOf = [](int i) { return std::string(61, '!') + char('0' + i / 10) + char('0' + i % 10); };
    // Names of the given lengths, with the server stopped.
    auto name = [&](const std::vector<size_t>& lengths) {
        // Stopped so that the test can write the state file itself through a PlayerStore.
        server.reset();
        PlayerStore store;
        std::string error;
        ASSERT_TRUE(store.Open(StatePath(), &error)) << error;
        for (int i = 0; i < kPlayers; ++i) {
            PlayerRecord player;
            // The first call registers the 90 players; the second finds them and only changes
            // their names.
            if (!store.Load(idOf(i), &player)) {
                player.openId = idOf(i);
                ASSERT_EQ(PlayerStore::TokenCheck::Registered, store.CheckToken(player, "hash-" + player.openId));
            }
            player.name = std::string(lengths[size_t(i)], 'n');
            ASSERT_TRUE(store.Save(player));
        }
        // Closed before the server starts, which opens the same file.
        store.Close();
        StartServer();
    };
    // Asks for the 90 players by id. The asker is an account of its own and not among them, but
    // its open id stands in the reply's header and so counts toward the length.
    auto fetch = [&](const std::string& asker) {
        auto client = Player("TOKEN-" + asker, asker);
        auto request = NewBody(206);
        request->stGetRankListReq.bIDCount = kPlayers;
        for (int i = 0; i < kPlayers; ++i)
            std::strcpy(request->stGetRankListReq.aszPlayerID[i], idOf(i).c_str());
        return client->Call(206, request.get());
    };
    std::vector<size_t> lengths(kPlayers, 1);
    // A failed ASSERT leaves only the lambda, so the caller has to check for it, or the test would
    // go on with half the names written.
    ASSERT_NO_FATAL_FAILURE(name(lengths));
    auto measured = fetch("A");
    ASSERT_TRUE(measured);
    ASSERT_EQ(kPlayers, measured->stBody.stGetRankListRes.bCount);
    // The bytes still to be filled, measured with names of one letter and the one-letter asker
    // "A".
    size_t missing = kMost - measured->stHead.wPkgLen;
    // Names add bytes in pairs, so an odd remainder is filled by the asker's id. With 101 bytes
    // missing, the asker becomes "BB" and adds 1, and the other 100 are 50 letters of names. With
    // an even number he is "B", as long as "A".
    const std::string asker = std::string(1 + missing % 2, 'B');
    missing -= missing % 2;
    for (size_t& length : lengths) {
        // A name grows from 1 to at most 63 letters, and the first names are filled up first: 300
        // bytes are 62 letters for the first, 62 for the second and 26 for the third. All 90
        // together can add 90 * 62 * 2 = 11,160 bytes; a greater gap fails the check after the
        // loop.
        const size_t more = std::min<size_t>(missing / 2, 62);
        length += more;
        missing -= 2 * more;
    }
    ASSERT_EQ(0u, missing) << "the names cannot lengthen the reply that far";
    ASSERT_NO_FATAL_FAILURE(name(lengths));
    auto longest = fetch(asker);
    ASSERT_TRUE(longest) << "the reply of " << kMost << " bytes did not come whole";
    EXPECT_EQ(kMost, longest->stHead.wPkgLen);
    const GetRankListRes& list = longest->stBody.stGetRankListRes;
    ASSERT_EQ(kPlayers, list.bCount);
    // The last entry is compared because a reply cut short would lose its end first.
    EXPECT_EQ(idOf(kPlayers - 1), list.astFriend[kPlayers - 1].szPlayerID);
    EXPECT_EQ(std::string(lengths.back(), 'n'), list.astFriend[kPlayers - 1].szName);
    EXPECT_EQ(0u, LogLines());
}

// The port is taken before the state file is touched: a second server on
// a port in use says why, and leaves no state file behind.
TEST(LocalServerStart, APortInUseIsReportedWithItsReasonBeforeTheStateFileIsOpened)
{
    // The address asks for no particular port, so the system picks a free one and getsockname
    // tells which. The socket keeps listening while the server tries to start on the same port.
    int taken = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(taken, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    ASSERT_EQ(0, bind(taken, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)));
    ASSERT_EQ(0, listen(taken, 1));
    ASSERT_EQ(0, getsockname(taken, reinterpret_cast<sockaddr*>(&addr), &len));
    const uint16_t port = ntohs(addr.sin_port);

    TempDir dir;
    LocalGameServer server{LocalServerSettings()};
    std::string error;
    EXPECT_FALSE(server.Start(dir.File("state.db"), port, &error));
    // The message has to give both the system's reason and the port number, so that a user can
    // tell what to change.
    EXPECT_NE(std::string::npos, error.find(std::strerror(EADDRINUSE))) << error;
    EXPECT_NE(std::string::npos, error.find(std::to_string(port))) << error;
    struct stat st
    {
    };
    // A failing stat means that the file does not exist.
    EXPECT_NE(0, stat(dir.File("state.db").c_str(), &st)) << "the state file was made";
    close(taken);
}

// A commit that waits (another process holds the state file's write lock)
// holds back its own connection only: the other connection's heartbeats are
// answered meanwhile, and the waiting request is answered after its commit,
// ahead of what its connection sent later.
TEST_F(LocalServerAnswers, ASlowCommitHoldsBackOnlyItsOwnConnection)
{
    // The server gives a locked commit two seconds. On a machine loaded past
    // that (sanitizers, a dozen programs at once) the beat's round trip and
    // the look below can outlast it: the commit then gives up before the
    // lock goes, which is not the case at hand, and it is played again.
    constexpr auto kInsideTheServersWait = std::chrono::milliseconds(1500);
    // A repeated attempt logs in afresh and sets the same bit again, so the expected reply does
    // not depend on how many attempts came before.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        auto waiting = Player("TOKEN-A", "P1");
        auto other = Player("TOKEN-B", "P2");
        sqlite3* db = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(StatePath().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr));
        // BEGIN IMMEDIATE takes the write lock at once without writing anything, so the server's
        // commit has to wait until this transaction ends.
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
        const auto locked = std::chrono::steady_clock::now();

        auto toggle = NewBody(134);
        toggle->stSetToggleBitReq.bBit = 4;
        toggle->stSetToggleBitReq.bValue = 1;
        const uint32_t toggleId = waiting->Send(134, toggle.get());
        // Sent behind the toggle on the same connection: this heartbeat needs no commit, but it
        // must not overtake the request before it.
        const uint32_t beatId = waiting->Send(122);
        auto beat = other->Call(122);
        // A brief look that is expected to find nothing; a reply here would mean an answer given
        // before its change was saved.
        const bool answeredEarly = waiting->Read(20) != nullptr;
        // Judged before any assertion: when the time ran out, what was seen proves nothing, so the
        // lock is released and the attempt is dropped.
        if (std::chrono::steady_clock::now() - locked > kInsideTheServersWait) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            continue;
        }
        ASSERT_TRUE(beat) << "the other connection waits for the commit";
        EXPECT_EQ(123, beat->stHead.wCmd);
        EXPECT_FALSE(answeredEarly) << "nothing is answered before the commit";
        // Ending the empty transaction frees the lock and lets the server's commit go through.
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
        sqlite3_close(db);

        // The replies must come in the order of the requests: first the toggle with its saved
        // word, 1 << 4 = 16, then the heartbeat.
        auto first = waiting->Read();
        ASSERT_TRUE(first);
        EXPECT_EQ(toggleId, first->stHead.dwRequestID);
        EXPECT_EQ(0, first->stBody.stSetToggleBitRes.nResult);
        EXPECT_EQ(1u << 4, first->stBody.stSetToggleBitRes.dwToggleSetting);
        auto second = waiting->Read();
        ASSERT_TRUE(second);
        EXPECT_EQ(beatId, second->stHead.dwRequestID);
        // One attempt within the time is enough; the failure below is reached only when all three
        // took too long.
        return;
    }
    FAIL() << "three tries outlasted the server's wait for the lock: the other connection was held back too, or "
              "the machine is too loaded to tell";
}
