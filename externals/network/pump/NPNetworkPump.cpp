/*
 * Keeps one hook id, the last frame's time and the offline question as file-wide state, which
 * Attach and Detach set and RunFrame uses to time each step.
 */
#include "NPNetworkPump.h"

#include "NPSocketManager.h"
#include "v3oPerFrameHooks.h"

#include <chrono>
#include <utility>

namespace {

int g_hookId = 0;
bool g_hasLast = false;
std::chrono::steady_clock::time_point g_last;
NPNetworkPump::OfflineQuestion g_isOffline;

} // namespace

void NPNetworkPump::Attach(OfflineQuestion isOffline)
{
    g_isOffline = std::move(isOffline);
    // Id 0 stands for not attached, so a second call adds no second hook.
    if (g_hookId == 0)
        g_hookId = v3oPerFrameHooks::Add("network", &NPNetworkPump::RunFrame);
}

void NPNetworkPump::Detach()
{
    if (g_hookId != 0)
        v3oPerFrameHooks::Remove(g_hookId);
    g_hookId = 0;
    // Makes the first frame after a new Attach report 0 seconds, not the whole detached gap.
    g_hasLast = false;
    g_isOffline = nullptr;
}

bool NPNetworkPump::IsAttached()
{
    return g_hookId != 0;
}

void NPNetworkPump::RunFrame()
{
    // The frame time is measured here: per-frame hooks get no argument.
    auto now = std::chrono::steady_clock::now();
    float frameTime = g_hasLast ? std::chrono::duration<float>(now - g_last).count() : 0.0f;
    // Stored before the offline check, so after 10 s offline the next pumped step gets one frame's
    // time, not 10 s.
    g_last = now;
    g_hasLast = true;
    if (g_isOffline && g_isOffline())
        return;
    NPSocketManager::Update(frameTime);
}
