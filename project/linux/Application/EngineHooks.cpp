#include "EngineHooks.h"

#include <GLES2/gl2.h>
#include <functional>
#include <utility>

#include "NPAudio.h"
#include "NPAudioManager.h"
#include "NPConfig.h"
#include "NPHTTPClient.h"
#include "NPInput.h"
#include "v3oFrameWorkHooks.h"
#include "v3oImeController.h"
#include "v3oMainThreadQueue.h"

namespace {

template <class Hook, class Value>
void Fill(Hook& hook, Value fill)
{
    if (!hook)
        hook = std::move(fill);
}

} // namespace

void EngineHooks::Install()
{
    v3oFrameWorkHooks& hooks = v3oFrameWorkGetHooks();

    Fill(hooks.loadConfig, [](const char* path) { NPConfig::LoadConfig(path); });
    Fill(hooks.setGlobalCoef, [](uint16_t coef) { NPConfig::mGlobalCoef = coef; });
    Fill(hooks.setGUIDesktop, [](float w, float h) { NPConfig::mGUIDesktop = NPVector2(w, h); });

    Fill(hooks.audioInit, [] { NPAudio::Init(); });
    Fill(hooks.audioShutDown, [] { NPAudio::ShutDown(); });
    Fill(hooks.audioRelease, [] {
        if (NPAudioManager::sInstance)
            NPAudioManager::sInstance->ReleaseAudioResource();
    });
    Fill(hooks.audioAcquire, [] {
        if (NPAudioManager::sInstance)
            NPAudioManager::sInstance->AcquireAudioResource();
    });
    Fill(hooks.inputInit, [] { NPInput::Init(); });
    Fill(hooks.inputShutDown, [] { NPInput::ShutDown(); });

    // Until the renderer fills its hook, the frame is at least cleared.
    Fill(hooks.renderClear, [] {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClearDepthf(1.0f);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    });

    // HTTP callbacks that touch the game arrive through the main-thread queue.
    NPHTTPClient::SetMainThreadPoster([](std::function<void()> task) { v3oMainThreadQueue::Post(std::move(task)); });
    // The keyboard bridge exists from launch on, as its view did.
    v3oImeController::sharedInstance();
}

void EngineHooks::Uninstall()
{
    NPHTTPClient::SetMainThreadPoster(nullptr);
    v3oImeController::destroyInstance();
}
