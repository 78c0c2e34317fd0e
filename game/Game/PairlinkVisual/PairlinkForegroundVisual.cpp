/*
 * Shows one foreground animation at a time on a single sprite. SetState picks the animation and
 * its place; OnUpdate moves it and ends it when a positive life runs out.
 */
#include "PairlinkForegroundVisual.h"

#include "NP2DSActorRef.h"

namespace Lumora {

const Vezaz::RTTI PairlinkForegroundVisual::sRTTI{"PairlinkForegroundVisual", &LumoraVisualComponent::sRTTI};

void PairlinkForegroundVisual::OnCreate(const TiXmlElement* element)
{
    LumoraVisualComponent::OnCreate(element);
    m_pActor->SetName("PairlinkForegroundVisual");
    m_Sprite.Create(m_pActor,
                    PairlinkSprite::ActorFileId(EFFECT_PATH, EFFECT_FILE, "PairlinkForegroundVisual::OnCreate"),
                    "foreground");
    m_Sprite.Show(false);
}

void PairlinkForegroundVisual::SetState(ForegroundEffectState state, const Vezaz::Vec2D<float>* position)
{
    // Asking for the current state changes nothing, not even the position; to move a running
    // effect it must pass through another state.
    if (state == m_State)
        return;
    m_State = state;
    m_Sprite.Reset();
    switch (state) {
    case HINT: m_Sprite.Play("Hint", true); break;
    case TIME_FLY: m_Sprite.Play("timefly", false); break;
    case TIME: m_Sprite.Play("time", false); break;
    // NONE ends here, with the sprite already reset and the old position kept.
    default: return;
    }
    // A null position reuses the last one, which OnUpdate may have moved since.
    if (position)
        m_Position = *position;
    m_Sprite.SetPosition(m_Position.x, m_Position.y);
    m_Sprite.Show(true);
}

void PairlinkForegroundVisual::OnUpdate(float dt)
{
    LumoraVisualComponent::OnUpdate(dt);
    // A life of zero or less means no time limit: the effect neither moves nor ends by itself.
    if (m_State == NONE || m_fLife <= 0.0f)
        return;
    m_fLife -= dt;
    if (m_fLife < 0.0f) {
        SetState(NONE, nullptr);
        return;
    }
    m_Position = Vezaz::Vec2D<float>(m_Position.x + m_Velocity.x * dt, m_Position.y + m_Velocity.y * dt);
    m_Sprite.SetPosition(m_Position.x, m_Position.y);
}

} // namespace Lumora
