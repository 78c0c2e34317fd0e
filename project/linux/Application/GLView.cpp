/*
 * Sets up the OpenGL ES 2.0 context the game draws into and brings finished frames to the screen.
 * Create tries an SDL window first, unless headless is forced, and may fall back to a surfaceless
 * EGL pbuffer. The handles that end up non-null then steer the rest: presenting tests the GLX copy
 * function, then the SDL context, then the EGL one. Destroy releases whichever of them exist and
 * leaves the last error text readable.
 */
#include "GLView.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <cstring>
#include <dlfcn.h>
#include <limits>

#include "Debug.h"
#include "NPRender.h"

namespace {

// GLX's name for the screen a context was made on (glXQueryContext).
constexpr int kGlxScreen = 0x800C;

} // namespace

GLView::~GLView()
{
    Destroy();
}

bool GLView::Create(const char* title, int width, int height, bool forceHeadless)
{
    m_width = width;
    m_height = height;
    if (forceHeadless)
        return CreateHeadless(width, height);
    // Where a display is given, a game drawing headless, or on a driver that
    // shows nothing (SDL falls back to its offscreen one when no other
    // opens), would run with nothing on screen: the failure is told instead.
    const bool wanted =
        WindowsWanted(SDL_getenv("SDL_VIDEODRIVER"), SDL_getenv("DISPLAY"), SDL_getenv("WAYLAND_DISPLAY"));
    if (CreateSDL(title, width, height)) {
        const char* driver = SDL_GetCurrentVideoDriver();
        // The driver SDL ended up with goes through the same rule as the environment, with no
        // displays passed so that its name alone decides. With DISPLAY ":0" and SDL on
        // "offscreen", wanted is true and this test false, so the context just made is torn down
        // and Create fails.
        if (!wanted || WindowsWanted(driver, nullptr, nullptr))
            return true;
        Destroy();
        m_error = DisplayError(std::string("SDL found none but its ") + (driver != nullptr ? driver : "") + " driver");
        return false;
    }
    // The reason is already in m_error, set by CreateSDL.
    if (wanted)
        return false;
    Debug::Trace("[Shell] no SDL GLES context (%s); using a headless EGL context", m_error.c_str());
    return CreateHeadless(width, height);
}

bool GLView::WindowsWanted(const char* driver, const char* display, const char* waylandDisplay)
{
    const auto given = [](const char* value) { return value != nullptr && value[0] != '\0'; };
    // A named driver settles the answer by itself: "dummy" gives false even with DISPLAY set. An
    // empty variable counts as unset.
    if (given(driver))
        return std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
    return given(display) || given(waylandDisplay);
}

std::string GLView::DisplayError(const std::string& reason)
{
    const char* display = SDL_getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0')
        return "no display can be opened: " + reason;
    return std::string("the display ") + display + " cannot be opened: " + reason;
}

bool GLView::CreateSDL(const char* title, int width, int height)
{
    // SDL counts subsystem initialisations, so one already running is not started a second time.
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        m_error = DisplayError(SDL_GetError());
        return false;
    }
    // These must be set before SDL_CreateWindow, because the window's pixel format is chosen from
    // them when it is made.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    // No depth buffer: the 2D batcher keeps the draw order without one, and
    // Mesa's software renderer draws 2D quads on a faster path into a
    // framebuffer that has none.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    m_window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!m_window) {
        m_error = SDL_GetError();
        return false;
    }
    m_sdlContext = SDL_GL_CreateContext(m_window);
    if (!m_sdlContext) {
        // The error text is taken before the window is destroyed, as a later SDL call may replace
        // it. Clearing m_window lets a headless fallback start with no window, which GetViewSize
        // would otherwise measure.
        m_error = SDL_GetError();
        Debug::Trace("Failed to create ES context");
        SDL_DestroyWindow(m_window);
        m_window = nullptr;
        return false;
    }
    SDL_GL_MakeCurrent(m_window, m_sdlContext);
    SDL_GL_SetSwapInterval(1); // the display link: one frame per refresh
    // Needs the context to be current already: the search compares GLX's current context with
    // m_sdlContext.
    FindCopySubBuffer();
    return true;
}

void GLView::FindCopySubBuffer()
{
    // Only a library SDL has loaded already: SDL may have made its context
    // through EGL, and then GLX has no current context, or is not loaded.
    void* library = dlopen("libGLX.so.0", RTLD_LAZY | RTLD_NOLOAD);
    // On success dlopen has taken a reference even with RTLD_NOLOAD, so from here on each way out
    // either closes the library or hands it to m_glxLibrary.
    if (!library)
        return;
    auto currentContext = reinterpret_cast<void* (*)()>(dlsym(library, "glXGetCurrentContext"));
    auto currentDisplay = reinterpret_cast<void* (*)()>(dlsym(library, "glXGetCurrentDisplay"));
    auto currentDrawable = reinterpret_cast<unsigned long (*)()>(dlsym(library, "glXGetCurrentDrawable"));
    auto queryContext = reinterpret_cast<int (*)(void*, void*, int, int*)>(dlsym(library, "glXQueryContext"));
    auto extensions = reinterpret_cast<const char* (*)(void*, int)>(dlsym(library, "glXQueryExtensionsString"));
    auto procAddress = reinterpret_cast<void* (*)(const unsigned char*)>(dlsym(library, "glXGetProcAddressARB"));
    int screen = -1;
    void* display = nullptr;
    // The order of the tests matters: every looked-up function is checked before the first is
    // called, and display is assigned before queryContext uses it. GLX's current context being
    // SDL's own shows that SDL went through GLX. The screen starts at -1, so a value of 0 or more
    // was written by the query.
    const bool ours = currentContext && currentDisplay && currentDrawable && queryContext && extensions &&
                      procAddress && currentContext() == m_sdlContext && (display = currentDisplay()) != nullptr &&
                      queryContext(display, m_sdlContext, kGlxScreen, &screen) == 0 && screen >= 0;
    // The extension string is asked first because glXGetProcAddressARB may return a non-null
    // pointer even for a function the driver does not support.
    void* copy = nullptr;
    if (ours && NPRender::ListsExtension(extensions(display, screen), "GLX_MESA_copy_sub_buffer"))
        copy = procAddress(reinterpret_cast<const unsigned char*>("glXCopySubBufferMESA"));
    if (!copy) {
        dlclose(library);
        return;
    }
    m_glxLibrary = library;
    m_glxDisplay = display;
    m_glxDrawable = currentDrawable();
    m_pCopySubBuffer = reinterpret_cast<void (*)(void*, unsigned long, int, int, int, int)>(copy);
}

