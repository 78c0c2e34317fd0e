/*
 * Checks how the game data keeps mails, reward mails, papers and hearts, first with no server and
 * then against a fake one. The Mailbox tests feed records straight in and read back order, caps,
 * change flags and counters. The MailboxServer tests script a reply for a command, send the
 * request through the game data, pump until the reply has taken effect, and then compare the
 * stored data with the calls the recording pages logged. Both fixtures create the singletons anew
 * for each test and destroy them in reverse order, and both hold the time zone fixed, because
 * hearts are grouped by calendar day.
 */
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DataServerFixture.h"
#include "GameData.h"
#include "LBSFriendListData.h"
#include "PlayerData.h"
#include "RecordingSocialPages.h"
#include "ScopedTimeZone.h"
#include "TestLanguage.h"

using Lumora::GameData;

namespace {

// The command given to construct must be the one whose member the caller fills in afterwards.
std::unique_ptr<CSProto::GsBody> Body(uint16_t cmd)
{
    auto body = std::make_unique<CSProto::GsBody>();
    body->construct(cmd);
    return body;
}

// Fields not named here stay zero, so a mail starts unread. An attachment count above zero makes
// it a reward mail, and type 3 is used for papers. The sender is copied without a length check and
// must fit its field; the count is cut to eight bits, so it must stay within 0 to 255.
CSProto::MailEntry Mail(uint64_t id, uint64_t time, uint8_t type = 1, int attachments = 0, const char* sender = "S")
{
    CSProto::MailEntry mail{};
    mail.ullMailID = id;
    mail.ullTime = time;
    mail.bMailType = type;
    mail.bAttachCount = uint8_t(attachments);
    std::strcpy(mail.szSenderID, sender);
    std::strcpy(mail.szContent, "text");
    return mail;
}

// The sender is the same for every heart, so tests tell hearts apart by id and time alone.
CSProto::HeartRec Heart(uint32_t id, uint64_t time)
{
    CSProto::HeartRec heart{};
    heart.dwHeartID = id;
    heart.ullTime = time;
    std::strcpy(heart.szSenderID, "F");
    return heart;
}

// Days of the test's fixed time zone (UTC).
constexpr uint64_t kDay = 86400;
constexpr uint64_t kHour = 3600;
// Any whole multiple of 86400 is a midnight in UTC, so adding hours to this value stays within one
// day and subtracting kDay gives the day before.
constexpr uint64_t kSomeDay = 20000 * kDay; // a midnight

// The heart order as ids, and each heart's date-change flag.
std::vector<uint32_t> HeartIds(const GameData& data)
{
    std::vector<uint32_t> ids;
    for (int i = 0; i < data.GetHeartCount(); ++i)
        ids.push_back(data.GetHeartIDByOrderIndex(i));
    return ids;
}
// A mark of 1 stands on the newest heart of a day, the first one met in list order, and 0 on the
// other hearts of that day.
std::vector<int> DateMarks(const GameData& data)
{
    std::vector<int> marks;
    for (int i = 0; i < data.GetHeartCount(); ++i)
        marks.push_back(data.GetHeartDataByIndex(i)->dateChange);
    return marks;
}

// The mailbox without a server: orders, caps and counters.
class Mailbox : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Lumora::PlayerData::Create();
        GameData::Create();
        Lumora::LBSFriendListData::Create();
    }
    void TearDown() override
    {
        Lumora::LBSFriendListData::Destroy();
        GameData::Destroy();
        Lumora::PlayerData::Destroy();
    }
    static GameData& Data() { return *GameData::self; }

    // As a member, the zone is in force before SetUp runs and until after TearDown, so every heart
    // is dated under it.
    ScopedTimeZone zone;
};

} // namespace

