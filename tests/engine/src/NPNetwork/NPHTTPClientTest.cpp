/*
 * Runs an HTTP client against small servers on the loopback interface and checks what it reports
 * through its callback and its getters. A request runs on its own thread; the callback comes
 * either on that thread or, if main-thread delivery is on, from a task handed to a poster and run
 * when the test drains its queue. Recorder stores the callbacks under a lock and Fetch wraps a
 * whole request. Until the callback has returned the client counts as busy and refuses another
 * request on the request thread. The later tests cover body limits, time-outs and certificate
 * checks.
 */
#include "NPHTTPClient.h"
#include "NPNetwork.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

#include "DeploySettings.h"
#include "LoopbackListener.h"
#include "TestHttpServer.h"
#include "TestTlsServer.h"

namespace {

using namespace std::chrono_literals;

// Records every callback a client makes and lets the test wait for them.
struct Recorder
{
    struct Call
    {
        unsigned int status;
        bool dataNull;
        std::string data;
        unsigned int length;
        void* user;
        std::thread::id thread;
    };

    std::mutex lock;
    std::condition_variable changed;
    std::vector<Call> calls;
    // Runs inside the callback, on the callback's thread.
    std::function<void()> inside;

    static void Callback(unsigned int status, const void* data, unsigned int length, void* user)
    {
        // The user pointer carries the recorder, so a request that uses this callback has to pass
        // the address of a Recorder.
        Recorder* self = static_cast<Recorder*>(user);
        // The data is the client's: copied before `inside` may let it go.
        Call call{status, data == nullptr, std::string(), length, user, std::this_thread::get_id()};
        if (data)
            call.data.assign(static_cast<const char*>(data), length);
        // This runs before the lock is taken and before the call is stored. The hook may therefore
        // delete the client or start a request, and whatever it sets is visible to the test once
        // WaitFor has returned.
        if (self->inside)
            self->inside();
        std::lock_guard<std::mutex> guard(self->lock);
        self->calls.push_back(call);
        self->changed.notify_all();
    }

