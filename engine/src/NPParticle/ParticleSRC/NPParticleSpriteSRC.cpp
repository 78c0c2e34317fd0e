/*
 * Turns the live particles of the pool into textured quads for the 2D batcher, and loads, saves
 * and copies the settings that shape them. InvalidGraphics derives the atlas rectangle and the
 * unit quad from those settings, and Render only reads the derived values, so a change to Origin
 * or an atlas field shows after they are computed again. Render sizes each quad, spins it about
 * its anchor, moves it to the particle's position and then applies the effect's matrices.
 */
#include "NPParticleSpriteSRC.h"

#include <tinyxml.h>

#include "NP2DSRenderStep.h"
#include "NP2DSTextureCache.h"
#include "NPConfig.h"
#include "NPFileNameHelper.h"
#include "NPMathWrap.h"
#include "NPParticleSFX.h"
#include "NPXmlHelper.h"

const NPRTTI NPParticleSpriteSRC::sRTTI("NPParticleSpriteSRC", &NPParticleCommonSRC::sRTTI);

namespace {
// Anchor offsets (ox, oy) by Origin.
constexpr float kOriginX[9] = {0.5f, 0.0f, -0.5f, 0.5f, 0.0f, -0.5f, 0.5f, 0.0f, -0.5f};
constexpr float kOriginY[9] = {0.5f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f, -0.5f, -0.5f, -0.5f};
// Blend codes (source, destination) by BlendMode.
constexpr uint32_t kBlendCodes[NPParticleSpriteSRC::kBlendModeCount][2] = {{3, 1}, {3, 10}, {1, 8}, {1, 2}};
// Unit texture coordinates of corners 0 to 3.
constexpr float kBaseU[4] = {0.0f, 0.0f, 1.0f, 1.0f};
// Indexed like mQuad: corner 0 lies at low x and high y and takes (0, 1). Reordering one of the
// two without the other would turn or mirror the texture.
constexpr float kBaseV[4] = {1.0f, 0.0f, 0.0f, 1.0f};
// The batcher takes the corners in this order.
constexpr int kCornerOrder[4] = {0, 2, 1, 3};

// May be null, so callers test it before use.
NP2DSTextureCache* Cache()
{
    return NP2DSTextureCache::sInstance;
}
} // namespace

NPParticleSpriteSRC::NPParticleSpriteSRC()
{
    // Slot() steps through the pool by this stride and Render casts the records to
    // NPSpriteParticle, so it has to be set before the pool is allocated.
    mStride = sizeof(NPSpriteParticle);
}

void NPParticleSpriteSRC::BlendCodes(uint32_t blendMode, uint32_t& source, uint32_t& destination)
{
    // Modes above 3 are refused when loading; one set at run time draws as mode 0.
    const uint32_t mode = blendMode < kBlendModeCount ? blendMode : 0;
    source = kBlendCodes[mode][0];
    destination = kBlendCodes[mode][1];
}

uint32_t NPParticleSpriteSRC::TileProduct() const
{
    // The product is truncated, not the factors: 1.5 x 1.5 is 2.25 and counts as 2 tiles.
    const float tiles = TilingU * TilingV;
    if (!(tiles >= 1.0f)) // also NaN
        return 0;
    // The limit is the largest float below 2^32; converting anything larger to uint32_t would be
    // undefined.
    return tiles >= 4294967040.0f ? 0xFFFFFF00u : static_cast<uint32_t>(tiles);
}

uint32_t NPParticleSpriteSRC::GetTileCount() const
{
    // A grid without a whole tile shows the texture as one tile.
    const uint32_t tiles = TileProduct();
    return tiles == 0 ? 1 : tiles;
}

void NPParticleSpriteSRC::Prefetch()
{
    if (mTextureID != kNoTexture && Cache())
        Cache()->GetTexture(mTextureID);
    NPParticleCommonSRC::Prefetch();
}

void NPParticleSpriteSRC::InvalidGraphics()
{
    ComputeTexAtlasParam();
    ComputeNormalizeQuad();
}

