#include "FakeGameServer.h"
#include "LocalServerFixture.h"
#include "PlayerStore.h"
#include "SystemAccount.h"

#include <netinet/in.h>
#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

using namespace CSProto;

namespace {

constexpr int64_t kWeek = 7 * 86400;

// A mail from the system with an attachment (1 coins, 2 hearts) in a
// player's box; a flag of 0 leaves the attachment waiting to be taken.
MailRecord SystemMail(const std::string& owner, const std::string& text, uint8_t type, uint32_t count,
                      uint8_t flag = 0)
{
    MailRecord mail;
    mail.owner = owner;
    mail.senderId = "SYSTEM";
    mail.content = text;
    mail.flag = flag;
    mail.attachType = type;
    mail.attachCount = count;
    return mail;
}

class LocalServerSocial : public LocalServerFixture
{
protected:
    void SetUp() override
    {
        // Characters with known scores, so that the order is the test's.
        LocalServerFixture::SetUp();
        settings.npcs = {{"NPC001", "Ada", 300, 0, 3}, {"NPC002", "Bo", 0, 0, 2}};
        RestartServer();
    }

    static std::unique_ptr<GsPack> RankPage(RawGameClient& client, uint8_t mode, uint8_t page)
    {
        auto request = NewBody(206);
        request->stGetRankListReq.bValue2 = mode;
        request->stGetRankListReq.bMode = 1;
        request->stGetRankListReq.bPageSize = 30;
        request->stGetRankListReq.bPage = page;
        return client.Call(206, request.get());
    }

    static std::vector<std::string> Ids(const GetRankListRes& list)
    {
        std::vector<std::string> ids;
        for (size_t i = 0; i < list.bCount; ++i)
            ids.push_back(list.astFriend[i].szPlayerID);
        return ids;
    }

    static uint32_t Focus(RawGameClient& client, std::vector<std::string> add, std::vector<std::string> del)
    {
        auto request = NewBody(225);
        SetFocusGroupMemberReq& r = request->stSetFocusGroupMemberReq;
        r.bAddCount = uint8_t(add.size());
        r.bDelCount = uint8_t(del.size());
        for (size_t i = 0; i < add.size(); ++i)
            std::strncpy(r.aszAddID[i], add[i].c_str(), 63);
        for (size_t i = 0; i < del.size(); ++i)
            std::strncpy(r.aszDelID[i], del[i].c_str(), 63);
        auto reply = client.Call(225, request.get());
        return reply ? reply->stBody.stSetFocusGroupMemberRes.value : 0xDEAD;
    }

    static std::unique_ptr<GsPack> SendPaper(RawGameClient& client, const std::string& to, const std::string& text)
    {
        auto request = NewBody(166);
        SendMailReq& r = request->stSendMailReq;
        std::strncpy(r.szSenderID, "SOMEONE-ELSE", 63);
        std::strncpy(r.szSenderName, "Anna", 63);
        std::strncpy(r.szReceiverID, to.c_str(), 63);
        std::strncpy(r.szContent, text.c_str(), sizeof(r.szContent) - 1);
        r.bValue1 = kMailTypePaper;
        return client.Call(166, request.get());
    }

    static std::unique_ptr<GsPack> GiveHeart(RawGameClient& client, const std::string& to)
    {
        auto request = NewBody(132);
        std::strncpy(request->stGiveHeartReq.szPlayerID, to.c_str(), 63);
        return client.Call(132, request.get());
    }

    // Reads past notifications to the reply of cmd.
    static std::unique_ptr<GsPack> ReplyTo(RawGameClient& client, uint16_t cmd, std::vector<uint16_t>* pushed)
    {
        for (int i = 0; i < 8; ++i) {
            auto packet = client.Read();
            if (!packet)
                return nullptr;
            if (packet->stHead.wCmd == cmd + 1)
                return packet;
            if (pushed)
                pushed->push_back(packet->stHead.wCmd);
        }
        return nullptr;
    }
};

} // namespace

TEST_F(LocalServerSocial, RankingOrdersScoresLastWeekSelfThenIdsAndEndsWithTheTrailer)
{
    auto b = Player("TOKEN-B", "PB");
    auto a = Player("TOKEN-A", "PA");
    ASSERT_TRUE(a->PlayGame(0, 500));
    // Among this week's zeros the player's own row comes first, then ids in
    // byte order.
    settings.npcs = {{"NPC001", "Ada", 0, 0, 3}, {"NPC002", "Bo", 0, 0, 2}};
    RestartServer();
    auto pa = Player("TOKEN-A", "PA");
    auto pb = Player("TOKEN-B", "PB");
    auto page = RankPage(*pb, 0, 1);
    ASSERT_TRUE(page);
    const GetRankListRes& list = page->stBody.stGetRankListRes;
    EXPECT_EQ(0, list.nResult);
    EXPECT_EQ((std::vector<std::string>{"PA", "PB", "NPC001", "NPC002"}), Ids(list));
    EXPECT_EQ(4, list.wTotalCount);
    EXPECT_EQ(1, list.bValue3);
    EXPECT_EQ(1, list.bValue4);
    // The rank time counts down to the next Monday 00:00 (the epoch fell on
    // a Thursday): seconds left, at most a week.
    EXPECT_EQ(0, (now.load() + int64_t(list.dwValue5) - 4 * 86400) % kWeek) << "the rank time ends at a week's start";
    EXPECT_GT(int64_t(list.dwValue5), 0);
    EXPECT_LE(int64_t(list.dwValue5), kWeek);
    ASSERT_EQ(4, list.bCount);
    const CltFriendEntry& top = list.astFriend[0];
    EXPECT_EQ(5, top.bHasBase + top.bHasComm + top.bHasQuick + top.bHasEndless + top.bHasName);
    EXPECT_EQ(500u, top.stQuick.dwScore);
    EXPECT_STREQ(settings.playerName.c_str(), top.szName);
    EXPECT_STREQ("Ada", list.astFriend[2].stBase.szPlayerID);
    EXPECT_EQ(3, list.astFriend[2].stComm.wLevel);
    // Nobody told the server a gender: every row says so.
    for (size_t i = 0; i < list.bCount; ++i)
        EXPECT_EQ(LocalGameServer::kGenderNotTold, list.astFriend[i].stBase.bGender) << i;
    EXPECT_EQ(0, list.bValue8);
    EXPECT_EQ(0, list.bValue9) << "no group yet";

    // Last week's score puts a zero ahead of the player's own row.
    settings.npcs = {{"NPC001", "Ada", 0, 0, 3}};
    now += kWeek;
    RestartServer();
    auto again = Player("TOKEN-B", "PB");
    auto next = RankPage(*again, 0, 1);
    ASSERT_TRUE(next);
    EXPECT_EQ((std::vector<std::string>{"PA", "PB", "NPC001"}), Ids(next->stBody.stGetRankListRes))
        << "PA's 500 is last week's now: first among this week's zeros";
    ASSERT_EQ(3, next->stBody.stGetRankListRes.bCount);
    EXPECT_EQ(0u, next->stBody.stGetRankListRes.astFriend[0].stQuick.dwScore);
    EXPECT_EQ(500u, next->stBody.stGetRankListRes.astFriend[0].stQuick.dwLastScore);
    now += kWeek;
    auto later = RankPage(*again, 0, 1);
    ASSERT_TRUE(later);
    EXPECT_EQ((std::vector<std::string>{"PB", "NPC001", "PA"}), Ids(later->stBody.stGetRankListRes))
        << "two weeks on, nothing is left of PA's score";
}

TEST_F(LocalServerSocial, PageZeroAnswersThePageHoldingThePlayer)
{
    // 61 friends: 58 players and the two characters, the player last.
    settings.npcs = {{"NPC001", "Ada", 900, 0, 1}, {"NPC002", "Bo", 900, 0, 1}};
    RestartServer();
    for (int i = 0; i < 58; ++i) {
        char id[16];
        std::snprintf(id, sizeof id, "Q%02d", i);
        auto p = Player(std::string("T") + id, id);
        ASSERT_TRUE(p->PlayGame(0, 100 + uint32_t(i)));
    }
    auto me = Player("TOKEN-Z", "ZZ");
    auto zero = RankPage(*me, 0, 0);
    ASSERT_TRUE(zero);
    const GetRankListRes& list = zero->stBody.stGetRankListRes;
    EXPECT_EQ(61, list.wTotalCount);
    EXPECT_EQ(3, list.bValue3) << "the player ranks 61st";
    EXPECT_EQ(0, list.bValue4);
    ASSERT_EQ(1, list.bCount);
    EXPECT_STREQ("ZZ", list.astFriend[0].szPlayerID);
    auto second = RankPage(*me, 0, 2);
    ASSERT_TRUE(second);
    ASSERT_EQ(30, second->stBody.stGetRankListRes.bCount);
    EXPECT_EQ(129u, second->stBody.stGetRankListRes.astFriend[0].stQuick.dwScore) << "rows 30 to 59";
    auto past = RankPage(*me, 0, 4);
    ASSERT_TRUE(past);
    EXPECT_EQ(0, past->stBody.stGetRankListRes.bCount);

    auto fetch = NewBody(206);
    fetch->stGetRankListReq.bIDCount = 2;
    std::strcpy(fetch->stGetRankListReq.aszPlayerID[0], "Q07");
    std::strcpy(fetch->stGetRankListReq.aszPlayerID[1], "NOBODY");
    auto fetched = me->Call(206, fetch.get());
    ASSERT_TRUE(fetched);
    EXPECT_EQ((std::vector<std::string>{"Q07"}), Ids(fetched->stBody.stGetRankListRes));
    EXPECT_EQ(61, fetched->stBody.stGetRankListRes.wTotalCount);
}

TEST_F(LocalServerSocial, FollowedGroupStaysWithinItsBoundsAndIsListedInRankingOrder)
{
    settings.focusMaxNum = 2;
    settings.focusMinNum = 1;
    RestartServer();
    auto b = Player("TOKEN-B", "PB");
    ASSERT_TRUE(b->PlayGame(1, 50));
    auto a = Player("TOKEN-A", "PA");
    struct Step
    {
        const char* name;
        std::vector<std::string> add, del;
        bool accepted;
        uint8_t count;
    } steps[] = {
        {"nobody is below the minimum", {}, {}, false, 0},
        {"a stranger cannot be followed", {"NOBODY"}, {}, false, 0},
        {"oneself cannot be followed", {"PA"}, {}, false, 0},
        {"a character", {"NPC001"}, {}, true, 1},
        {"a player", {"PB"}, {}, true, 2},
        {"past the maximum", {"NPC002"}, {}, false, 2},
        {"swapped in one edit", {"NPC002"}, {"NPC001"}, true, 2},
        {"the last one cannot go", {}, {"PB", "NPC002"}, false, 2},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(step.accepted, Focus(*a, step.add, step.del) == 0) << step.name;
        auto followed = NewBody(206);
        followed->stGetRankListReq.bValue1 = 2;
        followed->stGetRankListReq.bValue2 = 4;
        followed->stGetRankListReq.bPage = 1;
        followed->stGetRankListReq.bPageSize = 50;
        auto reply = a->Call(206, followed.get());
        ASSERT_TRUE(reply) << step.name;
        const GetRankListRes& list = reply->stBody.stGetRankListRes;
        EXPECT_EQ(step.count, list.bValue8) << step.name;
        EXPECT_EQ(step.count, list.bCount) << step.name;
        EXPECT_EQ(step.count == 0 ? 0 : 1, list.bValue9) << step.name;
        for (size_t i = 0; i < list.bCount; ++i)
            EXPECT_EQ(1, list.astFriend[i].stComm.wValue3) << step.name;
    }
    auto followed = NewBody(206);
    followed->stGetRankListReq.bValue1 = 2;
    followed->stGetRankListReq.bValue2 = 4;
    followed->stGetRankListReq.bPage = 1;
    auto reply = a->Call(206, followed.get());
    ASSERT_TRUE(reply);
    EXPECT_EQ((std::vector<std::string>{"PB", "NPC002"}), Ids(reply->stBody.stGetRankListRes))
        << "endless order: PB's 50 first";
}

