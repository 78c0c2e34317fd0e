#include <algorithm>
#include <climits>

#include <gtest/gtest.h>

#include "GamePages.h"
#include "GamePorts.h"
#include "NPConfig.h"
#include "NPGUILib.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "NPRect.h"
#include "PairlinkUILevelUpImp.h"
#include "PanelCenter.h"
#include "ParticleManager.h"
#include "PostGameSparks.h"
#include "RandomGenerator.h"
#include "ScreenMetrics.h"
#include "SpriteFixture.h"
#include "TimerManager.h"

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

// A spark rises from one of the control's four corners, drawn at random:
// the low ones just outside its sides (lowRise above its bottom), the high
// ones 60 px inside them (highRise above), each pushed up to 9 px further
// out; at scale 1 over the panel at (200, 100), 560 x 300.
TEST_F(PostGameSparksTest, SparksRiseFromTheControlsFourCorners)
{
    Lumora::g_SCALE = 1.0f;
    Lumora::RandomGenerator::Init(7u);
    for (int i = 0; i < 400; ++i)
        Lumora::PlayPostGameSpark(panel.get(), 80, 170);
    const struct
    {
        const char* corner;
        int y;
        int minX;
        int maxX;
    } corners[] = {{"low left", 320, 191, 200},
                   {"low right", 320, 760, 769},
                   {"high left", 230, 251, 260},
                   {"high right", 230, 700, 709}};
    const auto& under = ParticleManager::self->GetLayer(true);
    ASSERT_EQ(under.count(kSparkType), 1u);
    ASSERT_EQ(under.at(kSparkType).size(), 400u);
    int placed = 0;
    for (const auto& c : corners) {
        int count = 0;
        int minX = INT_MAX;
        int maxX = INT_MIN;
        for (const auto& record : under.at(kSparkType))
            if (record.y == c.y && record.x >= c.minX - 20 && record.x <= c.maxX + 20) {
                ++count;
                minX = std::min(minX, record.x);
                maxX = std::max(maxX, record.x);
            }
        EXPECT_GT(count, 50) << c.corner;
        EXPECT_EQ(minX, c.minX) << c.corner;
        EXPECT_EQ(maxX, c.maxX) << c.corner;
        placed += count;
    }
    EXPECT_EQ(placed, 400) << "a spark away from every corner";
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

// The level-up page, from its layout, sparks around its decoration every
// half second while it is open: one spark a pass of its timer, under the GUI.
TEST_F(PostGameSparksTest, LevelUpPageSparksEveryHalfSecond)
{
    // The page registry over the bundle's layouts, and the timer the page
    // schedules its sparks with; gone with the test however it ends.
    struct Pages
    {
        Pages()
        {
            NPConfig::Reset();
            NPConfig::mGUIDesktop = NPVector2(960.0f, 640.0f);
            NPConfig::mOriDesktop = NPVector2(960.0f, 640.0f);
            NPConfig::mGUILanguagePath = "Language/";
            NPGUILib::Init();
            Lumora::PanelCenter::Create();
            Lumora::InstallGamePages(*Lumora::PanelCenter::self);
            Lumora::GamePorts::InstallAll();
            Lumora::TimerManager::Create();
        }
        ~Pages()
        {
            Lumora::TimerManager::Destroy();
            Lumora::GamePorts::RemoveAll();
            Lumora::PanelCenter::Destroy();
            NPGUILib::ShutDown();
            NPGUIControl::ClearControlFactories();
            NPConfig::Reset();
        }
    } pages;
    auto* page = dynamic_cast<Lumora::PairlinkUILevelUpImp*>(
        Lumora::PanelCenter::self->GetPanel(Lumora::PT_LEVEL_UP, true));
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->m_pdec3_Picture, nullptr);
    page->UpdateUI();
    for (int i = 0; i < 35; ++i)
        Lumora::TimerManager::self->Update(0.05f); // 1.75 s: passes at 0.5, 1 and 1.5 s
    EXPECT_EQ(page->GetParticlesPlayed(), 3);
    const auto& under = ParticleManager::self->GetLayer(true);
    ASSERT_EQ(under.count(kSparkType), 1u);
    EXPECT_EQ(under.at(kSparkType).size(), 3u);
    EXPECT_TRUE(ParticleManager::self->GetLayer(false).empty());
    // Beside the decoration the sparks rise 120 px from its bottom, 60 px in
    // from its sides 210 px.
    const NPRect at = page->m_pdec3_Picture->GetRenderRealRTAbs();
    for (const auto& record : under.at(kSparkType)) {
        const bool beside = record.x <= at.left || record.x >= at.right;
        EXPECT_EQ(record.y, at.bottom - int((beside ? 120 : 210) * Lumora::g_SCALE)) << record.x;
    }
}

} // namespace
