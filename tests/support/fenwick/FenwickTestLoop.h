#pragma once

#include "SdkRunLoop.h"

#include <chrono>
#include <functional>
#include <thread>

// Turns the SDK run loop until the condition holds or a real-time limit
// passes (sockets need real time); true when the condition held.
inline bool RunLoopUntil(SdkRunLoop& loop, const std::function<bool()>& done, double limitSeconds = 10.0)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        loop.RunOnce();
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

// A wall clock that tests set and step.
struct FenwickTestWallClock
{
    double now = 1700000000.0;
    SdkRunLoop::Clock Clock()
    {
        return [this] { return now; };
    }
};
