#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

// The SDKs' stand-in for the phone's main run loop: one-shot timers, calls
// posted from any thread, and pollers (sockets) that run on every turn. The
// host calls RunOnce once per frame on the main thread; everything the loop
// runs runs there.
//
// Two clocks, both injectable so that tests step time instead of sleeping:
// a monotonic one that drives timers and time-outs, and the wall clock
// (seconds since 1970) that the SDKs put on the wire.
class SdkRunLoop
{
public:
    using Clock = std::function<double()>;
    using Id = uint64_t;

    // Empty clocks stand for the system's steady clock and wall clock.
    explicit SdkRunLoop(Clock monotonic = {}, Clock wall = {});
    SdkRunLoop(const SdkRunLoop&) = delete;
    SdkRunLoop& operator=(const SdkRunLoop&) = delete;

    double Now() const;
    double WallNow() const;

    // Runs fn once, on the first turn at or after Now() + delaySeconds.
    Id AddTimer(double delaySeconds, std::function<void()> fn);
    // Forgetting a timer that has run or was cancelled does nothing.
    void CancelTimer(Id id);
    bool HasTimer(Id id) const;

    // Thread-safe; the call runs on the next turn, in posting order.
    void Post(std::function<void()> fn);

    Id AddPoller(std::function<void()> fn);
    void RemovePoller(Id id);

    // Pollers, then due timers (earliest first), then posted calls. Any of
    // them may add or remove others; a poller removed during the turn does
    // not run later in it.
    void RunOnce();

private:
    struct Timer
    {
        double due;
        std::function<void()> fn;
    };

    Clock m_monotonic;
    Clock m_wall;
    Id m_nextId = 1;
    std::map<Id, Timer> m_timers;
    std::map<Id, std::function<void()>> m_pollers;
    mutable std::mutex m_postLock;
    std::vector<std::function<void()>> m_posted;
};
