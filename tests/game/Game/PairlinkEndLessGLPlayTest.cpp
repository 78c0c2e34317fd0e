#include <GLES2/gl2.h>

#include <cstdint>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "App.h"
#include "ComboEffectManager.h"
#include "EngineHooks.h"
#include "Entity.h"
#include "EntityManager.h"
#include "Event.h"
#include "EventDefs.h"
#include "FixedSeed.h"
#include "FixedStepGLFixture.h"
#include "FrameworkHooks.h"
#include "Game.h"
#include "GameAIComponent.h"
#include "GameData.h"
#include "GameEvents.h"
#include "HeadlessGL.h"
#include "LumoraLoader.h"
#include "PairlinkConfig.h"
#include "PairlinkEndLessMode.h"
#include "PairlinkEntityView.h"
#include "PairlinkModeConfig.h"
#include "RandomGenerator.h"
#include "ScopedPlayOffline.h"
#include "TempDir.h"
#include "v3oFrameWork.h"
#include "v3oFrameWorkHooks.h"

namespace {

using Lumora::PairlinkAI;
using Lumora::PairlinkAIEndlessMode;
using Pos = Lumora::PairlinkMap::Pos;

constexpr int kLoadFrames = 8;
constexpr int kPreloadFrames = 64;
// Far beyond the time the waves take to fill the board once the taps stop.
constexpr float kTimeLimit = 120.0f; // seconds
// Taps stop once the game has shown a fever and a magnet after this many.
constexpr int kLeastTaps = 13;
// The bottom of the head-up's top bar, in screen pixels.
constexpr int kHeadUpBarBottom = 80;

// The endless game from the bundle's "PairlinkEndLess" template, run by the
// Linux shell's engine and framework hooks on a headless GL context with a
// fixed step of 1/32 s and touched through v3oFrameWorkTouch.
class PairlinkEndLessGLPlayTest : public FixedStepGLFixture
{
protected:
    void BeforeStart() override { Lumora::RandomGenerator::SetSeedRecorder(&m_Seed); }
    void AfterDone() override
    {
        Lumora::RandomGenerator::SetSeedRecorder(nullptr);
        Lumora::PairlinkModeConfig::ResetDynamicGameplayData();
    }

    PairlinkAIEndlessMode* LoadGame()
    {
        Vezaz::EntityManager& entities = *Vezaz::EntityManager::self;
        Lumora::Game::self->GetLoader().EnterGameEndless();
        for (int i = 0; i < kLoadFrames; ++i) {
            Frame();
            for (const auto& entry : entities.GetEntities())
                if (!entry.second->IsDead() && entry.second->name == Lumora::LumoraLoader::PAIRLINK_ENDLESS)
                    if (auto* rules = dynamic_cast<PairlinkAIEndlessMode*>(entry.second->GetComponent("AI")))
                        if (rules->GetState() == PairlinkAI::STATE_PLAY)
                            return rules;
        }
        return nullptr;
    }
    void Tap(const Pos& cell) { FixedStepGLFixture::Tap(*m_pRules, cell); }
    // A linkable pair whose cells' centres are on the screen and below the
    // head-up's top bar (its pause button would take the tap).
    bool OnScreenPair(Pos& a, Pos& b) const
    {
        const Lumora::PairlinkMap::BlockVec pairs = Lumora::PairlinkMap::self->GetAllHintPair();
        const auto onScreen = [this](const Lumora::Block* cell) {
            const int y = m_pRules->GetPosByVec(Pos(cell->x, cell->y), true).y;
            return y > kHeadUpBarBottom && y < kHeight;
        };
        for (size_t i = 0; i + 1 < pairs.size(); i += 2)
            if (onScreen(pairs[i]) && onScreen(pairs[i + 1])) {
                a = Pos(pairs[i]->x, pairs[i]->y);
                b = Pos(pairs[i + 1]->x, pairs[i + 1]->y);
                return true;
            }
        return false;
    }
    void Send(int type)
    {
        Vezaz::Event event(Vezaz::EVENT_CATEGORY_GAME, type);
        m_pRules->OnEvent(&event);
    }

