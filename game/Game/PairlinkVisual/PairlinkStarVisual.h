#pragma once

#include <memory>

#include "LumoraVisualComponent.h"
#include "PairlinkCellGeometry.h"
#include "PairlinkSprite.h"
#include "Vec2D.h"

namespace Vezaz {
class Entity;
}

namespace Lumora {

// A star ("PairlinkStar") that circles the removed tile it starts beside,
// leaves the circle on the tangent that points at its target, and flies
// there at the circling speed; successive stars turn opposite ways. The
// rules component picks an idle one for every star it launches.
class PairlinkStarVisual : public LumoraVisualComponent
{
public:
    static const Vezaz::RTTI sRTTI;
    static constexpr float TURN_SPEED = 3.14159265358979f / 0.65f; // rad/s
    static constexpr int PARTICLE_ARRIVAL = 5;
    static constexpr int SOUND_ARRIVAL = 16;

    const Vezaz::RTTI* GetRTTI() const override { return &sRTTI; }
    std::unique_ptr<Vezaz::Component> Clone() const override { return std::make_unique<PairlinkStarVisual>(); }
    void OnCreate(const TiXmlElement* element) override;
    void OnUpdate(float dt) override;

    void SetSoundEntity(Vezaz::Entity* entity) { m_pSoundEntity = entity; }
    // The tile size the start point is picked in (cell width and height).
    void SetGeometry(const PairlinkCellGeometry& geometry) { m_Geometry = geometry; }
    void SetStart(Vezaz::Vec2D<float> from, Vezaz::Vec2D<float> to, float wait);

    static bool IsClockwise() { return s_bClockwise; }
    static void ResetClockwise() { s_bClockwise = false; }

    bool m_bIdle = true;
    bool m_bArrived = false;

    Vezaz::Vec2D<float> GetPosition() const { return m_Position; }
    float GetTurnLeft() const { return m_fTurnLeft; }
    float GetTurnSpeed() const { return m_fTurnSpeed; }
    float GetFlightSpeed() const { return m_fFlightSpeed; }
    float GetWait() const { return m_fWait; }
    const PairlinkSprite& GetSprite() const { return m_Sprite; }

private:
    static bool s_bClockwise;

    PairlinkCellGeometry m_Geometry;
    PairlinkSprite m_Sprite;
    Vezaz::Vec2D<float> m_Position;
    Vezaz::Vec2D<float> m_Centre;
    Vezaz::Vec2D<float> m_Target;
    float m_fTurnSpeed = 0.0f; // rad/s, signed by the turn direction
    float m_fTurnLeft = 0.0f;  // radians
    float m_fFlightTime = 0.0f;
    Vezaz::Vec2D<float> m_Velocity; // pixels per second
    float m_fFlightSpeed = 0.0f;
    float m_fWait = 0.0f;
    Vezaz::Entity* m_pSoundEntity = nullptr;
};

} // namespace Lumora
