/*
 * Changes colour, size, rotation and lifetime in two ways. The birth methods draw random values,
 * or take fixed ones, and fold them into the particle's lasting fields, while the tick methods
 * turn age into a fade fraction and scale the shown fields. Contributions multiply or add instead
 * of overwriting, so modifiers of the same kind can be stacked.
 */
#include "NPParticleLookMODs.h"

#include "NPParticleCommonSRC.h"

using namespace NPParticleMath;

const NPRTTI NPParticleFixedColorMOD::sRTTI("NPParticleFixedColorMOD", &NPParticleMOD::sRTTI);
const NPRTTI NPParticleOverLifeColorMOD::sRTTI("NPParticleOverLifeColorMOD", &NPParticleMOD::sRTTI);
const NPRTTI NPParticleSeedColorMOD::sRTTI("NPParticleSeedColorMOD", &NPParticleMOD::sRTTI);
const NPRTTI NPParticleOverLifeSizeMOD::sRTTI("NPParticleOverLifeSizeMOD", &NPParticleMOD::sRTTI);
const NPRTTI NPParticleUniformOverLifeSizeMOD::sRTTI("NPParticleUniformOverLifeSizeMOD", &NPParticleMOD::sRTTI);
const NPRTTI NPParticleSeedSizeMOD::sRTTI("NPParticleSeedSizeMOD", &NPParticleMOD::sRTTI);
const NPRTTI NPParticleUniformSeedSizeMOD::sRTTI("NPParticleUniformSeedSizeMOD", &NPParticleMOD::sRTTI);
const NPRTTI NPParticleSeedRotation2DMOD::sRTTI("NPParticleSeedRotation2DMOD", &NPParticleMOD::sRTTI);
const NPRTTI NPParticleSeedLifetimeMOD::sRTTI("NPParticleSeedLifetimeMOD", &NPParticleMOD::sRTTI);

namespace {
// 0 before FadeBeginTime, rising to 1 at the end of life.
float Fade(float age, float begin)
{
    // Age and begin are both fractions of the life. With begin 0.5, an age of 0.25 gives 0 and an
    // age of 0.75 gives 0.25 / 0.5 = 0.5.
    if (begin > age)
        return 0.0f;
    return (age - begin) / (1.0f - begin);
}
} // namespace

void NPParticleFixedColorMOD::DoBorn(NPCommonParticle& p, NPParticleCommonSRC&)
{
    p.mBaseColor = Tint(p.mBaseColor, BaseColorR, BaseColorG, BaseColorB, BaseColorA);
}

void NPParticleOverLifeColorMOD::DoTick(NPCommonParticle& p, NPParticleCommonSRC&, NPVector2&)
{
    const float f = Fade(p.mAge, FadeBeginTime);
    // The blend runs from Max to Min, the reverse of the size modifiers below. With a Max red of
    // 0.8 and a Min red of 0.2, halfway through the fade the factor is 0.5.
    p.mColor =
        Tint(p.mColor, MaxBaseColorR + (MinBaseColorR - MaxBaseColorR) * f,
             MaxBaseColorG + (MinBaseColorG - MaxBaseColorG) * f, MaxBaseColorB + (MinBaseColorB - MaxBaseColorB) * f,
             MaxBaseColorA + (MinBaseColorA - MaxBaseColorA) * f);
}

void NPParticleSeedColorMOD::DoBorn(NPCommonParticle& p, NPParticleCommonSRC&)
{
    // Each channel has its own draw, so the hue varies as well as the brightness when the colour
    // ranges are open. Sharing one draw would tie the channels together.
    const float a = Lerp(MinBaseColorA, MaxBaseColorA, Random());
    const float r = Lerp(MinBaseColorR, MaxBaseColorR, Random());
    const float g = Lerp(MinBaseColorG, MaxBaseColorG, Random());
    const float b = Lerp(MinBaseColorB, MaxBaseColorB, Random());
    p.mBaseColor = Tint(p.mBaseColor, r, g, b, a);
}

void NPParticleOverLifeSizeMOD::DoTick(NPCommonParticle& p, NPParticleCommonSRC&, NPVector2&)
{
    const float f = Fade(p.mAge, FadeBeginTime);
    // The result is a factor and not a size: with Min 5 and Max 15, f = 0.5 gives 10, so a width
    // of 2 is shown as 20.
    p.mSize.x *= Lerp(MinBaseSizeX, MaxBaseSizeX, f);
    p.mSize.y *= Lerp(MinBaseSizeY, MaxBaseSizeY, f);
}

void NPParticleUniformOverLifeSizeMOD::DoTick(NPCommonParticle& p, NPParticleCommonSRC&, NPVector2&)
{
    const float g = Lerp(MinBaseSize, MaxBaseSize, Fade(p.mAge, FadeBeginTime));
    p.mSize.x *= g;
    p.mSize.y *= g;
}

void NPParticleSeedSizeMOD::DoBorn(NPCommonParticle& p, NPParticleCommonSRC&)
{
    // Separate draws for the two axes let the proportions differ from one particle to the next.
    p.mBaseSize.x *= Lerp(MinBaseSizeX, MaxBaseSizeX, Random());
    p.mBaseSize.y *= Lerp(MinBaseSizeY, MaxBaseSizeY, Random());
}

void NPParticleUniformSeedSizeMOD::DoBorn(NPCommonParticle& p, NPParticleCommonSRC&)
{
    // A single draw used twice keeps the particle's proportions.
    const float g = Lerp(MinBaseSize, MaxBaseSize, Random());
    p.mBaseSize.x *= g;
    p.mBaseSize.y *= g;
}

void NPParticleSeedRotation2DMOD::DoBorn(NPCommonParticle& p, NPParticleCommonSRC&)
{
    // Both values are added, so an angle or spin set by an earlier modifier is kept.
    p.mRotation += Lerp(MinInitSpin, MaxInitSpin, Random());
    p.mSpinRate += Lerp(MinSpinRate, MaxSpinRate, Random());
}

void NPParticleSeedLifetimeMOD::DoBorn(NPCommonParticle& p, NPParticleCommonSRC&)
{
    float lifetime = Lerp(MinBaseLifetime, MaxBaseLifetime, Random());
    // The particle stores the reciprocal of its lifetime, with 0 meaning that none has been set.
    // Lifetimes must be added in seconds: a stored 0.5 is 2 seconds, and a draw of 3 makes 5,
    // stored as 0.2.
    if (p.mInvLifetime != 0.0f)
        lifetime += 1.0f / p.mInvLifetime;
    // A lifetime of 0 or less (or not a number) ends the particle in its
    // first step instead of dividing by zero.
    p.mInvLifetime = lifetime > 0.0f ? 1.0f / lifetime : 1.0e30f;
}
