#include "SdkRunLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

struct ManualLoop
{
    double now = 0;
    SdkRunLoop loop{[this] { return now; }, [this] { return 1700000000.0 + now; }};
};

TEST(SdkRunLoop, TimersRunWhenDueInDueOrder)
{
    ManualLoop m;
    std::string ran;
    m.loop.AddTimer(2.0, [&] { ran += "b"; });
    m.loop.AddTimer(1.0, [&] { ran += "a"; });
    SdkRunLoop::Id cancelled = m.loop.AddTimer(1.5, [&] { ran += "x"; });
    m.loop.CancelTimer(cancelled);
    m.loop.RunOnce();
    EXPECT_EQ(ran, "");
    m.now = 1.0;
    m.loop.RunOnce();
    EXPECT_EQ(ran, "a");
    m.now = 5.0;
    m.loop.RunOnce();
    EXPECT_EQ(ran, "ab");
    EXPECT_FALSE(m.loop.HasTimer(cancelled));
    EXPECT_DOUBLE_EQ(m.loop.WallNow(), 1700000005.0);
}

// A timer re-arming itself without delay runs once per turn, not forever.
TEST(SdkRunLoop, RearmedTimerWaitsForTheNextTurn)
{
    ManualLoop m;
    int runs = 0;
    std::function<void()> again = [&] {
        ++runs;
        m.loop.AddTimer(0, again);
    };
    m.loop.AddTimer(0, again);
    m.loop.RunOnce();
    m.loop.RunOnce();
    EXPECT_EQ(runs, 2);
}

TEST(SdkRunLoop, PostedCallsFromOtherThreadsRunInOrderOnTheLoop)
{
    ManualLoop m;
    std::vector<int> seen;
    std::thread poster([&] {
        for (int i = 0; i < 100; ++i)
            m.loop.Post([&seen, i] { seen.push_back(i); });
    });
    poster.join();
    m.loop.RunOnce();
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(seen[size_t(i)], i);
}

TEST(SdkRunLoop, PollerRemovedDuringATurnDoesNotRunLater)
{
    ManualLoop m;
    int first = 0, second = 0;
    SdkRunLoop::Id secondId = 0;
    m.loop.AddPoller([&] {
        ++first;
        m.loop.RemovePoller(secondId);
    });
    secondId = m.loop.AddPoller([&] { ++second; });
    m.loop.RunOnce();
    m.loop.RunOnce();
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 0);
}

} // namespace
