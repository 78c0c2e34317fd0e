// Sprites per second through the engine's batcher against SDL2's own
// OpenGL ES 2.0 renderer, headless on Mesa (SDL's offscreen video driver).
// Both draw the same N textured, tinted, alpha-blended 32 x 32 sprites per
// frame from four 64 x 64 textures, in runs of 64 sprites per texture, and
// both wait for the frame to finish (a one-pixel read-back) before the next.
// The two sides run in alternating short slices; "ratio" is the median of
// the per-round ratios (batcher over SDL), "overall" the ratio of the totals.

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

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
constexpr int kRounds = 15;    // slices per side, alternating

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
    std::vector<uint8_t> px(kTextureSize * kTextureSize * 4);
    for (int y = 0; y < kTextureSize; ++y)
        for (int x = 0; x < kTextureSize; ++x) {
            uint8_t* p = &px[static_cast<size_t>((y * kTextureSize + x) * 4)];
            p[0] = static_cast<uint8_t>(x * 4);
            p[1] = static_cast<uint8_t>(y * 4);
            p[2] = static_cast<uint8_t>(64 * index);
            p[3] = static_cast<uint8_t>(((x / 8 + y / 8) % 2) ? 255 : 160);
        }
    return px;
}

// Times `frame` for one slice of kSlice seconds; adds frames and seconds.
struct Tally
{
    double frames = 0;
    double seconds = 0;
    double Rate(int n) const { return seconds > 0 ? frames * n / seconds : 0; }
};

template <class Frame>
void Slice(Frame& frame, Tally& tally)
{
    const auto start = std::chrono::steady_clock::now();
    double elapsed = 0;
    int frames = 0;
    do {
        frame();
        ++frames;
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    } while (elapsed < kSlice);
    tally.frames += frames;
    tally.seconds += elapsed;
}

// The engine's side: renderer, texture cache, batcher and drawing
// utilities on their own GL context.
class BatcherSide
{
public:
    BatcherSide(SDL_Window* window, SDL_GLContext context, const std::vector<Sprite>& sprites)
        : m_window(window), m_context(context), m_sprites(sprites)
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

    void operator()()
    {
        NPRender::Clear(NPRender::kClearColor, NPColor::Black, 1.0f, 0);
        NPMatrix4x4 m = NPMatrix4x4::Identity;
        for (const Sprite& s : m_sprites) {
            m.m[12] = s.x;
            m.m[13] = s.y;
            NP2DSRenderUtil::DrawImage(m_areas[s.texture], m, NPColor(s.r / 255.0f, s.g / 255.0f, s.b / 255.0f, 1.0f),
                                       NP2DSRenderStep::kModulate, 1, 0, 0);
        }
        NP2DSRenderStep::sInstance->RenderImmediate();
        SDL_GL_SwapWindow(m_window);
        uint8_t pixel[4];
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    }

    void MakeCurrent() { SDL_GL_MakeCurrent(m_window, m_context); }

private:
    SDL_Window* m_window;
    SDL_GLContext m_context;
    const std::vector<Sprite>& m_sprites;
    NP2DSRenderUtil::ImageArea m_areas[kTextures];
};

// SDL2's side: its GLES2 renderer, one SDL_RenderCopyF per sprite with the
// tint as colour modulation.
class SDLSide
{
public:
    SDLSide(SDL_Window* window, const std::vector<Sprite>& sprites) : m_sprites(sprites)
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

    void operator()()
    {
        SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
        SDL_RenderClear(m_renderer);
        const SDL_Rect source = {16, 16, kSpriteSize, kSpriteSize};
        for (const Sprite& s : m_sprites) {
            SDL_Texture* texture = m_textures[s.texture];
            SDL_SetTextureColorMod(texture, s.r, s.g, s.b);
            const SDL_FRect dest = {s.x, s.y, kSpriteSize, kSpriteSize};
            SDL_RenderCopyF(m_renderer, texture, &source, &dest);
        }
        SDL_RenderPresent(m_renderer);
        uint8_t pixel[4];
        const SDL_Rect one = {0, 0, 1, 1};
        SDL_RenderReadPixels(m_renderer, &one, SDL_PIXELFORMAT_ABGR8888, pixel, 4);
    }

private:
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_textures[kTextures] = {};
    const std::vector<Sprite>& m_sprites;
};

} // namespace

int main(int argc, char** argv)
{
    const int n = argc > 1 ? std::atoi(argv[1]) : 4000;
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

    const std::vector<Sprite> sprites = MakeSprites(n);
    SDL_Window* ours = SDL_CreateWindow("batcher", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = ours ? SDL_GL_CreateContext(ours) : nullptr;
    SDL_Window* theirs = SDL_CreateWindow("sdl", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!context || !theirs) {
        std::fprintf(stderr, "window or GL context: %s\n", SDL_GetError());
        return 1;
    }
    double batcher = 0, sdl = 0, ratio = 0;
    {
        BatcherSide batcherSide(ours, context, sprites);
        SDLSide sdlSide(theirs, sprites);
        if (!sdlSide.Ok()) {
            std::fprintf(stderr, "SDL renderer: %s\n", SDL_GetError());
            return 1;
        }
        // Warm up both, then alternate slices so that a busy machine slows
        // both sides alike.
        Tally mine, baseline, unused;
        for (int i = 0; i < 2; ++i) {
            batcherSide.MakeCurrent();
            Slice(batcherSide, unused);
            Slice(sdlSide, unused);
        }
        // Each round pairs two neighbouring slices; the median of the
        // rounds' ratios is robust against the load changing under us.
        std::vector<double> ratios;
        for (int round = 0; round < kRounds; ++round) {
            Tally mineRound, baselineRound;
            batcherSide.MakeCurrent();
            Slice(batcherSide, mineRound);
            Slice(sdlSide, baselineRound);
            ratios.push_back(mineRound.Rate(n) / baselineRound.Rate(n));
            mine.frames += mineRound.frames;
            mine.seconds += mineRound.seconds;
            baseline.frames += baselineRound.frames;
            baseline.seconds += baselineRound.seconds;
        }
        std::sort(ratios.begin(), ratios.end());
        ratio = ratios[ratios.size() / 2];
        batcher = mine.Rate(n);
        sdl = baseline.Rate(n);
        batcherSide.MakeCurrent();
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(ours);
    SDL_DestroyWindow(theirs);
    SDL_Quit();

    std::printf("sprites per frame: %d\n", n);
    std::printf("batcher: %.0f sprites/s\n", batcher);
    std::printf("SDL_RenderCopy: %.0f sprites/s\n", sdl);
    std::printf("overall: %.2f\n", sdl > 0 ? batcher / sdl : 0.0);
    std::printf("ratio: %.2f\n", ratio);
    return 0;
}