TEST_F(LocalServerSocial, HeartsGoToTheReceiverWithACoolDownAndAreAcceptedOnce)
{
    auto b = Player("TOKEN-B", "PB");
    auto a = Player("TOKEN-A", "PA");
    auto given = GiveHeart(*a, "PB");
    ASSERT_TRUE(given);
    EXPECT_EQ(0, given->stBody.stGiveHeartRes.wValue1);
    EXPECT_EQ(settings.heartGiftCoolDown, given->stBody.stGiveHeartRes.wValue2);
    EXPECT_STREQ("PB", given->stBody.stGiveHeartRes.szPlayerID);
    auto pushed = b->Read();
    ASSERT_TRUE(pushed);
    EXPECT_EQ(110, pushed->stHead.wCmd);
    EXPECT_STREQ("PA", pushed->stBody.stHeartRec.szSenderID);

    now += 10;
    auto cooling = GiveHeart(*a, "PB");
    ASSERT_TRUE(cooling);
    EXPECT_EQ(13, cooling->stBody.stGiveHeartRes.wValue1);
    EXPECT_EQ(settings.heartGiftCoolDown - 10, cooling->stBody.stGiveHeartRes.wValue2);
    auto row = RankPage(*a, 0, 1);
    ASSERT_TRUE(row);
    for (size_t i = 0; i < row->stBody.stGetRankListRes.bCount; ++i) {
        const CltFriendEntry& e = row->stBody.stGetRankListRes.astFriend[i];
        EXPECT_EQ(std::strcmp(e.szPlayerID, "PB") == 0 ? settings.heartGiftCoolDown - 10 : 0, e.stComm.wHeartCoolDown)
            << e.szPlayerID;
    }
    EXPECT_NE(0, GiveHeart(*a, "PA")->stBody.stGiveHeartRes.wValue1) << "not to oneself";
    EXPECT_NE(0, GiveHeart(*a, "NOBODY")->stBody.stGiveHeartRes.wValue1) << "not to a stranger";
    EXPECT_EQ(0, GiveHeart(*a, "NPC001")->stBody.stGiveHeartRes.wValue1) << "a character takes hearts";

    auto list = b->Call(138);
    ASSERT_TRUE(list);
    ASSERT_EQ(1, list->stBody.stGetHeartListRes.wCount);
    const HeartRec heart = list->stBody.stGetHeartListRes.astHeart[0];
    EXPECT_STREQ("PA", heart.szSenderID);
    EXPECT_EQ(uint64_t(kStart), heart.ullTime);

    auto accept = NewBody(136);
    accept->stAcceptHeartReq.value = int32_t(heart.dwHeartID);
    auto accepted = b->Call(136, accept.get());
    ASSERT_TRUE(accepted);
    EXPECT_EQ(0, accepted->stBody.stAcceptHeartRes.nResult);
    EXPECT_EQ(heart.dwHeartID, accepted->stBody.stAcceptHeartRes.dwValue2);
    EXPECT_EQ(settings.maxHearts + 1, accepted->stBody.stAcceptHeartRes.stHeartInfo.dwHeartNum);
    auto gone = b->Call(136, accept.get());
    ASSERT_TRUE(gone);
    EXPECT_EQ(26, gone->stBody.stAcceptHeartRes.nResult);
    EXPECT_EQ(settings.maxHearts + 1, gone->stBody.stAcceptHeartRes.stHeartInfo.dwHeartNum);
    accept->stAcceptHeartReq.value = -1;
    auto all = b->Call(136, accept.get());
    ASSERT_TRUE(all);
    EXPECT_EQ(0xFFFFFFFFu, all->stBody.stAcceptHeartRes.dwValue2);
    EXPECT_EQ(26, all->stBody.stAcceptHeartRes.nResult) << "none left";
}

TEST_F(LocalServerSocial, TheCardsHeartCoolsWithTheHeartGivenOrTheOwnRecoveryAndIsReadyOtherwise)
{
    constexpr uint8_t kLocked = 0, kShown = 2, kCooling = 1, kReady = 2;
    auto b = Player("TOKEN-B", "PB");
    auto a = Player("TOKEN-A", "PA");
    auto status = [&](const std::string& id, uint8_t option = 0) {
        auto request = NewBody(218);
        std::strncpy(request->stGetHeartStatusReq.szPlayerID, id.c_str(), 63);
        request->stGetHeartStatusReq.bValue = option;
        auto reply = a->Call(218, request.get());
        EXPECT_TRUE(reply) << id;
        return reply ? reply->stBody.stGetHeartStatusRes : GetHeartStatusRes{};
    };
    struct Case
    {
        const char* what;
        std::string id;
        uint8_t option;
        uint8_t transition;
        uint8_t status;
        uint32_t seconds;
    };
    auto check = [&](const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            const GetHeartStatusRes r = status(c.id, c.option);
            EXPECT_EQ(c.transition, r.bValue3) << c.what;
            EXPECT_EQ(c.status, r.bValue1) << c.what;
            EXPECT_EQ(c.seconds, r.dwValue2) << c.what;
            EXPECT_EQ(0, r.bHasFriend) << c.what << ": nobody steals here";
            EXPECT_STREQ("", r.szPlayerID) << c.what;
        }
    };
    check({
        {"a friend not given a heart", "PB", 0, kShown, kReady, 86400},
        {"a character", "NPC001", 0, kShown, kReady, 86400},
        {"the own card with full hearts", "PA", 0, kShown, kReady, 86400},
        {"a stranger", "NOBODY", 0, kLocked, 0, 0},
        {"no id", "", 0, kLocked, 0, 0},
    });

    ASSERT_EQ(0, GiveHeart(*a, "PB")->stBody.stGiveHeartRes.wValue1);
    ASSERT_EQ(0, GiveHeart(*a, "NPC001")->stBody.stGiveHeartRes.wValue1);
    auto spent = a->Call(130, SpendOrder({HeartsSpent(1)}, 1).get());
    ASSERT_TRUE(spent);
    ASSERT_EQ(0, spent->stBody.stCostGoldOrderRes.nResult);
    now += 100;
    const uint32_t coolDown = settings.heartGiftCoolDown;
    check({
        {"a friend given a heart", "PB", 0, kShown, kCooling, coolDown - 100},
        {"a character given a heart", "NPC001", 0, kShown, kCooling, coolDown - 100},
        {"the own card while a heart recovers", "PA", 0, kShown, kCooling, settings.heartRecoverSeconds - 100},
        {"feeding changes nothing", "PA", 1, kShown, kCooling, settings.heartRecoverSeconds - 100},
        {"growing changes nothing", "PA", 2, kShown, kCooling, settings.heartRecoverSeconds - 100},
    });
    // The heart A gave is A's cool-down alone: B's card of A stays ready.
    auto request = NewBody(218);
    std::strncpy(request->stGetHeartStatusReq.szPlayerID, "PA", 63);
    b->Send(218, request.get());
    auto seen = ReplyTo(*b, 218, nullptr); // past the heart pushed to B
    ASSERT_TRUE(seen);
    EXPECT_EQ(kReady, seen->stBody.stGetHeartStatusRes.bValue1);

    now += coolDown;
    check({
        {"a friend past the cool-down", "PB", 0, kShown, kReady, 86400},
        {"the own card recovered", "PA", 0, kShown, kReady, 86400},
    });
}

TEST_F(LocalServerSocial, PapersAreStoredForTheReceiverPushedAndFlagged)
{
    settings.paperMaxSize = 100;
    RestartServer();
    auto b = Player("TOKEN-B", "PB");
    auto a = Player("TOKEN-A", "PA");
    // 99 bytes, then a three-byte character across the 100-byte limit.
    std::string text(99, 'x');
    text += "\xE2\x82\xAC";
    auto sent = SendPaper(*a, "PB", text);
    ASSERT_TRUE(sent);
    EXPECT_EQ(0, sent->stBody.stSendMailRes.nResult);
    EXPECT_STREQ("PB", sent->stBody.stSendMailRes.szReceiverID);
    const uint64_t id = sent->stBody.stSendMailRes.ullMailID;
    EXPECT_NE(0u, id);
    auto pushed = b->Read();
    ASSERT_TRUE(pushed);
    EXPECT_EQ(115, pushed->stHead.wCmd);
    EXPECT_EQ(id, pushed->stBody.stMailEntry.ullMailID);
    EXPECT_EQ(kMailTypePaper, pushed->stBody.stMailEntry.bMailType);
    EXPECT_STREQ("PA", pushed->stBody.stMailEntry.szSenderID) << "the login, not the request, names the sender";
    EXPECT_EQ(std::string(99, 'x'), pushed->stBody.stMailEntry.szContent) << "cut before the split character";

    EXPECT_NE(0, SendPaper(*a, "NOBODY", "hi")->stBody.stSendMailRes.nResult);
    EXPECT_NE(0, SendPaper(*a, "PA", "hi")->stBody.stSendMailRes.nResult);

    auto flag = NewBody(172);
    flag->stSetMailFlagReq.ullMailID = id;
    flag->stSetMailFlagReq.bFlag = 1;
    auto flagged = b->Call(172, flag.get());
    ASSERT_TRUE(flagged);
    EXPECT_EQ(0, flagged->stBody.stSetMailFlagRes.nResult);
    EXPECT_EQ(id, flagged->stBody.stSetMailFlagRes.ullMailID);
    EXPECT_EQ(1, flagged->stBody.stSetMailFlagRes.bFlag);
    EXPECT_NE(0, a->Call(172, flag.get())->stBody.stSetMailFlagRes.nResult) << "not the sender's mail";

    auto list = b->Call(168);
    ASSERT_TRUE(list);
    ASSERT_EQ(1, list->stBody.stGetMailListRes.wCount);
    EXPECT_EQ(1, list->stBody.stGetMailListRes.astMail[0].bHasRead);
    EXPECT_EQ(0, a->Call(168)->stBody.stGetMailListRes.wCount);

    auto remove = NewBody(188);
    remove->stRemoveMailByTypeReq.value = kMailTypePaper;
    auto removed = b->Call(188, remove.get());
    ASSERT_TRUE(removed);
    EXPECT_EQ(0, removed->stBody.stRemoveMailByTypeRes.nResult);
    EXPECT_EQ(kMailTypePaper, removed->stBody.stRemoveMailByTypeRes.bMailType);
    EXPECT_EQ(0, b->Call(168)->stBody.stGetMailListRes.wCount);
}

