/*
 * Declares the parameters, defaults and saved keys of modifiers that act either once at birth or
 * on every step. A class takes part in birth or in ticking simply by declaring DoBorn or DoTick,
 * which the shared base detects when it binds its functions. The base then walks Keys to load and
 * save the parameters, so a field left out of Keys would keep its default after loading.
 */
#pragma once

#include "NPParticleMOD.h"

// Colour, size, rotation and lifetime modifiers. Seed and fixed classes set
// the base values at birth; over-life classes scale the shown values, which
// the source resets from the base values every step. Colour factors are
// fractions listed alpha first; sizes are factors.

class NPParticleFixedColorMOD : public NPParticleMODOf<NPParticleFixedColorMOD>
{
    // The number is the class's identity in saved files and in the factory, so it must be unique
    // and must not change once files exist. The macro also leaves the access public, which the
    // base template needs to reach Keys and DoBorn.
    NP_PARTICLE_MOD(NPParticleFixedColorMOD, 3241575537u)

    float BaseColorA = 1.0f;
    float BaseColorR = 1.0f;
    float BaseColorG = 1.0f;
    float BaseColorB = 1.0f;

    // Declaring this hides the base's empty DoBorn and gives the member pointer another type,
    // which is how the binding notices it. With no DoTick here, HasTick is false.
    void DoBorn(NPCommonParticle& particle, NPParticleCommonSRC& source);
    template <class V>
    void Keys(V& v)
    {
        // The strings are the element names in the file. Renaming one makes existing files fall
        // back to the default for that value; the order of the calls is the order of writing.
        v("BaseColorA", BaseColorA);
        v("BaseColorR", BaseColorR);
        v("BaseColorG", BaseColorG);
        v("BaseColorB", BaseColorB);
    }
};

// Blends from the Max colour (before FadeBeginTime) to the Min colour at
// the end of life.
class NPParticleOverLifeColorMOD : public NPParticleMODOf<NPParticleOverLifeColorMOD>
{
    NP_PARTICLE_MOD(NPParticleOverLifeColorMOD, 658849179u)

    float MinBaseColorA = 0.0f;
    float MinBaseColorR = 1.0f;
    float MinBaseColorG = 1.0f;
    float MinBaseColorB = 1.0f;
    // With the defaults only alpha differs between the two colours, so an untouched modifier fades
    // the particle out without changing its hue.
    float MaxBaseColorA = 1.0f;
    float MaxBaseColorR = 1.0f;
    float MaxBaseColorG = 1.0f;
    float MaxBaseColorB = 1.0f;
    float FadeBeginTime = 0.0f; // fraction of the life

    // The blend is worked out afresh from the age on each call, so nothing about a particle is
    // stored in the modifier, and one object can serve all particles of its source.
    void DoTick(NPCommonParticle& particle, NPParticleCommonSRC& source, NPVector2& acceleration);
    template <class V>
    void Keys(V& v)
    {
        // Min comes first in the file although it is the colour reached last.
        v("MinBaseColorA", MinBaseColorA);
        v("MinBaseColorR", MinBaseColorR);
        v("MinBaseColorG", MinBaseColorG);
        v("MinBaseColorB", MinBaseColorB);
        v("MaxBaseColorA", MaxBaseColorA);
        v("MaxBaseColorR", MaxBaseColorR);
        v("MaxBaseColorG", MaxBaseColorG);
        v("MaxBaseColorB", MaxBaseColorB);
        v("FadeBeginTime", FadeBeginTime);
    }
};

// Gives each new particle a random factor per channel between that channel's Min and Max. By
// default the colour factors are all 1 and alpha falls anywhere from 0 to 1, so particles differ
// only in opacity.
class NPParticleSeedColorMOD : public NPParticleMODOf<NPParticleSeedColorMOD>
{
    NP_PARTICLE_MOD(NPParticleSeedColorMOD, 4212273948u)

    float MinBaseColorA = 0.0f;
    float MinBaseColorR = 1.0f;
    float MinBaseColorG = 1.0f;
    float MinBaseColorB = 1.0f;
    float MaxBaseColorA = 1.0f;
    float MaxBaseColorR = 1.0f;
    float MaxBaseColorG = 1.0f;
    float MaxBaseColorB = 1.0f;

    void DoBorn(NPCommonParticle& particle, NPParticleCommonSRC& source);
    template <class V>
    void Keys(V& v)
    {
        v("MinBaseColorA", MinBaseColorA);
        v("MinBaseColorR", MinBaseColorR);
        v("MinBaseColorG", MinBaseColorG);
        v("MinBaseColorB", MinBaseColorB);
        v("MaxBaseColorA", MaxBaseColorA);
        v("MaxBaseColorR", MaxBaseColorR);
        v("MaxBaseColorG", MaxBaseColorG);
        v("MaxBaseColorB", MaxBaseColorB);
    }
};

// Grows from the Min size to the Max size over the fade.
class NPParticleOverLifeSizeMOD : public NPParticleMODOf<NPParticleOverLifeSizeMOD>
{
    NP_PARTICLE_MOD(NPParticleOverLifeSizeMOD, 3559610922u)

