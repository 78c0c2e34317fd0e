/*
 * Tests how visual components and their manager share actors: layers and depth order, event
 * delivery, animation reports, touches and the order of destruction. The fixture writes a small
 * set of image, sprite and action files, starts the sprite system on them and creates the manager.
 * Make then builds entities whose visual joins a layer and whose recorder keeps the animation
 * reports. Display puts the actors under their layer nodes in drawing order, Update advances the
 * animations, and OnEvent hands an event to the visuals from front to back.
 */
#include "LumoraVisualManager.h"

#include <string>
#include <vector>

#include <tinyxml.h>

#include "AssetTexts.h"
#include "Entity.h"
#include "Event.h"
#include "EventDefs.h"
#include "InputData.h"
#include "LumoraVisualComponent.h"
#include "NP2DSActorFileMgr.h"
#include "NP2DSActorRef.h"
#include "SpriteFixture.h"
#include "TouchNode.h"

using namespace AssetTexts;

namespace {

using Lumora::LumoraVisualComponent;
using Lumora::LumoraVisualManager;

// Shared by all visuals and alive for the whole process, so SetUp has to empty it before each
// test.
std::vector<std::string>& Log()
{
    static std::vector<std::string> lines;
    return lines;
}

// A visual that logs the events the manager hands it.
class NamedVisual : public LumoraVisualComponent
{
public:
    void OnEvent(Vezaz::Event* event) override
    {
        // Depth changes and touches pass through here too; leaving them out keeps the log to the
        // notices that the tests send through the manager.
        if (event->category == Vezaz::EVENT_CATEGORY_GAME)
            Log().push_back(GetOwner()->name);
        LumoraVisualComponent::OnEvent(event);
    }
};

// Records the animation reports its entity receives.
class Recorder : public Vezaz::Component
{
public:
    static inline const Vezaz::RTTI sRTTI{"VisualRecorder", &Vezaz::Component::sRTTI};
    const Vezaz::RTTI* GetRTTI() const override { return &sRTTI; }
    std::unique_ptr<Vezaz::Component> Clone() const override { return std::make_unique<Recorder>(); }
    const char* GetFamily() const override { return "Recorder"; }
    void OnEvent(Vezaz::Event* event) override
    {
        // The data pointer means something different for each type: an actor for the end report, a
        // string for an animation event. The string is copied, so the record does not depend on
        // the sender's object.
        if (event->type == Vezaz::EVENT_ENTITY_ANIMATION_END)
            ends.push_back(static_cast<NP2DSActorRef*>(event->data));
        if (event->type == Vezaz::EVENT_ENTITY_ANIMATION_EVENT)
            names.push_back(*static_cast<std::string*>(event->data));
    }
    std::vector<NP2DSActorRef*> ends;
    std::vector<std::string> names;
};

// Tick length 60 ms (the engine default); every update is 50 ms.
class Visuals : public SpriteFixture
{
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        // The files refer to each other by the catalogue's numbers: the frame uses image file 7,
        // the keys use sprite file 11. All of them and the catalogue are written before Start, and
        // the action file is looked up afterwards.
        Write("Image/img.xml", ImageFile(Root() + "Image/", "tex.png", Image(0, "box", 0, 0, 30, 40)));
        Write("Sprite/a.xml", FrameFile(Frame(0, "f0", ImageRef(7, 0, 0, 0))));
        // "long" has keys at 0 and 20, which leaves room to stop at frame 10, and carries the
        // event "start" on its first key. "loop" is short and marked as looping.
        Write("Action/act.xml",
              ActorFile(Actor(0, "long", Layer("body", Key(11, 0, 0, "<Event>start</Event>") + Key(11, 0, 20))) +
                        Actor(1, "loop", Layer("body", Key(11, 0, 0) + Key(11, 0, 4)), true)));
        WriteCatalogue(Meta(7, "Image/", "img.xml"), Meta(11, "Sprite/", "a.xml"), Meta(21, "Action/", "act.xml"));
        Start();
        actorFile = static_cast<int>(NP2DSActorFileMgr::sInstance->GetFileID(Root() + "Action/", "act.xml", true));
        ASSERT_GE(actorFile, 0);
        LumoraVisualManager::Create();
        Log().clear();
    }

