#include <gtest/gtest.h>

#include "NPGUIPanel.h"
#include "ParticleManager.h"
#include "PostGameSparks.h"
#include "ScreenMetrics.h"
#include "SpriteFixture.h"

namespace {
using Lumora::ParticleManager;

constexpr int kSparkType = 18;

class PostGameSparksTest : public SpriteFixture
{
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        Start();
        ParticleManager::Create();
        ASSERT_TRUE(ParticleManager::self->LoadParticleTemplate(ParticleManager::kParticleFiles[kSparkType], kSparkType));
        panel = NPGUIPanel::NewControl();
        panel->SetRenderRealX(200.0f);
        panel->SetRenderRealY(100.0f);
        panel->SetRenderRealW(560.0f);
        panel->SetRenderRealH(300.0f);
    }
    void TearDown() override
    {
        panel.reset();
        ParticleManager::Destroy();
        Lumora::ResetScreenMetrics();
        SpriteFixture::TearDown();
    }
    NPGUIControlOwned panel;
};

// The result and level-up pages' sparks fly behind the GUI: the page's
// captions stay readable, and sparks still alive when the page closes cannot
// cross the page that follows.
TEST_F(PostGameSparksTest, SparksPlayUnderTheGui)
{
    for (int i = 0; i < 8; ++i)
        Lumora::PlayPostGameSpark(panel.get(), 80, 170);
    const auto& under = ParticleManager::self->GetLayer(true);
    ASSERT_EQ(under.count(kSparkType), 1u);
    EXPECT_EQ(under.at(kSparkType).size(), 8u);
    EXPECT_TRUE(ParticleManager::self->GetLayer(false).empty());
}

TEST_F(PostGameSparksTest, NothingPlaysWithoutAControl)
{
    Lumora::PlayPostGameSpark(nullptr, 80, 170);
    EXPECT_TRUE(ParticleManager::self->GetLayer(true).empty());
    EXPECT_TRUE(ParticleManager::self->GetLayer(false).empty());
}

// Without a particle manager the spark is skipped and the page calling it
// goes on.
TEST_F(PostGameSparksTest, NothingPlaysWithoutAParticleManager)
{
    ParticleManager::Destroy();
    Lumora::PlayPostGameSpark(panel.get(), 80, 170);
    EXPECT_EQ(ParticleManager::self, nullptr);
}

} // namespace
