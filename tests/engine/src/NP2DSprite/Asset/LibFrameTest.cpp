#include "NP2DSLib.h"

#include <gtest/gtest.h>

#include <vector>

#include "HeadlessGL.h"
#include "NP2DSRenderStep.h"
#include "NPColor.h"
#include "NPRender.h"

namespace {

constexpr int kWidth = 48;
constexpr int kHeight = 32;

// A frame as the frame driver's hooks draw it: the sprite library's start,
// the held black, a quad, the library's end; the window's pixels then, rows
// from the top.
std::vector<uint32_t> DrawFrame(const HeadlessGL& gl, bool toWindow)
{
    NPRender::ResetState();
    NP2DSLib::BeginFrame(toWindow);
    NPRender::ClearBeforeFirstDraw(NPRender::kClearColor, NPColor::Black, 1.0f, 0);
    NP2DSRenderPool::Vertex v[4];
    const float xs[4] = {8, 24, 8, 24}, ys[4] = {4, 20, 20, 4};
    for (int i = 0; i < 4; ++i) {
        v[i] = NP2DSRenderPool::Vertex();
        v[i].x = xs[i];
        v[i].y = ys[i];
        v[i].r = 250;
        v[i].a = 255;
    }
    NP2DSRenderStep::sInstance->AddNARect(v, NP2DSRenderStep::kNoTexture, NP2DSRenderStep::kVtx, 0);
    NP2DSLib::EndFrame();
    return gl.PixelsFromTop();
}

// Whatever the canvas's mode, the sprite library's frame draws what the
// batcher holds over black and leaves nothing held; the window is told to
// show all of itself unless a kept window's frame changed nothing; the
// canvas lives with the library.
TEST(NP2DSLibFrame, EveryCanvasModeDrawsTheFrameAndTellsWhatToShow)
{
    HeadlessGL gl(kWidth, kHeight, false);
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    const struct
    {
        const char* what;
        NP2DSCanvas::Mode mode;
        bool toWindow;
        bool secondShownWhole; // else nothing shown for the same frame again
    } cases[] = {
        {"off", NP2DSCanvas::Mode::kOff, true, true},
        {"texture", NP2DSCanvas::Mode::kTexture, true, true},
        {"kept window", NP2DSCanvas::Mode::kKeptWindow, true, false},
        {"kept window, a frame for a pass of its own", NP2DSCanvas::Mode::kKeptWindow, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NPRender::Init();
        NPRender::SetResolutionW(kWidth);
        NPRender::SetResolutionH(kHeight);
        NP2DSLib::Init(c.mode);
        EXPECT_EQ(NP2DSLib::GetCanvas() != nullptr, c.mode != NP2DSCanvas::Mode::kOff);
        for (int frame = 0; frame < 2; ++frame) {
            SCOPED_TRACE(frame);
            const std::vector<uint32_t> pixels = DrawFrame(gl, c.toWindow);
            ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight));
            EXPECT_EQ(pixels[static_cast<size_t>(10 * kWidth + 12)], RGBA(250, 0, 0, 255));
            EXPECT_EQ(pixels[static_cast<size_t>(25 * kWidth + 40)], RGBA(0, 0, 0, 255));
            EXPECT_EQ(NP2DSRenderStep::sInstance->GetVertexCount(), 0u);
            const std::vector<NPRect> shown = NP2DSLib::WindowChanged();
            if (frame == 0 || c.secondShownWhole) {
                // The whole window (or more, where no frame told the
                // canvas its size: the window shows what lies in it).
                ASSERT_EQ(shown.size(), 1u);
                EXPECT_TRUE(shown[0].left <= 0 && shown[0].top <= 0 && shown[0].right >= kWidth &&
                            shown[0].bottom >= kHeight);
            } else {
                EXPECT_TRUE(shown.empty());
            }
        }
        NP2DSLib::ShutDown();
        EXPECT_EQ(NP2DSLib::GetCanvas(), nullptr);
        NPRender::ShutDown();
    }
}

} // namespace
