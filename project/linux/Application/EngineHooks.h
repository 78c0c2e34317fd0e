#pragma once

// Fills the frame driver's hooks (v3oFrameWorkHooks) with the engine
// libraries this program links: the configuration, the renderer and the
// batcher's flush, audio, input, the keyboard bridge and the HTTP client's
// main-thread delivery. Hooks already filled are left alone, so a later
// subsystem may install its own first.
class EngineHooks
{
public:
    static void Install();
    // Releases what Install created for the shell (the keyboard bridge).
    static void Uninstall();
};
