#pragma once

#include <cstdint>
#include <functional>

// The main-thread loop the store stand-in answers on, as a platform store
// calls its observers on the application's main run loop. The store owns
// no loop: the host installs its own. Posted calls and timers run on the
// main thread at a later pass of the loop, never inside the call that made
// them.
class StoreMainLoop
{
public:
    using TimerId = uint64_t;

    virtual ~StoreMainLoop() = default;
    virtual void Post(std::function<void()> call) = 0;
    // Fires once, `seconds` from now. 0 is no timer.
    virtual TimerId AddTimer(double seconds, std::function<void()> fire) = 0;
    virtual void CancelTimer(TimerId id) = 0;

    // Not owned: the loop outlives every store object. Null uninstalls.
    static void Install(StoreMainLoop* loop);
    // The installed loop. Without one, posts and timers are dropped and
    // logged as errors: the store has no thread of its own to run them on.
    static StoreMainLoop& Get();
};
