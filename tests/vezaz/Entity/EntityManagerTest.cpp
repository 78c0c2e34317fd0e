/*
 * Follows entities through the entity manager: giving out ids, creating from templates, replacing
 * components, broadcasting events and removing. The fixture registers recording components and six
 * templates, and the tests read entity state, recorded events or the shared log. Removal makes an
 * entity inactive but leaves it reachable by id until the next Update, so tests call Update where
 * they need it gone. The template file test works on managers of its own instead of the fixture's.
 */
#include <algorithm>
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
#include "GUIComponent.h"
#include "TempDir.h"
#include "VisualComponent.h"

using namespace Vezaz;
using FrameworkTest::Recording;

namespace {

// RecordingAI and RecordingAI2 are different classes of the AI family, so they compete for one
// place in an entity.
constexpr char kRecAI[] = "RecordingAI";
constexpr char kRecAI2[] = "RecordingAI2";
constexpr char kRecVisual[] = "RecordingVisual";
using RecAI = Recording<AIComponent, kRecAI>;
using RecAI2 = Recording<AIComponent, kRecAI2>;
using RecVisual = Recording<VisualComponent, kRecVisual>;

class EntityManagerTest : public FrameworkTest::Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        Entities().AddComponentPrototype(std::make_unique<RecAI>());
        Entities().AddComponentPrototype(std::make_unique<RecAI2>());
        Entities().AddComponentPrototype(std::make_unique<RecVisual>());
        // Plain, Keep and ItemSelect have no components, so tests using them look at entity state
        // alone. The last argument marks Keep as the template whose entities outlive
        // RemoveAllEntity(false).
        FrameworkTest::AddTemplates(FrameworkTest::TemplateXml(
            {
                {"Plain", {}},
                {"Keep", {}},
                {"ItemSelect", {}},
                {"Rec", {"<ClassName>RecordingAI</ClassName>", "<ClassName>RecordingVisual</ClassName>"}},
                {"TwoAI", {"<ClassName>RecordingAI</ClassName>", "<ClassName>RecordingAI2</ClassName>"}},
                {"Unknown", {"<ClassName>NoSuchComponent</ClassName>", "<ClassName>RecordingAI</ClassName>"}},
            },
            "Keep"));
    }

    // An id can still be looked up after Update has deleted the entity, where a pointer would
    // dangle. 0 means that creation failed, since generated ids start at 1.
    unsigned int Make(const std::string& templateName = "Plain")
    {
        Entity* entity = Entities().CreateEntity(templateName, "e");
        return entity != nullptr ? entity->id : 0;
    }
};

TEST_F(EntityManagerTest, IdsGrowAndAreNotReused)
{
    EXPECT_EQ(Make(), 1u);
    EXPECT_EQ(Make(), 2u);
    EXPECT_EQ(Make(), 3u);
    // Freeing 2 leaves a gap that is not filled: the next id is 4.
    Entities().RemoveEntity(2);
    Entities().Update(0.0f);
    EXPECT_EQ(Entities().GetEntity(2), nullptr);
    EXPECT_EQ(Make(), 4u);
}

TEST_F(EntityManagerTest, ExplicitIdIsSkippedByGeneratedIds)
{
    // 7 is taken before any id has been generated, so the seven generated ones run from 1 to 6 and
    // then step over 7 to 8.
    ASSERT_NE(Entities().CreateEntity(7, "Plain", "seven"), nullptr);
    std::vector<unsigned int> ids;
    for (int i = 0; i < 7; ++i)
        ids.push_back(Make());
    EXPECT_EQ(ids, (std::vector<unsigned int>{1, 2, 3, 4, 5, 6, 8}));
}

TEST_F(EntityManagerTest, ExplicitIdInUseIsRefusedAndKeepsTheFirst)
{
    // Rec brings components, which the managers also key by entity id, so a refused second entity
    // could disturb more than the entity list.
    Entity* first = Entities().CreateEntity(5, "Rec", "first");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Entities().CreateEntity(5, "Rec", "second"), nullptr);
    EXPECT_EQ(Entities().GetEntity(5), first);
    EXPECT_TRUE(first->IsActive());
}

TEST_F(EntityManagerTest, UnknownTemplateReturnsNullButUsesAnId)
{
    EXPECT_EQ(Entities().CreateEntity("NoSuchTemplate", "x"), nullptr);
    // The failed call has used up id 1.
    EXPECT_EQ(Make(), 2u);
}

