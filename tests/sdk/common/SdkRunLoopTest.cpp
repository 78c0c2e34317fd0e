/*
 * Runs SdkRunLoop and SdkOperationQueue under conditions the tests control, so that order and
 * counts can be checked exactly. The loop tests install a manual clock that the test itself
 * advances, then call RunDue or let a worker thread run the loop. The queue test holds each
 * operation at a gate and opens the gates in a chosen order. Flags and counters shared with worker
 * threads are atomic or locked.
 */
#include "SdkClock.h"
#include "SdkOperationQueue.h"
#include "SdkRunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

class SdkRunLoopClock : public ::testing::Test
{
protected:
    void SetUp() override { SdkClock::SetShared(m_clock); }
    void TearDown() override { SdkClock::SetShared(nullptr); }
    std::shared_ptr<SdkManualClock> m_clock = std::make_shared<SdkManualClock>(1000.0);
};

TEST_F(SdkRunLoopClock, TimersFireWhenDueAndRepeatingOnesCollapseMissedFires)
{
    SdkRunLoop loop;
    int once = 0, repeat = 0;
    loop.AddTimer(2.0, false, [&] { ++once; });
    auto id = loop.AddTimer(1.0, true, [&] { ++repeat; });
    loop.RunDue();
    EXPECT_EQ(0, once + repeat);
    m_clock->Advance(1.0);
    loop.RunDue();
    EXPECT_EQ(1, repeat);
    // From 1001 to 1006 the repeating timer misses several fires but runs once, taking repeat from
    // 1 to 2. The next step, to 1007, makes it 3, so nothing is caught up later.
    m_clock->Advance(5.0);
    loop.RunDue();
    EXPECT_EQ(1, once);
    EXPECT_EQ(2, repeat);
    m_clock->Advance(1.0);
    loop.RunDue();
    EXPECT_EQ(3, repeat);
    loop.CancelTimer(id);
    m_clock->Advance(10.0);
    loop.RunDue();
    EXPECT_EQ(3, repeat);
    EXPECT_EQ(1, once);
}

TEST_F(SdkRunLoopClock, PostedCallsRunBeforeTimersAndMayAddMore)
{
    SdkRunLoop loop;
    std::vector<int> order;
    loop.AddTimer(0.0, false, [&] { order.push_back(2); });
    loop.Post([&] {
        order.push_back(1);
        loop.Post([&] { order.push_back(3); });
    });
    // A call posted during a pass waits for the next one, so this RunDue counts 2 and the
    // following one 1.
    EXPECT_EQ(2, loop.RunDue());
    EXPECT_EQ(1, loop.RunDue());
    EXPECT_EQ((std::vector<int>{1, 2, 3}), order);
}

TEST_F(SdkRunLoopClock, WorkerLoopSettlesOnEachClockStep)
{
    SdkRunLoop loop;
    std::atomic<int> ticks{0};
    loop.AddTimer(1.0, true, [&] { ++ticks; });
    std::atomic<bool> started{false};
    loop.Post([&] { started = true; });
    std::thread worker([&] { loop.Run(); });
    // Shows that Run is handling calls before the clock first moves.
    while (!started)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (int i = 1; i <= 5; ++i) {
        m_clock->Advance(1.0);
        // SettleAll waits for the loop to finish the step, so ticks can be compared without
        // sleeping.
        ASSERT_TRUE(SdkRunLoop::SettleAll(m_clock->Now()));
        EXPECT_EQ(i, ticks.load());
    }
    loop.Stop();
    worker.join();
}

TEST(SdkOperationQueue, RunsAtMostWidthAtOnceAndHigherPriorityFirst)
{
    SdkOperationQueue queue(2);
    std::atomic<int> running{0}, most{0};
    std::mutex lock;
    std::vector<int> started;
    // Each operation waits for its own release, so the test frees one worker
    // at a time and the order in which waiting operations start is the
    // queue's, never the two workers' race.
    std::atomic<bool> released[5] = {};
    auto startedCount = [&] {
        std::lock_guard<std::mutex> guard(lock);
        return started.size();
    };
    auto waitFor = [](const std::function<bool()>& done) {
        while (!done())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    auto op = [&](int id) {
        return [&, id] {
            {
                std::lock_guard<std::mutex> guard(lock);
                started.push_back(id);
            }
            int now = ++running;
            int seen = most.load();
            // A failed exchange reloads seen, so the loop ends once most holds at least now.
            while (now > seen && !most.compare_exchange_weak(seen, now)) {}
            while (!released[id])
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            --running;
        };
    };
    queue.AddOperation(op(1));
    queue.AddOperation(op(2));
    waitFor([&] { return queue.OperationCount() == 2 && running == 2; });
    // Both workers are busy, so 3 and 4 have to wait. Freeing one worker must start 4, which was
    // added later but has priority 4 against 0.
    queue.AddOperation(op(3), 0);
    queue.AddOperation(op(4), 4);
    released[1] = true;
    waitFor([&] { return startedCount() == 3; });
    released[2] = true;
    waitFor([&] { return startedCount() == 4; });
    released[3] = released[4] = true;
    queue.WaitUntilAllOperationsAreFinished();
    EXPECT_EQ(2, most.load());
    ASSERT_EQ(4u, started.size());
    EXPECT_EQ(4, started[2]);
    EXPECT_EQ(3, started[3]);
}

} // namespace
