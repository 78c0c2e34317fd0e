// Frame references per second handed to the batcher: drawing references
// that did not move (each replays the primitives it recorded) against
// drawing the same references moved every frame (each records again:
// corners, texture coordinates and colours computed anew). Each reference
// shows a frame of four images. Only the submission is timed: every frame
// ends with the batcher's Clear, not a flush, so the GPU takes no part.
// "ratio" is the replaying rate over the recording rate, each the median of
// several runs. Before timing, one frame recorded and the same frame
// replayed must hand the batcher the same primitives. --smoke: fewer
// references and short runs, same checks.

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "BenchFiles.h"
#include "BenchGL.h"
#include "BenchUtil.h"
#include "NP2DSFrameRef.h"
#include "NP2DSLib.h"
#include "NP2DSRenderStep.h"
#include "NPConfig.h"
#include "NPOwned.h"
#include "NPRender.h"

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 640;
constexpr int kImagesPerFrame = 4;

void WriteAssets(const std::string& root)
{
    WriteText(root + "tex.bmp", BenchBmp(16));
    std::string images;
    for (int i = 0; i < kImagesPerFrame; ++i)
        images +=
            "<Image ID=\"" + std::to_string(i) + "\" SrcX=\"" + std::to_string(i * 4) + "\" SrcW=\"4\" SrcH=\"16\"/>";
    WriteText(root + "img.xml", "<SCTexList SCTexIndex=\"0\"><SCTex Path=\"" + root +
                                    "\" File=\"tex.bmp\"/></SCTexList><ImageList>" + images + "</ImageList>");
    std::string refs;
    for (int i = 0; i < kImagesPerFrame; ++i)
        refs += "<ImageRef Resfile=\"1\" Imageid=\"" + std::to_string(i) + "\"><LocalTrans x=\"" +
                std::to_string(i * 5) + "\" y=\"0\" z=\"0\"/></ImageRef>";
    WriteText(root + "frames.xml",
              "<FrameList><Frame ID=\"0\"><ImageRefList>" + refs + "</ImageRefList></Frame></FrameList>");
    WriteText(root + "2DSResource.meta", "<Module><Meta Guid=\"1\" Path=\"" + root +
                                             "\" File=\"img.xml\"/></Module><Sprite><Meta Guid=\"2\" Path=\"" + root +
                                             "\" File=\"frames.xml\"/></Sprite>");
}

using Refs = std::vector<NPOwned<NP2DSFrameRef>>;

