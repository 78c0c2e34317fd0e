// The baseline of bench/game_perf.sh: the least a program costs that shows
// what the game shows, on the same display and GL stack. It opens the
// game's window (GLView, the same attributes and the same way of showing a
// frame) and, each 33 ms frame (the game's frame time), clears the
// rectangles a frame of the game showed and shows them as the game did:
// only those where the window keeps its frame, the whole frame where it is
// swapped. The rectangles come from the game's record (LUMORA_SHOWN_RECORD,
// a line a frame: its number, then left top right bottom for each
// rectangle), replayed line after line from the start again at its end; a
// record replaced (a new file renamed into place) is read anew. Without a
// record, each frame shows the whole window. It tells its frames the way
// the game's --probe does:
//
//   probe: first frame      after the first frame shown
//   probe: frames N         every 30 frames
//
// Usage: bench_bare_window WIDTH HEIGHT [RECORD]; it runs until killed. Not a
// benchmark on its own (the script drives it).

#include <SDL.h>
#include <SDL_opengles2.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "GLView.h"
#include "NPRect.h"

namespace {

constexpr int kBareFrameMs = 33;
constexpr long kBareFramesPerLine = 30;

// The rectangles of each frame of a record, frame after frame.
class Replay
{
public:
    explicit Replay(std::string path) : m_path(std::move(path)) {}

    // The next frame's rectangles; the whole window without a record.
    std::vector<NPRect> Next(int width, int height)
    {
        Reload();
        if (m_frames.empty())
            return {NPRect(0, 0, width, height)};
        m_next %= m_frames.size();
        return m_frames[m_next++];
    }

private:
    // Reads the record again when it is a new file.
    void Reload()
    {
        struct stat st{};
        if (m_path.empty() || stat(m_path.c_str(), &st) != 0 || (st.st_ino == m_inode && st.st_mtime == m_mtime))
            return;
        m_inode = st.st_ino;
        m_mtime = st.st_mtime;
        m_frames.clear();
        m_next = 0;
        std::ifstream in(m_path);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            long frame = 0;
            if (!(words >> frame))
                continue;
            std::vector<NPRect> rects;
            NPRect r;
            while (words >> r.left >> r.top >> r.right >> r.bottom)
                rects.push_back(r);
            m_frames.push_back(rects);
        }
    }

    std::string m_path;
    ino_t m_inode = 0;
    time_t m_mtime = 0;
    std::vector<std::vector<NPRect>> m_frames;
    size_t m_next = 0;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_bare_window WIDTH HEIGHT [RECORD]\n");
        return 2;
    }
    const int width = std::atoi(argv[1]);
    const int height = std::atoi(argv[2]);
    if (width <= 0 || height <= 0) {
        std::fprintf(stderr, "bench_bare_window: bad size %s x %s\n", argv[1], argv[2]);
        return 2;
    }
    Replay replay(argc > 3 ? argv[3] : "");
    if (SDL_Init(SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "bench_bare_window: SDL: %s\n", SDL_GetError());
        return 1;
    }
    int status = 0;
    {
        GLView view;
        if (!view.Create("Bare", width, height, false)) {
            std::fprintf(stderr, "bench_bare_window: window or GL context: %s\n", view.Error().c_str());
            SDL_Quit();
            return 1;
        }
        view.SetFramebuffer(width, height);
        bool running = true;
        long frame = 0;
        auto next = std::chrono::steady_clock::now();
        while (running) {
            SDL_Event event;
            while (SDL_PollEvent(&event)) {
                if (event.type == SDL_QUIT)
                    running = false;
                else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED)
                    view.Exposed();
            }
            // Each frame a colour of its own, so that every pixel shown
            // changed, in the rectangles the game's frame showed.
            const std::vector<NPRect> rects = replay.Next(width, height);
            const float shade = static_cast<float>(frame % 8) / 8.0f;
            glClearColor(0.1f + shade * 0.5f, 0.2f, 0.3f, 1.0f);
            glEnable(GL_SCISSOR_TEST);
            for (const NPRect& r : rects) {
                glScissor(r.left, height - r.bottom, r.Width(), r.Height());
                glClear(GL_COLOR_BUFFER_BIT);
            }
            glDisable(GL_SCISSOR_TEST);
            if (!view.PresentFramebuffer(rects)) {
                status = 1;
                break;
            }
            if (frame == 0)
                std::printf("probe: first frame\n");
            ++frame;
            if (frame % kBareFramesPerLine == 0)
                std::printf("probe: frames %ld\n", frame);
            std::fflush(stdout);
            // A frame come late (the process was stopped: the benchmark
            // takes turns with the game) is not made up by hurried ones.
            next = std::max(next + std::chrono::milliseconds(kBareFrameMs), std::chrono::steady_clock::now());
            std::this_thread::sleep_until(next);
        }
    }
    SDL_Quit();
    return status;
}
