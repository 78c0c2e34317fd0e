/*
 * Checks how reported traffic is counted per day and month, apart for cellular and Wi-Fi, and what
 * follows when a day's cellular upload passes its allowance. Report feeds the shared
 * AnaNetFlowRecorder, which keeps its counts in memory and in the user defaults, while
 * AnaNetFlowEventRecorder turns the same reports into stored events. Past the allowance one event
 * is recorded and user events are refused until midnight. Time moves when a test sets the manual
 * clock, and timers fire when it then runs the main loop's due work, so both steps are needed to
 * cross midnight.
 */
#include "AnaNetFlowEventRecorder.h"
#include "AnaNetFlowRecorder.h"
#include "AnaModel.h"
#include "AnaRealTimeEventHandler.h"
#include "AnaSqlitePersistHandler.h"
#include "AnaUserDefaults.h"
#include "Analytics.h"
#include "AnalyticsEventModule.h"
#include "AnalyticsInterface.h"
#include "AnalyticsPersistObjectRegister.h"
#include "EventRecordHandler.h"
#include "LocalStrategy.h"
#include "SdkClock.h"
#include "SdkRunLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <thread>

namespace {

// One such report stays below the daily allowance and two, 3000000 bytes, pass it; the load test
// further down shows 2097152 still allowed.
constexpr long kReportBytes = 1500000;

// Local time, as the recorder's days begin at local midnight. std::tm counts years from 1900 and
// months from 0, so March 2026 becomes 126 and 2.
double LocalSeconds(int year, int month, int day, int hour, int minute = 0, int second = 0)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // Lets mktime find out whether daylight saving applies on that date; a 0 would shift the
    // result by an hour where it does.
    t.tm_isdst = -1;
    return static_cast<double>(std::mktime(&t));
}

// Runs on real time, so it works while the SDK's manual clock stands still.
bool WaitFor(const std::function<bool()>& done, int ms = 10000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The SDK enabled without network with event recording on, both traffic
// recorders enabled, the clock at noon of 10 March 2026, local time.
class NetFlow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SdkClock::SetShared(m_clock);
        m_clock->Set(LocalSeconds(2026, 3, 10, 12));
        AnaModel::destroyDefault();
        AnalyticsPersistObjectRegister::sharedInstance().reset();
        AnaSqlitePersistHandler::getDefaultHandler().rebuildDBTables(nullptr);
        // Comes after the registry reset above, which would otherwise drop the types again.
        AnalyticsEventModule::registerTypes();
        Analytics& analytics = Analytics::getDefualtAnalytics();
        ASSERT_TRUE(analytics.enableAnlytics(Analytics::kWorkTypeWithoutNetwork, "", ""));
        // Enabling goes on after the call has returned, so the test waits for the local service
        // before it records anything.
        ASSERT_TRUE(WaitFor([&] { return analytics.status() == Analytics::kStatusLocalServiceUp; }));
        analytics.setUserEnableEventUpload(true);
        // The stored counts outlive a test, so both they and the counts in memory are cleared
        // before the recorders are switched on.
        Recorder().cleanPersistData();
        Recorder().clean();
        Recorder().enable(true);
        Events().enable(true);
    }
    void TearDown() override
    {
        AnalyticsInterface::resetForTests();
        SdkClock::SetShared(nullptr);
    }
    static AnaNetFlowRecorder& Recorder() { return *AnaNetFlowRecorder::sharedInstance(); }
    static AnaNetFlowEventRecorder& Events() { return *AnaNetFlowEventRecorder::sharedInstance(); }
    // Goes through the monitor, which is null while the recorder is disabled, so the recorder must
    // be enabled. A reqTime of 0 stands for a report without a time.
    static void Report(bool isWiFi, long up, long down = 0, double reqTime = 0)
    {
        anaNetFlowMonitor()->onNetFlowHappened("http://127.0.0.1/analytics/upload", "FINISH", 0, isWiFi, up, down,
                                               reqTime);
    }
    // Not a pure query: when events are accepted, it records one named "tap".
    static bool UserEventTaken()
    {
        return EventRecordHandler::getDefaultHandler().recordUserEvent("tap", true, 0, 0, std::nullopt);
    }
    // Null if there is no row with that id or if the row holds another type of object.
    static std::shared_ptr<NSEventRecord> StoredEvent(int64_t id)
    {
        return std::dynamic_pointer_cast<NSEventRecord>(
            AnaSqlitePersistHandler::getDefaultHandler().getObjectById(id, nullptr));
    }
    static std::optional<double> Stored(const char* key) { return AnaUserDefaults::getDouble(key); }

    std::shared_ptr<SdkManualClock> m_clock = std::make_shared<SdkManualClock>();
};

