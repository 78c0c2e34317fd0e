#include "NPNetworkPump.h"

#include "NPSocketManager.h"
#include "PairlinkConfig.h"
#include "v3oPerFrameHooks.h"

#include <chrono>

namespace {

int g_hookId = 0;
bool g_hasLast = false;
std::chrono::steady_clock::time_point g_last;

bool IsOffline()
{
    Lumora::PairlinkConfig* config = Lumora::PairlinkConfig::self;
    return config != nullptr && config->IsOffline();
}

} // namespace

void NPNetworkPump::Attach()
{
    if (g_hookId == 0)
        g_hookId = v3oPerFrameHooks::Add("network", &NPNetworkPump::RunFrame);
}

void NPNetworkPump::Detach()
{
    if (g_hookId != 0)
        v3oPerFrameHooks::Remove(g_hookId);
    g_hookId = 0;
    g_hasLast = false;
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
    g_last = now;
    g_hasLast = true;
    if (IsOffline())
        return;
    NPSocketManager::Update(frameTime);
}
