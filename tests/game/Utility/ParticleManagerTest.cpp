/*
 * Plays particle effects through ParticleManager and checks loading, saving, lifetime, record
 * reuse, callbacks and placement. A test first loads templates into numbered slots, then either
 * takes a bare effect from CreateParticle or calls PlayScreenParticle, which keeps the effect in a
 * record of one of two layers. Frames are stepped by hand, with Update and the two render calls,
 * and a played effect starts only once it has been drawn. The switch that turns particles off
 * comes from a fake query object.
 */
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <algorithm>

#include <gtest/gtest.h>

#include "FakeQueries.h"
#include "NP2DSRenderStep.h"
#include "NPParticleSFX.h"
#include "ParticleManager.h"
#include "ScreenMetrics.h"
#include "SpriteFixture.h"

namespace {
using Lumora::ParticleManager;

// Types the game plays at screen points: they must end by themselves, or
// their records and callbacks never free.
constexpr int kScreenTypes[] = {5, 6, 7, 8, 9, 16, 18};
// One thirtieth of a second, so counts such as 30 * 10 below mean ten seconds of play.
constexpr float kFrame = 1.0f / 30.0f;

class ParticleManagerTest : public SpriteFixture
{
protected:
    void SetUp() override
    {
        // The manager is created after the sprite fixture is up and destroyed before it goes down,
        // so it never outlives what the fixture provides.
        SpriteFixture::SetUp();
        Start();
        ParticleManager::Create();
        manager = ParticleManager::self;
    }
    void TearDown() override
    {
        ParticleManager::Destroy();
        // The placement test changes the global screen metrics, which would otherwise carry over
        // into later tests.
        Lumora::ResetScreenMetrics();
        SpriteFixture::TearDown();
    }
    std::string ReadFile(const std::string& path) const
    {
        // Binary mode keeps the bytes as they are for exact comparison. A file that can't be
        // opened gives an empty string, so callers must assert that the save worked before
        // comparing.
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Updates and draws a frame the way the game does.
    void Frame()
    {
        manager->Update(kFrame);
        manager->RenderUnderUI();
        manager->RenderOverUI();
        // The render step is emptied after each frame, or the sprites of all simulated frames
        // would pile up in it.
        NP2DSRenderStep::sInstance->Clear();
    }

    ParticleManager* manager = nullptr;
};

// Count is a plain function taking void*, so the log's own address travels as the callback data.
// The log must therefore outlive the effect it is given to.
struct CallbackLog
{
    int calls = 0;
    static void Count(void* data) { ++static_cast<CallbackLog*>(data)->calls; }
};

// Frames until the effect stops, or -1 after `limit` frames.
int FramesToEnd(NPParticleSFX& effect, int limit)
{
    // Counting starts at 1, so an effect that ends in its first update returns 1 and any positive
    // result means that it ended.
    for (int frame = 1; frame <= limit; ++frame) {
        effect.Update(kFrame);
        effect.Render();
        NP2DSRenderStep::sInstance->Clear();
        if (!effect.IsActive())
            return frame;
    }
    return -1;
}

TEST_F(ParticleManagerTest, EveryTypeLoadsFromOurFiles)
{
    manager->LoadParticles();
    EXPECT_EQ(manager->GetLastError(), "");
    for (int type = 0; type < ParticleManager::kTypeCount; ++type) {
        SCOPED_TRACE(ParticleManager::kParticleFiles[type]);
        const NPParticleSFX* effect = manager->GetTemplate(type);
        ASSERT_NE(effect, nullptr);
        EXPECT_TRUE(effect->IsLoaded());
        EXPECT_FALSE(effect->IsActive()); // activated and finished at once
    }
}

TEST_F(ParticleManagerTest, EveryFileSurvivesSaveAndLoad)
{
    for (int type = 0; type < ParticleManager::kTypeCount; ++type) {
        SCOPED_TRACE(ParticleManager::kParticleFiles[type]);
        auto first = NPMakeOwned<NPParticleSFX>();
        ASSERT_TRUE(first->LoadFromXML(ParticleManager::kParticleFiles[type]));
        ASSERT_TRUE(first->SaveIntoXML(Root() + "first.particle"));
        auto second = NPMakeOwned<NPParticleSFX>();
        ASSERT_TRUE(second->LoadFromXML(Root() + "first.particle"));
        ASSERT_TRUE(second->SaveIntoXML(Root() + "second.particle"));
        // The two saves are compared with each other, not with the shipped file, whose layout may
        // differ from what the writer produces. Equal bytes mean that loading loses nothing the
        // save writes, and the source count compares the loaded effects directly.
        EXPECT_EQ(ReadFile(Root() + "first.particle"), ReadFile(Root() + "second.particle"));
        EXPECT_EQ(second->GetSources().size(), first->GetSources().size());
    }
}

TEST_F(ParticleManagerTest, EveryTypePlaysToItsEnd)
{
    manager->LoadParticles();
    for (int type = 0; type < ParticleManager::kTypeCount; ++type) {
        SCOPED_TRACE(ParticleManager::kParticleFiles[type]);
        NPOwned<NPParticleSFX> effect = manager->CreateParticle(type);
        ASSERT_NE(effect, nullptr);
        effect->GetLocalTransform().translation = NPVector3(32.0f, 32.0f, 0.0f);
        // The translation was written through a reference, which the effect can't notice, so the
        // change has to be announced.
        effect->MarkTransformChanged();
        effect->Active();
        const int frames = FramesToEnd(*effect, 30 * 10);
        const bool screen = std::find(std::begin(kScreenTypes), std::end(kScreenTypes), type) != std::end(kScreenTypes);
        if (screen) {
            EXPECT_GT(frames, 0) << "a screen effect must end by itself";
        }
        // A result of -1 means still running after 300 frames, which is allowed for types outside
        // kScreenTypes. These are told to finish and then get 600 more frames to die out.
        if (frames < 0) {
            effect->Finish(false);
            EXPECT_GT(FramesToEnd(*effect, 30 * 20), 0) << "a looping effect must wind down";
        }
    }
}

TEST_F(ParticleManagerTest, RecordsAreReusedOnceTheirEffectsEnded)
{
    ASSERT_TRUE(manager->LoadParticleTemplate(ParticleManager::kParticleFiles[6], 6));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(manager->PlayScreenParticle(6, 10 * i, 20, true));
    // A live reference into the layer: the checks after the frames below see the records' current
    // state without fetching them again.
    const auto& records = manager->GetLayer(true).at(6);
    ASSERT_EQ(records.size(), 3u);
    // Remembering the third instance's address lets the end of the test prove that its record was
    // kept and not rebuilt.
    const NPParticleSFX* third = records[2].instance.get();
    for (int frame = 0; frame < 30 * 10; ++frame)
        Frame();
    for (const auto& record : records)
        EXPECT_FALSE(record.inUse);
    // With all three records free, the new play takes the first one: the list stays at three and
    // only records[0] is in use again.
    ASSERT_TRUE(manager->PlayScreenParticle(6, 1, 2, true));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_TRUE(records[0].inUse);
    EXPECT_FALSE(records[1].inUse);
    EXPECT_EQ(records[2].instance.get(), third);
    EXPECT_TRUE(manager->GetLayer(false).empty());
}

TEST_F(ParticleManagerTest, TheCallbackRunsOnceInTheUpdateThatEndsTheEffect)
{
    ASSERT_TRUE(manager->LoadParticleTemplate(ParticleManager::kParticleFiles[7], 7));
    CallbackLog log;
    ASSERT_TRUE(manager->PlayScreenParticle(7, 5, 5, false, &CallbackLog::Count, &log));
    const auto& record = manager->GetLayer(false).at(7)[0];
    manager->Update(kFrame); // not drawn yet: not started, not updated
    EXPECT_FALSE(record.started);
    int frame = 0;
    for (; frame < 30 * 10 && log.calls == 0; ++frame) {
        // Read before the update, so that active before and inactive after pin the end of the
        // effect to the very Update that ran the callback. Each pass draws first because the
        // drawing is what starts the effect.
        const bool wasActive = record.instance->IsActive();
        manager->RenderOverUI();
        NP2DSRenderStep::sInstance->Clear();
        manager->Update(kFrame);
        if (log.calls == 1) {
            EXPECT_TRUE(wasActive);
            EXPECT_FALSE(record.instance->IsActive());
            EXPECT_FALSE(record.inUse);
        }
    }
    EXPECT_EQ(log.calls, 1);
    // Thirty more frames show that the freed record doesn't call back a second time.
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_EQ(log.calls, 1);
}

TEST_F(ParticleManagerTest, WithTheSwitchOffNothingPlaysAndNothingCallsBack)
{
    ASSERT_TRUE(manager->LoadParticleTemplate(ParticleManager::kParticleFiles[6], 6));
    FakeStoreQueries stores;
    stores.particlesOn = false;
    CallbackLog log;
    EXPECT_TRUE(manager->PlayScreenParticle(6, 5, 5, true, &CallbackLog::Count, &log));
    // Type 3 has no template, yet the call still returns true: with the switch off a play counts
    // as done before the template matters.
    EXPECT_TRUE(manager->PlayScreenParticle(3, 5, 5, true, &CallbackLog::Count, &log)); // no template either
    for (int i = 0; i < 30 * 5; ++i)
        Frame();
    EXPECT_EQ(log.calls, 0);
    EXPECT_TRUE(manager->GetLayer(true).empty());
}

TEST_F(ParticleManagerTest, PlayedEffectsStandAtTheirPointScaledByTheScreen)
{
    // A 1920 by 1280 screen gives g_SCALE 2, so the expected scale is (2, 2, 0), while the point
    // stays at 120, 340 without being multiplied.
    Lumora::InitScreen(1920, 1280);
    ASSERT_TRUE(manager->LoadParticleTemplate(ParticleManager::kParticleFiles[9], 9));
    ASSERT_TRUE(manager->PlayScreenParticle(9, 120, 340, true));
    NPParticleSFX& effect = *manager->GetLayer(true).at(9)[0].instance;
    NPTransform& local = effect.GetLocalTransform();
    EXPECT_EQ(local.translation, NPVector3(120.0f, 340.0f, 0.0f));
    EXPECT_EQ(local.scale, NPVector3(Lumora::g_SCALE, Lumora::g_SCALE, 0.0f));
    EXPECT_EQ(Lumora::g_SCALE, 2.0f);
    EXPECT_TRUE(effect.IsActive());
}

TEST_F(ParticleManagerTest, ABrokenFileReportsItselfAndItsPlaysFail)
{
    Write("broken.particle", "<NPParticleSpriteSRC><BaseTexel></BaseTexel></NPParticleSpriteSRC>");
    const std::string path = Root() + "broken.particle";
    EXPECT_FALSE(manager->LoadParticleTemplate(path, 2));
    EXPECT_EQ(manager->GetLastError(), "ParticleFile [" + path + "] load failed!");
    EXPECT_EQ(manager->GetTemplate(2), nullptr);
    CallbackLog log;
    // A refused play returns false and drops its callback, unlike a play with the switch off,
    // which returns true.
    EXPECT_FALSE(manager->PlayScreenParticle(2, 0, 0, true, &CallbackLog::Count, &log));
    EXPECT_EQ(manager->GetLastError(), "Particle [2] not loaded yet!");
    EXPECT_EQ(manager->CreateParticle(2), nullptr);
    EXPECT_EQ(log.calls, 0);
}
} // namespace
