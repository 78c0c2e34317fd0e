#pragma once

#include <functional>
#include <utility>

#include "SdkRunLoop.h"
#include "StoreMainLoop.h"

// The store stand-in's main loop as the SDKs' main-thread run loop, which
// the host drives once per frame.
class SdkStoreMainLoop : public StoreMainLoop
{
public:
    void Post(std::function<void()> call) override { SdkRunLoop::Main().Post(std::move(call)); }
    TimerId AddTimer(double seconds, std::function<void()> fire) override
    {
        return SdkRunLoop::Main().AddTimer(seconds, false, std::move(fire));
    }
    void CancelTimer(TimerId id) override { SdkRunLoop::Main().CancelTimer(id); }

    // Installs one loop for the process's life.
    static void InstallForProcess()
    {
        static SdkStoreMainLoop loop;
        StoreMainLoop::Install(&loop);
    }
};
