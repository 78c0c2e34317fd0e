#include "NP2DSRenderUtil.h"

#include <algorithm>
#include <cmath>

#include "NP2DSRenderStep.h"
#include "NP2DSTextureCache.h"
#include "NPCamera.h"
#include "NPConfig.h"
#include "NPGL.h"
#include "NPPropertyA.h"
#include "NPRender.h"
#include "NPSourceTexture.h"

NP_IMPLEMENT_RTTI(NP2DSRenderUtil, NPObjectRef)

NP2DSRenderUtil* NP2DSRenderUtil::sInstance = nullptr;

namespace {

constexpr uint32_t kVtxProgram = NP2DSRenderStep::kVtx;

void Transform(const NPMatrix4x4& m, float x, float y, NP2DSRenderPool::Vertex& v)
{
    v.x = m.m[0] * x + m.m[4] * y + m.m[12];
    v.y = m.m[1] * x + m.m[5] * y + m.m[13];
    v.z = 0.0f;
}

// Whether an image drawn with these vertex colours and blend writes exactly
// its texels' colours wherever its texels are opaque: every vertex colour is
// opaque and the blend is the "over" kind (source factor alpha or one,
// destination factor one minus source alpha or zero), which gives the
// source itself at alpha 1. Every texture program multiplies the texel's
// alpha by the vertex alpha.
bool RenderUtilOverOpaque(const NP2DSRenderPool::Vertex* v, uint32_t srcABM, uint32_t dstABM)
{
    const unsigned src = NPPropertyA::SrcFactor(srcABM), dst = NPPropertyA::DstFactor(dstABM);
    if ((src != GL_SRC_ALPHA && src != GL_ONE) || (dst != GL_ONE_MINUS_SRC_ALPHA && dst != GL_ZERO))
        return false;
    for (int i = 0; i < 4; ++i)
        if (v[i].a != 255)
            return false;
    return true;
}

// Whether drawing the image so writes exactly its texels' colours, so that
// blending could change no pixel and the quad may go unblended: the over
// blend of opaque colours, and the texels it samples are opaque (with linear
// filtering the neighbour of each edge texel too).
bool RenderUtilDrawsOpaque(const NPTexture& texture, const NP2DSRenderUtil::ImageArea& image, float texelScale,
                           const NP2DSRenderPool::Vertex* v, uint32_t filter, uint32_t srcABM, uint32_t dstABM)
{
    if (!RenderUtilOverOpaque(v, srcABM, dstABM))
        return false;
    const int margin = filter != 0 ? 1 : 0;
    const int x0 = static_cast<int>(std::floor(image.srcX * texelScale)) - margin;
    const int y0 = static_cast<int>(std::floor(image.srcY * texelScale)) - margin;
    const int x1 = static_cast<int>(std::ceil((image.srcX + image.srcW) * texelScale)) + margin;
    const int y1 = static_cast<int>(std::ceil((image.srcY + image.srcH) * texelScale)) + margin;
    return texture.GetOpacity().IsOpaque(x0, y0, x1, y1);
}

// The value at `at` of what runs linearly from a (at a0) to b (at a1); the
// ends give a and b exactly.
float RenderUtilLerp(float a, float b, float a0, float a1, float at)
{
    if (at == a0)
        return a;
    if (at == a1)
        return b;
    return a + (b - a) * ((at - a0) / (a1 - a0));
}

// The part [x0, x1] x [y0, y1] (screen) of the axis-aligned quad q (corners
// top-left, bottom-right, bottom-left, top-right), texture coordinates
// following, into out.
void RenderUtilSubQuad(const NP2DSRenderPool::Vertex* q, float x0, float y0, float x1, float y1,
                       NP2DSRenderPool::Vertex* out)
{
    const float xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y1, y1, y0};
    for (int i = 0; i < 4; ++i) {
        out[i] = q[0];
        out[i].x = xs[i];
        out[i].y = ys[i];
        out[i].u = RenderUtilLerp(q[0].u, q[1].u, q[0].x, q[1].x, xs[i]);
        out[i].v = RenderUtilLerp(q[0].v, q[1].v, q[0].y, q[1].y, ys[i]);
    }
}

