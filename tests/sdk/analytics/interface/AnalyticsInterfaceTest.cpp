/*
 * Drives the analytics SDK through its static interface and checks what reaches a fake server and
 * the local store. The fixture resets the SDK's shared objects, installs a manual clock and points
 * the upload URL at its own server. A test then enables the SDK with network, through Start(), or
 * without it, and records events. SDK timers follow the manual clock and the main run loop, so a
 * test has to advance the clock and then call RunDue(). Work on other threads is awaited in real
 * time with WaitFor.
 */
#include "AnaLocalDataRecordInterface.h"
#include "AnaModel.h"
#include "AnaNetFlowEventRecorder.h"
#include "AnaNetWorkHandlerQueue.h"
#include "AnaPackageKeys.h"
#include "AnaRealTimeEventHandler.h"
#include "AnaSqlitePersistHandler.h"
#include "Analytics.h"
#include "AnalyticsInterface.h"
#include "CrashReporter.h"
#include "AnalyticsPersistObjectRegister.h"
#include "AnaProtocolDataRegister.h"
#include "DeploySettings.h"
#include "EventRecord.h"
#include "FakeAnalyticsServer.h"
#include "NetworkState.h"
#include "SdkClock.h"
#include "SdkRunLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

// Polls in real time on the steady clock, so the deadline still passes while the SDK's manual
// clock stands still. The condition is tested before the deadline, so one that already holds
// returns true without sleeping.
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

// Decodes the event list stored as field 0 of the request payload. The list is returned by value,
// so callers can index the result directly within one expression.
std::vector<eventrecord::EventRecord> EventsOf(const AnaServerEnvelope::Request& request)
{
    std::vector<eventrecord::EventRecord> events;
    analyticsplover::BriskInputStream in(request.payload.data(), request.payload.size());
    in.read(events, 0, true);
    return events;
}

class AnalyticsInterfaceFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Installed before the SDK objects are set up, so that the time they see moves only when a
        // test advances it.
        SdkClock::SetShared(m_clock);
        NetworkState::ForceType(NetworkState::kMobile);
        NetworkState::SetLocalAddress("");
        DeploySettings::EnsureLoaded();
        DeploySettings::Set("analytics.uploadUrl", m_server.Url());
        AnaModel::destroyDefault();
        AnalyticsPersistObjectRegister::sharedInstance().reset();
        AnaProtocolDataRegister::sharedInstance().reset();
        AnaSqlitePersistHandler::getDefaultHandler();
        // The tests compare absolute row counts, so they rely on the tables starting out empty
        // here.
        AnaSqlitePersistHandler::getDefaultHandler().rebuildDBTables(nullptr);
        // Strategy queries get a fixed answer whatever m_result holds. For other commands m_result
        // is read at each request, so a test can turn to refusals after Start() without replacing
        // the responder.
        m_server.SetResponder([this](const AnaServerEnvelope::Request& request) {
            if (request.body.cmd == kAnaCmdStrategyQuery)
                return m_server.EventRecordStrategy();
            return FakeAnalyticsServer::Answer(m_result, request.body.cmd);
        });
    }
    void TearDown() override
    {
        // The SDK is reset while the settings, the forced network type and the manual clock are
        // still in place; these are undone afterwards.
        AnalyticsInterface::resetForTests();
        DeploySettings::Clear();
        NetworkState::Reset();
        SdkClock::SetShared(nullptr);
    }
    // Enabled on the network with the event switch on and the server's
    // strategy applied.
    void Start()
    {
        ASSERT_TRUE(AnalyticsInterface::enableAnalytics("qua", ""));
        ASSERT_TRUE(AnalyticsInterface::enableEventRecord(true));
        ASSERT_TRUE(WaitFor([] { return AnalyticsInterface::getSDKStatus() == Analytics::kStatusServerStrategy; }));
        // The strategy query is the one request expected during start-up. A failed ASSERT in this
        // helper leaves the helper but not the test body that called it.
        ASSERT_TRUE(WaitFor([this] { return m_server.Requests().size() == 1; }));
        // The strategy request's traffic row is written before its operation
        // ends; counting rows while it is being written would race with it.
        AnaNetWorkHandlerQueue::sharedInstance().waitUntilAllOperationsAreFinished();
        SdkRunLoop::Main().RunDue();
    }
    // Filters a snapshot of the received requests by command, so the strategy query does not
    // disturb the counts. It can be called repeatedly while polling.
    std::vector<AnaServerEnvelope::Request> RealTimeRequests()
    {
        std::vector<AnaServerEnvelope::Request> found;
        for (auto& request : m_server.Requests()) {
            if (request.body.cmd == kAnaCmdRealTimeEvents)
                found.push_back(request);
        }
        return found;
    }
    // User-event rows, without the running traffic events of the SDK's own
    // requests.
    static int64_t EventRows()
    {
        AnaSqlitePersistHandler& store = AnaSqlitePersistHandler::getDefaultHandler();
        int64_t rows = store.getObjectCountOfType(kAnaPersistTypeEventRecord, nullptr);
        // The two traffic rows have fixed ids, so taking off one for each that exists leaves the
        // user's events: five rows with the cellular one among them give 4.
        for (int64_t id : {AnaNetFlowEventRecorder::kCellularEventId, AnaNetFlowEventRecorder::kWiFiEventId})
            rows -= store.getObjectById(id, nullptr) ? 1 : 0;
        return rows;
    }

    std::shared_ptr<SdkManualClock> m_clock = std::make_shared<SdkManualClock>();
    FakeAnalyticsServer m_server;
    // Passed to the fake server for commands other than the strategy query. Tests leave it at 0
    // for acceptance and set 1 for refusal.
    std::atomic<int> m_result{0};
};

