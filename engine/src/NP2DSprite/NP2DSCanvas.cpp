#include "NP2DSCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <dlfcn.h>

#include "Debug.h"
#include "NP2DSRenderStep.h"
#include "NPCamera.h"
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

// The view the batcher draws through: the camera's projection and view.
NPMatrix4x4 CurrentView()
{
    if (NPCamera* camera = NPRender::GetCamera())
        return camera->GetProjection() * camera->GetViewMatrix();
    return NPMatrix4x4::Identity;
}

} // namespace

NP2DSCanvas::NP2DSCanvas() = default;

NP2DSCanvas::~NP2DSCanvas()
{
    Release(m_uiGeneration == NPRenderState::Current().GetGeneration());
}

void NP2DSCanvas::Release(bool deleteObjects)
{
    if (deleteObjects) {
        if (m_uiFramebuffer != 0)
            glDeleteFramebuffers(1, &m_uiFramebuffer);
        if (m_uiDepth != 0)
            glDeleteRenderbuffers(1, &m_uiDepth);
        if (m_uiTexture != 0) {
            glDeleteTextures(1, &m_uiTexture);
            NPRenderState::Current().TextureDeleted(m_uiTexture);
        }
    }
    m_uiFramebuffer = m_uiTexture = m_uiDepth = 0;
    m_iWidth = m_iHeight = 0;
    m_bPreviousKnown = false;
    m_bWindowKnown = false;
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
    GLint alphaBits = 0, depthBits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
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
    // Blue first where it may be: the window's own layout, which a blit
    // copies without converting.
    const bool bgra = alphaBits > 0 && HasExtension("GL_EXT_texture_format_BGRA8888");
    const GLenum format = bgra ? GL_BGRA_EXT : (alphaBits > 0 ? GL_RGBA : GL_RGB);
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
    m_iWidth = width;
    m_iHeight = height;
    m_bPreviousKnown = false;
    return true;
}

void NP2DSCanvas::SetWindowKept(bool kept)
{
    m_bWindowKept = kept;
    m_bWindowKnown = false;
}

bool NP2DSCanvas::TakeShown(std::vector<Rect>& boxes)
{
    boxes.clear();
    const bool vouched = m_bShown && NPRenderState::Current().GetDrawCount() == m_ulDrawsAtShown;
    m_bShown = false;
    if (!vouched) {
        m_bWindowKnown = false;
        return false;
    }
    // A kept window got the boxes redrawn; a swapped one, the whole canvas.
    if (m_bWindowKept)
        boxes = m_lastBoxes;
    else
        boxes.assign(1, Rect{0, 0, m_iWidth, m_iHeight});
    return true;
}

