#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "NP2DSDamage.h"
#include "NPRect.h"

class NP2DSRenderStep;

// The frame redrawn only where it changed. On a software renderer the
// pixels shaded are most of a frame's cost, and on most screens most of the
// picture (a page's backdrop and panels; on the board screens the backdrop,
// the settled tiles, the head-up frame) stays as it was.
//
// What changed is found in the batcher, where every 2D primitive of every
// screen passes, rather than in the scene graph: the primitives of the
// frame's last flush are compared with the last frame's (NP2DSDamage), and
// the flush and the frame's held clear are scissored to the window
// rectangles of what differs, each redrawn by a pass of its own with the
// flush's draw calls that may light it, each whole (NP2DSDrawOrder,
// NP2DSRenderStep::BeginPasses). The comparison needs
// the whole frame in that one flush: a frame that draws before it (a
// rotated control flushes the batcher on its own, a full vertex table
// flushes early, anything drawing outside the batcher), a new view
// (projection, camera, viewport) and a frame whose changes cover most of
// the screen are drawn whole, so correctness never rests on the comparison
// alone.
//
// The frame is drawn into a buffer that holds the last one: in the window
// itself where the window system shows the window by copying a part of it
// to the screen, never swapping it for another (kKeptWindow), otherwise into
// a texture the viewport's size, copied whole to the window each frame
// (kTexture). One rule says what the canvas may vouch for: the buffer about
// to be drawn holds the canvas's last frame when that frame's primitives
// were all of it and nothing drew into the buffer since (into the window,
// where everything else draws; the texture is bound only inside the
// canvas's frames); then only the damage since that frame is redrawn. A
// buffer the canvas does not know (a first frame, a new size or context, a
// frame drawn without it, a draw into the window after its own) is drawn
// whole.
//
// The texture is drawn with the clip origin at the upper left: its rows
// then lie as the window system lays out the window's (top row first),
// every fragment gets the window coordinates, fill rule and interpolation
// it gets in the window (the same pixels to the last bit, texel ties and
// pixel-centre edges included), and showing it is a plain copy (a
// framebuffer blit). A context without OpenGL ES 3 and clip control draws
// every frame to the window as without a canvas.
//
// Main thread only; needs the context current from BeginFrame to the
// destructor.
class NP2DSCanvas
{
public:
    // Where the frame is kept: nowhere (every frame drawn whole straight to
    // the window), in a texture, or in the window itself.
    enum class Mode
    {
        kOff,
        kTexture,
        kKeptWindow,
    };

    // Frames since the canvas was made: drawn whole, drawn only where they
    // changed, left as they were.
    struct Stats
    {
        uint64_t whole = 0;
        uint64_t partial = 0;
        uint64_t unchanged = 0;
    };

    // A frame drawn whole off the window (WantWholePicture): its pixels as
    // 0xRRGGBB, top row first.
    struct Picture
    {
        int width = 0;
        int height = 0;
        std::vector<uint32_t> pixels;
    };

    // A frame whose changed rectangles cover more than this share of the
    // screen is drawn whole: scissoring saves nothing there.
    static constexpr float kWholeShare = 0.75f;
    // A frame with more changed primitives than this is drawn whole without
    // finishing the comparison.
    static constexpr size_t kMaxChanged = 600;
    // Changes far apart (a particle flying to the score, the clock's bar)
    // are redrawn in at most this many rectangles, each a pass of its own
    // that draws only the flush's calls that may light it.
    static constexpr size_t kMaxBoxes = 16;

    explicit NP2DSCanvas(Mode mode);
    ~NP2DSCanvas();
    NP2DSCanvas(const NP2DSCanvas&) = delete;
    NP2DSCanvas& operator=(const NP2DSCanvas&) = delete;

    Mode GetMode() const { return m_mode; }

    // At the start of a frame, before anything is drawn or cleared: makes
    // the buffer that holds the frame the one drawn to. False when the
    // frame goes to the window as without a canvas (the mode is off, the
    // viewport does not start at the window's corner, the context lacks
    // what a texture needs): the next one is then drawn whole.
    bool BeginFrame();
    // In place of the batcher's last flush of a frame: flushes the batcher
    // and the held clear, into the canvas's buffer where the frame changed
    // when BeginFrame accepted the frame, and shows a texture in the window
    // (framebuffer 0, left bound).
    void EndFrame(NP2DSRenderStep& step);
    // The next frame is drawn whole.
    void Invalidate() { m_bPreviousKnown = false; }