// The largest rectangle of whole blocks of texels, within [bx0, bx1) x
// [by0, by1) (block-aligned), grown from the block at the centre of the
// texels [u0, u1) x [v0, v1) one block a side at a time while `fits` holds
// for the grown rectangle, into rect (left, top, right, bottom). False when
// the centre block does not fit.
template <typename Fits>
bool RenderUtilGrowBlocks(int bx0, int bx1, int by0, int by1, float u0, float u1, float v0, float v1, Fits fits,
                          int rect[4])
{
    const int block = static_cast<int>(NPOpacityMap::kBlock);
    if (bx1 - bx0 < block || by1 - by0 < block)
        return false;
    const int cx = std::clamp(static_cast<int>(std::floor((u0 + u1) / 2.0f / block)) * block, bx0, bx1 - block);
    const int cy = std::clamp(static_cast<int>(std::floor((v0 + v1) / 2.0f / block)) * block, by0, by1 - block);
    int left = cx, right = cx + block, top = cy, bottom = cy + block;
    if (!fits(left, top, right, bottom))
        return false;
    for (bool grew = true; grew;) {
        grew = false;
        if (left > bx0 && fits(left - block, top, left, bottom)) {
            left -= block;
            grew = true;
        }
        if (right < bx1 && fits(right, top, right + block, bottom)) {
            right += block;
            grew = true;
        }
        if (top > by0 && fits(left, top - block, right, top)) {
            top -= block;
            grew = true;
        }
        if (bottom < by1 && fits(left, bottom, right, bottom + block)) {
            bottom += block;
            grew = true;
        }
    }
    rect[0] = left;
    rect[1] = top;
    rect[2] = right;
    rect[3] = bottom;
    return true;
}

// The texels q shows, [u0, u1) x [v0, v1) into span, and the rectangle of
// whole blocks inside them grown from their centre while `fits` holds, into
// texels (RenderUtilGrowBlocks).
template <typename Fits>
bool RenderUtilGrowFromCentre(const NPTexture& texture, const NP2DSRenderPool::Vertex* q, Fits fits, float span[4],
                              int texels[4])
{
    const float texW = static_cast<float>(texture.GetWidth()), texH = static_cast<float>(texture.GetHeight());
    span[0] = q[0].u * texW;
    span[1] = q[1].u * texW;
    span[2] = q[0].v * texH;
    span[3] = q[1].v * texH;
    const int block = static_cast<int>(NPOpacityMap::kBlock);
    return RenderUtilGrowBlocks(static_cast<int>(std::ceil(span[0] / block)) * block,
                                static_cast<int>(std::floor(span[1] / block)) * block,
                                static_cast<int>(std::ceil(span[2] / block)) * block,
                                static_cast<int>(std::floor(span[3] / block)) * block, span[0], span[1], span[2],
                                span[3], fits, texels);
}

// Whether q is an axis-aligned, unmirrored quad (corners top-left,
// bottom-right, bottom-left, top-right) with texture coordinates following
// its corners, which can be cut into parts at whole pixels.
bool RenderUtilCuttable(const NP2DSRenderPool::Vertex* q)
{
    return q[0].x == q[2].x && q[1].x == q[3].x && q[0].y == q[3].y && q[1].y == q[2].y && q[0].u == q[2].u &&
           q[1].u == q[3].u && q[0].v == q[3].v && q[1].v == q[2].v && q[1].x > q[0].x && q[1].y > q[0].y &&
           q[1].u > q[0].u && q[1].v > q[0].v;
}

// The screen pixels of q whose samples fall only in the texels [left,
// right) x [top, bottom), rounded inwards to whole pixels, into out; a
// linearly filtered sample reaches half a texel beyond its point, and the
// texel beside the last one inside.
void RenderUtilPixelsInside(const NP2DSRenderPool::Vertex* q, uint32_t filter, float u0, float u1, float v0,
                            float v1, const int texels[4], float out[4])
{
    const int margin = filter != 0 ? 1 : 0;
    auto at = [](float a, float b, float a0, float a1, int texel) {
        return RenderUtilLerp(a, b, a0, a1, static_cast<float>(texel));
    };
    out[0] = std::ceil(at(q[0].x, q[1].x, u0, u1, texels[0] + margin));
    out[1] = std::ceil(at(q[0].y, q[1].y, v0, v1, texels[1] + margin));
    out[2] = std::floor(at(q[0].x, q[1].x, u0, u1, texels[2] - margin));
    out[3] = std::floor(at(q[0].y, q[1].y, v0, v1, texels[3] - margin));
}