    void TearDown() override
    {
        // Entities go while the manager and the sprite system still exist. One test destroys the
        // manager itself, so Destroy must also bear a second call.
        entities.clear();
        LumoraVisualManager::Destroy();
        SpriteFixture::TearDown();
    }

    // An active entity with a visual of the layer (from its template
    // element) and a recorder.
    Vezaz::Entity* Make(const std::string& name, const std::string& settings = "<Layer>2</Layer>")
    {
        // Numbers start at 1 and follow the order of creation.
        auto entity = std::make_unique<Vezaz::Entity>(static_cast<unsigned int>(entities.size() + 1), name, "");
        auto visual = std::make_unique<NamedVisual>();
        TiXmlDocument document;
        document.Parse(("<Component>" + settings + "</Component>").c_str());
        // The document ends with this function, so the visual has to take its settings from the
        // element during this call.
        visual->OnCreate(document.RootElement());
        visual->SetActorFile(actorFile);
        entity->AddComponent(std::move(visual));
        entity->AddComponent(std::make_unique<Recorder>());
        entity->Finalize();
        // The fixture keeps ownership. The returned pointer stays valid when the vector grows,
        // because only the owning pointers move, not the entities.
        entities.push_back(std::move(entity));
        return entities.back().get();
    }

    static LumoraVisualComponent* Visual(Vezaz::Entity* entity)
    {
        // Components are found by family, and the cast holds because Make is what puts a visual
        // into each entity.
        return static_cast<LumoraVisualComponent*>(entity->GetComponent(LumoraVisualComponent::FAMILY));
    }
    static Recorder* Reports(Vezaz::Entity* entity) { return static_cast<Recorder*>(entity->GetComponent("Recorder")); }

    static void SetDepth(Vezaz::Entity* entity, float depth)
    {
        // The event points at the parameter, so the depth can be read only while OnEvent runs.
        Vezaz::Event event(Vezaz::EVENT_CATEGORY_ENTITY, Vezaz::EVENT_ENTITY_DEPTH_CHANGED, &depth);
        entity->OnEvent(&event);
    }

    // Stays -1, meaning no file, until SetUp has found the action file.
    int actorFile = -1;
    std::vector<std::unique_ptr<Vezaz::Entity>> entities;
};

TEST_F(Visuals, LayerDrawsByDepthAndDeliversEventsFrontToBack)
{
    Vezaz::Entity* first = Make("first");
    Vezaz::Entity* second = Make("second");
    Vezaz::Entity* third = Make("third");
    // Depths 3, 1, 1 draw as second, third, first: lower depths come first, and equal ones keep
    // their order of creation. Events run exactly the other way, so what is drawn on top hears of
    // them first.
    SetDepth(first, 3.0f);
    SetDepth(second, 1.0f);
    SetDepth(third, 1.0f);

    LumoraVisualManager::self->Display();
    const std::vector<NPRenderObject*> drawn = LumoraVisualManager::self->GetLayerNode(2)->GetChildren();
    const std::vector<NPRenderObject*> expected = {Visual(second)->GetActor(), Visual(third)->GetActor(),
                                                   Visual(first)->GetActor()};
    EXPECT_EQ(drawn, expected);

    Vezaz::Event notice(Vezaz::EVENT_CATEGORY_GAME, 16);
    LumoraVisualManager::self->OnEvent(&notice);
    EXPECT_EQ(Log(), (std::vector<std::string>{"first", "third", "second"}));
}

