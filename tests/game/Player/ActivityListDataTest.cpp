/*
 * Checks the polling of the activity list and the choice of the running activity against a fake
 * game server. A test fills the fixture's activities, interval and server time, then advances the
 * list with Update; the scripted reply is built from those fields, and pumping lets it arrive.
 * After that, lookups by type are judged against the synced server time. The player must be logged
 * in for a request to go out.
 */
#include <ctime>
#include <vector>

#include <gtest/gtest.h>

#include "ActivityListData.h"
#include "DataServerFixture.h"
#include "GameData.h"
#include "GameServiceLogin.h"
#include "PlayerData.h"

namespace {

using Lumora::ActivityListData;

// Seconds since 1970 of a local date and time.
uint64_t LocalTime(int year, int month, int day, int hour, int minute)
{
    // std::tm counts years from 1900 and months from 0, so March 2026 is stored as 126 and 2. The
    // -1 for tm_isdst lets mktime work out daylight saving for that date.
    std::tm when{};
    when.tm_year = year - 1900;
    when.tm_mon = month - 1;
    when.tm_mday = day;
    when.tm_hour = hour;
    when.tm_min = minute;
    when.tm_isdst = -1;
    return uint64_t(std::mktime(&when));
}

// Short form of one entry in the reply. Dates are written as year, month, day in one number
// (20260301) and times as hour and minute (1400 is 14:00).
struct Activity
{
    uint8_t type;
    uint32_t begin, end;
    uint16_t from, to;
    uint8_t special;
};

class ActivityListServer : public DataServerFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes first because the script is set on its server, and the player is
        // logged in at level 6, the level the request must carry. TearDown undoes all this in
        // reverse order.
        DataServerFixture::SetUp();
        Lumora::GameData::Create();
        Lumora::PlayerData::Create();
        Lumora::PlayerData::self->SetLogin(true);
        Lumora::PlayerData::self->SetLevel(6);
        ActivityListData::Create();
        // The handler reads the fixture's fields when a request arrives, so a test can change them
        // between polls without setting the script again.
        server.SetScript(ActivityListData::CMD_GET_ACTIVITY_LIST,
                         [this](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
                             auto& res = reply.body->stGetActivityListRes;
                             res.ullServerTime = serverTime;
                             res.wValue = interval;
                             res.bCount = uint8_t(activities.size());
                             for (size_t i = 0; i < activities.size(); ++i) {
                                 CSProto::ActivityEntry& entry = res.astActivity[i];
                                 entry.bType = activities[i].type;
                                 entry.dwBeginDate = activities[i].begin;
                                 entry.dwEndDate = activities[i].end;
                                 entry.wBeginTime = activities[i].from;
                                 entry.wEndTime = activities[i].to;
                                 entry.stSpecial.bValue = activities[i].special;
                             }
                         });
    }
    void TearDown() override
    {
        ActivityListData::Destroy();
        Lumora::PlayerData::Destroy();
        Lumora::GameData::Destroy();
        DataServerFixture::TearDown();
    }
    static ActivityListData& List() { return *ActivityListData::self; }
    int Polls() const { return RequestCount(ActivityListData::CMD_GET_ACTIVITY_LIST); }
    // The first frame after a reset, and the reply it asked for.
    void Poll(float seconds)
    {
        // The request count runs through the whole test, so the wait compares with the count from
        // before this frame. It then waits for the list to take in the reply, as a request seen by
        // the server does not mean that yet.
        int before = Polls();
        List().Update(seconds);
        ASSERT_TRUE(Pump([&] { return Polls() > before; }));
        ASSERT_TRUE(Pump([] { return ActivityListData::self->IsInitialized(); }));
    }

    uint64_t serverTime = LocalTime(2026, 3, 4, 13, 59);
    uint16_t interval = 120;
    std::vector<Activity> activities;
};