// A picture is often opaque inside but not at its edges: the transparent
// padding around it in an atlas, which linear filtering mixes into its edge
// pixels, or its own rounded corners and shadow, so as a whole it draws
// blended. Finds the middle of the quad q whose pixels sample only opaque
// texels (the rectangle of opaque blocks grown from the quad's centre), in
// whole screen pixels: false when there is none worth a quad of its own.
bool RenderUtilOpaqueMiddle(const NPTexture& texture, const NP2DSRenderPool::Vertex* q, uint32_t filter,
                            float middle[4])
{
    if (!RenderUtilCuttable(q) || q[1].x - q[0].x < NP2DSRenderUtil::kMinOpaqueMiddle ||
        q[1].y - q[0].y < NP2DSRenderUtil::kMinOpaqueMiddle)
        return false;
    const NPOpacityMap& map = texture.GetOpacity();
    float span[4];
    int texels[4];
    if (!RenderUtilGrowFromCentre(
            texture, q, [&](int x0, int y0, int x1, int y1) { return map.IsOpaque(x0, y0, x1, y1); }, span, texels))
        return false;
    RenderUtilPixelsInside(q, filter, span[0], span[1], span[2], span[3], texels, middle);
    return middle[2] - middle[0] >= NP2DSRenderUtil::kMinOpaqueMiddle &&
           middle[3] - middle[1] >= NP2DSRenderUtil::kMinOpaqueMiddle && middle[0] > q[0].x && middle[1] > q[0].y &&
           middle[2] < q[1].x && middle[3] < q[1].y;
}

// Whether a texel of alpha zero drawn with this blend leaves the pixel as it
// was: the source weighted by its alpha, the destination kept whole or by
// one minus the source alpha. Every texture program multiplies the texel's
// alpha by the vertex alpha, so the source alpha stays zero.
bool RenderUtilClearTexelsWriteNothing(uint32_t srcABM, uint32_t dstABM)
{
    const unsigned src = NPPropertyA::SrcFactor(srcABM), dst = NPPropertyA::DstFactor(dstABM);
    return src == GL_SRC_ALPHA && (dst == GL_ONE_MINUS_SRC_ALPHA || dst == GL_ONE);
}

// Whether the axis-aligned quad q, showing texels [u0, u1) x [v0, v1), can be
// cut at whole pixels without changing a sample. A nearest sample on a
// texel's edge may fall either side of it by a rounding of the cut quad's
// interpolation: only a whole number of pixels a texel from whole pixels and
// texels keeps every sample away from the edges. A linear sample is read
// within a texel of its point, which the callers' margins allow for.
bool RenderUtilCutsKeepSamples(const NP2DSRenderPool::Vertex* q, uint32_t filter, float u0, float u1, float v0,
                               float v1)
{
    if (filter != 0)
        return true;
    const float sx = (q[1].x - q[0].x) / (u1 - u0), sy = (q[1].y - q[0].y) / (v1 - v0);
    auto whole = [](float f) { return f == std::floor(f); };
    return sx >= 1.0f && sy >= 1.0f && whole(sx) && whole(sy) && whole(q[0].x) && whole(q[0].y) && whole(u0) &&
           whole(v0) && whole(u1) && whole(v1);
}

