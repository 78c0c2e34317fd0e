/*
 * Gives new particles their starting place and motion, and keeps orbiting ones on their path. The
 * circle and ellipse spawners pick an angle, turn it into an offset and pass it to a shared helper
 * that adds to position, velocity and acceleration. The orbit modifier instead reads the position
 * left by earlier modifiers at birth, stores it as radius and angle, and rebuilds the position
 * from those at every tick.
 */
#include "NPParticleSpawnMODs.h"

#include <algorithm>

#include "NPMathWrap.h"
#include "NPParticleCommonSRC.h"

using namespace NPParticleMath;

const NPRTTI NPParticleCircleSpawnMOD::sRTTI("NPParticleCircleSpawnMOD", &NPParticleMOD::sRTTI);
const NPRTTI NPParticleEllipseSpawnMod::sRTTI("NPParticleEllipseSpawnMod", &NPParticleMOD::sRTTI);
const NPRTTI NPParticleSeedLocationMOD::sRTTI("NPParticleSeedLocationMOD", &NPParticleMOD::sRTTI);
const NPRTTI NPParticleOrbitLocationMOD::sRTTI("NPParticleOrbitLocationMOD", &NPParticleMOD::sRTTI);

namespace {
// Steps the running angle along the arc, or draws a random one.
float NextAngle(float& angle, float delta, float minArc, float maxArc)
{
    if (delta == 0.0f) {
        angle = Lerp(minArc, maxArc, Random());
    } else {
        // Stepped before use, so the first birth sits one delta past the start: with delta 90 on
        // 0..360 from 0 the births get 90, 180, 270, then 360 wraps to 0.
        angle += delta;
        if (angle >= maxArc)
            angle = minArc;
        else if (angle <= minArc)
            angle = maxArc;
    }
    return angle;
}

// Offset o placed on the particle with radial speed and radial and
// tangential accelerations along it (three draws in this order).
void Launch(NPCommonParticle& p, NPVector2 o, float minVel, float maxVel, float minRad, float maxRad, float minTan,
            float maxTan)
{
    const float s = p.mScale;
    const float length = NPMathWrap::Sqrt(o.x * o.x + o.y * o.y);
    // A zero offset has no direction; d and t are then zero and no speed or acceleration is added.
    const NPVector2 d = length != 0.0f ? NPVector2(o.x / length, o.y / length) : NPVector2::Zero;
    const NPVector2 t(-d.y, d.x);
    p.mPosition = p.mPosition + o * s;
    p.mVelocity = p.mVelocity + d * (Lerp(minVel, maxVel, Random()) * s);
    p.mAcceleration = p.mAcceleration + d * (Lerp(minRad, maxRad, Random()) * s);
    p.mAcceleration = p.mAcceleration + t * (Lerp(minTan, maxTan, Random()) * s);
}
} // namespace

void NPParticleCircleSpawnMOD::DoBorn(NPCommonParticle& p, NPParticleCommonSRC& source)
{
    const float theta = NextAngle(mAngle, AngleDelta, MinArcAngle, MaxArcAngle);
    // Held at 0 when DistributeDelta exceeds the radius: 150 - 200 x 0.9 would give -30.
    const float radius = std::max(0.0f, CircleRadius - DistributeDelta * Random());
    // Placed on the far side of the centre from the direction theta.
    const float phi = theta + 180.0f;
    Launch(p, NPVector2(radius * CosH(phi), radius * SinH(phi)), MinRadialVelocity, MaxRadialVelocity, MinRadialAccel,
           MaxRadialAccel, MinTangentAccel, MaxTangentAccel);
    // Matches the heading ComputeParticleDirUp gives for outward motion, and survives only if the
    // particle has no speed when the source runs that after Born.
    if (source.AutoUpDir)
        p.mRotation = phi + 90.0f;
}

void NPParticleEllipseSpawnMod::DoBorn(NPCommonParticle& p, NPParticleCommonSRC&)
{
    const float phi = NextAngle(mAngle, AngleDelta, MinArcAngle, MaxArcAngle) + 180.0f;
    // x takes the sine and y the cosine: the reverse of the circle.
    Launch(p, NPVector2(EllipseAxisX / 2.0f * SinH(phi), EllipseAxisY / 2.0f * CosH(phi)), MinRadialVelocity,
           MaxRadialVelocity, MinRadialAccel, MaxRadialAccel, MinTangentAccel, MaxTangentAccel);
}

void NPParticleSeedLocationMOD::DoBorn(NPCommonParticle& p, NPParticleCommonSRC&)
{
    p.mPosition.x += Lerp(MinBaseLocationX, MaxBaseLocationX, Random()) * p.mScale;
    p.mPosition.y += Lerp(MinBaseLocationY, MaxBaseLocationY, Random()) * p.mScale;
}

void NPParticleOrbitLocationMOD::DoBorn(NPCommonParticle& p, NPParticleCommonSRC&)
{
    const NPVector2 v(p.mPosition.x - OrbitX, p.mPosition.y - OrbitY);
    const float length = NPMathWrap::Sqrt(v.x * v.x + v.y * v.y);
    p.mOrbitRadius = length;
    // A particle born on the centre starts its orbit at angle 0.
    if (!(length > 0.0f)) {
        p.mOrbitAngle = 0.0f;
        return;
    }
    // Rounding can carry the ratio past 1, outside the domain of the arc cosine.
    const float cosine = std::max(-1.0f, std::min(1.0f, v.x / length));
    const float angle = NPMathWrap::ACos(cosine) / NPMathWrap::PI * 180.0f;
    // The arc cosine covers only 0..180, so y supplies the sign: an offset of (0, -5) gives -90.
    p.mOrbitAngle = p.mPosition.y > OrbitY ? angle : -angle;
}

void NPParticleOrbitLocationMOD::DoTick(NPCommonParticle& p, NPParticleCommonSRC& source, NPVector2&)
{
    const float dt = source.GetDeltaTime();
    p.mOrbitAngle += dt * OrbitRate;
    p.mOrbitRadius -= dt * OrbitOffset;
    // Replaces the position, so velocity displaces the particle by one step at most before the
    // next tick.
    p.mPosition =
        NPVector2(OrbitX + p.mOrbitRadius * CosH(p.mOrbitAngle), OrbitY + p.mOrbitRadius * SinH(p.mOrbitAngle));
}
