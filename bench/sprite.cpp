// Frame references per second handed to the batcher: drawing references
// that did not move (each replays the primitives it recorded) against
// drawing the same references moved every frame (each records again:
// corners, texture coordinates and colours computed anew). Each reference
// shows a frame of four images. Only the submission is timed: every frame
// ends with the batcher's Clear, not a flush, so the GPU takes no part.
// "ratio" is the replaying rate over the recording rate.

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "NP2DSFrameRef.h"
#include "NP2DSLib.h"
#include "NP2DSRenderStep.h"
#include "NPConfig.h"
#include "NPRender.h"

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 640;
constexpr double kSeconds = 1.0; // per side

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A 16 x 16 24-bit BMP of one colour.
std::string Bmp()
{
    std::string file(54 + 16 * 16 * 3, '\0');
    auto put = [&](size_t at, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            file[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put(2, static_cast<uint32_t>(file.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, 16, 4);
    put(22, 16, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    for (size_t i = 54; i < file.size(); ++i)
        file[i] = static_cast<char>(0x80);
    return file;
}

void WriteAssets(const std::string& root)
{
    WriteText(root + "tex.bmp", Bmp());
    std::string images;
    for (int i = 0; i < 4; ++i)
        images +=
            "<Image ID=\"" + std::to_string(i) + "\" SrcX=\"" + std::to_string(i * 4) + "\" SrcW=\"4\" SrcH=\"16\"/>";
    WriteText(root + "img.xml", "<SCTexList SCTexIndex=\"0\"><SCTex Path=\"" + root +
                                    "\" File=\"tex.bmp\"/></SCTexList><ImageList>" + images + "</ImageList>");
    std::string refs;
    for (int i = 0; i < 4; ++i)
        refs += "<ImageRef Resfile=\"1\" Imageid=\"" + std::to_string(i) + "\"><LocalTrans x=\"" +
                std::to_string(i * 5) + "\" y=\"0\" z=\"0\"/></ImageRef>";
    WriteText(root + "frames.xml",
              "<FrameList><Frame ID=\"0\"><ImageRefList>" + refs + "</ImageRefList></Frame></FrameList>");
    WriteText(root + "2DSResource.meta", "<Module><Meta Guid=\"1\" Path=\"" + root +
                                             "\" File=\"img.xml\"/></Module><Sprite><Meta Guid=\"2\" Path=\"" + root +
                                             "\" File=\"frames.xml\"/></Sprite>");
}

// References drawn per second; `move` shifts every reference each frame.
double Rate(std::vector<NP2DSFrameRef*>& refs, bool move)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    long drawn = 0;
    int frame = 0;
    double elapsed = 0;
    while (elapsed < kSeconds) {
        for (NP2DSFrameRef* ref : refs) {
            if (move) {
                ref->WorldTrans.x = static_cast<float>(frame % 2);
                ref->SetWorldChanged();
            }
            ref->Render();
        }
        NP2DSRenderStep::sInstance->Clear();
        drawn += static_cast<long>(refs.size());
        ++frame;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    }
    return static_cast<double>(drawn) / elapsed;
}

} // namespace

int main(int argc, char** argv)
{
    const int n = argc > 1 ? std::atoi(argv[1]) : 2000;
    if (!SDL_getenv("SDL_VIDEODRIVER"))
        SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_Window* window = SDL_CreateWindow("sprite", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "window or GL context: %s\n", SDL_GetError());
        return 1;
    }
    char folder[] = "/tmp/lumora-sprite-bench-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    const std::string root = std::string(folder) + "/";
    WriteAssets(root);

    NPRender::Init();
    NPRender::SetResolutionW(kWidth);
    NPRender::SetResolutionH(kHeight);
    NPConfig::m2DSResourceMeta = root;
    NP2DSLib::Init();
    std::vector<NP2DSFrameRef*> refs;
    for (int i = 0; i < n; ++i) {
        auto* ref = new NP2DSFrameRef(nullptr);
        ref->SetFrame(0, 0);
        ref->LocalTrans =
            NPVector3(static_cast<float>((i * 37) % (kWidth - 20)), static_cast<float>((i * 53) % (kHeight - 16)), 0);
        ref->SetLocalChanged();
        refs.push_back(ref);
    }
    Rate(refs, false); // warm up: first recordings, texture load
    for (NP2DSFrameRef* ref : refs)
        ref->Render();
    const int primitives = NP2DSRenderStep::sInstance->GetDrawSequence();
    NP2DSRenderStep::sInstance->Clear();
    const double recording = Rate(refs, true);
    const double replaying = Rate(refs, false);
    std::printf("references: %d (4 images each), primitives per frame: %d\n", n, primitives);
    std::printf("recording: %.0f references/s\n", recording);
    std::printf("replaying: %.0f references/s\n", replaying);
    std::printf("ratio: %.2f\n", replaying / recording);

    for (NP2DSFrameRef* ref : refs)
        NPObjectRef::DeleteThis(ref);
    NP2DSLib::ShutDown();
    NPRender::ShutDown();
    for (const char* name : {"tex.bmp", "img.xml", "frames.xml", "2DSResource.meta"})
        std::remove((root + name).c_str());
    rmdir(folder);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
