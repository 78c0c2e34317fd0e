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

#include <cstdint>
#include <vector>

// RGBA pixels of a `size` × `size` test texture: red and green ramps across
// it, blue telling texture `index` of `count` apart, and a checker of
// opaque and part-transparent cells so blending shows.
inline std::vector<uint8_t> BenchTexturePixels(int size, int index, int count)
{
    std::vector<uint8_t> px(static_cast<size_t>(size) * size * 4);
    const int cell = size / 8 > 0 ? size / 8 : 1;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            uint8_t* p = &px[static_cast<size_t>((y * size + x) * 4)];
            p[0] = static_cast<uint8_t>(x * 256 / size);
            p[1] = static_cast<uint8_t>(y * 256 / size);
            p[2] = static_cast<uint8_t>(255 * index / (count > 1 ? count - 1 : 1));
            p[3] = static_cast<uint8_t>(((x / cell + y / cell) % 2) ? 255 : 144);
        }
    return px;
}
