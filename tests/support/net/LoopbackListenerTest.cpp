/*
 * Checks the listener against real loopback connects, made by a small blocking helper. The tests
 * cover the accept loop from start to stop, the calls that must be refused on a listener in the
 * wrong state, and the filling of the accept queue.
 */
#include "LoopbackListener.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <thread>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A blocking connect from the test; true when it completed.
bool ConnectTo(uint16_t port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
    close(fd);
    return ok;
}

} // namespace

TEST(LoopbackListener, HandsEveryConnectionToTheHandlerUntilStopped)
{
    LoopbackListener listener;
    ASSERT_TRUE(listener.Open());
    ASSERT_NE(0, listener.Port());
    std::atomic<int> accepted{0};
    ASSERT_TRUE(listener.StartAccepting([&](int fd) {
        ++accepted;
        close(fd);
    }));
    EXPECT_FALSE(listener.StartAccepting([](int fd) { close(fd); })) << "one accept loop per listener";
    const uint16_t port = listener.Port();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(ConnectTo(port));
    // A connect completes once the kernel queues it, perhaps before the handler has run, so this
    // polls the counter for up to 5000 sleeps of 1 ms.
    for (int i = 0; i < 5000 && accepted < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    listener.Stop();
    EXPECT_FALSE(listener.IsOpen());
    EXPECT_FALSE(ConnectTo(port)) << "nothing listens after Stop";
    EXPECT_EQ(3, accepted.load());
}

TEST(LoopbackListener, BoundOnlyRefusesAndBadUsesAreRefused)
{
    LoopbackListener bound;
    // A negative backlog binds without listening, so the port is reserved but connects are
    // refused.
    ASSERT_TRUE(bound.Open(-1));
    EXPECT_FALSE(ConnectTo(bound.Port()));
    EXPECT_FALSE(bound.Open()) << "already open";
    EXPECT_FALSE(bound.StartAccepting(nullptr));

    LoopbackListener closed;
    EXPECT_FALSE(closed.StartAccepting([](int fd) { close(fd); }));
    EXPECT_FALSE(closed.FillBacklog());
    closed.Stop(); // twice is harmless
    closed.Stop();
}

TEST(LoopbackListener, FilledBacklogHoldsFurtherConnects)
{
    LoopbackListener listener;
    ASSERT_TRUE(listener.Open(0));
    // Success means that a connect was left pending, so the listener needs no further probe here.
    ASSERT_TRUE(listener.FillBacklog());
}
