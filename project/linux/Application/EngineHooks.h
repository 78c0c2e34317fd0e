#pragma once

#include "NP2DSCanvas.h"

// Fills the frame driver's hooks (v3oFrameWorkHooks) with the engine
// libraries this program links: the configuration, the renderer, the sprite
// library's frame (its canvas of the mode given), audio, input, the keyboard
// bridge and the HTTP client's main-thread delivery. Hooks already filled
// are left alone, so a later subsystem may install its own first.
class EngineHooks
{
public:
    // The canvas mode of a window that keeps its frame between frames
    // (GLView::KeepsFrame) or not; off when LUMORA_CANVAS=0 (every frame
    // drawn whole straight to the window, as a search for a drawing fault
    // may want).
    static NP2DSCanvas::Mode CanvasMode(bool windowKeepsFrame);

    static void Install(NP2DSCanvas::Mode canvas = CanvasMode(false));
    // Releases what Install created for the shell (the keyboard bridge).
    static void Uninstall();
};
