// Particles per second through our effect "snow" (seeded place, velocity,
// spin, size and lifetime, a swinging acceleration): many looping
// instances with small quads, each frame updated and drawn through the batcher, against
// the same instances updated only, against a plain loop that updates as
// many records of the same layout with the same arithmetic inline and
// draws nothing. Drawing ends each frame with the batcher's Clear, so the
// GPU takes no part. "ratio" is updated-and-drawn over the plain loop.
// Needs LUMORA_BUNDLE (tools/bench.sh sets it).

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "BenchGL.h"
#include "BenchUtil.h"
#include "NP2DSRenderStep.h"
#include "NP2DSRenderUtil.h"
#include "NP2DSTextureCache.h"
#include "NPParticleSFX.h"
#include "NPRender.h"

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 640;
double g_seconds = 1.0; // per measurement; shorter in a smoke run
constexpr float kFrame = 1.0f / 60.0f;
const char* const kEffect = "Art/Pairlink/Particle/snow.particle";
constexpr float kSwingX = 30.0f; // the effect's BaseAccelX
constexpr float kCycle = 3.0f;   // and its Cycle, seconds

using Clock = std::chrono::steady_clock;

long LiveCount(const std::vector<NPOwned<NPParticleSFX>>& effects)
{
    long live = 0;
    for (const auto& effect : effects)
        for (const auto& source : effect->GetSources())
            live += source->GetLiveCount();
    return live;
}

// Particles per second; `draw` also hands every particle to the batcher.
double EffectRate(std::vector<NPOwned<NPParticleSFX>>& effects, bool draw)
{
    NP2DSRenderStep* batcher = NP2DSRenderStep::sInstance;
    const auto start = Clock::now();
    double particles = 0, elapsed = 0;
    while (elapsed < g_seconds) {
        for (auto& effect : effects) {
            effect->Update(kFrame);
            if (draw) {
                if (batcher->GetVertexCount() > NP2DSRenderStep::kMaxVertices - 4 * 64)
                    batcher->Clear();
                effect->Render();
            }
        }
        batcher->Clear();
        particles += static_cast<double>(LiveCount(effects));
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    }
    return particles / elapsed;
}

// The baseline: the effect's per-step arithmetic written out over plain
// records, rebirth included, nothing drawn.
double PlainRate(std::vector<NPSpriteParticle>& records, double& checksum)
{
    const auto start = Clock::now();
    double particles = 0, elapsed = 0;
    const float dt = kFrame;
    while (elapsed < g_seconds) {
        for (NPSpriteParticle& p : records) {
            p.mAge += p.mInvLifetime * dt;
            if (p.mAge >= 1.0f) {
                const NPVector2 base = p.mBaseSize;
                std::memset(static_cast<void*>(&p), 0, sizeof(p));
                p.mBaseColor = 0xFFFFFFFFu;
                p.mBaseSize = base;
                p.mScale = 1.0f;
                p.mInvLifetime = 0.125f;
                p.mVelocity = NPVector2(0.0f, 60.0f);
                continue;
            }
            NPVector2 acceleration = p.mAcceleration;
            p.mPrevPosition = p.mPosition;
            p.mColor = p.mBaseColor;
            p.mSize = p.mBaseSize;
            const float t = p.mAge / p.mInvLifetime;
            const float w = NPParticleMath::CosH(360.0f * t / (kCycle * p.mScale));
            acceleration = acceleration + NPVector2(kSwingX * p.mScale * w, 0.0f);
            p.mVelocity = p.mVelocity + acceleration * dt;
            p.mPosition = p.mPosition + p.mVelocity * dt;
        }
        particles += static_cast<double>(records.size());
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    }
    for (const NPSpriteParticle& p : records)
        checksum += p.mPosition.x + p.mPosition.y;
    return particles / elapsed;
}

} // namespace

int main(int argc, char** argv)
{
    // --smoke: fewer instances and short measurements, with the same checks.
    const bool smoke = SmokeRun(argc, argv);
    const int instances = smoke ? 50 : (argc > 1 ? std::atoi(argv[1]) : 500);
    const int runs = 5;
    if (smoke)
        g_seconds = 0.05;
    BenchGLWindow window("particle", kWidth, kHeight, 0);
    if (!window.IsReady())
        return 1;
    NPRender::Init();
    NPRender::SetResolutionW(kWidth);
    NPRender::SetResolutionH(kHeight);
    NP2DSRenderUtil::Init();
    NP2DSRenderStep::Init();
    NP2DSTextureCache::Init();

    int status = 0;
    {
        auto effectTemplate = NPMakeOwned<NPParticleSFX>();
        if (!effectTemplate->LoadFromXML(kEffect)) {
            std::fprintf(stderr, "cannot load %s (is LUMORA_BUNDLE set?)\n", kEffect);
            status = 1;
        } else {
            std::vector<NPOwned<NPParticleSFX>> effects;
            for (int i = 0; i < instances; ++i) {
                effects.push_back(effectTemplate->CreateInstance());
                NPTransform& local = effects.back()->GetLocalTransform();
                local.translation =
                    NPVector3(static_cast<float>((i * 37) % kWidth), static_cast<float>((i * 53) % kHeight), 0.0f);
                effects.back()->MarkTransformChanged();
                effects.back()->Active();
            }
            for (int frame = 0; frame < 60 * 8; ++frame) // eight seconds: every pool full
                for (auto& effect : effects)
                    effect->Update(kFrame);
            const long live = LiveCount(effects);
            std::vector<NPSpriteParticle> records(static_cast<size_t>(live));
            for (size_t i = 0; i < records.size(); ++i) {
                std::memset(static_cast<void*>(&records[i]), 0, sizeof(records[i]));
                records[i].mInvLifetime = 0.125f;
                records[i].mAge = static_cast<float>(i % 100) / 100.0f;
                records[i].mBaseSize = NPVector2(12.0f, 12.0f);
                records[i].mScale = 1.0f;
            }
            double checksum = 0;
            std::vector<double> drawnRuns, updatedRuns, plainRuns;
            for (int run = 0; run < runs; ++run) {
                drawnRuns.push_back(EffectRate(effects, true));
                updatedRuns.push_back(EffectRate(effects, false));
                plainRuns.push_back(PlainRate(records, checksum));
            }
            const double drawn = Median(drawnRuns), updated = Median(updatedRuns), plain = Median(plainRuns);
            // What was timed must have done its work: the pools stay full
            // and every effect keeps running; the plain loop's results are finite.
            const bool ok = live > instances * 40 && LiveCount(effects) > instances * 40 && std::isfinite(checksum) &&
                            effects.front()->IsActive();
            std::printf("instances: %d, live particles: %ld, median of %d runs\n", instances, live, runs);
            std::printf("updated and drawn: %.0f particles/s\n", drawn);
            std::printf("updated only: %.0f particles/s\n", updated);
            std::printf("plain loop: %.0f particles/s\n", plain);
            std::printf("updated only / plain loop: %.2f\n", updated / plain);
            std::printf("ratio: %.2f\n", drawn / plain);
            if (!ok) {
                std::fprintf(stderr, "check failed: the effects did not keep their particles\n");
                status = 1;
            }
        }
    }
    NP2DSTextureCache::ShutDown();
    NP2DSRenderStep::ShutDown();
    NP2DSRenderUtil::ShutDown();
    NPRender::ShutDown();
    return status;
}
