#pragma once

#include <cstdint>
#include <cstdlib>
#include <type_traits>

#include "NPVector2.h"

class NPParticleSFX;

// One particle of a source's pool. Records are cleared with memset and
// live in a byte pool of `stride`-sized slots, so they stay trivially
// copyable. Colours are packed 0xAARRGGBB.
struct NPCommonParticle
{
    NPVector2 mPrevPosition; // position before this step's integration
    NPVector2 mPosition;     // local space, or world space in world mode
    NPVector2 mVelocity;     // units per second
    NPVector2 mAcceleration; // units per second squared; each step's accumulator starts here
    NPVector2 mBaseSize;
    NPVector2 mSize;   // reset from mBaseSize every step
    float mOrbitAngle; // degrees
    float mOrbitRadius;
    uint32_t mBaseColor;
    uint32_t mColor;    // reset from mBaseColor every step
    float mAge;         // 0 at birth, 1 at the end of life
    float mInvLifetime; // 1 / seconds; 0 never ages
    float mRotation;    // degrees at birth
    float mSpinRate;    // degrees per second
    float mScale;
    NPParticleSFX* mChildFX; // the slot's child effect, owned by the source's pool

    // Seconds since birth; 0 for a particle that never ages.
    float SecondsAlive() const { return mInvLifetime != 0.0f ? mAge / mInvLifetime : 0.0f; }
};

// The sprite source's record.
struct NPSpriteParticle : NPCommonParticle
{
    float mTileIndex;    // tile number, row by row from 0
    NPVector2 mUVOffset; // replaces the tile grid when not (0, 0)
};

static_assert(std::is_trivially_copyable<NPSpriteParticle>::value, "particle records are cleared with memset");

namespace NPParticleMath {
// r in [0, 1]: rand() rounded to float, times 2^-31. The largest results of
// rand() round up to 2^31, so r can be exactly 1. Never seeded by the game.
inline float Random()
{
    return static_cast<float>(std::rand()) * (1.0f / 2147483648.0f);
}

inline float Lerp(float a, float b, float r)
{
    return a + (b - a) * r;
}

// Index into the half-degree tables for an angle in degrees: 2a truncated,
// then the remainder by 720 with the sign of the angle. Angles beyond the
// int range (a damaged file's values) wrap as if at 0.
int HalfDegreeIndex(float degrees);
float SinH(float degrees);
float CosH(float degrees);

// Each channel byte b becomes trunc((b * (1/255) * F) * 255), clamped to
// 0..255 so that factors above 1 cannot spill into the next byte.
uint32_t Tint(uint32_t color, float r, float g, float b, float a);
} // namespace NPParticleMath