TEST_F(NetFlow, SecondCellularReportOverAllowanceRecordsOneEventAndRefusesEventsUntilMidnight)
{
    AnaRealTimeEventHandler& realTime = AnaRealTimeEventHandler::sharedInstance();
    // 1500000 bytes are within the allowance, so neither the flag nor an event appears yet.
    Report(false, kReportBytes);
    EXPECT_FALSE(Recorder().dayFlowRetained());
    EXPECT_EQ(0u, realTime.listedCount());

    Report(false, kReportBytes, 700);
    ASSERT_TRUE(Recorder().dayFlowRetained());
    ASSERT_EQ(1u, realTime.listedCount());
    auto reached = realTime.findObjectByName(AnaNetFlowEventRecorder::kMaxDayFlowEventName);
    ASSERT_TRUE(reached);
    // The sum of the two uploads. The 700 downloaded bytes are kept apart in the parameters and do
    // not count towards the day's flow either.
    EXPECT_EQ(3000000, reached->packageSize);
    EXPECT_EQ(2, reached->params->at("counts").asInt());
    EXPECT_EQ(700, reached->params->at("downConsumed").asInt());
    EXPECT_EQ("2026-03-10", reached->params->at("day").text());
    EXPECT_EQ(3000000, AnalyticsInterface::getToDayUsedNetFlow());

    Report(false, kReportBytes);
    // The flag is already set, so a further report over the allowance adds no second event.
    EXPECT_EQ(1u, realTime.listedCount());
    EXPECT_FALSE(UserEventTaken());

    // The reset timer is armed on the main loop and fires at local midnight.
    SdkRunLoop::Main().RunDue();
    // One second before midnight the timer is not due yet, and events are still refused.
    m_clock->Set(LocalSeconds(2026, 3, 10, 23, 59, 59));
    SdkRunLoop::Main().RunDue();
    EXPECT_FALSE(UserEventTaken());
    m_clock->Set(LocalSeconds(2026, 3, 11, 0, 0, 1));
    SdkRunLoop::Main().RunDue();
    EXPECT_FALSE(Recorder().dayFlowRetained());
    EXPECT_TRUE(UserEventTaken());
}

TEST_F(NetFlow, NewDayStartsBothKindsFromZeroAndForgetsTheirStoredValues)
{
    Report(false, 100, 10);
    Report(true, 40, 4);
    // The main loop is not run here: the first report after midnight has to notice the new day by
    // itself.
    m_clock->Set(LocalSeconds(2026, 3, 11, 9));
    Report(true, 7, 3);

    AnaNetFlowRecorder::Period day = Recorder().day();
    EXPECT_EQ("2026-03-11", day.text);
    // Cellular had no report on the new day, yet its counts are reset together with those of
    // Wi-Fi.
    EXPECT_EQ(0, day.cellular.up);
    EXPECT_EQ(0, day.cellular.count);
    EXPECT_EQ(7, day.wifi.up);
    EXPECT_EQ(3, day.wifi.down);
    EXPECT_EQ(1, day.wifi.count);
    AnaNetFlowRecorder::Period month = Recorder().month();
    EXPECT_EQ(100, month.cellular.up);
    // The month runs on across the change of day: 40 + 7 = 47 bytes in 2 reports, while the day
    // shows just the 7.
    EXPECT_EQ(47, month.wifi.up);
    EXPECT_EQ(2, month.wifi.count);

    // Yesterday's cellular counts must not be read back as today's.
    EXPECT_FALSE(Stored("AnaNetFlowDayVal"));
    EXPECT_FALSE(Stored("AnaNetFlowDayCountVal"));
    EXPECT_EQ(7, Stored("AnaNetFlowDayWiFiVal").value_or(-1));
    // A second recorder that loads the stored values plays the part of a restarted process.
    AnaNetFlowRecorder restarted;
    restarted.loadData();
    EXPECT_EQ(0, restarted.day().cellular.up);
    EXPECT_EQ(7, restarted.day().wifi.up);
    EXPECT_EQ(100, restarted.month().cellular.up);
    EXPECT_EQ(2, restarted.month().wifi.count);
}