// References drawn per second over `seconds`; `move` shifts every reference
// each frame.
double Rate(Refs& refs, bool move, double seconds)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    long drawn = 0;
    int frame = 0;
    double elapsed = 0;
    while (elapsed < seconds) {
        for (auto& ref : refs) {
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

size_t VerticesOf(uint32_t kind)
{
    switch (kind) {
    case NP2DSRenderStep::kLine: return 2;
    case NP2DSRenderStep::kPoly: return 3;
    default: return 4;
    }
}

// What the batcher holds for the frame so far: primitive count, pack states
// and every vertex, folded into one value.
size_t Fingerprint(const NP2DSRenderStep& step)
{
    size_t h = step.GetDrawSequence();
    auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    auto pack = [&](const NP2DSRenderStep::Pack& p) {
        for (uint32_t v : {p.program, p.filter, p.srcABM, p.dstABM, p.texture, p.kind, uint32_t(p.elementCount)})
            mix(v);
        for (uint16_t e = 0; e < p.elementCount; ++e) {
            for (size_t i = 0; i < VerticesOf(p.kind); ++i) {
                const NP2DSRenderStep::Vertex& v = p.elements[e][i];
                for (float f : {v.x, v.y, v.z, v.u, v.v})
                    mix(std::hash<float>()(f));
                mix(uint32_t(v.r) << 24 | uint32_t(v.g) << 16 | uint32_t(v.b) << 8 | v.a);
            }
        }
    };
    for (int i = 0; i < step.GetNAPackCount(); ++i)
        pack(step.GetNAPack(i));
    for (int i = 0; i < step.GetHAPackCount(); ++i)
        pack(step.GetHAPack(i));
    return h;
}

// Submits one frame with every reference at `x` (moved there first when
// `move`) and returns its fingerprint and primitive count.
size_t Frame(Refs& refs, bool move, float x, int& primitives)
{
    for (auto& ref : refs) {
        if (move) {
            ref->WorldTrans.x = x;
            ref->SetWorldChanged();
        }
        ref->Render();
    }
    NP2DSRenderStep& step = *NP2DSRenderStep::sInstance;
    primitives = step.GetDrawSequence();
    const size_t print = Fingerprint(step);
    step.Clear();
    return print;
}

// A replayed frame must equal the frame recorded at the same place, every
// image must reach the batcher, and moving must change what is drawn.
bool ReplayMatchesRecording(Refs& refs)
{
    int recordedCount = 0, replayedCount = 0, movedCount = 0;
    const size_t recorded = Frame(refs, true, 0.0f, recordedCount);
    const size_t replayed = Frame(refs, false, 0.0f, replayedCount);
    const size_t moved = Frame(refs, true, 1.0f, movedCount);
    const int expected = static_cast<int>(refs.size()) * kImagesPerFrame;
    if (recordedCount != expected || replayedCount != expected || movedCount != expected) {
        std::fprintf(stderr, "primitives recorded %d, replayed %d, moved %d; expected %d\n", recordedCount,
                     replayedCount, movedCount, expected);
        return false;
    }
    if (recorded != replayed) {
        std::fprintf(stderr, "replaying gave other primitives than recording\n");
        return false;
    }
    if (moved == recorded) {
        std::fprintf(stderr, "moving the references did not change their primitives\n");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    bool smoke = false;
    int n = 2000;
    for (int i = 1; i < argc; ++i) {
        char* end = nullptr;
        const long value = std::strtol(argv[i], &end, 10);
        if (std::strcmp(argv[i], "--smoke") == 0) {
            smoke = true;
        } else if (end != argv[i] && *end == 0 && value > 0 && value <= 2000) {
            n = static_cast<int>(value);
        } else {
            // 2000 references of four images fill most of the batcher's
            // vertex array; more would flush early and time something else.
            std::fprintf(stderr, "usage: %s [--smoke] [references, 1 to 2000]\n", argv[0]);
            return 2;
        }
    }
    if (smoke)
        n = std::min(n, 200);
    // The median of an odd number of runs is one of the runs.
    const int runs = smoke ? 5 : 7;
    const double seconds = smoke ? 0.02 : 0.5; // per run and side

    BenchGLWindow window("sprite", kWidth, kHeight, 0);
    if (!window.IsReady())
        return 1;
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
    int status = 0;
    {
        Refs refs;
        for (int i = 0; i < n; ++i) {
            auto ref = NPMakeOwned<NP2DSFrameRef>(nullptr);
            ref->SetFrame(0, 0);
            ref->LocalTrans = NPVector3(static_cast<float>((i * 37) % (kWidth - 20)),
                                        static_cast<float>((i * 53) % (kHeight - 16)), 0);
            ref->SetLocalChanged();
            refs.push_back(std::move(ref));
        }
        Rate(refs, false, seconds); // warm up: first recordings, texture load
        if (!ReplayMatchesRecording(refs)) {
            status = 1;
        } else {
            std::vector<double> recording, replaying;
            for (int run = 0; run < runs; ++run) {
                recording.push_back(Rate(refs, true, seconds));
                replaying.push_back(Rate(refs, false, seconds));
            }
            const Spread rec = SpreadOf(recording), rep = SpreadOf(replaying);
            std::printf("references: %d (%d images each), median (min-max) of %d runs\n", n, kImagesPerFrame, runs);
            std::printf("recording: %.0f references/s (%.0f-%.0f)\n", rec.median, rec.min, rec.max);
            std::printf("replaying: %.0f references/s (%.0f-%.0f)\n", rep.median, rep.min, rep.max);
            std::printf("ratio: %.2f\n", rep.median / rec.median);
        }
    }
    NP2DSLib::ShutDown();
    NPRender::ShutDown();
    for (const char* name : {"tex.bmp", "img.xml", "frames.xml", "2DSResource.meta"})
        std::remove((root + name).c_str());
    rmdir(folder);
    return status;
}