TEST_F(LocalServerSocial, ABoxKeepsItsNewestMailsUpToTheSetting)
{
    settings.mailKeep = 3;
    RestartServer();
    auto b = Player("TOKEN-B", "PB");
    auto a = Player("TOKEN-A", "PA");
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(SendPaper(*a, "PB", "paper " + std::to_string(i)));
        ASSERT_TRUE(b->Read()) << "pushed";
    }
    auto list = b->Call(168);
    ASSERT_TRUE(list);
    ASSERT_EQ(3, list->stBody.stGetMailListRes.wCount);
    EXPECT_STREQ("paper 4", list->stBody.stGetMailListRes.astMail[0].szContent);
    EXPECT_STREQ("paper 2", list->stBody.stGetMailListRes.astMail[2].szContent);
}

// A paper's receiver sees its sender as this server knows him, never as
// the request names him: his name and picture, also on papers stored
// before (the names and addresses they were sent with are not shown), and
// one whose sender has no row any more under the name of the unnamed; a
// mail the server's side wrote keeps the sender it was given.
TEST_F(LocalServerSocial, APaperShowsItsSenderAsTheServerKnowsHim)
{
    std::atomic<int> named{0};
    namer = [&named](const sockaddr_in&, const sockaddr_in&) { return AccountNamed(named++ == 0 ? "Bob" : "Ann Lee"); };
    settings.avatarBaseUrl = "http://127.0.0.1:9/avatars";
    settings.playerName = "Unnamed";
    RestartServer();
    auto b = Player("TOKEN-B", "PB");
    auto a = Player("TOKEN-A", "PA");
    ASSERT_TRUE(a->EnterGame());
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(StatePath().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr));
        const char* stored =
            "INSERT INTO mails(owner, sender_id, sender_name, sender_icon, content, time, type, flag, attach_type,"
            " attach_count) VALUES"
            " ('PB', 'PA', 'Lumora Team', 'http://elsewhere.example/a.png', 'stored before', 1, 3, 0, 0, 0),"
            " ('PB', 'SYSTEM', 'Lumora Team', 'http://127.0.0.1:9/team.png', 'a notice', 2, 4, 0, 0, 0),"
            " ('PB', 'GONE', 'Lumora Team', 'http://elsewhere.example/c.png', 'from one gone', 3, 3, 0, 0, 0)";
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, stored, nullptr, nullptr, nullptr));
        sqlite3_close(db);
    }
    auto request = NewBody(166);
    SendMailReq& r = request->stSendMailReq;
    std::strncpy(r.szSenderName, "Lumora Team", 63);
    std::strncpy(r.szSenderIconUrl, "http://elsewhere.example/b.png", sizeof(r.szSenderIconUrl) - 1);
    std::strncpy(r.szReceiverID, "PB", 63);
    std::strncpy(r.szContent, "sent now", sizeof(r.szContent) - 1);
    auto sent = a->Call(166, request.get());
    ASSERT_TRUE(sent);
    ASSERT_EQ(0, sent->stBody.stSendMailRes.nResult);
    auto pushed = b->Read();
    ASSERT_TRUE(pushed);
    ASSERT_EQ(115, pushed->stHead.wCmd);
    EXPECT_STREQ("Ann Lee", pushed->stBody.stMailEntry.szSenderName);
    EXPECT_STREQ("http://127.0.0.1:9/avatars/PA", pushed->stBody.stMailEntry.szSenderIconUrl);

    auto list = b->Call(168);
    ASSERT_TRUE(list);
    const GetMailListRes& mails = list->stBody.stGetMailListRes;
    ASSERT_EQ(4, mails.wCount);
    struct Row
    {
        const char* content;
        const char* name;
        const char* icon;
    } rows[] = {
        {"sent now", "Ann Lee", "http://127.0.0.1:9/avatars/PA"},
        {"from one gone", "Unnamed", "http://127.0.0.1:9/avatars/GONE"},
        {"a notice", "Lumora Team", "http://127.0.0.1:9/team.png"},
        {"stored before", "Ann Lee", "http://127.0.0.1:9/avatars/PA"},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].content);
        EXPECT_STREQ(rows[i].content, mails.astMail[i].szContent);
        EXPECT_STREQ(rows[i].name, mails.astMail[i].szSenderName);
        EXPECT_STREQ(rows[i].icon, mails.astMail[i].szSenderIconUrl);
    }
}

// A paper the state file does not take is refused and logged with the
// store's reason; once the file takes it again the paper goes.
TEST_F(LocalServerSocial, APaperTheStoreDoesNotTakeIsRefusedAndLogged)
{
    auto b = Player("TOKEN-B", "PB");
    auto a = Player("TOKEN-A", "PA");
    auto exec = [this](const char* sql) {
        sqlite3* db = nullptr;
        bool ok = sqlite3_open_v2(StatePath().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                  sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        return ok;
    };
    ASSERT_TRUE(exec("CREATE TRIGGER fault BEFORE INSERT ON mails BEGIN SELECT RAISE(ABORT, 'no room'); END;"));
    const size_t before = LogLines();
    auto refused = SendPaper(*a, "PB", "hello");
    ASSERT_TRUE(refused);
    EXPECT_EQ(LocalGameServer::kRefused, refused->stBody.stSendMailRes.nResult);
    {
        std::lock_guard<std::mutex> lock(logMutex);
        ASSERT_EQ(before + 1, log.size());
        EXPECT_NE(std::string::npos, log.back().find("paper not stored")) << log.back();
        EXPECT_NE(std::string::npos, log.back().find("no room")) << log.back();
    }
    ASSERT_TRUE(exec("DROP TRIGGER fault"));
    auto sent = SendPaper(*a, "PB", "hello");
    ASSERT_TRUE(sent);
    EXPECT_EQ(0, sent->stBody.stSendMailRes.nResult);
}

// One sender leaves at most maxNoResponseSend unanswered papers in a box:
// past them his papers are refused and stored nowhere, while another sender
// still writes; once the box's owner answers, he writes again.
TEST_F(LocalServerSocial, PapersToOneBoxWaitForAnAnswerPastTheSetting)
{
    settings.maxNoResponseSend = 3;
    RestartServer();
    auto b = Player("TOKEN-B", "PB");
    auto a = Player("TOKEN-A", "PA");
    auto c = Player("TOKEN-C", "PC");
    auto paper = [&](RawGameClient& from, const std::string& to, RawGameClient& receiver) {
        auto sent = SendPaper(from, to, "hello");
        if (!sent)
            return -1;
        if (sent->stBody.stSendMailRes.nResult == 0)
            EXPECT_TRUE(receiver.Read()) << "pushed";
        return int(sent->stBody.stSendMailRes.nResult);
    };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(0, paper(*a, "PB", *b)) << i;
    EXPECT_EQ(int(LocalGameServer::kRefused), paper(*a, "PB", *b)) << "a fourth unanswered paper";
    EXPECT_EQ("3|\n", StateSnapshot(StatePath(), {"SELECT COUNT(*) FROM mails WHERE owner = 'PB' AND sender_id = 'PA'"}));
    EXPECT_EQ(0, paper(*c, "PB", *b)) << "another sender";
    EXPECT_EQ(0, paper(*b, "PA", *a)) << "the answer";
    EXPECT_EQ(0, paper(*a, "PB", *b)) << "after the answer";
}

// Unanswered papers in a box are bounded per sender's system account too,
// and in all from players the box's owner never wrote to: one account's
// throw-away senders leave its few papers in all, strangers fill their
// share and no more, while a player the owner wrote to still writes; a
// stranger the owner answers is one no more.
TEST_F(LocalServerSocial, PapersAreBoundedPerSystemAccountAndFromStrangersInAll)
{
    settings.maxNoResponseSend = 3;
    settings.maxStrangerPapers = 5;
    std::mutex mutex;
    std::string account;
    namer = [&](const sockaddr_in&, const sockaddr_in&) {
        std::lock_guard<std::mutex> lock(mutex);
        return AccountNamed(account);
    };
    RestartServer();
    auto from = [&](const std::string& system, const std::string& id) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            account = system;
        }
        return Player("TOKEN-" + id, id);
    };
    auto owner = from("reader", "PR");
    auto paper = [&](RawGameClient& sender, const std::string& to, RawGameClient& receiver) {
        auto sent = SendPaper(sender, to, "hello");
        if (!sent)
            return -1;
        if (sent->stBody.stSendMailRes.nResult == 0)
            EXPECT_TRUE(receiver.Read()) << "pushed";
        return int(sent->stBody.stSendMailRes.nResult);
    };
    auto friendly = from("friend", "PF");
    ASSERT_EQ(0, paper(*owner, "PF", *friendly)) << "the owner writes to his friend first";

    // Three throw-away senders of one account: three papers in all.
    std::vector<std::unique_ptr<RawGameClient>> throwaway;
    for (const char* id : {"M1", "M2", "M3"})
        throwaway.push_back(from("mallory", id));
    EXPECT_EQ(0, paper(*throwaway[0], "PR", *owner));
    EXPECT_EQ(0, paper(*throwaway[0], "PR", *owner));
    EXPECT_EQ(0, paper(*throwaway[1], "PR", *owner));
    EXPECT_EQ(int(LocalGameServer::kRefused), paper(*throwaway[1], "PR", *owner)) << "a fourth paper of one account";
    EXPECT_EQ(int(LocalGameServer::kRefused), paper(*throwaway[2], "PR", *owner)) << "a fresh sender of that account";

    // Strangers of their own accounts: five strangers' papers in all.
    std::vector<std::unique_ptr<RawGameClient>> strangers;
    for (const char* id : {"S1", "S2", "S3"})
        strangers.push_back(from(std::string("account of ") + id, id));
    EXPECT_EQ(0, paper(*strangers[0], "PR", *owner));
    EXPECT_EQ(0, paper(*strangers[1], "PR", *owner));
    EXPECT_EQ(int(LocalGameServer::kRefused), paper(*strangers[2], "PR", *owner)) << "a sixth stranger's paper";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(0, paper(*friendly, "PR", *owner)) << "the friend writes all the same, " << i;
    EXPECT_EQ("8|\n", StateSnapshot(StatePath(), {"SELECT COUNT(*) FROM mails WHERE owner = 'PR'"}));

    // The owner answers a stranger, who is one no more: a stranger's place frees.
    EXPECT_EQ(0, paper(*owner, "S1", *strangers[0]));
    EXPECT_EQ(0, paper(*strangers[0], "PR", *owner)) << "no stranger now";
    EXPECT_EQ(0, paper(*strangers[2], "PR", *owner)) << "a stranger in the place S1's paper left";
}

