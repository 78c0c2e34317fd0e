/*
 * Sends requests through the handler queue to a local fake server and records each failed attempt,
 * the final result and the traffic reports. Handlers work on their own threads, while retries and
 * timeouts follow a manual clock that moves only when a test ticks it. Tests therefore wait in
 * real time for a thread to reach a known point, then advance the clock, then check. Swapping
 * those steps can arm a timer from the wrong moment.
 */
#include "AnaNetWorkHandlerQueue.h"
#include "AnaPackageKeys.h"
#include "CommunicateInterface.h"
#include "FakeAnalyticsServer.h"
#include "NetworkState.h"
#include "SdkClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

const char* kKey = "TestHandlerKey";

// Written by a handler thread and read by the test thread, hence the lock. It is held through a
// shared pointer, so a handler can keep its own record after a test has moved on to a new one.
struct Outcome
{
    std::mutex lock;
    std::vector<AnaError> attempts; // every failed attempt, repeated or not
    std::vector<double> attemptTimes;
    // Failed attempts whose handling (the retry timer armed) has returned.
    size_t handled = 0;
    bool failed = false;
    AnaError final;
    std::shared_ptr<NSResponsePackage> response;
};

// Separates single attempts from the end of the request: failWithError runs for each failed try,
// while finishWithResponse and failWithResponse report the final result.
class RecordingHandler : public AnaNetworkHandlerBase
{
public:
    explicit RecordingHandler(std::shared_ptr<Outcome> outcome) : m_outcome(std::move(outcome)) {}
    void failWithError(const AnaError& error) override
    {
        {
            // The inner scope releases the lock before the base class runs. The base may decide
            // that this was the last try and call failWithResponse, which takes the same mutex;
            // holding it here would deadlock.
            std::lock_guard<std::mutex> guard(m_outcome->lock);
            m_outcome->attempts.push_back(error);
            m_outcome->attemptTimes.push_back(SdkClock::SharedNow());
        }
        AnaNetworkHandlerBase::failWithError(error);
        std::lock_guard<std::mutex> guard(m_outcome->lock);
        ++m_outcome->handled;
    }
    void finishWithResponse(std::shared_ptr<NSResponsePackage> response) override
    {
        std::lock_guard<std::mutex> guard(m_outcome->lock);
        m_outcome->response = std::move(response);
    }
    void failWithResponse(const AnaError& error) override
    {
        std::lock_guard<std::mutex> guard(m_outcome->lock);
        m_outcome->failed = true;
        m_outcome->final = error;
    }

private:
    std::shared_ptr<Outcome> m_outcome;
};

struct FlowReport
{
    std::string url;
    std::string status;
    long up;
    long down;
};

// Collects one entry per traffic report. Reports() returns a copy taken under the lock, so a test
// can inspect it while handlers are still running.
class RecordingMonitor : public AnaCommunicationNetFlowDelegate
{
public:
    void onNetFlowHappened(const std::string& url, const std::string& status, long, bool, long up, long down,
                           double) override
    {
        std::lock_guard<std::mutex> guard(lock);
        reports.push_back({url, status, up, down});
    }
    void onDayNetFlowOverload(long, long, long) override {}
    std::vector<FlowReport> Reports()
    {
        std::lock_guard<std::mutex> guard(lock);
        return reports;
    }
    std::mutex lock;
    std::vector<FlowReport> reports;
};

// Polls every 2 ms against real time, not the manual clock, so it can wait for threads while
// simulated time stands still. The condition is checked before the deadline and may run many
// times, so side effects in it are repeated. Returns false on timeout.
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

