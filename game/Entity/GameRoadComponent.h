#pragma once

#include <deque>

#include "PhysComponent.h"
#include "Vec2D.h"

namespace Lumora {

// Moves its entity along a list of waypoints at a fixed speed, once per
// physics-family update while moving. Passing waypoints raises (10, 22);
// reaching the last one ends at its target exactly and raises (10, 23).
class GameRoadComponent : public Vezaz::PhysComponent
{
public:
    static const Vezaz::RTTI sRTTI;
    static constexpr float DEFAULT_SPEED = 200.0f; // units per second

    // A target and the length of the stretch from the previous point to it.
    struct WayPoint
    {
        float x;
        float y;
        float length;
    };

    const Vezaz::RTTI* GetRTTI() const override { return &sRTTI; }
    std::unique_ptr<Vezaz::Component> Clone() const override { return std::make_unique<GameRoadComponent>(); }
    void OnUpdate(float dt) override;

    void UpdatePos(float dt);
    void OnMovementFinished();
    // The local position of the entity's transform, (0, 0) without one.
    virtual Vezaz::Vec2D<float> GetOwnerPos();
    virtual void OnPosChanged(const Vezaz::Vec2D<float>& position);

    std::deque<WayPoint> waypoints;
    float speed = DEFAULT_SPEED;
    bool moving = false;
    Vezaz::Vec2D<float> start;
    float progress = 0.0f;

private:
    void SendToOwner(int type);
};

} // namespace Lumora