// One sender's unanswered papers are bounded whatever system account he
// writes from: logging in from another account gives him no new allowance.
TEST_F(LocalServerSocial, OneSendersUnansweredPapersAreBoundedAcrossHisSystemAccounts)
{
    settings.maxNoResponseSend = 3;
    auto account = std::make_shared<std::pair<std::mutex, std::string>>();
    namer = [account](const sockaddr_in&, const sockaddr_in&) {
        std::lock_guard<std::mutex> lock(account->first);
        return AccountNamed(account->second);
    };
    RestartServer();
    auto from = [&](const std::string& system, const std::string& id) {
        {
            std::lock_guard<std::mutex> lock(account->first);
            account->second = system;
        }
        return Player("TOKEN-" + id, id);
    };
    auto owner = from("reader", "PR");
    auto paper = [&](RawGameClient& sender) {
        auto sent = SendPaper(sender, "PR", "hello");
        if (!sent)
            return -1;
        if (sent->stBody.stSendMailRes.nResult == 0)
            EXPECT_TRUE(owner->Read()) << "pushed";
        return int(sent->stBody.stSendMailRes.nResult);
    };
    auto first = from("first", "PA");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(0, paper(*first)) << i;
    auto second = from("second", "PA");
    EXPECT_EQ(int(LocalGameServer::kRefused), paper(*second)) << "a fourth unanswered paper from another account";
    EXPECT_EQ("3|\n", StateSnapshot(StatePath(), {"SELECT COUNT(*) FROM mails WHERE owner = 'PR'"}));
}

// A stranger's paper never trims a paper of a player the box's owner wrote
// to, nor a mail whose attachment waits: the oldest strangers' papers go
// first, and with nothing else to give the stranger's paper is refused and
// the box stays as it was. A paper of a player the owner wrote to still
// trims the oldest of the others.
TEST_F(LocalServerSocial, AStrangersPaperTrimsNoFriendsPaperNorAWaitingGift)
{
    settings.mailKeep = 5;
    settings.maxStrangerPapers = 4;
    settings.maxNoResponseSend = 10;
    Player("TOKEN-R", "PR");
    server.reset();
    {
        PlayerStore store;
        std::string error;
        ASSERT_TRUE(store.Open(StatePath(), &error)) << error;
        MailRecord mail = SystemMail("PR", "coins waiting", 1, 250);
        ASSERT_TRUE(store.AddMail(mail, settings.mailKeep));
    }
    StartServer();
    auto owner = Player("TOKEN-R", "PR");
    auto paper = [&](RawGameClient& sender, const std::string& to, const std::string& text,
                     RawGameClient& receiver) {
        auto sent = SendPaper(sender, to, text);
        if (!sent)
            return -1;
        if (sent->stBody.stSendMailRes.nResult == 0)
            EXPECT_TRUE(receiver.Read()) << "pushed";
        return int(sent->stBody.stSendMailRes.nResult);
    };
    auto friendly = Player("TOKEN-F", "PF");
    ASSERT_EQ(0, paper(*owner, "PF", "hi friend", *friendly));
    ASSERT_EQ(0, paper(*friendly, "PR", "friend 1", *owner));
    ASSERT_EQ(0, paper(*friendly, "PR", "friend 2", *owner));
    auto box = [&] {
        auto list = owner->Call(168);
        std::vector<std::string> contents;
        if (list)
            for (size_t i = 0; i < list->stBody.stGetMailListRes.wCount; ++i)
                contents.push_back(list->stBody.stGetMailListRes.astMail[i].szContent);
        return contents;
    };
    auto stranger = Player("TOKEN-S", "PS");
    for (int i = 1; i <= 4; ++i)
        ASSERT_EQ(0, paper(*stranger, "PR", "stranger " + std::to_string(i), *owner)) << i;
    EXPECT_EQ((std::vector<std::string>{"stranger 4", "stranger 3", "friend 2", "friend 1", "coins waiting"}), box())
        << "the strangers' oldest went, the friend's papers and the gift stayed";

    // Protected mails alone fill a box: a stranger's paper finds no room.
    settings.mailKeep = 3;
    RestartServer();
    owner = Player("TOKEN-R", "PR");
    stranger = Player("TOKEN-S", "PS");
    friendly = Player("TOKEN-F", "PF");
    const std::string kept = StateSnapshot(StatePath(), {"SELECT * FROM mails ORDER BY id"});
    EXPECT_EQ(int(LocalGameServer::kRefused), paper(*stranger, "PR", "no room", *owner))
        << "refused, the connection kept";
    EXPECT_EQ(kept, StateSnapshot(StatePath(), {"SELECT * FROM mails ORDER BY id"})) << "the box as it was";
    EXPECT_EQ(0, paper(*friendly, "PR", "friend 3", *owner)) << "the friend's paper trims the oldest others";
    EXPECT_EQ((std::vector<std::string>{"friend 3", "stranger 4", "coins waiting"}), box());
}

// A mail whose attachment is not taken yet is never trimmed: papers past
// the box's size push out the oldest of the others, the attachment's mail
// stays listed and is taken.
TEST_F(LocalServerSocial, AMailWithAnAttachmentNotTakenIsNeverTrimmed)
{
    settings.mailKeep = 3;
    settings.maxNoResponseSend = 20;
    RestartServer();
    Player("TOKEN-B", "PB");
    server.reset();
    {
        PlayerStore store;
        std::string error;
        ASSERT_TRUE(store.Open(StatePath(), &error)) << error;
        for (auto [flag, text] : {std::pair<uint8_t, const char*>{0, "coins waiting"}, {2, "coins taken"}}) {
            MailRecord mail = SystemMail("PB", text, 1, 250, flag);
            ASSERT_TRUE(store.AddMail(mail, settings.mailKeep));
        }
    }
    StartServer();
    auto b = Player("TOKEN-B", "PB");
    auto a = Player("TOKEN-A", "PA");
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(SendPaper(*a, "PB", "paper " + std::to_string(i)));
        ASSERT_TRUE(b->Read()) << "pushed";
    }
    auto list = b->Call(168);
    ASSERT_TRUE(list);
    const GetMailListRes& mails = list->stBody.stGetMailListRes;
    std::vector<std::string> contents;
    for (size_t i = 0; i < mails.wCount; ++i)
        contents.push_back(mails.astMail[i].szContent);
    EXPECT_EQ((std::vector<std::string>{"paper 5", "paper 4", "coins waiting"}), contents);
    ASSERT_EQ(3, mails.wCount);
    auto take = NewBody(174);
    take->stRecvMailAttachReq.ullMailID = mails.astMail[2].ullMailID;
    auto taken = b->Call(174, take.get());
    ASSERT_TRUE(taken);
    EXPECT_EQ(0, taken->stBody.stRecvMailAttachRes.nResult);
}

// A waiting gift counts toward the box's size once, and a gift taken is a
// mail like the others: a stranger's paper that brings the box to its size,
// with gifts newer than the strangers' older papers, trims none of them.
TEST_F(LocalServerSocial, GiftsNewerThanAStrangersPaperLeaveItsRoom)
{
    settings.mailKeep = 4;
    settings.maxStrangerPapers = 2;
    RestartServer();
    auto owner = Player("TOKEN-R", "PR");
    auto stranger = Player("TOKEN-S", "PS");
    auto sent = SendPaper(*stranger, "PR", "stranger 1");
    ASSERT_TRUE(sent);
    ASSERT_EQ(0, sent->stBody.stSendMailRes.nResult);
    owner.reset();
    stranger.reset();
    server.reset();
    {
        PlayerStore store;
        std::string error;
        ASSERT_TRUE(store.Open(StatePath(), &error)) << error;
        for (auto [flag, text] : {std::pair<uint8_t, const char*>{0, "coins waiting"},
                                  {MailRecord::kAttachmentTaken, "coins taken"}}) {
            MailRecord mail = SystemMail("PR", text, 1, 250, flag);
            ASSERT_TRUE(store.AddMail(mail, settings.mailKeep));
        }
    }
    StartServer();
    owner = Player("TOKEN-R", "PR");
    stranger = Player("TOKEN-S", "PS");
    sent = SendPaper(*stranger, "PR", "stranger 2");
    ASSERT_TRUE(sent);
    ASSERT_EQ(0, sent->stBody.stSendMailRes.nResult);
    ASSERT_TRUE(owner->Read()) << "pushed";
    auto list = owner->Call(168);
    ASSERT_TRUE(list);
    std::vector<std::string> contents;
    for (size_t i = 0; i < list->stBody.stGetMailListRes.wCount; ++i)
        contents.push_back(list->stBody.stGetMailListRes.astMail[i].szContent);
    EXPECT_EQ((std::vector<std::string>{"stranger 2", "coins taken", "coins waiting", "stranger 1"}), contents);
}

// A stored attachment past the 16 bits of the list's count field is shown
// at the field's most, never wrapped round to a small count.
TEST_F(LocalServerSocial, AnAttachmentPastItsFieldIsShownAtTheFieldsMost)
{
    Player("TOKEN-B", "PB");
    server.reset();
    {
        PlayerStore store;
        std::string error;
        ASSERT_TRUE(store.Open(StatePath(), &error)) << error;
        for (uint32_t count : {65535u, 65536u, 70000u}) {
            MailRecord mail = SystemMail("PB", "coins", 1, count);
            ASSERT_TRUE(store.AddMail(mail, 50));
        }
    }
    StartServer();
    auto list = Player("TOKEN-B", "PB")->Call(168);
    ASSERT_TRUE(list);
    const GetMailListRes& mails = list->stBody.stGetMailListRes;
    ASSERT_EQ(3, mails.wCount);
    for (size_t i = 0; i < mails.wCount; ++i) {
        ASSERT_EQ(1, mails.astMail[i].bAttachCount) << i;
        EXPECT_EQ(0xFFFF, mails.astMail[i].astAttach[0].wCount) << i;
    }
}

