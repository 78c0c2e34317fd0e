/*
 * Runs the speed tests against two loopback peers and checks when a run is allowed, how many
 * targets it tries and what it stores. The fixture enables the SDK without network, turns both
 * speed switches on and sets a manual clock. Some tests call the handler directly; others go
 * through the module's hook, which may start a run in the background. Results pass through the
 * operation queue and the recorder before they reach the database, so row counts are taken with
 * Rows(), which drains both first.
 */
#include "AnaLocalDataRecordInterface.h"
#include "AnaMixDataUploader.h"
#include "AnaModel.h"
#include "AnaPackageKeys.h"
#include "AnaProtocolDataRegister.h"
#include "AnaSqlitePersistHandler.h"
#include "AnaUserDefaults.h"
#include "Analytics.h"
#include "AnalyticsInterface.h"
#include "AnalyticsOperationCenter.h"
#include "AnalyticsPersistObjectRegister.h"
#include "AnalyticsSpeedModule.h"
#include "DeploySettings.h"
#include "LoopbackListener.h"
#include "NSDomainMonitor.h"
#include "NSIPMonitor.h"
#include "NSMixPackage.h"
#include "NetworkState.h"
#include "SdkClock.h"
#include "SdkRunLoop.h"
#include "SpeedTrackHandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Turns a local calendar time into seconds since the epoch, with the month counted from 1: 10
// March 2026 becomes tm_year 126 and tm_mon 2. A tm_isdst of -1 lets mktime work out whether
// daylight saving applies.
double LocalSeconds(int year, int month, int day, int hour, int minute = 0, int second = 0)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return static_cast<double>(std::mktime(&t));
}

