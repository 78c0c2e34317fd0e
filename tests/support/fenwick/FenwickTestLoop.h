#pragma once

#include "SdkClock.h"
#include "SdkRunLoop.h"

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

// Turns the SDK run loop until the condition holds or a real-time limit
// passes (sockets need real time); true when the condition held.
inline bool RunLoopUntil(SdkRunLoop& loop, const std::function<bool()>& done, double limitSeconds = 10.0)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        loop.RunDue();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Turns the loop for a while, for checking that nothing more happens.
inline void RunLoopFor(SdkRunLoop& loop, double seconds)
{
    RunLoopUntil(
        loop, [] { return false; }, seconds);
}

// Installs a manual shared clock for its own life: the SDKs' time stands
// still unless the test steps it.
class FenwickTestClock
{
public:
    FenwickTestClock() : m_clock(std::make_shared<SdkManualClock>(1700000000.0)) { SdkClock::SetShared(m_clock); }
    ~FenwickTestClock() { SdkClock::SetShared(nullptr); }
    FenwickTestClock(const FenwickTestClock&) = delete;
    FenwickTestClock& operator=(const FenwickTestClock&) = delete;

    double Now() const { return m_clock->Now(); }
    void Advance(double seconds) { m_clock->Advance(seconds); }

private:
    std::shared_ptr<SdkManualClock> m_clock;
};
