#include "FrameworkHooks.h"

#include <utility>

#include "AnaDevicesUtil.h"
#include "App.h"
#include "EntityManager.h"
#include "Event.h"
#include "EventDefs.h"
#include "Game.h"
#include "GameSave.h"
#include "GameSocketService.h"
#include "KestrelPlatformUtil.h"
#include "LoginNM.h"
#include "LumoraPlatform.h"
#include "PlayerData.h"
#include "ScreenShotUtil.h"
#include "SdkRunLoop.h"
#include "SoundManager.h"
#include "v3oFrameWorkHooks.h"

namespace {

template <class Hook, class Value>
void FillFrameworkHook(Hook& hook, Value fill)
{
    if (!hook)
        hook = std::move(fill);
}

} // namespace

void FrameworkHooks::CreateApp()
{
    Lumora::Game::Create();
    Vezaz::Singleton<Vezaz::App>::Create();
    Vezaz::App::self->Initialize(Lumora::Game::self, 0.0f);
}

void FrameworkHooks::DestroyGame()
{
    Lumora::Game::Destroy();
    Lumora::Game::DestroyManagers();
    Lumora::ScreenShotUtil::DestroyIns();
    Lumora::KestrelPlatformUtil::DestroyIns();
    GameSocketService::DestroyInstance();
}

void FrameworkHooks::Install()
{
    v3oFrameWorkHooks& hooks = v3oFrameWorkGetHooks();
    // The save file exists before the engine configuration is read.
    FillFrameworkHook(hooks.createGameSave, [] { Lumora::GameSave::Create(); });
    FillFrameworkHook(hooks.createGameAndApp, [] { CreateApp(); });
    FillFrameworkHook(hooks.resumeSoundManager, [] {
        if (Lumora::SoundManager::self != nullptr)
            Lumora::SoundManager::self->Resume();
    });
    FillFrameworkHook(hooks.initPlatform, [] {
        const LumoraPlatform& platform = LumoraPlatform::GetInstance();
        AnaDevicesUtil::SetBundleInfo(platform.LumoraGetChannelId(), platform.LumoraGetBundleVersion());
        Lumora::KestrelPlatformUtil::GetIns()->InitPlatform();
    });
    FillFrameworkHook(hooks.appUpdate, [](float seconds) {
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
    FillFrameworkHook(hooks.isLoggedIn, [] { return Lumora::PlayerData::self != nullptr && Lumora::PlayerData::self->IsLogin(); });
    FillFrameworkHook(hooks.requestHeartBeat, [] {
        if (Lumora::LoginNM::self != nullptr)
            Lumora::LoginNM::self->RequestHeartBeat();
    });
    // A platform login whose app never answered is over once the game is
    // back in front.
    FillFrameworkHook(hooks.killWaitProcess, [] { Lumora::KestrelPlatformUtil::GetIns()->KillWaitProcess(); });
    FillFrameworkHook(hooks.destroyApp, [] { Vezaz::Singleton<Vezaz::App>::Destroy(); });
    FillFrameworkHook(hooks.destroyGame, [] { DestroyGame(); });
}

void FrameworkHooks::Uninstall()
{
    Vezaz::Singleton<Vezaz::App>::Destroy();
    DestroyGame();
}
