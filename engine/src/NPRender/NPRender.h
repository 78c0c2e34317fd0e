#pragma once

#include <cstdint>

#include "NPColor.h"
#include "NPObjectRef.h"

class NPCamera;

// The renderer core: render resolution with its orthographic 2D projection,
// frame clearing and the current camera. Main thread only.
class NPRender : public NPObjectRef
{
    NP_DECLARE_RTTI

public:
    // Clear flags.
    enum : uint32_t
    {
        kClearColor = 1,
        kClearDepth = 2,
        kClearStencil = 4,
    };

    static constexpr uint32_t kDefaultWidth = 480;
    static constexpr uint32_t kDefaultHeight = 320;

    static NPRender* sInstance;

    // Forgets the render-state cache (NPRenderState): call at the start of a
    // frame and after any code outside the renderer (SDL, another library)
    // may have changed OpenGL state.
    static void ResetState();

    // Whether an extension list (names apart by spaces, as OpenGL, EGL and
    // GLX give them) names the extension; false for a null list.
    static bool ListsExtension(const char* list, const char* name);

    // Starts the image loader, the default camera and properties, the
    // streaming workers, the renderer itself and the sine tables.
    static void Init();
    static void ShutDown();

    // Inline: the batcher asks for every unblended quad, the GUI for every
    // control it renders.
    static uint32_t GetResolutionW() { return sInstance ? sInstance->m_uiWidth : kDefaultWidth; }
    static uint32_t GetResolutionH() { return sInstance ? sInstance->m_uiHeight : kDefaultHeight; }
    // Store the size and rebuild the current camera's projection.
    static void SetResolutionW(uint32_t width);
    static void SetResolutionH(uint32_t height);

    // The camera set, or the default 2D camera when none is.
    static NPCamera* GetCamera();
    static void SetCamera(NPCamera* camera);

    // Sets the three clear values, then clears the buffers the flags select
    // (bit 0 colour, bit 1 depth, bit 2 stencil) in one call.
    static void Clear(uint32_t flags, const NPColor& colour, float depth, uint32_t stencil);
    // The same clear, held back until just before the next draw: draws known
    // to overwrite part of the framebuffer narrow the colour clear to the
    // rest, or spare it (NPRenderState::DeferClear). FinishClear issues a
    // clear still held, at the latest before the frame is shown or read.
    static void ClearBeforeFirstDraw(uint32_t flags, const NPColor& colour, float depth, uint32_t stencil);
    static void FinishClear();

    NPRender(uint32_t width, uint32_t height) : m_uiWidth(width), m_uiHeight(height) {}

private:
    static void RebuildProjection();

    uint32_t m_uiWidth;
    uint32_t m_uiHeight;
    NPCamera* m_pCamera = nullptr; // not owned; null means the default one
};
