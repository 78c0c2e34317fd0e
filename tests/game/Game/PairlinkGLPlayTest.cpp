#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "App.h"
#include "ComboEffectManager.h"
#include "EngineHooks.h"
#include "Entity.h"
#include "EntityManager.h"
#include "Event.h"
#include "EventDefs.h"
#include "FrameworkFixture.h"
#include "FixedStepGLFixture.h"
#include "FrameworkHooks.h"
#include "Game.h"
#include "GameData.h"
#include "GameAIComponent.h"
#include "GameEvents.h"
#include "HeadlessGL.h"
#include "ItemShow.h"
#include "LumoraLoader.h"
#include "PairlinkConfig.h"
#include "PairlinkEntityView.h"
#include "PairlinkItemVisual.h"
#include "PairlinkModeConfig.h"
#include "PlayTestMode.h"
#include "RandomGenerator.h"
#include "ScopedPlayOffline.h"
#include "TempDir.h"
#include "v3oFrameWork.h"
#include "v3oFrameWorkHooks.h"

namespace {

using Lumora::PairlinkAI;
using Lumora::PairlinkItemVisual;
using Pos = Lumora::PairlinkMap::Pos;

constexpr int kAppearFrames = 200;
// A link's tile animation ("wrong", once) ends well within a second.
constexpr int kLinkFrames = 64;
constexpr int kLoadFrames = 8;
constexpr int kPreloadFrames = 64;

int Channel(uint32_t pixel, int shift)
{
    return static_cast<int>((pixel >> shift) & 0xFF);
}

bool Differs(uint32_t a, uint32_t b)
{
    for (int shift : {0, 8, 16})
        if (std::abs(Channel(a, shift) - Channel(b, shift)) > 8)
            return true;
    return false;
}

// The stage's rules are the test mode, on a game entity built like the
// quick game's: touch background, interaction component, board visuals.
class PairlinkGLPlayTest : public FixedStepGLFixture
{
protected:
    void SetUp() override
    {
        FixedStepGLFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NE(Lumora::PairlinkConfig::self, nullptr);
    }

    // The quick game as the screen loader builds it, from the quick game's
    // template with the test mode as its rules.
    PlayTest::PlayTestMode* LoadGame()
    {
        Vezaz::EntityManager& entities = *Vezaz::EntityManager::self;
        entities.AddComponentPrototype(std::make_unique<PlayTest::PlayTestMode>());
        FrameworkTest::AddTemplates(
            FrameworkTest::TemplateXml({{Lumora::LumoraLoader::PAIRLINK_QUICK,
                                         {"<ClassName>TransformComponent</ClassName><Position>0,0</Position>",
                                          "<ClassName>PlayTestMode</ClassName>",
                                          "<ClassName>IAComponent</ClassName><LocalRect>0,0,960,640</LocalRect>",
                                          "<ClassName>PairlinkVisual</ClassName><Layer>0</Layer>",
                                          "<ClassName>LumoraAudioComponent</ClassName>"}}}));
        Lumora::Game::self->GetLoader().EnterGameQuick();
        for (int i = 0; i < kLoadFrames; ++i) {
            Frame();
            for (const auto& entry : entities.GetEntities())
                if (!entry.second->IsDead() && entry.second->name == Lumora::LumoraLoader::PAIRLINK_QUICK)
                    if (auto* rules = dynamic_cast<PlayTest::PlayTestMode*>(entry.second->GetComponent("AI")))
                        if (rules->BoardBuilt())
                            return rules;
        }
        return nullptr;
    }

    void Tap(const Pos& cell) { FixedStepGLFixture::Tap(*m_pRules, cell); }

    // The game's art preloaded, the quick game loaded and its gate opened
    // as the head-up page does after its count-down.
    void LoadAndStart()
    {
        for (int i = 0; i < kPreloadFrames && !Lumora::GameData::self->IsPreloadingEnd(); ++i)
            Step();
        ASSERT_TRUE(Lumora::GameData::self->IsPreloadingEnd());
        m_pRules = LoadGame();
        ASSERT_NE(m_pRules, nullptr);
        Vezaz::Event start(Vezaz::EVENT_CATEGORY_GAME, Lumora::EVENT_START_GAME);
        m_pRules->OnEvent(&start);
        ASSERT_NE(View(), nullptr) << "the rules drive the board entities' visuals";
    }

