#pragma once

// Pumps the socket manager from the frame driver's per-frame hooks, once
// per frame, except while the gameplay configuration's offline flag is set.
// It stands in for the game's after-AI hook until that hook exists; the
// game then calls NPSocketManager::Update itself and does not attach this.
class NPNetworkPump
{
public:
    // Registers the hook; a second call does nothing.
    static void Attach();
    static void Detach();
    static bool IsAttached();
    // One pump step: what the hook runs each frame.
    static void RunFrame();
};