TEST_F(Mailbox, MailsAreOrderedNewestFirstAndEqualTimesKeepTheirArrival)
{
    // Mail 5 has an attachment and goes to the reward order. The others sort by time as 30, 20,
    // 20, 10, which gives ids 2, 3, 4, 1; mails 3 and 4 tie and stay in the order they came.
    for (const CSProto::MailEntry& mail : {Mail(1, 10), Mail(2, 30), Mail(3, 20), Mail(4, 20), Mail(5, 25, 1, 1)})
        Data().AddMail(&mail);
    // The repeat of id 2 carries a later time, so storing it again would show either as a fifth
    // mail or as a time of 99.
    const CSProto::MailEntry again = Mail(2, 99);
    Data().AddMail(&again);
    ASSERT_EQ(Data().GetOrdinaryMailCount(), 4u);
    std::vector<uint64_t> order;
    for (int i = 0; i < 4; ++i)
        order.push_back(Data().GetMailInfoByIndex(i)->id);
    EXPECT_EQ(order, (std::vector<uint64_t>{2, 3, 4, 1}));
    EXPECT_EQ(Data().GetMailInfoByID(2)->time, 30u) << "a known id is not stored again";
    ASSERT_EQ(Data().GetRewardMailCount(), 1u);
    EXPECT_EQ(Data().GetRewardMailIDByOrderIndex(0), 5u);
    EXPECT_EQ(Data().GetMailOrderIndexByID(4), 2);
    EXPECT_EQ(Data().GetMailOrderIndexByID(5), -1) << "a reward mail is not in the ordinary order";
    // With four ordinary mails the valid indices are 0 to 3, so these two are the nearest ones
    // outside on either side.
    for (int outside : {-1, 4})
        EXPECT_EQ(Data().GetMailInfoByIndex(outside), nullptr) << outside;
    // A mail taken out of an order leaves nothing readable past its end.
    const CSProto::MailEntry taken = Mail(6, 26, 1, 1);
    Data().AddMail(&taken);
    // Mail 6 is newer than mail 5 (26 against 25) and so stands before it. Deleting it moves mail
    // 5 from index 1 to index 0, and index 1 must then read as empty: null for the info and 0 for
    // the id.
    Data().DelMailInfoByID(6);
    ASSERT_EQ(Data().GetRewardMailCount(), 1u);
    EXPECT_EQ(Data().GetRewardMailInfoByIndex(0)->id, 5u);
    for (int outside : {-1, 1})
        EXPECT_EQ(Data().GetRewardMailInfoByIndex(outside), nullptr) << outside;
    EXPECT_EQ(Data().GetRewardMailIDByOrderIndex(1), 0u);

    Data().DelMailInfoByID(5);
    EXPECT_EQ(Data().GetRewardMailCount(), 0u);
    Data().DelMailInfoByID(3);
    EXPECT_EQ(Data().GetMailOrderIndexByID(3), -1);
    EXPECT_EQ(Data().GetOrdinaryMailCount(), 3u);
    // After mail 3 is deleted the order is 2, 4, 1. Index 3, now just past the end, is where mail
    // 1 stood before, so a stale slot there would flag mail 1 as read.
    for (int outside : {-1, 3})
        Data().RequestFlagMailByIndex(outside);
    EXPECT_FALSE(Data().GetMailInfoByID(1)->HasRead()) << "nothing past the order's end is flagged";
}

TEST_F(Mailbox, HeartsMarkTheFirstHeartOfEachDayInAnyOrder)
{
    // Hearts 10 and 9 fall on the same day at 10:00 and 9:00, heart 1 on the day before at 15:00.
    // The expected marks are therefore 1, 0, 1 whatever the arrival order.
    const CSProto::HeartRec hearts[] = {Heart(10, kSomeDay + 10 * kHour), Heart(9, kSomeDay + 9 * kHour),
                                        Heart(1, kSomeDay - kDay + 15 * kHour)};
    // The indices start sorted because next_permutation returns false once it has passed the last
    // arrangement. From here it visits all six.
    std::vector<int> order{0, 1, 2};
    do {
        // The hearts of the previous arrangement must go first, or their ids would already be
        // known to the list.
        Data().Reset();
        std::string arrival;
        for (int i : order) {
            Data().AddHeart(&hearts[i]);
            arrival += std::to_string(hearts[i].dwHeartID) + " ";
        }
        SCOPED_TRACE(arrival);
        EXPECT_EQ(HeartIds(Data()), (std::vector<uint32_t>{10, 9, 1}));
        EXPECT_EQ(DateMarks(Data()), (std::vector<int>{1, 0, 1}));
    } while (std::next_permutation(order.begin(), order.end()));

    // The three hearts of the last arrangement are still stored. With 10 gone, 9 is the first
    // heart of its day and takes over the mark.
    Data().DelHeartDataByID(10);
    EXPECT_EQ(HeartIds(Data()), (std::vector<uint32_t>{9, 1}));
    EXPECT_EQ(DateMarks(Data()), (std::vector<int>{1, 1})) << "the day's mark moves to its next heart";
}

TEST_F(Mailbox, FiftyHeartsKeepTheNewest)
{
    // The times run from 1001 to 1050 with the ids, so heart 1 is the oldest when the list is
    // full.
    for (uint32_t id = 1; id <= 50; ++id) {
        const CSProto::HeartRec heart = Heart(id, 1000 + id);
        Data().AddHeart(&heart);
    }
    ASSERT_EQ(Data().GetHeartCount(), 50);
    // The fifty additions raised the change flag. It is lowered here, so that the next check
    // speaks for the dropped heart alone.
    Data().SetHeartDataUnchanged();
    const CSProto::HeartRec older = Heart(100, 5);
    Data().AddHeart(&older);
    EXPECT_EQ(Data().GetHeartCount(), 50);
    EXPECT_EQ(Data().GetHeartDataByID(100), nullptr);
    EXPECT_FALSE(Data().IsHeartDataChanged()) << "a dropped heart changes nothing";
    // At time 5000 this heart is newer than all fifty. It takes the front, and heart 1 at time
    // 1001 makes room for it.
    const CSProto::HeartRec newer = Heart(101, 5000);
    Data().AddHeart(&newer);
    EXPECT_EQ(Data().GetHeartCount(), 50);
    EXPECT_EQ(Data().GetHeartIDByOrderIndex(0), 101u);
    EXPECT_EQ(Data().GetHeartDataByID(1), nullptr) << "the oldest goes";
    EXPECT_TRUE(Data().IsHeartDataChanged());
}

