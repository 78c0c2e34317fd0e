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
    if (state.key == window)
        state.key = nullptr;
}

} // namespace VarnholtApplication