// Pictures in an atlas carry transparent margins, which a blended quad
// draws to no effect. Cuts the axis-aligned, unmirrored quad q down to the
// whole screen pixels that may sample a texel that is not transparent (the
// opacity map answers for blocks of texels), into out. Returns false when
// nothing is cut; `empty` tells that every pixel samples only transparent
// texels, so the quad draws nothing at all.
bool RenderUtilTrimTransparent(const NPTexture& texture, const NP2DSRenderPool::Vertex* q, uint32_t filter,
                               NP2DSRenderPool::Vertex* out, bool& empty)
{
    empty = false;
    if (!RenderUtilCuttable(q))
        return false;
    const NPOpacityMap& map = texture.GetOpacity();
    const float texW = static_cast<float>(texture.GetWidth()), texH = static_cast<float>(texture.GetHeight());
    const float u0 = q[0].u * texW, u1 = q[1].u * texW, v0 = q[0].v * texH, v1 = q[1].v * texH;
    if (!RenderUtilCutsKeepSamples(q, filter, u0, u1, v0, v1))
        return false;
    // A linearly filtered sample at s reads the texels at floor(s - 0.5) and
    // the one after: within a texel of s.
    const int margin = filter != 0 ? 1 : 0;
    const int w = static_cast<int>(texture.GetWidth()), h = static_cast<int>(texture.GetHeight());
    const int x0 = std::max(0, static_cast<int>(std::floor(u0)) - margin);
    const int x1 = std::min(w, static_cast<int>(std::ceil(u1)) + margin);
    const int y0 = std::max(0, static_cast<int>(std::floor(v0)) - margin);
    const int y1 = std::min(h, static_cast<int>(std::ceil(v1)) + margin);
    if (x1 <= x0 || y1 <= y0)
        return false;
    // The texels [left, right) x [top, bottom) hold every one that is not
    // transparent among those the quad samples; strips of whole blocks are
    // cut from each side.
    const int block = static_cast<int>(NPOpacityMap::kBlock);
    int left = x0, right = x1, top = y0, bottom = y1;
    while (left < right) {
        const int next = std::min((left / block + 1) * block, right);
        if (!map.IsTransparent(left, top, next, bottom))
            break;
        left = next;
    }
    if (left == right) {
        empty = true;
        return true;
    }
    // The strip at `left` shows something, so none of these loops passes it.
    while (true) {
        const int prev = std::max((right - 1) / block * block, left);
        if (!map.IsTransparent(prev, top, right, bottom))
            break;
        right = prev;
    }
    while (true) {
        const int next = std::min((top / block + 1) * block, bottom);
        if (!map.IsTransparent(left, top, right, next))
            break;
        top = next;
    }
    while (true) {
        const int prev = std::max((bottom - 1) / block * block, top);
        if (!map.IsTransparent(left, prev, right, bottom))
            break;
        bottom = prev;
    }
    // Pixels whose centres sample in [left - margin, right + margin) may
    // show something; the cut is rounded outwards to whole pixels and kept
    // inside the quad.
    auto at = [](float a, float b, float a0, float a1, int texel) {
        return RenderUtilLerp(a, b, a0, a1, static_cast<float>(texel));
    };
    const float nx0 = std::max(q[0].x, std::floor(at(q[0].x, q[1].x, u0, u1, left - margin)));
    const float nx1 = std::min(q[1].x, std::ceil(at(q[0].x, q[1].x, u0, u1, right + margin)));
    const float ny0 = std::max(q[0].y, std::floor(at(q[0].y, q[1].y, v0, v1, top - margin)));
    const float ny1 = std::min(q[1].y, std::ceil(at(q[0].y, q[1].y, v0, v1, bottom + margin)));
    if (nx1 <= nx0 || ny1 <= ny0) {
        empty = true;
        return true;
    }
    if (nx0 == q[0].x && nx1 == q[1].x && ny0 == q[0].y && ny1 == q[1].y)
        return false;
    RenderUtilSubQuad(q, nx0, ny0, nx1, ny1, out);
    return true;
}