    bool WaitFor(size_t count, std::chrono::milliseconds limit = 10s)
    {
        std::unique_lock<std::mutex> guard(lock);
        // The predicate counts calls, so a callback that came before the wait began is not missed.
        // The result is false when the time limit passes first.
        return changed.wait_for(guard, limit, [&] { return calls.size() >= count; });
    }
};

// The client sets its kind back to idle just after the callback returns.
bool WaitIdle(NPHTTPClient& client, std::chrono::milliseconds limit = 5s)
{
    auto end = std::chrono::steady_clock::now() + limit;
    // Polled, because the recorder is notified from within the callback, when the client is still
    // busy.
    while (client.GetRequestKind() != NPHTTPClient::kIdle) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// Shared set-up for the client tests. Each test gets its own server and recorder, and clients are
// made inside the test body, so they are gone before the recorder that their callbacks point to.
class HttpClient : public testing::Test
{
protected:
    void SetUp() override
    {
        NPNetwork::Init();
        ASSERT_TRUE(server.IsListening());
    }

    void TearDown() override
    {
        // Posters set by the tests capture a queue on the test's stack by reference; one left in
        // place would point to a dead object in the next test.
        NPHTTPClient::SetMainThreadPoster(nullptr);
        NPNetwork::ShutDown();
    }

    // One GET to the end; returns the single callback it made.
    Recorder::Call Fetch(NPHTTPClient& client, const std::string& url)
    {
        // Counted first, so that a second Fetch in the same test waits for its own callback and
        // not for an earlier one.
        size_t before = recorder.calls.size();
        EXPECT_TRUE(client.HttpGet(url.c_str(), &Recorder::Callback, &recorder, nullptr));
        EXPECT_TRUE(recorder.WaitFor(before + 1));
        // Without this wait, a following request on the same client could still be refused as
        // busy.
        EXPECT_TRUE(WaitIdle(client));
        std::lock_guard<std::mutex> guard(recorder.lock);
        EXPECT_EQ(recorder.calls.size(), before + 1);
        // After a time-out there may be no call at all; the empty one lets the test fail on its
        // checks instead of reading from an empty vector.
        return recorder.calls.empty() ? Recorder::Call{} : recorder.calls.back();
    }

    TestHttpServer server;
    Recorder recorder;
};

TEST_F(HttpClient, OkBodyReachesCallbackOnRequestThreadWithSizes)
{
    server.Route("/hello", TestHttpReply::Ok("hello world"));
    NPHTTPClient client;
    Recorder::Call call = Fetch(client, server.Url("/hello"));

    EXPECT_EQ(call.status, NPHTTPClient::kSuccess);
    EXPECT_EQ(call.data, "hello world");
    EXPECT_EQ(call.length, 11u);
    EXPECT_EQ(call.user, &recorder);
    EXPECT_NE(call.thread, std::this_thread::get_id());
    EXPECT_EQ(client.GetResponseCode(), 200);
    EXPECT_EQ(client.GetContextSize(), 11.0);
    EXPECT_GT(client.GetHeaderSize(), 0u);
    EXPECT_GT(client.GetRequestSize(), 0u);
    std::string type;
    client.GetHeader("Content-Type", type);
    EXPECT_EQ(type, "text/plain");
    // The 11 bytes did arrive, but this count is only about a running request; for a finished one
    // GetContextSize has the size.
    EXPECT_EQ(client.ContentReceived(), 0u); // idle again
}

TEST_F(HttpClient, NotFoundPageIsDeliveredAsSuccess)
{
    server.Route("/missing", TestHttpReply::Status(404, "Not Found", "<p>gone</p>"));
    NPHTTPClient client;
    Recorder::Call call = Fetch(client, server.Url("/missing"));

    // kSuccess says that an answer arrived whole, not that the server was content with the
    // request; a caller has to look at the response code as well.
    EXPECT_EQ(call.status, NPHTTPClient::kSuccess);
    EXPECT_EQ(call.data, "<p>gone</p>");
    EXPECT_EQ(client.GetResponseCode(), 404);
}

TEST_F(HttpClient, FailuresGiveNullDataAndEndIdle)
{
    // A port that nothing listens on: bind one, note it, close it.
    uint16_t closedPort = 0;
    {
        TestHttpServer gone;
        closedPort = gone.Port();
    }
    // A chain of three redirects: /r1, /r2 and /r3 are requested, and the third redirect, to /r4,
    // is no longer followed.
    server.Route("/r1", TestHttpReply::Redirect("/r2"));
    server.Route("/r2", TestHttpReply::Redirect("/r3"));
    server.Route("/r3", TestHttpReply::Redirect("/r4"));
    server.Route("/r4", TestHttpReply::Ok("too far"));
    server.Route("/to-file", TestHttpReply::Redirect("file:///etc/hostname"));
    TestHttpReply cut = TestHttpReply::Ok(std::string(1000, 'x'));
    // The head announces 1000 bytes and the connection closes after 400, so the transfer fails
    // although the status line said 200.
    cut.closeAfterBytes = 400;
    server.Route("/cut", cut);

    const struct
    {
        const char* name;
        std::string url;
    } cases[] = {
        {"closed port", "http://127.0.0.1:" + std::to_string(closedPort) + "/"},
        {"three redirects", server.Url("/r1")},
        {"status 200 cut mid-body", server.Url("/cut")},
        {"file scheme", "file:///etc/hostname"},
        {"redirect to a file", server.Url("/to-file")},
        {"unsupported scheme", "ftp://127.0.0.1:" + std::to_string(server.Port()) + "/"},
        {"empty address", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NPHTTPClient client;
        Recorder::Call call = Fetch(client, c.url);
        EXPECT_EQ(call.status, NPHTTPClient::kFailure);
        EXPECT_TRUE(call.dataNull);
        EXPECT_EQ(call.length, 0u);
        EXPECT_EQ(call.user, &recorder);
        EXPECT_EQ(client.GetRequestKind(), NPHTTPClient::kIdle);
    }
    // The redirect limit has to act before the next request goes out, not after its answer has
    // come.
    EXPECT_EQ(server.Hits("/r4"), 0);
}

TEST_F(HttpClient, OneAndTwoRedirectsAreFollowedHeadersStayFirstResponse)
{
    server.Route("/one", TestHttpReply::Redirect("/end"));
    server.Route("/two", TestHttpReply::Redirect("/one"));
    server.Route("/end", TestHttpReply::Status(200, "OK", "arrived", "X-Where: end\r\n"));

    for (const char* start : {"/one", "/two"}) {
        SCOPED_TRACE(start);
        NPHTTPClient client;
        Recorder::Call call = Fetch(client, server.Url(start));
        EXPECT_EQ(call.status, NPHTTPClient::kSuccess);
        EXPECT_EQ(call.data, "arrived");
        // The response code belongs to the last response, whereas the header fields belong to the
        // first: from /two the code is 200 but Location is still /one.
        EXPECT_EQ(client.GetResponseCode(), 200);
        std::string location, where = "unset";
        client.GetHeader("Location", location);
        client.GetHeader("X-Where", where);
        EXPECT_EQ(location, start == std::string("/one") ? "/end" : "/one");
        EXPECT_EQ(where, "unset");
    }
}

TEST_F(HttpClient, HeaderFieldsFollowTheFirstOccurrenceAndColonRules)
{
    // Content-Length is sent twice; the body is as long as the last one so
    // the transfer itself completes.
    TestHttpReply reply;
    // The lines probe the parser one rule at a time: of a repeated name the first value counts,
    // further colons and spaces before the value are skipped ("X::  y" gives "y"), and trailing
    // spaces are kept.
    reply.head = "HTTP/1.1 200 OK\r\n"
                 "Content-Length: 5\r\n"
                 "Content-Length: 7\r\n"
                 "X::  y\r\n"
                 "Empty:\r\n"
                 "Spaced:  a b  \r\n"
                 "Connection: close\r\n";
    reply.body = "1234567";
    server.Route("/h", reply);
    NPHTTPClient client;
    Recorder::Call call = Fetch(client, server.Url("/h"));
    ASSERT_EQ(call.status, NPHTTPClient::kSuccess);

    const struct
    {
        const char* name;
        const char* expected;
    } fields[] = {
        {"Content-Length", "5"},         {"X", "y"}, {"Empty", ""}, {"Spaced", "a b  "},
        {"content-length", "unchanged"}, // names match exactly
        {"Missing", "unchanged"},
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(f.name);
        // A preset value tells a missing field, which leaves the string alone, from a field that
        // is present but empty, which clears it.
        std::string value = "unchanged";
        client.GetHeader(f.name, value);
        EXPECT_EQ(value, f.expected);
    }
}

TEST_F(HttpClient, OverlongHeaderLineIsCutAndEndsParsing)
{
    TestHttpReply reply = TestHttpReply::Ok("b");
    // The long line has 6 + 300 = 306 characters, of which 255 are kept. Fields before it are
    // still found and those after it are not; the transfer itself is unaffected.
    reply.head = "HTTP/1.1 200 OK\r\nA: 1\r\nLong: " + std::string(300, 'v') + "\r\nAfter: 2\r\nContent-Length: 1\r\n";
    server.Route("/long", reply);
    NPHTTPClient client;
    ASSERT_EQ(Fetch(client, server.Url("/long")).status, NPHTTPClient::kSuccess);

    std::string a, longValue, after = "unset";
    client.GetHeader("A", a);
    client.GetHeader("Long", longValue);
    client.GetHeader("After", after);
    EXPECT_EQ(a, "1");
    EXPECT_EQ(longValue, std::string(255 - 6, 'v')); // "Long: " counts toward 255
    EXPECT_EQ(after, "unset");
}

TEST_F(HttpClient, SecondGetWhileRunningIsRefusedAndSlowBodyArrives)
{
    // 2000 bytes in pieces of 200 with 30 ms between them take about 0.3 s, long enough to try a
    // second request and to see a partial body.
    TestHttpReply slow = TestHttpReply::Ok(std::string(2000, 's'));
    slow.chunkBytes = 200;
    slow.chunkDelayMs = 30;
    server.Route("/slow", slow);
    server.Route("/other", TestHttpReply::Ok("other"));

    NPHTTPClient client;
    ASSERT_TRUE(client.HttpGet(server.Url("/slow").c_str(), &Recorder::Callback, &recorder, "extra"));
    EXPECT_FALSE(client.HttpGet(server.Url("/other").c_str(), &Recorder::Callback, &recorder, nullptr));
    // The refused call must leave the running request's address untouched.
    EXPECT_EQ(client.GetURL(), server.Url("/slow"));

    // Part of the body is visible while the request runs.
    unsigned int seen = 0;
    // Gives up after about 2.5 s, so a client that never reports progress fails the check below
    // instead of hanging the test.
    for (int i = 0; i < 500 && seen == 0; ++i) {
        seen = client.ContentReceived();
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_GT(seen, 0u);

    ASSERT_TRUE(recorder.WaitFor(1));
    ASSERT_TRUE(WaitIdle(client));
    EXPECT_EQ(recorder.calls[0].data, std::string(2000, 's'));
    EXPECT_EQ(server.Hits("/other"), 0);
}

TEST_F(HttpClient, SecondGetWithoutResetAppendsResetEmpties)
{
    server.Route("/a", TestHttpReply::Ok("first"));
    server.Route("/b", TestHttpReply::Ok("second"));
    NPHTTPClient client;
    EXPECT_EQ(Fetch(client, server.Url("/a")).data, "first");
    // The body buffer outlives a request: without ResetData the next body is appended to the
    // previous one.
    EXPECT_EQ(Fetch(client, server.Url("/b")).data, "firstsecond");

    client.ResetData();
    EXPECT_EQ(client.GetURL(), "");
    // ResetData clears the address, the size and the header fields, but the last response code
    // stays.
    EXPECT_EQ(client.GetResponseCode(), 200);
    EXPECT_EQ(client.GetContextSize(), 0.0);
    std::string type = "unset";
    client.GetHeader("Content-Type", type);
    EXPECT_EQ(type, "unset");
    EXPECT_EQ(Fetch(client, server.Url("/b")).data, "second");
}

TEST_F(HttpClient, GetFromInsideCallbackIsRefused)
{
    server.Route("/a", TestHttpReply::Ok("a"));
    NPHTTPClient client;
    bool again = true;
    // Starts as true, so the check below proves that the inner call was really made and refused.
    recorder.inside = [&] {
        again = client.HttpGet(server.Url("/a").c_str(), &Recorder::Callback, &recorder, nullptr);
    };
    Fetch(client, server.Url("/a"));
    EXPECT_FALSE(again);
    EXPECT_EQ(server.Hits("/a"), 1);
}

TEST_F(HttpClient, ResetInsideCallbackStillRefusesAGetOnTheRequestThread)
{
    server.Route("/a", TestHttpReply::Ok("a"));
    NPHTTPClient client;
    bool again = true;
    recorder.inside = [&] {
        // Resetting does not free the client here, since its request thread is still inside the
        // callback. With main-thread delivery the same two calls succeed.
        client.ResetData();
        again = client.HttpGet(server.Url("/a").c_str(), &Recorder::Callback, &recorder, nullptr);
    };
    Fetch(client, server.Url("/a"));
    EXPECT_FALSE(again);
    EXPECT_EQ(client.GetRequestKind(), NPHTTPClient::kIdle);
}

TEST_F(HttpClient, DestroyingARunningClientAbortsWithoutCallback)
{
    TestHttpReply slow = TestHttpReply::Ok(std::string(100, 's'));
    slow.chunkBytes = 1;
    slow.chunkDelayMs = 100; // ten seconds in all
    server.Route("/slow", slow);

    auto started = std::chrono::steady_clock::now();
    {
        NPHTTPClient client;
        ASSERT_TRUE(client.HttpGet(server.Url("/slow").c_str(), &Recorder::Callback, &recorder, nullptr));
        // Waits for the first byte, so that the client is destroyed in the middle of a transfer
        // and not before it has begun; the wait is capped at 5 s.
        while (client.ContentReceived() == 0 && std::chrono::steady_clock::now() - started < 5s)
            std::this_thread::sleep_for(5ms);
    }
    // The whole body would take ten seconds, so ending sooner shows that the destructor breaks off
    // the transfer rather than waiting for it.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 8s);
    // Gives a stray callback time to show up before the list is checked.
    std::this_thread::sleep_for(50ms);
    std::lock_guard<std::mutex> guard(recorder.lock);
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(HttpClient, StalledTransferFailsAfterStallTime)
{
    // The server pauses 3 s between its two bytes, longer than the one second allowed here, so the
    // transfer counts as stalled.
    DeploySettings::Set("http.stallTimeoutSeconds", 1);
    TestHttpReply stall = TestHttpReply::Ok("ab");
    stall.chunkBytes = 1;
    stall.chunkDelayMs = 3000;
    server.Route("/stall", stall);
    NPHTTPClient client;
    Recorder::Call call = Fetch(client, server.Url("/stall"));
    // The setting outlives the test and would otherwise apply to the requests of later tests.
    DeploySettings::Set("http.stallTimeoutSeconds", 30);
    EXPECT_EQ(call.status, NPHTTPClient::kFailure);
}

// A stand-in for the application's main-thread queue.
struct FakeMainQueue
{
    std::mutex lock;
    std::deque<std::function<void()>> tasks;

    void Post(std::function<void()> task)
    {
        std::lock_guard<std::mutex> guard(lock);
        tasks.push_back(std::move(task));
    }
    size_t Drain()
    {
        // The tasks are taken out under the lock and run without it, so a task may lead to another
        // Post without a deadlock. Anything posted meanwhile waits for the next Drain.
        std::deque<std::function<void()>> now;
        {
            std::lock_guard<std::mutex> guard(lock);
            now.swap(tasks);
        }
        for (auto& task : now)
            task();
        return now.size();
    }
    // Reports that a task is waiting but does not run it, so a test can look at the state between
    // posting and delivery.
    bool WaitPosted(std::chrono::milliseconds limit = 10s)
    {
        auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            {
                std::lock_guard<std::mutex> guard(lock);
                if (!tasks.empty())
                    return true;
            }
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(2ms);
        }
    }
};

TEST_F(HttpClient, MainThreadDeliveryRunsCallbackWhenQueueDrains)
{
    FakeMainQueue queue;
    NPHTTPClient::SetMainThreadPoster([&](std::function<void()> task) { queue.Post(std::move(task)); });
    server.Route("/a", TestHttpReply::Ok("main"));

    NPHTTPClient client;
    client.SetMainThreadDelivery(true);
    ASSERT_TRUE(client.HttpGet(server.Url("/a").c_str(), &Recorder::Callback, &recorder, nullptr));
    ASSERT_TRUE(queue.WaitPosted());
    // The transfer has ended and its task is queued, but the callback must not run before the
    // queue is drained.
    EXPECT_TRUE(recorder.calls.empty());
    // Still busy until the callback has run.
    EXPECT_FALSE(client.HttpGet(server.Url("/a").c_str(), &Recorder::Callback, &recorder, nullptr));

    EXPECT_EQ(queue.Drain(), 1u);
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].data, "main");
    EXPECT_EQ(recorder.calls[0].thread, std::this_thread::get_id());
    // No WaitIdle is needed: the callback ran on this thread, and the client is idle by the time
    // Drain returns.
    EXPECT_EQ(client.GetRequestKind(), NPHTTPClient::kIdle);
}

TEST_F(HttpClient, NextGetStartedFromAMainThreadCallbackKeepsRunning)
{
    FakeMainQueue queue;
    NPHTTPClient::SetMainThreadPoster([&](std::function<void()> task) { queue.Post(std::move(task)); });
    server.Route("/first", TestHttpReply::Ok("1"));
    server.Route("/second", TestHttpReply::Ok("2"));

    NPHTTPClient client;
    client.SetMainThreadDelivery(true);
    bool started = false;
    recorder.inside = [&] {
        // The hook runs for the second callback too; this check keeps it from starting a third
        // request.
        if (started)
            return;
        // Drops the first body; without it the second callback would receive "12".
        client.ResetData();
        started = client.HttpGet(server.Url("/second").c_str(), &Recorder::Callback, &recorder, nullptr);
    };
    ASSERT_TRUE(client.HttpGet(server.Url("/first").c_str(), &Recorder::Callback, &recorder, nullptr));
    ASSERT_TRUE(queue.WaitPosted());
    queue.Drain();
    EXPECT_TRUE(started);
    // The second request runs until its own callback.
    EXPECT_EQ(client.GetRequestKind(), NPHTTPClient::kGet);
    ASSERT_TRUE(queue.WaitPosted());
    queue.Drain();
    ASSERT_EQ(recorder.calls.size(), 2u);
    EXPECT_EQ(recorder.calls[1].data, "2");
    EXPECT_EQ(client.GetRequestKind(), NPHTTPClient::kIdle);
}

TEST_F(HttpClient, MainThreadDeliveryAfterClientIsGoneDoesNothing)
{
    FakeMainQueue queue;
    NPHTTPClient::SetMainThreadPoster([&](std::function<void()> task) { queue.Post(std::move(task)); });
    server.Route("/a", TestHttpReply::Ok("late"));
    {
        NPHTTPClient client;
        client.SetMainThreadDelivery(true);
        ASSERT_TRUE(client.HttpGet(server.Url("/a").c_str(), &Recorder::Callback, &recorder, nullptr));
        // The client is destroyed at the end of this block with its delivery task already queued.
        ASSERT_TRUE(queue.WaitPosted());
    }
    // The task is still in the queue and runs, but it has to notice that the client is gone and
    // skip the callback.
    EXPECT_EQ(queue.Drain(), 1u);
    EXPECT_TRUE(recorder.calls.empty());
}

// An owner may let its client go from inside the callback (a page that
// closes once its picture has come): nothing touches the client afterwards.
TEST_F(HttpClient, ClientDeletedInsideItsCallbackIsNotTouchedAgain)
{
    FakeMainQueue queue;
    NPHTTPClient::SetMainThreadPoster([&](std::function<void()> task) { queue.Post(std::move(task)); });
    server.Route("/a", TestHttpReply::Ok("bye"));
    // Both ways of delivery are tried, since different code runs after the callback returns in
    // each.
    for (bool onMainThread : {false, true}) {
        SCOPED_TRACE(onMainThread ? "main thread" : "request thread");
        size_t before = recorder.calls.size();
        NPHTTPClient* client = new NPHTTPClient();
        client->SetMainThreadDelivery(onMainThread);
        // The pointer is cleared on the callback's thread before the call is recorded, so the test
        // can check it after WaitFor.
        recorder.inside = [&] {
            NPObjectRef::DeleteThis(client);
            client = nullptr;
        };
        ASSERT_TRUE(client->HttpGet(server.Url("/a").c_str(), &Recorder::Callback, &recorder, nullptr));
        if (onMainThread) {
            ASSERT_TRUE(queue.WaitPosted());
            queue.Drain();
        }
        ASSERT_TRUE(recorder.WaitFor(before + 1));
        // The request thread has nothing left to do with the client.
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(client, nullptr);
        EXPECT_EQ(recorder.calls.back().data, "bye");
    }
}

} // namespace

namespace {

// A deployment setting changed for one test and put back afterwards.
class ScopedSetting
{
public:
    // The old value is read while the members are initialised, before the body overwrites it; the
    // destructor puts it back even if a failed ASSERT leaves the test early.
    ScopedSetting(const std::string& key, long long value) : m_key(key), m_old(DeploySettings::GetInt(key, -1))
    {
        DeploySettings::Set(key, value);
    }
    ~ScopedSetting() { DeploySettings::Set(m_key, m_old); }

private:
    std::string m_key;
    long long m_old;
};

// A 200 whose body length is only known from the connection's end.
TestHttpReply Unannounced(const std::string& body)
{
    TestHttpReply reply;
    // With no Content-Length, the client cannot know the size beforehand and has to count the
    // bytes as they come in.
    reply.head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n";
    reply.body = body;
    return reply;
}

} // namespace

TEST_F(HttpClient, BodyAtTheLimitPassesAndOneByteMoreFailsAndIsFreed)
{
    struct Case
    {
        const char* name;
        size_t bodyBytes;
        bool announced; // Content-Length in the head
        bool bySetting; // the limit comes from "http.maxBodyBytes", not the client
        bool passes;
    };
    const size_t limit = 1024;
    // The limit itself is allowed and one byte more is not: 1024 passes, 1025 fails. Announced
    // bodies can be judged by their head, unannounced ones only by counting.
    const Case cases[] = {
        {"announced, at the limit", limit, true, false, true},
        {"announced, one byte over", limit + 1, true, false, false},
        {"unannounced, at the limit", limit, false, false, true},
        {"unannounced, one byte over", limit + 1, false, false, false},
        {"deployment setting, at the limit", limit, false, true, true},
        {"deployment setting, one byte over", limit + 1, false, true, false},
    };
    server.Route("/small", TestHttpReply::Ok("ok"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string body(c.bodyBytes, 'b');
        server.Route("/body", c.announced ? TestHttpReply::Ok(body) : Unannounced(body));
        // When the client's own limit is under test, the setting is raised to 1 GiB so that it
        // cannot be the cause of a refusal. In the other rows SetMaxBodySize is not called and the
        // setting decides.
        ScopedSetting setting("http.maxBodyBytes", c.bySetting ? (long long)limit : 1ll << 30);
        NPHTTPClient client;
        if (!c.bySetting)
            client.SetMaxBodySize(limit);
        Recorder::Call call = Fetch(client, server.Url("/body"));
        if (c.passes) {
            EXPECT_EQ(NPHTTPClient::kSuccess, call.status);
            EXPECT_EQ(body, call.data);
            EXPECT_EQ(NPHTTPClient::kNoFailure, client.GetFailure());
            continue;
        }
        EXPECT_EQ(NPHTTPClient::kFailure, call.status);
        EXPECT_TRUE(call.dataNull);
        EXPECT_EQ(NPHTTPClient::kBodyTooLarge, client.GetFailure());
        // The same client, not reset: nothing of the refused body is left.
        Recorder::Call next = Fetch(client, server.Url("/small"));
        EXPECT_EQ(NPHTTPClient::kSuccess, next.status);
        // Since bodies are appended without a reset, bytes left from the refused one would appear
        // in front of "ok".
        EXPECT_EQ("ok", next.data);
    }
}

TEST_F(HttpClient, AnnouncedLengthOverTheLimitFailsBeforeTheBodyIsRead)
{
    // The head announces a megabyte and the connection closes without a body
    // byte: refused for its announcement it is "too large"; read on, the
    // same answer is merely cut short.
    struct Case
    {
        const char* name;
        unsigned long long limit;
        NPHTTPClient::Failure failure;
    };
    const Case cases[] = {
        {"announcement over the limit", 1024, NPHTTPClient::kBodyTooLarge},
        {"announcement within the limit", 4ull << 20, NPHTTPClient::kTransferFailed},
    };
    // 1 << 20 is 1048576 bytes, above the first limit of 1024 and below the second of 4194304.
    TestHttpReply announced = TestHttpReply::Ok(std::string(1 << 20, 'a'));
    announced.closeAfterBytes = 0;
    server.Route("/announced", announced);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NPHTTPClient client;
        client.SetMaxBodySize(c.limit);
        Recorder::Call call = Fetch(client, server.Url("/announced"));
        EXPECT_EQ(NPHTTPClient::kFailure, call.status);
        EXPECT_EQ(c.failure, client.GetFailure());
    }
    // No body byte was sent in either case, so the two different failures can only stem from the
    // announced length.
    EXPECT_EQ(0u, server.BodyBytesSent("/announced"));
}

TEST_F(HttpClient, BodyOverTheLimitStopsTheTransferEarly)
{
    // Far more than loopback socket buffers hold, so the server can only
    // have written it all if the client kept reading.
    const size_t total = 32u << 20;
    // Sent without a length, so the refusal has to happen while the body is being read.
    TestHttpReply big = Unannounced(std::string(total, 'x'));
    big.chunkBytes = 64 * 1024;
    server.Route("/big", big);
    NPHTTPClient client;
    client.SetMaxBodySize(4096);
    Recorder::Call call = Fetch(client, server.Url("/big"));
    EXPECT_EQ(NPHTTPClient::kFailure, call.status);
    EXPECT_EQ(NPHTTPClient::kBodyTooLarge, client.GetFailure());
    // If the client read on to the end and complained only then, the server would have written all
    // 32 MiB.
    EXPECT_LT(server.BodyBytesSent("/big"), total);
}

TEST_F(HttpClient, SelfSignedTlsPeerIsRefused)
{
    TestTlsServer tls;
    ASSERT_TRUE(tls.IsListening());
    // The peer itself works: a client that does not verify is answered.
    EXPECT_NE(std::string::npos, TestTlsServer::UnverifiedGet(tls.Port(), "/").find("secret"));
    // This fixes the starting count: the one request served so far came from the helper, so the
    // same count at the end means the client was sent nothing.
    ASSERT_EQ(1, tls.Served());

    NPHTTPClient client;
    Recorder::Call call = Fetch(client, tls.Url("/"));
    EXPECT_EQ(NPHTTPClient::kFailure, call.status);
    EXPECT_TRUE(call.dataNull);
    // A refused certificate is reported as an ordinary transfer failure; callers get no separate
    // reason for it.
    EXPECT_EQ(NPHTTPClient::kTransferFailed, client.GetFailure());
    EXPECT_EQ(1, tls.Handshakes()) << "the client never finished a handshake with it";
    EXPECT_EQ(1, tls.Served());
}

TEST_F(HttpClient, ConnectThatNeverCompletesFailsAfterTheConnectTimeOut)
{
    // A listener that never accepts, its queue full: the connect hangs. The
    // wait in Fetch (10 s) is shorter than the default time-out (15 s), so
    // only the setting can end it in time.
    LoopbackListener listener;
    ASSERT_TRUE(listener.Open(0));
    ASSERT_TRUE(listener.FillBacklog());
    // Set before the request starts and kept until the test ends, so that it is in force for the
    // whole connect.
    ScopedSetting connectTimeout("http.connectTimeoutSeconds", 1);
    NPHTTPClient client;
    Recorder::Call call = Fetch(client, "http://127.0.0.1:" + std::to_string(listener.Port()) + "/");
    EXPECT_EQ(NPHTTPClient::kFailure, call.status);
    EXPECT_TRUE(call.dataNull);
    EXPECT_EQ(NPHTTPClient::kTransferFailed, client.GetFailure());
}
