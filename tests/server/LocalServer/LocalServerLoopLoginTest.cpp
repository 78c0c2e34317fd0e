#include "GsServerLoop.h"
#include "RawGameClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <poll.h>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The process's open descriptors.
std::set<int> DescriptorsHeld()
{
    std::set<int> open;
    DIR* dir = opendir("/proc/self/fd");
    if (!dir)
        return open;
    while (const dirent* entry = readdir(dir))
        if (entry->d_name[0] != '.')
            open.insert(std::atoi(entry->d_name));
    open.erase(dirfd(dir));
    closedir(dir);
    return open;
}

// Polls until done() holds, for at most a minute; whether it came.
bool WaitUntil(const std::function<bool()>& done)
{
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);;
         std::this_thread::sleep_for(std::chrono::milliseconds(1))) {
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
    }
}

double CpuSecondsOfThisProcess()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

namespace {

// Answers each packet with its own bytes, as a handler answers what comes
// before a login: through Send with no word of a login.
class EchoHandler : public GsServerLoop::Handler
{
public:
    GsServerLoop* loop = nullptr;

    bool OnPacket(int connection, const uint8_t* data, uint32_t size) override
    {
        loop->Send(connection, std::vector<uint8_t>(data, data + size));
        return true;
    }
    void OnDrop(int, GsServerLoop::Drop why) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_drops.push_back(why);
    }
    std::vector<GsServerLoop::Drop> Drops()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_drops;
    }

private:
    std::mutex m_mutex;
    std::vector<GsServerLoop::Drop> m_drops;
};

} // namespace

// A reply is no login: a connection the handler answers but never logs in
// is still closed at the login time-out, not kept until the far longer
// idle time-out of a logged-in player.
TEST(LocalServerLoop, AConnectionAnsweredButNeverLoggedInIsClosedAtTheLoginTimeOut)
{
    EchoHandler handler;
    GsServerLoop::Limits limits;
    limits.loginTimeout = std::chrono::seconds(2);
    limits.idleTimeout = std::chrono::minutes(10);
    GsServerLoop loop(handler, limits);
    handler.loop = &loop;
    ASSERT_TRUE(loop.Start());

    RawGameClient client;
    ASSERT_TRUE(client.Connect(loop.Port()));
    client.Send(122);
    EXPECT_TRUE(client.WaitClosed(60000)) << "kept open past the login time-out";
    loop.Stop();
    const std::vector<GsServerLoop::Drop> drops = handler.Drops();
    ASSERT_EQ(1u, drops.size());
    EXPECT_EQ(GsServerLoop::Drop::LoginTimeout, drops[0]);
}

namespace {

// Logs a connection in at its 120 and makes every other connection's
// packets and closing at the login time-out costly, as a burst's are;
// records whose packets and closings were handled, in order.
class CostlyNewcomers : public GsServerLoop::Handler
{
public:
    GsServerLoop* loop = nullptr;

    // Set once the logged-in player is in: each accept after it costs as a
    // first packet does, and is recorded.
    std::atomic<bool> costlyAccepts{false};
    // Run once, on the loop's thread, as the first costly item is handled.
    std::function<void()> onFirstCostly;

    void OnAccept(int connection) override
    {
        if (costlyAccepts)
            Cost();
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_accepted;
        if (costlyAccepts)
            m_order.push_back(connection);
    }
    void OnDrop(int connection, GsServerLoop::Drop why) override
    {
        if (why != GsServerLoop::Drop::LoginTimeout)
            return;
        Cost();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_order.push_back(connection);
    }
    size_t Accepted()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_accepted;
    }
    bool OnPacket(int connection, const uint8_t* data, uint32_t size) override
    {
        const uint16_t cmd = size >= 6 ? uint16_t(data[4] << 8 | data[5]) : 0;
        if (cmd == 120)
            loop->StartIdleClock(connection);
        else if (connection != LoggedIn())
            Cost();
        std::lock_guard<std::mutex> lock(m_mutex);
        if (cmd == 120)
            m_loggedIn = connection;
        m_order.push_back(connection);
        return true;
    }
    std::vector<int> Order()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_order;
    }
    bool WaitHandled(size_t count)
    {
        return WaitUntil([&] { return Order().size() >= count; });
    }

private:
    void Cost()
    {
        if (onFirstCostly)
            std::exchange(onFirstCostly, nullptr)();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    int LoggedIn()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_loggedIn;
    }

    std::mutex m_mutex;
    int m_loggedIn = 0;
    size_t m_accepted = 0;
    std::vector<int> m_order;
};

} // namespace

