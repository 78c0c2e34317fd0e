#pragma once

#include <SDL.h>
#include <string>
#include <vector>

#include "NPRect.h"

// The window and its OpenGL ES 2.0 context (RGBA8 colour, 16-bit depth).
// With a display, or under SDL's offscreen driver, it is an SDL window with
// an SDL GL context. Where SDL gives no GLES context and shows no window
// anyway (no display, or an offscreen driver without EGL), it falls back to
// a headless EGL pbuffer on Mesa's surfaceless platform: the same loop runs,
// nothing is shown. Where a display is given (DISPLAY, WAYLAND_DISPLAY or a
// video driver other than offscreen and dummy), no window or context is a
// failure: the game would run there unseen.
class GLView
{
public:
    GLView() = default;
    ~GLView();
    GLView(const GLView&) = delete;
    GLView& operator=(const GLView&) = delete;

    // false with the reason in Error() when no context could be made.
    bool Create(const char* title, int width, int height, bool forceHeadless);
    // Whether SDL is given a display to show windows on (SDL_VIDEODRIVER,
    // DISPLAY, WAYLAND_DISPLAY; none may be set): a video driver named other
    // than offscreen and dummy, or with none named, an X or Wayland display.
    static bool WindowsWanted(const char* driver, const char* display, const char* waylandDisplay);
    void Destroy();

    // Binds the default framebuffer and sets the viewport to (0, 0, w, h).
    void SetFramebuffer(int width, int height);
    // Shows the frame; false without a context. A window that keeps its
    // frame shows only the rectangles given (rows from the top, as the
    // window system counts them; what lies outside the window is left out):
    // those that changed since the last frame shown. A swapped one shows
    // the whole frame whatever they are.
    bool PresentFramebuffer(const std::vector<NPRect>& changed);
    // True when the window's framebuffer keeps its pixels from one frame to
    // the next: it is shown by copying it to the screen (GLX's
    // MESA_copy_sub_buffer), never swapped.
    bool KeepsFrame() const { return m_pCopySubBuffer != nullptr; }
    // The screen lost what the window showed (the window system asks for it
    // again): a window that keeps its frame shows it again at once.
    void Exposed();

    bool IsHeadless() const { return m_eglContext != nullptr; }
    SDL_Window* Window() const { return m_window; }
    // The window's size in the coordinates of its mouse events.
    void GetViewSize(int& width, int& height) const;
    const std::string& Error() const { return m_error; }

private:
    bool CreateSDL(const char* title, int width, int height);
    // "the display :N cannot be opened: REASON", from DISPLAY.
    static std::string DisplayError(const std::string& reason);
    bool CreateHeadless(int width, int height);
    // Finds GLX's copy of part of the back buffer to the screen, when SDL
    // made its context through GLX and the GLX there offers it.
    void FindCopySubBuffer();
    // Copies a rectangle (rows from the top) of the back buffer to the
    // screen, as much of it as lies in the window.
    void CopyRect(const NPRect& rect);

    SDL_Window* m_window = nullptr;
    SDL_GLContext m_sdlContext = nullptr;
    void* m_eglDisplay = nullptr;
    void* m_eglSurface = nullptr;
    void* m_eglContext = nullptr;
    // GLX: the library (held open while its entry point is used), the copy
    // of part of the back buffer, and the display and drawable it copies in.
    void* m_glxLibrary = nullptr;
    void (*m_pCopySubBuffer)(void*, unsigned long, int, int, int, int) = nullptr;
    void* m_glxDisplay = nullptr;
    unsigned long m_glxDrawable = 0;
    int m_width = 0;
    int m_height = 0;
    std::string m_error;
};
