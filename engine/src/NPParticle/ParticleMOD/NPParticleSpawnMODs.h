#pragma once

#include "NPParticleMOD.h"

// Spawn-shape and location modifiers: where a new particle starts and, for
// the shape spawners, how it starts to move. Positions, velocities and
// accelerations are relative to the emitter (scaled by the particle's
// mScale); world-mode sources transform them after every Born.

// Places particles on a circle or an arc of it, at random angles or
// stepping by AngleDelta, moving outward.
class NPParticleCircleSpawnMOD : public NPParticleMODOf<NPParticleCircleSpawnMOD>
{
    NP_PARTICLE_MOD(NPParticleCircleSpawnMOD, 2240060906u)

    float AngleDelta = 0.0f; // degrees per birth; 0: a random angle on the arc
    float CircleRadius = 150.0f;
    float MinRadialAccel = 0.0f;
    float MaxRadialAccel = 0.0f;
    float MinTangentAccel = 0.0f;
    float MaxTangentAccel = 0.0f;
    float MinRadialVelocity = 100.0f;
    float MaxRadialVelocity = 100.0f;
    float MinArcAngle = 0.0f;
    float MaxArcAngle = 360.0f;
    float DistributeDelta = 0.0f; // the radius shrinks by up to this much
    float InitialAngle = 0.0f;    // the running angle after Reset and Clone
    float mAngle = 0.0f;          // running angle, degrees

    void Reset() override { mAngle = InitialAngle; }
    void DoBorn(NPCommonParticle& particle, NPParticleCommonSRC& source);
    template <class V>
    void Keys(V& v)
    {
        v("AngleDelta", AngleDelta);
        v("CircleRadius", CircleRadius);
        v("MinRadialAccel", MinRadialAccel);
        v("MaxRadialAccel", MaxRadialAccel);
        v("MinTangentAccel", MinTangentAccel);
        v("MaxTangentAccel", MaxTangentAccel);
        v("MinRadialVelocity", MinRadialVelocity);
        v("MaxRadialVelocity", MaxRadialVelocity);
        v("MinArcAngle", MinArcAngle);
        v("MaxArcAngle", MaxArcAngle);
        v("DistributeDelta", DistributeDelta);
        v("InitialAngle", InitialAngle);
    }
};

// The same on an ellipse of full axes EllipseAxisX by EllipseAxisY; the
// class name ends in "Mod" in the file too.
class NPParticleEllipseSpawnMod : public NPParticleMODOf<NPParticleEllipseSpawnMod>
{
    NP_PARTICLE_MOD(NPParticleEllipseSpawnMod, 3208067279u)

    float AngleDelta = 0.0f;
    float EllipseAxisX = 200.0f;
    float EllipseAxisY = 100.0f;
    float MinRadialAccel = 0.0f;
    float MaxRadialAccel = 0.0f;
    float MinTangentAccel = 0.0f;
    float MaxTangentAccel = 0.0f;
    float MinRadialVelocity = 100.0f;
    float MaxRadialVelocity = 100.0f;
    float MinArcAngle = 0.0f;
    float MaxArcAngle = 360.0f;
    float mStartAngle = 0.0f; // no key
    float mAngle = 0.0f;

    void Reset() override { mAngle = mStartAngle; }
    void DoBorn(NPCommonParticle& particle, NPParticleCommonSRC& source);
    template <class V>
    void Keys(V& v)
    {
        v("AngleDelta", AngleDelta);
        v("EllipseAxisX", EllipseAxisX);
        v("EllipseAxisY", EllipseAxisY);
        v("MinRadialAccel", MinRadialAccel);
        v("MaxRadialAccel", MaxRadialAccel);
        v("MinTangentAccel", MinTangentAccel);
        v("MaxTangentAccel", MaxTangentAccel);
        v("MinRadialVelocity", MinRadialVelocity);
        v("MaxRadialVelocity", MaxRadialVelocity);
        v("MinArcAngle", MinArcAngle);
        v("MaxArcAngle", MaxArcAngle);
    }
};

// Moves a new particle by a random offset inside a rectangle. The Z values
// are kept for the file only.
class NPParticleSeedLocationMOD : public NPParticleMODOf<NPParticleSeedLocationMOD>
{
    NP_PARTICLE_MOD(NPParticleSeedLocationMOD, 700100942u)

    float MinBaseLocationX = 0.0f;
    float MinBaseLocationY = 0.0f;
    float MinBaseLocationZ = 0.0f;
    float MaxBaseLocationX = 0.0f;
    float MaxBaseLocationY = 0.0f;
    float MaxBaseLocationZ = 0.0f;

    void DoBorn(NPCommonParticle& particle, NPParticleCommonSRC& source);
    template <class V>
    void Keys(V& v)
    {
        v("MinBaseLocationX", MinBaseLocationX);
        v("MinBaseLocationY", MinBaseLocationY);
        v("MinBaseLocationZ", MinBaseLocationZ);
        v("MaxBaseLocationX", MaxBaseLocationX);
        v("MaxBaseLocationY", MaxBaseLocationY);
        v("MaxBaseLocationZ", MaxBaseLocationZ);
    }
};

// Turns the birth position into an orbit around (OrbitX, OrbitY) and moves
// the particle along it every step.
class NPParticleOrbitLocationMOD : public NPParticleMODOf<NPParticleOrbitLocationMOD>
{
    NP_PARTICLE_MOD(NPParticleOrbitLocationMOD, 3572907521u)

    float OrbitX = 0.0f;
    float OrbitY = 0.0f;
    float OrbitRate = 90.0f;  // degrees per second
    float OrbitOffset = 0.0f; // radius shrink, units per second

    void DoBorn(NPCommonParticle& particle, NPParticleCommonSRC& source);
    void DoTick(NPCommonParticle& particle, NPParticleCommonSRC& source, NPVector2& acceleration);
    template <class V>
    void Keys(V& v)
    {
        v("OrbitRate", OrbitRate);
        v("OrbitX", OrbitX);
        v("OrbitY", OrbitY);
        v("OrbitOffset", OrbitOffset);
    }
};
