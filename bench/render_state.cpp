// OpenGL calls and frames per second of a GUI-like frame with the
// render-state cache (NPRenderState) and with it bypassed, headless on Mesa
// (SDL's offscreen video driver). The frame: 300 blended 24 x 24 sprites
// through the batcher, each with another of ten 32 x 32 textures than the
// one before (so each is a pack and a draw of its own), the blend mode
// switching between the ordinary blend and additive every 25 sprites. Each
// frame starts with NPRender::ResetState, as the application's frames do,
// and ends with glFinish inside the timing.
//
// The scene's minimum counts what this frame needs of OpenGL when nothing
// is known at its start and no call repeats a value already set: the clear
// values and the colour clear, one depth clear per batcher flush, the
// program, its three vertex arrays, blending on, culling and depth test
// off, one blend function per run of a mode, one texture unit selection and
// one bind per change of texture, and per draw the call itself and the
// three vertex pointers (the batcher draws from client memory at the pack's
// first vertex). Texture parameters and the matrix uniform live in the
// objects and are set once, in the warm-up.
//
// The bypassed path is the baseline; "ratio" is the median over the runs of
// cached fps / bypassed fps, the two measured in alternating slices.

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "BenchGL.h"
#include "BenchUtil.h"
#include "NP2DSRenderStep.h"
#include "NP2DSRenderUtil.h"
#include "NP2DSTextureCache.h"
#include "NPCommonTexture.h"
#include "NPGL.h"
#include "NPRender.h"
#include "NPRenderState.h"

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 320;
constexpr int kTextures = 10;
constexpr int kTextureSize = 32;
constexpr int kSprites = 300;
constexpr int kSpriteSize = 24;
constexpr int kBlendRun = 25; // sprites per blend mode before switching
constexpr int kRuns = 7;

NP2DSRenderUtil::ImageArea gAreas[kTextures];

std::vector<uint8_t> TexturePixels(int index)
{
    return BenchTexturePixels(kTextureSize, index, kTextures);
}

bool Additive(int sprite)
{
    return (sprite / kBlendRun) % 2 == 1;
}

void Frame()
{
    NPRender::ResetState();
    NPRender::Clear(NPRender::kClearColor, NPColor::Black, 1.0f, 0);
    NPMatrix4x4 m = NPMatrix4x4::Identity;
    for (int i = 0; i < kSprites; ++i) {
        m.m[12] = static_cast<float>((i * 37) % (kWidth - kSpriteSize));
        m.m[13] = static_cast<float>((i * 53) % (kHeight - kSpriteSize));
        // Blend codes: 0/0 the ordinary blend, 1/1 one and one (additive).
        const uint32_t code = Additive(i) ? 1 : 0;
        NP2DSRenderUtil::DrawImage(gAreas[i % kTextures], m, NPColor(1.0f, 1.0f, 1.0f, 1.0f),
                                   NP2DSRenderStep::kModulate, 1, code, code);
    }
    NP2DSRenderStep::sInstance->RenderImmediate();
    glFinish();
}

uint64_t SceneMinimum(uint32_t flushes)
{
    uint64_t calls = 3 + 1; // clear colour, depth and stencil values; the colour clear
    calls += flushes;       // a depth clear per flush
    calls += 1 + 3;         // program, vertex arrays
    calls += 3;             // blending on, culling off, depth test off
    calls += 1 + 1;         // unit 0 selected once; first blend function
    for (int i = 0; i < kSprites; ++i) {
        if (i > 0 && Additive(i) != Additive(i - 1))
            ++calls;    // blend function
        ++calls;        // texture bind (every sprite changes texture)
        calls += 3 + 1; // vertex pointers, draw
    }
    return calls;
}

std::vector<uint8_t> ReadFrame()
{
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Frames per second of `seconds` of frames.
double Fps(double seconds)
{
    const auto start = std::chrono::steady_clock::now();
    double elapsed = 0;
    int frames = 0;
    do {
        Frame();
        ++frames;
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    } while (elapsed < seconds);
    return frames / elapsed;
}

} // namespace