TEST_F(Mailbox, OnePaperPerSenderAndFiftyAtMost)
{
    const CSProto::MailEntry first = Mail(1, 100, 3, 0, "A");
    ASSERT_TRUE(Data().AddPaper(&first));
    EXPECT_TRUE(Data().IsPaperInMainMenuShow());
    // The order of arrival does not decide which of a sender's papers stays; the time does. The
    // paper from time 50 is refused although it comes later, and the one from time 150 replaces
    // the one from time 100.
    const CSProto::MailEntry older = Mail(2, 50, 3, 0, "A");
    EXPECT_FALSE(Data().AddPaper(&older)) << "the sender has a newer paper";
    const CSProto::MailEntry newer = Mail(3, 150, 3, 0, "A");
    ASSERT_TRUE(Data().AddPaper(&newer));
    ASSERT_EQ(Data().GetPaperCount(), 1);
    EXPECT_EQ(Data().GetPaperInfoByIndex(0)->id, 3u) << "a newer paper replaces the sender's older one";

    // The list is emptied so that the fill below starts from nothing and sender A takes none of
    // the places.
    Data().RequestDelPaperInfoAll();
    // Each paper has its own sender, as a repeated sender would replace a paper instead of adding
    // one. S0 gets the lowest time, 1000, and is the one to go when a newer paper arrives at a
    // full list.
    for (uint64_t i = 0; i < GameData::MAX_PAPERS; ++i) {
        const CSProto::MailEntry paper = Mail(100 + i, 1000 + i, 3, 0, ("S" + std::to_string(i)).c_str());
        ASSERT_TRUE(Data().AddPaper(&paper));
    }
    const CSProto::MailEntry oldest = Mail(500, 10, 3, 0, "X");
    EXPECT_FALSE(Data().AddPaper(&oldest)) << "older than all fifty";
    const CSProto::MailEntry newest = Mail(501, 9999, 3, 0, "Y");
    ASSERT_TRUE(Data().AddPaper(&newest));
    ASSERT_EQ(Data().GetPaperCount(), int(GameData::MAX_PAPERS));
    EXPECT_EQ(Data().GetPaperInfoByIndex(0)->id, 501u);
    EXPECT_FALSE(Data().FindPlayerInPaper("S0")) << "the oldest paper was pushed out";
    // The unread ids stay in step with the papers: the one pushed out takes its id along, or this
    // count would be one above the cap.
    EXPECT_EQ(Data().GetNotReadPaperIDCount(), int(GameData::MAX_PAPERS));
}

// A player signing out leaves the next one no mail, paper or heart, and no
// change waiting to be shown.
TEST_F(Mailbox, AResetLeavesNothingAndNoChangeToShow)
{
    // One mail is ordinary and one has an attachment, so the flags of both mail lists are raised.
    const CSProto::MailEntry mails[] = {Mail(1, 10), Mail(2, 20, 1, 1)};
    for (const CSProto::MailEntry& mail : mails)
        Data().AddMail(&mail);
    const CSProto::MailEntry paper = Mail(3, 30, 3, 0, "A");
    ASSERT_TRUE(Data().AddPaper(&paper));
    const CSProto::HeartRec heart = Heart(1, 5);
    Data().AddHeart(&heart);
    struct Flag
    {
        const char* name;
        bool (GameData::*changed)() const;
    };
    const Flag flags[] = {
        {"mails", &GameData::IsMailInfoChanged},
        {"reward mails", &GameData::IsRewardMailInfoChanged},
        {"papers", &GameData::IsPaperInfoChanged},
    };
    // The flags must be up before the reset, or finding them down afterwards would show nothing.
    for (const Flag& flag : flags)
        ASSERT_TRUE((Data().*flag.changed)()) << flag.name;

    Data().Reset();
    for (const Flag& flag : flags)
        EXPECT_FALSE((Data().*flag.changed)()) << flag.name;
    EXPECT_FALSE(Data().IsHeartDataChanged());
    EXPECT_EQ(Data().GetMailCount(), 0u);
    EXPECT_EQ(Data().GetPaperCount(), 0);
    EXPECT_EQ(Data().GetHeartCount(), 0);
}