void NPParticleSpriteSRC::ComputeTexAtlasParam()
{
    const uint16_t g = NPConfig::mGlobalCoef;
    // Four zero atlas fields mean the whole texture, which needs no texture size and so no cache
    // lookup.
    if ((TexAtlasBiasX == 0.0f && TexAtlasBiasY == 0.0f && TexAtlasSizeX == 0.0f && TexAtlasSizeY == 0.0f) ||
        mTextureID == kNoTexture) {
        mAtlasOffset = NPVector2(0.0f, 0.0f);
        mAtlasScale = g != 0 ? NPVector2(2.0f / g, 2.0f / g) : NPVector2(1.0f, 1.0f);
        return;
    }
    NPTexture* texture = Cache() ? Cache()->GetTexture(mTextureID) : nullptr;
    // Without a usable size the previous offset and scale stay in force; a zero width or height
    // would be a divisor below.
    if (texture == nullptr || texture->GetWidth() == 0 || texture->GetHeight() == 0)
        return;
    const float w = static_cast<float>(texture->GetWidth());
    const float h = static_cast<float>(texture->GetHeight());
    const float k = g != 0 ? 1.0f / g : 1.0f;
    // Pixels become fractions of the texture: with a coefficient of 1, a bias of 64 on a width of
    // 256 gives 0.25.
    mAtlasOffset = NPVector2(TexAtlasBiasX / w * k, TexAtlasBiasY / h * k);
    mAtlasScale = NPVector2(TexAtlasSizeX / w * k, TexAtlasSizeY / h * k);
}

void NPParticleSpriteSRC::ComputeNormalizeQuad()
{
    // The anchor is the point of the quad that lies on the particle's position. Origin 4 spans
    // -0.5 to 0.5 on both axes, Origin 0 spans 0 to 1, and a value above 8 centres the quad like
    // 4.
    const float ox = Origin < 9 ? kOriginX[Origin] : 0.0f;
    const float oy = Origin < 9 ? kOriginY[Origin] : 0.0f;
    mQuad[0] = NPVector2(ox - 0.5f, oy + 0.5f);
    mQuad[1] = NPVector2(ox - 0.5f, oy - 0.5f);
    mQuad[2] = NPVector2(ox + 0.5f, oy - 0.5f);
    mQuad[3] = NPVector2(ox + 0.5f, oy + 0.5f);
}

void NPParticleSpriteSRC::ComputeTexMatrix(NPVector2& scale, NPVector2& offset, const NPSpriteParticle* p) const
{
    // A particle with its own UV offset ignores its tile index: it shows the full atlas
    // rectangle's extent, shifted by that offset.
    if (p->mUVOffset.x != 0.0f || p->mUVOffset.y != 0.0f) {
        scale = NPVector2(1.0f, 1.0f);
        offset = p->mUVOffset;
        return;
    }
    const float invU = 1.0f / TilingU, invV = 1.0f / TilingV;
    scale = NPVector2(invU, invV);
    // Tiles are numbered row by row. With TilingU 4 and TilingV 2, index 6 gives row floor(1.5) =
    // 1 and column 6 - 4 = 2, so the offset is (0.5, 0.5).
    const float row = NPMathWrap::Floor(p->mTileIndex * invU);
    const float column = p->mTileIndex - row * TilingU;
    offset = NPVector2(column * invU, row * invV);
}

