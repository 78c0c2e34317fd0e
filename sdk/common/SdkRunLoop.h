#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

// Something a run loop polls on every pass: a network transfer delivering
// its events on the loop's thread.
class SdkRunLoopSource
{
public:
    virtual ~SdkRunLoopSource() = default;
    // Delivers whatever has happened since the last pass.
    virtual void Pump() = 0;
    // Blocks up to maxMs for news.
    virtual void Wait(int maxMs) = 0;
};

// A small run loop: timers on the shared clock (SdkClock), posted calls and
// polled sources. The main thread's loop is a stand-in the host drives once
// per frame with RunDue(); worker threads block in Run() until Stop().
// Callbacks run on the loop's thread, never under its lock.
class SdkRunLoop
{
public:
    using TimerId = uint64_t;

    SdkRunLoop();
    ~SdkRunLoop();
    SdkRunLoop(const SdkRunLoop&) = delete;
    SdkRunLoop& operator=(const SdkRunLoop&) = delete;

    // The process-wide main-thread loop; ResetMain() drops its timers and
    // calls (tests).
    static SdkRunLoop& Main();
    static void ResetMain();
    // The loop running on this thread (inside Run() or RunDue()), or null.
    static SdkRunLoop* Current();

    // Fires `interval` seconds from now; a repeating timer fires again one
    // interval after each due time, at most once per pass (missed fires
    // collapse into one).
    TimerId AddTimer(double interval, bool repeats, std::function<void()> fire);
    void CancelTimer(TimerId id);
    bool HasTimer(TimerId id) const;
    void Post(std::function<void()> call);

    // Runs the posted calls, then the timers due now. Returns how many ran.
    int RunDue();
    void Run();
    void Stop();
    bool IsStopped() const;

    // Sources are not owned; a source removes itself before it goes away.
    void AddSource(SdkRunLoopSource* source);
    void RemoveSource(SdkRunLoopSource* source);

    // Tests with a manual clock: waits until every loop inside Run() has
    // finished a pass that saw the clock at `now` or later (or has stopped).
    // False when that takes longer than timeoutMs of real time.
    static bool SettleAll(double now, int timeoutMs = 10000);

private:
    struct Timer
    {
        double due = 0;
        double interval = 0;
        bool repeats = false;
        std::function<void()> fire;
    };

    int Pass();

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::map<TimerId, Timer> m_timers;
    std::vector<std::function<void()>> m_posted;
    std::vector<SdkRunLoopSource*> m_sources;
    TimerId m_nextId = 1;
    bool m_stopped = false;
    double m_lastPass = -1;
};