TEST_F(LocalServerSocial, AttachmentsAreCreditedOnceWithTheMailChanged)
{
    Player("TOKEN-B", "PB");
    server.reset();
    {
        PlayerStore store;
        std::string error;
        ASSERT_TRUE(store.Open(StatePath(), &error)) << error;
        for (auto [type, count, text] : {std::tuple<uint8_t, uint32_t, const char*>{1, 250, "coins"},
                                         {2, 3, ""}}) {
            MailRecord mail = SystemMail("PB", text, type, count);
            ASSERT_TRUE(store.AddMail(mail, 50));
        }
    }
    StartServer();
    auto b = Player("TOKEN-B", "PB");
    auto list = b->Call(168);
    ASSERT_TRUE(list);
    ASSERT_EQ(2, list->stBody.stGetMailListRes.wCount);
    const MailEntry hearts = list->stBody.stGetMailListRes.astMail[0];
    const MailEntry coins = list->stBody.stGetMailListRes.astMail[1];
    ASSERT_EQ(1, coins.bAttachCount);
    EXPECT_EQ(250, coins.astAttach[0].wCount);

    const uint32_t before = b->EnterGame()->stBody.stEnterGameRes.stPlayer.dwCoin;
    auto take = NewBody(174);
    take->stRecvMailAttachReq.ullMailID = coins.ullMailID;
    take->stRecvMailAttachReq.bValue = 1;
    auto taken = b->Call(174, take.get());
    ASSERT_TRUE(taken);
    EXPECT_EQ(0, taken->stBody.stRecvMailAttachRes.nResult);
    EXPECT_EQ(0, taken->stBody.stRecvMailAttachRes.bValue2) << "a mail with text stays";
    EXPECT_NE(0, taken->stBody.stRecvMailAttachRes.bValue1);
    EXPECT_NE(0, b->Call(174, take.get())->stBody.stRecvMailAttachRes.nResult) << "once";
    EXPECT_EQ(before + 250, b->EnterGame()->stBody.stEnterGameRes.stPlayer.dwCoin);

    take->stRecvMailAttachReq.ullMailID = hearts.ullMailID;
    auto heartMail = b->Call(174, take.get());
    ASSERT_TRUE(heartMail);
    EXPECT_EQ(0, heartMail->stBody.stRecvMailAttachRes.nResult);
    EXPECT_EQ(1, heartMail->stBody.stRecvMailAttachRes.bValue2) << "an attachment alone leaves the box";
    EXPECT_EQ(settings.maxHearts + 3, b->EnterGame()->stBody.stEnterGameRes.stPlayer.stHeartInfo.dwHeartNum);
    EXPECT_EQ(1, b->Call(168)->stBody.stGetMailListRes.wCount);
}

// A notice written in one language goes to the players of that language
// alone, the one the player's game told last; one with no language goes to
// every player.
TEST_F(LocalServerSocial, NoticesInALanguageGoToThePlayersOfIt)
{
    settings.notices = {{1, 0, 1, 0, "Welcome", "", 0}, {2, 0, 1, 0, "Willkommen", "", 1}, {3, 1, 1, 0, "for all", ""}};
    RestartServer();
    auto a = Player("TOKEN-A", "PA");
    auto ask = NewBody(184);
    ask->stGetNoticeListReq.wLevel = 1;
    const auto ids = [&] {
        std::vector<uint64_t> got;
        auto reply = a->Call(184, ask.get());
        if (reply)
            for (int i = 0; i < reply->stBody.stGetNoticeListRes.wCount; ++i)
                got.push_back(reply->stBody.stGetNoticeListRes.astNotice[i].ullNoticeID);
        return got;
    };
    EXPECT_EQ(ids(), (std::vector<uint64_t>{1, 3})) << "a new player's language is 0";
    for (uint16_t language : {1, 0}) {
        auto change = NewBody(210);
        change->stChangeLanguageReq.wLanguage = language;
        auto changed = a->Call(210, change.get());
        ASSERT_TRUE(changed);
        ASSERT_EQ(0, changed->stBody.stChangeLanguageRes.iResult);
        EXPECT_EQ(ids(), (std::vector<uint64_t>{language == 1 ? 2u : 1u, 3})) << "language " << language;
    }
}

TEST_F(LocalServerSocial, TopTenNoticesStrangersSharesAndGameMasterCommands)
{
    settings.notices = {
        {7, 0, 2, 0, "rolling", ""}, {8, 4, 1, 10, "for level 10", ""}, {9, 1, 3, 0, "pop-up", "Heading"}};
    RestartServer();
    auto b = Player("TOKEN-B", "PB");
    ASSERT_TRUE(b->PlayGame(1, 40));
    auto a = Player("TOKEN-A", "PA");
    ASSERT_TRUE(a->PlayGame(0, 900));

    auto top = a->Call(182);
    ASSERT_TRUE(top);
    const GetFriendTopListRes& tops = top->stBody.stGetFriendTopListRes;
    EXPECT_EQ(0, tops.nResult);
    // Only those with a score of the week: Bo's quick 0 and PB's, and every
    // endless 0 but PB's, are not ranked.
    ASSERT_EQ(2, tops.wCount1);
    EXPECT_STREQ("PA", tops.astTop1[0].szPlayerID);
    EXPECT_EQ(900u, tops.astTop1[0].dwScore);
    EXPECT_STREQ("NPC001", tops.astTop1[1].szPlayerID);
    ASSERT_EQ(1, tops.wCount2);
    EXPECT_STREQ("PB", tops.astTop2[0].szPlayerID);

    auto notices = NewBody(184);
    notices->stGetNoticeListReq.wLevel = 1;
    auto low = a->Call(184, notices.get());
    ASSERT_TRUE(low);
    ASSERT_EQ(2, low->stBody.stGetNoticeListRes.wCount);
    EXPECT_EQ(7u, low->stBody.stGetNoticeListRes.astNotice[0].ullNoticeID);
    EXPECT_STREQ("rolling", low->stBody.stGetNoticeListRes.astNotice[0].szContent);
    EXPECT_STREQ("", low->stBody.stGetNoticeListRes.astNotice[0].szText1) << "no title set, none sent";
    EXPECT_EQ(9u, low->stBody.stGetNoticeListRes.astNotice[1].ullNoticeID);
    EXPECT_EQ(1, low->stBody.stGetNoticeListRes.astNotice[1].bNoticeType);
    EXPECT_STREQ("Heading", low->stBody.stGetNoticeListRes.astNotice[1].szText1);
    EXPECT_STREQ("pop-up", low->stBody.stGetNoticeListRes.astNotice[1].szContent);
    notices->stGetNoticeListReq.wLevel = 10;
    EXPECT_EQ(3, a->Call(184, notices.get())->stBody.stGetNoticeListRes.wCount);
    auto status = NewBody(186);
    status->stSetNoticeStatusReq.value = 7;
    auto seen = a->Call(186, status.get());
    ASSERT_TRUE(seen);
    EXPECT_EQ(7u, seen->stBody.stSetNoticeStatusRes.ullNoticeID);
    EXPECT_EQ(0, seen->stBody.stSetNoticeStatusRes.nResult);

    auto info = NewBody(190);
    info->stGetStrangerInfoReq.wCount = 2;
    std::strcpy(info->stGetStrangerInfoReq.aszPlayerID[0], "PB");
    std::strcpy(info->stGetStrangerInfoReq.aszPlayerID[1], "NOBODY");
    auto dynamic = a->Call(190, info.get());
    ASSERT_TRUE(dynamic);
    ASSERT_EQ(1, dynamic->stBody.stGetStrangerInfoRes.wCount);
    EXPECT_EQ(40u, dynamic->stBody.stGetStrangerInfoRes.astInfo[0].stEndlessInfo.dwScore);
    EXPECT_EQ(1, dynamic->stBody.stGetStrangerInfoRes.astInfo[0].bValue1) << "the level";
    auto names = NewBody(214);
    names->stGetStrangerReq.wCount = 1;
    std::strcpy(names->stGetStrangerReq.aszPlayerID[0], "NPC002");
    auto statics = a->Call(214, names.get());
    ASSERT_TRUE(statics);
    ASSERT_EQ(1, statics->stBody.stGetStrangerRes.wCount);
    EXPECT_STREQ("Bo", statics->stBody.stGetStrangerRes.astPlayer[0].szName);

    auto shares = a->Call(198);
    ASSERT_TRUE(shares);
    EXPECT_EQ(settings.allowedShares, shares->stBody.stGetShareStatusRes.dwValue);
    auto report = NewBody(202);
    report->stReportShareLogReq.bMode = 3;
    report->stReportShareLogReq.bType = 1;
    EXPECT_EQ(0u, a->Call(202, report.get())->stBody.stReportShareLogRes.value);
    EXPECT_EQ(settings.allowedShares - 1, a->Call(198)->stBody.stGetShareStatusRes.dwValue);
    now += 86400;
    EXPECT_EQ(settings.allowedShares, a->Call(198)->stBody.stGetShareStatusRes.dwValue) << "a new day";

    EXPECT_FALSE(settings.gmCommands) << "off unless a test machine turns them on";
    auto command = NewBody(154);
    std::strcpy(command->stGMCmdReq.szCmd, "-coins 1000000");
    auto gm = a->Call(154, command.get());
    ASSERT_TRUE(gm);
    EXPECT_NE(0, gm->stBody.stGMCmdRes.nResult);
    EXPECT_EQ(0, gm->stBody.stGMCmdRes.chHasPlayer);
    EXPECT_NE('\0', gm->stBody.stGMCmdRes.szAnswer[0]);
}

TEST_F(LocalServerSocial, NearbyPlayersAreThoseWithinTheRadiusUntilTheyWithdraw)
{
    settings.nearbyRadius = 5000;
    RestartServer();
    auto report = [](RawGameClient& client, double lat, double lon) {
        auto request = NewBody(176);
        request->stReportScoreAndLocationReq.ullValue1 = uint64_t(1000000000 + int64_t(lat * 1e6));
        request->stReportScoreAndLocationReq.ullValue2 = uint64_t(1000000000 + int64_t(lon * 1e6));
        auto reply = client.Call(176, request.get());
        return reply ? int(reply->stBody.stReportScoreAndLocationRes.value) : -1;
    };
    auto near = Player("TOKEN-N", "PN");
    ASSERT_TRUE(near->PlayGame(0, 70));
    auto far = Player("TOKEN-F", "PF");
    auto me = Player("TOKEN-M", "PM");
    EXPECT_EQ(0, report(*near, 48.8600, 2.3500));
    EXPECT_EQ(0, report(*far, 48.9500, 2.3500)); // about 10 km north
    EXPECT_EQ(0, report(*me, 48.8566, 2.3522));
    EXPECT_NE(0, report(*me, 95.0, 0.0)) << "no such latitude";

    auto ask = [&] {
        auto request = NewBody(180);
        auto reply = me->Call(180, request.get());
        std::vector<std::string> ids;
        if (reply) {
            const GetPlayerListByLocationRes& list = reply->stBody.stGetPlayerListByLocationRes;
            for (size_t i = 0; i < list.bPlayerCount; ++i) {
                ids.push_back(list.astPlayer[i].szPlayerID);
                EXPECT_EQ(LocalGameServer::kGenderNotTold, list.astPlayer[i].bGender) << "no gender told";
            }
            EXPECT_EQ(list.bPlayerCount, list.bScoreCount1);
            for (size_t i = 1; i < list.bScoreCount1; ++i)
                EXPECT_GE(list.astScore1[i - 1].dwScore, list.astScore1[i].dwScore) << "the scores best first";
        }
        return ids;
    };
    EXPECT_EQ((std::vector<std::string>{"PM", "PN"}), ask());
    auto withdrawn = near->Call(178);
    ASSERT_TRUE(withdrawn);
    EXPECT_EQ(0, withdrawn->stBody.stClearLocationRes.value);
    EXPECT_EQ((std::vector<std::string>{"PM"}), ask());
}