// A burst of new connections, each costly to accept or with a costly first
// packet, is served a little at a time: a logged-in player's packet that
// comes in the middle of it is answered before the rest of the burst, not
// after all of it.
TEST(LocalServerLoop, ALoggedInPlayersPacketGoesAheadOfABurstOfNewConnections)
{
    struct Case
    {
        const char* name;
        bool costlyAccepts; // else each sends a costly first packet
    };
    for (const Case& c : {Case{"first packets", false}, Case{"accepts", true}}) {
        SCOPED_TRACE(c.name);
        CostlyNewcomers handler;
        GsServerLoop loop(handler);
        handler.loop = &loop;
        ASSERT_TRUE(loop.Start());
        RawGameClient player;
        ASSERT_TRUE(player.Connect(loop.Port()));
        player.Send(120);
        ASSERT_TRUE(handler.WaitHandled(1));
        handler.costlyAccepts = c.costlyAccepts;
        // Sent while the loop handles the burst's first.
        handler.onFirstCostly = [&player] { player.Send(122); };

        constexpr size_t kBurst = 50;
        std::vector<std::unique_ptr<RawGameClient>> burst;
        {
            // Every one of them connected (and sent) before the loop sees any.
            std::lock_guard<std::recursive_mutex> frozen(loop.Mutex());
            for (size_t i = 0; i < kBurst; ++i) {
                burst.push_back(std::make_unique<RawGameClient>());
                ASSERT_TRUE(burst.back()->Connect(loop.Port()));
                if (!c.costlyAccepts)
                    burst.back()->Send(122);
            }
        }
        ASSERT_TRUE(handler.WaitHandled(kBurst + 2));
        loop.Stop();
        const std::vector<int> order = handler.Order();
        const auto beat = std::find(order.begin() + 1, order.end(), order.front());
        ASSERT_NE(order.end(), beat);
        // Whatever the machine's pace, the burst is served at one a turn once
        // it outlasts its share: most of it is left when the player's packet
        // comes.
        EXPECT_GE(order.end() - beat - 1, long(kBurst / 2)) << "burst handled after the player's packet";
    }
}

// Login time-outs fallen due together are fired a little at a time too: a
// logged-in player's packet that comes while they close their connections
// is answered before most of them.
TEST(LocalServerLoop, ALoggedInPlayersPacketGoesAheadOfTimeOutsFallenDueTogether)
{
    CostlyNewcomers handler;
    GsServerLoop::Limits limits;
    limits.loginTimeout = std::chrono::milliseconds(500);
    GsServerLoop loop(handler, limits);
    handler.loop = &loop;
    ASSERT_TRUE(loop.Start());
    RawGameClient player;
    ASSERT_TRUE(player.Connect(loop.Port()));
    player.Send(120);
    ASSERT_TRUE(handler.WaitHandled(1));

    constexpr size_t kSilent = 50;
    std::vector<std::unique_ptr<RawGameClient>> silent;
    for (size_t i = 0; i < kSilent; ++i) {
        silent.push_back(std::make_unique<RawGameClient>());
        ASSERT_TRUE(silent.back()->Connect(loop.Port()));
    }
    WaitUntil([&] { return handler.Accepted() >= kSilent + 1; });
    ASSERT_EQ(kSilent + 1, handler.Accepted());
    // Sent while the loop closes the first of them.
    handler.onFirstCostly = [&player] { player.Send(122); };
    {
        // Every one of their time-outs is due when the loop goes on.
        std::lock_guard<std::recursive_mutex> frozen(loop.Mutex());
        std::this_thread::sleep_for(limits.loginTimeout * 2);
    }
    ASSERT_TRUE(handler.WaitHandled(kSilent + 2));
    loop.Stop();
    const std::vector<int> order = handler.Order();
    const auto beat = std::find(order.begin() + 1, order.end(), order.front());
    ASSERT_NE(order.end(), beat);
    EXPECT_GE(order.end() - beat - 1, long(kSilent / 2)) << "time-outs fired after the player's packet";
}

namespace {

constexpr size_t kBigReply = 8 << 20; // more than both sockets' buffers hold

// Logs a connection in at its 120, stops reading it at its 130, answers a
// 206 with kBigReply bytes and echoes the rest.
class SteeredHandler : public GsServerLoop::Handler
{
public:
    GsServerLoop* loop = nullptr;

    bool OnPacket(int connection, const uint8_t* data, uint32_t size) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_handled[connection];
        }
        const uint16_t cmd = size >= 6 ? uint16_t(data[4] << 8 | data[5]) : 0;
        if (cmd == 120)
            loop->StartIdleClock(connection);
        else if (cmd == 130)
            loop->PauseReading(connection);
        if (cmd == 206)
            loop->Send(connection, std::vector<uint8_t>(kBigReply, 0x5A));
        else
            loop->Send(connection, std::vector<uint8_t>(data, data + size));
        return true;
    }
    int Handled(int connection)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_handled[connection];
    }

