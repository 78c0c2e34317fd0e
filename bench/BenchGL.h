#pragma once

#include <SDL.h>
#include <cstdio>

// A hidden window with a current OpenGL ES 2.0 context for the benchmarks
// that draw. Without a display it runs on SDL's offscreen driver (Mesa).
// SDL itself is started by the first window and stopped with the last.
class BenchGLWindow
{
public:
    BenchGLWindow(const char* title, int width, int height, int depthBits = 16)
    {
        if (!SDL_getenv("SDL_VIDEODRIVER"))
            SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
            return;
        }
        m_bStarted = true;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthBits);
        m_pWindow = SDL_CreateWindow(title, 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        m_context = m_pWindow ? SDL_GL_CreateContext(m_pWindow) : nullptr;
        if (!m_context) {
            std::fprintf(stderr, "window or GL context: %s\n", SDL_GetError());
            return;
        }
        MakeCurrent();
    }

    ~BenchGLWindow()
    {
        if (m_context)
            SDL_GL_DeleteContext(m_context);
        if (m_pWindow)
            SDL_DestroyWindow(m_pWindow);
        if (m_bStarted)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    BenchGLWindow(const BenchGLWindow&) = delete;
    BenchGLWindow& operator=(const BenchGLWindow&) = delete;

    bool IsReady() const { return m_context != nullptr; }
    void MakeCurrent() { SDL_GL_MakeCurrent(m_pWindow, m_context); }
    SDL_Window* GetWindow() const { return m_pWindow; }
    SDL_GLContext GetContext() const { return m_context; }

private:
    bool m_bStarted = false;
    SDL_Window* m_pWindow = nullptr;
    SDL_GLContext m_context = nullptr;
};
