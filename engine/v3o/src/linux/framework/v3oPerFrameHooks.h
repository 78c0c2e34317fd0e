#pragma once

#include <functional>
#include <string>

// Per-frame work of the engine's lower subsystems, run by the frame driver's
// update once per frame after the main-thread queue has been drained and
// before the game's update: the network socket pump, the completion step of
// texture streaming, and the like. Hooks run in the order they were added.
// A hook may add or remove hooks while running; the change takes effect at
// the next frame. Main thread only.
class v3oPerFrameHooks
{
public:
    typedef std::function<void()> Hook;

    // Returns an id for Remove (never 0).
    static int Add(const std::string& name, Hook hook);
    static void Remove(int id);
    static void RunAll();
    static void Clear();
    static int Count();
};