    // The pixel at each board cell's centre.
    std::vector<uint32_t> CellPixels(const std::vector<Pos>& cells) const
    {
        std::vector<uint32_t> pixels;
        for (const Pos& cell : cells) {
            const Pos centre = m_pRules->GetPosByVec(cell, true);
            pixels.push_back(m_pGL->PixelFromTop(centre.x, centre.y));
        }
        return pixels;
    }

    Lumora::PairlinkEntityView* View() { return dynamic_cast<Lumora::PairlinkEntityView*>(&m_pRules->GetBoardView()); }

    PlayTest::PlayTestMode* m_pRules = nullptr;
};

// One of our maps from stage start to an empty board, by touches on the
// pairs the board's hint search finds; the score is summed here from the
// combo table, the pairs' marks and the timing grades, and the frames show
// the tiles arrive and leave.
TEST_F(PairlinkGLPlayTest, MapPlayedByTouchesToAnEmptyBoardWithTheBoardDrawn)
{
    Lumora::PairlinkConfig& configs = *Lumora::PairlinkConfig::self;
    configs.SetMode(Lumora::PAIRLINK_MODE_QUICK);
    configs.SetBestPlayTotal(Lumora::PairlinkConfig::FULL_TEAM_RESULTS);
    // The tile faces are the game's own pick at its stage start.
    Lumora::ComboEffectManager& combo = *Lumora::ComboEffectManager::self;
    combo.ResetComboConfig();
    const Lumora::PairlinkModeConfig& config = *configs.GetCurrentModeConfig();

    // The login screen (a player without a server) preloads the game's
    // art, particles and sounds, then leaves for the main menu. The head-up
    // page opens the gate after its count-down; it is absent.
    LoadAndStart();
    if (HasFatalFailure())
        return;
    ASSERT_FALSE(configs.GetBlockShows().empty()) << "without the stage start's faces no tile is drawn";
    Lumora::PairlinkMap& map = *Lumora::PairlinkMap::self;
    const int pairs = static_cast<int>(map.GetBlockList().size()) / 2;
    ASSERT_GT(pairs, 0);
    std::vector<Pos> cells;
    for (const Lumora::Block* block : map.GetBlockList())
        cells.emplace_back(block->x, block->y);

    // The first stage waits 1.1 s before its tiles appear: the board is
    // still bare after a few frames.
    for (int i = 0; i < 2; ++i)
        Frame();
    ASSERT_EQ(m_pRules->GetState(), PairlinkAI::STATE_APPEAR);
    const std::vector<uint32_t> bare = CellPixels(cells);

    for (int i = 0; i < kAppearFrames && m_pRules->GetState() != PairlinkAI::STATE_PLAY; ++i)
        Frame();
    ASSERT_EQ(m_pRules->GetState(), PairlinkAI::STATE_PLAY);
    Frame();
    const std::vector<uint32_t> shown = CellPixels(cells);
    int drawn = 0;
    for (size_t i = 0; i < cells.size(); ++i)
        drawn += Differs(bare[i], shown[i]) ? 1 : 0;
    EXPECT_EQ(drawn, static_cast<int>(cells.size())) << "every tile is drawn on its cell";

    long expected = 0;
    int links = 0;
    float lastLink = m_pRules->GetPlayTime();
    while (!map.NormalBlocksEmpty() && links < pairs) {
        Pos a, b;
        ASSERT_TRUE(map.GetHintPair(&a, &b)) << "link " << links;
        const int marks = map.GetBlock(a)->ScoreBonus() + map.GetBlock(b)->ScoreBonus();
        const int second = m_pRules->GetIndexByVec(b);
        Tap(a);
        Frame();
        Tap(b);
        ASSERT_EQ(m_pRules->GetRemoveData().size(), 1u) << "link " << links;
        PairlinkItemVisual* tile = View()->Item(second);
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->GetItemState(), PairlinkItemVisual::TOUCHING_PAIRBLOCK) << "link " << links;

        // The pair goes when the second tile's animation ends: the tile is
        // hidden at once and its companion plays the removal.
        int frames = 0;
        while (!m_pRules->GetRemoveData().empty() && frames++ < kLinkFrames)
            Frame();
        ASSERT_TRUE(m_pRules->GetRemoveData().empty()) << "link " << links;
        EXPECT_EQ(tile->GetItemState(), PairlinkItemVisual::HIDDEN) << "link " << links;
        const Lumora::ItemShow* show = View()->Show(second);
        ASSERT_NE(show, nullptr);
        EXPECT_EQ(show->GetRelatedItem(), tile);

        // The visuals run after the rules in a frame, so the link was
        // scored at the play time this frame ended with.
        const float since = m_pRules->GetPlayTime() - lastLink;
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
    }
    EXPECT_EQ(links, pairs);
    EXPECT_TRUE(map.NormalBlocksEmpty());
    for (int i = 0; i < kLinkFrames && m_pRules->GetWins() == 0; ++i)
        Frame();
    EXPECT_EQ(m_pRules->GetState(), PairlinkAI::STATE_CLEARED);
    EXPECT_EQ(m_pRules->GetWins(), 1);
    EXPECT_EQ(m_pRules->GetScore(), expected);
    EXPECT_GT(expected, 0);