bool NP2DSCanvas::BeginFrame()
{
    m_bFrameOpen = false;
    m_bShown = false;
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
    if (m_bBroken || bound != 0 || viewport[0] != 0 || viewport[1] != 0 || viewport[2] <= 0 || viewport[3] <= 0) {
        m_bPreviousKnown = false;
        m_bWindowKnown = false;
        return false;
    }
    if (m_bWindowKept) {
        // The window holds the last frame: the frame is drawn into it, where
        // it changed, and nothing is copied.
        if (m_uiFramebuffer != 0)
            Release(true);
        if (!m_bWindowKnown || viewport[2] != m_iWidth || viewport[3] != m_iHeight)
            m_bPreviousKnown = false;
        m_iWidth = viewport[2];
        m_iHeight = viewport[3];
        m_ulDrawsAtBegin = state.GetDrawCount();
        m_bFrameOpen = true;
        return true;
    }
    if (m_uiFramebuffer == 0 || viewport[2] != m_iWidth || viewport[3] != m_iHeight) {
        Release(true);
        if (!Make(viewport[2], viewport[3])) {
            m_bBroken = true;
            return false;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, m_uiFramebuffer);
    // The window system keeps the window's rows top first, and so its
    // fragments' window coordinates run downwards: so do the canvas's.
    m_pClipControl(GL_UPPER_LEFT_EXT, GL_NEGATIVE_ONE_TO_ONE_EXT);
    state.SetRowsTopFirst(true);
    m_ulDrawsAtBegin = state.GetDrawCount();
    m_bFrameOpen = true;
    return true;
}

bool NP2DSCanvas::ToWindow(const NP2DSDamage::Box& box, Rect& rect) const
{
    const float* m = m_view.m;
    // A plain 2D view: window x and y are affine in vertex x and y alone.
    if (m[3] != 0.0f || m[7] != 0.0f || m[11] != 0.0f || m[15] != 1.0f || m[8] != 0.0f || m[9] != 0.0f)
        return false;
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    const float xs[2] = {box.left, box.right}, ys[2] = {box.top, box.bottom};
    for (int i = 0; i < 4; ++i) {
        const float x = xs[i & 1], y = ys[i >> 1];
        const float wx = (m[0] * x + m[4] * y + m[12] + 1.0f) * 0.5f * static_cast<float>(m_iWidth);
        const float wy = (m[1] * x + m[5] * y + m[13] + 1.0f) * 0.5f * static_cast<float>(m_iHeight);
        if (i == 0) {
            x0 = x1 = wx;
            y0 = y1 = wy;
        }
        x0 = std::min(x0, wx);
        x1 = std::max(x1, wx);
        y0 = std::min(y0, wy);
        y1 = std::max(y1, wy);
    }
    if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1))
        return false;
    // A pixel is lit when its centre lies inside; a pixel's margin all round
    // keeps any rounding on the way to the window inside the rectangle.
    const int left = std::max(static_cast<int>(std::floor(std::max(x0, -1.0e6f))) - 1, 0);
    const int bottom = std::max(static_cast<int>(std::floor(std::max(y0, -1.0e6f))) - 1, 0);
    const int right = std::min(static_cast<int>(std::ceil(std::min(x1, 1.0e6f))) + 1, m_iWidth);
    const int top = std::min(static_cast<int>(std::ceil(std::min(y1, 1.0e6f))) + 1, m_iHeight);
    rect = Rect();
    if (right > left && top > bottom)
        rect = Rect{left, bottom, right - left, top - bottom};
    return true;
}

