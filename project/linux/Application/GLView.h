#pragma once

#include <SDL.h>
#include <string>
#include <vector>

// The window and its OpenGL ES 2.0 context (RGBA8 colour, 16-bit depth).
// With a display, or under SDL's offscreen driver, it is an SDL window with
// an SDL GL context. Where SDL gives no GLES context (no display, or an
// offscreen driver without EGL), it falls back to a headless EGL pbuffer on
// Mesa's surfaceless platform: the same loop runs, nothing is shown.
class GLView
{
public:
    GLView() = default;
    ~GLView();
    GLView(const GLView&) = delete;
    GLView& operator=(const GLView&) = delete;

    // false with the reason in Error() when no context could be made.
    bool Create(const char* title, int width, int height, bool forceHeadless);
    void Destroy();

    // A rectangle of the window, OpenGL's way (from the bottom-left corner).
    struct Box
    {
        int x = 0, y = 0, width = 0, height = 0;
    };

    // Binds the default framebuffer and sets the viewport to (0, 0, w, h).
    void SetFramebuffer(int width, int height);
    // Shows the frame; false without a context. Given the boxes that
    // changed since the last frame shown, a window that keeps its frame
    // shows only those; without them, the whole frame.
    bool PresentFramebuffer(const std::vector<Box>* changed = nullptr);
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
    bool CreateHeadless(int width, int height);
    // Finds GLX's copy of part of the back buffer to the screen, when SDL
    // made its context through GLX and the GLX there offers it.
    void FindCopySubBuffer();
    void CopyBox(const Box& box);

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
