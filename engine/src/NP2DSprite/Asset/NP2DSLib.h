#pragma once

#include <vector>

#include "NP2DSCanvas.h"
#include "NPRect.h"

// Start and stop of the 2D sprite library: the drawing utilities, the
// batcher, the frame canvas, the asset file managers and the texture cache,
// and the resource catalogue "2DSResource.meta" that fills the managers'
// tables; and the frame's start and end around what the game draws.
class NP2DSLib
{
public:
    static constexpr const char* kCatalogue = "2DSResource.meta";

    // Called by the frame driver after the renderer. The canvas (of the
    // mode the window allows; none when off) lives until ShutDown.
    static void Init(NP2DSCanvas::Mode canvas = NP2DSCanvas::Mode::kOff);
    static void ShutDown();
    // The frame canvas; null when its mode is off or the library stopped.
    static NP2DSCanvas* GetCanvas();

    // A frame, after the renderer's state was reset and before anything is
    // drawn: drawn through the canvas when `toWindow` (not into a
    // post-processing pass's target of its own).
    static void BeginFrame(bool toWindow);
    // In place of the batcher's last flush: draws what the batcher holds and
    // the held clear.
    static void EndFrame();
    // After EndFrame, before the window shows the frame: the window's
    // rectangles (rows from the top) that changed since it last showed one
    // (NP2DSCanvas::WindowChanged); without a canvas, the whole window of
    // the render resolution.
    static std::vector<NPRect> WindowChanged();
    // The asset file managers, the texture cache and the catalogue's tables
    // alone, without the renderer: for tools and checks that only read and
    // write asset references.
    static void InitTables();
    static void ShutDownTables();
    // Loads the image files named by the engine's art-font list.
    static void InitArtFont();
};