TEST_F(Visuals, HigherLayersGetEventsFirstAndAClearedFlagStopsDelivery)
{
    // Created out of layer order on purpose, so the delivery order can come only from the layers.
    Make("back", "<Layer>0</Layer>");
    Make("front", "<Layer>4</Layer>");
    Make("middle", "<Layer>2</Layer>");
    Vezaz::Event notice(Vezaz::EVENT_CATEGORY_GAME, 15);
    LumoraVisualManager::self->OnEvent(&notice);
    EXPECT_EQ(Log(), (std::vector<std::string>{"front", "middle", "back"}));

    Log().clear();
    // Index 1 is "front", the second entity made. A dead entity is passed over, and the layers
    // behind it still get the event.
    entities[1]->state = Vezaz::ENTITY_STATE_DEAD;
    // A new event, so nothing the first delivery left in the old one can affect the result.
    Vezaz::Event again(Vezaz::EVENT_CATEGORY_GAME, 15);
    LumoraVisualManager::self->OnEvent(&again);
    EXPECT_EQ(Log(), (std::vector<std::string>{"middle", "back"}));
}

TEST_F(Visuals, StopFrameIsReportedInTheUpdateThatReachesIt)
{
    Vezaz::Entity* entity = Make("tile");
    NP2DSActorRef* actor = Visual(entity)->GetActor();
    LumoraVisualManager::self->Display(); // the actor joins its layer node
    Visual(entity)->PlayAnim("long", 0, 10);
    // 60 ms a frame: frame 10 is reached at 600 ms, the twelfth update.
    for (int update = 1; update <= 11; ++update) {
        LumoraVisualManager::self->Update(0.05f);
        ASSERT_TRUE(Reports(entity)->ends.empty()) << "update " << update;
    }
    LumoraVisualManager::self->Update(0.05f);
    EXPECT_EQ(Reports(entity)->ends, std::vector<NP2DSActorRef*>{actor});
    EXPECT_EQ(actor->m_uTick, 10);
    EXPECT_FALSE(actor->m_bPlaying);
    // Once stopped, further updates must neither move the tick nor repeat the report. The event on
    // the first key has been reported once as well.
    for (int update = 0; update < 5; ++update)
        LumoraVisualManager::self->Update(0.05f);
    EXPECT_EQ(actor->m_uTick, 10);
    EXPECT_EQ(Reports(entity)->ends.size(), 1u);
    EXPECT_EQ(Reports(entity)->names, std::vector<std::string>{"start"});
}

TEST_F(Visuals, LoopingAnimationIsReportedOnlyWhenStopped)
{
    Vezaz::Entity* entity = Make("star");
    LumoraVisualManager::self->Display();
    Visual(entity)->PlayAnim("loop", true);
    // 40 updates of 50 ms make 2000 ms, while the last key lies at 4 ticks of 60 ms, or 240 ms.
    // None of the passes through the end counts as an end.
    for (int update = 0; update < 40; ++update)
        LumoraVisualManager::self->Update(0.05f);
    EXPECT_GT(Visual(entity)->GetActor()->m_uElapsed, 0u); // 2 s: several loops
    EXPECT_TRUE(Reports(entity)->ends.empty());
    // The report comes from StopAnim itself, before any update, and the update after it must not
    // send a second one.
    Visual(entity)->StopAnim();
    EXPECT_EQ(Reports(entity)->ends.size(), 1u);
    LumoraVisualManager::self->Update(0.05f);
    EXPECT_EQ(Reports(entity)->ends.size(), 1u);
}

TEST_F(Visuals, AnimationThatCannotPlayIsNotWatched)
{
    Vezaz::Entity* entity = Make("tile");
    // An actor that never starts would never reach an end, so it must not be entered for watching.
    Visual(entity)->PlayAnim("no such animation", true);
    EXPECT_FALSE(Visual(entity)->IsWatched(Visual(entity)->GetActor()));
    // Without an actor file even a known name cannot play.
    Visual(entity)->SetActorFile(-1);
    Visual(entity)->PlayAnim("long", 0, 10);
    EXPECT_FALSE(Visual(entity)->IsWatched(Visual(entity)->GetActor()));
}

