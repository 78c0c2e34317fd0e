/*
 * Connects the frame driver's hooks to the game, the application object, the platform bridge and
 * the recorder. Install puts a small lambda into each empty slot; the lambdas capture nothing and
 * look up their singletons when called, so those objects can come and go while the hooks stay
 * filled. CreateApp builds the game and the application through one such hook, and DestroyGame
 * takes down the game's side through another. Uninstall repeats the teardown for runs that ended
 * without it and removes the recorder, but leaves the hooks in place.
 */
#include "FrameworkHooks.h"

#include <utility>

#include "AnaDevicesUtil.h"
#include "App.h"
#include "CmdLineManager.h"
#include "EntityManager.h"
#include "Event.h"
#include "EventDefs.h"
#include "Game.h"
#include "GameSave.h"
#include "GameSocketService.h"
#include "KestrelPlatformUtil.h"
#include "LoginNM.h"
#include "LumoraPlatform.h"
#include "NPSystem.h"
#include "NPSystemInfo.h"
#include "PlayerData.h"
#include "RandomGenerator.h"
#include "RecordManager.h"
#include "ScreenShotUtil.h"
#include "ScreenMetrics.h"
#include "SdkRunLoop.h"
#include "SdkStoreMainLoop.h"
#include "SoundManager.h"
#include "StoreProductsRequest.h"
#include "v3oFrameWorkHooks.h"

namespace {

// A slot that tests true counts as filled, so the first installer wins and a second Install
// replaces nothing.
template <class Hook, class Value>
void FillFrameworkHook(Hook& hook, Value fill)
{
    if (!hook)
        hook = std::move(fill);
}

} // namespace

// The values are read anew on each call, so the result is a snapshot that does not follow later
// changes of language or screen size.
LumoraDeviceFacts FrameworkHooks::DeviceFacts()
{
    LumoraDeviceFacts facts;
    facts.deviceId = NPSystemInfo::DeviceId();
    facts.appVersion = LumoraPlatform::GetInstance().LumoraGetBundleVersion();
    facts.language = NPSystem::GetPreferredLanguage();
    facts.screenWidth = NPSystemInfo::GetScreenWidth();
    facts.screenHeight = NPSystemInfo::GetScreenHeight();
    return facts;
}

void FrameworkHooks::CreateApp()
{
    // The store stand-in sells what the deployment lists, before any page
    // asks it for prices, and answers on the SDKs' loop, which the frame
    // update runs.
    SdkStoreMainLoop::InstallForProcess();
    StoreCatalogue::Default().AddDeployedProducts();
    Lumora::Game::Create();
    // The game has to exist by now, because Initialize is handed Game::self.
    Vezaz::Singleton<Vezaz::App>::Create();
    Vezaz::App::self->Initialize(Lumora::Game::self, 0.0f);
    // The screen is measured after the app exists: the frame is read per touch.
    Vezaz::App::self->SetScreenFrameSource(
        [] { return Vezaz::App::ScreenFrame{Lumora::g_LANDSCAPE, Lumora::g_SCREEN_H}; });
}

// Both the destroyGame hook and Uninstall come through here, so one process may run it twice in a
// row. Each step added must therefore cope with its object being gone already.
void FrameworkHooks::DestroyGame()
{
    Lumora::Game::Destroy();
    Lumora::Game::DestroyManagers();
    Lumora::ScreenShotUtil::DestroyIns();
    Lumora::KestrelPlatformUtil::DestroyIns();
    Lumora::CmdLineManager::Destroy();
    GameSocketService::DestroyInstance();
    StoreCatalogue::ResetDefault();
}

