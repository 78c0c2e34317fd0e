#pragma once

#include <vector>

#include "GLView.h"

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

    // Whether the window keeps its frame between frames (GLView::KeepsFrame):
    // the frame canvas then draws into it only where the frame changed.
    static void SetWindowKept(bool kept);
    // After a frame: the boxes to show, true when the frame canvas vouches
    // that the rest of the window holds the frame already; false when the
    // whole window is to be shown.
    static bool TakeShown(std::vector<GLView::Box>& boxes);
};
