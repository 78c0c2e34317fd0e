#pragma once

#include <memory>
#include <mutex>

// The time the SDKs read for their timers, time-outs and stamps, in seconds
// since 1970. One process-wide clock, the system's unless a test installs
// one it drives itself.
class SdkClock
{
public:
    virtual ~SdkClock() = default;
    virtual double Now() const = 0;

    static std::shared_ptr<SdkClock> Shared();
    // nullptr puts the system clock back.
    static void SetShared(std::shared_ptr<SdkClock> clock);
    static double SharedNow() { return Shared()->Now(); }
};

class SdkSystemClock : public SdkClock
{
public:
    double Now() const override;
};

// A clock that moves only when told to.
class SdkManualClock : public SdkClock
{
public:
    explicit SdkManualClock(double start = 1.7e9) : m_now(start) {}
    double Now() const override;
    void Advance(double seconds);
    void Set(double now);

private:
    mutable std::mutex m_lock;
    double m_now;
};
