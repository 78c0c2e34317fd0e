/*
 * Sends mouse downs, moves and ups to the IA manager and checks which touch events reach entities
 * that hold an IA component. A down opens a record under its id, Update adds to the time it is
 * held, and an up closes the record and may be followed by a tap. Touches go to the front entity
 * first and carry the component's rectangles along with the input.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AIComponent.h"
#include "Entity.h"
#include "EntityManager.h"
#include "Event.h"
#include "EventDefs.h"
#include "FrameworkFixture.h"
#include "IAComponent.h"
#include "IAManager.h"
#include "InputData.h"

using namespace Vezaz;

namespace {

constexpr char kSpy[] = "TouchSpy";
using TouchSpy = FrameworkTest::Recording<AIComponent, kSpy>;

class IAManagerTest : public FrameworkTest::Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        Entities().AddComponentPrototype(std::make_unique<TouchSpy>());
        // LocalRect is relative to Position: -10,-10,10,10 placed at 100,50 gives the world
        // rectangle 90,40 to 110,60.
        FrameworkTest::AddTemplates(FrameworkTest::TemplateXml({
            {"Touchable",
             {"<ClassName>IAComponent</ClassName><LocalRect>-10,-10,10,10</LocalRect>",
              "<ClassName>TransformComponent</ClassName><Position>100,50</Position>",
              "<ClassName>TouchSpy</ClassName>"}},
        }));
    }

    // The entity touch events (types 5 to 8) its spy received.
    static std::vector<int> TouchTypes(Entity* entity)
    {
        std::vector<int> types;
        for (const auto& event : ComponentOf<TouchSpy>(entity)->events) {
            // Drops anything else the spy recorded, so that tests can compare the whole list
            // exactly.
            if (event.first == EVENT_CATEGORY_ENTITY && event.second >= EVENT_ENTITY_TOUCH_DOWN &&
                event.second <= EVENT_ENTITY_TAP)
                types.push_back(event.second);
        }
        return types;
    }

    static IAManager& Manager() { return *IAManager::self; }
};

TEST_F(IAManagerTest, TapNeedsAShortCloseTouch)
{
    // Type 5 is the down, 6 the up and 8 the tap. From 100,100 to 120,120 is about 28.3 in a
    // straight line, below the limit of 30, so a tap follows; 130,100 is exactly 30 away and gives
    // none. A touch held for 0.1 seconds can be a tap, one held for 0.25 cannot.
    const struct
    {
        const char* name;
        Vec2D<int> up;
        float heldSeconds;
        std::vector<int> expected;
    } cases[] = {
        {"close", {120, 120}, 0.1f, {5, 6, 8}},
        {"distance 30 is not below it", {130, 100}, 0.1f, {5, 6}},
        {"held too long", {100, 100}, 0.25f, {5, 6}},
    };
    for (const auto& c : cases) {
        Entity* entity = Entities().CreateEntity("Touchable", c.name);
        Manager().OnMouseDown(1, {100, 100}, {0, 0}, false);
        // The held time comes from this Update between down and up, not from a real wait.
        Manager().Update(c.heldSeconds);
        Manager().OnMouseUp(1, c.up, {0, 0}, false);
        EXPECT_EQ(TouchTypes(entity), c.expected) << c.name;
        // The entity is gone before the next case starts, so each touch meets only its own entity.
        Entities().RemoveEntity(entity->id);
        Entities().Update(0.0f);
    }
}

TEST_F(IAManagerTest, TouchRecordCarriesRectanglesAndInput)
{
    Entity* entity = Entities().CreateEntity("Touchable", "t");
    IAComponent* ia = ComponentOf<IAComponent>(entity);
    EXPECT_EQ(ia->worldRect.x1, 90);
    EXPECT_EQ(ia->worldRect.y1, 40);
    EXPECT_EQ(ia->worldRect.x2, 110);
    EXPECT_EQ(ia->worldRect.y2, 60);

    TouchData seen{};
    // Copies the record while the event is being handled, since the test reads it after
    // OnMouseDown has returned.
    struct Grab : AIComponent
    {
        TouchData* out;
        explicit Grab(TouchData* o) : out(o) {}
        std::unique_ptr<Component> Clone() const override { return std::make_unique<Grab>(out); }
        void OnEvent(Event* e) override
        {
            if (e->category == EVENT_CATEGORY_ENTITY && e->type == EVENT_ENTITY_TOUCH_DOWN)
                *out = *static_cast<TouchData*>(e->data);
        }
    };
    // Grab belongs to the AI family, so it takes the place of the entity's TouchSpy.
    entity->AddComponent(std::make_unique<Grab>(&seen));
    // The point 7,8 lies outside the world rectangle and the event still arrives: the manager does
    // not filter by position.
    Manager().OnMouseDown(3, {7, 8}, {0, 0}, false);
    EXPECT_EQ(seen.localRect.x1, -10);
    EXPECT_EQ(seen.worldRect.x2, 110);
    EXPECT_EQ(seen.input.id, 3);
    EXPECT_EQ(seen.input.x, 7);
    EXPECT_EQ(seen.input.y, 8);
}

TEST_F(IAManagerTest, PausedDownIsRecordedButNotSent)
{
    Entity* entity = Entities().CreateEntity("Touchable", "t");
    Manager().OnMouseDown(2, {100, 100}, {0, 0}, true);
    EXPECT_EQ(Manager().GetTouches().size(), 1u);
    EXPECT_TRUE(TouchTypes(entity).empty());
    // The paused down left a record, so this up finds its id and is sent. No tap follows, although
    // the touch was short and did not move.
    Manager().OnMouseUp(2, {100, 100}, {0, 0}, false);
    EXPECT_EQ(TouchTypes(entity), std::vector<int>{6});
    EXPECT_TRUE(Manager().GetTouches().empty());
}

TEST_F(IAManagerTest, UnknownIdsAreDroppedAndRepeatedDownsReplace)
{
    Entity* entity = Entities().CreateEntity("Touchable", "t");
    // Id 5 has not gone down, so neither call finds a record to work on.
    Manager().OnMouseMove(5, {1, 1}, {0, 0}, false);
    Manager().OnMouseUp(5, {1, 1}, {0, 0}, false);
    EXPECT_TRUE(TouchTypes(entity).empty());

    // The mouse has one id and its ups can be lost: the list stays at one.
    for (int i = 0; i < 5; ++i)
        Manager().OnMouseDown(1, {i, i}, {0, 0}, false);
    ASSERT_EQ(Manager().GetTouches().size(), 1u);
    // The record holds the position of the latest down, 4,4, not that of the first.
    EXPECT_EQ(Manager().GetTouches()[0].x, 4);
    Manager().OnMouseDown(2, {0, 0}, {0, 0}, false);
    EXPECT_EQ(Manager().GetTouches().size(), 2u);
}

TEST_F(IAManagerTest, FrontComponentsReceiveTouchesFirst)
{
    Entity* back = Entities().CreateEntity("Touchable", "back");
    Entity* front = Entities().CreateEntity("Touchable", "front");
    float depthBack = 1.0f;
    float depthFront = 2.0f;
    // The event carries a pointer to the depth, so the float has to live until OnEvent returns.
    Event toBack(EVENT_CATEGORY_ENTITY, EVENT_ENTITY_DEPTH_CHANGED, &depthBack);
    back->OnEvent(&toBack);
    Event toFront(EVENT_CATEGORY_ENTITY, EVENT_ENTITY_DEPTH_CHANGED, &depthFront);
    front->OnEvent(&toFront);
    // The order is read after this Update: the larger depth, 2 against 1, comes first in the list.
    Manager().Update(0.0f);
    ASSERT_EQ(Manager().GetComponents().size(), 2u);
    EXPECT_EQ(Manager().GetComponents()[0]->GetOwner(), front);

    // Replaces each entity's spy with one that notes the order of downs.
    static std::vector<std::string> order;
    // A local class cannot use the automatic variables of its function, so the list is static. It
    // then outlives the test and has to be cleared before use.
    struct OrderSpy : AIComponent
    {
        std::unique_ptr<Component> Clone() const override { return std::make_unique<OrderSpy>(); }
        void OnEvent(Event* e) override
        {
            if (e->category == EVENT_CATEGORY_ENTITY && e->type == EVENT_ENTITY_TOUCH_DOWN)
                order.push_back(owner->name);
        }
    };
    order.clear();
    back->AddComponent(std::make_unique<OrderSpy>());
    front->AddComponent(std::make_unique<OrderSpy>());
    Manager().OnMouseDown(1, {0, 0}, {0, 0}, false);
    EXPECT_EQ(order, (std::vector<std::string>{"front", "back"}));
}

TEST_F(IAManagerTest, OneComponentPerEntityIsListed)
{
    Entity* entity = Entities().CreateEntity("Touchable", "t");
    IAComponent extra;
    extra.Attach(entity);
    // The entity is already listed through the IA component from its template, so a second one
    // with the same owner leaves the count at 1.
    Manager().AddComponent(&extra);
    EXPECT_EQ(Manager().GetComponents().size(), 1u);
    // The component lives on the stack, so it is detached by hand while its owner still exists;
    // the Update below deletes that owner.
    extra.Detach(entity);
    Entities().RemoveEntity(entity->id);
    Entities().Update(0.0f);
    EXPECT_TRUE(Manager().GetComponents().empty());
}

} // namespace
