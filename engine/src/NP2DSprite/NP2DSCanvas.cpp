#include "NP2DSCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <dlfcn.h>
#include <limits>

#include "Debug.h"
#include "NP2DSDrawOrder.h"
#include "NP2DSRenderStep.h"
#include "NPCamera.h"
#include "NPColor.h"
#include "NPGL.h"
#include "NPRender.h"
#include "NPRenderState.h"

namespace {

bool HasExtension(const char* name)
{
    return NPRender::ListsExtension(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), name);
}

// OpenGL ES 3 names the ES 2 headers lack.
constexpr GLenum kReadFramebuffer = 0x8CA8;
constexpr GLenum kDrawFramebuffer = 0x8CA9;

// An entry point of the current context, through whichever window-system
// library the process has loaded (each hands out the same dispatching
// entry points); null when none knows it.
void* GLEntryPoint(const char* name)
{
    if (void* direct = dlsym(RTLD_DEFAULT, name))
        return direct;
    for (const char* lookup : {"eglGetProcAddress", "glXGetProcAddressARB"})
        if (void* find = dlsym(RTLD_DEFAULT, lookup))
            if (void* found = reinterpret_cast<void* (*)(const char*)>(find)(name))
                return found;
    return nullptr;
}

// A texture format with the window's layout: blue first where it may be,
// which a blit copies without converting, and which a software renderer
// draws into on the same paths as into the window (its fast 2D path, and so
// its rounding, takes only that layout); alpha when the window keeps it.
GLenum WindowFormat()
{
    GLint alphaBits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    if (alphaBits > 0 && HasExtension("GL_EXT_texture_format_BGRA8888"))
        return GL_BGRA_EXT;
    return alphaBits > 0 ? GL_RGBA : GL_RGB;
}

// The view the batcher draws through: the camera's projection and view.
NPMatrix4x4 CurrentView()
{
    if (NPCamera* camera = NPRender::GetCamera())
        return camera->GetProjection() * camera->GetViewMatrix();
    return NPMatrix4x4::Identity;
}

// Adds the primitives to the batcher again, each as the Add call of its
// kind, in their order.
void AddAgain(const std::vector<NP2DSDamage::Prim>& prims, NP2DSRenderStep& step)
{
    for (const NP2DSDamage::Prim& p : prims) {
        step.MakeRoom(NP2DSDrawOrder::VerticesOf(p.kind));
        const bool blended = p.blended != 0;
        switch (p.kind) {
        case NP2DSRenderStep::kLine:
            if (blended)
                step.AddHALine(p.v);
            else
                step.AddNALine(p.v);
            break;
        case NP2DSRenderStep::kRect:
            if (blended)
                step.AddHARect(p.v, p.texture, p.program, p.filter, p.srcABM, p.dstABM);
            else
                step.AddNARect(p.v, p.texture, p.program, p.filter);
            break;
        default:
            if (blended)
                step.AddHAPoly(p.v, p.texture, p.program, p.filter, p.srcABM, p.dstABM);
            else
                step.AddNAPoly(p.v, p.texture, p.program, p.filter);
            break;
        }
    }
}

} // namespace

NP2DSCanvas::NP2DSCanvas(Mode mode) : m_mode(mode) {}

NP2DSCanvas::~NP2DSCanvas()
{
    Release(m_uiGeneration == NPRenderState::Current().GetGeneration());
}

void NP2DSCanvas::Release(bool deleteObjects)
{
    if (deleteObjects) {
        for (uint32_t* framebuffer : {&m_uiFramebuffer, &m_uiWholeFramebuffer})
            if (*framebuffer != 0)
                glDeleteFramebuffers(1, framebuffer);
        if (m_uiDepth != 0)
            glDeleteRenderbuffers(1, &m_uiDepth);
        for (uint32_t* texture : {&m_uiTexture, &m_uiWholeTexture})
            if (*texture != 0) {
                glDeleteTextures(1, texture);
                NPRenderState::Current().TextureDeleted(*texture);
            }
    }
    m_uiFramebuffer = m_uiTexture = m_uiDepth = 0;
    m_uiWholeFramebuffer = m_uiWholeTexture = 0;
    m_whole = Picture();
    m_bPreviousKnown = false;
}