class AnaTransport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SdkClock::SetShared(m_clock);
        setAnaNetFlowMonitor(m_monitor);
        UseWiFi();
        // The factory reads m_outcome when a handler is created, not when it is registered. A test
        // can therefore put in a fresh Outcome and have the next request record there.
        m_queue.registHandlerClass([this] { return std::make_shared<RecordingHandler>(m_outcome); }, kKey);
    }
    void TearDown() override
    {
        // Cancel first, then wait, and only then remove the monitor and the clock: running
        // handlers may still use both. Without the cancel, a handler waiting for a timer on the
        // stopped clock would never finish.
        m_queue.cancelAllOperations();
        m_queue.waitUntilAllOperationsAreFinished();
        setAnaNetFlowMonitor(nullptr);
        SdkClock::SetShared(nullptr);
        NetworkState::Reset();
    }
    static void UseWiFi()
    {
        NetworkState::ForceType(NetworkState::kWifi);
        NetworkState::SetLocalAddress("192.168.1.20");
    }
    static void UseMobile()
    {
        NetworkState::ForceType(NetworkState::kMobile);
        // The address must be cleared too, because a local address makes mobile data count as
        // Wi-Fi.
        NetworkState::SetLocalAddress("");
    }
    // Queues one strategy query and returns its handler. The payload bytes only make the body
    // larger, and retry = false makes the first failure final.
    std::shared_ptr<AnaNetworkHandlerBase> Send(const std::string& url, bool retry = true, size_t payloadBytes = 0)
    {
        auto package = NSRequestPackage::initWithData("app", "1.0", "sdk", "1.5.1", kAnaCmdStrategyQuery, nullptr);
        package->reserved = std::string(payloadBytes, 'r');
        auto request = AnaRequestDataPackage::initWithRequestPackage(package, 1, kKey, url);
        request->needRetry = retry;
        return m_queue.addRequest(request);
    }
    // Moves the clock and lets every handler loop see the new time.
    void Tick(double seconds = 1.0)
    {
        m_clock->Advance(seconds);
        // A failed assertion here leaves Tick only, not the calling test.
        ASSERT_TRUE(SdkRunLoop::SettleAll(m_clock->Now()));
    }
    size_t Attempts()
    {
        std::lock_guard<std::mutex> guard(m_outcome->lock);
        return m_outcome->attempts.size();
    }
    // Waits for attempt n to be handled: its retry timer is then set from the
    // clock as it stood, before the test moves the clock on.
    bool WaitHandled(size_t n)
    {
        return WaitFor([&] {
            std::lock_guard<std::mutex> guard(m_outcome->lock);
            // The match is exact: if the count has already gone past n, the wait times out and
            // returns false.
            return m_outcome->handled == n;
        });
    }
    bool Failed()
    {
        std::lock_guard<std::mutex> guard(m_outcome->lock);
        return m_outcome->failed;
    }

    std::shared_ptr<SdkManualClock> m_clock = std::make_shared<SdkManualClock>();
    std::shared_ptr<RecordingMonitor> m_monitor = std::make_shared<RecordingMonitor>();
    std::shared_ptr<Outcome> m_outcome = std::make_shared<Outcome>();
    FakeAnalyticsServer m_server;
    // Declared last and so destroyed first, while the server, the monitor, the outcome and the
    // clock still exist.
    AnaNetWorkHandlerQueue m_queue;
};

TEST_F(AnaTransport, AnswerReachesTheHandlerWithHeaderEstimates)
{
    m_server.SetResponder(
        [](const AnaServerEnvelope::Request&) { return FakeAnalyticsServer::Answer(0, kAnaCmdUpload); });
    auto handler = Send(m_server.Url(), true, 1000);
    ASSERT_TRUE(WaitFor([&] { return handler->isFinished(); }));
    ASSERT_TRUE(m_outcome->response) << m_outcome->final.domain << " " << m_outcome->final.code << " "
                                     << m_outcome->final.description;
    // The request was a strategy query, so finding the upload command here proves that the value
    // came from the answer.
    EXPECT_EQ(kAnaCmdUpload, m_outcome->response->cmd);
    ASSERT_EQ(1u, m_server.Requests().size());
    const std::string sent = m_server.Http().Bodies(FakeAnalyticsServer::kPath).at(0);
    const std::string answer = FakeAnalyticsServer::Answer(0, kAnaCmdUpload).body;
    auto reports = m_monitor->Reports();
    ASSERT_EQ(1u, reports.size());
    EXPECT_EQ("FINISH", reports[0].status);
    // The report is the body size plus a fixed header estimate, 430 bytes up and 66 down: a
    // 1200-byte body would be reported as 1630 up.
    EXPECT_EQ(static_cast<long>(sent.size()) + 430, reports[0].up);
    EXPECT_EQ(static_cast<long>(answer.size()) + 66, reports[0].down);
}