// Waits in real time, independent of the manual clock. A condition that already holds returns at
// once.
bool WaitFor(const std::function<bool()>& done, int ms = 20000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The SDK enabled without network, with the speed switches on, the network
// up, the clock at noon of 10 March 2026 local time, and two loopback peers:
// one that accepts and closes, one that answers an HTTP request with a byte.
class SpeedTrack : public ::testing::Test
{
public:
    // Reads the peers' ports, so it is useful only once SetUp has opened them. It is public
    // because a test body belongs to a derived class, which can't reach a protected member through
    // a plain SpeedTrack reference, as the run-check cases do. URL targets differ by path, /u0,
    // /u1 and so on.
    std::shared_ptr<NSSpeedMonitorSource> Targets(int ips, int urls) const
    {
        auto source = std::make_shared<NSSpeedMonitorSource>();
        for (int i = 0; i < ips; ++i)
            source->ipList.push_back(NSIPSource{"127.0.0.1", m_echoPeer.Port(), 1, 0});
        for (int i = 0; i < urls; ++i)
            source->domainList.push_back(
                NSDomainSource{"http://127.0.0.1:" + std::to_string(m_httpPeer.Port()) + "/u" + std::to_string(i), 0});
        return source;
    }

protected:
    void SetUp() override
    {
        SdkClock::SetShared(m_clock);
        // Noon leaves twelve hours on either side, so the day can't change unless a test moves the
        // clock.
        m_clock->Set(LocalSeconds(2026, 3, 10, 12));
        NetworkState::ForceType(NetworkState::kWifi);
        DeploySettings::EnsureLoaded();
        DeploySettings::Set("analytics.speedTestLocalTargets", 1);
        AnaModel::destroyDefault();
        AnalyticsPersistObjectRegister::sharedInstance().reset();
        AnaProtocolDataRegister::sharedInstance().reset();
        AnaSqlitePersistHandler::getDefaultHandler().rebuildDBTables(nullptr);
        // Has to follow the register resets above, which would otherwise drop these types again.
        AnalyticsSpeedModule::registerTypes();
        Analytics& analytics = Analytics::getDefualtAnalytics();
        ASSERT_TRUE(analytics.enableAnlytics(Analytics::kWorkTypeWithoutNetwork, "", ""));
        ASSERT_TRUE(WaitFor([&] { return analytics.status() == Analytics::kStatusLocalServiceUp; }));
        // A run needs the user's switch and the strategy's switch together, so both are turned on.
        analytics.setUserEnableSpeedtrack(true);
        analytics.updateStrategy([](LocalStrategy& s) { s.enableSpeedTrack = true; });
        AnaUserDefaults::Edit edit;
        // The day count lives in the user defaults, outside the database rebuilt above, so it is
        // removed separately or it would carry over from an earlier test.
        edit.removed = {SpeedTrackHandler::kCountDayKey, SpeedTrackHandler::kCountDayVal};
        AnaUserDefaults::apply(edit);

        // Each peer counts a test before it answers, so the counts are
        // exact once a run has ended.
        ASSERT_TRUE(m_echoPeer.Open());
        // Takes 22 bytes, or fewer if the connection ends, and sends the same bytes back.
        m_echoPeer.StartAccepting([this](int fd) {
            std::string probe;
            char c;
            while (probe.size() < 22 && recv(fd, &c, 1, 0) == 1)
                probe += c;
            ++m_ipTests;
            // Without MSG_NOSIGNAL, sending to a connection the other side has closed would raise
            // SIGPIPE and end the test process.
            send(fd, probe.data(), probe.size(), MSG_NOSIGNAL);
            close(fd);
        });
        ASSERT_TRUE(m_httpPeer.Open());
        m_httpPeer.StartAccepting([this](int fd) {
            std::string seen;
            char c;
            // Reads up to the blank line that ends the HTTP headers, so the request has been taken
            // in before the one-byte answer goes out.
            while (seen.find("\r\n\r\n") == std::string::npos && recv(fd, &c, 1, 0) == 1)
                seen += c;
            ++m_urlTests;
            send(fd, "H", 1, MSG_NOSIGNAL);
            close(fd);
        });
    }
    void TearDown() override
    {
        // The peers stop first, because their handlers use this fixture's counters.
        m_echoPeer.Stop();
        m_httpPeer.Stop();
        AnalyticsInterface::resetForTests();
        DeploySettings::Clear();
        NetworkState::Reset();
        SdkClock::SetShared(nullptr);
    }

    static SpeedTrackHandler& Handler() { return SpeedTrackHandler::getDefaultHandler(); }
    static AnalyticsSpeedModule& Module() { return *AnalyticsSpeedModule::sharedInstance(); }
    static int64_t Rows(int type)
    {
        // The order matters: an operation may still hand results to the recorder, so flushing
        // before the queue is empty could miss rows.
        AnalyticsOperationCenter::sharedInstance().waitUntilAllOperationsAreFinished();
        AnaLocalDataRecordInterface::sharedInstance().flushObjectsToDB();
        return AnaSqlitePersistHandler::getDefaultHandler().getObjectCountOfType(type, nullptr);
    }
    // A strategy applied: the module's hook, then the run it may start.
    static void StrategyApplied()
    {
        Module().executeFunction();
        // The run goes on after the hook returns. If the hook started none, the wait ends at its
        // first check.
        ASSERT_TRUE(WaitFor([] { return !Module().speedTestRunning(); }));
    }

    std::shared_ptr<SdkManualClock> m_clock = std::make_shared<SdkManualClock>();
    LoopbackListener m_echoPeer;
    LoopbackListener m_httpPeer;
    // Raised in the peers' handlers while the test thread waits for a run, hence atomic.
    std::atomic<int> m_ipTests{0};
    std::atomic<int> m_urlTests{0};
};

TEST_F(SpeedTrack, RunMakesAtMostOneHundredTestsIpTargetsFirst)
{
    struct Case
    {
        int ips;
        int urls;
        int ipTests;
        int urlTests;
    };
    // A run tries 100 targets at most. With 60 of each kind, the 60 IP targets go first and leave
    // room for 40 URLs.
    const Case cases[] = {{150, 0, 100, 0}, {60, 60, 60, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ips) + " ip, " + std::to_string(c.urls) + " url targets");
        m_ipTests = 0;
        m_urlTests = 0;
        Handler().setSpeedsource(Targets(c.ips, c.urls));
        // Called directly, the run is over when this returns, so the counts can be compared
        // without waiting.
        Handler().doSpeedTest();
        EXPECT_EQ(c.ipTests, m_ipTests);
        EXPECT_EQ(c.urlTests, m_urlTests);
    }
}

