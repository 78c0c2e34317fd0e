#include "v3oFrameWork.h"

#include <chrono>
#include <cstdint>
#include <ctime>
#include <thread>

#include "Debug.h"
#include "NPSystemInfo.h"
#include "System.h"
#include "SystemUtil.h"
#include "v3oFile.h"
#include "v3oFrameWorkHooks.h"
#include "v3oMainThreadQueue.h"
#include "v3oPerFrameHooks.h"
#include "v3oTimer.h"

extern "C" {
int FRAME_TIME = 33;
uint32_t g_uiFrameCount = 0;
uint32_t g_uiRecordFrameCount = 0;
}

const char* const V3O_ENGINE_CONFIG_FILE = "VOZodeve.npConfig";

namespace {

// Screens of at most this size (in either direction) double the global
// coefficient of texture coordinates and GUI sizes.
constexpr int kSmallScreenWidth = 480;
constexpr int kSmallScreenHeight = 320;
constexpr uint16_t kSmallScreenCoef = 2;

// Application event types sent to the entity manager (category 10).
constexpr int kEventAppResumed = 47;
constexpr int kEventAppPaused = 48;

v3oFrameWorkHooks g_hooks;

bool g_bIsm3eFrameWorkInit = false;
// Milliseconds of the monotonic clock: the start of the previous frame and
// the latest reading. The wall clock would freeze the game when it stepped
// back.
uint64_t lastTime = 0;
uint64_t curTime = 0;

template <class... Args, class... Given>
void Call(const std::function<void(Args...)>& hook, Given... args)
{
    if (hook)
        hook(args...);
}

bool Ask(const std::function<bool()>& hook)
{
    return hook && hook();
}

uint64_t Now()
{
    return g_hooks.clock ? g_hooks.clock() : v3oTimerGetMonotonic();
}

void SleepMs(int ms)
{
    if (g_hooks.sleepMs)
        g_hooks.sleepMs(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::string TimeText()
{
    if (g_hooks.timeText)
        return g_hooks.timeText(":");
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    std::strftime(text, sizeof(text), "%Y:%m:%d:%H:%M:%S", &local);
    return text;
}

// Waits until FRAME_TIME has passed since the previous frame's start and
// returns the elapsed milliseconds. The wait sleeps through what remains,
// the last millisecond too: the clock reads whole milliseconds, so polling
// it could place the frame no closer, and would keep a core busy for up to
// a millisecond every frame. A clock that steps back (an injected one, or a
// monotonic source replaced under the process) counts as one frame of
// FRAME_TIME: neither a wait nor a negative step reaches the game.
uint32_t WaitForFrame()
{
    const uint64_t frame = static_cast<uint64_t>(FRAME_TIME < 0 ? 0 : FRAME_TIME);
    for (;;) {
        curTime = Now();
        if (curTime < lastTime)
            return static_cast<uint32_t>(frame);
        uint64_t elapsed = curTime - lastTime;
        if (elapsed >= frame)
            return elapsed > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(elapsed);
        SleepMs(static_cast<int>(frame - elapsed));
    }
}

// Work of lower subsystems that must reach the main thread before the game
// updates: results posted by other threads, then the per-frame hooks.
void RunFrameServices()
{
    v3oMainThreadQueue::Drain();
    v3oPerFrameHooks::RunAll();
}

struct EngineLibrary
{
    std::function<void()> v3oFrameWorkHooks::*init;
    std::function<void()> v3oFrameWorkHooks::*shutDown;
};

// Start-up order; shut-down follows kShutDownOrder.
const EngineLibrary kLibraries[] = {
    {&v3oFrameWorkHooks::renderInit, &v3oFrameWorkHooks::renderShutDown},
    {&v3oFrameWorkHooks::spriteInit, &v3oFrameWorkHooks::spriteShutDown},
    {&v3oFrameWorkHooks::fontInit, &v3oFrameWorkHooks::fontShutDown},
    {&v3oFrameWorkHooks::audioInit, &v3oFrameWorkHooks::audioShutDown},
    {&v3oFrameWorkHooks::guiInit, &v3oFrameWorkHooks::guiShutDown},
    {&v3oFrameWorkHooks::inputInit, &v3oFrameWorkHooks::inputShutDown},
};
std::function<void()> v3oFrameWorkHooks::*const kShutDownOrder[] = {
    &v3oFrameWorkHooks::guiShutDown,    &v3oFrameWorkHooks::fontShutDown,  &v3oFrameWorkHooks::spriteShutDown,
    &v3oFrameWorkHooks::renderShutDown, &v3oFrameWorkHooks::audioShutDown, &v3oFrameWorkHooks::inputShutDown,
};

} // namespace

v3oFrameWorkHooks& v3oFrameWorkGetHooks()
{
    return g_hooks;
}

void v3oFrameWorkResetHooks()
{
    g_hooks = v3oFrameWorkHooks();
}

extern "C" {

bool v3oFrameWorkIsInit()
{
    return g_bIsm3eFrameWorkInit;
}

void v3oFrameWorkStart()
{
    Call(g_hooks.resumeSoundManager);
    Debug::Trace("[v3oFrameWork] Start %s", TimeText().c_str());
}

void v3oFrameWorkInit(int width, int height)
{
    if (g_bIsm3eFrameWorkInit)
        return;
    Debug::EnableProfile(false);
    v3oFileInit();
    Call(g_hooks.createCmdLineManager);
    Call(g_hooks.createGameSave);

    Lumora::System::Create();
    Lumora::System::self()->Init();
    Call(g_hooks.randomInit);
    if (!Ask(g_hooks.recordIsLoaded))
        Call(g_hooks.recordStoreScreen, static_cast<uint16_t>(width), static_cast<uint16_t>(height));

    Call(g_hooks.loadConfig, V3O_ENGINE_CONFIG_FILE);
    Lumora::System::self()->SetMemoryLevel(NPSystemInfo::GetMemory());
    if (width <= kSmallScreenWidth || height <= kSmallScreenHeight)
        Call(g_hooks.setGlobalCoef, kSmallScreenCoef);
    Call(g_hooks.setGUIDesktop, static_cast<float>(width), static_cast<float>(height));

    for (const EngineLibrary& library : kLibraries)
        Call(g_hooks.*library.init);
    Call(g_hooks.renderSetResolution, width, height);

    Call(g_hooks.createGameAndApp);
    lastTime = curTime = Now();
    Call(g_hooks.initScreen, width, height);
    Call(g_hooks.initPlatform);

    g_uiFrameCount = 0;
    g_uiRecordFrameCount = 0;
    g_bIsm3eFrameWorkInit = true;
    Debug::Trace("[v3oFrameWork] Init over %d %d", width, height);
}

void v3oFrameWorkUpdate()
{
    // The game objects exist only between init and done.
    if (!g_bIsm3eFrameWorkInit)
        return;
    const uint32_t elapsed = WaitForFrame();
    lastTime = curTime;

    RunFrameServices();

    if (Ask(g_hooks.recordIsReplaying)) {
        ++g_uiRecordFrameCount;
        Call(g_hooks.recordUpdate, g_uiRecordFrameCount, true);
        uint32_t recorded = g_hooks.recordPopFrameTime ? g_hooks.recordPopFrameTime() : 0;
        Debug::TraceTimeBegin(0, true);
        Call(g_hooks.appUpdate, static_cast<float>(recorded) / 1000.0f);
        Debug::TraceTimeEnd("Game Update");
        Call(g_hooks.recordUpdate, g_uiRecordFrameCount, false);
        return;
    }

    ++g_uiFrameCount;
    if (Ask(g_hooks.recordIsRecording))
        Call(g_hooks.recordAppendFrameTime, elapsed);
    Call(g_hooks.recordUpdate, g_uiFrameCount, true);
    Debug::TraceTimeBegin(0, true);
    Call(g_hooks.appUpdate, static_cast<float>(elapsed) / 1000.0f);
    Debug::TraceTimeEnd("Game Update");
}

void v3oFrameWorkRender()
{
    if (!g_bIsm3eFrameWorkInit)
        return;
    Call(g_hooks.renderClear);
    Debug::TraceTimeBegin(0, true);
    Call(g_hooks.postProcessBegin);
    Call(g_hooks.appDisplay);
    Call(g_hooks.renderBatch);
    Call(g_hooks.postProcessEnd);
    Debug::TraceTimeEnd("Game Render");
    Call(g_hooks.tryScreenShot);
}

void v3oFrameWorkTouch(uint16_t phase, uint32_t id, int16_t x, int16_t y)
{
    if (!g_bIsm3eFrameWorkInit)
        return;
    Call(g_hooks.appProcessInput, phase, id, x, y);
}

void v3oFrameWorkPause()
{
    if (!g_bIsm3eFrameWorkInit)
        return;
    Call(g_hooks.saveGame);
    Call(g_hooks.sendAppEvent, kEventAppPaused, static_cast<void*>(nullptr));
    Call(g_hooks.gamePause);
    Call(g_hooks.audioRelease);
    // Last: a paused game may be ended without another word.
    Call(g_hooks.reportsPause);
    Debug::Trace("[v3oFrameWork] Pause %s", TimeText().c_str());
}

void v3oFrameWorkResume()
{
    if (!g_bIsm3eFrameWorkInit)
        return;
    // The time spent in the background never reaches the game as one frame.
    lastTime = Now();
    Call(g_hooks.reportsResume);
    Call(g_hooks.audioAcquire);
    Call(g_hooks.gameResume);
    if (Ask(g_hooks.isLoggedIn))
        Call(g_hooks.requestHeartBeat);
    Call(g_hooks.sendAppEvent, kEventAppResumed, static_cast<void*>(nullptr));
    Debug::Trace("[v3oFrameWork] Resume %s", TimeText().c_str());
    Call(g_hooks.killWaitProcess);
}

void v3oFrameWorkDone()
{
    // Cleared first: a second done (or one reached from inside this one)
    // must not delete the singletons twice.
    if (!g_bIsm3eFrameWorkInit)
        return;
    g_bIsm3eFrameWorkInit = false;

    Call(g_hooks.saveGame);
    Call(g_hooks.reportsEnd);
    Call(g_hooks.destroyApp);
    Call(g_hooks.destroyGame);
    Lumora::SystemUtil::ShutDown();
    if (Lumora::System::self())
        Lumora::System::self()->Done();
    Lumora::System::Destroy();
    for (auto hook : kShutDownOrder)
        Call(g_hooks.*hook);
    Call(g_hooks.postProcessDeleteAll);
    v3oMainThreadQueue::Clear();
    Debug::Trace("[v3oFrameWork] Done %s", TimeText().c_str());
}

} // extern "C"
