#pragma once

#include "NPCurveChannel.h"
#include "NPParticleMOD.h"

// Curve-driven modifiers: every curve is sampled at the particle's age. The
// colour curves multiply the shown colour, the size curves the shown size;
// attract velocity replaces the velocity with one towards a point.

namespace NPParticleCurves {
// A linear curve from (0, value) to (1, value).
NPCurveChannel Constant(float value);
} // namespace NPParticleCurves

class NPParticleCurvedColorMOD : public NPParticleMODOf<NPParticleCurvedColorMOD>
{
    NP_PARTICLE_MOD(NPParticleCurvedColorMOD, 2247798946u)

    NPCurveChannel CurveR = NPParticleCurves::Constant(1.0f);
    NPCurveChannel CurveG = NPParticleCurves::Constant(1.0f);
    NPCurveChannel CurveB = NPParticleCurves::Constant(1.0f);
    NPCurveChannel CurveA = NPParticleCurves::Constant(1.0f);

    void DoTick(NPCommonParticle& particle, NPParticleCommonSRC& source, NPVector2& acceleration);
    template <class V>
    void Keys(V& v)
    {
        v("CurveR", CurveR);
        v("CurveG", CurveG);
        v("CurveB", CurveB);
        v("CurveA", CurveA);
    }
};

class NPParticleCurvedAlphaMOD : public NPParticleMODOf<NPParticleCurvedAlphaMOD>
{
    NP_PARTICLE_MOD(NPParticleCurvedAlphaMOD, 3358199419u)

    NPCurveChannel CurveA = NPParticleCurves::Constant(1.0f);

    void DoTick(NPCommonParticle& particle, NPParticleCommonSRC& source, NPVector2& acceleration);
    template <class V>
    void Keys(V& v)
    {
        v("CurveA", CurveA);
    }
};

class NPParticleCurvedSizeMOD : public NPParticleMODOf<NPParticleCurvedSizeMOD>
{
    NP_PARTICLE_MOD(NPParticleCurvedSizeMOD, 1368485167u)

    NPCurveChannel CurveX = NPParticleCurves::Constant(1.0f);
    NPCurveChannel CurveY = NPParticleCurves::Constant(1.0f);

    void DoTick(NPCommonParticle& particle, NPParticleCommonSRC& source, NPVector2& acceleration);
    template <class V>
    void Keys(V& v)
    {
        v("CurveX", CurveX);
        v("CurveY", CurveY);
    }
};

class NPParticleCurvedUniformSizeMOD : public NPParticleMODOf<NPParticleCurvedUniformSizeMOD>
{
    NP_PARTICLE_MOD(NPParticleCurvedUniformSizeMOD, 2246608728u)

    NPCurveChannel CurveSize = NPParticleCurves::Constant(1.0f);

    void DoTick(NPCommonParticle& particle, NPParticleCommonSRC& source, NPVector2& acceleration);
    template <class V>
    void Keys(V& v)
    {
        v("CurveSize", CurveSize);
    }
};

// Velocity towards (AttractLocationX, AttractLocationY) at the speed the
// curve gives; the Z value is kept for the file only.
class NPParticleAttractVelocityMOD : public NPParticleMODOf<NPParticleAttractVelocityMOD>
{
    NP_PARTICLE_MOD(NPParticleAttractVelocityMOD, 3203324020u)

    float AttractLocationX = 0.0f;
    float AttractLocationY = 0.0f;
    float AttractLocationZ = 0.0f;
    NPCurveChannel CurveAttractPower = NPParticleCurves::Constant(0.0f);

    void DoTick(NPCommonParticle& particle, NPParticleCommonSRC& source, NPVector2& acceleration);
    template <class V>
    void Keys(V& v)
    {
        v("AttractLocationX", AttractLocationX);
        v("AttractLocationY", AttractLocationY);
        v("AttractLocationZ", AttractLocationZ);
        v("CurveAttractPower", CurveAttractPower);
    }
};
