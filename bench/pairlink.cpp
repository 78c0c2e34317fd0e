// A busy tile-game frame against the bare frame, headless on Mesa at
// 960 x 640 with the built bundle's art: 50 tiles with marks and a hint,
// three link paths kept fresh, ten flying stars, fire and combo particles
// and a background always cross-fading. Both sides time whole frames
// (update, render, flush, glFinish, present). Prints both in milliseconds
// and "ratio:" (bare over busy); the busy frame's budget is 1/8 of a 33 ms
// frame. The scene is checked first: tiles drawn, the link pool full,
// every star flying, fire burning.
//
//   bench_pairlink [--smoke]      (LUMORA_BUNDLE: the built bundle)
#include <GLES2/gl2.h>
#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "BenchGL.h"
#include "BenchUtil.h"
#include "NP2DSActorRef.h"
#include "NP2DSLib.h"
#include "NP2DSRenderStep.h"
#include "NPConfig.h"
#include "NPRender.h"
#include "PairlinkConfig.h"
#include "PairlinkItemHost.h"
#include "PairlinkItemVisual.h"
#include "PairlinkLinkVisual.h"
#include "PairlinkSpriteArt.h"
#include "PairlinkStarVisual.h"
#include "PairlinkVisual.h"
#include "ParticleManager.h"
#include "RandomGenerator.h"
#include "System.h"

using namespace Lumora;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 960;
constexpr int kHeight = 640;
// A fixed step, whatever the real time taken, so a frame's simulated work does not depend on the
// machine's speed. 32 steps make one simulated second, and 1/32 is exact in binary floating point.
constexpr float kDt = 1.0f / 32.0f;
constexpr int kColumns = 10;
constexpr int kRows = 5;
constexpr int kCell = 64;
// With 64-pixel cells the ten columns run from x = 192 to 192 + 9 * 64 = 768, centred on 480, half
// the window's width.
constexpr int kOffsetX = 192;
constexpr int kOffsetY = 160;
constexpr int kStars = 10;
// 33 / 8 = 4.125 ms, compared with the median busy frame at the end of main.
constexpr double kBudgetMs = 33.0 / 8.0;

// Gives the tiles fixed answers, so they can run with no game behind them: the combo is 3 on every
// call, no pair is on its way out and no cell has a record.
struct Host : PairlinkItemHost
{
    int GetComboCount() const override { return 3; }
    bool HasPairBeingRemoved() const override { return false; }
    void* GetCellRecord(int) override { return nullptr; }
    bool IsItemInUse(int) const override { return false; }
};

// Owns all the visuals of the busy frame. Build must run once before Update, which takes a modulo
// by the number of tiles; after that each frame is one Update followed by one Render.
class Scene
{
public:
    void Build()
    {
        m_board.OnCreate(nullptr);
        m_board.ResetBG();
        m_board.ResetBG();
        m_board.ShowFrieParticle(true);
        m_board.ShowComboFullParticle(true, true);

        PairlinkCellGeometry geometry;
        geometry.offsetX = kOffsetX;
        geometry.offsetY = kOffsetY;
        geometry.cellWidth = kCell;
        geometry.cellHeight = kCell;
        m_link.SetGeometry(geometry);
        m_link.OnCreate(nullptr);

        const int attaches[] = {0, PairlinkItemVisual::ATTACH_DOUBLE,   0, PairlinkItemVisual::ATTACH_TIME,
                                0, PairlinkItemVisual::ATTACH_QUADRUPLE};
        for (int i = 0; i < kColumns * kRows; ++i) {
            auto tile = std::make_unique<PairlinkItemVisual>();
            tile->OnCreate(nullptr);
            tile->InitItem(i, 0.0f, &m_host);
            // Types repeat every 8 tiles and marks every 6, so the two combine differently across
            // the board. Odd tiles carry a mark and even ones none: tile 9 has type 1 and, as 9 %
            // 6 = 3, the time mark.
            tile->SetType(i % 8, attaches[i % 6]);
            // Two tiles show the hint.
            tile->SetItemState(i == 11 || i == 27 ? PairlinkItemVisual::STAY_HINT : PairlinkItemVisual::STAY, 0, false);
            NP2DSActorRef* root = tile->GetActor();
            // The position is written straight into the transform's fields, so the actor has to be
            // told of the change afterwards.
            root->LocalTrans.x = float(TileX(i));
            root->LocalTrans.y = float(TileY(i));
            root->SetLocalChanged();
            m_tiles.push_back(std::move(tile));
        }
        for (int i = 0; i < kStars; ++i) {
            auto star = std::make_unique<PairlinkStarVisual>();
            star->SetGeometry(geometry);
            star->OnCreate(nullptr);
            m_stars.push_back(std::move(star));
        }
    }

