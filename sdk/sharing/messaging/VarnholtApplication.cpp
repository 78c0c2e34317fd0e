/*
 * Holds the screen, window list, key window and active observers in one function-local state that
 * every function reaches through Current(). Windows are kept as plain pointers and are not owned,
 * so each must be taken out with removeWindow before it is destroyed. Observers are held as copies
 * under an id until they are removed.
 */
#include "VarnholtApplication.h"

#include <algorithm>

namespace VarnholtApplication {

namespace {

constexpr VarnholtRect kDefaultBounds{0, 0, 320, 480};

struct State
{
    VarnholtRect bounds = kDefaultBounds;
    std::vector<VarnholtWindow*> windows;
    VarnholtWindow* key = nullptr;
    bool multitasking = true;
    std::vector<std::pair<ActiveObserverId, std::function<void()>>> activeObservers;
    ActiveObserverId lastObserver = 0;
};

State& Current()
{
    static State state;
    return state;
}

} // namespace

VarnholtRect screenBounds()
{
    return Current().bounds;
}

void setScreenBounds(const VarnholtRect& bounds)
{
    Current().bounds = bounds;
}

const std::vector<VarnholtWindow*>& windows()
{
    return Current().windows;
}

VarnholtWindow* keyWindow()
{
    return Current().key;
}

void setKeyWindow(VarnholtWindow* window)
{
    Current().key = window;
}

bool isMultitaskingSupported()
{
    return Current().multitasking;
}

void setMultitaskingSupported(bool supported)
{
    Current().multitasking = supported;
}

ActiveObserverId addDidBecomeActiveObserver(std::function<void()> observer)
{
    State& state = Current();
    // Ids count up from 1, so the first observer does not get 0, the counter's starting value.
    state.activeObservers.emplace_back(++state.lastObserver, std::move(observer));
    return state.lastObserver;
}

void removeDidBecomeActiveObserver(ActiveObserverId id)
{
    auto& observers = Current().activeObservers;
    observers.erase(std::remove_if(observers.begin(), observers.end(), [id](const auto& o) { return o.first == id; }),
                    observers.end());
}

void postDidBecomeActive()
{
    // The ids are collected first because observers may add or remove entries while running, which
    // would invalidate iterators into the list. One added during the run is not called until the
    // next post.
    std::vector<ActiveObserverId> ids;
    for (const auto& observer : Current().activeObservers)
        ids.push_back(observer.first);
    for (ActiveObserverId id : ids) {
        // Skips an observer removed by an earlier one.
        auto& observers = Current().activeObservers;
        auto it = std::find_if(observers.begin(), observers.end(), [id](const auto& o) { return o.first == id; });
        if (it == observers.end())
            continue;
        // Calling a copy keeps the function alive even if the observer removes itself or the list
        // reallocates during the call.
        std::function<void()> call = it->second;
        call();
    }
}

void Reset()
{
    Current().bounds = kDefaultBounds;
    Current().multitasking = true;
}

void addWindow(VarnholtWindow* window)
{
    Current().windows.push_back(window);
}

void removeWindow(VarnholtWindow* window)
{
    State& state = Current();
    state.windows.erase(std::remove(state.windows.begin(), state.windows.end(), window), state.windows.end());
    // Clearing the key window here keeps keyWindow() from returning a pointer to a window that is
    // gone.
    if (state.key == window)
        state.key = nullptr;
}

} // namespace VarnholtApplication