private:
    std::mutex m_mutex;
    std::map<int, int> m_handled;
};

// A started loop with a SteeredHandler, and a client of it.
struct SteeredLoop
{
    SteeredHandler handler;
    GsServerLoop loop{handler};

    SteeredLoop() { handler.loop = &loop; }
    // Starts the loop and connects the client, logged in where asked.
    bool Open(RawGameClient& client, bool loggedIn, int receiveBuffer = 0)
    {
        return loop.Start() && client.Connect(loop.Port(), receiveBuffer) && (!loggedIn || client.Call(120));
    }
};

// Reads raw bytes until `total` came; false on a close or a stall of ten seconds.
bool ReadAll(int fd, size_t total)
{
    std::vector<uint8_t> chunk(1 << 16);
    for (size_t got = 0; got < total;) {
        pollfd wait{fd, POLLIN, 0};
        if (poll(&wait, 1, 10000) <= 0)
            return false;
        const ssize_t n = recv(fd, chunk.data(), std::min(chunk.size(), total - got), 0);
        if (n <= 0)
            return false;
        got += size_t(n);
    }
    return true;
}

struct LoopClientCase
{
    const char* name;
    bool loggedIn;
};

const LoopClientCase kLoopClients[] = {{"a new connection", false}, {"a logged-in connection", true}};

} // namespace

// A reply larger than the sockets hold goes out as the client reads it,
// whether or not the connection has logged in (its epoll set is the one
// told to watch for room to write).
TEST(LocalServerLoop, AReplyLargerThanTheSocketsHoldGoesOutAsTheClientReads)
{
    for (const LoopClientCase& c : kLoopClients) {
        SCOPED_TRACE(c.name);
        SteeredLoop steered;
        RawGameClient client;
        ASSERT_TRUE(steered.Open(client, c.loggedIn, 4096));
        client.Send(206);
        EXPECT_TRUE(ReadAll(client.Fd(), kBigReply)) << "the reply stalled";
        steered.loop.Stop();
    }
}

// A connection whose reading was paused is not read, while a later
// packet of another connection is answered, and is read again once
// resumed, logged in or not.
TEST(LocalServerLoop, AConnectionPausedIsNotReadUntilResumed)
{
    for (const LoopClientCase& c : kLoopClients) {
        SCOPED_TRACE(c.name);
        SteeredLoop steered;
        RawGameClient client;
        ASSERT_TRUE(steered.Open(client, c.loggedIn));
        ASSERT_NE(nullptr, client.Call(130)) << "the pausing packet is answered";
        const std::vector<int> open = steered.loop.Connections();
        ASSERT_EQ(1u, open.size());
        client.Send(122);
        // Ready before the other's, it would be served first.
        RawGameClient other;
        ASSERT_TRUE(other.Connect(steered.loop.Port()));
        ASSERT_NE(nullptr, other.Call(122));
        EXPECT_EQ(c.loggedIn ? 2 : 1, steered.handler.Handled(open.front())) << "read while paused";
        // Its unread bytes wake the loop no more.
        const double cpuBefore = CpuSecondsOfThisProcess();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_LT(CpuSecondsOfThisProcess() - cpuBefore, 0.25) << "CPU seconds in half a second paused";
        steered.loop.ResumeReading(open.front());
        EXPECT_NE(nullptr, client.Read()) << "not read after it was resumed";
        steered.loop.Stop();
    }
}

// A soft descriptor limit that leaves `room` descriptors free (the lowest
// free numbers, gaps among the open ones first).
rlim_t LimitLeaving(int room)
{
    const std::set<int> open = DescriptorsHeld();
    for (int fd = 0, free = 0;; ++fd) {
        if (open.count(fd))
            continue;
        if (free == room)
            return rlim_t(fd);
        ++free;
    }
}

