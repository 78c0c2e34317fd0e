#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "NP2DSRenderPool.h"

// What one frame's batcher flush drew, primitive by primitive in submission
// order, and what changed from one frame to the next: the screen box whose
// pixels the two frames may draw differently.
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

    // A box in the vertices' coordinates; empty when nothing changed.
    struct Box
    {
        float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
        bool empty = true;

        void Add(const Box& b);
        float Area() const { return empty ? 0.0f : (right - left) * (bottom - top); }
        bool Meets(const Box& b) const
        {
            return !empty && !b.empty && left < b.right && b.left < right && top < b.bottom && b.top < bottom;
        }
    };
    static Box BoxOf(const Prim& p);

    // The boxes of the primitives of `before` and `after` left unmatched:
    // every pixel the two frames may draw differently lies in one of them.
    // False when more than `maxChanged` primitives are left unmatched: the
    // caller then treats the whole frame as changed.
    static bool Changed(const std::vector<Prim>& before, const std::vector<Prim>& after, size_t maxChanged,
                        std::vector<Box>& changed);
    // At most `most` boxes, none meeting another, that hold every one of
    // `boxes`: each is taken into the gathered box it grows least, or
    // starts one of its own while there is room and every gathered box
    // would grow by more than its own area; boxes that come to meet are
    // one box.
    static std::vector<Box> Gather(const std::vector<Box>& boxes, size_t most);
    // Makes boxes that meet one box, until none meets another: `meets(a, b)`
    // tells whether two meet, `unite(a, b)` grows a to hold b too.
    template <class B, class Meets, class Unite>
    static void UniteMeeting(std::vector<B>& boxes, Meets meets, Unite unite)
    {
        for (bool merged = true; merged;) {
            merged = false;
            for (size_t i = 0; i < boxes.size() && !merged; ++i)
                for (size_t j = i + 1; j < boxes.size() && !merged; ++j)
                    if (meets(boxes[i], boxes[j])) {
                        unite(boxes[i], boxes[j]);
                        boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(j));
                        merged = true;
                    }
        }
    }

    // How far ahead the matching looks for a primitive inserted or removed.
    static constexpr size_t kLookAhead = 48;
};
