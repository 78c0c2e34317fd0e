#pragma once

#include <functional>

// Pumps the socket manager from the frame driver's per-frame hooks, once
// per frame, except while the offline question given to Attach answers
// true. It stands in for the game's after-AI hook until that hook exists;
// the game then calls NPSocketManager::Update itself and does not attach this.
class NPNetworkPump
{
public:
    // Asked once per frame before pumping; an empty question means online.
    typedef std::function<bool()> OfflineQuestion;

    // Registers the hook and keeps the question; a second call only replaces
    // the question.
    static void Attach(OfflineQuestion isOffline);
    static void Detach();
    static bool IsAttached();
    // One pump step: what the hook runs each frame.
    static void RunFrame();
};