TEST_F(SpeedTrack, ResultsAreStampedAndQueuedForTheStore)
{
    AnaModel::getDefualtAnaModel().setGatewayIP("10.0.0.9");
    Handler().setSpeedsource(Targets(1, 1));
    Handler().doSpeedTest();
    AnaSqlitePersistHandler& store = AnaSqlitePersistHandler::getDefaultHandler();
    // Rows() also flushes the results to the database, so it has to come before the direct reads
    // from the store below.
    ASSERT_EQ(1, Rows(kAnaPersistTypeIPMonitor));
    ASSERT_EQ(1, Rows(kAnaPersistTypeDomainMonitor));
    auto ip = std::dynamic_pointer_cast<NSIPMonitor>(
        store.getObjectsWithCountOfType(kAnaPersistTypeIPMonitor, 1, nullptr)->front());
    ASSERT_TRUE(ip);
    EXPECT_EQ(0, ip->resultCode);
    // The clock counts seconds and the record milliseconds. The fraction is cut off before
    // multiplying, so the stamp falls on a whole second.
    EXPECT_EQ(static_cast<int64_t>(m_clock->Now()) * 1000, ip->testTime);
    EXPECT_EQ(ip->testTime, ip->time);
    // The source address is the gateway address set on the model above.
    EXPECT_EQ("10.0.0.9", ip->srcIp);
    auto url = std::dynamic_pointer_cast<NSDomainMonitor>(
        store.getObjectsWithCountOfType(kAnaPersistTypeDomainMonitor, 1, nullptr)->front());
    ASSERT_TRUE(url);
    EXPECT_EQ(ip->testTime, url->testTime);
    EXPECT_EQ("127.0.0.1", url->targetIp);
}

TEST_F(SpeedTrack, TargetsWithoutAddressCountTowardsTheRun)
{
    auto source = Targets(0, 0);
    // One hundred targets without an address use up the whole run although none is tested or
    // stored, so the URL target, number 101, is never reached.
    source->ipList.assign(100, NSIPSource{"", 1, 0, 0});
    source->domainList.push_back(NSDomainSource{"http://127.0.0.1:" + std::to_string(m_httpPeer.Port()) + "/", 0});
    Handler().setSpeedsource(source);
    Handler().doSpeedTest();
    EXPECT_EQ(0, Rows(kAnaPersistTypeIPMonitor));
    EXPECT_EQ(0, m_urlTests);
    EXPECT_EQ(0, Rows(kAnaPersistTypeDomainMonitor));
}

