#include "EngineHooks.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "Debug.h"
#include "LogReporter.h"
#include "NP2DSLib.h"
#include "NPAudio.h"
#include "NPAudioManager.h"
#include "NPConfig.h"
#include "NPFTDraw.h"
#include "NPGUILib.h"
#include "NPHTTPClient.h"
#include "NPInput.h"
#include "NPMesh.h"
#include "NPRender.h"
#include "NPRenderPostProcessing.h"
#include "RandomGenerator.h"
#include "ScreenMetrics.h"
#include "v3oFrameWorkHooks.h"
#include "v3oImeController.h"
#include "v3oMainThreadQueue.h"

namespace {

// The pass of gPostProcessIndex when it names a filled slot.
NPRenderPostProcessing* ActivePostProcessing()
{
    if (gPostProcessIndex < 0 || gPostProcessIndex > 1)
        return nullptr;
    return gPostprocessing[gPostProcessIndex];
}

template <class Hook, class Value>
void Fill(Hook& hook, Value fill)
{
    if (!hook)
        hook = std::move(fill);
}

} // namespace

NP2DSCanvas::Mode EngineHooks::CanvasMode(bool windowKeepsFrame)
{
    const char* setting = std::getenv("LUMORA_CANVAS");
    if (setting && std::strcmp(setting, "0") == 0)
        return NP2DSCanvas::Mode::kOff;
    return windowKeepsFrame ? NP2DSCanvas::Mode::kKeptWindow : NP2DSCanvas::Mode::kTexture;
}

void EngineHooks::Install(NP2DSCanvas::Mode canvas)
{
    v3oFrameWorkHooks& hooks = v3oFrameWorkGetHooks();

    Fill(hooks.randomInit, [] { Lumora::RandomGenerator::Init(); });
    Fill(hooks.initScreen, [](int w, int h) { Lumora::InitScreen(w, h); });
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

    Fill(hooks.renderInit, [] { NPRender::Init(); });
    Fill(hooks.renderShutDown, [] { NPRender::ShutDown(); });
    Fill(hooks.spriteInit, [canvas] { NP2DSLib::Init(canvas); });
    Fill(hooks.spriteShutDown, [] { NP2DSLib::ShutDown(); });
    Fill(hooks.fontInit, [] { NPFTDraw::Init(); });
    Fill(hooks.fontShutDown, [] { NPFTDraw::ShutDown(); });
    Fill(hooks.guiInit, [] { NPGUILib::Init(); });
    Fill(hooks.guiShutDown, [] { NPGUILib::ShutDown(); });
    Fill(hooks.renderSetResolution, [](int w, int h) {
        NPRender::SetResolutionW(static_cast<uint32_t>(w));
        NPRender::SetResolutionH(static_cast<uint32_t>(h));
    });
    // Each frame starts from black; the batcher clears depth when it flushes.
    // SDL and the platform layer touch OpenGL between frames, so the
    // render-state cache starts each frame knowing nothing. The black is
    // held back until the frame's first draw, which spares it when it
    // covers the screen (a full-screen picture); a post-processing pass
    // draws into its own target, so the window is cleared at once then.
    // Without one the frame goes through the sprite library's canvas.
    Fill(hooks.renderClear, [] {
        NPRender::ResetState();
        const bool postProcessing = ActivePostProcessing() != nullptr;
        NP2DSLib::BeginFrame(!postProcessing);
        if (postProcessing)
            NPRender::Clear(NPRender::kClearColor, NPColor::Black, 1.0f, 0);
        else
            NPRender::ClearBeforeFirstDraw(NPRender::kClearColor, NPColor::Black, 1.0f, 0);
    });
    Fill(hooks.renderBatch, [] { NP2DSLib::EndFrame(); });
    Fill(hooks.postProcessBegin, [] {
        if (NPRenderPostProcessing* pass = ActivePostProcessing())
            pass->BeginFrame();
    });
    Fill(hooks.postProcessEnd, [] {
        if (NPRenderPostProcessing* pass = ActivePostProcessing()) {
            pass->EndFrame();
            if (NPMesh* mesh = pass->GetMesh())
                mesh->Update(0.0f);
            pass->Present();
        }
    });
    Fill(hooks.postProcessDeleteAll, [] { NPRenderPostProcessing::DeleteAll(); });

    // The previous run died of a fatal signal: its crash record goes into
    // the last player's save file.
    Fill(hooks.saveCrashLog, [](const std::string& marker) { Lumora::LogReporter::SaveCrashLog(marker); });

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