TEST_F(Mailbox, TabCountersCapAndCountUnread)
{
    // Seven reward mails go over the five that the system tab counts.
    for (uint64_t i = 1; i <= 7; ++i) {
        const CSProto::MailEntry reward = Mail(i, i, 1, 1);
        Data().AddMail(&reward);
    }
    // Twelve ordinary mails go over the ten that the activity tab counts. Odd ids are marked as
    // read and even ids are left unread.
    for (uint64_t i = 11; i <= 22; ++i) {
        CSProto::MailEntry mail = Mail(i, i);
        mail.bHasRead = i % 2;
        Data().AddMail(&mail);
    }
    const CSProto::HeartRec heart = Heart(1, 5);
    Data().AddHeart(&heart);
    CSProto::NoticeEntry notice{};
    // The same empty notice is added three times and counts three times.
    for (int i = 0; i < 3; ++i)
        Data().AddNoticeMailInfo(&notice);
    EXPECT_EQ(Data().GetSystemMailProNum(), 5);
    // Five reward mails, the cap, and one heart make six.
    EXPECT_EQ(Data().GetSystemMailNum(), 6);
    EXPECT_EQ(Data().GetNewSystemMailNum(), 6) << "one heart and five unread reward mails";
    EXPECT_EQ(Data().GetActivityMailProNum(), 10);
    // Ten ordinary mails, the cap, and three notices make thirteen.
    EXPECT_EQ(Data().GetActivityMailNum(), 13);
    // The first ten ordinary mails are 22 down to 13: ids 22, 20, ..., 14 are unread.
    EXPECT_EQ(Data().GetNewActivityMailNum(), 3 + 5);
    // The nearby-paper reminder counts as one more entry on the activity tab, so 13 becomes 14.
    Data().SetLBSPaperRemind(true);
    EXPECT_EQ(Data().GetActivityMailNum(), 14);
}

// The mailbox against the fake game server.
class MailboxServer : public DataServerFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the game data lives entirely
        // within the life of the fake server. The id "ME" and the name with an accented letter are
        // used again below, in the ranking lists and in the sent paper.
        DataServerFixture::SetUp();
        Lumora::PlayerData::Create();
        Lumora::PlayerData::self->SetPlayerID("ME");
        Lumora::PlayerData::self->SetPlayerName("Me\xC3\xA9");
        GameData::Create();
        Lumora::LBSFriendListData::Create();
        GameData::self->CreateNotification();
    }
    void TearDown() override
    {
        Lumora::LBSFriendListData::Destroy();
        GameData::Destroy();
        Lumora::PlayerData::Destroy();
        DataServerFixture::TearDown();
    }
    static GameData& Data() { return *GameData::self; }

    RecordingSocialPages pages;
    // Texts that are not in this table come out as "text" and their number, as in "text194" below,
    // so a test can name a message without defining it. Text 78 is a format that takes the number
    // of hearts.
    TestLanguage language{{{77, "Hearts"}, {78, "You got %d hearts"}, {174, "Oops"}, {175, "Try later"}}, 540};
    ScopedTimeZone zone;
};

TEST_F(MailboxServer, AMailInTheListAndAgainAsANotificationIsStoredOnce)
{
    server.SetScript(GameData::CMD_MAIL_LIST, [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
        CSProto::GetMailListRes& res = reply.body->stGetMailListRes;
        res.wCount = 2;
        res.astMail[0] = Mail(5, 100);
        res.astMail[1] = Mail(6, 90, CSProto::kMailTypePaper, 0, "PAL");
    });
    Data().RequestGetMailInfoList();
    // The first request is still waiting for its reply, so this one must not reach the server.
    Data().RequestGetMailInfoList();
    ASSERT_TRUE(Pump([] { return GameData::self->IsMailListReceived(); }));
    EXPECT_EQ(RequestCount(GameData::CMD_MAIL_LIST), 1) << "one list request at a time";
    // Sends one mail as a notification the client did not ask for, the way a mail arrives during
    // play.
    auto push = [this](const CSProto::MailEntry& mail) {
        auto body = Body(GameData::CMD_NEW_MAIL);
        body->stMailEntry = mail;
        server.Push(GameData::CMD_NEW_MAIL, *body);
    };
    // Mail 5 and paper 6 repeat what the list brought, and mail 7 is new. As 7 is pushed last, its
    // arrival shows that the two repeats have been handled. The awaited count of 2 stands for
    // mails 5 and 7, since papers are counted apart.
    push(Mail(5, 100));
    push(Mail(6, 90, CSProto::kMailTypePaper, 0, "PAL"));
    push(Mail(7, 110));
    ASSERT_TRUE(Pump([] { return GameData::self->GetMailCount() == 2; }));
    EXPECT_EQ(Data().GetMailInfoByIndex(0)->id, 7u);
    EXPECT_EQ(Data().GetPaperCount(), 1);
    const Lumora::PaperRecordData* record = Lumora::LBSFriendListData::self->GetPaperRecordByID("PAL", false);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->usedSlots, 1) << "the paper record holds the paper once";
}

TEST_F(MailboxServer, APaperArrivingAloneIsKeptForTheNextStart)
{
    Lumora::LBSFriendListData::self->LoadPaperRecord();
    auto body = Body(GameData::CMD_NEW_MAIL);
    body->stMailEntry = Mail(6, 90, CSProto::kMailTypePaper, 0, "PAL");
    server.Push(GameData::CMD_NEW_MAIL, *body);
    ASSERT_TRUE(Pump([] { return GameData::self->GetPaperCount() == 1; }));
    // Destroying and creating the object anew plays the next start of the game. The new object
    // holds no records of its own, so what it finds for "PAL" must come from what was stored when
    // the paper arrived or the old object went.
    Lumora::LBSFriendListData::Destroy();
    Lumora::LBSFriendListData::Create();
    Lumora::LBSFriendListData::self->LoadPaperRecord();
    const Lumora::PaperRecordData* record = Lumora::LBSFriendListData::self->GetPaperRecordByID("PAL", false);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->usedSlots, 1);
}

