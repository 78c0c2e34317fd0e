#include "FrameworkHooks.h"

#include <memory>
#include <utility>

#include "App.h"
#include "AppListener.h"
#include "EntityManager.h"
#include "Event.h"
#include "EventDefs.h"
#include "ShellAppListener.h"
#include "v3oFrameWorkHooks.h"

namespace {

// Lives from the driver's init to its done, outliving the application
// object, whose destruction still calls into it.
std::unique_ptr<Vezaz::AppListener> s_pListener;

template <class Hook, class Value>
void Fill(Hook& hook, Value fill)
{
    if (!hook)
        hook = std::move(fill);
}

} // namespace

void FrameworkHooks::CreateApp()
{
    s_pListener = std::make_unique<ShellAppListener>();
    Vezaz::Singleton<Vezaz::App>::Create();
    Vezaz::App::self->Initialize(s_pListener.get(), 0.0f);
}

void FrameworkHooks::Install()
{
    v3oFrameWorkHooks& hooks = v3oFrameWorkGetHooks();
    Fill(hooks.createGameAndApp, [] { CreateApp(); });
    Fill(hooks.appUpdate, [](float seconds) {
        if (Vezaz::App::self != nullptr)
            Vezaz::App::self->Update(seconds);
    });
    Fill(hooks.appDisplay, [] {
        if (Vezaz::App::self != nullptr)
            Vezaz::App::self->Display();
    });
    Fill(hooks.appProcessInput, [](uint16_t phase, uint32_t id, int16_t x, int16_t y) {
        if (Vezaz::App::self != nullptr)
            Vezaz::App::self->ProcessInput(phase, id, x, y, 0, 0);
    });
    Fill(hooks.sendAppEvent, [](int type, void* data) {
        if (Vezaz::EntityManager::self == nullptr)
            return;
        Vezaz::Event event(Vezaz::EVENT_CATEGORY_ENTITY, type, data);
        Vezaz::EntityManager::self->OnEvent(&event);
    });
    Fill(hooks.destroyApp, [] { Vezaz::Singleton<Vezaz::App>::Destroy(); });
    Fill(hooks.destroyGame, [] { s_pListener.reset(); });
}

void FrameworkHooks::Uninstall()
{
    Vezaz::Singleton<Vezaz::App>::Destroy();
    s_pListener.reset();
}