    float MinBaseSizeX = 5.0f;
    float MinBaseSizeY = 5.0f;
    float MaxBaseSizeX = 15.0f;
    float MaxBaseSizeY = 15.0f;
    // The Min size holds until this fraction of the life. With 0.5 and the default sizes, the
    // factor stays at 5 for the first half, is 10 at three quarters and reaches 15 at the end.
    float FadeBeginTime = 0.0f;

    void DoTick(NPCommonParticle& particle, NPParticleCommonSRC& source, NPVector2& acceleration);
    template <class V>
    void Keys(V& v)
    {
        v("MinBaseSizeX", MinBaseSizeX);
        v("MinBaseSizeY", MinBaseSizeY);
        v("MaxBaseSizeX", MaxBaseSizeX);
        v("MaxBaseSizeY", MaxBaseSizeY);
        v("FadeBeginTime", FadeBeginTime);
    }
};

// The over-life size change with one factor for both axes, so the particle grows or shrinks
// without being stretched. A Max below the Min makes it shrink.
class NPParticleUniformOverLifeSizeMOD : public NPParticleMODOf<NPParticleUniformOverLifeSizeMOD>
{
    NP_PARTICLE_MOD(NPParticleUniformOverLifeSizeMOD, 2742010744u)

    float MinBaseSize = 5.0f;
    float MaxBaseSize = 15.0f;
    float FadeBeginTime = 0.0f;

    void DoTick(NPCommonParticle& particle, NPParticleCommonSRC& source, NPVector2& acceleration);
    template <class V>
    void Keys(V& v)
    {
        v("MinBaseSize", MinBaseSize);
        v("MaxBaseSize", MaxBaseSize);
        v("FadeBeginTime", FadeBeginTime);
    }
};

// Multiplies the base size once at birth by a random factor per axis. Min and Max are equal by
// default, so the factor is exactly 5 until a range is opened.
class NPParticleSeedSizeMOD : public NPParticleMODOf<NPParticleSeedSizeMOD>
{
    NP_PARTICLE_MOD(NPParticleSeedSizeMOD, 2411899526u)

    float MinBaseSizeX = 5.0f;
    float MinBaseSizeY = 5.0f;
    float MaxBaseSizeX = 5.0f;
    float MaxBaseSizeY = 5.0f;

    void DoBorn(NPCommonParticle& particle, NPParticleCommonSRC& source);
    template <class V>
    void Keys(V& v)
    {
        v("MinBaseSizeX", MinBaseSizeX);
        v("MinBaseSizeY", MinBaseSizeY);
        v("MaxBaseSizeX", MaxBaseSizeX);
        v("MaxBaseSizeY", MaxBaseSizeY);
    }
};

// Scales both axes of the base size by the same random factor. Over-life size modifiers later
// multiply what is shown, so a seed factor of 2 and an over-life factor of 3 give 6 times the
// size.
class NPParticleUniformSeedSizeMOD : public NPParticleMODOf<NPParticleUniformSeedSizeMOD>
{
    NP_PARTICLE_MOD(NPParticleUniformSeedSizeMOD, 332080196u)

    float MinBaseSize = 5.0f;
    float MaxBaseSize = 5.0f;

    void DoBorn(NPCommonParticle& particle, NPParticleCommonSRC& source);
    template <class V>
    void Keys(V& v)
    {
        v("MinBaseSize", MinBaseSize);
        v("MaxBaseSize", MaxBaseSize);
    }
};

// Starting angle (degrees) and spin (degrees per second).
class NPParticleSeedRotation2DMOD : public NPParticleMODOf<NPParticleSeedRotation2DMOD>
{
    NP_PARTICLE_MOD(NPParticleSeedRotation2DMOD, 1630751046u)

    float MinSpinRate = 0.0f;
    // A range across zero, such as -90 to 90, makes some particles turn one way and some the
    // other. The default range is zero and adds no spin.
    float MaxSpinRate = 0.0f;
    float MinInitSpin = 0.0f;
    float MaxInitSpin = 0.0f;

    void DoBorn(NPCommonParticle& particle, NPParticleCommonSRC& source);
    template <class V>
    void Keys(V& v)
    {
        v("MinSpinRate", MinSpinRate);
        v("MaxSpinRate", MaxSpinRate);
        v("MinInitSpin", MinInitSpin);
        v("MaxInitSpin", MaxInitSpin);
    }
};

// Lifetime in seconds; several on one source add up.
class NPParticleSeedLifetimeMOD : public NPParticleMODOf<NPParticleSeedLifetimeMOD>
{
    NP_PARTICLE_MOD(NPParticleSeedLifetimeMOD, 340216573u)

    float MinBaseLifetime = 2.5f;
    // Equal bounds give every particle the same lifetime; 2.5 seconds alone on a source is stored
    // in the particle as 1 / 2.5 = 0.4.
    float MaxBaseLifetime = 2.5f;

    // The draw happens once, at birth. Later changes to the bounds affect new particles only.
    void DoBorn(NPCommonParticle& particle, NPParticleCommonSRC& source);
    template <class V>
    void Keys(V& v)
    {
        v("MinBaseLifetime", MinBaseLifetime);
        v("MaxBaseLifetime", MaxBaseLifetime);
    }
};