void NP2DSCanvas::FindEntryPoints()
{
    m_pClipControl = nullptr;
    m_pBlit = nullptr;
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!version || std::strncmp(version, "OpenGL ES 3", 11) != 0)
        return;
    m_pBlit = reinterpret_cast<decltype(m_pBlit)>(GLEntryPoint("glBlitFramebuffer"));
    if (HasExtension("GL_EXT_clip_control"))
        m_pClipControl = reinterpret_cast<decltype(m_pClipControl)>(GLEntryPoint("glClipControlEXT"));
}

bool NP2DSCanvas::Make(int width, int height)
{
    // The canvas has what the window has, so that every draw gives the
    // same pixels in it: alpha when the window keeps alpha (blending may
    // read it), a depth buffer of the same precision when the window has
    // one (the batcher's depth steps are finer than 16 bits tell apart).
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    GLenum depthFormat = 0;
    if (depthBits == 16)
        depthFormat = GL_DEPTH_COMPONENT16;
    else if (depthBits == 24 && HasExtension("GL_OES_depth24"))
        depthFormat = GL_DEPTH_COMPONENT24_OES;
    else if (depthBits != 0)
        return false;

    FindEntryPoints();
    if (!m_pClipControl || !m_pBlit)
        return false;
    const GLenum format = WindowFormat();
    glGenTextures(1, &m_uiTexture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_uiTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &m_uiFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_uiFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_uiTexture, 0);
    if (depthFormat != 0) {
        glGenRenderbuffers(1, &m_uiDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, m_uiDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, depthFormat, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_uiDepth);
    }
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Bound behind the render-state cache's back.
    NPRenderState::Current().Reset();
    if (!complete) {
        Debug::Trace("[NP2DSCanvas] no framebuffer object of %dx%d: frames go to the window", width, height);
        Release(true);
        return false;
    }
    return true;
}

std::vector<NPRect> NP2DSCanvas::WindowChanged() const
{
    if (m_mode == Mode::kKeptWindow && m_bLastFrameOurs &&
        NPRenderState::Current().GetDrawCount() == m_ulDrawsAtEnd)
        return m_redrawn;
    // The whole window, whatever its size when no frame told it.
    if (m_view.width > 0 && m_view.height > 0)
        return {m_view.Whole()};
    return {NPRect(0, 0, std::numeric_limits<int>::max(), std::numeric_limits<int>::max())};
}

bool NP2DSCanvas::BeginFrame()
{
    m_bFrameOpen = false;
    m_bLastFrameOurs = false;
    m_bWholeDrawn = false;
    NPRenderState& state = NPRenderState::Current();
    if (m_uiGeneration != state.GetGeneration()) {
        // A new context: the names were the old one's.
        Release(false);
        m_bBroken = false;
        m_uiGeneration = state.GetGeneration();
    }
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    if (m_mode == Mode::kOff || m_bBroken || bound != 0 || viewport[0] != 0 || viewport[1] != 0 ||
        viewport[2] <= 0 || viewport[3] <= 0) {
        m_bPreviousKnown = false;
        return false;
    }
    const bool resized = viewport[2] != m_view.width || viewport[3] != m_view.height;
    m_view.width = viewport[2];
    m_view.height = viewport[3];
    // The one rule: the buffer holds the last frame of the canvas only when
    // nothing drew into it since that frame ended, at the same size. The
    // window is where everything else draws; the texture is bound only
    // inside the canvas's frames.
    const bool drawnSince = state.GetDrawCount() != m_ulDrawsAtEnd;
    if (resized || (m_mode == Mode::kKeptWindow && drawnSince))
        m_bPreviousKnown = false;
    if (m_mode == Mode::kTexture) {
        if (m_uiFramebuffer == 0 || resized) {
            Release(true);
            if (!Make(m_view.width, m_view.height)) {
                m_bBroken = true;
                return false;
            }
        }
        glBindFramebuffer(GL_FRAMEBUFFER, m_uiFramebuffer);
        // The window system keeps the window's rows top first, and so its
        // fragments' window coordinates run downwards: so do the canvas's.
        m_pClipControl(GL_UPPER_LEFT_EXT, GL_NEGATIVE_ONE_TO_ONE_EXT);
        state.SetRowsTopFirst(true);
    }
    m_ulDrawsAtBegin = state.GetDrawCount();
    m_bFrameOpen = true;
    return true;
}