// A frame or a rim drawn blended is transparent inside, where the blend
// writes nothing. Finds that inside for the quad q: the rectangle of
// transparent blocks grown from the quad's centre, as the screen pixels
// whose samples fall only in it, into hole (left, top, right, bottom).
// False when there is none worth cutting the quad into four around it.
bool RenderUtilTransparentHole(const NPTexture& texture, const NP2DSRenderPool::Vertex* q, uint32_t filter,
                               float hole[4])
{
    if (!RenderUtilCuttable(q))
        return false;
    const NPOpacityMap& map = texture.GetOpacity();
    float span[4];
    int texels[4];
    if (!RenderUtilGrowFromCentre(
            texture, q, [&](int x0, int y0, int x1, int y1) { return map.IsTransparent(x0, y0, x1, y1); }, span,
            texels) ||
        !RenderUtilCutsKeepSamples(q, filter, span[0], span[1], span[2], span[3]))
        return false;
    RenderUtilPixelsInside(q, filter, span[0], span[1], span[2], span[3], texels, hole);
    const float w = hole[2] - hole[0], h = hole[3] - hole[1];
    const float area = (q[1].x - q[0].x) * (q[1].y - q[0].y);
    return w >= NP2DSRenderUtil::kMinHole && h >= NP2DSRenderUtil::kMinHole && w * h * 4.0f >= area &&
           hole[0] > q[0].x && hole[1] > q[0].y && hole[2] < q[1].x && hole[3] < q[1].y;
}

// Texels per image pixel: file textures are read reduced by the global
// coefficient.
float RenderUtilTexelScale(NPTexture* texture)
{
    const uint32_t coef = NPConfig::mGlobalCoef;
    if (coef != 0 && NPObjectRef::IsSubKindOf(&NPSourceTexture::sRTTI, texture))
        return 1.0f / static_cast<float>(coef);
    return 1.0f;
}

} // namespace

void NP2DSRenderUtil::Init()
{
    if (!sInstance)
        sInstance = new NP2DSRenderUtil();
}

void NP2DSRenderUtil::ShutDown()
{
    NPObjectRef::DeleteThis(sInstance);
    sInstance = nullptr;
}

bool NP2DSRenderUtil::WasCliped()
{
    return sInstance && sInstance->m_bClipped;
}

void NP2DSRenderUtil::SetCliped(bool clipped)
{
    if (sInstance)
        sInstance->m_bClipped = clipped;
}

void NP2DSRenderUtil::SetClipRT(const NPRect& rect)
{
    if (sInstance)
        sInstance->m_clip = rect;
}

NPRect NP2DSRenderUtil::GetClipRT()
{
    return sInstance ? sInstance->m_clip : NPRect::Empty;
}

void NP2DSRenderUtil::SetRenderPool(NP2DSRenderPool* pool)
{
    if (sInstance)
        sInstance->m_pPool = pool;
}

NP2DSRenderPool* NP2DSRenderUtil::GetRenderPool()
{
    return sInstance ? sInstance->m_pPool : nullptr;
}

void NP2DSRenderUtil::PackColor(const NPColor& colour, Vertex& vertex)
{
    auto channel = [](float value) -> uint8_t {
        const float scaled = value * 255.0f;
        if (!(scaled > 0.0f))
            return 0; // negative or NaN
        return scaled >= 255.0f ? 255 : static_cast<uint8_t>(scaled);
    };
    vertex.r = channel(colour.r);
    vertex.g = channel(colour.g);
    vertex.b = channel(colour.b);
    vertex.a = channel(colour.a);
}

bool NP2DSRenderUtil::OffScreen(const Vertex* v)
{
    float cx = 0.0f, cy = 0.0f;
    if (NPCamera* camera = NPRender::GetCamera()) {
        const NPVector3 eye = camera->GetWorldTranslation();
        cx = eye.x;
        cy = eye.y;
    }
    const float right = cx + static_cast<float>(NPRender::GetResolutionW());
    const float bottom = cy + static_cast<float>(NPRender::GetResolutionH());
    // Only the first three corners are consulted.
    if (v[0].x < cx && v[1].x < cx && v[2].x < cx)
        return true;
    if (v[0].y < cy && v[1].y < cy && v[2].y < cy)
        return true;
    if (v[0].x > right && v[1].x > right && v[2].x > right)
        return true;
    return v[0].y > bottom && v[1].y > bottom && v[2].y > bottom;
}

