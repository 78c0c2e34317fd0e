/*
 * Steps the physics world and turns its contact callbacks into entity events. Update runs Step,
 * Box2D calls BeginContact or EndContact during it, and SendContact finds the two entities through
 * the bodies' user data and notifies both.
 */
#include "Box2dManager.h"

#include "Entity.h"
#include "Event.h"
#include "EventDefs.h"
#include "PhysComponent.h"

namespace Vezaz {

Box2dManager::Box2dManager() : m_pWorld(std::make_unique<b2World>(b2Vec2(0.0f, -0.0f)))
{
    m_pWorld->SetContactListener(this);
}

Box2dManager::~Box2dManager()
{
    // The world must not keep a pointer to a listener that is being destroyed.
    m_pWorld->SetContactListener(nullptr);
}

void Box2dManager::Update(float dt)
{
    // The world is locked while contacts are reported, so event handlers must not create or
    // destroy bodies.
    m_pWorld->Step(dt, VELOCITY_ITERATIONS, POSITION_ITERATIONS);
}

void Box2dManager::BeginContact(b2Contact* contact)
{
    SendContact(contact, EVENT_ENTITY_CONTACT_BEGIN);
}

void Box2dManager::EndContact(b2Contact* contact)
{
    SendContact(contact, EVENT_ENTITY_CONTACT_END);
}

void Box2dManager::SendContact(b2Contact* contact, int type)
{
    if (contact == nullptr)
        return;
    const uintptr_t a = contact->GetFixtureA()->GetBody()->GetUserData().pointer;
    const uintptr_t b = contact->GetFixtureB()->GetBody()->GetUserData().pointer;
    if (a == 0 || b == 0)
        return;
    // Lives on the stack for both deliveries; a handler must not keep the pointer.
    PhysContactData data{reinterpret_cast<PhysComponent*>(a)->GetOwner(),
                         reinterpret_cast<PhysComponent*>(b)->GetOwner()};
    if (data.first == nullptr || data.second == nullptr)
        return;
    // Two direct deliveries: the first entity clearing the propagate flag
    // does not keep the contact from the second.
    Event toFirst(EVENT_CATEGORY_ENTITY, type, &data);
    data.first->OnEvent(&toFirst);
    Event toSecond(EVENT_CATEGORY_ENTITY, type, &data);
    data.second->OnEvent(&toSecond);
}

} // namespace Vezaz
