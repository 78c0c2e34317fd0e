#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "AIComponent.h"
#include "App.h"
#include "EntityManager.h"
#include "EventDefs.h"
#include "FrameworkFixture.h"
#include "FrameworkHooks.h"
#include "IAManager.h"
#include "v3oFrameWork.h"
#include "v3oFrameWorkHooks.h"

namespace {

constexpr char kRecAI[] = "RecordingAI";
using RecAI = FrameworkTest::Recording<Vezaz::AIComponent, kRecAI>;

// The driver with only the framework's hooks: no GL or audio is needed.
struct FrameworkHooksTest : testing::Test
{
    void SetUp() override
    {
        v3oFrameWorkResetHooks();
        FrameworkHooks::Install();
        v3oFrameWorkGetHooks().clock = [this] { return now; };
        v3oFrameWorkGetHooks().sleepMs = [this](int ms) { now += static_cast<uint64_t>(ms); };
    }
    void TearDown() override
    {
        v3oFrameWorkDone();
        FrameworkHooks::Uninstall();
        v3oFrameWorkResetHooks();
    }
    uint64_t now = 1000;
};

TEST_F(FrameworkHooksTest, DriverRunsTheApplicationObject)
{
    v3oFrameWorkInit(960, 640);
    ASSERT_NE(Vezaz::App::self, nullptr);
    ASSERT_NE(Vezaz::EntityManager::self, nullptr);
    Vezaz::EntityManager::self->AddComponentPrototype(std::make_unique<RecAI>());
    FrameworkTest::AddTemplates(FrameworkTest::TemplateXml({{"Rec", {"<ClassName>RecordingAI</ClassName>"}}}));
    Vezaz::Entity* entity = Vezaz::EntityManager::self->CreateEntity("Rec", "r");
    auto* ai = dynamic_cast<RecAI*>(entity->GetComponent("AI"));
    ASSERT_NE(ai, nullptr);

    now += 50;
    v3oFrameWorkUpdate();
    ASSERT_EQ(ai->updates.size(), 1u);
    EXPECT_FLOAT_EQ(ai->updates[0], 0.05f);
    v3oFrameWorkRender();

    v3oFrameWorkTouch(0, 9, 10, 20);
    ASSERT_EQ(Vezaz::IAManager::self->GetTouches().size(), 1u);
    EXPECT_EQ(Vezaz::IAManager::self->GetTouches()[0].id, 9);

    v3oFrameWorkPause();
    v3oFrameWorkResume();
    // The game's pause follows the paused event: its sound manager stops
    // every sound and has the entities forget theirs (10, 33).
    EXPECT_EQ(ai->events, (std::vector<std::pair<int, int>>{{Vezaz::EVENT_CATEGORY_ENTITY, 48},
                                                            {Vezaz::EVENT_CATEGORY_ENTITY, 33},
                                                            {Vezaz::EVENT_CATEGORY_ENTITY, 47}}));

    v3oFrameWorkDone();
    EXPECT_EQ(Vezaz::App::self, nullptr);
    EXPECT_EQ(Vezaz::EntityManager::self, nullptr);
}

} // namespace
