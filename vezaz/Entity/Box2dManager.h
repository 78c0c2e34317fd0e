#pragma once

#include <memory>

#include <box2d/box2d.h>

#include "EventListener.h"
#include "Singleton.h"

namespace Vezaz {

class Entity;

// The data of the contact events (10, 9) and (10, 10).
struct PhysContactData
{
    Entity* first;
    Entity* second;
};

// The physics world: zero gravity, this manager as its contact listener,
// stepped by the game's listener before the physics phase. A body's user
// data, when set, is the PhysComponent* of its entity; bodies without it
// take part in the simulation but raise no events.
class Box2dManager : public Updater, public b2ContactListener, public Singleton<Box2dManager>
{
public:
    static constexpr int VELOCITY_ITERATIONS = 8;
    static constexpr int POSITION_ITERATIONS = 3;

    Box2dManager();
    ~Box2dManager() override;

    void Update(float dt) override;
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;

    b2World* GetWorld() const { return m_pWorld.get(); }

private:
    void SendContact(b2Contact* contact, int type);

    std::unique_ptr<b2World> m_pWorld;
};

} // namespace Vezaz
