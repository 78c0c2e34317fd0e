/*
 * Multiplies curve samples into a particle's shown colour or size, or turns a sample into a
 * velocity towards a point. Each class here defines only a tick, so nothing is done at birth and
 * the result depends on the particle's current age. Colour and size factors multiply, so several
 * such modifiers on one source combine.
 */
#include "NPParticleCurvedMODs.h"

#include "NPMathWrap.h"
#include "NPParticleCommonSRC.h"

using namespace NPParticleMath;

const NPRTTI NPParticleCurvedColorMOD::sRTTI("NPParticleCurvedColorMOD", &NPParticleMOD::sRTTI);
const NPRTTI NPParticleCurvedAlphaMOD::sRTTI("NPParticleCurvedAlphaMOD", &NPParticleMOD::sRTTI);
const NPRTTI NPParticleCurvedSizeMOD::sRTTI("NPParticleCurvedSizeMOD", &NPParticleMOD::sRTTI);
const NPRTTI NPParticleCurvedUniformSizeMOD::sRTTI("NPParticleCurvedUniformSizeMOD", &NPParticleMOD::sRTTI);
const NPRTTI NPParticleAttractVelocityMOD::sRTTI("NPParticleAttractVelocityMOD", &NPParticleMOD::sRTTI);

NPCurveChannel NPParticleCurves::Constant(float value)
{
    NPCurveChannel curve;
    NPCurveControlPoint point;
    point.Key = 0.0f;
    point.Ret = value;
    curve.Append(point);
    point.Key = 1.0f;
    curve.Append(point);
    return curve;
}

void NPParticleCurvedColorMOD::DoTick(NPCommonParticle& p, NPParticleCommonSRC&, NPVector2&)
{
    const float age = p.mAge;
    p.mColor = Tint(p.mColor, CurveR.Sample(age), CurveG.Sample(age), CurveB.Sample(age), CurveA.Sample(age));
}

void NPParticleCurvedAlphaMOD::DoTick(NPCommonParticle& p, NPParticleCommonSRC&, NPVector2&)
{
    // Factors of 1 leave red, green and blue as they were.
    p.mColor = Tint(p.mColor, 1.0f, 1.0f, 1.0f, CurveA.Sample(p.mAge));
}

void NPParticleCurvedSizeMOD::DoTick(NPCommonParticle& p, NPParticleCommonSRC&, NPVector2&)
{
    p.mSize.x *= CurveX.Sample(p.mAge);
    p.mSize.y *= CurveY.Sample(p.mAge);
}

void NPParticleCurvedUniformSizeMOD::DoTick(NPCommonParticle& p, NPParticleCommonSRC&, NPVector2&)
{
    // One sample serves both axes, which keeps the proportions: a 10 by 20 particle with a sample
    // of 1.5 becomes 15 by 30.
    const float g = CurveSize.Sample(p.mAge);
    p.mSize.x *= g;
    p.mSize.y *= g;
}

void NPParticleAttractVelocityMOD::DoTick(NPCommonParticle& p, NPParticleCommonSRC&, NPVector2&)
{
    const float power = CurveAttractPower.Sample(p.mAge);
    const float dx = AttractLocationX - p.mPrevPosition.x, dy = AttractLocationY - p.mPrevPosition.y;
    const float length = NPMathWrap::Sqrt(dx * dx + dy * dy);
    // At the point itself there is no direction, and dividing by the length would give
    // not-a-number velocities.
    if (length == 0.0f) {
        p.mVelocity = NPVector2::Zero;
        return;
    }
    const float speed = power * p.mScale;
    // Dividing by the length leaves only the direction, so distance does not change the speed: an
    // offset of (3, 4) with speed 10 gives (6, 8). A negative sample drives the particle away.
    p.mVelocity = NPVector2(dx / length * speed, dy / length * speed);
}
