#pragma once

#include <cstdint>

#include "NP2DSRenderPool.h"
#include "NPColor.h"
#include "NPMatrix4x4.h"
#include "NPObjectRef.h"
#include "NPRect.h"
#include "NPVector2.h"

class NPTexture;

// Turns sprite drawing into batcher primitives: transforms corners by a
// column-major matrix (x' = m0 x + m4 y + m12, y' = m1 x + m5 y + m13),
// skips primitives wholly off screen, optionally clips axis-aligned quads
// to the clip rectangle, packs the colour, and hands the primitive to the
// batcher or, while a render pool is set, to that pool. Quads use the
// corner order top-left, bottom-right, bottom-left, top-right.
class NP2DSRenderUtil : public NPObjectRef
{
    NP_DECLARE_RTTI

public:
    using Vertex = NP2DSRenderPool::Vertex;
    static constexpr uint32_t kNoTexture = 0xFFFFFFFFu;
    // An image whose picture is opaque but at its edges is drawn as an
    // unblended middle and blended edges when the middle is at least this
    // many screen pixels each way.
    static constexpr float kMinOpaqueMiddle = 32.0f;
    // A blended image transparent inside is drawn as the four strips around
    // its inside when that is at least this many screen pixels each way and
    // a quarter of the image.
    static constexpr float kMinHole = 16.0f;

    // The part of an image that drawing needs: its rectangle in the texture
    // (texture pixels), its texture slot and whether it is drawn blended.
    struct ImageArea
    {
        float srcX = 0.0f;
        float srcY = 0.0f;
        float srcW = 0.0f;
        float srcH = 0.0f;
        uint32_t textureId = kNoTexture;
        bool alphaBlend = true;
    };

    // Where a nine-slice part goes: scale (sx, sy), then translation (tx, ty).
    struct StrenchPart
    {
        bool present = false;
        float tx = 0.0f;
        float ty = 0.0f;
        float sx = 0.0f;
        float sy = 0.0f;
    };

    static NP2DSRenderUtil* sInstance;
    static void Init();
    static void ShutDown();

    static bool WasCliped();
    static void SetCliped(bool clipped);
    static void SetClipRT(const NPRect& rect);
    static NPRect GetClipRT();
    // While set, draws are recorded into the pool instead of the batcher.
    static void SetRenderPool(NP2DSRenderPool* pool);
    static NP2DSRenderPool* GetRenderPool();

    // The image's rectangle as a textured quad with the texture of slot
    // `textureId`; nothing for a missing texture, and for one not loaded
    // yet (0 x 0) the render pool, if set, is marked invalid. Drawn
    // unblended where blending could change no pixel (opaque texels, opaque
    // colour, an over blend): the whole quad, or a large axis-aligned one's
    // opaque middle with its edges blended around it.
    static void DrawImage(const ImageArea& image, const NPMatrix4x4& m, const NPColor& colour, uint32_t program,
                          uint32_t filter, uint32_t srcABM, uint32_t dstABM, uint32_t textureId);
    // The same with the image's own texture slot (-1: not drawn).
    static void DrawImage(const ImageArea& image, const NPMatrix4x4& m, const NPColor& colour, uint32_t program,
                          uint32_t filter, uint32_t srcABM, uint32_t dstABM);
    // The image's texture rectangle mapped onto four corners given in image
    // space; no clipping, no global coefficient.
    static void DrawMorph(const ImageArea& image, const NPVector2 corners[4], const NPMatrix4x4& m,
                          const NPColor& colour, uint32_t program, uint32_t filter, uint32_t srcABM, uint32_t dstABM);
    // Untextured rectangle with corners a and b; opaque colours (alpha
    // exactly 1) go unblended, others blended.
    static void DrawRect(const NPVector2& a, const NPVector2& b, const NPMatrix4x4& m, const NPColor& colour);
    // Untextured triangle; null points draw nothing.
    static void DrawPoly(const NPVector2* points, const NPMatrix4x4& m, const NPColor& colour);

    // The nine-slice layout over `target`: slice sizes (width, height) in
    // row order 0..8, missing slices absent; borders scale by s = render
    // height / 640. Fills `parts` in drawing order (corners, then left and
    // right edges, top and bottom edges, centre), each with its slice index.
    static void LayoutStrench(const bool present[9], const NPVector2 sizes[9], const NPRect& target,
                              StrenchPart parts[9], int order[9]);

    // Colour as bytes: each channel x 255, clamped to 0..255 and truncated.
    static void PackColor(const NPColor& colour, Vertex& vertex);

private:
    // The slot's texture when it is loaded; null when missing or not loaded
    // yet (then the render pool, if set, is marked invalid).
    static NPTexture* LoadedTexture(uint32_t textureId);
    static bool OffScreen(const Vertex* v);
    static bool ClipQuad(Vertex* v, float* dx, float* dy);
    // `blendable`: blending the primitive would write the same pixels (an
    // opaque primitive under the "over" blend).
    static void Submit(const Vertex* v, uint32_t count, bool blended, bool blendable, uint32_t texture,
                       uint32_t program, uint32_t filter, uint32_t srcABM, uint32_t dstABM);

    bool m_bClipped = false;
    NPRect m_clip;
    NP2DSRenderPool* m_pPool = nullptr; // not owned
};
