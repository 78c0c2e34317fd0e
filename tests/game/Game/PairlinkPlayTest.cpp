#include <memory>

#include <gtest/gtest.h>

#include "ComboEffectManager.h"
#include "Event.h"
#include "EventDefs.h"
#include "GameEvents.h"
#include "GameFixture.h"
#include "PairlinkAI.h"
#include "PairlinkConfig.h"
#include "PairlinkModeConfig.h"
#include "PlayTestMode.h"
#include "RandomGenerator.h"
#include "RecordingBoardView.h"
#include "ScreenMetrics.h"

namespace {

using Lumora::PairlinkAI;
using Pos = Lumora::PairlinkMap::Pos;

constexpr float kPlayDt = 1.0f / 32.0f;
// Frames between two links: a quarter of a second, inside the 2 s window.
constexpr int kFramesBetweenLinks = 8;

class PairlinkPlayTest : public GameTest::GameFixture
{
protected:
    void TearDown() override
    {
        m_pRules.reset();
        GameFixture::TearDown();
    }
    void Touch(const Pos& cell)
    {
        const Pos corner = m_pRules->GetPosByVec(cell, false);
        // The layout of the sprite visual's ActorTouchData (position first).
        struct
        {
            Pos position;
            Pos second;
            void* actor;
        } data{Pos(corner.x + Lumora::g_ITEM_W / 2, corner.y + Lumora::g_ITEM_H / 2), Pos(0, 0), nullptr};
        Vezaz::Event touched(Vezaz::EVENT_CATEGORY_ENTITY, Vezaz::EVENT_ENTITY_ACTOR_TOUCHED, &data);
        m_pRules->OnEvent(&touched);
    }
    void Step(PlayTest::RecordingBoardView& view)
    {
        m_pRules->OnUpdate(kPlayDt);
        view.Flush(*m_pRules);
    }

    std::unique_ptr<PlayTest::PlayTestMode> m_pRules;
};

// One of our maps from stage start to an empty board, by touches on the
// pairs the board's hint search finds; the score is summed here from the
// combo table, the pairs' marks and the timing grades.
TEST_F(PairlinkPlayTest, MapPlayedToAnEmptyBoardScoresTheComputedSum)
{
    Lumora::RandomGenerator::Init(25u);
    Lumora::PairlinkConfig::self->SetMode(Lumora::PAIRLINK_MODE_QUICK);
    Lumora::ComboEffectManager& combo = *Lumora::ComboEffectManager::self;
    combo.ResetComboConfig();
    const Lumora::PairlinkModeConfig& config = *Lumora::PairlinkConfig::self->GetCurrentModeConfig();

    m_pRules = std::make_unique<PlayTest::PlayTestMode>();
    auto owned = std::make_unique<PlayTest::RecordingBoardView>();
    PlayTest::RecordingBoardView& view = *owned;
    m_pRules->SetBoardView(std::move(owned));
    m_pRules->StartStage(Lumora::PAIRLINK_MODE_QUICK, 0, 1);
    Vezaz::Event loaded(Vezaz::EVENT_CATEGORY_ENTITY, Vezaz::EVENT_ENTITY_SCREEN_LOADED);
    m_pRules->OnEvent(&loaded);
    Vezaz::Event start(Vezaz::EVENT_CATEGORY_GAME, Lumora::EVENT_START_GAME);
    m_pRules->OnEvent(&start);
    ASSERT_TRUE(m_pRules->BoardBuilt());
    Lumora::PairlinkMap& map = *Lumora::PairlinkMap::self;
    const int pairs = static_cast<int>(map.GetBlockList().size()) / 2;
    ASSERT_GT(pairs, 0);

    for (int i = 0; i < 200 && m_pRules->GetState() != PairlinkAI::STATE_PLAY; ++i)
        Step(view);
    ASSERT_EQ(m_pRules->GetState(), PairlinkAI::STATE_PLAY);

    long expected = 0;
    int links = 0;
    float lastLink = m_pRules->GetPlayTime();
    while (!map.NormalBlocksEmpty() && links < pairs) {
        Pos a, b;
        ASSERT_TRUE(map.GetHintPair(&a, &b)) << "link " << links;
        const int marks = map.GetBlock(a)->ScoreBonus() + map.GetBlock(b)->ScoreBonus();
        const float since = m_pRules->GetPlayTime() - lastLink;
        Touch(a);
        Touch(b);
        ASSERT_EQ(m_pRules->GetRemoveData().size(), 1u) << "link " << links;
        view.Flush(*m_pRules);

        // Combo n scores entry n; a pair's marks multiply it; a link inside
        // the fast margin of the 2 s window adds P per tenth it beat it by.
        long gain = config.GetComboScoreByComboNum(links);
        if (marks > 0)
            gain *= marks;
        const float fast = 2.0f - static_cast<float>(combo.GetFastMargin()) / 1000.0f;
        if (links > 0 && since <= fast)
            gain += static_cast<int>((fast - since + 0.099f) * 10.0f) * combo.GetGradePoints();
        expected += gain;
        EXPECT_EQ(m_pRules->GetLastGain(), gain) << "link " << links;
        lastLink = m_pRules->GetPlayTime();
        ++links;
        for (int f = 0; f < kFramesBetweenLinks && !map.NormalBlocksEmpty(); ++f)
            Step(view);
    }
    EXPECT_EQ(links, pairs);
    EXPECT_TRUE(map.NormalBlocksEmpty());
    Step(view);
    EXPECT_EQ(m_pRules->GetState(), PairlinkAI::STATE_CLEARED);
    EXPECT_EQ(m_pRules->GetWins(), 1);
    EXPECT_EQ(m_pRules->GetScore(), expected);
    EXPECT_GT(expected, 0);
}

} // namespace