    // Index to pixel position, row by row. Tile 27 is column 7, row 2: x = 192 + 7 * 64 = 640, y =
    // 160 + 2 * 64 = 288. CheckScene samples this point as the tile's centre.
    static int TileX(int i) { return kOffsetX + (i % kColumns) * kCell; }
    static int TileY(int i) { return kOffsetY + (i / kColumns) * kCell; }

    // Restarts whatever has run out before advancing anything, so that the load stays up from
    // frame to frame however long the run is.
    void Update()
    {
        ++m_frame;
        // Paths are redrawn only once the whole pool is free again, so a new set never competes
        // with segments still in use. Points are column and row, within 0..9 and 0..4.
        if (m_link.CountSegmentsInUse() == 0) {
            // Three two-stretch paths: 3 x 2 x 3 lines fill the pool.
            m_link.DrawPath({{0, 0}, {0, 3}, {4, 3}});
            m_link.DrawPath({{5, 0}, {9, 0}, {9, 4}});
            m_link.DrawPath({{1, 4}, {6, 4}, {6, 1}});
        }
        for (size_t i = 0; i < m_stars.size(); ++i) {
            if (m_stars[i]->m_bIdle) {
                // Steps of five spread the ten stars over tiles 0, 5, 10 up to 45, so no two start
                // from the same tile. All of them head for the same point.
                const int tile = int(i * 5 % m_tiles.size());
                m_stars[i]->SetStart({float(TileX(tile)), float(TileY(tile))}, {900.0f, 40.0f}, 0.0f);
            }
        }
        // Counted in updates, not time: a 256-frame run holds 8 background resets and 4 combo
        // bursts wherever it starts, so full runs carry equal triggers.
        if (m_frame % 32 == 0)
            m_board.ResetBG();
        if (m_frame % 64 == 0)
            m_board.ShowComboFullParticle(true, true);
        ForEach([](LumoraVisualComponent& visual) {
            visual.OnUpdate(kDt);
            visual.GetActor()->Update(kDt);
        });
        // The particle manager is shared by the visuals, so it is stepped once a frame, outside
        // the loop over them.
        ParticleManager::self->Update(kDt);
    }

    void Render()
    {
        ForEach([](LumoraVisualComponent& visual) { visual.GetActor()->Render(); });
        ParticleManager::self->RenderOverUI();
    }

    int Flying() const
    {
        int n = 0;
        for (const auto& star : m_stars)
            n += star->m_bIdle ? 0 : 1;
        return n;
    }

    const PairlinkLinkVisual& Link() const { return m_link; }
    const PairlinkVisual& Board() const { return m_board; }

private:
    // One walk serves both update and render, so its order is also the drawing order: board first,
    // then tiles, links and stars. The callable must accept each of the visual types, which the
    // lambdas do through their common base.
    template <class F>
    void ForEach(F f)
    {
        f(m_board);
        for (auto& tile : m_tiles)
            f(*tile);
        f(m_link);
        for (auto& star : m_stars)
            f(*star);
    }

    // Declared before the tiles, which get a pointer to it in Build; members are destroyed in
    // reverse order, so the host outlives them.
    Host m_host;
    PairlinkVisual m_board;
    PairlinkLinkVisual m_link;
    std::vector<std::unique_ptr<PairlinkItemVisual>> m_tiles;
    std::vector<std::unique_ptr<PairlinkStarVisual>> m_stars;
    // Updates so far, warm-up and check included; bare frames do not advance it.
    int m_frame = 0;
};

void Clear()
{
    // Opaque black matters to CheckScene, which takes a black pixel to mean that nothing was drawn
    // there.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Finish(SDL_Window* window)
{
    NP2DSRenderStep::sInstance->RenderImmediate();
    // Waits for the GPU, so that its work on this frame falls inside the timed span instead of
    // spilling into a later one.
    glFinish();
    SDL_GL_SwapWindow(window);
}

// Milliseconds per frame over `frames` frames.
template <class F>
double TimeFrames(int frames, F frame)
{
    // The result is the mean over the run: 256 frames in 512 ms give 2.0. A single slow frame is
    // thus spread over its run, and main takes the median across runs.
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i)
        frame();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / frames;
}