// Each handle is stored in its member as soon as it is made, so a failure at a later step can
// return at once and leave the earlier ones for Destroy to release.
bool GLView::CreateHeadless(int width, int height)
{
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay display = EGL_NO_DISPLAY;
    if (getPlatformDisplay)
        display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
        m_error = "no surfaceless EGL display";
        return false;
    }
    // Stored after eglInitialize has succeeded, so Destroy terminates a display that was really
    // initialised.
    m_eglDisplay = display;
    eglBindAPI(EGL_OPENGL_ES_API);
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
                                    16,
                                    EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig also succeeds when nothing matches, hence the separate test of count.
    if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count < 1) {
        m_error = "no RGBA8 + depth EGL config";
        return false;
    }
    const EGLint surfaceAttribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttribs);
    if (surface == EGL_NO_SURFACE) {
        m_error = "eglCreatePbufferSurface failed";
        return false;
    }
    m_eglSurface = surface;
    const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
    if (context == EGL_NO_CONTEXT) {
        m_error = "eglCreateContext failed";
        Debug::Trace("Failed to create ES context");
        return false;
    }
    m_eglContext = context;
    if (!eglMakeCurrent(display, surface, surface, context)) {
        m_error = "eglMakeCurrent failed";
        return false;
    }
    return true;
}

void GLView::Destroy()
{
    m_pCopySubBuffer = nullptr;
    m_glxDisplay = nullptr;
    m_glxDrawable = 0;
    if (m_sdlContext) {
        SDL_GL_DeleteContext(m_sdlContext);
        m_sdlContext = nullptr;
    }
    if (m_window) {
        SDL_DestroyWindow(m_window);
        m_window = nullptr;
    }
    if (m_eglDisplay) {
        // EGL puts off destroying a context or surface that is still current, so both are released
        // from the thread first.
        eglMakeCurrent(m_eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (m_eglContext)
            eglDestroyContext(m_eglDisplay, m_eglContext);
        if (m_eglSurface)
            eglDestroySurface(m_eglDisplay, m_eglSurface);
        eglTerminate(m_eglDisplay);
        eglReleaseThread();
        m_eglDisplay = m_eglSurface = m_eglContext = nullptr;
    }
    // Closed last, once the context made through GLX is gone and the pointer into the library has
    // been cleared.
    if (m_glxLibrary) {
        dlclose(m_glxLibrary);
        m_glxLibrary = nullptr;
    }
}

void GLView::SetFramebuffer(int width, int height)
{
    if (!m_sdlContext && !m_eglContext)
        return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // An incomplete framebuffer is traced but not treated as fatal; the viewport is set either
    // way.
    if (status != GL_FRAMEBUFFER_COMPLETE)
        Debug::Trace("Failed to make complete framebuffer object %x", status);
    glViewport(0, 0, width, height);
}

void GLView::CopyRect(const NPRect& rect)
{
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(m_window, &width, &height);
    // Clipping comes before the flip, so the row arithmetic stays inside the window. In a drawable
    // 480 high, a rectangle with top 10 and bottom 30 is copied from y = 480 - 30 = 450 with
    // height 20.
    const NPRect shown = rect.GetIntersection(NPRect(0, 0, width, height));
    // GLX counts the back buffer's rows from the bottom.
    if (!shown.IsEmpty())
        m_pCopySubBuffer(m_glxDisplay, m_glxDrawable, shown.left, height - shown.bottom, shown.Width(),
                         shown.Height());
}

void GLView::Exposed()
{
    // The oversized rectangle is cut down to the whole drawable by CopyRect. A swapped window does
    // nothing here and shows its content at the next present.
    if (m_pCopySubBuffer)
        CopyRect(NPRect(0, 0, std::numeric_limits<int>::max(), std::numeric_limits<int>::max()));
}

bool GLView::PresentFramebuffer(const std::vector<NPRect>& changed)
{
    // Tested before the SDL context, which is set in this case too: a swap would leave the back
    // buffer's content undefined, and later frames rely on it. An empty list copies nothing and
    // still counts as shown.
    if (m_pCopySubBuffer) {
        // The back buffer is never swapped, so it holds the whole frame.
        for (const NPRect& rect : changed)
            CopyRect(rect);
        return true;
    }
    if (m_sdlContext) {
        SDL_GL_SwapWindow(m_window);
        return true;
    }
    if (m_eglContext) {
        // A pbuffer has nothing to show; finishing keeps the frame's work in
        // the frame, as a swap would.
        glFinish();
        return true;
    }
    return false;
}

void GLView::GetViewSize(int& width, int& height) const
{
    // Headless, the size asked of Create stands; with a window, its current size replaces it.
    width = m_width;
    height = m_height;
    if (m_window)
        SDL_GetWindowSize(m_window, &width, &height);
}
