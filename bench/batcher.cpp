// Sprites per second through the engine's batcher against SDL2's own
// OpenGL ES 2.0 renderer, headless on Mesa (SDL's offscreen video driver),
// at 1,000, 10,000 and 50,000 sprites per frame. Both draw the same N
// textured, tinted, alpha-blended 32 x 32 sprites from four 64 x 64
// textures, in runs of 64 sprites per texture, and each frame ends with
// glFinish inside the timing.
//
// Before timing, each count's frame is compared pixel by pixel with SDL's.
// Only red, green and blue are compared: SDL blends alpha with ONE,
// ONE_MINUS_SRC_ALPHA while the batcher uses one function for all four
// channels, so the framebuffer's alpha differs by design and is never
// shown. The colour channels may differ by at most 2 (of 255): the tint
// reaches the two shaders in two ways (SDL's normalised bytes, the
// batcher's bytes divided by 255 in its shader), so a product may round to
// a neighbouring byte, and a blend does not let such an error grow: each
// layer keeps (1 - alpha) of the one below, alpha >= 160/255 here.
// A larger difference anywhere fails the run (exit status 1).
//
// Per count, the two sides run in alternating short slices; a run's ratio
// is batcher over SDL, and the count's ratio the median of the runs. The
// final "ratio" line is the 10,000-sprite count's.

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "BenchGL.h"
#include "BenchUtil.h"
#include "NP2DSRenderStep.h"
#include "NP2DSRenderUtil.h"
#include "NP2DSTextureCache.h"
#include "NPCommonTexture.h"
#include "NPGL.h"
#include "NPRender.h"

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 640;
constexpr int kTextures = 4;
constexpr int kTextureSize = 64;
constexpr int kSpriteSize = 32;
constexpr int kRun = 64;       // sprites per texture before switching
constexpr double kSlice = 0.2; // seconds per measuring slice
constexpr int kRounds = 7;     // slices per side and count, alternating
constexpr int kTolerance = 2;  // largest colour difference from SDL's frame (see above)
constexpr int kCounts[] = {1000, 10000, 50000};
constexpr int kReportedCount = 10000;

struct Sprite
{
    float x, y;
    uint8_t r, g, b;
    int texture;
};