    // Replays one seed at every reseed, so that the game's waves repeat.
    // The board's visuals draw from the same generator as the rules (link
    // jitter, tile appearances), so the art's tile count shapes the waves:
    // this seed's waves reach a fever with the bundle's ten kinds drawn and
    // the head-up's combo effects attached.
    PlayTest::FixedSeed m_Seed{5u};
    PairlinkAIEndlessMode* m_pRules = nullptr;
};

// Pairs tapped as the hint search finds them while the waves come: combos
// earn magnets, twelve kills a fever (one tap a pair); then the taps stop and
// the waves fill the board long before the clock runs out, the magnets left
// explode one a second and the result state follows.
TEST_F(PairlinkEndLessGLPlayTest, EndlessGamePlayedByTouchesToTheResult)
{
    Lumora::PairlinkModeConfig::s_DynamicGameplayData.endlessTimeLimit = kTimeLimit;
    Lumora::PairlinkConfig& configs = *Lumora::PairlinkConfig::self;
    configs.SetMode(Lumora::PAIRLINK_MODE_ENDLESS);
    configs.SetBestPlayTotal(Lumora::PairlinkConfig::FULL_TEAM_RESULTS);
    // The tile faces are the game's own pick at its stage start.
    Lumora::ComboEffectManager::self->ResetComboConfig();
    for (int i = 0; i < kPreloadFrames && !Lumora::GameData::self->IsPreloadingEnd(); ++i)
        Step();
    ASSERT_TRUE(Lumora::GameData::self->IsPreloadingEnd());
    m_pRules = LoadGame();
    ASSERT_NE(m_pRules, nullptr) << "the template's rules are the endless mode";
    Send(Lumora::EVENT_START_GAME);
    ASSERT_NE(dynamic_cast<Lumora::PairlinkEntityView*>(&m_pRules->GetBoardView()), nullptr);
    ASSERT_EQ(m_pRules->GetState(), PairlinkAI::STATE_PLAY);

    const Lumora::PairlinkMap& map = *Lumora::PairlinkMap::self;
    const int frameLimit = static_cast<int>((kTimeLimit + 2.0f) / kDt);
    int taps = 0;
    const auto enoughPlayed = [&] {
        return taps >= kLeastTaps && m_pRules->GetFeversEntered() >= 1 && m_pRules->GetMagnetsEarned() >= 1;
    };
    for (int frame = 0; frame < frameLimit && m_pRules->GetState() == PairlinkAI::STATE_PLAY; ++frame) {
        Pos a, b;
        if (frame % 4 == 0 && !enoughPlayed() && m_pRules->GetSelectA() < 0 && m_pRules->GetRemoveData().empty() &&
            OnScreenPair(a, b)) {
            Tap(a);
            if (!m_pRules->IsFever()) {
                Frame();
                Tap(b);
            }
            ++taps;
        }
        Frame();
    }
    ASSERT_EQ(m_pRules->GetState(), PairlinkAI::STATE_LOST);
    EXPECT_EQ(m_pRules->GetEndReason(), PairlinkAIEndlessMode::END_BOARD_FULL);
    EXPECT_LT(m_pRules->GetPlayTime(), kTimeLimit) << "the board filled before the clock ran out";
    EXPECT_TRUE(enoughPlayed()) << taps << " taps";
    EXPECT_GE(m_pRules->GetFeversEntered(), 1);
    EXPECT_GE(m_pRules->GetMagnetsEarned(), 1);
    EXPECT_GT(m_pRules->GetScore(), 0);

    // The lose wait, then the head-up page's time-over and score-plus
    // animations (their page is a stand-in: the test sends their ends).
    for (int i = 0; i < 32; ++i)
        Frame();
    EXPECT_EQ(m_pRules->GetStageState(), Lumora::GameAIComponent::STAGE_FAILED);
    EXPECT_GE(m_pRules->GetFinalScore(), m_pRules->GetScore());
    Send(Lumora::EVENT_TIME_OVER_SHOWN);
    Send(Lumora::EVENT_SCORE_PLUS_SHOWN);
    for (int i = 0; i < 64 * 40 && m_pRules->GetState() != PairlinkAIEndlessMode::STATE_SHOW_RESULT; ++i)
        Frame();
    EXPECT_EQ(m_pRules->GetState(), PairlinkAIEndlessMode::STATE_SHOW_RESULT);
    EXPECT_EQ(
        map.GetBlockNumber(Lumora::BLOCK_PARAM_ATTRIBUTE, Lumora::BLOCK_ATTRIBUTE_MAGNET, Lumora::BLOCK_RANGE_ROADS),
        0);
    EXPECT_EQ(m_pRules->GetScore(), m_pRules->GetFinalScore()) << "the score sent is the total on screen";
}

} // namespace
