#pragma once

#include "NPParticleMOD.h"

// Motion modifiers. Every step the source starts the accumulator at the
// particle's mAcceleration, runs the Ticks, then integrates velocity and
// position. Z parameters are kept for the file only.

// A constant pull towards a point; particles inside the kill zone end.
class NPParticleAttractAccelMOD : public NPParticleMODOf<NPParticleAttractAccelMOD>
{
    NP_PARTICLE_MOD(NPParticleAttractAccelMOD, 664058351u)

    float AttractLocationX = 0.0f;
    float AttractLocationY = 0.0f;
    float AttractLocationZ = 0.0f;
    float AttractPower = 0.0f;    // units per second squared
    float AttractKillZone = 0.0f; // radius; 0 or less removes nothing

    void DoTick(NPCommonParticle& particle, NPParticleCommonSRC& source, NPVector2& acceleration);
    template <class V>
    void Keys(V& v)
    {
        v("AttractLocationX", AttractLocationX);
        v("AttractLocationY", AttractLocationY);
        v("AttractLocationZ", AttractLocationZ);
        v("AttractPower", AttractPower);
        v("AttractKillZone", AttractKillZone);
    }
};

// A random constant acceleration per particle.
class NPParticleSeedAccelMOD : public NPParticleMODOf<NPParticleSeedAccelMOD>
{
    NP_PARTICLE_MOD(NPParticleSeedAccelMOD, 2882393272u)

    float MinBaseAccelX = -100.0f;
    float MinBaseAccelY = -100.0f;
    float MinBaseAccelZ = 0.0f;
    float MaxBaseAccelX = 100.0f;
    float MaxBaseAccelY = 100.0f;
    float MaxBaseAccelZ = 0.0f;

    void DoBorn(NPCommonParticle& particle, NPParticleCommonSRC& source);
    template <class V>
    void Keys(V& v)
    {
        v("MinBaseAccelX", MinBaseAccelX);
        v("MinBaseAccelY", MinBaseAccelY);
        v("MinBaseAccelZ", MinBaseAccelZ);
        v("MaxBaseAccelX", MaxBaseAccelX);
        v("MaxBaseAccelY", MaxBaseAccelY);
        v("MaxBaseAccelZ", MaxBaseAccelZ);
    }
};

// An acceleration swinging along a cosine of the particle's age; full
// strength at birth, period Cycle x mScale seconds.
class NPParticleSineAccelMOD : public NPParticleMODOf<NPParticleSineAccelMOD>
{
    NP_PARTICLE_MOD(NPParticleSineAccelMOD, 943680631u)

    float BaseAccelX = -100.0f;
    float BaseAccelY = -100.0f;
    float BaseAccelZ = 0.0f;
    float Cycle = 2.5f; // seconds at scale 1

    void DoTick(NPCommonParticle& particle, NPParticleCommonSRC& source, NPVector2& acceleration);
    template <class V>
    void Keys(V& v)
    {
        v("BaseAccelX", BaseAccelX);
        v("BaseAccelY", BaseAccelY);
        v("BaseAccelZ", BaseAccelZ);
        v("Cycle", Cycle);
    }
};

// Braking in proportion to the velocity (per second).
class NPParticleDampingAccelMOD : public NPParticleMODOf<NPParticleDampingAccelMOD>
{
    NP_PARTICLE_MOD(NPParticleDampingAccelMOD, 4252040013u)

    float DampingSize = 0.0f;

    void DoTick(NPCommonParticle& particle, NPParticleCommonSRC& source, NPVector2& acceleration);
    template <class V>
    void Keys(V& v)
    {
        v("DampingSize", DampingSize);
    }
};

// A random starting velocity times a random factor.
class NPParticleSeedVelocityMOD : public NPParticleMODOf<NPParticleSeedVelocityMOD>
{
    NP_PARTICLE_MOD(NPParticleSeedVelocityMOD, 3142955255u)

    float MinBaseVelocityX = 0.0f;
    float MinBaseVelocityY = -100.0f;
    float MinBaseVelocityZ = 0.0f;
    float MaxBaseVelocityX = 0.0f;
    float MaxBaseVelocityY = -100.0f;
    float MaxBaseVelocityZ = 0.0f;
    float MinMultiplier = 1.0f;
    float MaxMultiplier = 1.0f;

    void DoBorn(NPCommonParticle& particle, NPParticleCommonSRC& source);
    template <class V>
    void Keys(V& v)
    {
        v("MinBaseVelocityX", MinBaseVelocityX);
        v("MinBaseVelocityY", MinBaseVelocityY);
        v("MinBaseVelocityZ", MinBaseVelocityZ);
        v("MaxBaseVelocityX", MaxBaseVelocityX);
        v("MaxBaseVelocityY", MaxBaseVelocityY);
        v("MaxBaseVelocityZ", MaxBaseVelocityZ);
        v("MinMultiplier", MinMultiplier);
        v("MaxMultiplier", MaxMultiplier);
    }
};

// Freezes a particle once its y reaches a horizontal line
// whose height is drawn afresh at every Tick.
class NPParticleHorizontalStopMOD : public NPParticleMODOf<NPParticleHorizontalStopMOD>
{
    NP_PARTICLE_MOD(NPParticleHorizontalStopMOD, 1714021576u)

    float MinStopThreshold = 0.0f;
    float MaxStopThreshold = 0.0f;

    void DoTick(NPCommonParticle& particle, NPParticleCommonSRC& source, NPVector2& acceleration);
    template <class V>
    void Keys(V& v)
    {
        v("MinStopThreshold", MinStopThreshold);
        v("MaxStopThreshold", MaxStopThreshold);
    }
};
