#pragma once

#include <cstring>

#include "NPCommonParticle.h"
#include "NPMathWrap.h"
#include "NPParticleSpriteSRC.h"

// A fresh record as the source makes it before the Born calls: cleared,
// opaque white, unit size and scale.
inline NPSpriteParticle NewParticle()
{
    NPSpriteParticle p;
    std::memset(static_cast<void*>(&p), 0, sizeof(p));
    p.mBaseColor = p.mColor = 0xFFFFFFFFu;
    p.mBaseSize = p.mSize = NPVector2(1.0f, 1.0f);
    p.mScale = 1.0f;
    return p;
}

// Colour channel bytes of a packed 0xAARRGGBB value.
inline uint32_t Alpha(uint32_t c)
{
    return c >> 24;
}
inline uint32_t Red(uint32_t c)
{
    return (c >> 16) & 0xFFu;
}
inline uint32_t Green(uint32_t c)
{
    return (c >> 8) & 0xFFu;
}
inline uint32_t Blue(uint32_t c)
{
    return c & 0xFFu;
}
