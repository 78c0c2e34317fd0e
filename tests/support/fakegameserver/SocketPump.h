#pragma once

#include "NPSocketManager.h"

#include <chrono>
#include <functional>
#include <thread>

// Runs socket manager updates until done() holds or the time is up. Real
// sockets need real time; only the request layer's clock is ever faked.
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        NPSocketManager::Update(0.016f);
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