TEST_F(EntityManagerTest, CreatedEntityIsActiveWithItsTemplateComponents)
{
    Entity* entity = Entities().CreateEntity("Rec", "named");
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->state, ENTITY_STATE_ACTIVE);
    EXPECT_EQ(entity->name, "named");
    EXPECT_EQ(entity->templateName, "Rec");
    ASSERT_EQ(entity->components.size(), 2u);
    // Components are keyed by family name, here AI and Visual, and not by class name.
    EXPECT_EQ(entity->components.begin()->first, "AI");
    EXPECT_EQ(entity->GetComponent("AI")->GetOwner(), entity);
}

TEST_F(EntityManagerTest, UnknownClassNameIsSkipped)
{
    Entity* entity = Entities().CreateEntity("Unknown", "u");
    ASSERT_NE(entity, nullptr);
    // The unknown class is listed first, so finding RecordingAI also shows that the rest of the
    // list is still worked through.
    ASSERT_EQ(entity->components.size(), 1u);
    EXPECT_NE(dynamic_cast<RecAI*>(entity->GetComponent("AI")), nullptr);
}

TEST_F(EntityManagerTest, SecondComponentOfAFamilyReplacesAndDeletesTheFirst)
{
    // The template lists two AI classes: the second wins and the first is
    // deleted rather than leaked.
    Entity* entity = Entities().CreateEntity("TwoAI", "two");
    ASSERT_NE(entity, nullptr);
    ASSERT_EQ(entity->components.size(), 1u);
    EXPECT_NE(dynamic_cast<RecAI2*>(entity->GetComponent("AI")), nullptr);

    // Replacing on a live entity also takes the old one out of its manager.
    bool deleted = false;
    // The flag lives outside the component, which cannot be read once it is deleted.
    static_cast<RecAI2*>(entity->GetComponent("AI"))->deleted = &deleted;
    entity->AddComponent(std::make_unique<RecAI>());
    EXPECT_TRUE(deleted);
    // AddComponent gives the new component its owner but does not enter it in the AI manager, so
    // once the old one has left, the count for this id is 0 and not 1.
    ASSERT_EQ(AIManager::self->components.count(entity->id), 0u);
    EXPECT_EQ(entity->GetComponent("AI")->GetOwner(), entity);
}

TEST_F(EntityManagerTest, RemoveAllKeepsConstantAndItemSelect)
{
    struct Case
    {
        bool all;
        bool keepActive;
        bool itemSelectActive;
        bool plainActive;
    };
    // With false, Keep and ItemSelect survive; with true, ItemSelect alone does. Plain goes either
    // way.
    const Case cases[] = {{false, true, true, false}, {true, false, true, false}};
    for (const Case& c : cases) {
        const unsigned int keep = Make("Keep");
        const unsigned int item = Make("ItemSelect");
        const unsigned int plain = Make("Plain");
        Entities().RemoveAllEntity(c.all);
        // Removed entities can still be asked here because Update has not run yet.
        EXPECT_EQ(Entities().GetEntity(keep)->IsActive(), c.keepActive) << c.all;
        EXPECT_EQ(Entities().GetEntity(item)->IsActive(), c.itemSelectActive) << c.all;
        EXPECT_EQ(Entities().GetEntity(plain)->IsActive(), c.plainActive) << c.all;
        // Deletes this round's removed entities. The survivors of the first round live on into the
        // second, which looks up only its own new ids.
        Entities().Update(0.0f);
    }
}

TEST_F(EntityManagerTest, RemoveTwiceCountsOnceAndDestroysOnce)
{
    const unsigned int id = Make("Rec");
    Entities().RemoveEntity(id);
    Entities().RemoveEntity(id);
    // The second removal adds nothing to the count, and the component's destroy is logged at
    // removal, before Update deletes the entity.
    EXPECT_EQ(Entities().GetDeadCount(), 1);
    EXPECT_EQ(std::count(FrameworkTest::Log().begin(), FrameworkTest::Log().end(), "RecordingAI destroy"), 1);
    ASSERT_NE(Entities().GetEntity(id), nullptr);
    Entities().Update(0.0f);
    EXPECT_EQ(Entities().GetEntity(id), nullptr);
    EXPECT_EQ(Entities().GetDeadCount(), 0);
}

