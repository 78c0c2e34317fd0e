/*
 * Checks the friend ranking from the server's replies to the sorted pages: its order, page counts,
 * retries, removals, background fetches and the player's own row. A test scripts the reply, sends
 * a page request and pumps until the watcher, installed as a GUI component, has collected the page
 * event. Friends without data take another path: they wait in a queue that Update sends in
 * batches, and observers hear of the answers. Results and captured requests pile up during a test,
 * so later steps wait for a running total or step past earlier requests.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Debug.h"
#include "FocusListData.h"
#include "FriendListData.h"
#include "GameEvents.h"
#include "GUIComponent.h"
#include "GUIManager.h"
#include "PlayerData.h"
#include "RecordingSocialPages.h"
#include "SocialListFixture.h"
#include "StandardErrorCapture.h"

using Lumora::FriendListData;
using Lumora::FriendPageResult;
using FriendInfo = Lumora::FriendListData::FriendInfo;

namespace {

FriendInfo Row(const std::string& id, int32_t score, int32_t lastScore, bool self = false)
{
    FriendInfo info;
    info.id = id;
    info.isSelf = self;
    info.quick.score = score;
    info.quick.lastScore = lastScore;
    return info;
}

// A ranking row with quick data and a base record carrying the name.
CSProto::CltFriendEntry Entry(const std::string& id, uint32_t score, uint32_t lastScore = 0)
{
    CSProto::CltFriendEntry entry{};
    std::strncpy(entry.szPlayerID, id.c_str(), sizeof(entry.szPlayerID) - 1);
    entry.bHasBase = 1;
    // The base record's szPlayerID field carries the display name, not the id, so it gets a text
    // that differs from the id and a mix-up of the two would show.
    std::strncpy(entry.stBase.szPlayerID, (id + " name").c_str(), sizeof(entry.stBase.szPlayerID) - 1);
    entry.bHasComm = 1;
    entry.stComm.wLevel = 3;
    entry.bHasQuick = 1;
    entry.stQuick.dwScore = score;
    entry.stQuick.dwLastScore = lastScore;
    // Not zero, so that the new week test can see it being cleared.
    entry.stQuick.wMaxCombo = 9;
    return entry;
}

// Receives the ranking page events that the main menu's wrapper would.
class PageWatcher : public Vezaz::GUIComponent
{
public:
    void OnEvent(Vezaz::Event* event) override
    {
        // The category and type are checked before the cast, because only these two events are
        // known to carry a FriendPageResult. The result is copied, so the list does not depend on
        // the event's data after the call.
        if (event->category == Vezaz::EVENT_CATEGORY_PAGE &&
            (event->type == Lumora::EVENT_PAGE_ARRIVED || event->type == Lumora::EVENT_PAGE_FAILED)) {
            results.push_back(*static_cast<const FriendPageResult*>(event->data));
            types.push_back(event->type);
        }
    }
    std::vector<FriendPageResult> results;
    // Filled together with results, so the same index in both describes one event.
    std::vector<int> types; // each result's event: arrived or failed
};

class FriendRanking : public SocialListFixture
{
protected:
    void SetUp() override
    {
        SocialListFixture::SetUp();
        Vezaz::GUIManager::Create();
        // The watcher stands in for the main menu, which is why the tests that wait for results
        // ask with NOTIFY_MAIN_MENU.
        Vezaz::GUIManager::self->components[1] = &watcher;
    }
    void TearDown() override
    {
        // The trace test turns capture on and leaves turning it off to this line, which also runs
        // when an assertion ends the test early.
        Debug::SetCapture(false);
        Vezaz::GUIManager::Destroy();
        SocialListFixture::TearDown();
    }
    static FriendListData& Friends() { return *FriendListData::self; }

    // Page requests are answered with `rows` ranked rows, the total, and
    // the page the script picks for the page asked.
    void ScriptPages(const std::vector<CSProto::CltFriendEntry>& rows, uint16_t total, int answerForPageZero = 0,
                     uint16_t result = 0)
    {
        // The script outlives this call and callers pass temporary row lists, so everything is
        // captured by value.
        server.SetScript(FriendListData::CMD_RANK_LIST,
                         [=](const FakeGameServer::Request& request, FakeGameServer::Reply& reply) {
                             const CSProto::GetRankListReq& asked = request.body->stGetRankListReq;
                             CSProto::GetRankListRes& out = reply.body->stGetRankListRes;
                             out.nResult = result;
                             out.bValue1 = asked.bValue2;
                             out.bValue4 = asked.bPage;
                             // Page 0 asks for the page that holds the player's own row, so the
                             // reply names the page found in bValue3 while bValue4 repeats the
                             // page asked. For other pages the two are equal.
                             out.bValue3 = asked.bPage == 0 ? uint8_t(answerForPageZero) : asked.bPage;
                             // The time of the ranking; the new week test counts its days from
                             // this 1000.
                             out.dwValue5 = 1000;
                             out.wTotalCount = total;
                             out.bCount = uint8_t(rows.size());
                             for (size_t i = 0; i < rows.size(); ++i)
                                 out.astFriend[i] = rows[i];
                         });
    }
    bool WaitForResults(size_t count)
    {
        // Counts all results since the test began, so a second request waits for 2, not for 1.
        return Pump([this, count] { return watcher.results.size() >= count; });
    }

    PageWatcher watcher;
    RecordingSocialPages pages;
};

} // namespace

TEST(FriendOrder, ScoreThenPlayedThenOwnRowThenIdBytes)
{
    struct Case
    {
        FriendInfo a;
        FriendInfo b;
        bool aFirst;
    };
    // Each row isolates one rule by making the earlier ones equal, and most give the expected
    // winner the higher id, so that a comparison by id alone would fail.
    const Case cases[] = {
        {Row("Z", 10, 0), Row("A", 9, 0), true},
        {Row("A", -1, 0), Row("Z", 0, 0), false}, // signed scores
        {Row("Z", 0, 5), Row("A", 0, 0), true},   // played this week before not
        {Row("A", 0, 0), Row("Z", 0, 5), false},
        {Row("Z", 0, 0, true), Row("A", 0, 0), true}, // then the own row
        {Row("B", 7, 3), Row("b", 7, 3), true},       // then the ids' bytes
        {Row("b", 7, 3), Row("B", 7, 3), false},
        {Row("\xC3\xA9", 7, 3), Row("z", 7, 3), false}, // bytes compare unsigned
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FriendInfo::CompareQuick(&c.a, &c.b), c.aFirst) << c.a.id << " / " << c.b.id;
        // A sort needs a strict order, in which no row comes before itself.
        EXPECT_FALSE(FriendInfo::CompareQuick(&c.a, &c.a));
    }
    // A null row is accepted and never goes first.
    EXPECT_FALSE(FriendInfo::CompareQuick(nullptr, &cases[0].a));
}

TEST_F(FriendRanking, ALastPageShowsTheRowsPastTheFullPages)
{
    std::vector<CSProto::CltFriendEntry> rows;
    // All 61 rows arrive in one reply with falling scores, F100 at 1000 down to F160 at 940, so
    // the client has to cut the pages itself.
    for (int i = 0; i < 61; ++i)
        rows.push_back(Entry("F" + std::to_string(100 + i), uint32_t(1000 - i)));
    ScriptPages(rows, 61);
    Friends().RequestFriendData(1, 3, FriendListData::NOTIFY_MAIN_MENU);
    ASSERT_TRUE(WaitForResults(1));
    EXPECT_EQ(Friends().GetPageCount(), 3);
    EXPECT_TRUE(watcher.results[0].success);
    EXPECT_TRUE(watcher.results[0].lastPage);
    EXPECT_EQ(watcher.results[0].page, 3);
    std::vector<FriendInfo*> page;
    ASSERT_TRUE(Friends().SortFriendInfo(page, 1, 3));
    // With 30 rows to a page, page 3 starts at index 60 and holds only F160.
    ASSERT_EQ(page.size(), 1u) << "61 rows: the last page starts at count - 1";
    EXPECT_EQ(page[0]->id, "F160");
    ASSERT_TRUE(Friends().SortFriendInfo(page, 1, 1));
    // The vector is refilled, not added to: 30 rows, not 31 with the one from the call before.
    ASSERT_EQ(page.size(), 30u);
    EXPECT_EQ(page[0]->id, "F100");
    EXPECT_EQ(page[0]->base.name, "F100 name") << "the base record's first string is the name";
    EXPECT_FALSE(Friends().SortFriendInfo(page, 2, 1)) << "no endless rows";
}

// A ranking page's note of what arrived is a trace: it reaches standard
// error through the debug layer only, so that a Release game's terminal
// stays quiet (the debug layer prints traces in Debug builds alone).
TEST_F(FriendRanking, PageNotesReachStandardErrorOnlyAsTraces)
{
    ScriptPages({Entry("F100", 50)}, 1);
    // Capture has to be on before the request, as the note is written when the reply is handled.
    Debug::SetCapture(true);
    std::string printed;
    {
        StandardErrorCapture terminal;
        ASSERT_TRUE(terminal.Ok());
        Friends().RequestFriendData(1, 1, FriendListData::NOTIFY_MAIN_MENU);
        ASSERT_TRUE(WaitForResults(1));
        // Taken inside the block, while standard error is still redirected.
        printed = terminal.Take();
    }
    const std::string traced = Debug::TakeCaptured();
    const std::string note = "[FriendListData] quick page 1";
    // Compares two findings instead of demanding the note, so the test holds in both kinds of
    // build: both have it or neither does. A note written past the debug layer would be printed
    // but not traced, and fail.
    EXPECT_EQ(printed.find(note) != std::string::npos, traced.find(note) != std::string::npos) << "printed:\n"
                                                                                               << printed << "traced:\n"
                                                                                               << traced;
}

// The page count at the page edges, taken from a page's reply and from a
// background fetch's: the last page is the one that holds the last row, and
// an empty ranking still has the page of the player's own row.
TEST_F(FriendRanking, PageCountRoundsTheTotalUpToWholePages)
{
    const struct
    {
        uint16_t total;
        // A full page does not open another one: 30 rows are one page, 31 are two. Zero rows still
        // count as one.
        int pages;
    } cases[] = {{0, 1}, {1, 1}, {29, 1}, {30, 1}, {31, 2}, {60, 2}, {61, 3}, {90, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        ScriptPages({Entry("F1", 10)}, c.total);
        // The watcher keeps the results of earlier cases, so each case counts from here.
        const size_t before = watcher.results.size();
        Friends().RequestFriendData(1, 1, FriendListData::NOTIFY_MAIN_MENU);
        ASSERT_TRUE(WaitForResults(before + 1));
        EXPECT_EQ(Friends().GetPageCount(), c.pages);
        EXPECT_EQ(watcher.results.back().lastPage, c.pages == 1) << "page 1";
        EXPECT_TRUE(Friends().LastPage(c.pages));
        EXPECT_FALSE(Friends().LastPage(c.pages - 1));

        // A fetch's reply carries the total too; it starts from another one.
        ScriptPages({Entry("F1", 10)}, uint16_t(c.total + 45));
        Friends().RequestFriendData(1, 1, FriendListData::NOTIFY_MAIN_MENU);
        ASSERT_TRUE(WaitForResults(before + 2));
        ASSERT_NE(Friends().GetPageCount(), c.pages);
        ScriptPages({}, c.total);
        // A null return means that the friend is unknown and has been queued; the Update below
        // sends the fetch.
        ASSERT_EQ(Friends().AddFriend("U" + std::to_string(c.total)), nullptr);
        Friends().Update(0.016f);
        ASSERT_TRUE(Friends().IsFetchPending());
        ASSERT_TRUE(Pump([] { return !FriendListData::self->IsFetchPending(); }));
        EXPECT_EQ(Friends().GetTotalCount(), c.total) << "the fetch's total";
        EXPECT_EQ(Friends().GetPageCount(), c.pages) << "after a fetch";
    }
}

TEST_F(FriendRanking, PageZeroAnsweredWithTheOwnPageIsRememberedAndReportedOnFailure)
{
    // The server puts the player on page 4 when page 0 is asked.
    ScriptPages({Entry("ME", 50), Entry("F1", 60)}, 200, 4);
    Friends().RequestFriendData(1, 0, FriendListData::NOTIFY_MAIN_MENU);
    FakeGameServer::Request request;
    ASSERT_TRUE(server.WaitForRequest(FriendListData::CMD_RANK_LIST, &request));
    const CSProto::GetRankListReq& asked = request.body->stGetRankListReq;
    EXPECT_EQ(asked.bValue1, FriendListData::KIND_RANKING);
    EXPECT_EQ(asked.bValue2, 0) << "quick";
    EXPECT_EQ(asked.bMode, FriendListData::ATTEMPT_FIRST);
    EXPECT_EQ(asked.bPageSize, 30);
    ASSERT_TRUE(WaitForResults(1));
    EXPECT_EQ(Friends().GetMyPageIndex(1), 4);
    // The page is recorded under the number answered, 4, not under the 0 that was asked.
    EXPECT_EQ(Friends().GetPageState(1, 4).received, 1);
    EXPECT_EQ(watcher.results[0].page, 4);
    const FriendInfo* own = Friends().GetFriendInfo("ME");
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->isSelf);
    EXPECT_EQ(Lumora::PlayerData::self->GetScoreQuickMode(), 50) << "the server's own row updates the player";

    // Result 5 makes the reply a failure. It names page 0, so the 4 reported below can only come
    // from what the client remembered.
    ScriptPages({}, 200, 0, 5);
    Friends().RequestFriendData(1, 0, FriendListData::NOTIFY_MAIN_MENU);
    ASSERT_TRUE(WaitForResults(2));
    EXPECT_FALSE(watcher.results[1].success);
    EXPECT_EQ(watcher.types[1], Lumora::EVENT_PAGE_FAILED) << "a failure is told as one";
    EXPECT_EQ(watcher.types[0], Lumora::EVENT_PAGE_ARRIVED);
    EXPECT_EQ(watcher.results[1].page, 4) << "a failed page 0 reports the own page";
    // Page 4 did arrive earlier, and the failure does not take that away.
    EXPECT_TRUE(watcher.results[1].received);
    EXPECT_TRUE(Friends().NeedReqQuickPage(0));

    ScriptPages({}, 200, 4);
    Friends().RequestFriendData(1, 0, FriendListData::NOTIFY_MAIN_MENU);
    // The first wait takes the failed request, which is still queued, and the second takes the
    // retry whose mode is checked.
    ASSERT_TRUE(server.WaitForRequest(FriendListData::CMD_RANK_LIST, &request));
    ASSERT_TRUE(server.WaitForRequest(FriendListData::CMD_RANK_LIST, &request));
    EXPECT_EQ(request.body->stGetRankListReq.bMode, FriendListData::ATTEMPT_AGAIN);
    ASSERT_TRUE(WaitForResults(3));
    EXPECT_FALSE(Friends().NeedReqQuickPage(0));
}

TEST_F(FriendRanking, RemovedFriendsLeaveEveryListAndGoBackToTheServer)
{
    ScriptPages({Entry("F1", 10), Entry("F2", 20)}, 2);
    Friends().RequestFriendData(1, 1, FriendListData::NOTIFY_MAIN_MENU);
    ASSERT_TRUE(WaitForResults(1));
    // LATER is only queued for a fetch while F2 has a ranking row, so the removal below is tested
    // on both kinds of friend. Update is not called, so the queue stays unsent.
    EXPECT_EQ(Friends().AddFriend("LATER"), nullptr);
    server.SetScript(FriendListData::CMD_RANK_LIST,
                     [](const FakeGameServer::Request& request, FakeGameServer::Reply& reply) {
                         CSProto::GetRankListRes& out = reply.body->stGetRankListRes;
                         out.bValue4 = request.body->stGetRankListReq.bPage;
                         out.bValue3 = out.bValue4;
                         out.wTotalCount = 1;
                         // These ids are the friends the server says are gone; the reply has no
                         // ranked rows.
                         out.bIDCount = 2;
                         std::strcpy(out.aszPlayerID[0], "F2");
                         std::strcpy(out.aszPlayerID[1], "LATER");
                     });
    Friends().RequestFriendData(1, 1, FriendListData::NOTIFY_MAIN_MENU);
    ASSERT_TRUE(WaitForResults(2));
    EXPECT_EQ(Friends().GetFriendInfo("F2"), nullptr);
    EXPECT_FALSE(Friends().HasRankedId(1, "F2"));
    EXPECT_TRUE(Friends().GetFetchQueue().empty()) << "a removed id is not fetched";
    // Removed ids are handed back with the next request, even one for the other mode: list 2 is
    // asked as bValue2 1. Three waits are needed, since the two earlier page requests are still in
    // the queue.
    Friends().RequestFriendData(2, 1, FriendListData::NOTIFY_NONE);
    FakeGameServer::Request request;
    ASSERT_TRUE(server.WaitForRequest(FriendListData::CMD_RANK_LIST, &request));
    ASSERT_TRUE(server.WaitForRequest(FriendListData::CMD_RANK_LIST, &request));
    ASSERT_TRUE(server.WaitForRequest(FriendListData::CMD_RANK_LIST, &request));
    ASSERT_EQ(request.body->stGetRankListReq.bIDCount2, 2);
    EXPECT_STREQ(request.body->stGetRankListReq.aszPlayerID2[0], "F2");
    EXPECT_EQ(request.body->stGetRankListReq.bValue2, 1) << "endless";
}

TEST_F(FriendRanking, ANewWeekZeroesScoresAndMaxCombos)
{
    ScriptPages({Entry("F1", 10)}, 1);
    Friends().RequestFriendData(1, 1, FriendListData::NOTIFY_MAIN_MENU);
    ASSERT_TRUE(WaitForResults(1));
    ASSERT_EQ(Friends().GetFriendInfo("F1")->quick.score, 10);
    // The reply set the time to 1000, so this is a step of exactly 86400 seconds, which changes
    // nothing. The next step is one second longer and clears the scores.
    Friends().SetRankTime(1000 + 86400);
    EXPECT_EQ(Friends().GetFriendInfo("F1")->quick.score, 10) << "exactly a day is the same week";
    Friends().SetRankTime(1000 + 86400 + 86401);
    EXPECT_EQ(Friends().GetFriendInfo("F1")->quick.score, 0);
    EXPECT_EQ(Friends().GetFriendInfo("F1")->quick.maxCombo, 0);
    // The old score of 10 is not carried over into the last score, which stays at the 0 it was
    // sent with.
    EXPECT_EQ(Friends().GetFriendInfo("F1")->quick.lastScore, 0) << "only score and max combo";
    // The time was set three times, once by the reply and twice by hand, and the pause page hears
    // of each.
    EXPECT_GE(pages.Count("RefreshPauseTime"), 3);
}

TEST_F(FriendRanking, UnknownFriendsAreFetchedTenAtATime)
{
    // The delay keeps the first fetch open over many Update calls, so a second one sent too early
    // would show up in the batches.
    server.SetReplyDelay(std::chrono::milliseconds(50));
    server.SetScript(FriendListData::CMD_RANK_LIST,
                     [](const FakeGameServer::Request& request, FakeGameServer::Reply& reply) {
                         const CSProto::GetRankListReq& asked = request.body->stGetRankListReq;
                         CSProto::GetRankListRes& out = reply.body->stGetRankListRes;
                         // Gives a row for every id asked, so each batch completes and all 12
                         // friends are told.
                         out.bCount = asked.bIDCount;
                         for (int i = 0; i < asked.bIDCount; ++i)
                             out.astFriend[i] = Entry(asked.aszPlayerID[i], 5);
                     });
    std::vector<std::string> told;
    struct Observer
    {
        std::vector<std::string>* told;
        void Invoke(const std::vector<std::string>& ids) { told->insert(told->end(), ids.begin(), ids.end()); }
    } observer{&told};
    Friends().RegisterObserver(
        std::make_unique<Lumora::FriendListDataObserverHandler<Observer>>(&observer, &Observer::Invoke));
    // All 12 are queued before the first Update, which is why the batches are exactly 10 and 2.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(Friends().AddFriend("U" + std::to_string(i)), nullptr);
    ASSERT_TRUE(Pump([&told] {
        FriendListData::self->Update(0.016f);
        return told.size() == 12;
    }));
    std::vector<FakeGameServer::Request> sent = server.Requests();
    std::vector<int> batches;
    // Requests before requestBase do not belong to this test's fetches.
    for (size_t i = requestBase; i < sent.size(); ++i)
        if (sent[i].head.wCmd == FriendListData::CMD_RANK_LIST)
            batches.push_back(sent[i].body->stGetRankListReq.bIDCount);
    EXPECT_EQ(batches, (std::vector<int>{10, 2})) << "one fetch outstanding at a time";
    // The same call that returned null above now finds the row, as the fetch stored it.
    ASSERT_NE(Friends().AddFriend("U11"), nullptr);
    EXPECT_FALSE(Friends().HasRankedId(1, "U11")) << "fetched friends have no ranking place";
    // The handler points at locals of this test, so it must be gone before they are.
    Friends().UnregisterObserver(&observer);
}

TEST_F(FriendRanking, TheOwnRowFollowsThePlayer)
{
    CSProto::CltPlayer record{};
    record.bGender = 2; // none told
    Lumora::PlayerData::self->DealCltPlayer(record, false);
    Lumora::PlayerData::self->SetPlayerName("Before");
    // Creates the own row. The name and score set after it must reach the row without another
    // sync.
    Friends().SyncSelfData(true);
    Lumora::PlayerData::self->SetPlayerName("After");
    Lumora::PlayerData::self->SetScoreQuickMode(77);
    const FriendInfo* own = Friends().GetFriendInfo("ME");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->base.name, "After");
    EXPECT_EQ(own->quick.score, 77);
    EXPECT_EQ(own->base.attribute, 2u) << "the gender the player told, none here";
}

TEST_F(FriendRanking, HeartCoolDownsRunOnlyWithTheHeartSwitchOn)
{
    FriendInfo* on = Friends().AddFriendIntoList("ON");
    on->heartCoolDown = 1.0f; // toggle word 0: bit 0 reads as on
    FriendInfo* off = Friends().AddFriendIntoList("OFF");
    // A set bit 0 means that the switch is off.
    off->toggleSetting = 1;
    off->heartCoolDown = 1.0f;
    // Two steps of 0.6 pass the cool-down of 1.0, and it ends at exactly 0, not at -0.2.
    Friends().Update(0.6f);
    Friends().Update(0.6f);
    EXPECT_EQ(on->heartCoolDown, 0.0f);
    EXPECT_EQ(off->heartCoolDown, 1.0f);
}

TEST_F(FriendRanking, ShareStatusComesFromASuccessfulList)
{
    server.SetScript(FriendListData::CMD_SHARE_STATUS,
                     [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
                         CSProto::GetShareStatusRes& out = reply.body->stGetShareStatusRes;
                         out.dwValue = 3;
                         // The allowance is 3 and the list has two entries, which leaves 1 share.
                         // The update for F9 below uses it up, so none is available.
                         out.stList.iCount = 2;
                         std::strcpy(out.stList.astStatus[0].szPlayerID, "F1");
                         out.stList.astStatus[0].dwValue = 4;
                     });
    Friends().RequestShareStatusList();
    // Waiting for a value other than 0 works because nothing is left before the reply arrives.
    ASSERT_TRUE(Pump([] { return FriendListData::self->GetSharesLeft() != 0; }));
    EXPECT_EQ(Friends().GetSharesLeft(), 1);
    int action = -1;
    EXPECT_TRUE(Friends().GetShareAction("F1", action));
    EXPECT_EQ(action, 4);
    EXPECT_FALSE(Friends().GetShareAction("F9", action));
    Friends().UpdateShareStatus("F9", 1);
    EXPECT_FALSE(Friends().ShareAvailable());
}