std::vector<Sprite> MakeSprites(int n)
{
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> x(0, kWidth - kSpriteSize), y(0, kHeight - kSpriteSize);
    std::uniform_int_distribution<int> c(64, 255);
    std::vector<Sprite> sprites(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        sprites[static_cast<size_t>(i)] = {x(random),
                                           y(random),
                                           static_cast<uint8_t>(c(random)),
                                           static_cast<uint8_t>(c(random)),
                                           static_cast<uint8_t>(c(random)),
                                           (i / kRun) % kTextures};
    return sprites;
}

std::vector<uint8_t> TexturePixels(int index)
{
    return BenchTexturePixels(kTextureSize, index, kTextures);
}

// Frames and seconds measured.
struct Tally
{
    double frames = 0;
    double seconds = 0;
    double Rate(int n) const { return seconds > 0 ? frames * n / seconds : 0; }
};

// Runs `frame` for `slice` seconds; adds frames and seconds.
template <class Frame>
void Slice(Frame& frame, double slice, Tally& tally)
{
    const auto start = std::chrono::steady_clock::now();
    double elapsed = 0;
    int frames = 0;
    do {
        frame();
        ++frames;
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    } while (elapsed < slice);
    tally.frames += frames;
    tally.seconds += elapsed;
}

// A frame as RGBA bytes, rows top-down.
using Pixels = std::vector<uint8_t>;

// The engine's side: renderer, texture cache, batcher and drawing
// utilities on their own GL context.
class BatcherSide
{
public:
    BatcherSide(SDL_Window* window, SDL_GLContext context) : m_window(window), m_context(context)
    {
        SDL_GL_MakeCurrent(window, context);
        glViewport(0, 0, kWidth, kHeight);
        NPRender::Init();
        NPRender::SetResolutionW(kWidth);
        NPRender::SetResolutionH(kHeight);
        NP2DSRenderUtil::Init();
        NP2DSRenderStep::Init();
        NP2DSTextureCache::Init();
        for (int t = 0; t < kTextures; ++t) {
            const uint32_t slot =
                NP2DSTextureCache::sInstance->GetCommonTextureID(kTextureSize, kTextureSize, NPPixelFormat::kRGBA8888);
            auto* texture = static_cast<NPCommonTexture*>(NP2DSTextureCache::sInstance->GetTexture(slot));
            texture->Upload(NPRect(0, 0, kTextureSize, kTextureSize), TexturePixels(t).data());
            m_areas[t].srcX = 16;
            m_areas[t].srcY = 16;
            m_areas[t].srcW = kSpriteSize;
            m_areas[t].srcH = kSpriteSize;
            m_areas[t].textureId = slot;
            m_areas[t].alphaBlend = true;
        }
    }

    ~BatcherSide()
    {
        SDL_GL_MakeCurrent(m_window, m_context);
        NP2DSTextureCache::ShutDown();
        NP2DSRenderStep::ShutDown();
        NP2DSRenderUtil::ShutDown();
        NPRender::ShutDown();
    }

    void SetSprites(const std::vector<Sprite>* sprites) { m_sprites = sprites; }

    void operator()()
    {
        NPRender::ResetState();
        NPRender::Clear(NPRender::kClearColor, NPColor::Black, 1.0f, 0);
        NPMatrix4x4 m = NPMatrix4x4::Identity;
        for (const Sprite& s : *m_sprites) {
            m.m[12] = s.x;
            m.m[13] = s.y;
            // +0.5: the colour's bytes come back exactly from PackColor's truncation.
            const NPColor tint((s.r + 0.5f) / 255.0f, (s.g + 0.5f) / 255.0f, (s.b + 0.5f) / 255.0f, 1.0f);
            NP2DSRenderUtil::DrawImage(m_areas[s.texture], m, tint, NP2DSRenderStep::kModulate, 1, 0, 0);
        }
        NP2DSRenderStep::sInstance->RenderImmediate();
        glFinish();
    }

    Pixels Read()
    {
        MakeCurrent();
        Pixels bottomUp(static_cast<size_t>(kWidth) * kHeight * 4), pixels(bottomUp.size());
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        const size_t row = static_cast<size_t>(kWidth) * 4;
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(&pixels[static_cast<size_t>(y) * row], &bottomUp[static_cast<size_t>(kHeight - 1 - y) * row],
                        row);
        return pixels;
    }

    void MakeCurrent() { SDL_GL_MakeCurrent(m_window, m_context); }

private:
    SDL_Window* m_window;
    SDL_GLContext m_context;
    const std::vector<Sprite>* m_sprites = nullptr;
    NP2DSRenderUtil::ImageArea m_areas[kTextures];
};

// SDL2's side: its GLES2 renderer, one SDL_RenderCopyF per sprite with the
// tint as colour modulation.
class SDLSide
{
public:
    explicit SDLSide(SDL_Window* window)
    {
        m_renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        if (!m_renderer)
            return;
        SDL_RendererInfo info;
        SDL_GetRendererInfo(m_renderer, &info);
        std::printf("SDL renderer: %s\n", info.name);
        for (int t = 0; t < kTextures; ++t) {
            m_textures[t] = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC,
                                              kTextureSize, kTextureSize);
            SDL_UpdateTexture(m_textures[t], nullptr, TexturePixels(t).data(), kTextureSize * 4);
            SDL_SetTextureBlendMode(m_textures[t], SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(m_textures[t], SDL_ScaleModeLinear);
        }
    }

    ~SDLSide()
    {
        if (!m_renderer)
            return;
        for (SDL_Texture* texture : m_textures)
            SDL_DestroyTexture(texture);
        SDL_DestroyRenderer(m_renderer);
    }

    bool Ok() const { return m_renderer != nullptr; }
    void SetSprites(const std::vector<Sprite>* sprites) { m_sprites = sprites; }

    void operator()()
    {
        Draw();
        SDL_RenderPresent(m_renderer);
        glFinish(); // on SDL's context, current since its renderer drew
    }

    Pixels Read()
    {
        Draw();
        SDL_RenderFlush(m_renderer);
        Pixels pixels(static_cast<size_t>(kWidth) * kHeight * 4);
        SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, pixels.data(), kWidth * 4);
        return pixels;
    }

private:
    void Draw()
    {
        SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
        SDL_RenderClear(m_renderer);
        const SDL_Rect source = {16, 16, kSpriteSize, kSpriteSize};
        for (const Sprite& s : *m_sprites) {
            SDL_Texture* texture = m_textures[s.texture];
            SDL_SetTextureColorMod(texture, s.r, s.g, s.b);
            const SDL_FRect dest = {s.x, s.y, kSpriteSize, kSpriteSize};
            SDL_RenderCopyF(m_renderer, texture, &source, &dest);
        }
        SDL_RenderFlush(m_renderer);
    }

    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_textures[kTextures] = {};
    const std::vector<Sprite>* m_sprites = nullptr;
};