TEST_F(Visuals, TouchDownOutsideTheActorPassesAndTouchUpIsTaken)
{
    Vezaz::Entity* entity = Make("tile");
    Vezaz::TouchData touch;
    // The image measures 30 by 40, so the point lies far outside. The touch down stays open to
    // others, while the touch up is taken wherever it happens.
    touch.input.x = 500;
    touch.input.y = 500;
    Vezaz::Event down(Vezaz::EVENT_CATEGORY_ENTITY, Vezaz::EVENT_ENTITY_TOUCH_DOWN, &touch);
    entity->OnEvent(&down);
    EXPECT_TRUE(down.propagate);
    Vezaz::Event up(Vezaz::EVENT_CATEGORY_ENTITY, Vezaz::EVENT_ENTITY_TOUCH_UP, &touch);
    entity->OnEvent(&up);
    EXPECT_FALSE(up.propagate);
}

TEST_F(Visuals, DepthChangeTakesEffectAtTheNextSort)
{
    Vezaz::Entity* a = Make("a");
    Vezaz::Entity* b = Make("b");
    // Both have the same depth here, so a comes first, as it was made first.
    LumoraVisualManager::self->Display();
    // Changing the depth does not reorder the layer at once: a is still in front in the list until
    // the sort runs, and then b with the lower depth leads.
    SetDepth(a, 5.0f);
    NPNode* layer = LumoraVisualManager::self->GetLayerNode(2);
    EXPECT_EQ(layer->GetChildren().front(), Visual(a)->GetActor());
    LumoraVisualManager::self->DoSortActors();
    EXPECT_EQ(layer->GetChildren().front(), Visual(b)->GetActor());
}

TEST_F(Visuals, ReleasedEntityLeavesItsLayerAndLayersOutOfRangeAreRefused)
{
    Vezaz::Entity* kept = Make("kept");
    Vezaz::Entity* gone = Make("gone");
    // Neither an absent layer nor 5 names one of the layers 0 to 4, so these two never enter a
    // list. That is why the count below finds just the kept visual.
    Make("no layer", "");
    Make("layer five", "<Layer>5</Layer>");
    LumoraVisualManager::self->Display();
    EXPECT_EQ(LumoraVisualManager::self->GetLayerNode(2)->GetChildren().size(), 2u);
    // Release takes the visual out of the manager's lists and the actor out of its node, while the
    // entity object stays owned by the fixture.
    gone->Release();
    EXPECT_EQ(LumoraVisualManager::self->GetLayerNode(2)->GetChildren(),
              std::vector<NPRenderObject*>{Visual(kept)->GetActor()});
    size_t listed = 0;
    for (int layer = 0; layer < LumoraVisualManager::LAYER_COUNT; ++layer)
        listed += LumoraVisualManager::self->GetLayerList(layer).size();
    EXPECT_EQ(listed, 1u);
    // Both calls walk the lists again and must not meet the released actor.
    LumoraVisualManager::self->Update(0.05f);
    LumoraVisualManager::self->Display();
}

TEST_F(Visuals, ManagerGoingFirstHandsTheActorsBack)
{
    Vezaz::Entity* entity = Make("tile");
    LumoraVisualManager::self->Display();
    // The layer nodes go with the manager. Actors must be detached from them first, otherwise node
    // and component would both claim the same actor.
    LumoraVisualManager::Destroy();
    EXPECT_EQ(Visual(entity)->GetActor()->GetParent(), nullptr);
    entities.clear(); // the component deletes its actor once
}

TEST_F(Visuals, RootHoldsFiveNamedLayerNodesInOrder)
{
    // The child order decides what is drawn over what, so the nodes must sit in order of their
    // layer number.
    const std::vector<NPRenderObject*>& layers = LumoraVisualManager::self->GetRoot()->GetChildren();
    ASSERT_EQ(layers.size(), 5u);
    for (int layer = 0; layer < 5; ++layer) {
        EXPECT_EQ(layers[static_cast<size_t>(layer)], LumoraVisualManager::self->GetLayerNode(layer));
        EXPECT_EQ(layers[static_cast<size_t>(layer)]->GetName(), "layer Node " + std::to_string(layer));
    }
}

} // namespace