TEST_F(AnalyticsInterfaceFixture, SwitchesNeedTheSdkEnabledFirst)
{
    EXPECT_FALSE(AnalyticsInterface::enableEventRecord(true));
    EXPECT_FALSE(AnalyticsInterface::onUserAction("start", true, 0, 0, std::nullopt));
    ASSERT_TRUE(AnalyticsInterface::enableAnalytics("", ""));
    // Enabling works once: a second call returns false, even with a different first argument.
    EXPECT_FALSE(AnalyticsInterface::enableAnalytics("other", ""));
    EXPECT_EQ(3u, Analytics::getDefualtAnalytics().anaModules().size());
    EXPECT_EQ("10000", AnaModel::getDefualtAnaModel().qua());
    EXPECT_EQ("unknown", AnaModel::getDefualtAnaModel().gatewayIP());
    EXPECT_TRUE(AnalyticsInterface::enableEventRecord(true));
    // Work-type-1 operations answer NO in work type 0.
    EXPECT_FALSE(AnalyticsInterface::setStrategyForMaxPkgSize(60, 150));
    EXPECT_FALSE(AnalyticsInterface::registMixDataUploadNotifier(nullptr));
}

// The clock stands still and the main loop is not run after Start(), so it is the number of listed
// events, not the timer, that triggers this request.
TEST_F(AnalyticsInterfaceFixture, TenQuickDirectEventsGoOutAsOneRequest)
{
    Start();
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(AnalyticsInterface::onDirectUserAction("tap" + std::to_string(i), true, 0, 0, std::nullopt));
    ASSERT_TRUE(WaitFor([this] { return RealTimeRequests().size() == 1; }));
    ASSERT_EQ(10u, EventsOf(RealTimeRequests()[0]).size());
    EXPECT_EQ("tap0", EventsOf(RealTimeRequests()[0])[0].eventName);
}