    // After the frame, before the window system shows it: the window's
    // rectangles (rows from the top) whose pixels changed since the last
    // frame shown, none when nothing did. The whole window unless the frame
    // was drawn into a kept window by the canvas and nothing drew after it.
    std::vector<NPRect> WindowChanged() const;

    // The next frame that the canvas's comparison sees whole (every
    // primitive in the last flush) is also drawn whole off the window, as
    // it would be drawn straight to the window, for a check of what the
    // window shows.
    void WantWholePicture() { m_bWholeWanted = true; }
    // That frame's picture, once drawn: null before, and after the next
    // BeginFrame.
    const Picture* GetWholePicture() const { return m_bWholeDrawn ? &m_whole : nullptr; }
    // Whether a side of a primitive of the last frame passes within a hair
    // of the centre of window pixel (x, y) (rows from the top), so that
    // the renderer lights the pixel or not by its road (NP2DSDamage::
    // View::Tied): the window and the whole picture may then differ there.
    bool TiedAt(int x, int y) const;

    const Stats& GetStats() const { return m_stats; }
    // The rectangles the last frame redrew (rows from the top): the whole
    // window when it was drawn whole, none when nothing changed.
    const std::vector<NPRect>& GetLastRedrawn() const { return m_redrawn; }

private:
    // Makes the texture and its framebuffer object for a viewport of w x h;
    // false (and nothing kept) when OpenGL refuses it.
    bool Make(int width, int height);
    // Deletes the OpenGL objects, or forgets them when they belonged to a
    // context no longer current.
    void Release(bool deleteObjects);
    // The rectangles to redraw for the changed ones; false when the frame
    // is to be drawn whole.
    bool Boxes(const std::vector<NPRect>& changed, std::vector<NPRect>& boxes) const;
    // Draws the held frame again inside each of the boxes (two or more).
    void RedrawBoxes(NP2DSRenderStep& step, const std::vector<NPRect>& boxes);
    // Scissors to a window rectangle, in the buffer drawn to.
    void Scissor(const NPRect& box) const;
    // Draws the frame's primitives whole into a framebuffer of its own and
    // reads it back (m_whole).
    void DrawWholePicture(NP2DSRenderStep& step);
    // Copies the texture to the window.
    void Present();
    // Finds the OpenGL ES 3 and clip-control entry points.
    void FindEntryPoints();

    Mode m_mode;
    uint32_t m_uiFramebuffer = 0;
    uint32_t m_uiTexture = 0;
    uint32_t m_uiDepth = 0;
    uint32_t m_uiGeneration = 0; // the render-state cache's when the objects were made
    // Entry points, null when the context lacks them.
    void (*m_pClipControl)(uint32_t origin, uint32_t depth) = nullptr;
    void (*m_pBlit)(int, int, int, int, int, int, int, int, uint32_t, uint32_t) = nullptr;
    bool m_bBroken = false; // OpenGL refused the texture on this context
    bool m_bFrameOpen = false;
    uint64_t m_ulDrawsAtBegin = 0;
    // The view and the viewport's size of the last frame begun.
    NP2DSDamage::View m_view;
    // m_previous holds what the buffer drawn to held when the last frame
    // of the canvas ended, at draw count m_ulDrawsAtEnd.
    bool m_bPreviousKnown = false;
    uint64_t m_ulDrawsAtEnd = 0;
    std::vector<NP2DSDamage::Prim> m_previous;
    std::vector<NP2DSDamage::Prim> m_current;
    // The last frame ended through the canvas, and what it redrew.
    bool m_bLastFrameOurs = false;
    std::vector<NPRect> m_redrawn;
    Stats m_stats;
    // The whole picture asked for and drawn, with its framebuffer.
    bool m_bWholeWanted = false;
    bool m_bWholeDrawn = false;
    Picture m_whole;
    uint32_t m_uiWholeFramebuffer = 0;
    uint32_t m_uiWholeTexture = 0;
};
