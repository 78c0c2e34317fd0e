// The baseline of bench/game_perf.sh: the least a program that shows a
// window of the game's size costs on the same display and GL stack. It
// opens an SDL2 window with an OpenGL ES 2.0 context made with the game's
// attributes, clears it and swaps once per 33 ms frame (the game's frame
// time), and tells its frames the way the game's --probe does:
//
//   probe: first frame      after the first swap
//   probe: frames N         every 30 frames
//
// Usage: bench_bare_window WIDTH HEIGHT [FRAMES]; it runs until killed, or
// for FRAMES frames. Not a benchmark on its own (the script drives it).

#include <SDL.h>
#include <SDL_opengles2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

constexpr int kBareFrameMs = 33;
constexpr long kBareFramesPerLine = 30;

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_bare_window WIDTH HEIGHT [FRAMES]\n");
        return 2;
    }
    const int width = std::atoi(argv[1]);
    const int height = std::atoi(argv[2]);
    const long limit = argc > 3 ? std::atol(argv[3]) : -1;
    if (width <= 0 || height <= 0) {
        std::fprintf(stderr, "bench_bare_window: bad size %s x %s\n", argv[1], argv[2]);
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bench_bare_window: SDL: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    // The game draws in painter's order without a depth buffer.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("Bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "bench_bare_window: window or GL context: %s\n", SDL_GetError());
        if (window)
            SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    SDL_GL_MakeCurrent(window, context);
    SDL_GL_SetSwapInterval(1);

    bool running = true;
    long frame = 0;
    auto next = std::chrono::steady_clock::now();
    while (running && (limit < 0 || frame < limit)) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT)
                running = false;
        glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
        if (frame == 0)
            std::printf("probe: first frame\n");
        ++frame;
        if (frame % kBareFramesPerLine == 0)
            std::printf("probe: frames %ld\n", frame);
        std::fflush(stdout);
        // A frame come late (the process was stopped: the benchmark takes
        // turns with the game) is not made up by hurried ones.
        next = std::max(next + std::chrono::milliseconds(kBareFrameMs), std::chrono::steady_clock::now());
        std::this_thread::sleep_until(next);
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