bool NP2DSRenderUtil::ClipQuad(Vertex* v, float* dx, float* dy)
{
    const NPRect& clip = sInstance->m_clip;
    const float l = static_cast<float>(clip.left), r = static_cast<float>(clip.right);
    const float t = static_cast<float>(clip.top), b = static_cast<float>(clip.bottom);
    for (int i = 0; i < 4; ++i) {
        float x = v[i].x, y = v[i].y;
        if (x < l)
            x = l;
        else if (x > r)
            x = r;
        if (y < t)
            y = t;
        else if (y > b)
            y = b;
        dx[i] = std::fabs(x - v[i].x);
        dy[i] = std::fabs(y - v[i].y);
        v[i].x = x;
        v[i].y = y;
    }
    return !(v[2].y == v[0].y || v[3].x == v[0].x);
}

void NP2DSRenderUtil::Submit(const Vertex* v, uint32_t count, bool blended, bool blendable, uint32_t texture,
                             uint32_t program, uint32_t filter, uint32_t srcABM, uint32_t dstABM)
{
    const bool rect = count == 4;
    if (NP2DSRenderPool* pool = GetRenderPool()) {
        const uint32_t type = rect ? (blended ? NP2DSRenderPool::kHARect : NP2DSRenderPool::kNARect)
                                   : (blended ? NP2DSRenderPool::kHAPoly : NP2DSRenderPool::kNAPoly);
        pool->AddElement(type, v, static_cast<uint16_t>(count), texture, program, filter, srcABM, dstABM);
        return;
    }
    NP2DSRenderStep* step = NP2DSRenderStep::sInstance;
    if (!step)
        return;
    step->MakeRoom(count);
    // Unblended packs draw before the blended ones: over a held blended
    // primitive only the depth test would keep this one above. When blending
    // it writes the same pixels it goes blended, in order, and the flush
    // needs no depth test for it.
    if (!blended && blendable && step->LiesOverBlended(v, count))
        blended = true;
    if (rect && blended)
        step->AddHARect(v, texture, program, filter, srcABM, dstABM);
    else if (rect)
        step->AddNARect(v, texture, program, filter);
    else if (blended)
        step->AddHAPoly(v, texture, program, filter, srcABM, dstABM);
    else
        step->AddNAPoly(v, texture, program, filter);
}

NPTexture* NP2DSRenderUtil::LoadedTexture(uint32_t textureId)
{
    if (!sInstance || !NP2DSTextureCache::sInstance)
        return nullptr;
    NPTexture* texture = NP2DSTextureCache::sInstance->GetTexture(textureId);
    if (texture && texture->GetWidth() == 0 && texture->GetHeight() == 0) {
        // Not loaded yet: the pool's owner records again next frame.
        if (NP2DSRenderPool* pool = GetRenderPool())
            pool->SetInvalid(true);
        return nullptr;
    }
    return texture;
}

void NP2DSRenderUtil::DrawImage(const ImageArea& image, const NPMatrix4x4& m, const NPColor& colour, uint32_t program,
                                uint32_t filter, uint32_t srcABM, uint32_t dstABM)
{
    if (image.textureId == kNoTexture)
        return;
    DrawImage(image, m, colour, program, filter, srcABM, dstABM, image.textureId);
}