namespace {

bool Meet(const NP2DSCanvas::Rect& a, const NP2DSCanvas::Rect& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

NP2DSCanvas::Rect Round(const NP2DSCanvas::Rect& a, const NP2DSCanvas::Rect& b)
{
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
    return NP2DSCanvas::Rect{x0, y0, x1 - x0, y1 - y0};
}

} // namespace

bool NP2DSCanvas::WindowBoxes(const std::vector<NP2DSDamage::Box>& changed, std::vector<Rect>& boxes) const
{
    boxes.clear();
    for (const NP2DSDamage::Box& box : NP2DSDamage::Gather(changed, kMaxBoxes)) {
        Rect rect;
        if (!ToWindow(box, rect))
            return false;
        if (rect.width > 0)
            boxes.push_back(rect);
    }
    // The pixel's margin round each may make two meet: one box then, so
    // that no pixel is drawn in two passes.
    NP2DSDamage::UniteMeeting(boxes, Meet, [](Rect& a, const Rect& b) { a = Round(a, b); });
    float area = 0.0f;
    for (const Rect& r : boxes)
        area += static_cast<float>(r.width) * static_cast<float>(r.height);
    return area <= kWholeShare * static_cast<float>(m_iWidth) * static_cast<float>(m_iHeight);
}

void NP2DSCanvas::RedrawBoxes(NP2DSRenderStep& step, const std::vector<Rect>& boxes)
{
    NPRenderState& state = NPRenderState::Current();
    const bool clearHeld = state.GetDeferredClear() != 0;
    // Where each held primitive may light the window.
    std::vector<Rect> lit(m_current.size());
    std::vector<bool> drawn(m_current.size(), false);
    for (size_t i = 0; i < m_current.size(); ++i)
        if (!ToWindow(NP2DSDamage::BoxOf(m_current[i]), lit[i]))
            lit[i] = Rect{0, 0, m_iWidth, m_iHeight};
    step.BeginPasses();
    for (size_t b = 0; b < boxes.size(); ++b) {
        const Rect& box = boxes[b];
        for (size_t i = 0; i < m_current.size(); ++i)
            drawn[i] = lit[i].width > 0 && Meet(lit[i], box);
        Scissor(box);
        if (b > 0 && clearHeld)
            state.DeferClearAgain();
        step.RenderPass(drawn);
        NPRender::FinishClear();
    }
    step.EndPasses();
}

void NP2DSCanvas::EndFrame(NP2DSRenderStep& step)
{
    if (!m_bFrameOpen) {
        step.RenderImmediate();
        NPRender::FinishClear();
        m_bWindowKnown = false;
        return;
    }
    m_bFrameOpen = false;
    NPRenderState& state = NPRenderState::Current();
    // Anything drawn already this frame lies outside what the comparison
    // sees: such a frame is drawn whole, and so is the next.
    const bool drewBefore = state.GetDrawCount() != m_ulDrawsAtBegin;
    const NPMatrix4x4 view = CurrentView();
    bool whole = !m_bPreviousKnown || drewBefore || !step.GetZTest() || view != m_view;
    m_view = view;
    m_current.clear();
    step.CollectHeld(m_current);
    std::vector<Rect>& boxes = m_lastBoxes;
    boxes.clear();
    if (!whole) {
        std::vector<NP2DSDamage::Box> changed;
        whole = !NP2DSDamage::Changed(m_previous, m_current, kMaxChanged, changed) || !WindowBoxes(changed, boxes);
    }
    if (whole) {
        boxes.assign(1, Rect{0, 0, m_iWidth, m_iHeight});
        step.RenderImmediate();
        NPRender::FinishClear();
        ++m_stats.whole;
    } else {
        glEnable(GL_SCISSOR_TEST);
        if (boxes.size() > 1) {
            RedrawBoxes(step, boxes);
            ++m_stats.partial;
        } else if (boxes.size() == 1) {
            Scissor(boxes[0]);
            step.RenderImmediate();
            NPRender::FinishClear();
            ++m_stats.partial;
        } else {
            // A scissor box of nothing: the held clear clears nothing.
            glScissor(0, 0, 0, 0);
            step.Clear();
            NPRender::FinishClear();
            ++m_stats.unchanged;
        }
        glDisable(GL_SCISSOR_TEST);
    }
    m_lastRedrawn = Rect();
    for (const Rect& r : boxes)
        m_lastRedrawn = m_lastRedrawn.width > 0 ? Round(m_lastRedrawn, r) : r;
    m_previous.swap(m_current);
    m_bPreviousKnown = !drewBefore;
    if (m_bWindowKept) {
        m_bWindowKnown = true;
    } else {
        m_pClipControl(GL_LOWER_LEFT_EXT, GL_NEGATIVE_ONE_TO_ONE_EXT);
        state.SetRowsTopFirst(false);
        Present();
    }
    m_bShown = true;
    m_ulDrawsAtShown = state.GetDrawCount();
}

void NP2DSCanvas::Scissor(const Rect& box) const
{
    // The canvas's rows run top first; the window's, OpenGL's way.
    const int y = m_bWindowKept ? box.y : m_iHeight - box.y - box.height;
    glScissor(box.x, y, box.width, box.height);
}

void NP2DSCanvas::Present()
{
    glDisable(GL_SCISSOR_TEST);
    // The canvas's rows top first, as the window's: turned over in OpenGL's
    // terms, a straight copy in memory.
    glBindFramebuffer(kReadFramebuffer, m_uiFramebuffer);
    glBindFramebuffer(kDrawFramebuffer, 0);
    m_pBlit(0, 0, m_iWidth, m_iHeight, 0, m_iHeight, m_iWidth, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}