bool NP2DSCanvas::Boxes(const std::vector<NPRect>& changed, std::vector<NPRect>& boxes) const
{
    boxes = NP2DSDamage::Gather(changed, kMaxBoxes);
    int64_t area = 0;
    for (const NPRect& r : boxes)
        area += static_cast<int64_t>(r.Width()) * r.Height();
    return static_cast<float>(area) <=
           kWholeShare * static_cast<float>(m_view.width) * static_cast<float>(m_view.height);
}

void NP2DSCanvas::RedrawBoxes(NP2DSRenderStep& step, const std::vector<NPRect>& boxes)
{
    NPRenderState& state = NPRenderState::Current();
    const bool clearHeld = state.GetDeferredClear() != 0;
    step.BeginPasses();
    // What each of the flush's draw calls may light: the box round its
    // primitives'. A box is redrawn with every call that may light it,
    // whole (see NP2DSRenderStep::BeginPasses).
    const std::vector<uint16_t> drawOf = step.PassDrawOfHeld();
    std::vector<NPRect> lit(step.GetPassDrawCount(), NPRect::Empty);
    for (size_t i = 0; i < m_current.size() && i < drawOf.size(); ++i) {
        NPRect& call = lit[drawOf[i]];
        call = call.Union(m_view.Lit(m_current[i]));
    }
    std::vector<bool> drawn;
    for (size_t b = 0; b < boxes.size(); ++b) {
        NP2DSDrawOrder::PassSelection(lit, boxes[b], drawn);
        Scissor(boxes[b]);
        if (b > 0 && clearHeld)
            state.DeferClearAgain();
        step.RenderPass(drawn);
        NPRender::FinishClear();
    }
    step.EndPasses();
}

void NP2DSCanvas::EndFrame(NP2DSRenderStep& step)
{
    NPRenderState& state = NPRenderState::Current();
    if (!m_bFrameOpen) {
        step.RenderImmediate();
        NPRender::FinishClear();
        m_bPreviousKnown = false;
        m_bLastFrameOurs = false;
        return;
    }
    m_bFrameOpen = false;
    // Anything drawn already this frame lies outside what the comparison
    // sees: such a frame is drawn whole, and so is the next.
    const bool drewBefore = state.GetDrawCount() != m_ulDrawsAtBegin;
    const NPMatrix4x4 view = CurrentView();
    bool whole = !m_bPreviousKnown || drewBefore || !step.GetZTest() || view != m_view.transform;
    m_view.transform = view;
    m_current.clear();
    step.CollectHeld(m_current);
    m_redrawn.clear();
    if (!whole) {
        std::vector<NPRect> changed;
        whole = !NP2DSDamage::Changed(m_previous, m_current, m_view, kMaxChanged, changed) ||
                !Boxes(changed, m_redrawn);
    }
    if (whole) {
        m_redrawn.assign(1, m_view.Whole());
        step.RenderImmediate();
        NPRender::FinishClear();
        ++m_stats.whole;
    } else if (m_redrawn.empty()) {
        // Nothing changed: the held primitives and the held clear are
        // dropped unissued, and the frame costs no OpenGL call (a clear
        // scissored to nothing is still a pass over the screen on a
        // software renderer).
        step.Clear();
        state.DropDeferredClear();
        ++m_stats.unchanged;
    } else {
        glEnable(GL_SCISSOR_TEST);
        if (m_redrawn.size() > 1) {
            RedrawBoxes(step, m_redrawn);
        } else {
            Scissor(m_redrawn[0]);
            step.RenderImmediate();
            NPRender::FinishClear();
        }
        glDisable(GL_SCISSOR_TEST);
        ++m_stats.partial;
    }
    if (m_mode == Mode::kTexture) {
        m_pClipControl(GL_LOWER_LEFT_EXT, GL_NEGATIVE_ONE_TO_ONE_EXT);
        state.SetRowsTopFirst(false);
    }
    if (m_bWholeWanted && !drewBefore)
        DrawWholePicture(step);
    m_previous.swap(m_current);
    m_bPreviousKnown = !drewBefore;
    if (m_mode == Mode::kTexture)
        Present();
    m_ulDrawsAtEnd = state.GetDrawCount();
    m_bLastFrameOurs = true;
}

