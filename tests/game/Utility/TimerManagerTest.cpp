/*
 * Tests when timers fire and in what order, using owners that write name@frame into a shared log.
 * Each test schedules callbacks and compares the whole log, so a missing, extra or misplaced
 * firing shows. Timers hold plain pointers to their owners, which must therefore outlive them or
 * be removed first.
 */
#include "TimerManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Lumora::TimerManager;

namespace {

// An owner that logs its callbacks by name and frame.
struct Owner
{
    // The tests fill the first four fields by position, so their order must stay.
    TimerManager* manager = nullptr;
    std::vector<std::string>* log = nullptr;
    int frame = 0;
    std::string name;

    void Tick() { log->push_back(name + "@" + std::to_string(frame)); }
    Owner* victim = nullptr;
    void RemoveVictim()
    {
        Tick();
        manager->RemoveTimerForObject(victim);
    }
    void ScheduleAnother()
    {
        Tick();
        // Added while Update is firing timers, so even with a zero delay it must wait for the next
        // frame.
        manager->ScheduleNewTimer(0.0f, this, &Owner::Tick);
    }
};

// One frame as the game's after-AI hook runs it.
void Frame(TimerManager& manager, std::vector<Owner*> owners, int frame, float dt)
{
    for (Owner* o : owners)
        o->frame = frame;
    manager.Update(dt);
    manager.CleanExpiredTimers();
}

} // namespace

TEST(TimerManager, HalfSecondAtFifthsFiresInTheThirdUpdate)
{
    TimerManager manager;
    std::vector<std::string> log;
    Owner a{&manager, &log, 0, "a"};
    manager.ScheduleNewTimer(0.5f, &a, &Owner::Tick);
    // Elapsed time is 0.2, 0.4, then 0.6, the first value past 0.5; frame 4 shows that the timer
    // fires only once.
    for (int frame = 1; frame <= 4; ++frame)
        Frame(manager, {&a}, frame, 0.2f);
    EXPECT_EQ(log, (std::vector<std::string>{"a@3"}));
    EXPECT_EQ(manager.GetTimerCount(), 0u);
}

TEST(TimerManager, TimerScheduledFromACallbackFiresInTheNextFrame)
{
    TimerManager manager;
    std::vector<std::string> log;
    Owner a{&manager, &log, 0, "a"};
    manager.ScheduleNewTimer(0.0f, &a, &Owner::ScheduleAnother);
    Frame(manager, {&a}, 1, 0.016f);
    EXPECT_EQ(log, (std::vector<std::string>{"a@1"}));
    Frame(manager, {&a}, 2, 0.016f);
    EXPECT_EQ(log, (std::vector<std::string>{"a@1", "a@2"}));
}

TEST(TimerManager, SameDelayFiresInSchedulingOrderAfterOlderTimers)
{
    TimerManager manager;
    std::vector<std::string> log;
    Owner a{&manager, &log, 0, "a"}, b{&manager, &log, 0, "b"}, c{&manager, &log, 0, "c"};
    manager.ScheduleNewTimer(0.3f, &c, &Owner::Tick);
    Frame(manager, {&a, &b, &c}, 1, 0.1f);
    // One frame has passed, so c also has 0.2 left here and all three fall due together.
    manager.ScheduleNewTimer(0.2f, &a, &Owner::Tick);
    manager.ScheduleNewTimer(0.2f, &b, &Owner::Tick);
    Frame(manager, {&a, &b, &c}, 2, 0.1f);
    // The step of 0.11 brings the totals to 0.31 and 0.21, clear of float rounding at the exact
    // delay.
    Frame(manager, {&a, &b, &c}, 3, 0.11f);
    EXPECT_EQ(log, (std::vector<std::string>{"c@3", "a@3", "b@3"}));
}

TEST(TimerManager, RemoveTimerForObjectDropsLiveAndAddedTimersUnfired)
{
    TimerManager manager;
    std::vector<std::string> log;
    Owner a{&manager, &log, 0, "a"}, b{&manager, &log, 0, "b"};
    manager.ScheduleNewTimer(0.5f, &a, &Owner::Tick);
    Frame(manager, {&a, &b}, 1, 0.1f); // a's first timer is live now
    manager.ScheduleNewTimer(0.1f, &a, &Owner::Tick);
    manager.ScheduleNewTimer(0.1f, &b, &Owner::Tick);
    // a has one live timer and one only just added; both go, and b's is the one left to count.
    manager.RemoveTimerForObject(&a);
    EXPECT_EQ(manager.GetTimerCount(), 1u);
    manager.RemoveTimerForObject(&log); // owns nothing
    // Runs to 0.8 seconds, past the 0.5 delay of a's first timer, which would otherwise have
    // fired.
    for (int frame = 2; frame <= 8; ++frame)
        Frame(manager, {&a, &b}, frame, 0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"b@2"}));
}

TEST(TimerManager, RemovalFromACallbackCancelsWithoutFiring)
{
    TimerManager manager;
    std::vector<std::string> log;
    Owner a{&manager, &log, 0, "a"}, b{&manager, &log, 0, "b"};
    a.victim = &b;
    manager.ScheduleNewTimer(0.1f, &a, &Owner::RemoveVictim);
    manager.ScheduleNewTimer(0.1f, &b, &Owner::Tick);
    manager.ScheduleNewTimer(0.5f, &b, &Owner::Tick);
    // a fires first in frame 1 and removes both of b's timers, including the one due in that same
    // frame; six frames also pass the 0.5 delay.
    for (int frame = 1; frame <= 6; ++frame)
        Frame(manager, {&a, &b}, frame, 0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"a@1"}));
    EXPECT_EQ(manager.GetTimerCount(), 0u);
}

TEST(TimerManager, ManagerDestroysPendingTimersAndIsASingleton)
{
    TimerManager::Create();
    ASSERT_NE(TimerManager::self, nullptr);
    std::vector<std::string> log;
    Owner a{TimerManager::self, &log, 0, "a"};
    TimerManager::self->ScheduleNewTimer(1.0f, &a, &Owner::Tick);
    TimerManager::Destroy(); // no leak, nothing fired
    EXPECT_EQ(TimerManager::self, nullptr);
    EXPECT_TRUE(log.empty());
}
