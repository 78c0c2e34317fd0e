/*
 * Starts and stops the rendering subsystems in a set order and keeps one shared instance with the
 * resolution and the chosen camera. A new resolution rebuilds the projection of whichever camera
 * GetCamera returns. Clears turn their flags into OpenGL bits and go through the shared
 * NPRenderState, at once or held until a draw. Without an instance the resolution and camera
 * setters do nothing.
 */
#include "NPRender.h"

#include <cstddef>
#include <cstring>

#include "NPCamera.h"
#include "NPGL.h"
#include "NPImageLoader.h"
#include "NPMathWrap.h"
#include "NPProperty.h"
#include "NPRenderState.h"
#include "NPStreamingManager.h"

NP_IMPLEMENT_RTTI(NPRender, NPObjectRef)

NPRender* NPRender::sInstance = nullptr;

namespace {

// The batcher's depth range: z in 0..1000 pixels maps to -1..-3.
constexpr float kNear = 0.0f;
constexpr float kFar = 1000.0f;

} // namespace

bool NPRender::ListsExtension(const char* list, const char* name)
{
    if (!list || !name || name[0] == '\0')
        return false;
    const size_t length = std::strlen(name);
    // Only a whole word counts. Looking for "GL_a" in "GL_a_b GL_a", the first hit is followed by
    // '_' and rejected; the search resumes one character later and finds the second, which ends
    // the string.
    for (const char* at = std::strstr(list, name); at; at = std::strstr(at + 1, name))
        if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0'))
            return true;
    return false;
}

void NPRender::Init()
{
    // Init runs on a context that may be new, or used by others before.
    NPRenderState::Current().Reset(true);
    NPImageLoader::Init();
    NPCamera::Init();
    NPProperty::Init();
    NPStreamingManager::Init();
    // A repeated Init keeps the present instance, with its resolution and camera.
    if (!sInstance)
        sInstance = new NPRender(kDefaultWidth, kDefaultHeight);
    NPMathWrap::SetupLUT();
}

void NPRender::ResetState()
{
    NPRenderState::Current().Reset();
}

void NPRender::ShutDown()
{
    // The workers stop first: a worker still decoding reads through the
    // image loader, which must outlive it.
    NPStreamingManager::ShutDown();
    NPImageLoader::ShutDown();
    NPCamera::ShutDown();
    NPProperty::ShutDown();
    NPObjectRef::DeleteThis(sInstance);
    // With the pointer null, the getters fall back to the defaults and a later Init makes a new
    // instance.
    sInstance = nullptr;
    NPRenderState::Current().Reset(true);
}

void NPRender::SetResolutionW(uint32_t width)
{
    if (!sInstance)
        return;
    sInstance->m_uiWidth = width;
    RebuildProjection();
}

void NPRender::SetResolutionH(uint32_t height)
{
    if (!sInstance)
        return;
    sInstance->m_uiHeight = height;
    RebuildProjection();
}

void NPRender::RebuildProjection()
{
    // Both callers have checked sInstance, which is read here without another test.
    NPCamera* camera = GetCamera();
    if (camera)
        camera->GetOrthoProjection().Ortho2D(static_cast<float>(sInstance->m_uiWidth),
                                             static_cast<float>(sInstance->m_uiHeight), kNear, kFar);
}

NPCamera* NPRender::GetCamera()
{
    if (sInstance && sInstance->m_pCamera)
        return sInstance->m_pCamera;
    return NPCamera::sDefault2DCamera;
}

void NPRender::SetCamera(NPCamera* camera)
{
    // Only the pointer changes; the new camera's projection is not rebuilt until a resolution is
    // set.
    if (sInstance)
        sInstance->m_pCamera = camera;
}

namespace {

// OpenGL's buffer bits for the clear flags; other flag bits are ignored.
GLbitfield ClearMask(uint32_t flags)
{
    // Flags 5, for example, give the colour and stencil bits.
    GLbitfield mask = 0;
    if (flags & NPRender::kClearColor)
        mask |= GL_COLOR_BUFFER_BIT;
    if (flags & NPRender::kClearDepth)
        mask |= GL_DEPTH_BUFFER_BIT;
    if (flags & NPRender::kClearStencil)
        mask |= GL_STENCIL_BUFFER_BIT;
    return mask;
}

} // namespace

void NPRender::Clear(uint32_t flags, const NPColor& colour, float depth, uint32_t stencil)
{
    NPRenderState& state = NPRenderState::Current();
    // The values go first because glClear uses those current when it is called. With no known flag
    // set, only the values change.
    state.ClearColor(colour.r, colour.g, colour.b, colour.a);
    state.ClearStencil(static_cast<GLint>(stencil));
    state.ClearDepth(depth);
    const GLbitfield mask = ClearMask(flags);
    if (mask != 0)
        state.Clear(mask);
}

void NPRender::ClearBeforeFirstDraw(uint32_t flags, const NPColor& colour, float depth, uint32_t stencil)
{
    // This replaces a clear still held, even when the new mask is 0.
    NPRenderState::Current().DeferClear(ClearMask(flags), {colour.r, colour.g, colour.b, colour.a}, depth,
                                        static_cast<int>(stencil));
}

void NPRender::FinishClear()
{
    NPRenderState::Current().FlushDeferredClear();
}