    // The removals and the clear's effects play out (the art decides how
    // long): the cells show the board without tiles again.
    const auto bareCells = [&] {
        const std::vector<uint32_t> cleared = CellPixels(cells);
        int count = 0;
        for (size_t i = 0; i < cells.size(); ++i)
            count += Differs(bare[i], cleared[i]) ? 0 : 1;
        return count;
    };
    int bareAgain = bareCells();
    for (int i = 0; i < 8 * kLinkFrames && bareAgain != static_cast<int>(cells.size()); ++i) {
        Frame();
        bareAgain = bareCells();
    }
    EXPECT_EQ(bareAgain, static_cast<int>(cells.size()));
}

// A bomb dropped onto the board (as twenty kills earn one) is drawn as a
// bomb, comes out of its preparation, and a tap sets it off: it goes with
// its pairs.
TEST_F(PairlinkGLPlayTest, ADroppedBombTakesATapAndGoesOffWithItsPairs)
{
    Lumora::PairlinkConfig::self->SetMode(Lumora::PAIRLINK_MODE_QUICK);
    Lumora::ComboEffectManager::self->ResetComboConfig();
    LoadAndStart();
    if (HasFatalFailure())
        return;
    for (int i = 0; i < kAppearFrames && m_pRules->GetState() != PairlinkAI::STATE_PLAY; ++i)
        Frame();
    ASSERT_EQ(m_pRules->GetState(), PairlinkAI::STATE_PLAY);
    Lumora::PairlinkMap& map = *Lumora::PairlinkMap::self;
    // A pair linked first frees cells for the bomb whatever the map.
    Pos a, b;
    ASSERT_TRUE(map.GetHintPair(&a, &b));
    Tap(a);
    Frame();
    Tap(b);
    for (int i = 0; i < kLinkFrames && !m_pRules->GetRemoveData().empty(); ++i)
        Frame();
    ASSERT_TRUE(m_pRules->GetRemoveData().empty());

    m_pRules->DropBomb();
    const auto bombCell = [&map]() -> const Lumora::Block* {
        for (const Lumora::Block* road : map.GetRoadList())
            if (road->attribute == Lumora::BLOCK_ATTRIBUTE_BOMB)
                return road;
        return nullptr;
    };
    const Lumora::Block* bomb = bombCell();
    ASSERT_NE(bomb, nullptr);
    const Pos at(bomb->x, bomb->y);
    const int index = m_pRules->GetIndexByVec(at);
    PairlinkItemVisual* tile = View()->Item(index);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->GetKind(), PairlinkItemVisual::KIND_BOMB);
    // Shown on the next play frame, then touchable once its look settles.
    for (int i = 0; i < kLinkFrames && !m_pRules->TouchableAt(index); ++i)
        Frame();
    ASSERT_TRUE(bomb->NormalVisible());
    EXPECT_NE(tile->GetItemState(), PairlinkItemVisual::PREPARE);
    ASSERT_TRUE(m_pRules->TouchableAt(index)) << "visual state " << tile->GetItemState();

    const size_t tiles = map.GetBlockList().size();
    const int strength = m_pRules->GetBombStrength();
    ASSERT_GT(strength, 0);
    Tap(at);
    EXPECT_EQ(bombCell(), nullptr) << "the bomb at " << at.x << "," << at.y << " took no tap";
    EXPECT_EQ(map.GetBlockList().size(), tiles - static_cast<size_t>(2 * strength));
    EXPECT_EQ(m_pRules->GetSelectA(), -1);
}

} // namespace
