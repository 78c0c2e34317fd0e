#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "NP2DSRenderPool.h"
#include "NPMatrix4x4.h"
#include "NPRect.h"

// What one frame's batcher flush drew, primitive by primitive in submission
// order, and what changed from one frame to the next: the window rectangles
// whose pixels the two frames may draw differently.
//
// A pixel's colour is a function of the primitives that may light it, in
// their order (the batcher keeps the painter's order, whatever its packs,
// depth test and clear narrowing do). Two frames are matched primitive for
// primitive, keeping the order in both; a pixel outside the boxes of every
// primitive left unmatched is lit by the same primitives in the same order
// in both frames, so it keeps its colour.
class NP2DSDamage
{
public:
    using Vertex = NP2DSRenderPool::Vertex;

    // A primitive as the batcher holds it: its render state, the content
    // serial of its texture (0 when it has none), its vertices (depth left
    // out: the batcher sets it from the submission order) and the box of
    // the pixels it may light, in the vertices' coordinates.
    struct Prim
    {
        uint32_t kind = 0; // NP2DSRenderStep::Kind
        uint32_t blended = 0;
        uint32_t program = 0;
        uint32_t filter = 0;
        uint32_t srcABM = 0;
        uint32_t dstABM = 0;
        uint32_t texture = 0;
        uint32_t textureSerial = 0;
        Vertex v[4];
        float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
        uint64_t hash = 0;

        bool operator==(const Prim& o) const;
        bool operator!=(const Prim& o) const { return !(*this == o); }
    };

    // A primitive of `count` vertices (2 a line, 3 a triangle, 4 a quad)
    // with its state: depth zeroed, box and hash filled.
    static Prim MakePrim(uint32_t kind, bool blended, uint32_t program, uint32_t filter, uint32_t srcABM,
                         uint32_t dstABM, uint32_t texture, uint32_t textureSerial, const Vertex* vertices,
                         uint32_t count);

    // How the vertices reach the window's pixels: the view (projection and
    // camera) and the viewport's size, its corner at the window's.
    struct View
    {
        NPMatrix4x4 transform;
        int width = 0;
        int height = 0;

        // Whether window x and y are affine in vertex x and y alone (a plain
        // 2D view): only then is a primitive's window rectangle its box's.
        bool Plain() const;
        // The window pixels (rows from the top) a primitive may light, with
        // a pixel's margin all round against any rounding on the way to the
        // window, inside the viewport; empty when none. Meant for a plain
        // view: any other gives the whole viewport.
        NPRect Lit(const Prim& p) const;
        // Whether a side of the primitive (a segment between two of its
        // vertices, a quad's inner one left out) passes within
        // kTieDistance of the centre of window
        // pixel (x, y) (rows from the top): whether the pixel is lit is
        // then a tie the renderer breaks by its road (the buffer drawn to,
        // the rest of the draw call), each road rounding the window
        // coordinates its own way. False for a view that is not plain.
        bool Tied(const Prim& p, int x, int y) const;
        NPRect Whole() const { return NPRect(0, 0, width, height); }
    };

    // The window rectangles (through `view`) of the primitives of `before`
    // and `after` left unmatched: every pixel the two frames may draw
    // differently lies in one of them. False when more than `maxChanged`
    // primitives are left unmatched, or the view is not a plain one: the
    // caller then treats the whole frame as changed.
    static bool Changed(const std::vector<Prim>& before, const std::vector<Prim>& after, const View& view,
                        size_t maxChanged, std::vector<NPRect>& changed);
    // At most `most` rectangles, none meeting another, that hold every one
    // of `rects`: each is taken into the gathered one it grows least, or
    // starts one of its own while there is room and every gathered one
    // would grow by more than its own area; gathered rectangles that come
    // to meet are one (so that no pixel is redrawn in two passes).
    static std::vector<NPRect> Gather(const std::vector<NPRect>& rects, size_t most);
    // Makes rectangles that meet one, until none meets another.
    static void UniteMeeting(std::vector<NPRect>& rects);

    // How far from a pixel's centre, in pixels, a primitive's side leaves
    // the pixel's lighting to the renderer's road: a few of its 1/256 pixel
    // steps (sides met 1/500 of a pixel from a centre lit one way in the
    // window and the other off it).
    static constexpr float kTieDistance = 1.0f / 128.0f;

    // How far ahead the matching looks for a primitive inserted or removed.
    static constexpr size_t kLookAhead = 48;
};