int main(int argc, char** argv)
{
    const bool smoke = SmokeRun(argc, argv);
    BenchGLWindow window("render_state", kWidth, kHeight);
    if (!window.IsReady())
        return 1;
    glViewport(0, 0, kWidth, kHeight);

    NPRender::Init();
    NPRender::SetResolutionW(kWidth);
    NPRender::SetResolutionH(kHeight);
    NP2DSRenderUtil::Init();
    NP2DSRenderStep::Init();
    NP2DSTextureCache::Init();
    int status = 0;
    if (!NP2DSRenderStep::sInstance->IsReady()) {
        std::fprintf(stderr, "batcher: %s\n", NP2DSRenderStep::sInstance->GetError().c_str());
        status = 1;
    }
    for (int t = 0; t < kTextures && status == 0; ++t) {
        const uint32_t slot =
            NP2DSTextureCache::sInstance->GetCommonTextureID(kTextureSize, kTextureSize, NPPixelFormat::kRGBA8888);
        auto* texture = static_cast<NPCommonTexture*>(NP2DSTextureCache::sInstance->GetTexture(slot));
        texture->Upload(NPRect(0, 0, kTextureSize, kTextureSize), TexturePixels(t).data());
        gAreas[t].srcX = 4;
        gAreas[t].srcY = 4;
        gAreas[t].srcW = kSpriteSize;
        gAreas[t].srcH = kSpriteSize;
        gAreas[t].textureId = slot;
        gAreas[t].alphaBlend = true;
    }

    NPRenderState& state = NPRenderState::Current();
    uint64_t callsCached = 0, callsBypassed = 0;
    uint32_t flushes = 0;
    if (status == 0) {
        // Warm-up and the pixel check: both paths must draw the same frame.
        state.SetBypass(true);
        Frame();
        state.ClearCallCount();
        Frame();
        callsBypassed = state.GetCallCount();
        const std::vector<uint8_t> bypassed = ReadFrame();
        state.SetBypass(false);
        Frame();
        const uint32_t flushesBefore = NP2DSRenderStep::sInstance->GetEarlyFlushCount();
        state.ClearCallCount();
        Frame();
        callsCached = state.GetCallCount();
        flushes = NP2DSRenderStep::sInstance->GetEarlyFlushCount() - flushesBefore + 1;
        const std::vector<uint8_t> cached = ReadFrame();
        size_t differing = 0;
        for (size_t i = 0; i < cached.size(); ++i)
            differing += cached[i] != bypassed[i];
        if (differing != 0) {
            std::fprintf(stderr, "pixel check: %zu bytes differ between the cached and bypassed frames\n", differing);
            status = 1;
        } else {
            std::printf("pixel check: cached and bypassed frames identical (%d x %d)\n", kWidth, kHeight);
        }
    }

    if (status == 0) {
        const int runs = smoke ? 1 : kRuns;
        const double slice = smoke ? 0.05 : 0.5;
        std::vector<double> cachedFps, bypassedFps, ratios;
        for (int run = 0; run < runs; ++run) {
            state.SetBypass(false);
            const double c = Fps(slice);
            state.SetBypass(true);
            const double b = Fps(slice);
            cachedFps.push_back(c);
            bypassedFps.push_back(b);
            ratios.push_back(c / b);
        }
        state.SetBypass(false);
        std::printf("draws per frame: %d sprites, %d textures, 2 blend modes, %u batcher flushes\n", kSprites,
                    kTextures, flushes);
        std::printf("GL calls per frame, cached: %llu\n", static_cast<unsigned long long>(callsCached));
        std::printf("GL calls per frame, bypassed: %llu\n", static_cast<unsigned long long>(callsBypassed));
        std::printf("GL calls per frame, scene minimum: %llu\n",
                    static_cast<unsigned long long>(SceneMinimum(flushes)));
        std::printf("fps cached (median of %d): %.1f\n", runs, Median(cachedFps));
        std::printf("fps bypassed (median of %d): %.1f\n", runs, Median(bypassedFps));
        std::printf("ratio: %.2f\n", Median(ratios));
    }

    NP2DSTextureCache::ShutDown();
    NP2DSRenderStep::ShutDown();
    NP2DSRenderUtil::ShutDown();
    NPRender::ShutDown();
    return status;
}