// The scene drew what it should: a tile's centre is not the clear colour,
// and the link pool, the stars and the fire are all busy.
bool CheckScene(Scene& scene, SDL_Window* window)
{
    Clear();
    scene.Update();
    scene.Render();
    // Finish is not used here because it also swaps, and the back buffer's contents are undefined
    // after a swap. The pixel must be read first.
    NP2DSRenderStep::sInstance->RenderImmediate();
    glFinish();
    unsigned char pixel[4] = {0, 0, 0, 0};
    // Tile 0's centre, in window coordinates from the bottom row.
    glReadPixels(Scene::TileX(0), kHeight - 1 - Scene::TileY(0), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    SDL_GL_SwapWindow(window);
    bool ok = true;
    // Alpha is left out of the sum, since the clear colour itself is opaque. The checks below go
    // on after a failure, so one run reports every problem.
    if (pixel[0] + pixel[1] + pixel[2] == 0) {
        std::fprintf(stderr, "no tile drawn at its cell\n");
        ok = false;
    }
    if (scene.Link().CountSegmentsInUse() != PairlinkLinkVisual::SEGMENT_COUNT) {
        std::fprintf(stderr, "link segments in use: %d\n", scene.Link().CountSegmentsInUse());
        ok = false;
    }
    if (scene.Flying() != kStars) {
        std::fprintf(stderr, "stars flying: %d\n", scene.Flying());
        ok = false;
    }
    if (scene.Board().CountActiveFire() == 0) {
        std::fprintf(stderr, "no fire particle burning\n");
        ok = false;
    }
    // A negative fade value means that no cross-fade is running. This is the ninth update, before
    // the first periodic reset at 32, so the fade seen here dates from Build.
    if (scene.Board().GetFade() < 0.0f) {
        std::fprintf(stderr, "no background fade running\n");
        ok = false;
    }
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    const bool smoke = SmokeRun(argc, argv);
    const int runs = smoke ? 3 : 7;
    const int frames = smoke ? 32 : 256;

    BenchGLWindow window("pairlink", kWidth, kHeight);
    if (!window.IsReady())
        return 1;
    NPRender::Init();
    NPRender::SetResolutionW(kWidth);
    NPRender::SetResolutionH(kHeight);
    NPConfig::m2DSResourceMeta.clear();
    NP2DSLib::Init();
    System::Create();
    // A fixed seed gives each launch of the benchmark the same random sequence.
    RandomGenerator::Init(2026);
    ParticleManager::Create();
    ParticleManager::self->LoadParticles();
    PairlinkSpriteArt art;
    PairlinkConfig::SetArtRegistry(&art);
    PairlinkConfig::Create();
    int status = 0;
    // On failure only the measuring is skipped; the teardown at the end of main still runs.
    if (!PairlinkConfig::self->CreateGameConfig(PairlinkConfig::GAME_CONFIG_PATH)) {
        std::fprintf(stderr, "the gameplay configuration did not load (LUMORA_BUNDLE?)\n");
        status = 1;
    } else {
        PairlinkConfig::self->SetBestPlayTotal(PairlinkConfig::FULL_TEAM_RESULTS);
        PairlinkConfig::self->InitBlockTeamSprite(PAIRLINK_MODE_QUICK);
        // Scoped to this branch, so the visuals are destroyed before the managers and libraries
        // they use are shut down below.
        auto scene = std::make_unique<Scene>();
        scene->Build();
        for (int i = 0; i < 8; ++i) { // warm up: textures, first recordings
            Clear();
            scene->Update();
            scene->Render();
            Finish(window.GetWindow());
        }
        if (!CheckScene(*scene, window.GetWindow())) {
            status = 1;
        } else {
            std::vector<double> busy, bare;
            // Busy and bare runs alternate, so a slow change in the machine's load reaches both.
            // The scene stands still during a bare run and resumes where it stopped.
            for (int run = 0; run < runs; ++run) {
                busy.push_back(TimeFrames(frames, [&] {
                    Clear();
                    scene->Update();
                    scene->Render();
                    Finish(window.GetWindow());
                }));
                bare.push_back(TimeFrames(frames, [&] {
                    Clear();
                    Finish(window.GetWindow());
                }));
            }
            const Spread b = SpreadOf(busy), e = SpreadOf(bare);
            std::printf("frames: %d per run, median (min-max) of %d runs, %dx%d\n", frames, runs, kWidth, kHeight);
            std::printf("busy frame: %.3f ms (%.3f-%.3f)\n", b.median, b.min, b.max);
            std::printf("bare frame: %.3f ms (%.3f-%.3f)\n", e.median, e.min, e.max);
            std::printf("budget: %.2f ms, busy frame %s\n", kBudgetMs, b.median <= kBudgetMs ? "within" : "OVER");
            // Bare over busy, so higher is better: 1 ms against 4 ms prints 0.250. A smoke run
            // also prints the budget verdict, but only a full run turns it into a failing exit
            // status.
            std::printf("ratio: %.3f\n", e.median / b.median);
            // A smoke run is too short to judge time on a shared machine.
            if (!smoke && b.median > kBudgetMs)
                status = 1;
        }
    }
    PairlinkConfig::Destroy();
    // The registry points at the local art object, so the pointer is cleared before main returns,
    // and only after the configuration that was created with it is gone.
    PairlinkConfig::SetArtRegistry(nullptr);
    ParticleManager::Destroy();
    System::Destroy();
    NP2DSLib::ShutDown();
    NPRender::ShutDown();
    return status;
}
