/*
 * Drives an entity along a queue of waypoints. Each update adds distance to progress, drops the
 * stretches that distance has covered, and interpolates between start and the front waypoint. The
 * result leaves as a position written to the owner's transform and as entity events sent to the
 * owner. The fields start, progress and waypoints belong together: progress is measured from start
 * along the front stretch, so changing one alone moves the entity to a wrong place.
 */
#include "GameRoadComponent.h"

#include "Debug.h"
#include "Entity.h"
#include "Event.h"
#include "EventDefs.h"
#include "TransformComponent.h"

namespace Lumora {

const Vezaz::RTTI GameRoadComponent::sRTTI("GameRoadComponent", &Vezaz::PhysComponent::sRTTI);

namespace {

Vezaz::TransformComponent* TransformOf(Vezaz::Entity* entity)
{
    return entity != nullptr
               ? dynamic_cast<Vezaz::TransformComponent*>(entity->GetComponent(Vezaz::TransformComponent::FAMILY))
               : nullptr;
}

} // namespace

void GameRoadComponent::OnUpdate(float dt)
{
    if (moving)
        UpdatePos(dt);
}

void GameRoadComponent::UpdatePos(float dt)
{
    if (waypoints.empty()) {
        OnMovementFinished();
        return;
    }
    // A negative step must not walk back past the segment's start.
    if (dt > 0.0f)
        progress += dt * speed;
    bool passed = false;
    // One step may cover several stretches: with progress 250 and lengths 100 and 120, both are
    // dropped and 30 carries over to the next. However many are passed, the owner gets a single
    // waypoint event.
    while (!waypoints.empty() && waypoints.front().length <= progress) {
        progress -= waypoints.front().length;
        start = Vezaz::Vec2D<float>(waypoints.front().x, waypoints.front().y);
        waypoints.pop_front();
        passed = true;
    }
    if (waypoints.empty()) {
        OnMovementFinished();
        return;
    }
    // The front's length is above progress here, so it is positive.
    const WayPoint& target = waypoints.front();
    const float along = progress / target.length;
    OnPosChanged(Vezaz::Vec2D<float>(start.x + (target.x - start.x) * along, start.y + (target.y - start.y) * along));
    if (passed)
        SendToOwner(Vezaz::EVENT_ENTITY_WAYPOINT_REACHED);
}

void GameRoadComponent::OnMovementFinished()
{
    Debug::Assert(waypoints.empty(), "");
    // Cleared before the event goes out, so a receiver that starts a new movement does not have
    // its flag overwritten.
    moving = false;
    OnPosChanged(start);
    SendToOwner(Vezaz::EVENT_ENTITY_MOVEMENT_FINISHED);
}

Vezaz::Vec2D<float> GameRoadComponent::GetOwnerPos()
{
    Vezaz::TransformComponent* transform = TransformOf(owner);
    return transform != nullptr ? transform->local.position : Vezaz::Vec2D<float>();
}

void GameRoadComponent::OnPosChanged(const Vezaz::Vec2D<float>& position)
{
    if (Vezaz::TransformComponent* transform = TransformOf(owner))
        transform->SetPosition(position);
}

void GameRoadComponent::SendToOwner(int type)
{
    if (owner == nullptr)
        return;
    Vezaz::Event event(Vezaz::EVENT_CATEGORY_ENTITY, type);
    owner->OnEvent(&event);
}

} // namespace Lumora