TEST_F(NetFlow, LoadReadsOnlyTheCurrentPeriodsAndBoundsDamagedValues)
{
    struct Case
    {
        const char* day;
        double dayBytes;
        int64_t expectedDay;
        bool retained;
    };
    // Over the allowance, exactly 2 MiB and so not over it, a value from yesterday, a negative
    // one, and one too large for a 64-bit integer. The last three load as 0.
    const Case cases[] = {
        {"2026-03-10", 3000000, 3000000, true}, {"2026-03-10", 2097152, 2097152, false},
        {"2026-03-09", 3000000, 0, false},      {"2026-03-10", -5, 0, false},
        {"2026-03-10", 1e300, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day + std::string(" ") + std::to_string(c.dayBytes));
        AnaUserDefaults::Edit edit;
        edit.texts["AnaNetFlowDayKey"] = c.day;
        edit.numbers["AnaNetFlowDayVal"] = c.dayBytes;
        ASSERT_TRUE(AnaUserDefaults::apply(edit));
        AnaNetFlowRecorder restarted;
        restarted.loadData();
        EXPECT_EQ(c.expectedDay, restarted.toDayFlow());
        EXPECT_EQ(c.retained, restarted.dayFlowRetained());
        // Loading removes the value of a past day, but a damaged value of today stays stored and
        // is merely read as 0. The std::string makes this a comparison of text rather than of
        // pointers.
        EXPECT_EQ(c.day == std::string("2026-03-10"), Stored("AnaNetFlowDayVal").has_value());
    }
    // A restart over the allowance records no event.
    EXPECT_EQ(0u, AnaRealTimeEventHandler::sharedInstance().listedCount());
}

TEST_F(NetFlow, RestartOverAllowanceRefusesEventsUntilTheTimerFires)
{
    AnaUserDefaults::Edit edit;
    edit.texts["AnaNetFlowDayKey"] = "2026-03-10";
    edit.numbers["AnaNetFlowDayVal"] = 3000000;
    ASSERT_TRUE(AnaUserDefaults::apply(edit));
    // Loaded into the shared recorder, not a local one, because that is the one user events are
    // checked against.
    Recorder().loadData();
    EXPECT_FALSE(UserEventTaken());
    // The first run arms the timer while the clock still shows the 10th; the second, after the
    // clock has moved, fires it.
    SdkRunLoop::Main().RunDue();
    m_clock->Set(LocalSeconds(2026, 3, 11, 0, 0, 1));
    SdkRunLoop::Main().RunDue();
    EXPECT_TRUE(UserEventTaken());
}

TEST_F(NetFlow, CleanZeroesCountsAndStoredKeysAndTheDayContinuesFromZero)
{
    Report(false, 100, 10);
    Report(true, 40, 4);
    ASSERT_TRUE(AnalyticsInterface::cleanNetFlowData());
    EXPECT_EQ(0, AnalyticsInterface::getToDayUsedNetFlow());
    EXPECT_EQ(0, AnalyticsInterface::getCurrentMonthTotalNetFlow());
    for (const char* key :
         {"AnaNetFlowDayVal", "AnaNetFlowDayWiFiVal", "AnaNetFlowMonthVal", "AnaNetFlowMonthCountVal"})
        EXPECT_FALSE(Stored(key)) << key;
    // The day's name goes as well, so the next report has to set the day anew before it counts its
    // 5 bytes.
    EXPECT_FALSE(AnaUserDefaults::getString("AnaNetFlowDayKey"));
    Report(false, 5);
    EXPECT_EQ(5, AnalyticsInterface::getToDayUsedNetFlow());
    EXPECT_EQ(1, Recorder().day().cellular.count);
}

