#pragma once

#include <cstdint>
#include <functional>

// What the write-behind front end takes from the SDK around it: the
// operation centre's general queue, the main run loop's posted calls and
// one-shot timers, and the strategy's table cap. The core fills it when the
// SDK starts; tests fill it with a driven clock and a queue they run by
// hand. An empty member falls back to the plain form noted beside it.
struct AnaLocalDataRecordHost
{
    using Call = std::function<void()>;
    using TimerId = uint64_t;

    // Runs the call on the operation centre (empty: at once, on the caller).
    std::function<void(Call)> runOperation;
    // Whether the caller is on the main thread (empty: always).
    std::function<bool()> isMainThread;
    // Runs the call on the main thread later, without waiting (empty: at once).
    std::function<void(Call)> postToMain;
    // Starts a one-shot main-loop timer of the given seconds; a non-zero id
    // (empty: no timer, records wait for a full queue or a flush).
    std::function<TimerId(double, Call)> scheduleTimer;
    // Stops a timer that has not fired.
    std::function<void(TimerId)> invalidateTimer;
    // The strategy's dbMaxSize: a batch is discarded when the table holds
    // this many rows (empty: the default 200).
    std::function<int()> dbMaxSize;
};
