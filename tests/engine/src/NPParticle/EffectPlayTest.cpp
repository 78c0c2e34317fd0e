/*
 * Plays whole particle effects and checks what the update loop does to them: stopping, looping,
 * freezing, finishing, placing by the emitter and surviving bad numbers. Most tests share one
 * empty effect, add sources to it, set fields, then call Active and step time with Update before
 * they read flags and live particles. The last test goes through the file loader instead: it
 * damages a valid effect text, loads it, and plays and renders an instance of whatever still
 * loads.
 */
#include <cstdlib>
#include <limits>
#include <string>

#include "NPParticleLookMODs.h"
#include "NPParticleMotionMODs.h"
#include "NPParticleUVMODs.h"
#include "ParticleFixture.h"

namespace {
// An effect of texture-less sources; playing needs no GL.
class EffectPlay : public ::testing::Test
{
protected:
    // Runs before each test, so no test relies on another one having set up the lookup tables.
    void SetUp() override { NPMathWrap::SetupLUT(); }
    // With a spawn rate of 0 and a burst whose minimum equals its maximum, a run gives exactly two
    // particles. The effect owns the source; the returned pointer only borrows it and ends with
    // it.
    NPParticleSpriteSRC* AddSource(float lifetime, float duration)
    {
        auto source = std::make_unique<NPParticleSpriteSRC>();
        source->SpawnRate = 0.0f;
        source->MinExtraBrust = source->MaxExtraBrust = 2;
        source->Duration = duration;
        auto life = std::make_unique<NPParticleSeedLifetimeMOD>();
        life->MinBaseLifetime = life->MaxBaseLifetime = lifetime;
        source->Attach(std::move(life));
        auto velocity = std::make_unique<NPParticleSeedVelocityMOD>();
        source->Attach(std::move(velocity));
        // Taken before the move below, after which the unique_ptr is empty.
        NPParticleSpriteSRC* held = source.get();
        effect->Attach(std::move(source));
        return held;
    }

