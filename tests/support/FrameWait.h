#pragma once

#include <chrono>
#include <functional>
#include <thread>

// Runs frame() until done() holds; false when it never does. What comes
// over a real socket or from another thread takes real time, not frames:
// past `frames` frames each further frame comes after the frame's own
// `frameMs` of real time, so that the game's clock runs no faster than the
// wall's while it waits, and the wait ends without done() only once
// `budgetMs` of real time has passed as well. A busy machine makes such a
// wait longer, never wrong.
inline bool FramesUntilAnswered(const std::function<void()>& frame, const std::function<bool()>& done, int frames,
                                int frameMs, int budgetMs = 15000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(budgetMs);
    for (int i = 0;; ++i) {
        if (done())
            return true;
        if (i >= frames) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(frameMs));
        }
        frame();
    }
}
