/*
 * Drives the component managers directly and reads back what recording components noted. Creating
 * an entity from one of the fixture's templates puts its components into their managers, and the
 * tests then call Update or OnEvent on a manager singleton. RemoveEntity stops updates and events
 * at once, while the components can still be read; after the next Entities().Update they are gone
 * from their managers.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AIComponent.h"
#include "AIManager.h"
#include "Entity.h"
#include "EntityManager.h"
#include "Event.h"
#include "EventDefs.h"
#include "FrameworkFixture.h"
#include "FsmComponent.h"
#include "FsmManager.h"
#include "GUIComponent.h"
#include "GUIManager.h"
#include "PhysComponent.h"
#include "PhysManager.h"
#include "VisualComponent.h"
#include "VisualManager.h"

using namespace Vezaz;
using FrameworkTest::Recording;

namespace {

// Recording takes the name as a template argument, which may not be a string literal, so each name
// is an array with static storage.
constexpr char kComponentRecAI[] = "RecordingAI";
constexpr char kRecGUI[] = "RecordingGUI";
constexpr char kRecFsm[] = "RecordingFsm";
constexpr char kRecFsmB[] = "RecordingFsmB";
using ComponentRecAI = Recording<AIComponent, kComponentRecAI>;
using RecGUI = Recording<GUIComponent, kRecGUI>;
using RecFsm = Recording<FsmComponent, kRecFsm>;
using RecFsmB = Recording<FsmComponent, kRecFsmB>;

class ComponentManagerTest : public FrameworkTest::Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        Entities().AddComponentPrototype(std::make_unique<ComponentRecAI>());
        Entities().AddComponentPrototype(std::make_unique<RecGUI>());
        Entities().AddComponentPrototype(std::make_unique<RecFsm>());
        Entities().AddComponentPrototype(std::make_unique<RecFsmB>());
        // AIGUI and GUIOnly separate entities with an AI component from those without. FsmA and
        // FsmB share a family but not a class, which the grouping test depends on.
        FrameworkTest::AddTemplates(FrameworkTest::TemplateXml({
            {"AIGUI", {"<ClassName>RecordingAI</ClassName>", "<ClassName>RecordingGUI</ClassName>"}},
            {"GUIOnly", {"<ClassName>RecordingGUI</ClassName>"}},
            {"FsmA", {"<ClassName>RecordingFsm</ClassName>"}},
            {"FsmB", {"<ClassName>RecordingFsmB</ClassName>"}},
        }));
    }
};

TEST_F(ComponentManagerTest, OnlyActiveEntitiesAreUpdated)
{
    Entity* active = Entities().CreateEntity("AIGUI", "active");
    Entity* loading = Entities().CreateEntity("AIGUI", "loading");
    Entity* dead = Entities().CreateEntity("AIGUI", "dead");
    // CreateEntity returns an active entity, so the loading state is set by hand.
    loading->state = ENTITY_STATE_LOADING;
    Entities().RemoveEntity(dead->id);

    // The two managers get different steps, 0.25 and 0.5, so a component updated by the wrong
    // manager would show the wrong value.
    AIManager::self->Update(0.25f);
    GUIManager::self->Update(0.5f);
    EXPECT_EQ(ComponentOf<ComponentRecAI>(active)->updates, std::vector<float>{0.25f});
    EXPECT_EQ(ComponentOf<RecGUI>(active)->updates, std::vector<float>{0.5f});
    for (Entity* skipped : {loading, dead}) {
        EXPECT_TRUE(ComponentOf<ComponentRecAI>(skipped)->updates.empty()) << skipped->name;
        EXPECT_TRUE(ComponentOf<RecGUI>(skipped)->updates.empty()) << skipped->name;
    }
}

TEST_F(ComponentManagerTest, EntityEventsGoThroughTheOwnerOnce)
{
    Entity* both = Entities().CreateEntity("AIGUI", "both");
    Entity* guiOnly = Entities().CreateEntity("GUIOnly", "gui");
    Event event(EVENT_CATEGORY_ENTITY, 40);
    // The AI manager hands the event to the owning entity, which passes it on to its components.
    // So the GUI component of "both" gets it too, though only the AI manager was called, while
    // guiOnly has no AI component and hears nothing.
    AIManager::self->OnEvent(&event);
    const std::vector<std::pair<int, int>> once{{EVENT_CATEGORY_ENTITY, 40}};
    EXPECT_EQ(ComponentOf<ComponentRecAI>(both)->events, once);
    EXPECT_EQ(ComponentOf<RecGUI>(both)->events, once);
    EXPECT_TRUE(ComponentOf<RecGUI>(guiOnly)->events.empty());
}

TEST_F(ComponentManagerTest, OtherEventsSkipDeadEntitiesAndStopWhenCleared)
{
    Entity* first = Entities().CreateEntity("AIGUI", "first");
    Entity* dead = Entities().CreateEntity("AIGUI", "dead");
    Entity* last = Entities().CreateEntity("AIGUI", "last");
    Entities().RemoveEntity(dead->id);
    Event page(EVENT_CATEGORY_PAGE, 4);
    GUIManager::self->OnEvent(&page);
    EXPECT_EQ(ComponentOf<RecGUI>(first)->events.size(), 1u);
    EXPECT_TRUE(ComponentOf<RecGUI>(dead)->events.empty());
    EXPECT_EQ(ComponentOf<RecGUI>(last)->events.size(), 1u);
    EXPECT_TRUE(ComponentOf<ComponentRecAI>(first)->events.empty()) << "page events go to the component only";

    // The first component now clears the event's propagate flag, so the manager stops there and
    // "last" stays at the one event from before. This depends on "first" being visited ahead of
    // "last".
    ComponentOf<RecGUI>(first)->clearPropagate = true;
    Event again(EVENT_CATEGORY_PAGE, 5);
    GUIManager::self->OnEvent(&again);
    EXPECT_EQ(ComponentOf<RecGUI>(last)->events.size(), 1u);
}

TEST_F(ComponentManagerTest, ReleasedComponentsLeaveTheirManager)
{
    Entity* entity = Entities().CreateEntity("AIGUI", "e");
    // Copied now, because the entity no longer exists after the Update below.
    const unsigned int id = entity->id;
    EXPECT_EQ(AIManager::self->components.count(id), 1u);
    EXPECT_EQ(GUIManager::self->components.count(id), 1u);
    Entities().RemoveEntity(id);
    Entities().Update(0.0f);
    EXPECT_EQ(AIManager::self->components.count(id), 0u);
    EXPECT_EQ(GUIManager::self->components.count(id), 0u);
}

TEST_F(ComponentManagerTest, AIEnableEventsToggleTheFlag)
{
    Entity* entity = Entities().CreateEntity("AIGUI", "e");
    auto* ai = ComponentOf<ComponentRecAI>(entity);
    EXPECT_FALSE(ai->enabled);
    // The middle step sends the disable type under the game category and the flag must stay on: a
    // type number counts only together with its category.
    const struct
    {
        int category;
        int type;
        bool enabled;
    } steps[] = {{EVENT_CATEGORY_ENTITY, EVENT_ENTITY_ENABLE_AI, true},
                 {EVENT_CATEGORY_GAME, EVENT_ENTITY_DISABLE_AI, true},
                 {EVENT_CATEGORY_ENTITY, EVENT_ENTITY_DISABLE_AI, false}};
    for (const auto& step : steps) {
        Event event(step.category, step.type);
        ai->OnEvent(&event);
        EXPECT_EQ(ai->enabled, step.enabled) << step.category << "," << step.type;
    }
}

TEST_F(ComponentManagerTest, FsmGroupsByClassAndDropsEmptyGroups)
{
    Entity* a1 = Entities().CreateEntity("FsmA", "a1");
    Entity* a2 = Entities().CreateEntity("FsmA", "a2");
    Entity* b = Entities().CreateEntity("FsmB", "b");
    FsmManager& fsm = *FsmManager::self;
    EXPECT_EQ(fsm.components.size(), 3u);
    ASSERT_EQ(fsm.groups.size(), 2u);
    // Indexing a map adds a missing key, so the number of groups is checked before this line.
    EXPECT_EQ(fsm.groups[RecFsm::sRTTI.GetName()].size(), 2u);
    EXPECT_EQ(fsm.groups[RecFsmB::sRTTI.GetName()].size(), 1u);

    // b is the only member of its group, so the group itself has to go and not just its entry.
    Entities().RemoveEntity(b->id);
    Entities().Update(0.0f);
    EXPECT_EQ(fsm.groups.size(), 1u);
    EXPECT_EQ(fsm.groups.count(RecFsmB::sRTTI.GetName()), 0u);

    // A component whose class has no group still leaves the family map.
    fsm.groups.clear();
    // a2 has the same class as a1 and must stay in the family map.
    fsm.RemoveComponent(ComponentOf<RecFsm>(a1));
    EXPECT_EQ(fsm.components.count(a1->id), 0u);
    EXPECT_EQ(fsm.components.count(a2->id), 1u);
}

} // namespace