// Out of descriptors with no reserve to shed a connection through, the loop
// stops watching the listener instead of spinning on it, and accepts again
// once a second has passed: the connection that waited is then served.
TEST(LocalServerLoop, WithNoDescriptorLeftAcceptingRestsAndComesBack)
{
    EchoHandler handler;
    GsServerLoop loop(handler);
    handler.loop = &loop;
    rlimit saved{};
    ASSERT_EQ(0, getrlimit(RLIMIT_NOFILE, &saved));
    // Room for the listener, the two epoll sets and the wake-up, none for
    // the reserve.
    rlimit low{LimitLeaving(4), saved.rlim_max};
    ASSERT_EQ(0, setrlimit(RLIMIT_NOFILE, &low));
    const bool listening = loop.Listen(0);
    setrlimit(RLIMIT_NOFILE, &saved);
    ASSERT_TRUE(listening);
    ASSERT_TRUE(loop.Start());
    {
        // The loop's thread at work before descriptors run out (the
        // sanitizers' runtime takes one on a thread's first steps).
        RawGameClient first;
        ASSERT_TRUE(first.Connect(loop.Port()));
        ASSERT_NE(nullptr, first.Call(122));
    }
    // Its descriptor given back, so that none is left below.
    ASSERT_TRUE(WaitUntil([&] { return loop.Connections().empty(); }));
    // Room for the client's socket alone: the loop has none to accept with.
    low.rlim_cur = LimitLeaving(1);
    ASSERT_EQ(0, setrlimit(RLIMIT_NOFILE, &low));
    RawGameClient client;
    const bool connected = client.Connect(loop.Port());
    const double cpuBefore = CpuSecondsOfThisProcess();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const double cpuResting = CpuSecondsOfThisProcess() - cpuBefore;
    setrlimit(RLIMIT_NOFILE, &saved);
    ASSERT_TRUE(connected);
    EXPECT_LT(cpuResting, 0.25) << "CPU seconds in half a second of resting";
    EXPECT_NE(nullptr, client.Call(122)) << "never accepted once descriptors were back";
    loop.Stop();
}

// A connection whose reading is paused and whose client then resets it is
// closed at once, not kept (and reported at every wake-up) until resumed.
TEST(LocalServerLoop, AConnectionResetWhilePausedIsClosed)
{
    for (const LoopClientCase& c : kLoopClients) {
        SCOPED_TRACE(c.name);
        SteeredLoop steered;
        auto client = std::make_unique<RawGameClient>();
        ASSERT_TRUE(steered.Open(*client, c.loggedIn));
        ASSERT_NE(nullptr, client->Call(130));
        linger reset{1, 0};
        ASSERT_EQ(0, setsockopt(client->Fd(), SOL_SOCKET, SO_LINGER, &reset, sizeof(reset)));
        client.reset();
        EXPECT_TRUE(WaitUntil([&] { return steered.loop.Connections().empty(); }))
            << "a reset connection kept while paused";
        steered.loop.Stop();
    }
}

// At the connection cap, a silent connection that makes way for a new one
// in the same turn as its first bytes arrive is closed: the new one is
// served, and the bytes of the closed one are passed over.
TEST(LocalServerLoop, ASilentConnectionMadeWayInTheTurnItSpeaksIsPassedOver)
{
    EchoHandler handler;
    GsServerLoop::Limits limits;
    limits.maxConnections = 1;
    GsServerLoop loop(handler, limits);
    handler.loop = &loop;
    ASSERT_TRUE(loop.Start());
    RawGameClient silent;
    ASSERT_TRUE(silent.Connect(loop.Port()));
    ASSERT_TRUE(WaitUntil([&] { return !loop.Connections().empty(); }));
    RawGameClient late;
    {
        // Both ready when the loop goes on: the new connection first.
        std::lock_guard<std::recursive_mutex> frozen(loop.Mutex());
        ASSERT_TRUE(late.Connect(loop.Port()));
        silent.Send(122);
    }
    EXPECT_NE(nullptr, late.Call(122)) << "the new connection is not served";
    EXPECT_TRUE(silent.WaitClosed()) << "the silent one did not make way";
    loop.Stop();
}

// Short of descriptors, Listen fails at the step that found none, says
// which, and leaves the process's descriptors as they were; with room for
// all but the reserve it listens.
TEST(LocalServerLoop, ShortOfDescriptorsListenNamesItsStepAndKeepsNone)
{
    struct Case
    {
        int room;
        const char* step; // null: it listens
    };
    const Case cases[] = {{0, "socket"}, {1, "epoll"}, {2, "epoll"}, {3, "eventfd"}, {4, nullptr}};
    rlimit saved{};
    ASSERT_EQ(0, getrlimit(RLIMIT_NOFILE, &saved));
    // Descriptor 0 held, whatever ran before: a loop must not close what
    // it never opened.
    const int held = fcntl(0, F_GETFD) < 0 ? open("/dev/null", O_RDONLY) : -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        const std::set<int> before = DescriptorsHeld();
        bool listening = false;
        std::string error;
        {
            EchoHandler handler;
            GsServerLoop loop(handler);
            rlimit low{LimitLeaving(c.room), saved.rlim_max};
            ASSERT_EQ(0, setrlimit(RLIMIT_NOFILE, &low));
            listening = loop.Listen(0, &error);
            setrlimit(RLIMIT_NOFILE, &saved);
        }
        EXPECT_EQ(c.step == nullptr, listening) << error;
        if (c.step)
            EXPECT_NE(std::string::npos, error.find(std::string(": ") + c.step + ": ")) << error;
        EXPECT_EQ(before, DescriptorsHeld()) << "descriptors left open or closed";
    }
    if (held >= 0)
        close(held);
}
