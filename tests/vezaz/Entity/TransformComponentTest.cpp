/*
 * Checks how transform components keep local and world placement in step when they are created
 * from templates, parented, moved, released or sent events. The fixture registers a spy component
 * and a handful of templates, and the tests build entities from those and compare local, world and
 * depth with worked values. Where announcements matter, the entity carries the spy, which copies
 * the payload of each transform or depth event it receives. Tests that rely on a parent id create
 * the parent with that id before the child.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "AIComponent.h"
#include "Entity.h"
#include "EntityManager.h"
#include "Event.h"
#include "EventDefs.h"
#include "FrameworkFixture.h"
#include "TransformComponent.h"
#include "TransformManager.h"

using namespace Vezaz;

namespace {

// Records the transform-changed and depth-changed events of its entity.
class TransformSpy : public AIComponent
{
public:
    static inline const RTTI sRTTI{"TransformSpy", &AIComponent::sRTTI};
    const RTTI* GetRTTI() const override { return &sRTTI; }
    std::unique_ptr<Component> Clone() const override { return std::make_unique<TransformSpy>(); }
    // The event type alone decides what data is cast to, so the two must match. The payload is
    // copied because the sender may keep it on its stack, as the apply test below does.
    void OnEvent(Event* event) override
    {
        if (event->type == EVENT_ENTITY_TRANSFORM_CHANGED)
            changes.push_back(*static_cast<TransformChangeData*>(event->data));
        else if (event->type == EVENT_ENTITY_DEPTH_CHANGED)
            depths.push_back(*static_cast<float*>(event->data));
    }
    std::vector<TransformChangeData> changes;
    std::vector<float> depths;
};

class TransformTest : public FrameworkTest::Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        Entities().AddComponentPrototype(std::make_unique<TransformSpy>());
        // The positions are in world space: Child at 110,60 under Parent at 100,50 should get a
        // local offset of 10,10. Child's Parent value is the entity id 1, which tests must give to
        // the parent explicitly. Orphan names 99, an id that no test here assigns.
        FrameworkTest::AddTemplates(FrameworkTest::TemplateXml({
            {"Parent", {"<ClassName>TransformComponent</ClassName><Position>100,50</Position>"}},
            {"Child",
             {"<ClassName>TransformComponent</ClassName><Position>110,60</Position><Parent>1</Parent>",
              "<ClassName>TransformSpy</ClassName>"}},
            {"Free", {"<ClassName>TransformComponent</ClassName>", "<ClassName>TransformSpy</ClassName>"}},
            {"Orphan",
             {"<ClassName>TransformComponent</ClassName><Position>5,5</Position><Parent>99</Parent>",
              "<ClassName>TransformSpy</ClassName>"}},
        }));
    }

    static TransformComponent* TransformOf(Entity* entity) { return ComponentOf<TransformComponent>(entity); }
    static TransformSpy* SpyOf(Entity* entity) { return ComponentOf<TransformSpy>(entity); }

    // Rotation and scale stay at their defaults, so comparing with the result checks that they
    // were left alone too.
    static Transform At(float x, float y)
    {
        Transform t;
        t.position = Vec2D<float>(x, y);
        return t;
    }
};

TEST_F(TransformTest, ChildKeepsItsWorldPlacementUnderAParent)
{
    // The id has to be 1 and the parent has to exist first, since the Child template looks it up
    // while being created.
    Entity* parent = Entities().CreateEntity(1, "Parent", "parent");
    Entity* child = Entities().CreateEntity("Child", "child");
    ASSERT_NE(child, nullptr);
    TransformComponent* t = TransformOf(child);
    EXPECT_EQ(t->GetParent(), TransformOf(parent));
    // The template's world position less the parent's: 110 - 100 and 60 - 50.
    EXPECT_EQ(t->local.position, Vec2D<float>(10.0f, 10.0f));
    EXPECT_EQ(t->world.position, Vec2D<float>(110.0f, 60.0f));
    // The creation is announced with the final placement.
    ASSERT_FALSE(SpyOf(child)->changes.empty());
    EXPECT_EQ(SpyOf(child)->changes.back().newWorld.position, Vec2D<float>(110.0f, 60.0f));

    // Moving a parent doesn't push the change down. The child's world position stays stale until
    // its own transform is applied again, and then becomes 300 + 10 on each axis.
    TransformOf(parent)->SetPosition(Vec2D<float>(300.0f, 300.0f));
    EXPECT_EQ(t->world.position, Vec2D<float>(110.0f, 60.0f));
    // Applying the child's own transform again follows the parent.
    t->UpdateTransform(t->local);
    EXPECT_EQ(t->world.position, Vec2D<float>(310.0f, 310.0f));
}

TEST_F(TransformTest, ParentIdWithoutALiveTransformLeavesNoParent)
{
    Entity* orphan = Entities().CreateEntity("Orphan", "o");
    EXPECT_EQ(TransformOf(orphan)->GetParent(), nullptr);
    EXPECT_EQ(TransformOf(orphan)->world.position, Vec2D<float>(5.0f, 5.0f));
}

TEST_F(TransformTest, ParentingDeepensShallowChildrenOnly)
{
    // With the parent at depth 1, a child below depth 2 is raised to 2 and announced once. The 1.5
    // case shows that being deeper than the parent isn't enough, and a child at 5 keeps its depth
    // without an event.
    const struct
    {
        float childDepth;
        float expected;
        std::vector<float> announced;
    } cases[] = {{0.0f, 2.0f, {2.0f}}, {5.0f, 5.0f, {}}, {1.5f, 2.0f, {2.0f}}};
    for (const auto& c : cases) {
        Entity* parent = Entities().CreateEntity("Free", "p");
        Entity* child = Entities().CreateEntity("Free", "c");
        // Depths are assigned to the field directly, which sends no event, so the spy's list holds
        // just what AddChild announces.
        TransformOf(parent)->depth = 1.0f;
        TransformOf(child)->depth = c.childDepth;
        TransformOf(parent)->AddChild(TransformOf(child));
        EXPECT_EQ(TransformOf(child)->depth, c.expected) << c.childDepth;
        EXPECT_EQ(SpyOf(child)->depths, c.announced) << c.childDepth;
    }
}

TEST_F(TransformTest, SameTransformIsAnnouncedOnce)
{
    Entity* entity = Entities().CreateEntity("Free", "f");
    TransformSpy* spy = SpyOf(entity);
    // Creation announces a transform as well; dropping it leaves the count to the two calls below.
    spy->changes.clear();
    TransformOf(entity)->SetTransform(At(3, 4));
    TransformOf(entity)->SetTransform(At(3, 4));
    ASSERT_EQ(spy->changes.size(), 1u);
    // Without a parent, local and world are the same, so the one event carries the same new value
    // for both.
    EXPECT_EQ(spy->changes[0].oldLocal, Transform());
    EXPECT_EQ(spy->changes[0].newLocal, At(3, 4));
    EXPECT_EQ(spy->changes[0].newWorld, At(3, 4));
}

TEST_F(TransformTest, ReleasingAParentLeavesChildrenInPlace)
{
    Entity* parent = Entities().CreateEntity(1, "Parent", "parent");
    Entity* child = Entities().CreateEntity("Child", "child");
    Entities().RemoveEntity(parent->id);
    // The checks follow an update, so the test doesn't depend on whether removal takes effect at
    // once or in the update.
    Entities().Update(0.0f);
    TransformComponent* t = TransformOf(child);
    EXPECT_EQ(t->GetParent(), nullptr);
    // Losing the parent turns the old world position into the local one: 10,10 becomes 110,60, and
    // the child doesn't jump.
    EXPECT_EQ(t->local.position, Vec2D<float>(110.0f, 60.0f));
    EXPECT_EQ(t->world.position, Vec2D<float>(110.0f, 60.0f));
    EXPECT_EQ(TransformManager::self->components.count(1), 0u);
}

// Builds the chain a, b, c and then tries to close it from its middle, its end and onto itself. A
// loop would leave the chain without a root, so each attempt must leave the existing links
// untouched.
TEST_F(TransformTest, RefusesCycles)
{
    Entity* a = Entities().CreateEntity("Free", "a");
    Entity* b = Entities().CreateEntity("Free", "b");
    Entity* c = Entities().CreateEntity("Free", "c");
    TransformOf(a)->AddChild(TransformOf(b));
    TransformOf(b)->AddChild(TransformOf(c));
    TransformOf(b)->AddChild(TransformOf(a)); // own parent
    TransformOf(c)->AddChild(TransformOf(a)); // grandparent
    TransformOf(a)->AddChild(TransformOf(a));
    EXPECT_EQ(TransformOf(a)->GetParent(), nullptr);
    EXPECT_EQ(TransformOf(b)->GetParent(), TransformOf(a));
    EXPECT_EQ(TransformOf(c)->GetParent(), TransformOf(b));
}

TEST_F(TransformTest, ZeroParentScaleKeepsTheChildsScale)
{
    Entity* parent = Entities().CreateEntity("Free", "p");
    Entity* child = Entities().CreateEntity("Free", "c");
    Transform scaled;
    scaled.scale = Vec2D<float>(0.0f, 2.0f);
    TransformOf(parent)->SetTransform(scaled);
    Transform childScale;
    childScale.scale = Vec2D<float>(3.0f, 4.0f);
    TransformOf(child)->SetTransform(childScale);
    TransformOf(parent)->AddChild(TransformOf(child));
    // On y the child's 4 is divided by the parent's 2. On x the parent's 0 can't be divided by, so
    // the child's 3 stays as it is.
    EXPECT_EQ(TransformOf(child)->local.scale, Vec2D<float>(3.0f, 2.0f));
    EXPECT_TRUE(std::isfinite(TransformOf(child)->world.scale.x));
}

TEST_F(TransformTest, SettingsAreReadWithDefaults)
{
    // Missing or unreadable elements leave the defaults. A scale of just "2" sets x and leaves y
    // at 1.
    const struct
    {
        const char* xml;
        Transform expected;
    } cases[] = {
        {"<Component/>", Transform()},
        {"<Component><Position>1.5,-2</Position><Rotation>90</Rotation><Scale>2,3</Scale></Component>",
         {Vec2D<float>(1.5f, -2.0f), 90.0f, Vec2D<float>(2.0f, 3.0f)}},
        {"<Component><Scale>2</Scale></Component>", {Vec2D<float>(), 0.0f, Vec2D<float>(2.0f, 1.0f)}},
        {"<Component><Scale>junk</Scale><Rotation>x</Rotation></Component>", Transform()},
    };
    for (const auto& c : cases) {
        TiXmlDocument document;
        document.Parse(c.xml);
        TransformComponent t;
        t.OnCreate(document.RootElement());
        EXPECT_EQ(t.local, c.expected) << c.xml;
        // A fresh component, so that values already read by OnCreate can't hide a failure of the
        // update path.
        TransformComponent updated;
        EXPECT_TRUE(updated.OnUpdateData(document.RootElement()));
        EXPECT_EQ(updated.local, c.expected) << c.xml;
    }
}

TEST_F(TransformTest, ApplyEventSetsTheNewLocal)
{
    Entity* entity = Entities().CreateEntity("Free", "f");
    // The second argument is the new local transform. The others are left at default, which shows
    // that the handler takes its value from this one.
    TransformChangeData change(Transform(), At(7, 8), Transform(), Transform());
    Event apply(EVENT_CATEGORY_TRANSFORM, EVENT_TRANSFORM_APPLY, &change);
    TransformOf(entity)->OnEvent(&apply);
    EXPECT_EQ(TransformOf(entity)->local, At(7, 8));
    // An apply event made without a payload must leave the transform as it was.
    Event empty(EVENT_CATEGORY_TRANSFORM, EVENT_TRANSFORM_APPLY);
    TransformOf(entity)->OnEvent(&empty);
    EXPECT_EQ(TransformOf(entity)->local, At(7, 8));
}

} // namespace
