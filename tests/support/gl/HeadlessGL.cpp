/*
 * Sets up an OpenGL ES 2.0 context without a window and reads back what was drawn. The constructor
 * goes from display to config, surface and context, and the first step that fails leaves its
 * reason in m_error with m_ok false. Handles are stored as soon as they are usable, so the
 * destructor can release a half-built object. Construction, drawing, reading and destruction
 * belong on one thread, because a context is current for a thread, not for the process.
 */
#include "HeadlessGL.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <initializer_list>

HeadlessGL::HeadlessGL(int width, int height, bool depthBuffer) : m_width(width), m_height(height)
{
    // This is an extension function, so it is looked up at run time; a null result leaves display
    // unset and ends in the error below.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay display = EGL_NO_DISPLAY;
    if (getPlatformDisplay)
        display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) {
        m_error = "no surfaceless EGL display";
        return;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        m_error = "eglInitialize failed";
        return;
    }
    // Stored once eglInitialize has succeeded, so that the destructor makes no EGL calls on an
    // uninitialised display.
    m_display = display;
    eglBindAPI(EGL_OPENGL_ES_API);

    // A 24-bit depth buffer when there is one, so that depth-ordered tests
    // do not depend on 16-bit rounding; 16 bits otherwise. Without one,
    // configs of the fewest depth bits come first.
    EGLConfig config = nullptr;
    EGLint count = 0;
    const std::initializer_list<EGLint> depths = depthBuffer ? std::initializer_list<EGLint>{24, 16}
                                                             : std::initializer_list<EGLint>{0};
    for (EGLint depth : depths) {
        const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE,
                                        EGL_OPENGL_ES2_BIT,
                                        EGL_SURFACE_TYPE,
                                        EGL_PBUFFER_BIT,
                                        EGL_RED_SIZE,
                                        8,
                                        EGL_GREEN_SIZE,
                                        8,
                                        EGL_BLUE_SIZE,
                                        8,
                                        EGL_ALPHA_SIZE,
                                        8,
                                        EGL_DEPTH_SIZE,
                                        depth,
                                        EGL_STENCIL_SIZE,
                                        depthBuffer ? 8 : 0,
                                        EGL_NONE};
        // The sizes asked for are minimums, and a successful call may still match nothing, hence
        // the check of count. With depthBuffer, a miss at 24 is followed by a try at 16.
        if (eglChooseConfig(display, configAttribs, &config, 1, &count) && count >= 1)
            break;
        count = 0;
    }
    if (count < 1) {
        m_error = depthBuffer ? "no RGBA8 + depth pbuffer config" : "no RGBA8 pbuffer config without depth";
        return;
    }
    const EGLint surfaceAttribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttribs);
    if (surface == EGL_NO_SURFACE) {
        m_error = "eglCreatePbufferSurface failed";
        return;
    }
    m_surface = surface;
    const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
    if (context == EGL_NO_CONTEXT) {
        m_error = "eglCreateContext failed";
        return;
    }
    m_context = context;
    if (!eglMakeCurrent(display, surface, surface, context)) {
        m_error = "eglMakeCurrent failed";
        return;
    }
    glViewport(0, 0, width, height);
    m_ok = true;
}

HeadlessGL::~HeadlessGL()
{
    if (!m_display)
        return;
    // The context is released first, because EGL puts off destroying a context or surface that is
    // still current.
    eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (m_context)
        eglDestroyContext(m_display, m_context);
    if (m_surface)
        eglDestroySurface(m_display, m_surface);
    // The display stays initialised for the rest of the process: terminating
    // it unloads Mesa's driver, and the leak checker then cannot tell the
    // driver's own allocations from ours.
}

std::vector<uint8_t> HeadlessGL::ReadPixels() const
{
    std::vector<uint8_t> pixels(static_cast<size_t>(m_width) * m_height * 4);
    // An alignment of 8 left by a test would pad the rows: a width of 63 gives 252 bytes, padded
    // to 256, and the read would run past the vector. The setting stays in force afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

uint32_t HeadlessGL::PixelFromTop(int x, int y) const
{
    uint8_t p[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // OpenGL counts rows from the bottom, so y 0 in a height of 64 is row 63. A read that fails
    // leaves the pixel at 0.
    glReadPixels(x, m_height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return RGBA(p[0], p[1], p[2], p[3]);
}

std::vector<uint32_t> HeadlessGL::PixelsFromTop() const
{
    const std::vector<uint8_t> rgba = ReadPixels();
    std::vector<uint32_t> out(static_cast<size_t>(m_width) * m_height);
    for (int y = 0; y < m_height; ++y) {
        // The rows are flipped here: with 64 by 64 pixels, y 0 starts at byte 63 * 64 * 4 = 16128.
        const uint8_t* p = rgba.data() + static_cast<size_t>(m_height - 1 - y) * m_width * 4;
        for (int x = 0; x < m_width; ++x, p += 4)
            out[static_cast<size_t>(y) * m_width + x] = RGBA(p[0], p[1], p[2], p[3]);
    }
    return out;
}
