/*
 * Brings the sprite library's shared objects up and down in a fixed order and brackets each frame.
 * Init prepares the drawing utilities and the batcher, creates a canvas if one is wanted, and then
 * fills the asset tables from the catalogue. During a frame the presence of the canvas decides the
 * route: with one, EndFrame hands it the batcher, and without one the batcher draws directly.
 */
#include "NP2DSLib.h"

#include <memory>
#include <tinyxml.h>

#include "NP2DSActorFileMgr.h"
#include "NP2DSFrameFileMgr.h"
#include "NP2DSImageFileMgr.h"
#include "NP2DSRenderStep.h"
#include "NP2DSRenderUtil.h"
#include "NP2DSSceneFileMgr.h"
#include "NP2DSTextureCache.h"
#include "NPAssetFileTable.h"
#include "NPConfig.h"
#include "NPRender.h"
#include "NPXmlHelper.h"

namespace {

// The frame canvas, made with the library and ended before the renderer.
std::unique_ptr<NP2DSCanvas>& Canvas()
{
    static std::unique_ptr<NP2DSCanvas> canvas;
    return canvas;
}

} // namespace

void NP2DSLib::Init(NP2DSCanvas::Mode canvas)
{
    NP2DSRenderUtil::Init();
    NP2DSRenderStep::Init();
    // With kOff the pointer stays null, and the frame functions below take that as the sign to
    // work without a canvas.
    if (canvas != NP2DSCanvas::Mode::kOff)
        Canvas() = std::make_unique<NP2DSCanvas>(canvas);
    InitTables();
    NP2DSSceneFileMgr::Init();
}

NP2DSCanvas* NP2DSLib::GetCanvas()
{
    return Canvas().get();
}

void NP2DSLib::BeginFrame(bool toWindow)
{
    // Does nothing for a frame that goes to another target, yet EndFrame still passes through the
    // canvas whenever there is one.
    if (Canvas() && toWindow)
        Canvas()->BeginFrame();
}

void NP2DSLib::EndFrame()
{
    NP2DSRenderStep* step = NP2DSRenderStep::sInstance;
    if (Canvas() && step) {
        Canvas()->EndFrame(*step);
        return;
    }
    // The batcher may be missing, before Init for instance; the held clear is finished even then.
    if (step)
        step->RenderImmediate();
    NPRender::FinishClear();
}

std::vector<NPRect> NP2DSLib::WindowChanged()
{
    if (Canvas())
        return Canvas()->WindowChanged();
    // With no record of changes the whole window counts as changed: at 1280 x 720 the answer is
    // the single rectangle 0, 0, 1280, 720.
    return {NPRect(0, 0, static_cast<int>(NPRender::GetResolutionW()), static_cast<int>(NPRender::GetResolutionH()))};
}

void NP2DSLib::ShutDown()
{
    Canvas().reset();
    NP2DSRenderUtil::ShutDown();
    NP2DSRenderStep::ShutDown();
    ShutDownTables();
    NP2DSSceneFileMgr::ShutDown();
}

void NP2DSLib::InitTables()
{
    NP2DSImageFileMgr::Init();
    NP2DSFrameFileMgr::Init();
    NP2DSActorFileMgr::Init();
    NP2DSTextureCache::Init();
    // The table holds plain pointers to the managers, so they must exist first and must be taken
    // out again before they are shut down.
    NPAssetFileTable::Set(NPAssetFileTable::Image, NP2DSImageFileMgr::sInstance);
    NPAssetFileTable::Set(NPAssetFileTable::Frame, NP2DSFrameFileMgr::sInstance);
    NPAssetFileTable::Set(NPAssetFileTable::Actor, NP2DSActorFileMgr::sInstance);

    // A catalogue that does not load leaves every table empty, silently.
    TiXmlDocument catalogue;
    // The managers are already in place at this point, so a failed load still leaves them usable,
    // only without entries.
    if (!NPXmlHelper::LoadFile(catalogue, (NPConfig::m2DSResourceMeta + kCatalogue).c_str()))
        return;
    NP2DSImageFileMgr::sInstance->LoadMeta(catalogue.FirstChildElement("Module"));
    NP2DSFrameFileMgr::sInstance->LoadMeta(catalogue.FirstChildElement("Sprite"));
    NP2DSActorFileMgr::sInstance->LoadMeta(catalogue.FirstChildElement("Action"));
}

void NP2DSLib::ShutDownTables()
{
    // Cleared first so that no lookup can reach a manager that has gone.
    NPAssetFileTable::Set(NPAssetFileTable::Image, nullptr);
    NPAssetFileTable::Set(NPAssetFileTable::Frame, nullptr);
    NPAssetFileTable::Set(NPAssetFileTable::Actor, nullptr);
    NP2DSImageFileMgr::ShutDown();
    NP2DSFrameFileMgr::ShutDown();
    NP2DSActorFileMgr::ShutDown();
    // Comes after the image file manager, whose destructor empties the cache if it still exists.
    NP2DSTextureCache::ShutDown();
}

void NP2DSLib::InitArtFont()
{
    if (NP2DSImageFileMgr::sInstance == nullptr)
        return;
    // The returned ids are dropped; the calls are made for the loading they cause. InitTables must
    // have run, or the function returns above.
    for (const std::string& name : NPConfig::mArtFontVec)
        NP2DSImageFileMgr::sInstance->GetFileID(std::string(), name, true);
}