void NP2DSCanvas::DrawWholePicture(NP2DSRenderStep& step)
{
    const int width = m_view.width, height = m_view.height;
    if (m_uiWholeFramebuffer == 0 || m_whole.width != width || m_whole.height != height) {
        if (m_uiWholeFramebuffer != 0)
            glDeleteFramebuffers(1, &m_uiWholeFramebuffer);
        if (m_uiWholeTexture != 0) {
            glDeleteTextures(1, &m_uiWholeTexture);
            NPRenderState::Current().TextureDeleted(m_uiWholeTexture);
        }
        // The window's layout, as the texture's: the same pixels.
        const GLenum format = WindowFormat();
        glGenTextures(1, &m_uiWholeTexture);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m_uiWholeTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format, GL_UNSIGNED_BYTE,
                     nullptr);
        glGenFramebuffers(1, &m_uiWholeFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, m_uiWholeFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_uiWholeTexture, 0);
        NPRenderState::Current().Reset();
        m_whole.width = width;
        m_whole.height = height;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, m_uiWholeFramebuffer);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        // Drawn as the window would be: its rows top first where the
        // context can say so (the same pixels to the last bit, as the
        // texture's), the black it starts from, then every primitive of
        // the flush in submission order.
        if (!m_pClipControl)
            FindEntryPoints();
        const bool topFirst = m_pClipControl != nullptr;
        if (topFirst) {
            m_pClipControl(GL_UPPER_LEFT_EXT, GL_NEGATIVE_ONE_TO_ONE_EXT);
            NPRenderState::Current().SetRowsTopFirst(true);
        }
        NPRender::Clear(NPRender::kClearColor, NPColor::Black, 1.0f, 0);
        AddAgain(m_current, step);
        step.RenderImmediate();
        if (topFirst) {
            m_pClipControl(GL_LOWER_LEFT_EXT, GL_NEGATIVE_ONE_TO_ONE_EXT);
            NPRenderState::Current().SetRowsTopFirst(false);
        }
        std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        m_whole.pixels.assign(rgba.size() / 4, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // OpenGL reads the rows as they lie in memory.
                const int row = topFirst ? y : height - 1 - y;
                const uint8_t* p =
                    &rgba[(static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
                m_whole.pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                    (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
            }
        m_bWholeWanted = false;
        m_bWholeDrawn = true;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool NP2DSCanvas::TiedAt(int x, int y) const
{
    for (const NP2DSDamage::Prim& p : m_previous)
        if (m_view.Tied(p, x, y))
            return true;
    return false;
}

void NP2DSCanvas::Scissor(const NPRect& box) const
{
    // The texture's rows run top first; the window's, OpenGL's way.
    const int y = m_mode == Mode::kTexture ? box.top : m_view.height - box.bottom;
    glScissor(box.left, y, box.Width(), box.Height());
}

void NP2DSCanvas::Present()
{
    glDisable(GL_SCISSOR_TEST);
    // The texture's rows top first, as the window's: turned over in
    // OpenGL's terms, a straight copy in memory.
    const int width = m_view.width, height = m_view.height;
    glBindFramebuffer(kReadFramebuffer, m_uiFramebuffer);
    glBindFramebuffer(kDrawFramebuffer, 0);
    m_pBlit(0, 0, width, height, 0, height, width, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}
