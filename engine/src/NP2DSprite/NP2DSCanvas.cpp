#include "NP2DSCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Debug.h"
#include "NP2DSRenderStep.h"
#include "NPCamera.h"
#include "NPGL.h"
#include "NPRender.h"
#include "NPRenderState.h"

namespace {

// The canvas copied to the window: each pixel centre samples its own texel
// (nearest filtering, a texture of the viewport's size), so the window gets
// the canvas's bytes.
const char* const kPresentVS = "attribute vec2 position;\n"
                               "attribute vec2 texcoord;\n"
                               "varying highp vec2 t;\n"
                               "void main()\n"
                               "{\n"
                               "    gl_Position = vec4(position, 0.0, 1.0);\n"
                               "    t = texcoord;\n"
                               "}\n";
const char* const kPresentPS = "precision mediump float;\n"
                               "varying highp vec2 t;\n"
                               "uniform sampler2D canvas;\n"
                               "void main() { gl_FragColor = texture2D(canvas, t); }\n";
constexpr GLuint kPositionLocation = 0;
constexpr GLuint kTexcoordLocation = 1;

GLuint CompileShader(GLenum type, const char* text)
{
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

bool HasExtension(const char* name)
{
    const auto* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!all)
        return false;
    const size_t length = std::strlen(name);
    for (const char* at = std::strstr(all, name); at; at = std::strstr(at + 1, name))
        if ((at == all || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0'))
            return true;
    return false;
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
        if (m_uiProgram != 0) {
            glDeleteProgram(m_uiProgram);
            NPRenderState::Current().ProgramDeleted(m_uiProgram);
        }
    }
    m_uiFramebuffer = m_uiTexture = m_uiDepth = m_uiProgram = 0;
    m_iWidth = m_iHeight = 0;
    m_bPreviousKnown = false;
}

bool NP2DSCanvas::MakePresentProgram()
{
    const GLuint vs = CompileShader(GL_VERTEX_SHADER, kPresentVS);
    const GLuint ps = CompileShader(GL_FRAGMENT_SHADER, kPresentPS);
    if (vs == 0 || ps == 0) {
        glDeleteShader(vs);
        glDeleteShader(ps);
        return false;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, ps);
    glBindAttribLocation(program, kPositionLocation, "position");
    glBindAttribLocation(program, kTexcoordLocation, "texcoord");
    glLinkProgram(program);
    glDeleteShader(vs); // freed with the program
    glDeleteShader(ps);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        glDeleteProgram(program);
        return false;
    }
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "canvas"), 0);
    m_uiProgram = program;
    return true;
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

    if (m_uiProgram == 0 && !MakePresentProgram())
        return false;
    const GLenum format = alphaBits > 0 ? GL_RGBA : GL_RGB;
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

bool NP2DSCanvas::BeginFrame()
{
    m_bFrameOpen = false;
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
        return false;
    }
    if (m_uiFramebuffer == 0 || viewport[2] != m_iWidth || viewport[3] != m_iHeight) {
        Release(true);
        if (!Make(viewport[2], viewport[3])) {
            m_bBroken = true;
            return false;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, m_uiFramebuffer);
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

void NP2DSCanvas::EndFrame(NP2DSRenderStep& step)
{
    if (!m_bFrameOpen) {
        step.RenderImmediate();
        NPRender::FinishClear();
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
    Rect redraw{0, 0, m_iWidth, m_iHeight};
    if (!whole) {
        NP2DSDamage::Box box;
        whole = !NP2DSDamage::Changed(m_previous, m_current, kMaxChanged, box);
        if (!whole && box.empty)
            redraw = Rect();
        else if (!whole)
            whole = !ToWindow(box, redraw) ||
                    static_cast<float>(redraw.width) * static_cast<float>(redraw.height) >
                        kWholeShare * static_cast<float>(m_iWidth) * static_cast<float>(m_iHeight);
    }
    if (whole) {
        redraw = Rect{0, 0, m_iWidth, m_iHeight};
        step.RenderImmediate();
        NPRender::FinishClear();
        ++m_stats.whole;
    } else {
        glEnable(GL_SCISSOR_TEST);
        glScissor(redraw.x, redraw.y, redraw.width, redraw.height);
        if (redraw.width > 0) {
            step.RenderImmediate();
            ++m_stats.partial;
        } else {
            step.Clear();
            ++m_stats.unchanged;
        }
        // Scissored too: an empty box clears nothing.
        NPRender::FinishClear();
        glDisable(GL_SCISSOR_TEST);
    }
    m_lastRedrawn = redraw;
    m_previous.swap(m_current);
    m_bPreviousKnown = !drewBefore;
    Present();
}

void NP2DSCanvas::Present()
{
    static const float kQuad[16] = {
        // x, y, u, v: a strip over the whole viewport
        -1.0f, -1.0f, 0.0f, 0.0f, 1.0f, -1.0f, 1.0f, 0.0f, -1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
    };
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glUseProgram(m_uiProgram);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_uiTexture);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    for (GLuint location = 0; location < static_cast<GLuint>(NPRenderState::kAttribCount); ++location)
        glDisableVertexAttribArray(location);
    glEnableVertexAttribArray(kPositionLocation);
    glEnableVertexAttribArray(kTexcoordLocation);
    glVertexAttribPointer(kPositionLocation, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), kQuad);
    glVertexAttribPointer(kTexcoordLocation, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), kQuad + 2);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(kPositionLocation);
    glDisableVertexAttribArray(kTexcoordLocation);
    // Everything above went behind the render-state cache's back.
    NPRenderState::Current().Reset();
}