TEST_F(EntityManagerTest, ClearedPropagateStopsTheBroadcast)
{
    Entity* first = Entities().CreateEntity("Rec", "a");
    Entity* second = Entities().CreateEntity("Rec", "b");
    auto* firstAI = static_cast<RecAI*>(first->GetComponent("AI"));
    auto* firstVisual = static_cast<RecVisual*>(first->GetComponent("Visual"));
    auto* secondAI = static_cast<RecAI*>(second->GetComponent("AI"));
    // The AI component is the first to receive the event, so clearing the flag there has to hold
    // back both the Visual component of the same entity and the whole second entity.
    firstAI->clearPropagate = true;

    Event event(EVENT_CATEGORY_ENTITY, 77);
    Entities().OnEvent(&event);
    EXPECT_EQ(firstAI->events.size(), 1u);
    EXPECT_TRUE(firstVisual->events.empty());
    EXPECT_TRUE(secondAI->events.empty());
}

TEST_F(EntityManagerTest, OnlyCategoryTenReachesLiveEntities)
{
    Entity* live = Entities().CreateEntity("Rec", "live");
    Entity* dead = Entities().CreateEntity("Rec", "dead");
    Entities().RemoveEntity(dead->id);
    // Both events have type 3, so the category alone decides which one arrives.
    Event other(EVENT_CATEGORY_GAME, 3);
    Entities().OnEvent(&other);
    Event entity(EVENT_CATEGORY_ENTITY, 3);
    Entities().OnEvent(&entity);
    EXPECT_EQ(static_cast<RecAI*>(live->GetComponent("AI"))->events,
              (std::vector<std::pair<int, int>>{{EVENT_CATEGORY_ENTITY, 3}}));
    // No Update has run since the removal, so the dead entity's component still exists and can
    // show that nothing reached it.
    EXPECT_TRUE(static_cast<RecAI*>(dead->GetComponent("AI"))->events.empty());
}

TEST_F(EntityManagerTest, EmptyTemplateGivesActiveEntityIgnoringEvents)
{
    Entity* entity = Entities().CreateEntity("Plain", "p");
    ASSERT_NE(entity, nullptr);
    EXPECT_TRUE(entity->IsActive());
    EXPECT_TRUE(entity->components.empty());
    Event event(EVENT_CATEGORY_ENTITY, 1);
    // There is no component to receive this; the check is that the call returns normally.
    entity->OnEvent(&event);
}

TEST(EntityTemplateFile, LoadsTemplatesAndRejectsBadFiles)
{
    TempDir dir;
    struct Case
    {
        const char* name;
        const char* text; // null: no file
        bool loads;
        std::vector<std::string> templates;
    };
    // In the good file, B has an empty type and still loads. The third template has no name and
    // cannot be found under the empty one, which the lookup of "" below confirms.
    const Case cases[] = {
        {"good",
         "<?xml version=\"1.0\"?><EntitySystem><EntityTemplate>"
         "<Template><TemplateName>A</TemplateName><TemplateType>Constant</TemplateType></Template>"
         "<Template><TemplateName>B</TemplateName><TemplateType></TemplateType></Template>"
         "<Template><TemplateType>Normal</TemplateType></Template>"
         "</EntityTemplate></EntitySystem>",
         true,
         {"A", "B"}},
        {"missing", nullptr, false, {}},
        {"truncated", "<EntitySystem><EntityTemplate><Template><TemplateName>A", false, {}},
        {"wrongroot", "<Other><EntityTemplate/></Other>", false, {}},
        {"empty", "", false, {}},
    };
    for (const Case& c : cases) {
        const std::string path = dir.File(std::string(c.name) + ".xml");
        // A null text leaves the path without a file, while an empty text creates a file of zero
        // bytes.
        if (c.text != nullptr)
            dir.WriteFile(std::string(c.name) + ".xml", c.text);
        // Each case gets a fresh manager, so templates from one file cannot satisfy the lookups of
        // the next.
        EntityManager manager;
        EXPECT_EQ(manager.Initialize(path), c.loads) << c.name;
        for (const std::string& name : c.templates)
            EXPECT_NE(manager.GetEntityTemplate(name), nullptr) << c.name << " " << name;
        if (c.loads) {
            EXPECT_EQ(manager.GetEntityTemplate("A")->type, "Constant");
            EXPECT_EQ(manager.GetEntityTemplate(""), nullptr);
        }
        // This runs after failed loads too: such a manager still answers with null.
        EXPECT_EQ(manager.CreateEntity("Missing", "m"), nullptr) << c.name;
    }
}

} // namespace