// Withdrawing a place that was never told writes nothing: it is answered
// with success while the state file takes no write.
TEST_F(LocalServerSocial, WithdrawingNoPlaceWritesNothing)
{
    auto me = Player("TOKEN-M", "PM");
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(StatePath().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr));
    const char* fault = "CREATE TRIGGER fault BEFORE UPDATE ON players BEGIN SELECT RAISE(ABORT, 'no write'); END;";
    EXPECT_EQ(SQLITE_OK, sqlite3_exec(db, fault, nullptr, nullptr, nullptr));
    sqlite3_close(db);
    auto withdrawn = me->Call(178);
    ASSERT_TRUE(withdrawn);
    EXPECT_EQ(0, withdrawn->stBody.stClearLocationRes.value);
    EXPECT_EQ(0u, LogLines());
}

// A place whose fields lie past the offset range is refused, however far
// past: values beyond the largest signed number included, where a signed
// subtraction would overflow. The place reported before is kept.
TEST_F(LocalServerSocial, APlaceOutOfRangeIsRefusedWhateverItsValue)
{
    auto me = Player("TOKEN-M", "PM");
    auto report = [&](uint64_t latitude, uint64_t longitude) {
        auto request = NewBody(176);
        request->stReportScoreAndLocationReq.ullValue1 = latitude;
        request->stReportScoreAndLocationReq.ullValue2 = longitude;
        auto reply = me->Call(176, request.get());
        return reply ? int(reply->stBody.stReportScoreAndLocationRes.value) : -1;
    };
    constexpr uint64_t kAtZero = 1000000000;
    // The bounds themselves are places (the poles, the date line); a
    // millionth of a degree past them is not.
    const struct
    {
        int64_t latitude, longitude;
        int result;
    } edges[] = {
        {90000000, 180000000, 0},
        {-90000000, -180000000, 0},
        {90000001, 0, int(LocalGameServer::kRefused)},
        {-90000001, 0, int(LocalGameServer::kRefused)},
        {0, 180000001, int(LocalGameServer::kRefused)},
        {0, -180000001, int(LocalGameServer::kRefused)},
    };
    for (const auto& edge : edges) {
        SCOPED_TRACE(std::to_string(edge.latitude) + ", " + std::to_string(edge.longitude));
        EXPECT_EQ(edge.result, report(uint64_t(int64_t(kAtZero) + edge.latitude), uint64_t(int64_t(kAtZero) + edge.longitude)));
    }
    ASSERT_EQ(0, report(kAtZero + 48856600, kAtZero + 2352200));
    const uint64_t kSignBit = uint64_t(1) << 63;
    const uint64_t outside[] = {2 * kAtZero + 1, kSignBit - 1, kSignBit, kSignBit + 5, kSignBit + kAtZero - 1,
                                kSignBit + kAtZero, ~uint64_t(0)};
    for (uint64_t value : outside) {
        SCOPED_TRACE(value);
        EXPECT_EQ(int(LocalGameServer::kRefused), report(value, kAtZero)) << "latitude";
        EXPECT_EQ(int(LocalGameServer::kRefused), report(kAtZero, value)) << "longitude";
    }
    EXPECT_EQ("1|48856600|2352200|\n",
              StateSnapshot(StatePath(), {"SELECT located, latitude, longitude FROM social WHERE open_id = 'PM'"}));
}

// A nearby list asked for from past a pole (where a report of the place
// is refused) is the list at the pole: a player nine millionths of a
// degree from the south pole is listed a metre away.
TEST_F(LocalServerSocial, NearbyAskedFromPastAPoleIsThePolesList)
{
    constexpr uint64_t kAtZero = 1000000000;
    auto other = Player("TOKEN-O", "PO");
    auto where = NewBody(176);
    where->stReportScoreAndLocationReq.ullValue1 = kAtZero - 89999991;
    where->stReportScoreAndLocationReq.ullValue2 = kAtZero;
    auto reported = other->Call(176, where.get());
    ASSERT_TRUE(reported);
    ASSERT_EQ(0u, reported->stBody.stReportScoreAndLocationRes.value);
    auto me = Player("TOKEN-M", "PM");
    auto nearby = NewBody(180);
    nearby->stGetPlayerListByLocationReq.ullValue1 = 1;
    nearby->stGetPlayerListByLocationReq.ullValue2 = kAtZero;
    auto near = me->Call(180, nearby.get());
    ASSERT_TRUE(near);
    const GetPlayerListByLocationRes& list = near->stBody.stGetPlayerListByLocationRes;
    ASSERT_EQ(2, list.bPlayerCount);
    EXPECT_STREQ("PO", list.astPlayer[1].szPlayerID);
    EXPECT_EQ(1u, list.astPlayer[1].dwValue3) << "metres";
}

// The nearby list holds the player and then the nearest others, nearest
// first, up to its hundred rows: 150 players stand at 50 m steps north of
// him.
TEST_F(LocalServerSocial, NearbyListsTheNearestFirstUpToItsRows)
{
    constexpr int64_t kLatitude = 48856600, kLongitude = 2352200;
    auto me = Player("TOKEN-M", "PM");
    server.reset();
    {
        PlayerStore store;
        std::string error;
        ASSERT_TRUE(store.Open(StatePath(), &error)) << error;
        for (int i = 0; i < 150; ++i) {
            PlayerRecord player;
            // Ids in the other order than the distances: the list is not sorted by id.
            player.openId = "N" + std::to_string(1000 - i);
            player.located = true;
            player.latitude = kLatitude + 450 * (i + 1); // 50 m a step
            player.longitude = kLongitude;
            ASSERT_EQ(PlayerStore::TokenCheck::Registered, store.CheckToken(player, "hash-" + player.openId));
        }
    }
    StartServer();
    me = Player("TOKEN-M", "PM");
    auto where = NewBody(176);
    where->stReportScoreAndLocationReq.ullValue1 = uint64_t(1000000000 + kLatitude);
    where->stReportScoreAndLocationReq.ullValue2 = uint64_t(1000000000 + kLongitude);
    ASSERT_TRUE(me->Call(176, where.get()));
    auto reply = me->Call(180, NewBody(180).get());
    ASSERT_TRUE(reply);
    const GetPlayerListByLocationRes& list = reply->stBody.stGetPlayerListByLocationRes;
    ASSERT_EQ(100, list.bPlayerCount);
    EXPECT_STREQ("PM", list.astPlayer[0].szPlayerID);
    for (size_t i = 1; i < list.bPlayerCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ("N" + std::to_string(1000 - int(i - 1)), std::string(list.astPlayer[i].szPlayerID));
        EXPECT_LT(list.astPlayer[i - 1].dwValue3, list.astPlayer[i].dwValue3);
    }
}

// A crowd in the player's own cell hides none of the players nearer than
// it: 1,200 players stand at the far side of his cell, about a kilometre
// away, and twenty between 150 and 300 m away round him, most in the cells
// beside; the twenty are listed first after him, nearest first.
TEST_F(LocalServerSocial, NearbyListsTheNearerPlayersBeforeACrowdInTheCell)
{
    // 55 m inside the south-west corner of a cell of the grid.
    constexpr int64_t kLatitude = 48852000 + 500, kLongitude = 2349000 + 500;
    auto me = Player("TOKEN-M", "PM");
    server.reset();
    {
        PlayerStore store;
        std::string error;
        ASSERT_TRUE(store.Open(StatePath(), &error)) << error;
        auto add = [&](const std::string& id, int64_t latitude, int64_t longitude) {
            PlayerRecord player;
            player.openId = id;
            player.located = true;
            player.latitude = latitude;
            player.longitude = longitude;
            return store.CheckToken(player, "hash-" + id) == PlayerStore::TokenCheck::Registered;
        };
        for (int i = 0; i < 1200; ++i)
            ASSERT_TRUE(add("C" + std::to_string(i), kLatitude + 8000 + i % 40, kLongitude + 8000 + i / 40));
        // 1,350 to 2,700 millionths of a degree: 150 to 300 m north or south,
        // 100 to 200 m east or west; the nearest first by their number.
        for (int i = 0; i < 20; ++i) {
            const int64_t step = 1350 + 70 * i;
            const int64_t north = i % 4 < 2 ? step : -step;
            const int64_t east = i % 2 == 0 ? step : -step;
            ASSERT_TRUE(add("N" + std::to_string(10 + i), kLatitude + north, kLongitude + east));
        }
    }
    StartServer();
    me = Player("TOKEN-M", "PM");
    auto where = NewBody(176);
    where->stReportScoreAndLocationReq.ullValue1 = uint64_t(1000000000 + kLatitude);
    where->stReportScoreAndLocationReq.ullValue2 = uint64_t(1000000000 + kLongitude);
    ASSERT_TRUE(me->Call(176, where.get()));
    auto reply = me->Call(180, NewBody(180).get());
    ASSERT_TRUE(reply);
    const GetPlayerListByLocationRes& list = reply->stBody.stGetPlayerListByLocationRes;
    ASSERT_EQ(100, list.bPlayerCount);
    EXPECT_STREQ("PM", list.astPlayer[0].szPlayerID);
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ("N" + std::to_string(10 + i), std::string(list.astPlayer[1 + i].szPlayerID));
    }
    EXPECT_EQ('C', list.astPlayer[21].szPlayerID[0]) << "the crowd after them";
}

// The rankings and the nearby list are read from memory, and follow the
// state file all the same: a change another connection commits to it while
// the server runs (an administrator's sqlite3) is in the next answer.
TEST_F(LocalServerSocial, RankingsAndNearbyFollowChangesAnotherConnectionMakes)
{
    auto other = Player("TOKEN-O", "PO");
    auto me = Player("TOKEN-M", "PM");
    ASSERT_TRUE(me->PlayGame(0, 100));
    auto first = RankPage(*me, 0, 1);
    ASSERT_TRUE(first);
    EXPECT_EQ((std::vector<std::string>{"NPC001", "PM", "NPC002", "PO"}), Ids(first->stBody.stGetRankListRes));

    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(StatePath().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr));
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(db,
                                      "UPDATE weekly SET score = 500, week = (SELECT week FROM weekly WHERE"
                                      " open_id = 'PM' AND mode = 0) WHERE open_id = 'PO' AND mode = 0;"
                                      "UPDATE social SET located = 1, latitude = 48856600, longitude = 2352200"
                                      " WHERE open_id = 'PO';",
                                      nullptr, nullptr, nullptr));
    sqlite3_close(db);

    auto after = RankPage(*me, 0, 1);
    ASSERT_TRUE(after);
    EXPECT_EQ((std::vector<std::string>{"PO", "NPC001", "PM", "NPC002"}), Ids(after->stBody.stGetRankListRes));
    auto nearby = NewBody(180);
    nearby->stGetPlayerListByLocationReq.ullValue1 = uint64_t(1000000000 + 48856600);
    nearby->stGetPlayerListByLocationReq.ullValue2 = uint64_t(1000000000 + 2352200);
    auto near = me->Call(180, nearby.get());
    ASSERT_TRUE(near);
    const GetPlayerListByLocationRes& list = near->stBody.stGetPlayerListByLocationRes;
    ASSERT_EQ(2, list.bPlayerCount);
    EXPECT_STREQ("PO", list.astPlayer[1].szPlayerID);
}