TEST_F(AnalyticsInterfaceFixture, OneDirectEventFromAnotherThreadGoesOutAMinuteLater)
{
    Start();
    std::thread([] { AnalyticsInterface::onDirectUserAction("alone", true, 0, 0, std::nullopt); }).join();
    // This has to run before the clock moves. Otherwise the timer would start at the advanced time
    // and its minute would end later than the test expects.
    SdkRunLoop::Main().RunDue(); // the timer starts on the main loop
    m_clock->Advance(59);
    SdkRunLoop::Main().RunDue();
    // Real time for a request sent too early to arrive; without the pause the emptiness check
    // could pass before it did.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(RealTimeRequests().empty());
    // 59 + 1 makes the full 60 seconds, and the next RunDue() fires the timer.
    m_clock->Advance(1);
    SdkRunLoop::Main().RunDue();
    ASSERT_TRUE(WaitFor([this] { return RealTimeRequests().size() == 1; }));
    ASSERT_EQ(1u, EventsOf(RealTimeRequests()[0]).size());
    EXPECT_EQ("alone", EventsOf(RealTimeRequests()[0])[0].eventName);
}

TEST_F(AnalyticsInterfaceFixture, CountOfOneOrLessSendsAtOnce)
{
    Start();
    for (int count : {1, 0}) {
        SCOPED_TRACE(count);
        // Requests from the earlier round stay on the server, so each round compares with its own
        // starting count: 0 to 1, then 1 to 2.
        const size_t before = RealTimeRequests().size();
        EXPECT_TRUE(AnalyticsInterface::setRealTimeEventUploaMaxCount(count));
        ASSERT_TRUE(AnalyticsInterface::onDirectUserAction("now", true, 0, 0, std::nullopt));
        ASSERT_TRUE(WaitFor([&] { return RealTimeRequests().size() == before + 1; }));
    }
    // A count of 51 is not taken, although the call returns true: the maximum stays at the 0 set
    // by the last round. The return value therefore doesn't tell whether the count was accepted.
    EXPECT_TRUE(AnalyticsInterface::setRealTimeEventUploaMaxCount(51));
    EXPECT_EQ(0, AnaRealTimeEventHandler::sharedInstance().realEventMaxCount());
}

TEST_F(AnalyticsInterfaceFixture, RefusedRealTimeEventsReachTheStore)
{
    Start();
    m_result = 1;
    AnalyticsInterface::setRealTimeEventUploaMaxCount(3);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(AnalyticsInterface::onDirectUserAction("r", true, 0, 0, std::nullopt));
    ASSERT_TRUE(WaitFor([this] { return RealTimeRequests().size() == 1; }));
    // The server sees the request before the client has dealt with the answer. The operation has
    // to finish first, so that the refused events are back with the recorder when the flush writes
    // them.
    AnaNetWorkHandlerQueue::sharedInstance().waitUntilAllOperationsAreFinished();
    AnaLocalDataRecordInterface::sharedInstance().flushObjectsToDB();
    EXPECT_EQ(3, EventRows());
}

TEST_F(AnalyticsInterfaceFixture, BackgroundWritesListedEventsAndStopsTheTimer)
{
    Start();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(AnalyticsInterface::onDirectUserAction("bg", true, 0, 0, std::nullopt));
    // Starts the timer, so that entering the background has one to stop. The 120 seconds below are
    // twice its delay.
    SdkRunLoop::Main().RunDue();
    ASSERT_TRUE(AnalyticsInterface::onAppEnterBackGround());
    // Three listed events and the exit event.
    EXPECT_EQ(4, EventRows());
    m_clock->Advance(120);
    SdkRunLoop::Main().RunDue();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(RealTimeRequests().empty());
}

TEST_F(AnalyticsInterfaceFixture, CountedRealTimeEventsShareOneListedEvent)
{
    Start();
    ASSERT_TRUE(AnalyticsInterface::onMergeRealTimeUserAction("buy", true, 3, 0, std::nullopt));
    ASSERT_TRUE(AnalyticsInterface::onMergeRealTimeUserAction("buy", true, 4, 0, std::nullopt));
    EXPECT_EQ(1u, AnaRealTimeEventHandler::sharedInstance().listedCount());
    auto listed = AnaRealTimeEventHandler::sharedInstance().findObjectByName("buy");
    ASSERT_TRUE(listed);
    // The value counts calls, so it is 2 here and not 7, the sum of the third arguments.
    EXPECT_EQ(2, listed->params->at("vireoEC").asInt());
}