TEST_F(AnaTransport, NoNetworkTriesThreeTimesOneAndTwoSecondsApart)
{
    NetworkState::ForceType(NetworkState::kNone);
    const double start = m_clock->Now();
    auto handler = Send(m_server.Url());
    ASSERT_TRUE(WaitHandled(1));
    // Half steps check both sides of each delay. The first try fails at 0 s; at 0.5 s nothing has
    // happened, at 1.0 s the second try runs. At 2.5 s there are still two, and at 3.0 s the third
    // runs and ends the request.
    Tick(0.5);
    EXPECT_EQ(1u, Attempts());
    Tick(0.5);
    // The retry runs on the handler's own thread once its timer is due; a
    // slow build (ThreadSanitizer) may record it a moment after the tick.
    ASSERT_TRUE(WaitHandled(2));
    Tick(1.5);
    EXPECT_EQ(2u, Attempts());
    Tick(0.5);
    ASSERT_TRUE(WaitFor([&] { return handler->isFinished(); }));
    ASSERT_EQ(3u, Attempts());
    EXPECT_EQ(start + 1.0, m_outcome->attemptTimes[1]);
    EXPECT_EQ(start + 3.0, m_outcome->attemptTimes[2]);
    for (const AnaError& error : m_outcome->attempts) {
        EXPECT_EQ(11, error.code);
        EXPECT_EQ("error network not avaliable", error.description);
    }
    EXPECT_TRUE(Failed());
    EXPECT_EQ(0, m_server.Hits());
    auto reports = m_monitor->Reports();
    // Three failed tries give a single traffic report, as none of them got as far as the server.
    ASSERT_EQ(1u, reports.size());
    EXPECT_EQ("FAIL", reports[0].status);
}

TEST_F(AnaTransport, WithoutRetryTheFirstFailureFinishes)
{
    NetworkState::ForceType(NetworkState::kNone);
    auto handler = Send(m_server.Url(), false);
    ASSERT_TRUE(WaitFor([&] { return handler->isFinished(); }));
    EXPECT_EQ(1u, Attempts());
    EXPECT_EQ(11, m_outcome->final.code);
}

// Answers that end the request at once, without a repetition.
struct FinalCase
{
    const char* name;
    TestHttpReply reply;
    const char* domain;
    int code;
};

// Here the server did respond, so the answer itself is at fault and the request ends after one try
// even though retry is on.
TEST_F(AnaTransport, BadAnswersEndTheRequestWithoutRepeating)
{
    TestHttpReply ftp = TestHttpReply::Status(307, "Temporary Redirect", "", "Location: ftp://127.0.0.1/x\r\n");
    const FinalCase cases[] = {
        {"empty 200 body", TestHttpReply::Ok(""), kAnalyticsErrorDomain, 13},
        {"empty 500 body", TestHttpReply::Status(500, "Internal Server Error", ""), kAnalyticsErrorDomain, 13},
        {"500 page", TestHttpReply::Status(500, "Internal Server Error", "<html>oops</html>"), kAnalyticsErrorDomain,
         kAnaErrorCodec},
        {"redirect to ftp", ftp, kNSURLErrorDomain, kNSURLErrorUnsupportedURL},
    };
    for (const FinalCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs an empty record, or the attempt count would include earlier rows. The
        // server's hit count keeps growing, which is why it is compared with hitsBefore.
        m_outcome = std::make_shared<Outcome>();
        m_server.SetResponder([&](const AnaServerEnvelope::Request&) { return c.reply; });
        const int hitsBefore = m_server.Hits();
        auto handler = Send(m_server.Url());
        ASSERT_TRUE(WaitFor([&] { return handler->isFinished(); }));
        EXPECT_EQ(1u, Attempts());
        EXPECT_EQ(c.domain, m_outcome->final.domain);
        EXPECT_EQ(c.code, m_outcome->final.code);
        EXPECT_EQ(hitsBefore + 1, m_server.Hits());
    }
}

TEST_F(AnaTransport, EmptyBodySaysResponseDataIsNil)
{
    m_server.SetResponder([](const AnaServerEnvelope::Request&) { return TestHttpReply::Ok(""); });
    auto handler = Send(m_server.Url());
    ASSERT_TRUE(WaitFor([&] { return handler->isFinished(); }));
    EXPECT_EQ("response data is nil", m_outcome->final.description);
    EXPECT_EQ(1, m_server.Hits());
}

