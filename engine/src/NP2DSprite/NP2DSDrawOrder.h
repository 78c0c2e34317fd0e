#pragma once

#include <cstdint>
#include <vector>

#include "NP2DSRenderStep.h"
#include "NPRect.h"

// The batcher's drawing decisions, as pure functions over the primitives it
// holds (NP2DSRenderStep's packs, each element a pointer to its vertices in
// the batcher's vertex table, which holds them in submission order) and
// over plain values of the view: which held primitives an opaque quad
// hides, which packs need the depth test, which linearly filtered packs may
// sample nearest, the order of an untested flush, what a canvas's pass
// draws. Whatever they decide, the pixels are those of every primitive
// drawn in submission order. NP2DSRenderStep asks OpenGL and the renderer
// for the values and draws what these decide.
class NP2DSDrawOrder
{
public:
    using Vertex = NP2DSRenderPool::Vertex;
    using Pack = NP2DSRenderStep::Pack;
    using Held = NP2DSRenderStep::Held;

    // The screen the camera looks at: the render resolution in pixels and
    // the camera's position (the screen's top-left corner in vertex
    // coordinates).
    struct Screen
    {
        float width = 0.0f;
        float height = 0.0f;
        float eyeX = 0.0f;
        float eyeY = 0.0f;
    };

    // The vertices of a primitive of the kind: 2 a line, 4 a quad, 3 a
    // triangle.
    static uint32_t VerticesOf(uint32_t kind)
    {
        return kind == NP2DSRenderStep::kLine ? 2 : (kind == NP2DSRenderStep::kRect ? 4 : 3);
    }

    // --- covered primitives -------------------------------------------------

    // Whether a quad (corners top-left, bottom-right, bottom-left, top-right)
    // is axis-aligned.
    static bool AxisAligned(const Vertex* quad);
    // Whether a quad, when axis-aligned, is large enough for a look through
    // what is held under it (at least 1/kCoverScanShare of the screen):
    // looking costs more than drawing a small quad over it saves.
    static bool WorthALook(const Vertex* quad, const Screen& screen);
    // Whether an axis-aligned quad covers the whole screen.
    static bool CoversScreen(const Vertex* quad, const Screen& screen);
    // Whether every vertex of a primitive lies inside the rectangle (edges
    // included): a triangle or quad so placed lights only pixels the
    // rectangle lights too. Lines are never inside (their pixels may lie
    // outside their end points' box).
    static bool Inside(const Vertex* v, uint32_t kind, float left, float top, float right, float bottom);
    // Drops from the packs (keeping the order of the rest) the triangles
    // and quads inside the axis-aligned quad; how many were dropped.
    static uint32_t DropInside(const Vertex* quad, Pack* packs, uint16_t count);

    // --- the held clear -----------------------------------------------------

    // The unblended axis-aligned quad of the largest area among those worth
    // a look; null when none.
    static const Vertex* LargestOpaqueQuad(const Pack* naPacks, uint16_t naCount, const Screen& screen);
    // The screen's pixels (rows from the top) whose centres lie inside the
    // quad by a sixteenth of a pixel, whatever the rounding on the way to
    // the screen; empty when none.
    static NPRect Covered(const Vertex* quad, const Screen& screen);

    // --- depth ---------------------------------------------------------------

    // A primitive's screen box: a triangle lights only pixels whose centres
    // lie inside it, so two boxes that merely touch share no pixel; a line
    // may light pixels beside its end points' box, widened by a pixel.
    struct Box
    {
        float left, top, right, bottom;

        bool Overlaps(const Box& o) const
        {
            return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
        }
    };
    static Box BoxOf(const Vertex* v, uint32_t kind);
    // How many blended packs, from the first, hold only primitives submitted
    // before every unblended one: those are drawn first, in order, untested.
    static uint16_t CountLeadHAPacks(const Pack* naPacks, uint16_t naCount, const Pack* haPacks, uint16_t haCount);
    // Which packs need the depth test when drawn as the flush orders them
    // (the first `leadHA` blended packs, the unblended packs, the other
    // blended ones): those holding a primitive that would be drawn over a
    // later one it overlaps, or under an earlier one (whose depth must then
    // hide it). Fills naDepth and haDepth (one flag a pack); every pack
    // needs it when the look would take more than `maxChecks` box
    // comparisons. True when some pack needs it.
    static bool MarkDepthPacks(const Pack* naPacks, uint16_t naCount, const Pack* haPacks, uint16_t haCount,
                               uint16_t leadHA, uint32_t maxChecks, bool* naDepth, bool* haDepth);
    // Whether a primitive of `kind` at `v` overlaps a primitive of the
    // blended packs from `leadHA` on; false too when the look would take
    // more than `maxChecks` comparisons.
    static bool OverlapsBlended(const Vertex* v, uint32_t kind, const Pack* haPacks, uint16_t haCount,
                                uint16_t leadHA, uint32_t maxChecks);

    // --- nearest filtering -----------------------------------------------------

    // Whether the axis-aligned quad shows its texture one texel per pixel,
    // unmirrored, with its corners on whole pixels and whole texels: then
    // every pixel centre samples a texel centre, where linear filtering
    // gives the texel itself, as nearest filtering does.
    static bool TexelExact(const Vertex* quad, float texW, float texH);
    // Whether the screen's pixels are the resolution's, one for one, at a
    // whole-pixel camera position.
    static bool PixelExactView(int viewportW, int viewportH, const Screen& screen);

    // --- submission order ------------------------------------------------------

    // Every held primitive in submission order.
    static std::vector<Held> InOrder(const Pack* naPacks, uint16_t naCount, const Pack* haPacks, uint16_t haCount);
    // Consecutive primitives of one pack, drawn with one call.
    struct Run
    {
        uint16_t pack;
        uint16_t first;
        uint16_t count;
    };
    // The runs that draw the primitives of `held` (in submission order)
    // whose flag in `selected` is set (every one without), in that order.
    static std::vector<Run> Runs(const std::vector<Held>& held, const std::vector<bool>* selected);

    // --- the canvas's passes ----------------------------------------------------

    // Which of the flush's draw calls a pass inside `box` draws: those whose
    // lit rectangle (one a call, the box round its primitives') meets it.
    static void PassSelection(const std::vector<NPRect>& lit, const NPRect& box, std::vector<bool>& drawn);
};