void NPParticleSpriteSRC::Render()
{
    // Runs ahead of the early return, so the base step happens even for a hidden, empty or
    // untextured source.
    NPParticleCommonSRC::Render();
    NP2DSRenderStep* batcher = NP2DSRenderStep::sInstance;
    if ((mFlags & kHidden) || mLiveCount == 0 || mTextureID == kNoTexture || batcher == nullptr)
        return;
    uint32_t srcCode = 0, dstCode = 0;
    BlendCodes(BlendMode, srcCode, dstCode);
    NPMatrix4x4 m = NPMatrix4x4::Identity;
    bool apply = false;
    if (XFormMode == kLocalSpace && mOwner) {
        m = mOwner->GetWorldMatrix();
        apply = true;
    }
    // Applies in either XFormMode: a world-space source inside a sub-effect still gets the parent
    // matrix, multiplied with identity. The cast relies on OwnerIsSubEffect having confirmed the
    // owner's type.
    if (OwnerIsSubEffect()) {
        m = static_cast<const NPParticleSubSFX*>(mOwner)->mParentMatrix * m;
        apply = true;
    }
    const bool singleTile = TileProduct() == 1;
    // With a single tile these coordinates serve every particle; otherwise the loop overwrites
    // them for each one.
    NPVector2 uv[4];
    for (int k = 0; k < 4; ++k)
        uv[k] = NPVector2(mAtlasOffset.x + kBaseU[k] * mAtlasScale.x, mAtlasOffset.y + kBaseV[k] * mAtlasScale.y);
    NP2DSRenderStep::Vertex vertices[4];
    for (uint32_t i = 0; i < mLiveCount; ++i) {
        const auto* p = reinterpret_cast<const NPSpriteParticle*>(Slot(mIndices[i]));
        // A particle whose age is exactly 0 is not drawn in this pass, though it stays in the live
        // range.
        if (p->mAge == 0.0f)
            continue;
        const NPVector2 size(p->mSize.x * p->mScale, p->mSize.y * p->mScale);
        NPVector2 v[4];
        if (p->mSpinRate != 0.0f || p->mRotation != 0.0f) {
            // Degrees: a rotation of 30 with a spin rate of 90 after half a second gives 75.
            // Corners are rotated before the position is added, so the quad turns about its anchor
            // and not about the origin.
            const float angle = p->mRotation + p->mSpinRate * p->SecondsAlive();
            const float sine = NPParticleMath::SinH(angle), cosine = NPParticleMath::CosH(angle);
            for (int k = 0; k < 4; ++k) {
                const float cx = size.x * mQuad[k].x, cy = size.y * mQuad[k].y;
                v[k] = NPVector2(p->mPosition.x + cx * cosine - cy * sine, p->mPosition.y + cx * sine + cy * cosine);
            }
        } else {
            for (int k = 0; k < 4; ++k)
                v[k] = NPVector2(p->mPosition.x + size.x * mQuad[k].x, p->mPosition.y + size.y * mQuad[k].y);
        }
        if (apply) {
            // The corner is taken as a point with z = 0, so only the x and y axes and the
            // translation in m[12] and m[13] matter.
            for (auto& corner : v)
                corner = NPVector2(m.m[0] * corner.x + m.m[4] * corner.y + m.m[12],
                                   m.m[1] * corner.x + m.m[5] * corner.y + m.m[13]);
        }
        if (!singleTile) {
            NPVector2 scale, offset;
            ComputeTexMatrix(scale, offset, p);
            for (int k = 0; k < 4; ++k) {
                const float u = offset.x + kBaseU[k] * scale.x, w = offset.y + kBaseV[k] * scale.y;
                uv[k] = NPVector2(mAtlasOffset.x + u * mAtlasScale.x, mAtlasOffset.y + w * mAtlasScale.y);
            }
        }
        // The colour is packed as ARGB from the high byte down: 0x80FF4020 gives a = 128, r = 255,
        // g = 64, b = 32.
        const uint32_t c = p->mColor;
        for (int n = 0; n < 4; ++n) {
            // Position and texture coordinate are picked by the same k, so the reordering keeps
            // each corner's pair together.
            const int k = kCornerOrder[n];
            NP2DSRenderStep::Vertex& out = vertices[n];
            out.x = v[k].x;
            out.y = v[k].y;
            out.z = 0.0f;
            out.u = uv[k].x;
            out.v = uv[k].y;
            out.r = static_cast<uint8_t>(c >> 16);
            out.g = static_cast<uint8_t>(c >> 8);
            out.b = static_cast<uint8_t>(c);
            out.a = static_cast<uint8_t>(c >> 24);
        }
        // A quad the full batcher refuses is dropped.
        batcher->AddHARect(vertices, mTextureID, kProgram, kFilter, srcCode, dstCode);
    }
}