    NPOwned<NPParticleSFX> effect = NPMakeOwned<NPParticleSFX>();
};

TEST_F(EffectPlay, WithoutSourcesAnEffectStopsInItsFirstUpdate)
{
    effect->Active();
    EXPECT_TRUE(effect->IsActive());
    // Active succeeds without sources; it is the update that finds nothing running and stops the
    // effect.
    effect->Update(0.1f);
    EXPECT_FALSE(effect->IsActive());
}

TEST_F(EffectPlay, ALoopingEffectRestartsOneUpdateAfterItStopped)
{
    AddSource(0.2f, 0.1f);
    effect->SetFlag(NPParticleSFX::kLoop, true);
    effect->Active();
    int updates = 0;
    // The particles live 0.2 s, so a few steps of 0.05 s are enough. The cap of 100 only keeps a
    // failing run from looping forever.
    while (effect->IsActive() && updates < 100) {
        effect->Update(0.05f);
        ++updates;
    }
    ASSERT_FALSE(effect->IsActive());
    effect->Update(0.05f);
    EXPECT_TRUE(effect->IsActive());
    EXPECT_EQ(effect->GetDeltaTime(), 0.0f); // restarted, not updated
    // A soft finish lets the live particles run out, so the effect stays active and reports that
    // it is finishing until they are gone.
    effect->Finish(false);
    EXPECT_TRUE(effect->IsFinishing());
    for (int i = 0; i < 100 && effect->IsActive(); ++i)
        effect->Update(0.05f);
    EXPECT_FALSE(effect->IsActive());
    effect->Update(0.05f); // the loop bit still holds
    EXPECT_TRUE(effect->IsActive());
    // The restart also clears the finishing state; otherwise the new run would begin by ending.
    EXPECT_FALSE(effect->IsFinishing());
}

TEST_F(EffectPlay, FrozenEffectsFollowTheNodeButKeepTheirParticles)
{
    NPParticleSpriteSRC* source = AddSource(10.0f, 0.0f);
    effect->Active();
    effect->Update(0.1f);
    // The first update has step 0 and only gives birth. This second one moves the particles to y =
    // -10, so the saved position differs from the place of birth.
    effect->Update(0.1f);
    ASSERT_EQ(source->GetLiveCount(), 2u);
    const NPVector2 before = source->GetLiveParticle(0)->mPosition;
    effect->SetFlag(NPParticleSFX::kFrozen, true);
    effect->GetLocalTransform().translation = NPVector3(5.0f, 6.0f, 0.0f);
    effect->MarkTransformChanged();
    // Unfrozen, this step would carry the particles on to y = -20.
    effect->Update(0.1f);
    EXPECT_EQ(effect->GetDeltaTime(), 0.0f);
    EXPECT_EQ(source->GetLiveParticle(0)->mPosition, before);
    // Elements 12 and 13 of the matrix hold the x and y translation, which must follow the node
    // even while time stands still.
    EXPECT_EQ(effect->GetEmitterMatrix().m[12], 5.0f);
    EXPECT_EQ(effect->GetEmitterMatrix().m[13], 6.0f);
}

TEST_F(EffectPlay, TheAngleTakesItsSignFromTheYComponent)
{
    effect->GetLocalTransform().rotation.FmAxisAngle(0.0f, 0.0f, 1.0f, NPMathWrap::PI / 2.0f);
    effect->MarkTransformChanged();
    // A step of 0 on an effect that was not activated still refreshes the angle. A turn of +90
    // degrees about z reads as -90.
    effect->Update(0.0f);
    EXPECT_NEAR(effect->GetAngle(), -90.0f, 1e-3f);
}

TEST_F(EffectPlay, AttachInsertsBeforeAnIndexAndAppendsOtherwise)
{
    struct Case
    {
        int index;
        size_t at;
    };
    // With two sources present, 0 and 1 insert before that index, while -1, 2 and 7 all append and
    // so end up at position 2.
    for (const Case c : {Case{-1, 2}, Case{2, 2}, Case{0, 0}, Case{1, 1}, Case{7, 2}}) {
        SCOPED_TRACE(c.index);
        // Drops the two sources left over from the previous case; without this the size check of 3
        // below would fail.
        effect->Delete();
        AddSource(1.0f, 0.0f);
        AddSource(1.0f, 0.0f);
        auto extra = std::make_unique<NPParticleSpriteSRC>();
        NPParticleCommonSRC* held = extra.get();
        effect->Attach(std::move(extra), c.index);
        ASSERT_EQ(effect->GetSources().size(), 3u);
        EXPECT_EQ(effect->GetSources()[c.at].get(), held);
        EXPECT_EQ(held->mOwner, effect.get());
        // Detach hands ownership back and clears the owner. The object stays alive in `back`, so
        // the second Detach gets a valid pointer that is simply no longer in the list.
        std::unique_ptr<NPParticleCommonSRC> back = effect->Detach(held);
        EXPECT_EQ(back.get(), held);
        EXPECT_EQ(held->mOwner, nullptr);
        EXPECT_EQ(effect->Detach(held), nullptr);
    }
}

TEST_F(EffectPlay, WildNumbersNeverCrashOrHang)
{
    NPParticleSpriteSRC* source = AddSource(1.0f, 0.0f);
    source->SpawnRate = -5.0f;
    source->TimeScale = 1e30f;
    // The minimum is now far above the maximum of 2 set by AddSource, so a burst size found by
    // plain subtraction would wrap around.
    source->MinExtraBrust = 0xFFFFFFFFu;
    effect->Active();
    // The ordinary step at the end runs on whatever state the infinite-looking, negative and NaN
    // steps left behind.
    for (float dt : {0.1f, 1e30f, -1.0f, std::numeric_limits<float>::quiet_NaN(), 0.1f})
        effect->Update(dt);
    EXPECT_LE(source->GetLiveCount(), source->GetMaxAmount());
}

TEST_F(EffectPlay, WorldSpaceParticlesAreBornWhereTheEmitterStands)
{
    NPParticleSpriteSRC* source = AddSource(10.0f, 0.0f);
    source->XFormMode = NPParticleCommonSRC::kWorldSpace;
    source->Scale = 3.0f;
    NPTransform& local = effect->GetLocalTransform();
    local.translation = NPVector3(100.0f, 50.0f, 0.0f);
    local.scale = NPVector3(2.0f, 2.0f, 1.0f);
    effect->MarkTransformChanged();
    effect->Active();
    effect->Update(0.1f);
    ASSERT_EQ(source->GetLiveCount(), 2u);
    const NPCommonParticle* p = source->GetLiveParticle(0);
    // Source scale 3 times node scale 2 gives 6, and the same factor turns the seed speed of 100
    // into 600.
    EXPECT_EQ(p->mScale, 6.0f);
    EXPECT_EQ(p->mPosition, NPVector2(100.0f, 50.0f));
    EXPECT_EQ(p->mVelocity, NPVector2(0.0f, -600.0f)); // seed velocity (0, -100) x mScale, unrotated
    // Moving the emitter leaves world-space particles behind.
    local.translation = NPVector3(0.0f, 0.0f, 0.0f);
    effect->MarkTransformChanged();
    effect->Update(0.1f);
    // Only x is compared, because the velocity has no x part while y keeps moving.
    EXPECT_FLOAT_EQ(source->GetLiveParticle(0)->mPosition.x, 100.0f);
}

TEST_F(EffectPlay, SubEffectColoursClampInsteadOfSpilling)
{
    auto sub = NPMakeOwned<NPParticleSubSFX>();
    auto made = std::make_unique<NPParticleSpriteSRC>();
    NPParticleSpriteSRC* source = made.get();
    source->SpawnRate = 0.0f;
    source->MinExtraBrust = source->MaxExtraBrust = 1;
    auto life = std::make_unique<NPParticleSeedLifetimeMOD>();
    source->Attach(std::move(life));
    auto tint = std::make_unique<NPParticleFixedColorMOD>();
    tint->BaseColorR = 0.5f;
    tint->BaseColorG = 0.5f;
    source->Attach(std::move(tint));
    sub->Attach(std::move(made));
    // A factor above 1 is the point here: without a clamp, the red product would overflow its byte
    // into alpha.
    sub->mColor = NPColor(4.0f, 0.5f, 1.0f, 1.0f);
    sub->Active();
    sub->Update(0.1f);
    sub->Update(0.1f);
    ASSERT_EQ(source->GetLiveCount(), 1u);
    // Red 127 x 4 clamps to 255; green 127 x 0.5 = 63; blue and alpha stay.
    EXPECT_EQ(source->GetLiveParticle(0)->mColor, 0xFFFF3FFFu);
}

// Damaged copies of a valid effect file (cut, bytes flipped) load or fail
// cleanly, and whatever loads plays.
class DamagedFile : public ParticleFixture
{
};

TEST_F(DamagedFile, LoadsOrFailsButNeverCrashes)
{
    const std::string text =
        Source("<SpawnRate>50</SpawnRate><MaxAmount>30</MaxAmount><Duration>0.5</Duration>" +
               Mod("NPParticleSeedLifetimeMOD", NPParticleSeedLifetimeMOD::kTypeHash,
                   "<MinBaseLifetime>0.2</MinBaseLifetime>") +
               Mod("NPParticleCurvedColorMOD", 2247798946u,
                   "<CurveA><CurveKey Mode=\"1\" Key=\"0\" Ret=\"1\" Leave=\"89\"/><CurveKey Key=\"1\" Ret=\"3\"/>"
                   "</CurveA>") +
               "<TilingU>4</TilingU><TilingV>2</TilingV>" +
               Mod("NPParticleFlipbookUVMOD", NPParticleFlipbookUVMOD::kTypeHash));
    // A fixed seed repeats the same damage on each run with the same C library, so a failing round
    // can be replayed.
    std::srand(11);
    for (int round = 0; round < 150; ++round) {
        std::string damaged = text;
        // Every third round cuts the text to a shorter length, possibly to nothing; the other
        // rounds overwrite one to five bytes.
        if (round % 3 == 0) {
            damaged.resize(static_cast<size_t>(std::rand()) % damaged.size());
        } else {
            for (int flips = 0; flips < 1 + round % 5; ++flips)
                damaged[static_cast<size_t>(std::rand()) % damaged.size()] = static_cast<char>(std::rand() % 256);
        }
        auto effect = NPMakeOwned<NPParticleSFX>();
        if (!effect->LoadFromXML(Effect("damaged.particle", damaged))) {
            // After a failed load the effect must refuse to make instances, so half-read data
            // cannot be played.
            EXPECT_EQ(effect->CreateInstance(), nullptr);
            continue;
        }
        NPOwned<NPParticleSFX> instance = effect->CreateInstance();
        ASSERT_NE(instance, nullptr);
        instance->Active();
        // Twenty steps of 0.05 s make 1 s, past the undamaged Duration of 0.5 s, so spawning and
        // running out are both exercised.
        for (int frame = 0; frame < 20; ++frame) {
            instance->Update(0.05f);
            instance->Render();
        }
        // Empties the batcher so that quads do not pile up over the 150 rounds.
        Step().Clear();
    }
}
} // namespace
