/*
 * Moves entities along waypoints and checks position, reported events and the moving flag after
 * each time step. An entity is created from the Walker template with a transform, a road component
 * and a recording component; PhysManager::Update drives the road, and the recorder keeps the
 * events the entity receives. The last tests cover a road component without an owner and the type
 * records of three classes.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AIComponent.h"
#include "Entity.h"
#include "EntityManager.h"
#include "EventDefs.h"
#include "FrameworkFixture.h"
#include "GameRoadComponent.h"
#include "GameUIComponent.h"
#include "PhysManager.h"
#include "TouchNode.h"
#include "TransformComponent.h"

using namespace Vezaz;
using Lumora::GameRoadComponent;

namespace {

// A string literal cannot be a template argument, so the name needs an array with static storage.
constexpr char kSpy[] = "RoadSpy";
using RoadSpy = FrameworkTest::Recording<AIComponent, kSpy>;

class GameRoadTest : public FrameworkTest::Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        // The template below names these classes, so their prototypes are registered before it is
        // added.
        Entities().AddComponentPrototype(std::make_unique<GameRoadComponent>());
        Entities().AddComponentPrototype(std::make_unique<RoadSpy>());
        FrameworkTest::AddTemplates(FrameworkTest::TemplateXml({
            {"Walker",
             {"<ClassName>TransformComponent</ClassName>", "<ClassName>GameRoadComponent</ClassName>",
              "<ClassName>RoadSpy</ClassName>"}},
        }));
    }

    static std::vector<int> RoadEvents(Entity* entity)
    {
        std::vector<int> types;
        // The recorder may hold other events as well; only the two road events count for the
        // comparison, in the order they arrived.
        for (const auto& event : ComponentOf<RoadSpy>(entity)->events) {
            if (event.second == EVENT_ENTITY_WAYPOINT_REACHED || event.second == EVENT_ENTITY_MOVEMENT_FINISHED)
                types.push_back(event.second);
        }
        return types;
    }
};

TEST_F(GameRoadTest, MovesAlongWaypointsAtItsSpeed)
{
    struct Step
    {
        float dt;
        Vec2D<float> position;
        std::vector<int> events; // all road events so far
        bool moving;
    };
    // At the default speed of 200, a step of 0.25 covers 50 units. With two waypoints a step of
    // 0.4 covers 80: 50 to the corner and the remaining 30 up the next leg, so a leftover distance
    // is not lost at a waypoint. A waypoint on the way reports 22, while the last one reports 23
    // alone, as does an empty list. In these rows the third number of a waypoint equals the length
    // of the leg leading to it.
    const struct
    {
        const char* name;
        std::vector<GameRoadComponent::WayPoint> waypoints;
        std::vector<Step> steps;
    } cases[] = {
        {"one waypoint",
         {{100.0f, 0.0f, 100.0f}},
         {{0.25f, {50.0f, 0.0f}, {}, true}, {0.25f, {100.0f, 0.0f}, {23}, false}}},
        {"two waypoints",
         {{50.0f, 0.0f, 50.0f}, {50.0f, 50.0f, 50.0f}},
         {{0.4f, {50.0f, 30.0f}, {22}, true}, {0.1f, {50.0f, 50.0f}, {22, 23}, false}}},
        {"no waypoint", {}, {{0.1f, {0.0f, 0.0f}, {23}, false}}},
        {"negative step stays", {{100.0f, 0.0f, 100.0f}}, {{-1.0f, {0.0f, 0.0f}, {}, true}}},
    };
    for (const auto& c : cases) {
        Entity* entity = Entities().CreateEntity("Walker", c.name);
        auto* road = ComponentOf<GameRoadComponent>(entity);
        ASSERT_NE(road, nullptr);
        road->waypoints.assign(c.waypoints.begin(), c.waypoints.end());
        // Waypoints alone do not start a movement; this flag does.
        road->moving = true;
        for (const Step& step : c.steps) {
            PhysManager::self->Update(step.dt);
            EXPECT_NEAR(road->GetOwnerPos().x, step.position.x, 1e-3f) << c.name << " dt " << step.dt;
            EXPECT_NEAR(road->GetOwnerPos().y, step.position.y, 1e-3f) << c.name << " dt " << step.dt;
            EXPECT_EQ(RoadEvents(entity), step.events) << c.name << " dt " << step.dt;
            EXPECT_EQ(road->moving, step.moving) << c.name << " dt " << step.dt;
        }
    }
}

TEST_F(GameRoadTest, IdleRoadDoesNothingAndWorksWithoutTransform)
{
    Entity* entity = Entities().CreateEntity("Walker", "idle");
    PhysManager::self->Update(1.0f);
    EXPECT_TRUE(RoadEvents(entity).empty());

    // Without an owner there is no transform to read and no entity to notify. The position is then
    // the default one, and a movement without waypoints still ends by clearing the flag.
    GameRoadComponent detached;
    EXPECT_EQ(detached.GetOwnerPos(), Vec2D<float>());
    detached.moving = true;
    detached.UpdatePos(0.1f);
    EXPECT_FALSE(detached.moving);
}

TEST(GameComponentTypes, RecordsAndFamilies)
{
    Lumora::GameUIComponent ui;
    EXPECT_STREQ(ui.GetRTTI()->GetName(), "GameUIComponent");
    EXPECT_STREQ(ui.GetRTTI()->GetParent()->GetName(), "GUIComponent");
    EXPECT_STREQ(ui.GetFamily(), "GUI");
    // The clone must have the derived type, not that of a base. The temporary pointer lives until
    // the end of the statement, long enough for the cast.
    EXPECT_NE(dynamic_cast<Lumora::GameUIComponent*>(ui.Clone().get()), nullptr);

    GameRoadComponent road;
    EXPECT_STREQ(road.GetRTTI()->GetName(), "GameRoadComponent");
    EXPECT_STREQ(road.GetRTTI()->GetParent()->GetName(), "PhysComponent");
    EXPECT_STREQ(road.GetFamily(), "Physics");
    // The distances in the movement table rest on this default.
    EXPECT_EQ(road.speed, 200.0f);

    Lumora::TouchNode node;
    EXPECT_STREQ(node.GetRTTI()->GetName(), "TouchNode");
    EXPECT_STREQ(node.GetRTTI()->GetParent()->GetName(), "NPNode");
}

} // namespace