// The largest difference of red, green or blue between the two frames.
int LargestColourDifference(const Pixels& a, const Pixels& b, size_t* differing)
{
    int largest = 0;
    *differing = 0;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
        int pixel = 0;
        for (size_t c = 0; c < 3; ++c)
            pixel = std::max(pixel, std::abs(static_cast<int>(a[i + c]) - static_cast<int>(b[i + c])));
        *differing += pixel != 0;
        largest = std::max(largest, pixel);
    }
    return largest;
}

} // namespace

int main(int argc, char** argv)
{
    const bool smoke = SmokeRun(argc, argv);
    if (!SDL_getenv("SDL_VIDEODRIVER"))
        SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);

    SDL_Window* ours = SDL_CreateWindow("batcher", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = ours ? SDL_GL_CreateContext(ours) : nullptr;
    SDL_Window* theirs = SDL_CreateWindow("sdl", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!context || !theirs) {
        std::fprintf(stderr, "window or GL context: %s\n", SDL_GetError());
        return 1;
    }
    int status = 0;
    double reported = 0;
    {
        BatcherSide batcherSide(ours, context);
        SDLSide sdlSide(theirs);
        if (!sdlSide.Ok()) {
            std::fprintf(stderr, "SDL renderer: %s\n", SDL_GetError());
            return 1;
        }
        const int rounds = smoke ? 1 : kRounds;
        const double slice = smoke ? 0.02 : kSlice;
        for (const int n : kCounts) {
            const std::vector<Sprite> sprites = MakeSprites(n);
            batcherSide.SetSprites(&sprites);
            sdlSide.SetSprites(&sprites);

            batcherSide.MakeCurrent();
            batcherSide();
            const Pixels ourFrame = batcherSide.Read();
            const Pixels sdlFrame = sdlSide.Read();
            size_t differing = 0;
            const int largest = LargestColourDifference(ourFrame, sdlFrame, &differing);
            std::printf("%d sprites: %zu pixels differ from SDL's, by at most %d\n", n, differing, largest);
            if (largest > kTolerance) {
                std::fprintf(stderr, "%d sprites: a colour differs from SDL's frame by %d (tolerance %d)\n", n, largest,
                             kTolerance);
                status = 1;
            }

            // Warm up both, then alternate slices so that a busy machine
            // slows both sides alike.
            Tally mine, baseline, unused;
            batcherSide.MakeCurrent();
            Slice(batcherSide, slice, unused);
            Slice(sdlSide, slice, unused);
            std::vector<double> ratios;
            for (int round = 0; round < rounds; ++round) {
                Tally mineRound, baselineRound;
                batcherSide.MakeCurrent();
                Slice(batcherSide, slice, mineRound);
                Slice(sdlSide, slice, baselineRound);
                ratios.push_back(mineRound.Rate(n) / baselineRound.Rate(n));
                mine.frames += mineRound.frames;
                mine.seconds += mineRound.seconds;
                baseline.frames += baselineRound.frames;
                baseline.seconds += baselineRound.seconds;
            }
            const double ratio = Median(ratios);
            std::printf("%d sprites: batcher %.0f sprites/s, SDL_RenderCopy %.0f sprites/s, ratio (median of %d) "
                        "%.2f\n",
                        n, mine.Rate(n), baseline.Rate(n), rounds, ratio);
            if (n == kReportedCount)
                reported = ratio;
        }
        batcherSide.MakeCurrent();
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(ours);
    SDL_DestroyWindow(theirs);
    SDL_Quit();

    std::printf("the ratio below is the %d-sprite count's\n", kReportedCount);
    std::printf("ratio: %.2f\n", reported);
    return status;
}
