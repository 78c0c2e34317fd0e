#pragma once

#include <cstdint>
#include <string>

#include "NPParticleCommonSRC.h"

// The one concrete source: every live particle is a textured quad handed to
// the 2D batcher. The texture may be a rectangle of an atlas and may be cut
// into TilingU x TilingV tiles.
class NPParticleSpriteSRC : public NPParticleCommonSRC
{
public:
    static constexpr uint32_t kNoTexture = 0xFFFFFFFFu;
    static constexpr uint32_t kBlendModeCount = 4;
    // Batcher program and filter of every particle quad.
    static constexpr uint32_t kProgram = 1;
    static constexpr uint32_t kFilter = 1;
    static const NPRTTI sRTTI;

    NPParticleSpriteSRC();

    const NPRTTI* GetRTTI() const override { return &sRTTI; }
    void Prefetch() override;
    void Render() override;
    // False for an empty BaseTexel, a texture the cache cannot register, or
    // a BlendMode outside 0..3.
    bool LoadFromXML(TiXmlNode* element) override;
    bool SaveIntoXML(TiXmlNode* element) const override;
    void Clone(const NPParticleCommonSRC& from) override;
    uint32_t GetTileCount() const override;
    void ComputeTexAtlasParam();
    void ComputeNormalizeQuad();
    void ComputeTexMatrix(NPVector2& scale, NPVector2& offset, const NPSpriteParticle* particle) const;

    // (source, destination) blend codes of the batcher for a blend mode.
    static void BlendCodes(uint32_t blendMode, uint32_t& source, uint32_t& destination);

    uint32_t GetTextureID() const { return mTextureID; }
    const NPVector2& GetAtlasOffset() const { return mAtlasOffset; }
    const NPVector2& GetAtlasScale() const { return mAtlasScale; }
    const NPVector2* GetQuad() const { return mQuad; }

    uint32_t BlendMode = 0; // 0 additive, 1 alpha, 2 screen, 3 opaque
    float TilingU = 1.0f;
    float TilingV = 1.0f;
    float TexAtlasBiasX = 0.0f; // pixels of the full-size texture
    float TexAtlasBiasY = 0.0f;
    float TexAtlasSizeX = 0.0f;
    float TexAtlasSizeY = 0.0f;
    uint32_t Origin = 4; // anchor 0..8; 4 centres the quad

protected:
    void InvalidGraphics() override;
    // TilingU x TilingV truncated; 0 below one tile.
    uint32_t TileProduct() const;

    uint32_t mTextureID = kNoTexture;
    NPVector2 mAtlasOffset;
    NPVector2 mAtlasScale;
    NPVector2 mQuad[4];
};
