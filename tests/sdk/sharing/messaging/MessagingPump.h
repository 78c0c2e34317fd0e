#pragma once

#include "SdkRunLoop.h"

#include <chrono>
#include <functional>
#include <thread>

// Drives the main run loop, as the game's frame does, until `done` holds or
// `timeoutMs` of real time have passed. True when `done` held.
inline bool PumpMainUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        SdkRunLoop::Main().RunDue();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Pumps for a while without a goal: what arrives in that time is what a
// late callback would be.
inline void PumpMainFor(int ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < deadline) {
        SdkRunLoop::Main().RunDue();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