TEST_F(AnaTransport, SilenceOnWiFiEndsTheFirstTryAtTick23AndTheSecondAfter30Seconds)
{
    m_server.SetResponder([](const AnaServerEnvelope::Request&) { return TestHttpReply::Silence(); });
    const double start = m_clock->Now();
    auto handler = Send(m_server.Url());
    // The clock may move only once the request has reached the server; otherwise the ticks would
    // not measure its silence.
    ASSERT_TRUE(WaitFor([&] { return m_server.Hits() == 1; }));
    // Simulated timeline: the first try is cut off at 23 s, one more tick releases the repeat at
    // 24 s, and that one runs for 30 s until 54 s. In both waits the tick just before the limit
    // must change nothing.
    for (int tick = 1; tick <= 22; ++tick)
        Tick();
    EXPECT_EQ(0u, Attempts());
    Tick();
    ASSERT_EQ(1u, Attempts());
    EXPECT_EQ(kAnalyticsNetworkTimeOutError, m_outcome->attempts[0].domain);
    EXPECT_EQ(-1005, m_outcome->attempts[0].code);
    EXPECT_EQ(start + 23, m_outcome->attemptTimes[0]);

    Tick();
    ASSERT_TRUE(WaitFor([&] { return m_server.Hits() == 2; }));
    for (int tick = 1; tick <= 29; ++tick)
        Tick();
    EXPECT_EQ(1u, Attempts());
    Tick();
    ASSERT_TRUE(WaitFor([&] { return handler->isFinished(); }));
    ASSERT_EQ(2u, Attempts());
    // The second try ends with the platform timeout, a different code from the first, and is not
    // repeated although only two tries were made.
    EXPECT_EQ(kNSURLErrorTimedOut, m_outcome->final.code);
    EXPECT_EQ(start + 54, m_outcome->attemptTimes[1]);
    auto reports = m_monitor->Reports();
    ASSERT_EQ(2u, reports.size());
    EXPECT_EQ("TIMEOUT", reports[0].status);
    EXPECT_EQ("FAIL", reports[1].status);
    EXPECT_EQ(2, m_server.Hits());
}

TEST_F(AnaTransport, OnMobileThePlatformTimeOutEndsTheFirstTry)
{
    UseMobile();
    m_server.SetResponder([](const AnaServerEnvelope::Request&) { return TestHttpReply::Silence(); });
    auto handler = Send(m_server.Url());
    ASSERT_TRUE(WaitFor([&] { return m_server.Hits() == 1; }));
    // The 23-second limit seen on Wi-Fi does not apply here: silence lasts until tick 30, and that
    // timeout is final after a single hit.
    for (int tick = 1; tick <= 29; ++tick)
        Tick();
    EXPECT_EQ(0u, Attempts());
    Tick();
    ASSERT_TRUE(WaitFor([&] { return handler->isFinished(); }));
    EXPECT_EQ(kNSURLErrorTimedOut, m_outcome->final.code);
    EXPECT_EQ(1, m_server.Hits());
}