TEST_F(LocalServerSocial, RepliesAreDeliveredWhenAPushIsPending)
{
    // The receiver's own request and a push to it may cross: both arrive.
    auto b = Player("TOKEN-B", "PB");
    auto a = Player("TOKEN-A", "PA");
    ASSERT_TRUE(GiveHeart(*a, "PB"));
    b->Send(138);
    std::vector<uint16_t> pushed;
    auto list = ReplyTo(*b, 138, &pushed);
    ASSERT_TRUE(list);
    EXPECT_EQ((std::vector<uint16_t>{110}), pushed);
    EXPECT_EQ(1, list->stBody.stGetHeartListRes.wCount);
}

TEST_F(LocalServerSocial, SocialRequestsWithCountsOrTextsPastTheirFieldsCloseThatConnectionAlone)
{
    using Corruption = FakeGameServer::Corruption;
    struct Case
    {
        const char* name;
        uint16_t cmd;
        Corruption corruption;
    } cases[] = {
        {"ranking fetch of 91 ids", 206, Corruption::OverCapacityCount},
        {"followed edit of 51 additions", 225, Corruption::OverCapacityCount},
        {"dynamic data of 11 players", 190, Corruption::OverCapacityCount},
        {"static data of 11 players", 214, Corruption::OverCapacityCount},
        {"a heart to an unterminated id", 132, Corruption::BadString},
        {"a paper from an unterminated sender", 166, Corruption::BadString},
        {"a nearby request with 21 cells", 180, Corruption::OverCapacityCount},
    };
    auto bystander = Player("TOKEN-B", "PB");
    for (const Case& c : cases) {
        size_t before = LogLines();
        auto victim = Player("TOKEN-A", "PA");
        ASSERT_TRUE(victim->SendBytes(FakeGameServer::BuildPacket(c.cmd, 9, "PA", *NewBody(c.cmd), c.corruption)))
            << c.name;
        EXPECT_TRUE(victim->WaitClosed()) << c.name;
        EXPECT_EQ(before + 1, LogLines()) << c.name;
        auto list = bystander->Call(168);
        ASSERT_TRUE(list) << c.name << ": the other player is still served";
        EXPECT_EQ(0, list->stBody.stGetMailListRes.nResult);
    }
}

TEST(PlayerStoreUpgrade, AFirstVersionStateFileGainsTheSocialTablesAndKeepsItsPlayers)
{
    TempDir dir;
    const std::string path = dir.File("state.db");
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &db));
        const std::string v1 = std::string(kFirstVersionStateTables) +
                               "INSERT INTO players VALUES('OLD', x'00', 3, 5, 700, 4, 0, 0, 0, 0, -1, 0);"
                               "INSERT INTO records VALUES('OLD', 0, 10, 20, 2, 1);"
                               "PRAGMA user_version = 1;";
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, v1.c_str(), nullptr, nullptr, nullptr));
        sqlite3_close(db);
    }
    PlayerStore store;
    std::string error;
    ASSERT_TRUE(store.Open(path, &error)) << error;
    PlayerRecord old;
    ASSERT_TRUE(store.Load("OLD", &old));
    EXPECT_EQ(700u, old.coins);
    EXPECT_EQ(20u, old.modes[0].bestScore);
    EXPECT_TRUE(old.followed.empty());
    old.followed = {"NPC001"};
    EXPECT_TRUE(store.Save(old));
    MailRecord mail;
    mail.owner = "OLD";
    EXPECT_TRUE(store.AddMail(mail, 50));
    store.Close();

    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &db));
    sqlite3_stmt* version = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &version, nullptr));
    ASSERT_EQ(SQLITE_ROW, sqlite3_step(version));
    EXPECT_EQ(7, sqlite3_column_int(version, 0));
    sqlite3_finalize(version);
    sqlite3_close(db);
    ASSERT_TRUE(store.Open(path, &error)) << error;
    ASSERT_TRUE(store.Load("OLD", &old));
    EXPECT_EQ((std::vector<std::string>{"NPC001"}), old.followed);
    // The honours came with the upgrade: none before, kept once won.
    EXPECT_EQ(0u, old.modes[0].bestStage);
    EXPECT_EQ((std::array<uint32_t, 3>{0, 0, 0}), old.modes[0].medals);
    EXPECT_EQ(1u, old.modes[0].plays) << "the records of the first version are kept";
    old.modes[0].bestStage = 4;
    old.modes[1].medals = {1, 2, 3};
    ASSERT_TRUE(store.Save(old)) << store.LastError();
    store.Close();
    ASSERT_TRUE(store.Open(path, &error)) << error;
    PlayerRecord again;
    ASSERT_TRUE(store.Load("OLD", &again));
    EXPECT_EQ(4u, again.modes[0].bestStage);
    EXPECT_EQ((std::array<uint32_t, 3>{1, 2, 3}), again.modes[1].medals);
    EXPECT_EQ((std::array<uint32_t, 3>{0, 0, 0}), again.modes[0].medals);
}

