// Particles per second through our effect "snow" (seeded place, velocity,
// spin, size and lifetime, a swinging acceleration): many looping
// instances with small quads, each frame updated and drawn through the
// batcher, against the same instances updated only, against a plain loop
// that updates as many records of the same layout with the same arithmetic
// inline and draws nothing. Drawing ends each frame with the batcher's
// Clear, so the GPU takes no part. The three sides run in short alternating
// slices of the thread's processor time, the side that goes first rotating,
// so that load from elsewhere falls on all of them alike; each figure is the
// median over the rounds.
// "ratio" is updated only over the plain loop, each round's slices
// compared with each other. Needs LUMORA_BUNDLE (tools/bench.sh sets it).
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
constexpr double kSlice = 0.01; // processor seconds each side runs in its turn
constexpr float kFrame = 1.0f / 60.0f;
const char* const kEffect = "Art/Pairlink/Particle/snow.particle";
constexpr float kSwingX = 30.0f; // the effect's BaseAccelX
constexpr float kCycle = 3.0f;   // and its Cycle, seconds

long LiveCount(const std::vector<NPOwned<NPParticleSFX>>& effects)
{
    long live = 0;
    for (const auto& effect : effects)
        for (const auto& source : effect->GetSources())
            live += source->GetLiveCount();
    return live;
}

// One slice of the effects: frames until they have taken kSlice seconds of
// the thread's time. Adds the particles it moved and the seconds it took.
void EffectSlice(std::vector<NPOwned<NPParticleSFX>>& effects, bool draw, double& particles, double& seconds)
{
    NP2DSRenderStep* batcher = NP2DSRenderStep::sInstance;
    const double start = ThreadSeconds();
    double elapsed = 0;
    while (elapsed < kSlice) {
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
        elapsed = ThreadSeconds() - start;
    }
    seconds += elapsed;
}

// The baseline: the effect's per-step arithmetic written out over plain
// records, rebirth included, nothing drawn; one slice, as EffectSlice.
void PlainSlice(std::vector<NPSpriteParticle>& records, double& particles, double& seconds)
{
    const double start = ThreadSeconds();
    double elapsed = 0;
    const float dt = kFrame;
    while (elapsed < kSlice) {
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
        elapsed = ThreadSeconds() - start;
    }
    seconds += elapsed;
}

} // namespace

int main(int argc, char** argv)
{
    // --smoke: fewer instances and a few rounds, with the same checks.
    const bool smoke = SmokeRun(argc, argv);
    const int instances = smoke ? 50 : (argc > 1 ? std::atoi(argv[1]) : 500);
    const int rounds = smoke ? 6 : 120;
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
            // Each round gives every side one slice; the per-round rates and
            // ratios are taken over neighbouring slices.
            enum Side
            {
                kDrawn,
                kUpdated,
                kPlain,
                kSides
            };
            std::vector<double> rates[kSides], updatedRatios, drawnRatios;
            for (int round = 0; round < rounds; ++round) {
                double rate[kSides];
                for (int turn = 0; turn < kSides; ++turn) {
                    const int side = (round + turn) % kSides;
                    double particles = 0, seconds = 0;
                    if (side == kPlain)
                        PlainSlice(records, particles, seconds);
                    else
                        EffectSlice(effects, side == kDrawn, particles, seconds);
                    rate[side] = particles / seconds;
                    rates[side].push_back(rate[side]);
                }
                updatedRatios.push_back(rate[kUpdated] / rate[kPlain]);
                drawnRatios.push_back(rate[kDrawn] / rate[kPlain]);
            }
            double checksum = 0;
            for (const NPSpriteParticle& p : records)
                checksum += p.mPosition.x + p.mPosition.y;
            // What was timed must have done its work: the pools stay full
            // and every effect keeps running; the plain loop's results are finite.
            const bool ok = live > instances * 40 && LiveCount(effects) > instances * 40 && std::isfinite(checksum) &&
                            effects.front()->IsActive();
            const Spread updated = SpreadOf(updatedRatios);
            std::printf("instances: %d, live particles: %ld, medians of %d rounds of %.0f ms slices\n", instances, live,
                        rounds, kSlice * 1000);
            std::printf("updated and drawn: %.0f particles/s\n", Median(rates[kDrawn]));
            std::printf("updated only: %.0f particles/s\n", Median(rates[kUpdated]));
            std::printf("plain loop: %.0f particles/s\n", Median(rates[kPlain]));
            std::printf("updated and drawn / plain loop: %.2f\n", Median(drawnRatios));
            std::printf("updated only / plain loop: %.2f (rounds from %.2f to %.2f)\n", updated.median, updated.min,
                        updated.max);
            std::printf("ratio: %.2f\n", updated.median);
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
