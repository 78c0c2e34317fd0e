#pragma once

#include <SDL.h>
#include <string>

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

    // Binds the default framebuffer and sets the viewport to (0, 0, w, h).
    void SetFramebuffer(int width, int height);
    // Shows the frame; false without a context.
    bool PresentFramebuffer();

    bool IsHeadless() const { return m_eglContext != nullptr; }
    SDL_Window* Window() const { return m_window; }
    // The window's size in the coordinates of its mouse events.
    void GetViewSize(int& width, int& height) const;
    const std::string& Error() const { return m_error; }

private:
    bool CreateSDL(const char* title, int width, int height);
    bool CreateHeadless(int width, int height);

    SDL_Window* m_window = nullptr;
    SDL_GLContext m_sdlContext = nullptr;
    void* m_eglDisplay = nullptr;
    void* m_eglSurface = nullptr;
    void* m_eglContext = nullptr;
    int m_width = 0;
    int m_height = 0;
    std::string m_error;
};