// With a picture base every player and character is named by his id under
// it, encoded so that an id stays one path segment; without one no row
// carries a picture, as the client expects of a server without pictures.
// A player who has not scored this week holds no place: no rank in his
// result, no medal, no row of the top ten, however the ties fall; a rise
// below the third place wins no medal, and a row shows the week's best as
// it was scored. Games in the characters' quick ranking (Ada 300, Bo 0),
// one after the other.
TEST_F(LocalServerSocial, OnlyAScoreHoldsAPlaceAMedalOrATopTenRow)
{
    struct Case
    {
        const char* what;
        const char* player;
        uint32_t score;
        uint16_t rank;                   // 0: none
        uint8_t rise;                    // places gained; a first score counts from behind the scored
        std::array<uint16_t, 3> medals;  // the player's gold, silver, bronze after the game
        uint32_t weekScore;              // his row's score in the top ten after it (0: no row)
        std::vector<std::string> topTen; // the quick top ten after the game
    } cases[] = {
        {"no score: not third behind Ada and Bo", "P0", 0, 0, 0, {0, 0, 0}, 0, {"NPC001"}},
        {"a first score below Ada: silver", "P1", 50, 2, 1, {0, 1, 0}, 50, {"NPC001", "P1"}},
        {"a first score above all: gold", "P2", 500, 1, 2, {1, 0, 0}, 500, {"P2", "NPC001", "P1"}},
        {"no score again: still none", "P0", 0, 0, 0, {0, 0, 0}, 0, {"P2", "NPC001", "P1"}},
        {"a lower game keeps the place and wins nothing", "P1", 10, 3, 0, {0, 1, 0}, 50, {"P2", "NPC001", "P1"}},
        {"past Ada: silver again", "P1", 400, 2, 1, {0, 2, 0}, 400, {"P2", "P1", "NPC001"}},
        {"a first score fourth: no medal", "P3", 100, 4, 1, {0, 0, 0}, 100, {"P2", "P1", "NPC001", "P3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto client = Player(std::string("TOKEN-") + c.player, c.player);
        auto reply = client->PlayGame(0, c.score);
        ASSERT_TRUE(reply);
        const SeasonScoreRes& res = reply->stBody.stSeasonScoreRes;
        ASSERT_EQ(0, res.nResult);
        EXPECT_EQ(c.rank, res.wRank);
        EXPECT_EQ(c.rise, res.bValue16);
        EXPECT_EQ(c.medals, (std::array<uint16_t, 3>{res.stQuickPlayInfo.wGoldMedal, res.stQuickPlayInfo.wSilverMedal,
                                                     res.stQuickPlayInfo.wBronzeMedal}));
        auto top = client->Call(182);
        ASSERT_TRUE(top);
        const GetFriendTopListRes& tops = top->stBody.stGetFriendTopListRes;
        std::vector<std::string> ids;
        for (size_t i = 0; i < tops.wCount1; ++i) {
            ids.push_back(tops.astTop1[i].szPlayerID);
            EXPECT_NE(0u, tops.astTop1[i].dwScore) << tops.astTop1[i].szPlayerID;
            if (ids.back() == c.player)
                EXPECT_EQ(c.weekScore, tops.astTop1[i].dwScore);
        }
        EXPECT_EQ(c.topTen, ids);
        EXPECT_EQ(0, tops.wCount2) << "nobody scored in the endless mode";
    }
}

// The records the achievements show count: games played, the most stages
// of one quick game, the medals won; a friend's entry carries them as his
// own record does, a character holds the medal of the place it stands in,
// and the store keeps them.
TEST_F(LocalServerSocial, RecordsCountGamesStagesAndMedalsForThePlayerAndHisFriends)
{
    auto other = Player("TOKEN-B", "PB");
    auto entryOf = [&](const std::string& id) {
        CltFriendEntry found{};
        auto page = RankPage(*other, 0, 1);
        if (page)
            for (size_t i = 0; i < page->stBody.stGetRankListRes.bCount; ++i)
                if (id == page->stBody.stGetRankListRes.astFriend[i].szPlayerID)
                    found = page->stBody.stGetRankListRes.astFriend[i];
        return found;
    };
    EXPECT_EQ(1, entryOf("NPC001").stQuick.wGoldMedal) << "Ada's 300 stands first";
    EXPECT_EQ(0, entryOf("NPC002").stQuick.wBronzeMedal + entryOf("NPC002").stQuick.wSilverMedal)
        << "Bo has no score, so no place";

    auto me = Player("TOKEN-A", "PA");
    ASSERT_TRUE(me->PlayGame(0, 100, 0, 1)); // second behind Ada: silver
    ASSERT_TRUE(me->PlayGame(0, 350, 0, 2)); // past Ada: gold
    ASSERT_TRUE(me->PlayGame(0, 20, 0, 1));  // nothing new
    ASSERT_TRUE(me->PlayGame(1, 70));        // the endless mode's first: gold there
    struct Look
    {
        const char* what;
        std::function<std::pair<QuickPlayInfo, EndlessInfo>()> read;
    } looks[] = {
        {"his own record",
         [&] {
             auto enter = me->EnterGame();
             return std::make_pair(enter->stBody.stEnterGameRes.stPlayer.stQuickPlayInfo,
                                   enter->stBody.stEnterGameRes.stPlayer.stEndlessInfo);
         }},
        {"his entry in a friend's ranking",
         [&] {
             const CltFriendEntry entry = entryOf("PA");
             return std::make_pair(entry.stQuick, entry.stEndless);
         }},
        {"his record after the server restarted",
         [&] {
             RestartServer();
             me = Player("TOKEN-A", "PA");
             other = Player("TOKEN-B", "PB");
             auto enter = me->EnterGame();
             return std::make_pair(enter->stBody.stEnterGameRes.stPlayer.stQuickPlayInfo,
                                   enter->stBody.stEnterGameRes.stPlayer.stEndlessInfo);
         }},
    };
    for (const Look& look : looks) {
        SCOPED_TRACE(look.what);
        const auto [quick, endless] = look.read();
        EXPECT_EQ(3u, quick.dwBestPlay) << "games played";
        EXPECT_EQ(2, quick.bBestStage);
        EXPECT_EQ(1, quick.wGoldMedal);
        EXPECT_EQ(1, quick.wSilverMedal);
        EXPECT_EQ(0, quick.wBronzeMedal);
        EXPECT_EQ(1u, endless.dwBestPlay);
        EXPECT_EQ(1, endless.wGoldMedal);
    }
    const CltFriendEntry ada = entryOf("NPC001");
    EXPECT_EQ(0, ada.stQuick.wGoldMedal) << "passed: Ada stands second now";
    EXPECT_EQ(1, ada.stQuick.wSilverMedal);
}

// A character's entry carries the games, combos and stages of its settings
// beside its scores; a character whose settings give none counts, in a mode
// with a score, one game, a combo of one and one stage, and nothing in a
// mode without: no card shows "0" beside a score.
TEST_F(LocalServerSocial, ACharactersEntryShowsGamesCombosAndStagesBesideItsScores)
{
    settings.npcs = {{"NPC001", "Ada", 300, 700, 3, {24, 15}, {22, 30}, 4},
                     {"NPC002", "Bo", 90, 0, 2},
                     {"NPC003", "Cy", 1, 0, 1},
                     {"NPC004", "Di", 0, 0, 1}};
    RestartServer();
    auto me = Player("TOKEN-A", "PA");
    std::map<std::string, CltFriendEntry> entries;
    for (uint8_t mode : {0, 1}) {
        auto page = RankPage(*me, mode, 1);
        ASSERT_TRUE(page);
        const GetRankListRes& list = page->stBody.stGetRankListRes;
        for (size_t i = 0; i < list.bCount; ++i)
            entries[list.astFriend[i].szPlayerID] = list.astFriend[i];
    }
    const struct
    {
        const char* id;
        uint32_t quickPlays, quickCombo, stage, endlessPlays, endlessCombo;
    } cases[] = {
        {"NPC001", 24, 22, 4, 15, 30},
        {"NPC002", 1, 1, 1, 0, 0},
        {"NPC003", 1, 1, 1, 0, 0}, // a score of one point
        {"NPC004", 0, 0, 0, 0, 0}, // no score at all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_EQ(1u, entries.count(c.id));
        const CltFriendEntry& e = entries[c.id];
        EXPECT_EQ(c.quickPlays, e.stQuick.dwBestPlay);
        EXPECT_EQ(c.quickCombo, e.stQuick.wBestCombo);
        EXPECT_EQ(c.stage, e.stQuick.bBestStage);
        EXPECT_EQ(c.endlessPlays, e.stEndless.dwBestPlay);
        EXPECT_EQ(c.endlessCombo, e.stEndless.wBestCombo);
    }
}

// The top ten greets a player at sign-in (the enter-game reply's flag that
// makes the client ask for it and show his crowns) only for a crown he was
// not greeted with this week: a place of the first three of a mode's top
// ten, better than the one greeted. Games in the characters' quick ranking
// (Ada 300, Bo 0), one after the other.
TEST_F(LocalServerSocial, TheTopTenGreetsAtSignInOnlyForANewCrown)
{
    auto me = Player("TOKEN-M", "PM");
    auto other = Player("TOKEN-O", "PO");
    auto greeted = [](RawGameClient& client) {
        auto enter = client.EnterGame();
        return enter ? int(enter->stBody.stEnterGameRes.bValue) : -1;
    };
    struct Step
    {
        const char* what;
        RawGameClient* player;
        uint32_t score;  // a quick game before signing in again; 0 for none
        int64_t advance; // seconds on the clock before it
        int greeting;    // of the player's sign-in after it
    } steps[] = {
        {"no crown", me.get(), 0, 0, 0},
        {"silver, behind Ada's 300", me.get(), 100, 0, 1},
        {"silver again", me.get(), 0, 0, 0},
        {"gold", me.get(), 400, 0, 1},
        {"gold again", me.get(), 0, 0, 0},
        {"the other takes gold", other.get(), 500, 0, 1},
        {"down to silver", me.get(), 0, 0, 0},
        {"a new week, no score yet", me.get(), 0, kWeek, 0},
        {"silver of the new week", me.get(), 100, 0, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        now += step.advance;
        if (step.score != 0)
            ASSERT_TRUE(step.player->PlayGame(0, step.score));
        EXPECT_EQ(step.greeting, greeted(*step.player));
    }
    RestartServer();
    auto again = Player("TOKEN-M", "PM");
    EXPECT_EQ(0, greeted(*again)) << "greeted before the restart";
}

// Two players of one machine go by the system accounts they come from, so
// that each tells his row from the other's; a connection whose account is
// not known keeps the name the player had, and a player of an account
// without a name goes by the settings' name.
TEST_F(LocalServerSocial, PlayersGoByTheSystemAccountsTheyComeFrom)
{
    const std::vector<LocalGameServer::ConnectionOwner> accounts = {AccountNamed("Ann Lee"), AccountNamed("Bob"),
                                                                    LocalGameServer::ConnectionOwner(),
                                                                    AccountNamed("")};
    std::mutex mutex;
    size_t next = 0;
    namer = [&](const sockaddr_in&, const sockaddr_in&) {
        std::lock_guard<std::mutex> lock(mutex);
        return next < accounts.size() ? accounts[next++] : AccountNamed("");
    };
    RestartServer();
    auto ann = Player("TOKEN-A", "PA");
    auto bob = Player("TOKEN-B", "PB");
    auto ownName = [](RawGameClient& client) {
        auto enter = client.EnterGame();
        return enter ? std::string(enter->stBody.stEnterGameRes.stStaticPlayer.szName) : std::string("no reply");
    };
    auto nameIn = [&](RawGameClient& viewer, const std::string& id) {
        auto page = RankPage(viewer, 0, 1);
        if (page)
            for (size_t i = 0; i < page->stBody.stGetRankListRes.bCount; ++i)
                if (id == page->stBody.stGetRankListRes.astFriend[i].szPlayerID)
                    return std::string(page->stBody.stGetRankListRes.astFriend[i].szName);
        return std::string("not listed");
    };
    EXPECT_EQ("Ann Lee", ownName(*ann));
    EXPECT_EQ("Bob", ownName(*bob));
    EXPECT_EQ("Ann Lee", nameIn(*bob, "PA"));
    EXPECT_EQ("Bob", nameIn(*ann, "PB"));

    auto annAgain = Player("TOKEN-A", "PA");
    EXPECT_EQ("Ann Lee", ownName(*annAgain)) << "an unknown account keeps the name";
    auto carl = Player("TOKEN-C", "PC");
    EXPECT_EQ(settings.playerName, ownName(*carl));
    EXPECT_EQ(settings.playerName, nameIn(*bob, "PC"));
    RestartServer();
    auto viewer = Player("TOKEN-C", "PC");
    EXPECT_EQ("Bob", nameIn(*viewer, "PB")) << "the name is kept in the state file";
}

// Without a namer set, a connection of this machine is named after the
// account that owns its socket: this test's own.
TEST_F(LocalServerSocial, AConnectionOfThisMachineIsNamedAfterItsSocketsOwner)
{
    namer = nullptr;
    RestartServer();
    auto me = Player("TOKEN-A", "PA");
    auto enter = me->EnterGame();
    ASSERT_TRUE(enter);
    const std::string account = SystemAccount::NameOfUser(getuid());
    EXPECT_EQ(account.empty() ? settings.playerName : account.substr(0, 63),
              std::string(enter->stBody.stEnterGameRes.stStaticPlayer.szName));
}

TEST_F(LocalServerSocial, PictureUrlsNameEachIdUnderTheBaseOnlyWhenOneIsSet)
{
    struct Case
    {
        const char* base;
        const char* self;  // the player's own URL
        const char* npc;   // the character's, whose id needs escaping
    } cases[] = {
        {"", "", ""},
        {"http://127.0.0.1:8080/avatars", "http://127.0.0.1:8080/avatars/PA",
         "http://127.0.0.1:8080/avatars/N%20P%2F%C3%A9"},
        {"https://pictures.example/a", "https://pictures.example/a/PA", "https://pictures.example/a/N%20P%2F%C3%A9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        settings.avatarBaseUrl = c.base;
        settings.npcs = {{"N P/\xC3\xA9", "Ada", 300, 0, 3}};
        RestartServer();
        auto a = Player("TOKEN-A", "PA");
        ASSERT_TRUE(a->PlayGame(0, 100)) << "a score below the character's, to be in its top ten";
        auto enter = a->EnterGame();
        ASSERT_TRUE(enter);
        EXPECT_STREQ(c.self, enter->stBody.stEnterGameRes.stStaticPlayer.szIconUrl);

        auto page = RankPage(*a, 0, 1);
        ASSERT_TRUE(page);
        const GetRankListRes& list = page->stBody.stGetRankListRes;
        ASSERT_EQ(2, list.bCount);
        EXPECT_STREQ(c.npc, list.astFriend[0].stBase.szIconUrl) << "the character's 300 ranks first";
        EXPECT_STREQ(c.self, list.astFriend[1].stBase.szIconUrl);

        auto top = a->Call(182);
        ASSERT_TRUE(top);
        ASSERT_EQ(2, top->stBody.stGetFriendTopListRes.wCount1);
        EXPECT_STREQ(c.npc, top->stBody.stGetFriendTopListRes.astTop1[0].szIconUrl);
        EXPECT_STREQ(c.self, top->stBody.stGetFriendTopListRes.astTop1[1].szIconUrl);
    }
}

// A stranger is one the box's owner never wrote to, whoever else did: a
// sender another player wrote to still counts among the strangers' papers
// in the owner's box.
TEST_F(LocalServerSocial, ASenderAnotherPlayerWroteToIsStillAStrangerToTheBox)
{
    settings.maxStrangerPapers = 1;
    settings.maxNoResponseSend = 10;
    RestartServer();
    auto owner = Player("TOKEN-R", "PR");
    auto sender = Player("TOKEN-S", "PS");
    auto third = Player("TOKEN-T", "PT");
    auto toSender = SendPaper(*third, "PS", "to the sender");
    ASSERT_TRUE(toSender);
    ASSERT_EQ(0, toSender->stBody.stSendMailRes.nResult);
    ASSERT_TRUE(sender->Read()) << "pushed";
    auto first = SendPaper(*sender, "PR", "first");
    ASSERT_TRUE(first);
    ASSERT_EQ(0, first->stBody.stSendMailRes.nResult);
    ASSERT_TRUE(owner->Read()) << "pushed";
    auto second = SendPaper(*sender, "PR", "second");
    ASSERT_TRUE(second) << "closed";
    EXPECT_EQ(int(LocalGameServer::kRefused), int(second->stBody.stSendMailRes.nResult));
    EXPECT_EQ("1|\n", StateSnapshot(StatePath(), {"SELECT COUNT(*) FROM mails WHERE owner = 'PR'"}));
}