// Filling a slot runs nothing: the driver decides when each hook is called, and the order of the
// lines here does not matter to it. The exception is InstallRecorder, which reaches for the
// recorder at once.
void FrameworkHooks::Install()
{
    v3oFrameWorkHooks& hooks = v3oFrameWorkGetHooks();
    FillFrameworkHook(hooks.createCmdLineManager, [] { Lumora::CmdLineManager::Create(); });
    // The save file exists before the engine configuration is read.
    FillFrameworkHook(hooks.createGameSave, [] { Lumora::GameSave::Create(); });
    FillFrameworkHook(hooks.createGameAndApp, [] { CreateApp(); });
    FillFrameworkHook(hooks.resumeSoundManager, [] {
        // The driver's calls are not tied to the lifetime of the game's objects, so the hooks that
        // go through a self pointer test it first and do nothing without it.
        if (Lumora::SoundManager::self != nullptr)
            Lumora::SoundManager::self->Resume();
    });
    FillFrameworkHook(hooks.initPlatform, [] {
        LumoraPlatform& platform = LumoraPlatform::GetInstance();
        // Bundle, screen and device facts are set first; InitPlatform stays last so that it starts
        // with them in place.
        AnaDevicesUtil::SetBundleInfo(platform.LumoraGetChannelId(), platform.LumoraGetBundleVersion());
        AnaDevicesUtil::SetScreen(NPSystemInfo::GetScreenWidth(), NPSystemInfo::GetScreenHeight());
        platform.LumoraSetDeviceFacts(DeviceFacts());
        Lumora::KestrelPlatformUtil::GetIns()->InitPlatform();
    });
    FillFrameworkHook(hooks.appUpdate, [](float seconds) {
        // Only the application's update depends on this test. RunDue below stands outside it, so
        // SDK work still gets its turn in a frame without an application object.
        if (Vezaz::App::self != nullptr)
            Vezaz::App::self->Update(seconds);
        // The SDKs' main-thread work (the device report's delay among it).
        SdkRunLoop::Main().RunDue();
    });
    FillFrameworkHook(hooks.appDisplay, [] {
        if (Vezaz::App::self != nullptr)
            Vezaz::App::self->Display();
    });
    FillFrameworkHook(hooks.appProcessInput, [](uint16_t phase, uint32_t id, int16_t x, int16_t y) {
        if (Vezaz::App::self != nullptr)
            Vezaz::App::self->ProcessInput(phase, id, x, y, 0, 0);
    });
    FillFrameworkHook(hooks.sendAppEvent, [](int type, void* data) {
        if (Vezaz::EntityManager::self == nullptr)
            return;
        // The event lives on the stack and is gone when this hook returns, so a receiver must not
        // keep its address. The data pointer is passed on as it came; nothing here frees it.
        Vezaz::Event event(Vezaz::EVENT_CATEGORY_ENTITY, type, data);
        Vezaz::EntityManager::self->OnEvent(&event);
    });
    FillFrameworkHook(hooks.tryScreenShot, [] { Lumora::ScreenShotUtil::GetIns()->TryShotScreen2Jpg(); });
    FillFrameworkHook(hooks.saveGame, [] {
        if (Lumora::GameSave::self != nullptr)
            Lumora::GameSave::self->SaveFile(false);
    });
    FillFrameworkHook(hooks.gamePause, [] {
        if (Lumora::Game::self != nullptr)
            Lumora::Game::self->Pause(true);
    });
    FillFrameworkHook(hooks.gameResume, [] {
        if (Lumora::Game::self != nullptr)
            Lumora::Game::self->Resume();
    });
    // The null test comes first, so before the player data exists the answer is simply false.
    FillFrameworkHook(hooks.isLoggedIn, [] { return Lumora::PlayerData::self != nullptr && Lumora::PlayerData::self->IsLogin(); });
    FillFrameworkHook(hooks.requestHeartBeat, [] {
        if (Lumora::LoginNM::self != nullptr)
            Lumora::LoginNM::self->RequestHeartBeat();
    });
    // A platform login whose app never answered is over once the game is
    // back in front.
    FillFrameworkHook(hooks.killWaitProcess, [] { Lumora::KestrelPlatformUtil::GetIns()->KillWaitProcess(); });
    // The usage reports have slots of their own, apart from gamePause and gameResume, so either
    // side can be replaced without losing the other.
    FillFrameworkHook(hooks.reportsPause, [] { LumoraPlatform::GetInstance().LumoraAppEnterBackground(); });
    FillFrameworkHook(hooks.reportsResume, [] { LumoraPlatform::GetInstance().LumoraAppEnterForeground(); });
    FillFrameworkHook(hooks.reportsEnd, [] { LumoraPlatform::GetInstance().LumoraAppWillTerminate(); });
    FillFrameworkHook(hooks.destroyApp, [] { Vezaz::Singleton<Vezaz::App>::Destroy(); });
    FillFrameworkHook(hooks.destroyGame, [] { DestroyGame(); });
    InstallRecorder(hooks);
}

void FrameworkHooks::InstallRecorder(v3oFrameWorkHooks& hooks)
{
    using Lumora::RecordManager;
    // The recorder exists before the driver's first seed (a seed recorder set
    // beforehand, a test's, is kept).
    RecordManager& recorder = RecordManager::Instance();
    if (Lumora::RandomGenerator::GetSeedRecorder() == nullptr)
        Lumora::RandomGenerator::SetSeedRecorder(&recorder);
    // These lambdas ask for Instance() on each call instead of capturing the reference above.
    // Uninstall destroys the recorder while the slots stay filled, and a captured reference would
    // then point at a deleted object, even after a new Install.
    FillFrameworkHook(hooks.recordIsLoaded, [] { return RecordManager::Instance().IsRecordLoaded(); });
    FillFrameworkHook(hooks.recordStoreScreen, [](uint16_t w, uint16_t h) { RecordManager::Instance().StoreScreen(w, h); });
    FillFrameworkHook(hooks.recordStoreLevels, [](uint8_t memory, uint8_t performance) {
        RecordManager::Instance().StoreLevels(memory, performance);
    });
    FillFrameworkHook(hooks.recordIsRecording,
         [] { return RecordManager::Instance().GetMode() == RecordManager::MODE_RECORD; });
    FillFrameworkHook(hooks.recordIsReplaying, [] { return RecordManager::Instance().IsReplaying(); });
    FillFrameworkHook(hooks.recordAppendFrameTime, [](uint32_t ms) { RecordManager::Instance().AppendFrameTime(ms); });
    FillFrameworkHook(hooks.recordPopFrameTime, [] { return RecordManager::Instance().PopFrameTime(); });
    FillFrameworkHook(hooks.recordUpdate, [](uint32_t frame, bool first) { RecordManager::Instance().Update(frame, first); });
}

void FrameworkHooks::Uninstall()
{
    // The application object goes before the game because it was initialised with Game::self.
    Vezaz::Singleton<Vezaz::App>::Destroy();
    DestroyGame();
    // Only this recorder is detached; one set by someone else stays. It has to happen before
    // Destroy, or the random generator would be left holding a pointer to a deleted recorder.
    if (Lumora::RandomGenerator::GetSeedRecorder() == &Lumora::RecordManager::Instance())
        Lumora::RandomGenerator::SetSeedRecorder(nullptr);
    Lumora::RecordManager::Destroy();
}
