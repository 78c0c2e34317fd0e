/*
 * Drives an App through its whole life and checks what happens by reading a shared log.
 * RecordingListener and the Recording components append a line for each hook, update and
 * destruction, so a test compares the log with the expected list to prove the order. AppTest
 * starts an app with one recording prototype per component family, and Frame runs one update and
 * returns its lines. The log is shared, so tests clear it before the step they measure. The tests
 * after AppTest's own create and destroy the App singleton themselves, and the last one builds
 * entities from the bundle's templates.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AIComponent.h"
#include "AIManager.h"
#include "App.h"
#include "AppListener.h"
#include "EntityManager.h"
#include "FrameworkFixture.h"
#include "GUIComponent.h"
#include "GUIManager.h"
#include "IAComponent.h"
#include "IAManager.h"
#include "PhysComponent.h"
#include "PhysManager.h"
#include "TransformComponent.h"
#include "TransformManager.h"
#include "VisualComponent.h"
#include "VisualManager.h"

using namespace Vezaz;
using FrameworkTest::Log;
using FrameworkTest::Recording;

namespace {

// Named arrays, because a string literal can't be a template argument and Recording takes its log
// name as one.
constexpr char kIA[] = "IA";
constexpr char kAI[] = "AI";
constexpr char kPhys[] = "Phys";
constexpr char kTransform[] = "Transform";
constexpr char kVisual[] = "Visual";
constexpr char kGUI[] = "GUI";

// One call of a touch hook, with the coordinates as the hook received them, so after any rotation
// by the app.
struct Touch
{
    std::string hook;
    unsigned short type;
    unsigned int id;
    short x, y;
};

// Logs every hook into the shared log; can consume touches, end the app and
// remove an entity from a chosen hook.
class RecordingListener : public AppListener
{
public:
    void OnCreateManagers() override { Log().push_back("OnCreateManagers"); }
    void OnReleaseManagers() override
    {
        // The suffix appears only while the entity manager still exists, which lets the log prove
        // that the hook runs before the managers are released.
        Log().push_back(std::string("OnReleaseManagers") + (EntityManager::self != nullptr ? " with managers" : ""));
    }
    void OnInitialize() override { Log().push_back("OnInitialize"); }
    void OnDestroy() override { Log().push_back("OnDestroy"); }
    void OnRegisterComponentPrototype() override
    {
        // SimpleSpawner can only be created once the framework has registered its own prototypes,
        // so the suffix proves that this hook comes after that.
        Log().push_back(std::string("OnRegisterComponentPrototype") +
                        (EntityManager::self->CreateComponent("SimpleSpawner") ? " after framework" : ""));
    }
    void BeforeUpdateInput(float dt) override { Hook("BeforeUpdateInput", dt); }
    void AfterUpdateInput(float dt) override { Hook("AfterUpdateInput", dt); }
    void BeforeUpdateAI(float dt) override { Hook("BeforeUpdateAI", dt); }
    void AfterUpdateAI(float dt) override
    {
        Hook("AfterUpdateAI", dt);
        // Removes the entity in the middle of a frame, after the AI phase and before physics, so a
        // test can see which later phases still reach it. 0 means no removal.
        if (removeInAfterAI != 0)
            EntityManager::self->RemoveEntity(removeInAfterAI);
    }
    void BeforeUpdatePhys(float dt) override { Hook("BeforeUpdatePhys", dt); }
    void AfterUpdatePhys(float dt) override { Hook("AfterUpdatePhys", dt); }
    void BeforeUpdateTransform(float dt) override { Hook("BeforeUpdateTransform", dt); }
    void AfterUpdateTransform(float dt) override { Hook("AfterUpdateTransform", dt); }
    void BeforeUpdateDisplay(float dt) override { Hook("BeforeUpdateDisplay", dt); }
    void AfterUpdateDisplay(float dt) override { Hook("AfterUpdateDisplay", dt); }
    void BeforeUpdateHUD(float dt) override { Hook("BeforeUpdateHUD", dt); }
    void AfterUpdateHUD(float dt) override { Hook("AfterUpdateHUD", dt); }
    void BeforeDisplay() override { Log().push_back("BeforeDisplay"); }
    void AfterDisplay() override { Log().push_back("AfterDisplay"); }
    void BeforeHUD() override { Log().push_back("BeforeHUD"); }
    void AfterHUD() override { Log().push_back("AfterHUD"); }
    void PostRender() override { Log().push_back("PostRender"); }
    bool BeforeProcessInput(unsigned short type, unsigned int id, short x, short y, short, short) override
    {
        // Recorded before the answer is given, so a consumed touch is in the list too.
        touches.push_back({"Before", type, id, x, y});
        return consume;
    }
    void AfterProcessInput(unsigned short type, unsigned int id, short x, short y, short, short) override
    {
        touches.push_back({"After", type, id, x, y});
    }
    bool IsAppEnd() override { return appEnd; }

    // Logs the hook and checks that it got the frame's dt. The comparison is exact because the
    // value should arrive unchanged, not recalculated.
    void Hook(const char* name, float dt)
    {
        Log().push_back(name);
        EXPECT_EQ(dt, expectedDt) << name;
    }

    // Must equal the dt of the next Update, or every timed hook reports a failure. Frame sets it;
    // a test that calls Update directly has to pass the same value.
    float expectedDt = 0.0f;
    bool consume = false;
    bool appEnd = false;
    unsigned int removeInAfterAI = 0;
    std::vector<Touch> touches;
};

class AppTest : public FrameworkTest::Fixture
{
protected:
    void SetUp() override
    {
        // The app comes first, because the prototypes and templates below are added to what it has
        // set up.
        StartApp(&listener);
        Entities().AddComponentPrototype(std::make_unique<Recording<IAComponent, kIA>>());
        Entities().AddComponentPrototype(std::make_unique<Recording<AIComponent, kAI>>());
        Entities().AddComponentPrototype(std::make_unique<Recording<PhysComponent, kPhys>>());
        Entities().AddComponentPrototype(std::make_unique<Recording<TransformComponent, kTransform>>());
        Entities().AddComponentPrototype(std::make_unique<Recording<VisualComponent, kVisual>>());
        Entities().AddComponentPrototype(std::make_unique<Recording<GUIComponent, kGUI>>());
        // The entity "All" has one component of each of the six families, so a full frame shows
        // one update line per manager.
        FrameworkTest::AddTemplates(FrameworkTest::TemplateXml({
            {"All",
             {"<ClassName>IA</ClassName>", "<ClassName>AI</ClassName>", "<ClassName>Phys</ClassName>",
              "<ClassName>Transform</ClassName>", "<ClassName>Visual</ClassName>", "<ClassName>GUI</ClassName>"}},
            {"Touchable", {"<ClassName>IAComponent</ClassName>"}},
        }));
    }
    // The log of one Update with dt, the entity "All" present.
    std::vector<std::string> Frame(float dt)
    {
        // Drops the lines of set-up, entity creation and earlier frames. The result is a copy, so
        // it survives the next clear.
        Log().clear();
        listener.expectedDt = dt;
        App::self->Update(dt);
        return Log();
    }

    RecordingListener listener;
};

// Three lines per phase: hook, component update, hook. The AI phase ends at index 5, which the
// removal test below relies on for its insert positions.
const std::vector<std::string> kFullFrame = {
    "BeforeUpdateInput",     "IA update",        "AfterUpdateInput",
    "BeforeUpdateAI",        "AI update",        "AfterUpdateAI",
    "BeforeUpdatePhys",      "Phys update",      "AfterUpdatePhys",
    "BeforeUpdateTransform", "Transform update", "AfterUpdateTransform",
    "BeforeUpdateDisplay",   "Visual update",    "AfterUpdateDisplay",
    "BeforeUpdateHUD",       "GUI update",       "AfterUpdateHUD",
};

// Takes the lines by value, so kFullFrame itself stays whole. Every line equal to a dropped one
// goes, and the rest keep their order.
std::vector<std::string> Without(std::vector<std::string> lines, const std::vector<std::string>& dropped)
{
    for (const std::string& drop : dropped)
        lines.erase(std::remove(lines.begin(), lines.end(), drop), lines.end());
    return lines;
}

TEST_F(AppTest, InitializeRunsListenerHooksAfterFrameworkSetUp)
{
    // The log isn't cleared first, since the lines wanted were written during SetUp.
    EXPECT_EQ(Log(), (std::vector<std::string>{"OnCreateManagers", "OnRegisterComponentPrototype after framework",
                                               "OnInitialize"}));
    for (const char* name : {"VisualComponent", "AIComponent", "TransformComponent", "IAComponent", "FsmComponent",
                             "GUIComponent", "PhysComponent", "SimpleSpawner"})
        EXPECT_NE(Entities().CreateComponent(name), nullptr) << name;
}

TEST_F(AppTest, UpdateRunsThePhasesInOrderAndReturnsAppEnd)
{
    ASSERT_NE(Entities().CreateEntity("All", "all"), nullptr);
    EXPECT_EQ(Frame(0.03f), kFullFrame);
    listener.appEnd = true;
    // Uses the dt of the Frame call above, which expectedDt still holds.
    EXPECT_TRUE(App::self->Update(0.03f));
    listener.appEnd = false;
    EXPECT_FALSE(App::self->Update(0.03f));
}

TEST_F(AppTest, DisplayRunsItsHooksInOrder)
{
    Log().clear();
    App::self->Display();
    EXPECT_EQ(Log(),
              (std::vector<std::string>{"BeforeDisplay", "AfterDisplay", "BeforeHUD", "AfterHUD", "PostRender"}));
}

TEST_F(AppTest, PauseStopsOnlyInputAIAndPhysicsManagers)
{
    ASSERT_NE(Entities().CreateEntity("All", "all"), nullptr);
    // While paused, the hooks of all six phases still run, and so do the transform, visual and GUI
    // updates. Only the three component updates are missing.
    const std::vector<std::string> paused = Without(kFullFrame, {"IA update", "AI update", "Phys update"});
    // Runs in this order on one app, so the last row also shows that the updates come back when
    // the level returns to 0.
    const struct
    {
        int level;
        std::vector<std::string> frame;
    } cases[] = {{2, paused}, {1, paused}, {0, kFullFrame}};
    for (const auto& c : cases) {
        listener.pauseLevel = c.level;
        EXPECT_EQ(Frame(0.02f), c.frame) << "level " << c.level;
    }
}

TEST_F(AppTest, PhysicsRunsWhenTheAccumulatorReachesTheStep)
{
    ASSERT_NE(Entities().CreateEntity("All", "all"), nullptr);
    // The entity made above is the first of this app and has id 1.
    auto* phys = ComponentOf<Recording<PhysComponent, kPhys>>(Entities().GetEntity(1));
    // Step 0: every frame, dt 0 included.
    Frame(0.0f);
    // With a step of 0 even a frame of no length reaches it.
    EXPECT_EQ(phys->updates, std::vector<float>{0.0f});

    // A step of 0.1 s: runs once the frames reach it, with the last dt only.
    Singleton<App>::Destroy();
    // The step is given to Initialize, so a new app is needed for another one. The prototypes and
    // templates went with the old app and are added again, and phys is looked up anew because its
    // component is gone.
    Singleton<App>::Create();
    App::self->Initialize(&listener, 0.1f);
    Entities().AddComponentPrototype(std::make_unique<Recording<PhysComponent, kPhys>>());
    FrameworkTest::AddTemplates(FrameworkTest::TemplateXml({{"Phys", {"<ClassName>Phys</ClassName>"}}}));
    phys = ComponentOf<Recording<PhysComponent, kPhys>>(Entities().CreateEntity("Phys", "p"));
    ASSERT_NE(phys, nullptr);
    // The sum goes 0.04, 0.08, 0.12 and reaches 0.1 on the third frame, which updates with that
    // frame's 0.04 and not with the sum. The fourth frame must not update again, so the sum has to
    // have been lowered; left at 0.12 it would rise to 0.16 and trigger a second update.
    const float frames[] = {0.04f, 0.04f, 0.04f, 0.04f};
    for (float dt : frames)
        Frame(dt);
    EXPECT_EQ(phys->updates, std::vector<float>{0.04f});
}

TEST_F(AppTest, EntityRemovedInAHookIsGoneAtTheEndOfThatFrame)
{
    Entity* entity = Entities().CreateEntity("All", "all");
    ASSERT_NE(entity, nullptr);
    listener.removeInAfterAI = entity->id;
    // The updates after the AI phase are left out because the entity no longer takes part, but the
    // hooks of those phases stay in the list.
    std::vector<std::string> expected =
        Without(kFullFrame, {"Phys update", "Transform update", "Visual update", "GUI update"});
    // Indices 0 to 5 hold the input and AI phases, so the six destroy lines go in at 6 to 11,
    // right after AfterUpdateAI: the components are destroyed at the call, not at the end of the
    // frame.
    expected.insert(expected.begin() + 6, "AI destroy");
    expected.insert(expected.begin() + 7, "GUI destroy");
    expected.insert(expected.begin() + 8, "IA destroy");
    expected.insert(expected.begin() + 9, "Phys destroy");
    expected.insert(expected.begin() + 10, "Transform destroy");
    expected.insert(expected.begin() + 11, "Visual destroy");
    // The second half of the removal. The components are detached only after the last hook of the
    // frame, in the same family order as they were destroyed.
    for (const char* family : {"AI", "GUI", "IA", "Phys", "Transform", "Visual"})
        expected.push_back(std::string(family) + " detached");
    const std::vector<std::string> frame = Frame(0.01f);
    EXPECT_EQ(frame, expected);
    EXPECT_EQ(Entities().GetEntity(1), nullptr);
}

TEST_F(AppTest, TouchesAreRotatedInPortraitAndReachBothHooks)
{
    // Not landscape, 640 high. The touch (100, 50) turns into x = 640 - 50 = 590 and y = 100.
    App::ScreenFrame screen{false, 640.0f};
    App::self->SetScreenFrameSource([&screen] { return screen; });
    App::self->ProcessInput(0, 1, 100, 50, 0, 0);
    // One record from the hook before and one from the hook after; both must see the turned
    // coordinates.
    ASSERT_EQ(listener.touches.size(), 2u);
    for (const Touch& touch : listener.touches) {
        EXPECT_EQ(touch.x, 590) << touch.hook;
        EXPECT_EQ(touch.y, 100) << touch.hook;
    }
    // The interaction manager gets the turned touch as well, not the raw one.
    ASSERT_EQ(IAManager::self->GetTouches().size(), 1u);
    EXPECT_EQ(IAManager::self->GetTouches()[0].x, 590);
    EXPECT_EQ(IAManager::self->GetTouches()[0].y, 100);
}

// The frame is asked for on every touch: a screen measured or turned after
// the source was installed is seen by the next touch.
TEST_F(AppTest, EachTouchTakesTheScreenFrameOfItsMoment)
{
    const struct
    {
        App::ScreenFrame screen;
        // The position expected for the touch (100, 50). In portrait x is the height less 50, so
        // 1280 gives 1230, and y is 100.
        short x, y;
    } cases[] = {
        {{true, 640.0f}, 100, 50},   // landscape: as given
        {{false, 640.0f}, 590, 100}, // portrait: by the height
        {{false, 1280.0f}, 1230, 100},
        {{true, 1280.0f}, 100, 50},
    };
    App::ScreenFrame screen;
    // The lambda refers to screen itself, so assigning to it in the loop changes what the source
    // returns without installing it again.
    App::self->SetScreenFrameSource([&screen] { return screen; });
    for (const auto& c : cases) {
        screen = c.screen;
        listener.touches.clear();
        App::self->ProcessInput(1, 1, 100, 50, 0, 0);
        ASSERT_FALSE(listener.touches.empty());
        EXPECT_EQ(listener.touches[0].x, c.x) << c.screen.landscape << " " << c.screen.height;
        EXPECT_EQ(listener.touches[0].y, c.y) << c.screen.landscape << " " << c.screen.height;
    }
    // Takes the source away again; the touch must then pass through unturned.
    App::self->SetScreenFrameSource(nullptr);
    listener.touches.clear();
    App::self->ProcessInput(1, 1, 100, 50, 0, 0);
    ASSERT_FALSE(listener.touches.empty());
    EXPECT_EQ(listener.touches[0].x, 100) << "without a source the screen is landscape";
}

TEST_F(AppTest, OnlyDownMoveAndUpReachTheInteractionManager)
{
    // The rows build on each other: all use touch id 4 on one app, so touchesAfter depends on the
    // rows before. The down in the third row stays recorded through the move, the unknown type 7
    // and the consumed up, until the last row's up ends it. Reordering the rows changes the
    // expected counts.
    const struct
    {
        unsigned short type;
        bool consume;
        size_t touchesAfter;
    } cases[] = {
        {3, false, 0},               // unknown type: hooks only
        {0, true, 0},                // consumed down: not recorded
        {0, false, 1},               // down
        {1, false, 1},               // move
        {7, false, 1}, {2, true, 1}, // consumed up: still down
        {2, false, 0},               // up
    };
    for (const auto& c : cases) {
        listener.touches.clear();
        listener.consume = c.consume;
        App::self->ProcessInput(c.type, 4, 10, 20, 0, 0);
        // Both hooks run for each row, also for unknown types and for touches the first hook
        // consumed.
        ASSERT_EQ(listener.touches.size(), 2u) << c.type;
        EXPECT_EQ(listener.touches[0].hook, "Before");
        EXPECT_EQ(listener.touches[1].hook, "After");
        EXPECT_EQ(IAManager::self->GetTouches().size(), c.touchesAfter) << c.type << " " << c.consume;
    }
}

TEST_F(AppTest, DestroyRunsListenerHooksAndReleasesManagers)
{
    ASSERT_NE(Entities().CreateEntity("All", "all"), nullptr);
    Log().clear();
    Singleton<App>::Destroy();
    ASSERT_FALSE(Log().empty());
    EXPECT_EQ(Log().front(), "OnDestroy");
    // The suffix shows that the listener could still use the managers when told of their release.
    // The checks below show that they are gone once Destroy has returned.
    EXPECT_NE(std::find(Log().begin(), Log().end(), "OnReleaseManagers with managers"), Log().end());
    for (bool gone : {EntityManager::self == nullptr, GUIManager::self == nullptr, VisualManager::self == nullptr,
                      IAManager::self == nullptr, AIManager::self == nullptr, TransformManager::self == nullptr,
                      PhysManager::self == nullptr})
        EXPECT_TRUE(gone);
}

TEST(AppWithoutListener, RunsFramesWithoutOne)
{
    Singleton<App>::Create();
    // A null listener is allowed: frames, drawing and touches run without hooks, and Update never
    // reports an end.
    App::self->Initialize(nullptr, 0.0f);
    ASSERT_NE(EntityManager::self, nullptr);
    EXPECT_FALSE(App::self->Update(0.03f));
    App::self->Display();
    App::self->ProcessInput(0, 1, 5, 5, 0, 0);
    Singleton<App>::Destroy();
    EXPECT_EQ(EntityManager::self, nullptr);
}

TEST(AppLifetime, SeveralApplicationsInOneProcess)
{
    for (int round = 0; round < 3; ++round) {
        // Declared before the app is created and destroyed after it, so the app's pointer to it
        // stays valid, the hooks during Destroy included.
        AppListener listener;
        Singleton<App>::Create();
        App::self->Initialize(&listener, 0.0f);
        // The managers are singletons too. Creating them again in each round shows that the round
        // before left nothing that stands in the way.
        EXPECT_NE(EntityManager::self, nullptr);
        App::self->Update(0.03f);
        Singleton<App>::Destroy();
        EXPECT_EQ(App::self, nullptr);
    }
}

} // namespace

namespace {

TEST(BundleTemplates, EveryScreenAndBoardTemplateBuilds)
{
    AppListener listener;
    Singleton<App>::Create();
    // The test adds no templates of its own, so those looked up below are the ones the app loaded.
    App::self->Initialize(&listener, 0.0f);
    const char* screens[] = {"Splash", "Login",    "Option",    "ItemSelect",  "Shop", "GM",          "QA",   "Board",
                             "Flow",   "Tutorial", "MailHeart", "Information", "LBS",  "AchieveRank", "About"};
    for (const char* name : screens) {
        EXPECT_NE(EntityManager::self->GetEntityTemplate(name), nullptr) << name;
        EXPECT_NE(EntityManager::self->CreateEntity(name, name), nullptr) << name;
    }
    // These need a transform component as well, which is checked on each entity.
    const char* placed[] = {"PairlinkQuick",    "PairlinkEndLess", "PairlinkItem",
                            "PairlinkItemShow", "PairlinkLink",    "PairlinkStar"};
    for (const char* name : placed) {
        Entity* entity = EntityManager::self->CreateEntity(name, name);
        ASSERT_NE(entity, nullptr) << name;
        EXPECT_NE(entity->GetComponent(TransformComponent::FAMILY), nullptr) << name;
    }
    // A few frames with all these entities alive, so that their components' updates run too and
    // not only their creation.
    for (int frame = 0; frame < 3; ++frame)
        App::self->Update(0.033f);
    Singleton<App>::Destroy();
}

} // namespace