TEST_F(SpeedTrack, RunCheckNeedsSwitchesNetworkAndTargets)
{
    struct Case
    {
        const char* what;
        std::function<void(SpeedTrack&)> change;
        bool allowed;
    };
    // Each case starts from a state in which a run is allowed and changes one thing, so a refusal
    // can be traced to that change. A limit of 0 forbids runs, whereas having no limit set allows
    // them.
    const Case cases[] = {
        {"all set", [](SpeedTrack&) {}, true},
        {"no targets", [](SpeedTrack&) { Handler().setSpeedsource(nullptr); }, false},
        {"empty lists", [](SpeedTrack& t) { Handler().setSpeedsource(t.Targets(0, 0)); }, false},
        {"user switch off", [](SpeedTrack&) { Analytics::getDefualtAnalytics().setUserEnableSpeedtrack(false); },
         false},
        {"strategy off",
         [](SpeedTrack&) {
             Analytics::getDefualtAnalytics().updateStrategy([](LocalStrategy& s) { s.enableSpeedTrack = false; });
         },
         false},
        {"no network", [](SpeedTrack&) { NetworkState::ForceType(NetworkState::kNone); }, false},
        {"limit 0", [](SpeedTrack&) { Handler().setMaxDaySpeedTrackCount(0); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Handler().setSpeedsource(Targets(1, 0));
        c.change(*this);
        EXPECT_EQ(c.allowed, Handler().speedTrackCheck());
        // Drops the handler with its targets and limit, then the lines below restore the switches
        // and the network, so that no case affects the next.
        SpeedTrackHandler::resetDefault();
        Analytics::getDefualtAnalytics().setUserEnableSpeedtrack(true);
        Analytics::getDefualtAnalytics().updateStrategy([](LocalStrategy& s) { s.enableSpeedTrack = true; });
        NetworkState::ForceType(NetworkState::kWifi);
    }
}

TEST_F(SpeedTrack, DayLimitStopsRunsUntilMidnight)
{
    // The module has to be enabled first, as its hook stores no results while it is switched off.
    ASSERT_TRUE(Module().checkAndEnable());
    Handler().setMaxDaySpeedTrackCount(2);
    Handler().setSpeedsource(Targets(1, 0));
    StrategyApplied();
    StrategyApplied();
    EXPECT_EQ(2, Handler().daySpeedTrackcount());
    EXPECT_EQ(2, AnaUserDefaults::getDouble(SpeedTrackHandler::kCountDayVal).value_or(-1));
    EXPECT_EQ("2026-03-10", AnaUserDefaults::getString(SpeedTrackHandler::kCountDayKey).value_or(""));
    // The third attempt meets the limit of 2 and starts no run, so the row count below stays at 2.
    StrategyApplied();
    EXPECT_EQ(2, Rows(kAnaPersistTypeIPMonitor));

    // The main loop runs once before the clock jumps and once after. Work the runs left there is
    // thus taken up on the old day, and what falls due at midnight is handled one second into the
    // new one.
    SdkRunLoop::Main().RunDue();
    m_clock->Set(LocalSeconds(2026, 3, 11, 0, 0, 1));
    SdkRunLoop::Main().RunDue();
    EXPECT_EQ(0, Handler().daySpeedTrackcount());
    StrategyApplied();
    EXPECT_EQ(1, Handler().daySpeedTrackcount());
    EXPECT_EQ("2026-03-11", AnaUserDefaults::getString(SpeedTrackHandler::kCountDayKey).value_or(""));
    // Two runs on the first day and one on the second make 3 rows; the reset clears the count but
    // not the results.
    EXPECT_EQ(3, Rows(kAnaPersistTypeIPMonitor));
}

TEST_F(SpeedTrack, WithoutLimitRunsAreNeitherCountedNorStored)
{
    ASSERT_TRUE(Module().checkAndEnable());
    Handler().setSpeedsource(Targets(1, 0));
    StrategyApplied();
    StrategyApplied();
    EXPECT_EQ(0, Handler().daySpeedTrackcount());
    // With no limit set there is nothing to compare a count with: both runs take place, yet
    // neither the count in memory nor the stored day is touched.
    EXPECT_FALSE(AnaUserDefaults::getString(SpeedTrackHandler::kCountDayKey));
    EXPECT_EQ(2, Rows(kAnaPersistTypeIPMonitor));
}

TEST_F(SpeedTrack, RestartReadsTheStoredDayCountAtTheFirstCheck)
{
    struct Case
    {
        const char* day;
        double count;
        bool allowed;
        int countAfter;
    };
    // With a limit of 2, a stored count of 2 for today refuses the run and a count of 1 allows it.
    // Yesterday's 2 no longer matters and a negative count is read as 0.
    const Case cases[] = {
        {"2026-03-10", 2, false, 2},
        {"2026-03-10", 1, true, 1},
        {"2026-03-09", 2, true, 0},
        {"2026-03-10", -7, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.day) + " " + std::to_string(c.count));
        AnaUserDefaults::Edit edit;
        edit.texts[SpeedTrackHandler::kCountDayKey] = c.day;
        edit.numbers[SpeedTrackHandler::kCountDayVal] = c.count;
        ASSERT_TRUE(AnaUserDefaults::apply(edit));
        // Stands in for a restart: the new handler has no count in memory and takes it from the
        // defaults when speedTrackCheck() is called.
        SpeedTrackHandler::resetDefault();
        Handler().setMaxDaySpeedTrackCount(2);
        Handler().setSpeedsource(Targets(1, 0));
        EXPECT_EQ(c.allowed, Handler().speedTrackCheck());
        EXPECT_EQ(c.countAfter, Handler().daySpeedTrackcount());
        // A stored day that is not today is removed by the check, while today's stays even if its
        // count was unusable. Wrapping one side in std::string compares the text and not the
        // pointers.
        EXPECT_EQ(c.day == std::string("2026-03-10"),
                  AnaUserDefaults::getString(SpeedTrackHandler::kCountDayKey).has_value());
    }
}

TEST_F(SpeedTrack, ServerResponsesReplaceTargetsAndTheirStoredRow)
{
    AnaSqlitePersistHandler& store = AnaSqlitePersistHandler::getDefaultHandler();
    auto first = Targets(1, 0);
    auto direct = std::make_shared<NSResponsePackage>();
    direct->cmd = 9;
    direct->sBuffer = first;
    // Here the response carries the targets directly. The handler keeps that very object, and one
    // row is stored for it.
    Module().executeServerStrategyInit(direct);
    EXPECT_EQ(first, Handler().speedsource());
    EXPECT_EQ(1, store.getObjectCountOfType(kAnaPersistTypeSpeedMonitorSource, nullptr));

    auto mixWithout = std::make_shared<NSResponsePackage>();
    mixWithout->cmd = kAnaCmdMix;
    mixWithout->sBuffer = std::make_shared<NSMixPackage>();
    // A mixed response without a targets entry leaves the current ones alone instead of clearing
    // them.
    Module().executeServerStrategyInit(mixWithout);
    EXPECT_EQ(first, Handler().speedsource());

    auto second = Targets(2, 1);
    auto mix = std::make_shared<NSMixPackage>();
    mix->mixMap[kAnaKeySpeedMonitorSource] = second;
    auto mixWith = std::make_shared<NSResponsePackage>();
    mixWith->cmd = kAnaCmdMix;
    mixWith->sBuffer = mix;
    Module().executeServerStrategyInit(mixWith);
    EXPECT_EQ(second, Handler().speedsource());
    // Still one row: the new targets replace the stored ones rather than adding to them.
    EXPECT_EQ(1, store.getObjectCountOfType(kAnaPersistTypeSpeedMonitorSource, nullptr));

    // A restart tests the last targets it stored.
    SpeedTrackHandler::resetDefault();
    Module().executeLocalStrategyInit();
    ASSERT_TRUE(Handler().speedsource());
    // Two IP targets and one URL are the sizes of the second set; the first had one and none.
    EXPECT_EQ(2u, Handler().speedsource()->ipList.size());
    EXPECT_EQ(1u, Handler().speedsource()->domainList.size());

    // Two stored rows are damage: both go and no targets are set.
    ASSERT_TRUE(store.saveObject(first.get(), nullptr));
    SpeedTrackHandler::resetDefault();
    Module().executeLocalStrategyInit();
    EXPECT_FALSE(Handler().speedsource());
    EXPECT_EQ(0, store.getObjectCountOfType(kAnaPersistTypeSpeedMonitorSource, nullptr));
}

TEST_F(SpeedTrack, ModuleSwitchRegistersTheResultsForUpload)
{
    // Sums how often each of the two result types is listed, so 2 means both are registered once,
    // and a repeated registration would show as a higher number.
    auto uploaded = [] {
        std::vector<int> types = AnaMixDataUploader::sharedInstance()->getRegistedUploadTypes();
        return std::count(types.begin(), types.end(), kAnaPersistTypeIPMonitor) +
               std::count(types.begin(), types.end(), kAnaPersistTypeDomainMonitor);
    };
    // The return value says whether the state changed: true when switching on, false when
    // repeated, and true again when the user's switch turns the module off.
    EXPECT_TRUE(Module().checkAndEnable());
    EXPECT_FALSE(Module().checkAndEnable());
    EXPECT_TRUE(Module().isEnabled());
    EXPECT_EQ(2, uploaded());
    Analytics::getDefualtAnalytics().setUserEnableSpeedtrack(false);
    EXPECT_TRUE(Module().checkAndEnable());
    EXPECT_FALSE(Module().isEnabled());
    EXPECT_EQ(0, uploaded());
    // Targets are set, so it is the disabled module and not a missing target that keeps the store
    // empty.
    Handler().setSpeedsource(Targets(1, 0));
    StrategyApplied();
    EXPECT_EQ(0, Rows(kAnaPersistTypeIPMonitor));
}

} // namespace