TEST_F(ActivityListServer, FirstFrameAfterAResetSendsTheRequest)
{
    List().Update(0.016f);
    FakeGameServer::Request request;
    ASSERT_TRUE(server.WaitForRequest(ActivityListData::CMD_GET_ACTIVITY_LIST, &request));
    EXPECT_EQ(request.body->stGetActivityListReq.bValue, 0);
    EXPECT_EQ(request.body->stGetActivityListReq.wLevel, 6);
    ASSERT_TRUE(Pump([] { return ActivityListData::self->IsInitialized(); }));
    // 100 seconds is still short of the 120 in the reply, so no second request may go out. A reset
    // drops that wait, and the next frame polls at once.
    List().Update(100.0f);
    PumpFor(50);
    EXPECT_EQ(Polls(), 1) << "the next poll comes after the interval";

    List().Reset();
    List().Update(0.016f);
    ASSERT_TRUE(server.WaitForRequest(ActivityListData::CMD_GET_ACTIVITY_LIST, &request));
    EXPECT_EQ(Polls(), 2);
}

TEST_F(ActivityListServer, NothingIsSentWhileLoggedOut)
{
    Lumora::PlayerData::self->SetLogin(false);
    List().Update(0.016f);
    PumpFor(50);
    EXPECT_EQ(Polls(), 0);
}

TEST_F(ActivityListServer, TimeWindowHoldsOnEveryDayOfTheRangeBoundsIncluded)
{
    activities = {{0, 20260301, 20260307, 1200, 1400, 8}};
    Poll(0.016f);
    // A failed assertion inside Poll returns from Poll alone, so the state is checked again before
    // the cases rely on it.
    ASSERT_TRUE(List().IsInitialized());
    struct Case
    {
        uint64_t time;
        bool running;
    };
    // The window from 12:00 to 14:00 applies to each day separately: 14:01 on the 4th is outside
    // although the range runs to the 7th. Noon on the first day and 14:00 on the last are both
    // inside.
    const Case cases[] = {
        {LocalTime(2026, 3, 4, 13, 59), true}, {LocalTime(2026, 3, 4, 14, 1), false},
        {LocalTime(2026, 3, 1, 12, 0), true},  {LocalTime(2026, 3, 7, 14, 0), true},
        {LocalTime(2026, 3, 8, 13, 0), false}, {LocalTime(2026, 3, 4, 11, 59), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        // Moving the synced clock is enough to judge the same list at another time; no new poll is
        // needed.
        Lumora::GameData::self->SetSyncServerTime(c.time);
        EXPECT_EQ(List().GetActiveActivityData(0) != nullptr, c.running);
    }
    EXPECT_EQ(List().GetActiveActivityData(3), nullptr) << "another type";
}

TEST_F(ActivityListServer, FirstRunningActivityOfTheTypeWins)
{
    // The special values tell the entries apart: the first entry has the wrong type, and of the
    // two running ones of type 0 the earlier, 7, must be returned.
    activities = {
        {1, 20260301, 20260307, 0, 2359, 1}, {0, 20260301, 20260307, 0, 2359, 7}, {0, 20260301, 20260307, 0, 2359, 9}};
    Poll(0.016f);
    const Lumora::ActivityData* running = List().GetActiveActivityData(0);
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(running->special, 7);
}

TEST_F(ActivityListServer, PollIntervalComesFromTheReplyAndZeroCountsAsOneSecond)
{
    struct Case
    {
        uint16_t interval;
        float early;
        float due;
    };
    // For 30, 29.5 seconds is too early and 0.6 more makes 30.1, which is due. For 0, 0.5 is too
    // early and 1.1 is due, as with an interval of 1.
    const Case cases[] = {{30, 29.5f, 0.6f}, {0, 0.5f, 0.6f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval);
        // The reset makes the next frame poll whatever is left of the old interval, and that reply
        // carries the new one.
        List().Reset();
        interval = c.interval;
        Poll(0.016f);
        int polls = Polls();
        List().Update(c.early);
        PumpFor(30);
        EXPECT_EQ(Polls(), polls);
        List().Update(c.due);
        ASSERT_TRUE(Pump([&] { return Polls() == polls + 1; }));
        // Its answer is in before the next case resets the list.
        ASSERT_TRUE(Pump(GameServiceLogin::AllAnswered));
    }
}

} // namespace