TEST_F(MailboxServer, ARefusedMailListChangesNothingAndIsAskedAgain)
{
    // The refusal still carries one mail, so an empty mailbox afterwards shows that the contents
    // of a refused reply are not applied.
    server.SetScript(GameData::CMD_MAIL_LIST, [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
        reply.body->stGetMailListRes.nResult = 9;
        reply.body->stGetMailListRes.wCount = 1;
        reply.body->stGetMailListRes.astMail[0] = Mail(5, 100);
    });
    Data().SetInMailLayout(true);
    // Opening the mail layout sends the list request. Hiding the waiting page is the sign that the
    // reply has been handled, which the unchanged data alone could not show.
    ASSERT_TRUE(Pump([this] { return pages.Count("HideWaitingPage") == 1; }));
    EXPECT_EQ(Data().GetMailCount(), 0u);
    EXPECT_FALSE(Data().IsMailListReceived());
    // The list still counts as not received, so entering the layout again sends a second request.
    Data().SetInMailLayout(true);
    ASSERT_TRUE(Pump([this] { return RequestCount(GameData::CMD_MAIL_LIST) == 2; }));
}

TEST_F(MailboxServer, AcceptedHeartsShowTheGainOfAtLeastOne)
{
    struct Case
    {
        uint32_t heartsAfter;
        const char* text;
    };
    // The player starts with no hearts; the reply's heart record decides.
    const Case cases[] = {{3, "You got 3 hearts"}, {0, "You got 1 hearts"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        pages.calls.clear();
        Data().Reset();
        const CSProto::HeartRec heart = Heart(7, 100);
        Data().AddHeart(&heart);
        server.SetScript(GameData::CMD_ACCEPT_HEART,
                         [&c](const FakeGameServer::Request& request, FakeGameServer::Reply& reply) {
                             CSProto::AcceptHeartRes& res = reply.body->stAcceptHeartRes;
                             // The reply returns the requested value, which tells the client which
                             // heart to take off its list.
                             res.dwValue2 = uint32_t(request.body->stAcceptHeartReq.value);
                             res.stHeartInfo.dwHeartNum = c.heartsAfter;
                         });
        // An empty heart record puts the player back to no hearts, or the second case would start
        // from the three that the first one granted.
        Lumora::PlayerData::self->DealHeartInfo(CSProto::HeartInfo{});
        Data().RequestAcceptHeart(7);
        ASSERT_TRUE(Pump([this] { return pages.PageCalls().size() == 1; }));
        EXPECT_EQ(pages.PageCalls()[0], std::string("ShowGameBox 22 Hearts|") + c.text);
        EXPECT_EQ(Data().GetHeartCount(), 0);
    }
}

TEST_F(MailboxServer, AcceptRepliesOtherThanSuccess)
{
    Data().RequestAcceptHeart(GameData::ACCEPT_ALL_HEARTS);
    // A request that must not be sent cannot be waited for, so the test gives it 50 ms to appear
    // and then counts.
    PumpFor(50);
    EXPECT_EQ(RequestCount(GameData::CMD_ACCEPT_HEART), 0) << "nothing to accept";

    for (uint32_t id : {1u, 2u}) {
        const CSProto::HeartRec heart = Heart(id, 100 + id);
        Data().AddHeart(&heart);
    }
    server.SetScript(GameData::CMD_ACCEPT_HEART, [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
        reply.body->stAcceptHeartRes.nResult = GameData::RESULT_HEART_GONE;
        // The reply carries this value in place of a single heart's id, and both hearts leave the
        // list.
        reply.body->stAcceptHeartRes.dwValue2 = uint32_t(-1);
    });
    Data().RequestAcceptHeart(GameData::ACCEPT_ALL_HEARTS);
    ASSERT_TRUE(Pump([this] { return !pages.PageCalls().empty(); }));
    // The title is empty, so nothing stands between the space and the bar.
    EXPECT_EQ(pages.PageCalls(), (std::vector<std::string>{"ShowGameBox 22 |text194"}));
    EXPECT_EQ(Data().GetHeartCount(), 0) << "hearts already taken go from the list";

    const CSProto::HeartRec heart = Heart(3, 300);
    Data().AddHeart(&heart);
    pages.calls.clear();
    server.SetScript(GameData::CMD_ACCEPT_HEART, [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
        // With this result the heart stays, unlike with RESULT_HEART_GONE. That is why heart 3 is
        // still there for the next step.
        reply.body->stAcceptHeartRes.nResult = 12;
        reply.body->stAcceptHeartRes.dwValue2 = 3;
    });
    Data().RequestAcceptHeart(3);
    ASSERT_TRUE(Pump([this] { return !pages.PageCalls().empty(); }));
    EXPECT_EQ(pages.PageCalls(), (std::vector<std::string>{"ShowGameBox 22 |text189"}));
    EXPECT_EQ(Data().GetHeartCount(), 1) << "another refusal keeps the heart";

    pages.calls.clear();
    // The connection closes instead of a reply coming back. The player then sees the general texts
    // 174 and 175 from the table above, and not a message tied to a result code.
    server.CloseOnRequest(GameData::CMD_ACCEPT_HEART);
    Data().RequestAcceptHeart(3);
    ASSERT_TRUE(Pump([this] { return !pages.PageCalls().empty(); }));
    EXPECT_EQ(pages.PageCalls(), (std::vector<std::string>{"ShowGameBox 22 Oops|Try later"}));
}

TEST_F(MailboxServer, AttachmentRepliesDeleteOrReflagTheirMail)
{
    for (const CSProto::MailEntry& mail : {Mail(1, 10, 1, 1), Mail(2, 20, 1, 2)})
        Data().AddMail(&mail);
    // Adding the mails raised the change flag. With it lowered here, the true value checked below
    // comes from the replies.
    Data().SetRewardMailInfoUnchanged();
    // Atomic, as the script that writes it may run on the server's thread while the test reads it.
    // The starting -1 differs from both a real 0 and a real 1.
    std::atomic<int> collect{-1}; // the request's "take the attachment" value
    server.SetScript(GameData::CMD_MAIL_ATTACH,
                     [&collect](const FakeGameServer::Request& request, FakeGameServer::Reply& reply) {
                         collect = request.body->stRecvMailAttachReq.bValue;
                         CSProto::RecvMailAttachRes& res = reply.body->stRecvMailAttachRes;
                         res.ullMailID = request.body->stRecvMailAttachReq.ullMailID;
                         res.bValue1 = 1;
                         res.bValue2 = res.ullMailID == 2 ? 1 : 0; // mail 2 is deleted
                     });
    // One request goes out for each reward mail, so two replies come back with different outcomes:
    // mail 2 is deleted, while mail 1 stays and becomes read.
    Data().RequestAcceptRewardMail();
    // Both conditions are needed. The count falls with the reply for mail 2 and the flag changes
    // with the reply for mail 1, so either one alone could hold while the other reply is still on
    // its way.
    ASSERT_TRUE(Pump([] { return GameData::self->GetRewardMailCount() == 1 && GameData::self->IsMailFlagChanged(); }));
    EXPECT_EQ(RequestCount(GameData::CMD_MAIL_ATTACH), 2);
    EXPECT_EQ(collect, 1);
    EXPECT_EQ(Data().GetMailInfoByID(2), nullptr);
    EXPECT_TRUE(Data().IsRewardMailInfoChanged());
    EXPECT_TRUE(Data().GetMailInfoByID(1)->HasRead());
    EXPECT_EQ(pages.Count("ShowWaitingPage"), 2);
    EXPECT_EQ(pages.Count("HideWaitingPage"), 1) << "the page hides with the last reply";

    // A refused attachment shows a message and leaves the mail where it is.
    server.SetScript(GameData::CMD_MAIL_ATTACH, [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
        reply.body->stRecvMailAttachRes.nResult = 14;
    });
    Data().RequestGetMailAttach(1);
    ASSERT_TRUE(Pump([this] { return pages.Count("ShowGameBox 22 |text191") == 1; }));
    EXPECT_NE(Data().GetMailInfoByID(1), nullptr);
}

TEST_F(MailboxServer, TopTenIsAskedOnceAndOnlyASuccessFillsIt)
{
    int calls = 0;
    // The waiter ignores its argument, which is the null passed in below, and just counts how
    // often it is called.
    auto waiter = [&calls](void*) { ++calls; };
    Data().RequestTopTenList();
    PumpFor(50);
    EXPECT_EQ(RequestCount(GameData::CMD_TOP_TEN), 0) << "not while the ranking is not served";

    Data().SetIsRankSerail(true);
    server.SetScript(GameData::CMD_TOP_TEN, [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
        CSProto::GetFriendTopListRes& res = reply.body->stGetFriendTopListRes;
        // The result refuses the list although it also claims one entry, so a count of 0
        // afterwards shows that the result is looked at first.
        res.nResult = 4;
        res.wCount1 = 1;
    });
    Data().RequestTopTenList();
    Data().WaitUntilTopTenDataOK(nullptr, waiter);
    ASSERT_TRUE(Pump([&calls] { return calls == 1; })) << "a refusal still calls the waiter";
    EXPECT_EQ(Data().GetTopTenCountByMode(1), 0) << "a refused list is not applied";

    server.SetScript(GameData::CMD_TOP_TEN, [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
        CSProto::GetFriendTopListRes& res = reply.body->stGetFriendTopListRes;
        res.wCount1 = 2;
        std::strcpy(res.astTop1[0].szPlayerID, "F1");
        res.astTop1[0].dwScore = 90;
        std::strcpy(res.astTop1[1].szPlayerID, "ME");
        res.astTop1[1].dwScore = 77;
        res.wCount2 = 1;
        res.astTop2[0].dwScore = 5;
    });
    // The refusal left the list unfilled, so this request does go out, as the second of the two
    // counted at the end.
    Data().RequestTopTenList();
    Data().WaitUntilTopTenDataOK(nullptr, waiter);
    ASSERT_TRUE(Pump([&calls] { return calls == 2; }));
    ASSERT_EQ(Data().GetTopTenCountByMode(1), 2);
    EXPECT_EQ(Data().GetTopTenDataByIndex(1, 1)->score, 77);
    EXPECT_EQ(Data().GetTopTenCountByMode(2), 1);
    // The medal type is the player's zero-based place: "ME" is second in the first list and gets
    // 1. The value -1 means no place, both in a list without him and for a mode that has no list.
    EXPECT_EQ(Data().GetSelfTopTenMedalTypeByMode(1), 1);
    EXPECT_EQ(Data().GetSelfTopTenMedalTypeByMode(2), -1);
    EXPECT_EQ(Data().GetSelfTopTenMedalTypeByMode(3), -1);
    EXPECT_EQ(Data().GetTopTenDataByIndex(0, 3), nullptr);

    Data().RequestTopTenList();
    Data().WaitUntilTopTenDataOK(nullptr, waiter);
    // The check comes straight after the call, with no pumping between, so the waiter must have
    // run inside it.
    EXPECT_EQ(calls, 3) << "no request pending: the waiter is called at once";
    PumpFor(50);
    EXPECT_EQ(RequestCount(GameData::CMD_TOP_TEN), 2) << "a filled list is not asked again";
}

// A server that lists players without a score this week: they hold no
// place, so the player among them gets no crown and no medal row, whatever
// place the list gave him.
TEST_F(MailboxServer, TopTenKeepsOnlyEntriesWithAScore)
{
    Data().SetIsRankSerail(true);
    server.SetScript(GameData::CMD_TOP_TEN, [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
        CSProto::GetFriendTopListRes& res = reply.body->stGetFriendTopListRes;
        // The player stands third but has no score. Taking places from the list as sent would give
        // him type 2, so the entries without a score must go before the places are read.
        const struct
        {
            const char* id;
            uint32_t score;
        } quick[] = {{"F1", 18000}, {"F2", 9000}, {"ME", 0}, {"F3", 0}};
        res.wCount1 = uint16_t(std::size(quick));
        for (size_t i = 0; i < std::size(quick); ++i) {
            std::strcpy(res.astTop1[i].szPlayerID, quick[i].id);
            res.astTop1[i].dwScore = quick[i].score;
        }
        // The second list holds the player alone, with an id and no score. It must end up empty
        // rather than give him the first place.
        res.wCount2 = 1;
        std::strcpy(res.astTop2[0].szPlayerID, "ME");
    });
    int calls = 0;
    Data().RequestTopTenList();
    Data().WaitUntilTopTenDataOK(nullptr, [&calls](void*) { ++calls; });
    ASSERT_TRUE(Pump([&calls] { return calls == 1; }));
    ASSERT_EQ(Data().GetTopTenCountByMode(1), 2);
    EXPECT_EQ(Data().GetTopTenDataByIndex(1, 1)->playerId, "F2");
    EXPECT_EQ(Data().GetSelfTopTenMedalTypeByMode(1), -1) << "third with no score is no bronze";
    EXPECT_EQ(Data().GetTopTenCountByMode(2), 0);
    EXPECT_EQ(Data().GetSelfTopTenMedalTypeByMode(2), -1) << "first with no score is no gold";
}

TEST_F(MailboxServer, ASentPaperIsRecordedAfterThePaperItAnswers)
{
    // The server time is set later than the received paper's 4000, so the answer is stamped after
    // the paper it answers.
    Data().SetSyncServerTime(5000);
    const CSProto::MailEntry received = Mail(1, 4000, CSProto::kMailTypePaper, 0, "PAL");
    ASSERT_TRUE(Data().AddPaper(&received));
    // The delay keeps the first paper on its way long enough for the second attempt to meet it and
    // be refused.
    server.SetReplyDelay(std::chrono::milliseconds(100));
    // The text is 278 bytes and then a three-byte character, 281 in all. Cutting at byte 280 would
    // leave two bytes of a broken character, so the whole character is dropped and 278 bytes are
    // sent.
    const std::string text = std::string(278, 'z') + "\xE2\x82\xAC"; // the euro sign does not fit 280 bytes
    ASSERT_TRUE(Data().RequestSendPaper("PAL", text));
    EXPECT_FALSE(Data().RequestSendPaper("PAL", "again")) << "one paper at a time";
    FakeGameServer::Request request;
    ASSERT_TRUE(server.WaitForRequest(GameData::CMD_SEND_MAIL, &request));
    const CSProto::SendMailReq& sent = request.body->stSendMailReq;
    EXPECT_STREQ(sent.szSenderID, "ME");
    EXPECT_STREQ(sent.szSenderName, "Me\xC3\xA9");
    EXPECT_STREQ(sent.szReceiverID, "PAL");
    EXPECT_EQ(std::string(sent.szContent), std::string(278, 'z'));
    EXPECT_EQ(sent.bValue1, CSProto::kMailTypePaper);
    EXPECT_EQ(sent.bValue2, 0);
    EXPECT_EQ(sent.bValue4, 0);
    ASSERT_TRUE(Pump([this] { return !pages.PageCalls().empty(); }));
    EXPECT_EQ(pages.PageCalls(), (std::vector<std::string>{"ResponseSendPaperSuccess 0 record"}));
    const Lumora::PaperRecordData* record = Lumora::LBSFriendListData::self->GetPaperRecordByID("PAL", false);
    // The page is handed the stored record itself and not a copy, hence the comparison of
    // pointers.
    ASSERT_EQ(record, pages.paperRecord);
    ASSERT_EQ(record->usedSlots, 2);
    // The record is a ring of three slots with two in use, so the newest paper sits one past the
    // oldest. The remainder wraps it round: if the oldest is in slot 2, the newest is in slot 0.
    const int newest = (record->OldestSlot() + 1) % 3;
    EXPECT_EQ(record->fromSelf[newest], 1) << "the answer is the newest paper";
    // The synchronised time may have moved on since it was set, so 5000 is the lower bound and not
    // the exact value.
    EXPECT_GE(record->times[newest], 5000u);
    EXPECT_FALSE(record->IsYourTurnToReply());

    server.SetScript(GameData::CMD_SEND_MAIL, [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
        reply.body->stSendMailRes.nResult = 3;
    });
    pages.calls.clear();
    ASSERT_TRUE(Data().RequestSendPaper("PAL", "refused"));
    ASSERT_TRUE(Pump([this] { return !pages.PageCalls().empty(); }));
    // The page is told of a refusal too, with the result code and no record.
    EXPECT_EQ(pages.PageCalls(), (std::vector<std::string>{"ResponseSendPaperSuccess 3 null"}));
    EXPECT_EQ(record->usedSlots, 2) << "a refused paper is not recorded";
}

// A player signing out while his paper is on its way: the next player sends
// his own, and only its reply reaches the page.
TEST_F(MailboxServer, AResetWithdrawsAPaperOnItsWay)
{
    // The delay makes sure that the first reply is still outstanding when the reset comes.
    server.SetReplyDelay(std::chrono::milliseconds(100));
    ASSERT_TRUE(Data().RequestSendPaper("PAL", "first"));
    Data().Reset();
    ASSERT_TRUE(Data().RequestSendPaper("PAL", "second")) << "no paper of the last player is waited for";
    ASSERT_TRUE(Pump([this] { return !pages.PageCalls().empty(); }));
    // The wait is longer than the reply delay, so a late reply to the first paper would have
    // turned up by now as a second entry in the log.
    PumpFor(150);
    EXPECT_EQ(pages.PageCalls(), (std::vector<std::string>{"ResponseSendPaperSuccess 0 record"}));
}

// A paper's read flag is sent once; an index off the list, also of an empty
// list, sends nothing.
TEST_F(MailboxServer, PaperReadFlagIsSentOnceAndIndicesOffTheListSendNothing)
{
    // The list is still empty here, so even index 0 is off it.
    Data().RequestFlagPaper(0);
    const CSProto::MailEntry paper = Mail(8, 40, CSProto::kMailTypePaper, 0, "PAL");
    ASSERT_TRUE(Data().AddPaper(&paper));
    // With one paper the only valid index is 0, and both of these must leave it unread.
    for (int index : {-1, 1})
        Data().RequestFlagPaper(index);
    EXPECT_EQ(Data().GetNotReadPaperIDCount(), 1);
    Data().RequestFlagPaper(0);
    Data().RequestFlagPaper(0);
    FakeGameServer::Request request;
    ASSERT_TRUE(server.WaitForRequest(GameData::CMD_MAIL_FLAG, &request));
    EXPECT_EQ(request.body->stSetMailFlagReq.ullMailID, 8u);
    EXPECT_EQ(request.body->stSetMailFlagReq.bFlag, 1);
    PumpFor(50);
    // This total covers the whole test, so the calls with an index off the list are also shown to
    // have sent nothing.
    EXPECT_EQ(RequestCount(GameData::CMD_MAIL_FLAG), 1);
    EXPECT_EQ(Data().GetNotReadPaperIDCount(), 0);
}

TEST_F(MailboxServer, ReadFlagsAreSentOnceAndKeptLocally)
{
    const CSProto::MailEntry mail = Mail(4, 10);
    Data().AddMail(&mail);
    // The index and the id below name the same mail, so the second call finds it already flagged.
    // Id 99 belongs to no mail. One request is left of the three calls.
    Data().RequestFlagMailByIndex(0);
    Data().RequestFlagMail(4);
    Data().RequestFlagMail(99);
    FakeGameServer::Request request;
    ASSERT_TRUE(server.WaitForRequest(GameData::CMD_MAIL_FLAG, &request));
    EXPECT_EQ(request.body->stSetMailFlagReq.ullMailID, 4u);
    EXPECT_EQ(request.body->stSetMailFlagReq.bFlag, 1);
    PumpFor(50);
    EXPECT_EQ(RequestCount(GameData::CMD_MAIL_FLAG), 1);
    EXPECT_TRUE(Data().GetMailInfoByID(4)->HasRead());
}
