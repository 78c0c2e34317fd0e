#pragma once

#include <functional>

// Work that runs on other threads (HTTP callbacks, texture streaming, SDK
// queues) hands its results to the main thread through this queue. Any thread
// may Post; the frame driver drains the queue once per frame on the main
// thread, before the game's update, so GL, textures and the GUI are only
// ever touched there.
//
// A task posted while the queue is being drained runs at the next drain, so
// a task that posts itself again cannot starve the frame.
class v3oMainThreadQueue
{
public:
    typedef std::function<void()> Task;

    static void Post(Task task);
    // Runs every task posted before the call, in posting order; returns how
    // many ran.
    static int Drain();
    // Drops pending tasks without running them (engine shutdown, tests).
    static void Clear();
    static int Pending();
};
