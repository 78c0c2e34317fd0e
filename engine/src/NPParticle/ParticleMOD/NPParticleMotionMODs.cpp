/*
 * Moves particles by seeding velocity and acceleration at birth and by adjusting the step's
 * acceleration on each tick. Most ticks add to the acceleration passed in, so their effects sum in
 * whatever order they run. The horizontal stop instead clears it, so modifiers that tick after it
 * can still add motion in the same step.
 */
#include "NPParticleMotionMODs.h"

#include "NPMathWrap.h"
#include "NPParticleCommonSRC.h"

using namespace NPParticleMath;

const NPRTTI NPParticleAttractAccelMOD::sRTTI("NPParticleAttractAccelMOD", &NPParticleMOD::sRTTI);
const NPRTTI NPParticleSeedAccelMOD::sRTTI("NPParticleSeedAccelMOD", &NPParticleMOD::sRTTI);
const NPRTTI NPParticleSineAccelMOD::sRTTI("NPParticleSineAccelMOD", &NPParticleMOD::sRTTI);
const NPRTTI NPParticleDampingAccelMOD::sRTTI("NPParticleDampingAccelMOD", &NPParticleMOD::sRTTI);
const NPRTTI NPParticleSeedVelocityMOD::sRTTI("NPParticleSeedVelocityMOD", &NPParticleMOD::sRTTI);
const NPRTTI NPParticleHorizontalStopMOD::sRTTI("NPParticleHorizontalStopMOD", &NPParticleMOD::sRTTI);

void NPParticleAttractAccelMOD::DoTick(NPCommonParticle& p, NPParticleCommonSRC&, NPVector2& acceleration)
{
    const float dx = AttractLocationX - p.mPrevPosition.x, dy = AttractLocationY - p.mPrevPosition.y;
    const float squared = dx * dx + dy * dy;
    // Comparing squares avoids a square root. A radius of 0 or less turns the zone off, and its
    // edge counts as inside.
    if (AttractKillZone > 0.0f && squared <= AttractKillZone * AttractKillZone) {
        // Age is a fraction of the life, so 1 marks its end.
        p.mAge = 1.0f;
        return;
    }
    const float length = NPMathWrap::Sqrt(squared);
    if (length == 0.0f)
        return;
    const float pull = AttractPower * p.mScale;
    // The pull does not weaken with distance: an offset of (0, -2) and a pull of 5 add (0, -5).
    acceleration = acceleration + NPVector2(dx / length * pull, dy / length * pull);
}

void NPParticleSeedAccelMOD::DoBorn(NPCommonParticle& p, NPParticleCommonSRC&)
{
    // Stored in the particle, so it lasts beyond this call, unlike the acceleration argument of
    // the ticks.
    p.mAcceleration.x += Lerp(MinBaseAccelX, MaxBaseAccelX, Random()) * p.mScale;
    p.mAcceleration.y += Lerp(MinBaseAccelY, MaxBaseAccelY, Random()) * p.mScale;
}

void NPParticleSineAccelMOD::DoTick(NPCommonParticle& p, NPParticleCommonSRC&, NPVector2& acceleration)
{
    // The period stretches with the scale: a Cycle of 2 at scale 1.5 lasts 3 seconds, so 0.75
    // seconds alive is a phase of 90 degrees.
    const float period = Cycle * p.mScale;
    // No defined phase without a period: the swing stays at full strength.
    const float w = period != 0.0f ? CosH(360.0f * p.SecondsAlive() / period) : 1.0f;
    acceleration = acceleration + NPVector2(BaseAccelX * p.mScale * w, BaseAccelY * p.mScale * w);
}

void NPParticleDampingAccelMOD::DoTick(NPCommonParticle& p, NPParticleCommonSRC&, NPVector2& acceleration)
{
    // Opposes the motion in proportion to speed: velocity (10, 0) with a DampingSize of 0.5 adds
    // (-5, 0).
    acceleration = acceleration - p.mVelocity * DampingSize;
}

void NPParticleSeedVelocityMOD::DoBorn(NPCommonParticle& p, NPParticleCommonSRC&)
{
    const float vx = Lerp(MinBaseVelocityX, MaxBaseVelocityX, Random());
    const float vy = Lerp(MinBaseVelocityY, MaxBaseVelocityY, Random());
    // One multiplier for both axes changes the speed but keeps the line of motion drawn above.
    const float m = Lerp(MinMultiplier, MaxMultiplier, Random());
    p.mVelocity = p.mVelocity + NPVector2(vx * m * p.mScale, vy * m * p.mScale);
}

void NPParticleHorizontalStopMOD::DoTick(NPCommonParticle& p, NPParticleCommonSRC&, NPVector2& acceleration)
{
    // Drawn again on every tick, so an open range gives a shifting stop line; equal bounds fix it.
    const float h = Lerp(MinStopThreshold, MaxStopThreshold, Random());
    if (h <= p.mPrevPosition.y) {
        acceleration = NPVector2::Zero;
        // The particle's own acceleration and velocity must go too, or it would move on in the
        // next step. The angle reached so far is kept.
        p.mAcceleration = NPVector2::Zero;
        p.mSpinRate = 0.0f;
        p.mVelocity = NPVector2::Zero;
    }
}
