/*
 * Moves a star through three phases: a wait, a turn around the start centre and a straight flight
 * to the target. SetStart works out the geometry and the length of the turn, and OnUpdate spends
 * the wait, the turn angle and the flight time in that order, one phase per update. The turn
 * direction is a static shared by all stars, so it alternates between launches even when they come
 * from different instances.
 */
#include "PairlinkStarVisual.h"

#include <algorithm>
#include <cmath>

#include "Debug.h"
#include "NP2DSActorRef.h"
#include "PairlinkConfig.h"
#include "PairlinkSound.h"
#include "ParticleManager.h"
#include "RandomGenerator.h"

namespace Lumora {

const Vezaz::RTTI PairlinkStarVisual::sRTTI{"PairlinkStarVisual", &LumoraVisualComponent::sRTTI};
bool PairlinkStarVisual::s_bClockwise = false;

namespace {

constexpr float kStarPi = 3.14159265358979f;

using V = Vezaz::Vec2D<float>;

float Length(V v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

V Rotate(V v, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return V(v.x * c - v.y * s, v.x * s + v.y * c);
}

// A zero vector gives zero instead of a division by zero.
V Unit(V v)
{
    const float length = Length(v);
    return length > 0.0f ? V(v.x / length, v.y / length) : V(0.0f, 0.0f);
}

} // namespace

void PairlinkStarVisual::OnCreate(const TiXmlElement* element)
{
    LumoraVisualComponent::OnCreate(element);
    m_pActor->SetName("PairlinkStarVisual");
    int file = -1;
    std::string action;
    if (PairlinkConfig::self) {
        const ArtDataInfo& star = PairlinkConfig::self->GetStarEffect();
        file = PairlinkSprite::ActorFileId(star.path, star.file, "PairlinkStarVisual::OnCreate star effect");
        action = star.action;
    }
    m_Sprite.Create(m_pActor, file, "star");
    m_Sprite.Play(action, true);
    m_Sprite.Show(false);
}

void PairlinkStarVisual::SetStart(V from, V to, float wait)
{
    s_bClockwise = !s_bClockwise;
    m_Target = to;
    m_Centre = from;
    Debug::Assert(wait >= 0.0f, "Star effect wait time < 0");
    m_fWait = wait >= 0.0f ? wait : 0.0f;

    // The start point lies right of and below the centre in coordinate terms, by a random share of
    // the cell. With a cell width of 60, a draw of 20 gives (20 + 30) / 100 * 60 = 30 pixels in x.
    const V p(from.x + float(RandomGenerator::Rand(71) + 30) / 100.0f * float(m_Geometry.cellWidth),
              from.y + float(RandomGenerator::Rand(76) + 25) / 100.0f * float(m_Geometry.cellHeight));
    const float r = Length(V(p.x - m_Centre.x, p.y - m_Centre.y));
    const float d = Length(V(m_Target.x - m_Centre.x, m_Target.y - m_Centre.y));
    // A target inside the circle has no tangent: leave straight away.
    const float phi = d > 0.0f ? std::asin(std::min(1.0f, r / d)) : 0.0f;

    const V fromTarget(m_Centre.x - m_Target.x, m_Centre.y - m_Target.y);
    const V turned = Rotate(fromTarget, s_bClockwise ? phi : -phi);
    const V q(m_Target.x + turned.x, m_Target.y + turned.y);
    m_fTurnSpeed = s_bClockwise ? TURN_SPEED : -TURN_SPEED;

    const V a = Unit(V(p.x - m_Centre.x, p.y - m_Centre.y));
    const V b = Unit(V(q.x - m_Centre.x, q.y - m_Centre.y));
    // Rounding can push the dot product of two unit vectors just past 1, where acos would return
    // NaN, hence the clamp.
    float theta = std::acos(std::clamp(a.x * b.x + a.y * b.y, -1.0f, 1.0f));
    const float c = a.x * b.y - a.y * b.x;
    if ((c < 0.0f && s_bClockwise) || (c >= 0.0f && !s_bClockwise))
        theta = kStarPi - theta;
    // The angle is at most pi here, so the final turn lies from 3/4 pi to just under 7/4 pi. At pi
    // / 0.65 radians per second that lasts about 0.49 to 1.14 seconds; an angle of pi / 2 becomes
    // 3/2 pi, or 0.975 seconds.
    if (theta < 3.0f * kStarPi / 4.0f)
        theta += kStarPi;
    m_fTurnLeft = theta;

    // Radius times angular speed is the speed along the circle, so the star does not change pace
    // when it leaves it.
    m_fFlightSpeed = r * TURN_SPEED;
    m_bIdle = false;
    m_bArrived = false;
    m_Position = p;
    m_Sprite.SetPosition(p.x, p.y);
}

void PairlinkStarVisual::OnUpdate(float dt)
{
    LumoraVisualComponent::OnUpdate(dt);
    if (m_bIdle)
        return;
    // The update that ends the wait only shows the star; movement starts with the next one. A wait
    // of 0 therefore still takes one update.
    if (m_fWait >= 0.0f) {
        m_fWait -= dt;
        if (m_fWait < 0.0f) {
            m_Sprite.Show(true);
            m_Sprite.Play(m_Sprite.GetAction(), true);
        }
        return;
    }
    if (m_fTurnLeft > 0.0f) {
        const float step = m_fTurnSpeed * dt;
        const V offset = Rotate(V(m_Position.x - m_Centre.x, m_Position.y - m_Centre.y), step);
        m_Position = V(m_Centre.x + offset.x, m_Centre.y + offset.y);
        m_fTurnLeft -= std::fabs(step);
        if (m_fTurnLeft < 0.0f) {
            // The last step can overshoot the planned angle, so the velocity is taken from where
            // the star really is, which keeps the flight aimed at the target.
            const V way(m_Target.x - m_Position.x, m_Target.y - m_Position.y);
            // A star that starts on its centre has no speed: it arrives now.
            m_fFlightTime = m_fFlightSpeed > 0.0f ? Length(way) / m_fFlightSpeed : 0.0f;
            m_Velocity = m_fFlightTime > 0.0f ? V(way.x / m_fFlightTime, way.y / m_fFlightTime) : V(0.0f, 0.0f);
        }
    } else {
        m_Position = V(m_Position.x + m_Velocity.x * dt, m_Position.y + m_Velocity.y * dt);
        m_fFlightTime -= dt;
        // Arrival is decided by time, not distance, and the particle is placed on the exact target
        // because the position may have passed it by part of a step.
        if (m_fFlightTime < 0.0f) {
            m_bIdle = true;
            m_bArrived = true;
            m_Sprite.Reset();
            if (ParticleManager::self)
                ParticleManager::self->PlayScreenParticle(PARTICLE_ARRIVAL, int(m_Target.x), int(m_Target.y), false);
            PairlinkSound::Get().Play(m_pSoundEntity, SOUND_ARRIVAL, false);
        }
    }
    m_Sprite.SetPosition(m_Position.x, m_Position.y);
}

} // namespace Lumora
