// Frames per second of the GUI desktop's Update and Render over a window of
// 50 panels holding 9 pictures each (500 controls), every one with a
// nine-slice back frame: with the cached sprite pools (each control records
// once and replays) against the same with RedrawRecur before every frame
// (every control records anew). Only Update and Render are timed, in the
// thread's processor time, the two sides taking turns: every frame ends
// with the batcher's Clear, not a flush, so the GPU takes no part. "ratio"
// is the cached rate over the redrawing rate, the median over the turns.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "BenchFiles.h"
#include "BenchGL.h"
#include "BenchUtil.h"
#include "NP2DSLib.h"
#include "NP2DSRenderStep.h"
#include "NPConfig.h"
#include "NPGUIClassTable.h"
#include "NPGUIDesktop.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "NPGUIWindow.h"
#include "NPRender.h"

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 640;
constexpr int kPanels = 50;
constexpr int kPictures = 9; // per panel
double g_seconds = 0.2;      // processor seconds per side and turn; shorter in a smoke run

void Place(NPGUIControl& c, float x, float y, float w, float h)
{
    c.m_bAcceptPTLS = true;
    c.m_bAcceptSZLS = true;
    c.m_RenderPT = NPGUIUnitVec2::ToUnit(true, NPVector2(x, y));
    c.m_RenderSZ = NPGUIUnitVec2::ToUnit(true, NPVector2(w, h));
    c.SetBackFrame(NPGUIFrameRef(0, 0));
}

// A window of kPanels panels in a 10 x 5 grid, each with a 3 x 3 grid of
// pictures.
void BuildWindow(NPGUIDesktop& desktop)
{
    NPGUIControl* w = desktop.AddChild(NPMakeOwned<NPGUIWindow>(), true);
    Place(*w, 0, 0, kWidth, kHeight);
    for (int p = 0; p < kPanels; ++p) {
        NPGUIControl* panel = w->AddChild(NPGUIPanel::NewControl(), true);
        Place(*panel, static_cast<float>(p % 10 * 96), static_cast<float>(p / 10 * 128), 92, 120);
        for (int i = 0; i < kPictures; ++i) {
            NPGUIControl* pic = panel->AddChild(NPGUIPicture::NewControl(), true);
            Place(*pic, static_cast<float>(4 + i % 3 * 29), static_cast<float>(4 + i / 3 * 38), 26, 34);
        }
    }
}

struct Result
{
    double fps = 0;
    int primitives = 0; // per frame, as the batcher counted them
};

Result Rate(NPGUIDesktop& desktop, bool redraw)
{
    NP2DSRenderStep& step = *NP2DSRenderStep::sInstance;
    Result r;
    const double start = ThreadSeconds();
    long frames = 0;
    double elapsed = 0;
    while (elapsed < g_seconds) {
        if (redraw)
            desktop.RedrawRecur();
        desktop.Update(1.0f / 30.0f);
        desktop.Render();
        r.primitives = step.GetDrawSequence();
        step.Clear();
        ++frames;
        elapsed = ThreadSeconds() - start;
    }
    r.fps = static_cast<double>(frames) / elapsed;
    return r;
}

} // namespace

// --smoke: short runs with the same frame check.
int main(int argc, char** argv)
{
    const bool smoke = SmokeRun(argc, argv);
    const int runs = smoke ? 2 : 25;
    if (smoke)
        g_seconds = 0.05;
    BenchGLWindow window("gui", kWidth, kHeight, 0);
    if (!window.IsReady())
        return 1;
    char folder[] = "/tmp/lumora-gui-bench-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    const std::string root = std::string(folder) + "/";
    WriteNineSliceFrameAssets(root);

    NPRender::Init();
    NPRender::SetResolutionW(kWidth);
    NPRender::SetResolutionH(kHeight);
    NPConfig::m2DSResourceMeta = root;
    NPConfig::mGUIDesktop = NPVector2(kWidth, kHeight);
    NPConfig::mOriDesktop = NPVector2(kWidth, kHeight);
    NP2DSLib::Init();
    NPGUIClassTable::RegisterFactories();
    NPGUIDesktop::Init();
    NPGUIDesktop& desktop = *NPGUIDesktop::sInstance;
    BuildWindow(desktop);

    Rate(desktop, false); // warm up: first recordings, texture load
    Result cached, redrawn;
    std::vector<double> cachedFps, redrawnFps, ratios;
    for (int run = 0; run < runs; ++run) {
        // The side that goes first alternates.
        if (run % 2 == 0) {
            cached = Rate(desktop, false);
            redrawn = Rate(desktop, true);
        } else {
            redrawn = Rate(desktop, true);
            cached = Rate(desktop, false);
        }
        cachedFps.push_back(cached.fps);
        redrawnFps.push_back(redrawn.fps);
        ratios.push_back(cached.fps / redrawn.fps);
    }
    int status = 0;
    // Both paths must hand the batcher the same frame: every control's
    // nine slices, and the same count either way.
    const int expected = (1 + kPanels + kPanels * kPictures) * 9;
    if (cached.primitives != redrawn.primitives || cached.primitives != expected) {
        std::fprintf(stderr, "wrong frame: %d primitives cached, %d redrawn, %d expected\n", cached.primitives,
                     redrawn.primitives, expected);
        status = 1;
    }
    std::printf("controls: %d (nine-slice back frames), primitives per frame: %d\n", 1 + kPanels + kPanels * kPictures,
                cached.primitives);
    std::printf("cached pools: %.0f frames/s (median of %d turns)\n", Median(cachedFps), runs);
    std::printf("redraw every frame: %.0f frames/s (median of %d turns)\n", Median(redrawnFps), runs);
    std::printf("ratio: %.2f\n", Median(ratios));

    NPGUIDesktop::ShutDown();
    NPGUIControl::ClearControlFactories();
    NP2DSLib::ShutDown();
    NPRender::ShutDown();
    for (const char* name : {"tex.bmp", "img.xml", "frames.xml", "2DSResource.meta"})
        std::remove((root + name).c_str());
    rmdir(folder);
    return status;
}