// 3000000 bytes would pass the allowance, but the check depends on the event recorder. With that
// off, the bytes are still counted and stored, and no flag or event results.
TEST_F(NetFlow, WithoutEventRecorderCountsButChecksNoAllowance)
{
    Events().enable(false);
    Report(false, 3000000);
    EXPECT_EQ(3000000, Stored("AnaNetFlowDayVal").value_or(-1));
    EXPECT_FALSE(Recorder().dayFlowRetained());
    EXPECT_FALSE(StoredEvent(AnaNetFlowEventRecorder::kCellularEventId));
}

TEST_F(NetFlow, DisabledRecorderCountsNothing)
{
    Recorder().enable(false);
    EXPECT_FALSE(anaNetFlowMonitor());
    // Called directly, since the monitor is null now; the recorder has to ignore the report
    // itself.
    Recorder().onNetFlowHappened("u", "FINISH", 0, false, 3000000, 0, 0);
    EXPECT_EQ(0, Recorder().toDayFlow());
    EXPECT_FALSE(Recorder().dayFlowRetained());
}

TEST_F(NetFlow, RunningEventIsReplacedInPlaceAndRestartsWhenItsRowIsGone)
{
    // The fraction shows that the start time is cut to whole seconds before it is turned into
    // milliseconds: 11:00:00.75 is stored as 11:00:00.000.
    const double requestTime = LocalSeconds(2026, 3, 10, 11) + 0.75;
    Report(false, 10, 1, requestTime);
    Report(false, 20, 2, requestTime + 5);
    auto event = StoredEvent(AnaNetFlowEventRecorder::kCellularEventId);
    ASSERT_TRUE(event);
    EXPECT_EQ(AnaNetFlowEventRecorder::kCellularEventName, event->eventName);
    // In this event the size is the downloaded sum, 1 + 2; the uploads, 10 + 20, appear in the
    // value text. The closing & in the searches keeps 30 from matching a longer number such as
    // 300.
    EXPECT_EQ(3, event->packageSize);
    EXPECT_NE(std::string::npos, event->eventValue.find("upconsumed=30&"));
    EXPECT_NE(std::string::npos, event->eventValue.find("timescounted=2&"));
    // The first report's time: the second came 5 seconds later and must not move the start.
    const int64_t start = static_cast<int64_t>(requestTime) * 1000;
    EXPECT_NE(std::string::npos, event->eventValue.find("starttime=" + std::to_string(start) + "&"));
    EXPECT_FALSE(StoredEvent(AnaNetFlowEventRecorder::kWiFiEventId));

    // The batched upload takes the row away; the next report starts anew,
    // with the current time when the report has none.
    ASSERT_TRUE(AnaSqlitePersistHandler::getDefaultHandler().deleteObjectById(AnaNetFlowEventRecorder::kCellularEventId,
                                                                              nullptr));
    Report(false, 4, 0, 0);
    event = StoredEvent(AnaNetFlowEventRecorder::kCellularEventId);
    ASSERT_TRUE(event);
    EXPECT_NE(std::string::npos, event->eventValue.find("upconsumed=4&"));
    EXPECT_NE(std::string::npos, event->eventValue.find("timescounted=1&"));
    // The report gave no time, so the clock's is used; the clock has not moved since SetUp, which
    // makes the value exact.
    const int64_t now = static_cast<int64_t>(m_clock->Now()) * 1000;
    EXPECT_NE(std::string::npos, event->eventValue.find("starttime=" + std::to_string(now) + "&"));
}

TEST_F(NetFlow, StrategyRowAndCellularEventRowKeepApart)
{
    Report(false, 10);
    // A strategy stored for the first time keeps the id of a never-stored
    // object as its row id.
    LocalStrategy strategy = *LocalStrategy::getObjWithDefaultSet();
    AnaSqlitePersistHandler& store = AnaSqlitePersistHandler::getDefaultHandler();
    ASSERT_TRUE(store.updateLocalStrategy(&strategy, nullptr));
    // Has to find its own row again. If strategy and event shared an id, one would have replaced
    // the other, and the count below would begin again at 1.
    Report(false, 10);
    EXPECT_TRUE(store.getLocalStrategy(nullptr));
    auto event = StoredEvent(AnaNetFlowEventRecorder::kCellularEventId);
    ASSERT_TRUE(event);
    EXPECT_NE(std::string::npos, event->eventValue.find("timescounted=2&"));
}

} // namespace