bool NPParticleSpriteSRC::LoadFromXML(TiXmlNode* element)
{
    if (!NPParticleCommonSRC::LoadFromXML(element))
        return false;
    std::string texel;
    NPXmlHelper::ImportValue(element, "BaseTexel", texel);
    NPXmlHelper::ImportValue(element, "TilingU", TilingU);
    NPXmlHelper::ImportValue(element, "TilingV", TilingV);
    NPXmlHelper::ImportValue(element, "BlendMode", BlendMode);
    NPXmlHelper::ImportValue(element, "TexAtlasBiasX", TexAtlasBiasX);
    NPXmlHelper::ImportValue(element, "TexAtlasBiasY", TexAtlasBiasY);
    NPXmlHelper::ImportValue(element, "TexAtlasSizeX", TexAtlasSizeX);
    NPXmlHelper::ImportValue(element, "TexAtlasSizeY", TexAtlasSizeY);
    NPXmlHelper::ImportValue(element, "Origin", Origin);
    // Tested before the texture is registered, so a bad mode never reaches the cache. Fields
    // already read keep their new values after a failure.
    if (BlendMode >= kBlendModeCount)
        return false;
    // Cleared first, so a failed load cannot leave the source drawing an earlier texture.
    mTextureID = kNoTexture;
    if (texel.empty() || Cache() == nullptr)
        return false;
    const std::string directory = NPFileNameHelper::PathName(texel);
    std::string name = NPFileNameHelper::FileName(texel);
    // Binary loading changes only the file name; the directory stays as written in BaseTexel.
    if (NPConfig::mBinaryLoad)
        name = NPFileNameHelper::SafeName(name) + ".pzd";
    mTextureID = Cache()->GetTextureID(directory, name, true, false);
    if (mTextureID == kNoTexture)
        return false;
    // Has to follow the registration, because the atlas rectangle is divided by the size of the
    // texture behind mTextureID.
    ComputeTexAtlasParam();
    return true;
}

bool NPParticleSpriteSRC::SaveIntoXML(TiXmlNode* element) const
{
    NPParticleCommonSRC::SaveIntoXML(element);
    // Only values that differ from the member defaults are written, so these comparisons must
    // change together with the initialisers in the class.
    if (TilingU != 1.0f)
        NPXmlHelper::ExportValue(element, "TilingU", TilingU);
    if (TilingV != 1.0f)
        NPXmlHelper::ExportValue(element, "TilingV", TilingV);
    if (BlendMode != 0)
        NPXmlHelper::ExportValue(element, "BlendMode", BlendMode);
    if (TexAtlasBiasX != 0.0f)
        NPXmlHelper::ExportValue(element, "TexAtlasBiasX", TexAtlasBiasX);
    if (TexAtlasBiasY != 0.0f)
        NPXmlHelper::ExportValue(element, "TexAtlasBiasY", TexAtlasBiasY);
    if (TexAtlasSizeX != 0.0f)
        NPXmlHelper::ExportValue(element, "TexAtlasSizeX", TexAtlasSizeX);
    if (TexAtlasSizeY != 0.0f)
        NPXmlHelper::ExportValue(element, "TexAtlasSizeY", TexAtlasSizeY);
    if (Origin != 4)
        NPXmlHelper::ExportValue(element, "Origin", Origin);
    if (mTextureID != kNoTexture && Cache()) {
        // Path and file are joined without adding a separator. A texture with no file name in the
        // cache is saved without BaseTexel.
        const std::string& file = Cache()->GetFile(mTextureID);
        if (!file.empty())
            NPXmlHelper::ExportValue(element, "BaseTexel",
                                     NPFileNameHelper::UnixName(Cache()->GetPath(mTextureID) + file));
    }
    return true;
}

void NPParticleSpriteSRC::Clone(const NPParticleCommonSRC& from)
{
    NPParticleCommonSRC::Clone(from);
    // Compares the exact type, not ancestry, which is what makes the cast below valid; any other
    // source passes on only its common settings.
    if (from.GetRTTI() != &sRTTI)
        return;
    const auto& sprite = static_cast<const NPParticleSpriteSRC&>(from);
    mTextureID = sprite.mTextureID;
    TilingU = sprite.TilingU;
    TilingV = sprite.TilingV;
    BlendMode = sprite.BlendMode;
    TexAtlasBiasX = sprite.TexAtlasBiasX;
    TexAtlasBiasY = sprite.TexAtlasBiasY;
    TexAtlasSizeX = sprite.TexAtlasSizeX;
    TexAtlasSizeY = sprite.TexAtlasSizeY;
    // The atlas values are copied ready-made, so cloning needs no texture lookup. mQuad is not
    // copied; ComputeNormalizeQuad builds it from Origin.
    mAtlasScale = sprite.mAtlasScale;
    mAtlasOffset = sprite.mAtlasOffset;
    Origin = sprite.Origin;
}
