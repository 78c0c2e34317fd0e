/*
 * Covers two separate things: the spawner component, driven by AI manager updates, and the Box2D
 * world, driven by Box2dManager updates. Spawner tests count entities by the fixed name that
 * spawned ones get. Contact tests tie each body to a component through its user data, and a touch
 * between two bodies becomes entity events that ContactSpy logs. The world is created after the
 * base fixture and destroyed before it, so its bodies are gone while the entities behind them
 * still exist.
 */
#include <string>
#include <vector>

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include "AIManager.h"
#include "Box2dManager.h"
#include "Entity.h"
#include "EntityManager.h"
#include "Event.h"
#include "EventDefs.h"
#include "FrameworkFixture.h"
#include "PhysComponent.h"
#include "SimpleSpawner.h"
#include "TransformComponent.h"

using namespace Vezaz;

namespace {

class SpawnerTest : public FrameworkTest::Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        // Lower differs from Every in its lower-case "yes" and has no transform. Nowhere names a
        // template that is not in the list.
        FrameworkTest::AddTemplates(FrameworkTest::TemplateXml({
            {"Spawned", {"<ClassName>TransformComponent</ClassName>"}},
            {"Every",
             {"<ClassName>SimpleSpawner</ClassName><EntityTemplate>Spawned</EntityTemplate>"
              "<TimeInterval>0.5</TimeInterval><DefaultEnable>Yes</DefaultEnable>",
              "<ClassName>TransformComponent</ClassName><Position>30,40</Position>"}},
            {"Lower",
             {"<ClassName>SimpleSpawner</ClassName><EntityTemplate>Spawned</EntityTemplate>"
              "<TimeInterval>0.5</TimeInterval><DefaultEnable>yes</DefaultEnable>"}},
            {"Nowhere",
             {"<ClassName>SimpleSpawner</ClassName><EntityTemplate>Missing</EntityTemplate>"
              "<DefaultEnable>Yes</DefaultEnable>"}},
        }));
    }

    static int CountNamed(const char* name)
    {
        int count = 0;
        for (const auto& entry : EntityManager::self->GetEntities())
            count += entry.second->name == name ? 1 : 0;
        return count;
    }
};

TEST_F(SpawnerTest, SpawnsEachIntervalDroppingTheRemainder)
{
    Entity* spawner = Entities().CreateEntity("Every", "spawner");
    // Steps of 0.3 reach 0.6 on every second update, which passes 0.5, spawns and starts again
    // from 0. If the extra 0.1 were kept, the total of 1.5 would bring the third spawn at the
    // fifth update, where 2 is expected.
    const int expected[] = {0, 1, 1, 2, 2, 3};
    for (int count : expected) {
        AIManager::self->Update(0.3f);
        EXPECT_EQ(CountNamed(SimpleSpawner::SPAWNED_NAME), count);
    }
    for (const auto& entry : Entities().GetEntities()) {
        if (entry.second->name == SimpleSpawner::SPAWNED_NAME) {
            // The Spawned template sets no position; 30,40 comes from the spawner's own transform.
            EXPECT_EQ(ComponentOf<TransformComponent>(entry.second.get())->local.position, Vec2D<float>(30.0f, 40.0f));
        }
    }
    EXPECT_EQ(ComponentOf<SimpleSpawner>(spawner)->interval, 0.5f);
}

TEST_F(SpawnerTest, OnlyExactYesEnablesByDefault)
{
    Entity* spawner = Entities().CreateEntity("Lower", "spawner");
    // 1.0 is well past the interval of 0.5, so a count of 0 means that the spawner is disabled,
    // not that it is too early.
    AIManager::self->Update(1.0f);
    EXPECT_EQ(CountNamed(SimpleSpawner::SPAWNED_NAME), 0);
    Event enable(EVENT_CATEGORY_ENTITY, EVENT_ENTITY_ENABLE_AI);
    spawner->OnEvent(&enable);
    AIManager::self->Update(1.0f);
    // The update covered two intervals but spawned once: missed intervals are not made up.
    EXPECT_EQ(CountNamed(SimpleSpawner::SPAWNED_NAME), 1);
}

TEST_F(SpawnerTest, UnknownTemplateSpawnsNothing)
{
    Entities().CreateEntity("Nowhere", "spawner");
    for (int i = 0; i < 3; ++i)
        AIManager::self->Update(0.1f);
    // The one entity is the spawner itself.
    EXPECT_EQ(Entities().GetEntities().size(), 1u);
}

