/*
 * Steps a single sprite source through its effect and checks when particles are born, when runs
 * repeat and when everything stops. Active starts a run, and the first update after it has a step
 * of 0 and releases the burst. Later updates feed an accumulator that spawns by rate. Many
 * expected counts depend on that empty first step, so a test that needs time to pass must update
 * at least twice.
 */
#include <cstdlib>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "NPParticleLookMODs.h"
#include "NPParticleMotionMODs.h"
#include "NPParticleSFX.h"
#include "ParticleTestUtil.h"

namespace {
// An effect with one texture-less sprite source; the clock needs no GL.
class SourceClock : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tables come first, then the source goes to the effect, which owns it from then on;
        // the member pointer only borrows it.
        NPMathWrap::SetupLUT();
        auto made = std::make_unique<NPParticleSpriteSRC>();
        source = made.get();
        effect->Attach(std::move(made));
    }
    // Gives every particle the same lifetime. Each call attaches one more modifier, and lifetimes
    // add up, so a test calls this once.
    void Lifetime(float seconds)
    {
        auto life = std::make_unique<NPParticleSeedLifetimeMOD>();
        life->MinBaseLifetime = life->MaxBaseLifetime = seconds;
        source->Attach(std::move(life));
    }

    NPOwned<NPParticleSFX> effect = NPMakeOwned<NPParticleSFX>();
    NPParticleSpriteSRC* source = nullptr;
};

TEST_F(SourceClock, RateZeroSpawnsOnlyTheBurst)
{
    source->SpawnRate = 0.0f;
    source->MinExtraBrust = source->MaxExtraBrust = 3;
    Lifetime(10.0f);
    effect->Active();
    // Ten updates make at most 5 s, less than the lifetime of 10 s, so no death can hide an extra
    // birth.
    for (int i = 0; i < 10; ++i)
        effect->Update(0.5f);
    EXPECT_EQ(source->GetLiveCount(), 3u);
    EXPECT_EQ(source->GetSpawnAccumulator(), 0.0f);
}

TEST_F(SourceClock, FirstUpdateAfterActiveHasStepZero)
{
    source->MinExtraBrust = source->MaxExtraBrust = 1;
    auto velocity = std::make_unique<NPParticleSeedVelocityMOD>();
    source->Attach(std::move(velocity));
    Lifetime(10.0f);
    effect->Active();
    effect->Update(0.5f);
    EXPECT_EQ(source->GetDeltaTime(), 0.0f);
    ASSERT_EQ(source->GetLiveCount(), 1u); // the burst, not the rate
    EXPECT_EQ(source->GetLiveParticle(0)->mPosition, NPVector2::Zero);
    effect->Update(0.5f);
    EXPECT_EQ(source->GetDeltaTime(), 0.5f);
    // The first step that counts: speed 100 upwards for 0.5 s.
    EXPECT_FLOAT_EQ(source->GetLiveParticle(0)->mPosition.y, -50.0f);
}

TEST_F(SourceClock, AnAccumulatorOfExactlyOneIntervalSpawnsNothing)
{
    // A particle is due only when the accumulator is above the interval. The first real step
    // reaches 0.25, which is equal, so nothing is born. The next reaches 0.5, gives one particle
    // and leaves 0.25. An interval that is inexact in binary would make this edge unpredictable.
    source->SpawnRate = 4.0f; // interval 0.25 s, exact in binary
    Lifetime(10.0f);
    effect->Active();
    effect->Update(0.25f); // step 0
    effect->Update(0.25f);
    EXPECT_EQ(source->GetLiveCount(), 0u);
    EXPECT_EQ(source->GetSpawnAccumulator(), 0.25f);
    effect->Update(0.25f);
    EXPECT_EQ(source->GetLiveCount(), 1u);
    EXPECT_EQ(source->GetSpawnAccumulator(), 0.25f);
}

TEST_F(SourceClock, BurstAddsMinUpToBelowMax)
{
    source->SpawnRate = 0.0f;
    source->MinExtraBrust = 2;
    source->MaxExtraBrust = 5;
    Lifetime(10.0f);
    std::srand(7);
    std::set<uint32_t> seen;
    for (int run = 0; run < 300; ++run) {
        // Activating an effect that is still active starts it afresh. If old particles stayed, the
        // count would climb past 4.
        effect->Active();
        effect->Update(0.1f);
        seen.insert(source->GetLiveCount());
    }
    // The maximum itself is never drawn. The fixed seed and 300 runs are there so that each of the
    // three values turns up.
    EXPECT_EQ(seen, (std::set<uint32_t>{2, 3, 4}));
}

TEST_F(SourceClock, ABurstBelowItsMinimumFillsThePoolAndNoMore)
{
    source->SpawnRate = 0.0f;
    source->MinExtraBrust = 5;
    // The maximum lies below the minimum, so the range is upside down. The burst then asks for
    // more than the pool holds, and the pool size of 50 is the bound.
    source->MaxExtraBrust = 2;
    ASSERT_TRUE(source->SetMaxAmount(50));
    Lifetime(10.0f);
    effect->Active();
    effect->Update(0.1f);
    EXPECT_EQ(source->GetLiveCount(), 50u);
}

