/*
 * Picks the tile or texture offset a sprite particle shows. Each value is recomputed from the
 * particle's age or set once at birth, so nothing accumulates between steps and the modifiers hold
 * no running state.
 */
#include "NPParticleUVMODs.h"

#include <cmath>

#include "NPMathWrap.h"
#include "NPParticleCommonSRC.h"

using namespace NPParticleMath;

const NPRTTI NPParticleFlipbookUVMOD::sRTTI("NPParticleFlipbookUVMOD", &NPParticleMOD::sRTTI);
const NPRTTI NPParticleScrollAnimMOD::sRTTI("NPParticleScrollAnimMOD", &NPParticleMOD::sRTTI);
const NPRTTI NPParticleTileSubTexMOD::sRTTI("NPParticleTileSubTexMOD", &NPParticleMOD::sRTTI);

namespace {
// The stride stands in for a type check: a slot smaller than the sprite record has no room for its
// extra fields, so callers get null and must leave the particle alone.
NPSpriteParticle* Sprite(NPCommonParticle& p, const NPParticleCommonSRC& source)
{
    if (source.GetStride() < sizeof(NPSpriteParticle))
        return nullptr;
    return static_cast<NPSpriteParticle*>(&p);
}

// Frames elapsed: t x rate truncated; negative or not a number gives 0.
uint32_t Frames(float value)
{
    if (!(value > 0.0f))
        return 0;
    // 4294967040 is the largest float below 2^32; converting a float of 2^32 or more to uint32_t
    // is undefined.
    return value >= 4294967040.0f ? 0xFFFFFF00u : static_cast<uint32_t>(value);
}
} // namespace

void NPParticleFlipbookUVMOD::DoBorn(NPCommonParticle& p, NPParticleCommonSRC& source)
{
    if (NPSpriteParticle* sprite = Sprite(p, source))
        sprite->mTileIndex = static_cast<float>(StartTile);
}

void NPParticleFlipbookUVMOD::DoTick(NPCommonParticle& p, NPParticleCommonSRC& source, NPVector2&)
{
    NPSpriteParticle* sprite = Sprite(p, source);
    if (sprite == nullptr)
        return;
    const uint32_t n = source.GetTileCount(); // at least 1
    // At 0.5 s, 24 tiles per second and StartTile 2, k is 14; with 8 tiles, looping shows 6 and
    // not looping holds 7.
    uint32_t k = Frames(p.SecondsAlive() * Framerate) + StartTile;
    if (Loop)
        k %= n;
    else if (k > n - 1)
        k = n - 1;
    sprite->mTileIndex = static_cast<float>(k);
}

void NPParticleScrollAnimMOD::DoTick(NPCommonParticle& p, NPParticleCommonSRC& source, NPVector2&)
{
    NPSpriteParticle* sprite = Sprite(p, source);
    if (sprite == nullptr)
        return;
    const float t = p.SecondsAlive();
    sprite->mUVOffset = NPVector2(t * SpeedU, t * SpeedV);
    if (!Loop) {
        if (sprite->mUVOffset.x > 1.0f)
            sprite->mUVOffset.x = 1.0f;
        if (sprite->mUVOffset.y > 1.0f)
            sprite->mUVOffset.y = 1.0f;
    }
}

void NPParticleTileSubTexMOD::DoBorn(NPCommonParticle& p, NPParticleCommonSRC& source)
{
    NPSpriteParticle* sprite = Sprite(p, source);
    if (sprite == nullptr)
        return;
    const uint32_t n = source.GetTileCount();
    uint32_t tile = 0;
    if (TileIndex >= 0) {
        // With 16 tiles, a TileIndex of 20 shows tile 15.
        tile = static_cast<uint32_t>(TileIndex) > n - 1 ? n - 1 : static_cast<uint32_t>(TileIndex);
    } else {
        // r can be exactly 1, which would name tile n: keep it on the last tile.
        tile = Frames(NPMathWrap::Floor(Random() * static_cast<float>(n)));
        if (tile > n - 1)
            tile = n - 1;
    }
    sprite->mTileIndex = static_cast<float>(tile);
}