TEST_F(AnalyticsInterfaceFixture, WithoutNetworkStrategySizesAreTakenOnlyInRange)
{
    ASSERT_TRUE(AnalyticsInterface::enableAnalyticsWithoutNetwork("q", ""));
    ASSERT_TRUE(WaitFor([] { return AnalyticsInterface::getSDKStatus() == Analytics::kStatusLocalServiceUp; }));
    // Out-of-range sizes still return true but leave the strategy at 50 and 200. The return value
    // reports the mode, as the same call gives false when the SDK works with network.
    ASSERT_TRUE(AnalyticsInterface::setStrategyForMaxPkgSize(150, 300));
    EXPECT_EQ(50, Analytics::getDefualtAnalytics().strategy().maxPkgSize);
    EXPECT_EQ(200, Analytics::getDefualtAnalytics().strategy().dbMaxSize);
    ASSERT_TRUE(AnalyticsInterface::setStrategyForMaxPkgSize(60, 150));
    // Read back from the database, which shows that accepted sizes are persisted as well as
    // applied in memory.
    auto stored = std::dynamic_pointer_cast<LocalStrategy>(
        AnaSqlitePersistHandler::getDefaultHandler().getLocalStrategy(nullptr));
    ASSERT_TRUE(stored);
    EXPECT_EQ(60, stored->maxPkgSize);
    EXPECT_EQ(150, stored->dbMaxSize);
    EXPECT_FALSE(AnalyticsInterface::registAnaUploadConfirmer(nullptr));
    EXPECT_EQ(0, m_server.Hits());
}

// Counts the calls made when the event list is full. The counter is atomic, so the test can read
// it whichever thread raised it.
class CountingNotifier : public AnaUplaodNotifier
{
public:
    void reachMaxsize() override { ++calls; }
    std::atomic<int> calls{0};
};

TEST_F(AnalyticsInterfaceFixture, WithoutNetworkTheHostPullsRealTimeEvents)
{
    EXPECT_EQ(nullptr, AnalyticsInterface::getRealTimeEventDataUploader());
    EXPECT_EQ(nullptr, AnalyticsInterface::getCrashDataUploader());
    ASSERT_TRUE(AnalyticsInterface::enableAnalyticsWithoutNetwork("q", ""));
    ASSERT_TRUE(WaitFor([] { return AnalyticsInterface::getSDKStatus() == Analytics::kStatusLocalServiceUp; }));
    ASSERT_TRUE(AnalyticsInterface::enableEventRecord(true));
    auto notifier = std::make_shared<CountingNotifier>();
    ASSERT_TRUE(AnalyticsInterface::registRealTimeEventDataUploadNotifier(notifier));
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(AnalyticsInterface::onDirectUserAction("e", true, 0, 0, std::nullopt));
    // Ten events give one notification, sent when the list fills and not for each event.
    EXPECT_EQ(1, notifier->calls.load());
    auto uploader = AnalyticsInterface::getRealTimeEventDataUploader();
    ASSERT_TRUE(uploader);
    // The crash rows go through the same reporter the SDK sends them with.
    EXPECT_EQ(std::static_pointer_cast<AnaUploader>(CrashReporter::sharedInstance()),
              AnalyticsInterface::getCrashDataUploader());
    auto bytes = uploader->getUploadData(false, nullptr);
    ASSERT_TRUE(bytes);
    AnaServerEnvelope::Request request;
    ASSERT_TRUE(AnaServerEnvelope::ReadRequest(*bytes, "", request));
    EXPECT_EQ(kAnaCmdRealTimeEvents, request.body.cmd);
    EXPECT_EQ(10u, EventsOf(request).size());
    // Reporting a failed upload hands the pulled events to the recorder, much as a refused request
    // does with network, so the flush then writes all ten.
    EXPECT_TRUE(uploader->uploadFinishWithResult(false, nullptr));
    AnaLocalDataRecordInterface::sharedInstance().flushObjectsToDB();
    EXPECT_EQ(10, EventRows());
    // Nothing was sent by the SDK itself; the batch left only through the uploader.
    EXPECT_EQ(0, m_server.Hits());
}

} // namespace