TEST_F(SourceClock, RepeatsRunAfterTheirDelayAndNeverCutLiveParticles)
{
    source->SpawnRate = 0.0f;
    source->MinExtraBrust = source->MaxExtraBrust = 1;
    source->Duration = 0.25f;
    source->RepeatTimes = 3;
    source->LoopDelayTime = 1.0f;
    // Lifetime, Duration, delay and the step of 0.125 s are all exact in binary, so the update
    // counts below hold without tolerance.
    Lifetime(0.5f);
    effect->Active();
    // Update numbers at which each run first shows a particle and at which
    // each later run begins.
    std::vector<uint32_t> runStarts, runChanges;
    // Runs are counted from 1, so the first run does not register as a change.
    uint32_t lastLoop = 1, lastLive = 0;
    for (uint32_t step = 0; step < 200 && effect->IsActive(); ++step) {
        effect->Update(0.125f);
        if (source->GetLoop() != lastLoop) {
            runChanges.push_back(step);
            lastLoop = source->GetLoop();
        }
        // Catches only the step from no particle to some, which marks the first sight of each run.
        if (lastLive == 0 && source->GetLiveCount() > 0)
            runStarts.push_back(step);
        lastLive = source->GetLiveCount();
    }
    EXPECT_FALSE(effect->IsActive());
    EXPECT_EQ(lastLoop, 3u);
    ASSERT_EQ(runStarts.size(), 3u);
    // Three runs have only two changes between them.
    ASSERT_EQ(runChanges.size(), 2u);
    for (size_t run = 0; run < 2; ++run) {
        // The particle lives 0.5 s (4 steps) although spawning stops after
        // 0.25 s: the run waits for it.
        EXPECT_GE(runChanges[run] - runStarts[run], 4u);
        // The next run restarts its clock with a step of 0, then waits
        // LoopDelayTime, 1 s (8 steps), before its particle.
        EXPECT_EQ(runStarts[run + 1] - runChanges[run], 1u + 8u);
    }
}

TEST_F(SourceClock, FinishWithoutAtOnceStopsInTheFirstUpdateWithoutParticles)
{
    source->SpawnRate = 10.0f;
    Lifetime(0.5f);
    effect->Active();
    for (int i = 0; i < 5; ++i)
        effect->Update(0.1f);
    ASSERT_GT(source->GetLiveCount(), 0u);
    effect->Finish(false);
    EXPECT_TRUE(effect->IsFinishing());
    int steps = 0;
    while (source->GetLiveCount() > 0 && steps < 100) {
        // The source must count as running until its last particle is gone, although it was told
        // to finish.
        EXPECT_TRUE(source->IsRunning());
        effect->Update(0.1f);
        ++steps;
    }
    // A lifetime of 0.5 s takes five steps of 0.1 s; the sixth leaves room for rounding.
    EXPECT_LE(steps, 6);
    EXPECT_FALSE(source->IsRunning());
    EXPECT_FALSE(effect->IsActive());
}

TEST_F(SourceClock, FinishAtOnceDropsEveryParticle)
{
    Lifetime(10.0f);
    effect->Active();
    for (int i = 0; i < 5; ++i)
        effect->Update(0.1f);
    // A hard finish works at once: the particles are gone before any further update, and the
    // finishing state is not entered.
    effect->Finish(true);
    EXPECT_EQ(source->GetLiveCount(), 0u);
    EXPECT_FALSE(effect->IsActive());
    EXPECT_FALSE(effect->IsFinishing());
    effect->Finish(false); // not running: nothing
    EXPECT_FALSE(effect->IsFinishing());
}

TEST_F(SourceClock, KillingMovesTheLastParticleIntoTheGap)
{
    source->SpawnRate = 0.0f;
    source->MinExtraBrust = source->MaxExtraBrust = 3;
    Lifetime(10.0f);
    effect->Active();
    effect->Update(0.1f);
    ASSERT_EQ(source->GetLiveCount(), 3u);
    NPCommonParticle* last = source->GetLiveParticle(2);
    // An age of 1 ends the particle at the next update.
    source->GetLiveParticle(0)->mAge = 1.0f;
    effect->Update(0.1f);
    ASSERT_EQ(source->GetLiveCount(), 2u);
    // The last particle fills slot 0 while keeping its address, so a death changes the order of
    // the live list. An index into it may mean another particle after an update, while the pointer
    // still means the same one.
    EXPECT_EQ(source->GetLiveParticle(0), last);
}

TEST_F(SourceClock, PoolSizesPastTheLimitAreRefused)
{
    EXPECT_FALSE(source->SetMaxAmount(NPParticleCommonSRC::kMaxAmountLimit + 1));
    // A refused size leaves the default of 200 in place.
    EXPECT_EQ(source->GetMaxAmount(), 200u);
    // Zero is accepted, but a source with an empty pool does not stay running, and that in turn
    // ends the effect.
    EXPECT_TRUE(source->SetMaxAmount(0));
    effect->Active();
    effect->Update(0.1f);
    EXPECT_FALSE(source->IsRunning());
    EXPECT_FALSE(effect->IsActive()); // no running source
}
} // namespace