void NP2DSRenderUtil::DrawImage(const ImageArea& image, const NPMatrix4x4& m, const NPColor& colour, uint32_t program,
                                uint32_t filter, uint32_t srcABM, uint32_t dstABM, uint32_t textureId)
{
    NPTexture* texture = LoadedTexture(textureId);
    if (!texture)
        return;
    const float w = image.srcW, h = image.srcH;
    Vertex v[4];
    Transform(m, 0.0f, 0.0f, v[0]);
    Transform(m, w, h, v[1]);
    Transform(m, 0.0f, h, v[2]);
    Transform(m, w, 0.0f, v[3]);
    if (OffScreen(v))
        return;

    const float texW = static_cast<float>(texture->GetWidth());
    const float texH = static_cast<float>(texture->GetHeight());
    float dx[4] = {0, 0, 0, 0}, dy[4] = {0, 0, 0, 0};
    if (sInstance->m_bClipped) {
        if (!ClipQuad(v, dx, dy))
            return;
        // Distances moved, in source pixels (exact for unrotated quads).
        const float scaleX = std::fabs(m.m[0]), scaleY = std::fabs(m.m[5]);
        for (int i = 0; i < 4; ++i) {
            dx[i] = scaleX > 0.0f ? dx[i] / scaleX : 0.0f;
            dy[i] = scaleY > 0.0f ? dy[i] / scaleY : 0.0f;
        }
    }
    const float left = image.srcX, top = image.srcY;
    const float right = image.srcX + image.srcW, bottom = image.srcY + image.srcH;
    v[0].u = (left + dx[0]) / texW;
    v[0].v = (top + dy[0]) / texH;
    v[1].u = (right - dx[1]) / texW;
    v[1].v = (bottom - dy[1]) / texH;
    v[2].u = (left + dx[2]) / texW;
    v[2].v = (bottom - dy[2]) / texH;
    v[3].u = (right - dx[3]) / texW;
    v[3].v = (top + dy[3]) / texH;

    const float k = RenderUtilTexelScale(texture);
    if (k != 1.0f)
        for (Vertex& vertex : v) {
            vertex.u *= k;
            vertex.v *= k;
        }
    for (Vertex& vertex : v)
        PackColor(colour, vertex);
    const bool blended =
        image.alphaBlend && !RenderUtilDrawsOpaque(*texture, image, k, v, filter, srcABM, dstABM);
    if (blended && RenderUtilClearTexelsWriteNothing(srcABM, dstABM)) {
        // Transparent margins drawn blended change no pixel: not drawn.
        Vertex trimmed[4];
        bool empty = false;
        if (RenderUtilTrimTransparent(*texture, v, filter, trimmed, empty)) {
            if (empty)
                return;
            for (int i = 0; i < 4; ++i)
                v[i] = trimmed[i];
        }
        float hole[4];
        if (RenderUtilTransparentHole(*texture, v, filter, hole)) {
            // The rim around the hole in four strips: the same pixels but
            // those the blend leaves as they are.
            const float x0 = v[0].x, y0 = v[0].y, x1 = v[1].x, y1 = v[1].y;
            const float parts[4][4] = {{x0, y0, x1, hole[1]},
                                       {x0, hole[3], x1, y1},
                                       {x0, hole[1], hole[0], hole[3]},
                                       {hole[2], hole[1], x1, hole[3]}};
            for (const auto& part : parts) {
                Vertex strip[4];
                RenderUtilSubQuad(v, part[0], part[1], part[2], part[3], strip);
                Submit(strip, 4, true, true, textureId, program, filter, srcABM, dstABM);
            }
            return;
        }
    }
    float middle[4];
    if (blended && RenderUtilOverOpaque(v, srcABM, dstABM) && RenderUtilOpaqueMiddle(*texture, v, filter, middle)) {
        // The opaque middle unblended, the edges around it blended: the
        // same pixels, most of them without blending, and the middle hides
        // what lies under it from the batcher.
        const float x0 = v[0].x, y0 = v[0].y, x1 = v[1].x, y1 = v[1].y;
        const float parts[5][4] = {{middle[0], middle[1], middle[2], middle[3]},
                                   {x0, y0, x1, middle[1]},
                                   {x0, middle[3], x1, y1},
                                   {x0, middle[1], middle[0], middle[3]},
                                   {middle[2], middle[1], x1, middle[3]}};
        for (int i = 0; i < 5; ++i) {
            Vertex part[4];
            RenderUtilSubQuad(v, parts[i][0], parts[i][1], parts[i][2], parts[i][3], part);
            Submit(part, 4, i != 0, true, textureId, program, filter, srcABM, dstABM);
        }
        return;
    }
    Submit(v, 4, blended, image.alphaBlend, textureId, program, filter, srcABM, dstABM);
}

