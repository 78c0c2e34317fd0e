#include "EngineHooks.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "Debug.h"
#include "LogReporter.h"
#include "NP2DSCanvas.h"
#include "NP2DSLib.h"
#include "NP2DSRenderStep.h"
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

// The frame canvas (NP2DSCanvas): made at the first frame unless
// LUMORA_CANVAS=0 turns it off (every frame then drawn straight to the
// window, as a regression hunt may want), gone with the renderer.
std::unique_ptr<NP2DSCanvas>& Canvas()
{
    static std::unique_ptr<NP2DSCanvas> canvas;
    return canvas;
}

// What the window keeps, told to each canvas as it is made.
bool& WindowKept()
{
    static bool kept = false;
    return kept;
}

bool CanvasWanted()
{
    static const bool wanted = [] {
        const char* setting = std::getenv("LUMORA_CANVAS");
        return !(setting && std::strcmp(setting, "0") == 0);
    }();
    return wanted;
}

// The canvas of this frame, when the frame is drawn into one: not with a
// post-processing pass, which draws into a target of its own.
NP2DSCanvas* FrameCanvas(bool postProcessing)
{
    if (postProcessing || !CanvasWanted() || !NP2DSRenderStep::sInstance)
        return nullptr;
    if (!Canvas()) {
        Canvas() = std::make_unique<NP2DSCanvas>();
        Canvas()->SetWindowKept(WindowKept());
    }
    return Canvas().get();
}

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
    Fill(hooks.renderShutDown, [] {
        Canvas().reset();
        NPRender::ShutDown();
    });
    Fill(hooks.spriteInit, [] { NP2DSLib::Init(); });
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
    // Without one the frame is drawn into the canvas, which the batcher's
    // last flush redraws where the frame changed and shows in the window.
    Fill(hooks.renderClear, [] {
        NPRender::ResetState();
        const bool postProcessing = ActivePostProcessing() != nullptr;
        if (NP2DSCanvas* canvas = FrameCanvas(postProcessing))
            canvas->BeginFrame();
        if (postProcessing)
            NPRender::Clear(NPRender::kClearColor, NPColor::Black, 1.0f, 0);
        else
            NPRender::ClearBeforeFirstDraw(NPRender::kClearColor, NPColor::Black, 1.0f, 0);
    });
    Fill(hooks.renderBatch, [] {
        if (NP2DSCanvas* canvas = FrameCanvas(ActivePostProcessing() != nullptr)) {
            canvas->EndFrame(*NP2DSRenderStep::sInstance);
            return;
        }
        if (NP2DSRenderStep::sInstance)
            NP2DSRenderStep::sInstance->RenderImmediate();
        NPRender::FinishClear();
    });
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

void EngineHooks::SetWindowKept(bool kept)
{
    WindowKept() = kept;
    if (Canvas())
        Canvas()->SetWindowKept(kept);
}

bool EngineHooks::TakeShown(std::vector<GLView::Box>& boxes)
{
    boxes.clear();
    std::vector<NP2DSCanvas::Rect> shown;
    if (!Canvas() || !Canvas()->TakeShown(shown))
        return false;
    for (const NP2DSCanvas::Rect& r : shown)
        boxes.push_back(GLView::Box{r.x, r.y, r.width, r.height});
    return true;
}

void EngineHooks::Uninstall()
{
    NPHTTPClient::SetMainThreadPoster(nullptr);
    v3oImeController::destroyInstance();
}
