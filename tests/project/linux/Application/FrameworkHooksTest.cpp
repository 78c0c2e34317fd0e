/*
 * Runs the frame driver with only the framework's hooks and checks that init, update, touch,
 * pause, resume and done reach the game's application object, its login bridge and its usage
 * reports. Time comes from a counter in the fixture, so frame times are exact. Test doubles record
 * what arrives: an AI component, a login flow and a report sink. The last two are locals handed to
 * global slots, so each test takes them out again before it returns.
 */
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
#include "KestrelLoginFlow.h"
#include "KestrelPlatformUtil.h"
#include "LumoraPlatform.h"
#include "NPSystem.h"
#include "NPSystemInfo.h"
#include "RecordingReportSink.h"
#include "ScreenMetrics.h"
#include "v3oFrameWork.h"
#include "v3oFrameWorkHooks.h"

namespace {

// A string literal cannot be a template argument, so the name needs an array of its own. It must
// equal the ClassName in the template below, by which the component is found.
constexpr char kRecAI[] = "RecordingAI";
using RecAI = FrameworkTest::Recording<Vezaz::AIComponent, kRecAI>;

// The driver with only the framework's hooks: no GL or audio is needed.
struct FrameworkHooksTest : testing::Test
{
    void SetUp() override
    {
        v3oFrameWorkResetHooks();
        FrameworkHooks::Install();
        // Set after Install so that these two win over anything it puts there. Sleeping moves the
        // counter forward instead of waiting, so a pause in the driver costs no real time.
        v3oFrameWorkGetHooks().clock = [this] { return now; };
        v3oFrameWorkGetHooks().sleepMs = [this](int ms) { now += static_cast<uint64_t>(ms); };
    }
    void TearDown() override
    {
        v3oFrameWorkDone();
        FrameworkHooks::Uninstall();
        // The clock and sleep hooks hold a pointer to this fixture, so they must be gone before it
        // is destroyed.
        v3oFrameWorkResetHooks();
    }
    // In milliseconds; a start above zero keeps the first reading apart from an unset time.
    uint64_t now = 1000;
};

TEST_F(FrameworkHooksTest, DriverRunsTheApplicationObject)
{
    v3oFrameWorkInit(960, 640);
    ASSERT_NE(Vezaz::App::self, nullptr);
    ASSERT_NE(Vezaz::EntityManager::self, nullptr);
    // The prototype has to be registered before CreateEntity, which builds the component that the
    // template names.
    Vezaz::EntityManager::self->AddComponentPrototype(std::make_unique<RecAI>());
    FrameworkTest::AddTemplates(FrameworkTest::TemplateXml({{"Rec", {"<ClassName>RecordingAI</ClassName>"}}}));
    Vezaz::Entity* entity = Vezaz::EntityManager::self->CreateEntity("Rec", "r");
    // The cast gives null if the entity got some other AI component, and the assertion then stops
    // the test before ai is used.
    auto* ai = dynamic_cast<RecAI*>(entity->GetComponent("AI"));
    ASSERT_NE(ai, nullptr);

    // The clock moves by 50 ms, which the component must receive as 0.05 seconds.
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

// The game's screen metrics, as they are at each touch, decide its frame.
TEST_F(FrameworkHooksTest, TouchesFollowTheGameScreen)
{
    v3oFrameWorkInit(960, 640);
    // In landscape the touch at (10, 20) passes through unchanged. Otherwise the axes are swapped
    // and the new x counts back from the screen height: 640 - 20 = 620 and 720 - 20 = 700, with y
    // = 10.
    const struct
    {
        bool landscape;
        float height;
        int x, y;
    } cases[] = {{true, 640.0f, 10, 20}, {false, 640.0f, 620, 10}, {false, 720.0f, 700, 10}};
    for (const auto& c : cases) {
        Lumora::g_LANDSCAPE = c.landscape;
        Lumora::g_SCREEN_H = c.height;
        // A reference to the live list, so its size must be noted before the touch is sent.
        const auto& touches = Vezaz::IAManager::self->GetTouches();
        const size_t before = touches.size();
        // Each touch gets a new id, 1, 2 and then 3, and none is lifted, so the list grows by
        // exactly one per case.
        v3oFrameWorkTouch(0, static_cast<uint32_t>(before + 1), 10, 20);
        ASSERT_EQ(touches.size(), before + 1) << c.landscape << " " << c.height;
        EXPECT_EQ(touches.back().x, c.x) << c.landscape << " " << c.height;
        EXPECT_EQ(touches.back().y, c.y) << c.landscape << " " << c.height;
    }
    // The metrics are globals that outlive the driver, so the last case would otherwise carry over
    // into later tests.
    Lumora::ResetScreenMetrics();
}

// The platform login results the bridge hands on.
struct RecordingFlow : Lumora::KestrelLoginFlow
{
    void PlatformLoginSuccess(LoginRet&) override {}
    // Keeps a copy, as ret is only a reference to the caller's result.
    void PlatformLoginFailed(LoginRet& ret) override { failures.push_back(ret); }
    void PlatformWakeup(WakeupRet&) override {}
    void PlatformShareSucceeded() override {}
    std::vector<LoginRet> failures;
};

TEST_F(FrameworkHooksTest, StartUpLinksTheBridgeAndResumeEndsAnUnansweredLogin)
{
    v3oFrameWorkInit(960, 640);
    Lumora::KestrelPlatformUtil& bridge = *Lumora::KestrelPlatformUtil::GetIns();
    EXPECT_EQ(LumoraPlatform::GetInstance().GetObserver(), &bridge.GetObserver()) << "initPlatform ran";
    EXPECT_EQ(LumoraPlatform::GetInstance().Permissions(), LumoraPlatform::kDefaultPermissions);
    RecordingFlow flow;
    Lumora::KestrelLoginFlow::Install(&flow);

    // Each awaited platform has its own failure flag. In the last row no login is pending, so a
    // resume must report nothing.
    const struct
    {
        int awaited;
        int flag; // 0: no result
    } cases[] = {{kPlatformTessel, kFlagTesselRefused}, {kPlatformMivo, kFlagMivoCancelled}, {kPlatformNone, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.awaited);
        flow.failures.clear();
        // Stands in for a login that was started and got no answer before the game went to the
        // background.
        bridge.GetObserver().SetAwaitedPlatform(c.awaited);
        v3oFrameWorkPause();
        v3oFrameWorkResume();
        // The wait is cleared whether or not a failure was reported, so a second resume has
        // nothing left to end.
        EXPECT_EQ(bridge.GetObserver().AwaitedPlatform(), 0);
        if (c.flag == 0) {
            EXPECT_TRUE(flow.failures.empty());
            continue;
        }
        ASSERT_EQ(flow.failures.size(), 1u);
        EXPECT_EQ(flow.failures[0].flag, c.flag);
        EXPECT_EQ(flow.failures[0].desc, Lumora::KestrelPlatformObserver::kNoCallbackDesc);
    }
    // flow is a local, so the global pointer to it must be cleared before the test returns.
    Lumora::KestrelLoginFlow::Install(nullptr);
}

// The usage reports get the device as the platform layer knows it when the
// bridge starts, and hear of every pause, resume and the end.
TEST_F(FrameworkHooksTest, ReportsGetTheDeviceAndHearOfPauseResumeAndEnd)
{
    RecordingReportSink reports;
    // The sink must be in place before init, since the start report is made during init.
    LumoraReportSink::Set(&reports);
    NPSystemInfo::SetScreenSize(1136, 640);
    v3oFrameWorkInit(1136, 640);
    ASSERT_FALSE(reports.calls.empty());
    // rfind with position 0 only tests whether the text begins with the prefix; what follows it is
    // left open.
    EXPECT_EQ(reports.calls.front().rfind("start Imc", 0), 0u) << reports.calls.front();
    EXPECT_EQ(reports.startedWith.deviceId, NPSystemInfo::DeviceId());
    EXPECT_EQ(reports.startedWith.appVersion, LumoraPlatform::GetInstance().LumoraGetBundleVersion());
    EXPECT_FALSE(reports.startedWith.appVersion.empty());
    EXPECT_EQ(reports.startedWith.language, NPSystem::GetPreferredLanguage());
    EXPECT_EQ(reports.startedWith.screenWidth, 1136);
    EXPECT_EQ(reports.startedWith.screenHeight, 640);

    // Drops the calls made during start-up, so that the final comparison sees only pause, resume
    // and end.
    reports.calls.clear();
    v3oFrameWorkPause();
    v3oFrameWorkResume();
    v3oFrameWorkDone();
    // Cleared only after v3oFrameWorkDone, which sends "terminate", and before reports goes out of
    // scope. The second shutdown in TearDown then finds no sink.
    LumoraReportSink::Set(nullptr);
    EXPECT_EQ(reports.calls, (std::vector<std::string>{"background", "foreground", "terminate"}));
}

} // namespace