void NP2DSRenderUtil::DrawMorph(const ImageArea& image, const NPVector2 corners[4], const NPMatrix4x4& m,
                                const NPColor& colour, uint32_t program, uint32_t filter, uint32_t srcABM,
                                uint32_t dstABM)
{
    if (!corners)
        return;
    NPTexture* texture = LoadedTexture(image.textureId);
    if (!texture)
        return;
    Vertex v[4];
    for (int i = 0; i < 4; ++i)
        Transform(m, corners[i].x, corners[i].y, v[i]);
    if (OffScreen(v))
        return;
    const float texW = static_cast<float>(texture->GetWidth());
    const float texH = static_cast<float>(texture->GetHeight());
    const float uL = image.srcX / texW, vT = image.srcY / texH;
    const float uR = (image.srcX + image.srcW) / texW, vB = (image.srcY + image.srcH) / texH;
    v[0].u = uL;
    v[0].v = vT;
    v[1].u = uR;
    v[1].v = vB;
    v[2].u = uL;
    v[2].v = vB;
    v[3].u = uR;
    v[3].v = vT;
    for (Vertex& vertex : v)
        PackColor(colour, vertex);
    const bool blended = image.alphaBlend && !RenderUtilDrawsOpaque(*texture, image, 1.0f, v, filter, srcABM, dstABM);
    Submit(v, 4, blended, image.alphaBlend, image.textureId, program, filter, srcABM, dstABM);
}

void NP2DSRenderUtil::DrawRect(const NPVector2& a, const NPVector2& b, const NPMatrix4x4& m, const NPColor& colour)
{
    if (!sInstance)
        return;
    Vertex v[4];
    Transform(m, a.x, a.y, v[0]);
    Transform(m, b.x, b.y, v[1]);
    Transform(m, a.x, b.y, v[2]);
    Transform(m, b.x, a.y, v[3]);
    if (OffScreen(v))
        return;
    if (sInstance->m_bClipped) {
        float dx[4], dy[4];
        if (!ClipQuad(v, dx, dy))
            return;
    }
    for (Vertex& vertex : v)
        PackColor(colour, vertex);
    Submit(v, 4, colour.a != 1.0f, true, kNoTexture, kVtxProgram, 0, 0, 0);
}

void NP2DSRenderUtil::DrawPoly(const NPVector2* points, const NPMatrix4x4& m, const NPColor& colour)
{
    if (!sInstance || !points)
        return;
    Vertex v[3];
    for (int i = 0; i < 3; ++i)
        Transform(m, points[i].x, points[i].y, v[i]);
    if (OffScreen(v))
        return;
    for (Vertex& vertex : v)
        PackColor(colour, vertex);
    Submit(v, 3, colour.a != 1.0f, true, kNoTexture, kVtxProgram, 0, 0, 0);
}

void NP2DSRenderUtil::LayoutStrench(const bool present[9], const NPVector2 sizes[9], const NPRect& target,
                                    StrenchPart parts[9], int order[9])
{
    static const int kOrder[9] = {0, 2, 6, 8, 3, 5, 1, 7, 4};
    const float s = static_cast<float>(NPRender::GetResolutionH()) / 640.0f;
    auto border = [&](int slice, bool width) -> float {
        if (!present[slice])
            return 0.0f;
        return std::trunc(s * (width ? sizes[slice].x : sizes[slice].y));
    };
    const float lw = border(3, true), rw = border(5, true);
    const float th = border(1, false), bh = border(7, false);
    const float L = static_cast<float>(target.left), T = static_cast<float>(target.top);
    const float R = static_cast<float>(target.right), B = static_cast<float>(target.bottom);
    const float middleW = R - lw - rw - L;
    const float middleH = B - th - bh - T;
    auto ratio = [](float length, float size) { return size != 0.0f ? length / size : 0.0f; };

    for (int i = 0; i < 9; ++i) {
        const int slice = kOrder[i];
        order[i] = slice;
        StrenchPart& p = parts[i];
        p.present = present[slice];
        const int col = slice % 3, row = slice / 3;
        p.tx = col == 0 ? L : (col == 1 ? L + lw : R - rw);
        p.ty = row == 0 ? T : (row == 1 ? T + th : B - bh);
        p.sx = col == 1 ? ratio(middleW, sizes[slice].x) : s;
        p.sy = row == 1 ? ratio(middleH, sizes[slice].y) : s;
    }
}
