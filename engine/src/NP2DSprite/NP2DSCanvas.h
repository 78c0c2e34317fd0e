#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "NP2DSDamage.h"
#include "NPMatrix4x4.h"

class NP2DSRenderStep;

// The frame kept in a texture (a framebuffer object the viewport's size)
// from one frame to the next, redrawn only where it changed, and copied
// whole to the window each frame. On a software renderer the pixels shaded
// are most of a frame's cost, and on most screens most of the picture (a
// page's backdrop and panels; on the board screens the backdrop, the
// settled tiles, the head-up frame) stays as it was.
//
// What changed is found in the batcher, where every 2D primitive of every
// screen passes, rather than in the scene graph: the primitives of the
// frame's flush are compared with the last frame's (NP2DSDamage), and the
// flush and the frame's held clear are scissored to the box of what
// differs; changes far apart, to a few boxes, each redrawn by a pass of its
// own over the held primitives that may light it. The comparison needs the
// whole frame in that one flush: a frame
// that draws before it (a rotated control flushes the batcher on its own,
// a full vertex table flushes early, anything drawing outside the
// batcher), a new view (projection, camera, viewport), a frame
// whose changes cover most of the screen, and the first frame on a new
// canvas are drawn whole, so correctness never rests on the comparison
// alone.
//
// The canvas is drawn with the clip origin at the upper left: its rows
// then lie as the window system lays out the window's (top row first),
// every fragment gets the window coordinates, fill rule and interpolation
// it gets in the window (the same pixels to the last bit, texel ties and
// pixel-centre edges included), and showing the canvas is a plain copy (a
// framebuffer blit). A context without OpenGL ES 3 and clip control draws
// every frame to the window as without a canvas.
//
// A window system that shows the window's framebuffer by copying a part of
// it to the screen, never swapping it for another, leaves in it what the
// last frame put there: told so (SetWindowKept), the canvas needs no
// texture. Each frame is drawn into the window itself, where it changed,
// and the window system shows only the boxes redrawn (TakeShown). What the
// canvas cannot vouch for (a first frame, a frame drawn without it, a draw
// into the window after its own) is drawn and shown whole.
//
// Main thread only; needs the context current from BeginFrame to the
// destructor.
class NP2DSCanvas
{
public:
    // The window rectangle a frame redrew, OpenGL's way (from the
    // bottom-left corner); 0 wide when nothing.
    struct Rect
    {
        int x = 0, y = 0, width = 0, height = 0;
    };

    // Frames since the canvas was made: drawn whole, drawn only where they
    // changed, left as they were.
    struct Stats
    {
        uint64_t whole = 0;
        uint64_t partial = 0;
        uint64_t unchanged = 0;
    };

    // A frame whose changed box covers more than this share of the screen
    // is drawn whole: scissoring saves nothing there.
    static constexpr float kWholeShare = 0.75f;
    // A frame with more changed primitives than this is drawn whole without
    // finishing the comparison.
    static constexpr size_t kMaxChanged = 600;
    // Changes far apart (a particle flying to the score, the clock's bar)
    // are redrawn in at most this many boxes, each a pass of its own that
    // draws only the primitives that may light it.
    static constexpr size_t kMaxBoxes = 16;

    NP2DSCanvas();
    ~NP2DSCanvas();
    NP2DSCanvas(const NP2DSCanvas&) = delete;
    NP2DSCanvas& operator=(const NP2DSCanvas&) = delete;

    // At the start of a frame, before anything is drawn or cleared: makes
    // the canvas the framebuffer drawn to (made, or made again at a new
    // viewport size or on a new context). False when it cannot (the
    // viewport does not start at the window's corner, the context lacks
    // what the canvas needs, a framebuffer object of the window's kind
    // cannot be made): the frame is then drawn to the
    // window as without a canvas, and the next one whole.
    bool BeginFrame();
    // In place of the batcher's last flush of a frame BeginFrame accepted:
    // flushes the batcher and the held clear into the canvas, scissored to
    // what changed when it may, and shows the canvas in the window
    // (framebuffer 0), which is left bound.
    void EndFrame(NP2DSRenderStep& step);
    // The next frame is drawn whole.
    void Invalidate() { m_bPreviousKnown = false; }
    // Whether the window's framebuffer keeps its pixels from one frame to
    // the next (false, the default, when it is swapped: then each frame is
    // copied to it whole).
    void SetWindowKept(bool kept);
    // After the frame, before the window system shows it: the boxes of the
    // window that changed since the last frame shown (none when nothing
    // did), true when the canvas vouches for the rest; false when the whole
    // window is to be shown (the frame was not drawn through the canvas,
    // or something drew into the window after it). Each frame is taken
    // once.
    bool TakeShown(std::vector<Rect>& boxes);

    const Stats& GetStats() const { return m_stats; }
    // The box round what the last frame redrew, and the boxes it redrew.
    const Rect& GetLastRedrawn() const { return m_lastRedrawn; }
    const std::vector<Rect>& GetLastRedrawnBoxes() const { return m_lastBoxes; }

private:
    // Makes the framebuffer object for a viewport of w x h; false (and
    // nothing kept) when OpenGL refuses it.
    bool Make(int width, int height);
    // Deletes the OpenGL objects, or forgets them when they belonged to a
    // context no longer current.
    void Release(bool deleteObjects);
    // The window rectangle a box of vertex coordinates may light; false
    // when the view is not a plain 2D one.
    bool ToWindow(const NP2DSDamage::Box& box, Rect& rect) const;
    // The window rectangles of the changed boxes, apart from one another;
    // false when the frame is to be drawn whole.
    bool WindowBoxes(const std::vector<NP2DSDamage::Box>& changed, std::vector<Rect>& boxes) const;
    // Draws the held frame again inside each of the boxes (two or more).
    void RedrawBoxes(NP2DSRenderStep& step, const std::vector<Rect>& boxes);
    // Scissors to a window box, in the framebuffer drawn to.
    void Scissor(const Rect& box) const;
    // Copies the canvas to the window.
    void Present();
    // Finds the OpenGL ES 3 and clip-control entry points.
    void FindEntryPoints();

    uint32_t m_uiFramebuffer = 0;
    uint32_t m_uiTexture = 0;
    uint32_t m_uiDepth = 0;
    int m_iWidth = 0;
    int m_iHeight = 0;
    uint32_t m_uiGeneration = 0; // the render-state cache's when the objects were made
    // Entry points, null when the context lacks them.
    void (*m_pClipControl)(uint32_t origin, uint32_t depth) = nullptr;
    void (*m_pBlit)(int, int, int, int, int, int, int, int, uint32_t, uint32_t) = nullptr;
    bool m_bBroken = false; // OpenGL refused the canvas on this context
    bool m_bFrameOpen = false;
    uint64_t m_ulDrawsAtBegin = 0;
    NPMatrix4x4 m_view;
    bool m_bPreviousKnown = false;
    std::vector<NP2DSDamage::Prim> m_previous;
    std::vector<NP2DSDamage::Prim> m_current;
    Stats m_stats;
    Rect m_lastRedrawn;
    std::vector<Rect> m_lastBoxes;
    // The window: kept from frame to frame (the frame drawn into it),
    // holding the canvas's last frame; a frame done and not yet taken, and
    // the draw count when it was done.
    bool m_bWindowKept = false;
    bool m_bWindowKnown = false;
    bool m_bShown = false;
    uint64_t m_ulDrawsAtShown = 0;
};