// Notes the contact events its entity receives.
class ContactSpy : public PhysComponent
{
public:
    // Shared by all spies, so the order between entities can be checked. It outlives each test,
    // which is why SetUp clears it.
    static inline std::vector<std::string> s_Log;
    std::unique_ptr<Component> Clone() const override { return std::make_unique<ContactSpy>(); }
    void OnEvent(Event* event) override
    {
        if (event->category != EVENT_CATEGORY_ENTITY)
            return;
        // Only the category was checked, so the cast relies on each entity event in these tests
        // carrying PhysContactData.
        auto* data = static_cast<PhysContactData*>(event->data);
        s_Log.push_back(owner->name + " " + std::to_string(event->type) + " " + data->first->name + "," +
                        data->second->name);
        event->propagate = false;
    }
};

class Box2dTest : public FrameworkTest::Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        Box2dManager::Create();
        ContactSpy::s_Log.clear();
    }
    void TearDown() override
    {
        Box2dManager::Destroy();
        Fixture::TearDown();
    }

    b2Body* Body(float x, Component* userData)
    {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(x, 0.0f);
        // The pointer is stored as a plain integer and has to be cast back to Component*, the type
        // it had here. Without a component the field keeps its default of 0.
        if (userData != nullptr)
            def.userData.pointer = reinterpret_cast<uintptr_t>(userData);
        b2Body* body = Box2dManager::self->GetWorld()->CreateBody(&def);
        b2PolygonShape box;
        // SetAsBox takes half sizes, so each box is 2 wide and two of them with centres 0.5 apart
        // overlap from the start.
        box.SetAsBox(1.0f, 1.0f);
        body->CreateFixture(&box, 1.0f);
        return body;
    }

    Entity* Holder(const std::string& name)
    {
        // Built by hand and not from a template, so the active state has to be set here as well.
        auto entity = std::make_unique<Entity>(Entities().GenerateEntityID(), name, "");
        entity->AddComponent(std::make_unique<ContactSpy>());
        entity->state = ENTITY_STATE_ACTIVE;
        return Entities().AddEntity(std::move(entity));
    }
};

TEST_F(Box2dTest, WorldHasNoGravityAndStepsWithFixedIterations)
{
    const b2Vec2 gravity = Box2dManager::self->GetWorld()->GetGravity();
    EXPECT_EQ(gravity.x, 0.0f);
    EXPECT_EQ(gravity.y, 0.0f);
    EXPECT_EQ(Box2dManager::VELOCITY_ITERATIONS, 8);
    EXPECT_EQ(Box2dManager::POSITION_ITERATIONS, 3);
    b2Body* body = Body(0.0f, nullptr);
    Box2dManager::self->Update(1.0f / 30.0f);
    EXPECT_EQ(body->GetPosition().y, 0.0f);
}

TEST_F(Box2dTest, ContactGoesToBothEntitiesInOrder)
{
    Entity* a = Holder("a");
    Entity* b = Holder("b");
    b2Body* first = Body(0.0f, a->GetComponent("Physics"));
    b2Body* second = Body(0.5f, b->GetComponent("Physics"));
    Box2dManager::self->Update(1.0f / 30.0f);
    // An ASSERT, because the lines below index the first two entries.
    ASSERT_EQ(ContactSpy::s_Log.size(), 2u);
    // Fixture A of the contact is the first entity; both are told, the
    // first's cleared flag notwithstanding.
    const std::string pair = ContactSpy::s_Log[0].substr(ContactSpy::s_Log[0].find(' ', 2) + 1);
    // An entry reads like "a 9 a,b". Searching from index 2 finds the space after the 9, so pair
    // is "a,b" and its characters 0 and 2 are the names; this needs names of one letter. Either
    // body may be fixture A, since the expected text is built from the pair itself.
    EXPECT_EQ(ContactSpy::s_Log[0], pair.substr(0, 1) + " 9 " + pair);
    EXPECT_EQ(ContactSpy::s_Log[1], pair.substr(2, 1) + " 9 " + pair);

    ContactSpy::s_Log.clear();
    Box2dManager::self->GetWorld()->DestroyBody(second);
    // The end of the contact is reported during DestroyBody, without another world step, and again
    // to both entities.
    EXPECT_EQ(ContactSpy::s_Log.size(), 2u) << "destroying a touching body ends the contact";
    (void)first;
}

TEST_F(Box2dTest, BodyWithoutUserDataRaisesNothing)
{
    Entity* a = Holder("a");
    Body(0.0f, a->GetComponent("Physics"));
    Body(0.5f, nullptr);
    // The boxes overlap as in the contact test, but with user data on one side only, not even that
    // side is told.
    Box2dManager::self->Update(1.0f / 30.0f);
    EXPECT_TRUE(ContactSpy::s_Log.empty());
}

} // namespace