TEST_F(AnaTransport, SlowChunksKeepResettingTheWatch)
{
    TestHttpReply slow = FakeAnalyticsServer::Answer(0, kAnaCmdUpload);
    slow.chunkBytes = 8;
    slow.chunkDelayMs = 120;
    m_server.SetResponder([&](const AnaServerEnvelope::Request&) { return slow; });
    const double start = m_clock->Now();
    auto handler = Send(m_server.Url());
    ASSERT_TRUE(WaitFor([&] { return m_server.Hits() == 1; }));
    // Chunks arrive about every 120 ms of real time, while each pass adds one simulated second and
    // sleeps at least 10 ms. That makes roughly 12 simulated seconds or fewer between chunks,
    // below the 23 allowed, while the whole answer takes longer. The bound of 1000 stops the loop
    // if the handler never finishes.
    while (!handler->isFinished() && m_clock->Now() - start < 1000) {
        Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(handler->isFinished());
    EXPECT_TRUE(m_outcome->response);
    EXPECT_EQ(0u, Attempts());
    // Longer than the first allowance: only the silence between chunks counts.
    EXPECT_GT(m_clock->Now() - start, 23);
}

TEST_F(AnaTransport, LostConnectionIsRepeated)
{
    TestHttpReply cut = FakeAnalyticsServer::Answer(0, kAnaCmdUpload);
    // The connection closes after 4 bytes, so the answer has begun but cannot be complete.
    cut.closeAfterBytes = 4;
    m_server.SetResponder([&](const AnaServerEnvelope::Request&) { return cut; });
    auto handler = Send(m_server.Url());
    ASSERT_TRUE(WaitHandled(1));
    EXPECT_EQ(kNSURLErrorNetworkConnectionLost, m_outcome->attempts[0].code);
    // The repeat waits for the manual clock, so the responder can be exchanged here before the
    // second request goes out.
    m_server.SetResponder(
        [](const AnaServerEnvelope::Request&) { return FakeAnalyticsServer::Answer(0, kAnaCmdUpload); });
    // The handler's thread arms the repeat just after it records the lost
    // attempt; a slow build (ThreadSanitizer) may arm it after a single tick,
    // so the clock moves in small steps until the repeat has gone out.
    ASSERT_TRUE(WaitFor([&] {
        // Checked before the tick, so the clock stops as soon as the repeat has arrived and cannot
        // run on into a timeout.
        if (m_server.Hits() >= 2)
            return true;
        Tick(0.1);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return false;
    }));
    ASSERT_TRUE(WaitFor([&] { return handler->isFinished(); }));
    EXPECT_TRUE(m_outcome->response);
    EXPECT_EQ(2, m_server.Hits());
}

TEST_F(AnaTransport, RedirectRepostsTheSameBodyToTheNewUrl)
{
    const std::string moved = m_server.Http().Url("/analytics/moved");
    m_server.SetResponder([&](const AnaServerEnvelope::Request&) {
        return TestHttpReply::Status(307, "Temporary Redirect", "", "Location: " + moved + "\r\n");
    });
    m_server.Http().Route("/analytics/moved", FakeAnalyticsServer::Answer(0, kAnaCmdUpload));
    auto handler = Send(m_server.Url());
    ASSERT_TRUE(WaitFor([&] { return handler->isFinished(); }));
    ASSERT_TRUE(m_outcome->response);
    const auto first = m_server.Http().Bodies(FakeAnalyticsServer::kPath);
    const auto second = m_server.Http().Bodies("/analytics/moved");
    ASSERT_EQ(1u, first.size());
    ASSERT_EQ(1u, second.size());
    // A 307 keeps method and body, so the bytes must match exactly and the last request must again
    // be a POST.
    EXPECT_EQ(first[0], second[0]);
    EXPECT_NE(std::string::npos, m_server.Http().Requests().back().find("POST /analytics/moved"));
    auto reports = m_monitor->Reports();
    // Both hops count as one exchange, reported under the address that finally answered.
    ASSERT_EQ(1u, reports.size());
    EXPECT_EQ(moved, reports[0].url);
}

TEST_F(AnaTransport, RedirectLoopsAreCapped)
{
    const std::string loop = m_server.Http().Url("/analytics/loop");
    m_server.Http().Route("/analytics/loop",
                          TestHttpReply::Status(307, "Temporary Redirect", "", "Location: " + loop + "\r\n"));
    auto handler = Send(loop);
    ASSERT_TRUE(WaitFor([&] { return handler->isFinished(); }));
    EXPECT_EQ(kNSURLErrorHTTPTooManyRedirects, m_outcome->final.code);
    // One hit for the original post plus one for each redirect followed; the next redirect ends
    // the request with an error.
    EXPECT_EQ(1 + CommunicateInterface::kMaxRedirects, m_server.Http().Hits("/analytics/loop"));
}

TEST_F(AnaTransport, UnregisteredKeyIsDropped)
{
    // Built by hand because Send always uses the registered key. Without a handler class for the
    // key, addRequest returns null and the queue stays empty.
    auto package = NSRequestPackage::initWithData("app", "1.0", "sdk", "1.5.1", 0, nullptr);
    auto request = AnaRequestDataPackage::initWithRequestPackage(package, 1, "NoSuchKey", m_server.Url());
    EXPECT_EQ(nullptr, m_queue.addRequest(request));
    EXPECT_EQ(0u, m_queue.operationCount());
}

TEST_F(AnaTransport, CancelEndsASilentExchange)
{
    m_server.SetResponder([](const AnaServerEnvelope::Request&) { return TestHttpReply::Silence(); });
    auto handler = Send(m_server.Url());
    // Cancelling only after the hit makes sure an exchange is under way. The clock never moves in
    // this test, so no timeout can end it instead.
    ASSERT_TRUE(WaitFor([&] { return m_server.Hits() == 1; }));
    m_queue.cancelRequest(handler);
    ASSERT_TRUE(WaitFor([&] { return m_queue.operationCount() == 0; }));
    EXPECT_TRUE(handler->isCancelled());
    // A cancelled request leaves the queue without reporting a final failure to its handler.
    EXPECT_FALSE(Failed());
}

} // namespace
