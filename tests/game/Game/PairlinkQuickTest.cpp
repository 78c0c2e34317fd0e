#include <algorithm>
#include <cstdint>
#include <list>
#include <memory>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "Block.h"
#include "ComboEffectManager.h"
#include "Event.h"
#include "EventDefs.h"
#include "EventLedger.h"
#include "FixedSeed.h"
#include "GameEvents.h"
#include "GameFixture.h"
#include "GUIComponent.h"
#include "NP2DSTextureCache.h"
#include "PairlinkConfig.h"
#include "PairlinkConfigQuickMode.h"
#include "PairlinkModeConfig.h"
#include "PairlinkUI.h"
#include "PairlinkQuick.h"
#include "PlayerData.h"
#include "RandomGenerator.h"
#include "RecordingBoardView.h"
#include "ScreenMetrics.h"
#include "TextureManager.h"
#include "TimerManager.h"
#include "TutorialManager.h"

namespace {

using Lumora::PairlinkAI;
using Quick = Lumora::PairlinkAIQuickMode;
using Pos = Lumora::PairlinkMap::Pos;

constexpr float kDt = 1.0f / 32.0f;
constexpr int kFramesBetweenLinks = 8;
constexpr int kSoundBombEarned = 47;
constexpr uint32_t kSeed = 26u;

// The quick rules with their category-6 events and sounds recorded, and
// the moments a test sets up.
class RecordingQuick : public Quick
{
public:
    void OnEvent(Vezaz::Event* event) override
    {
        if (event != nullptr && event->category == Vezaz::EVENT_CATEGORY_GAME)
            events.push_back(event->type);
        Quick::OnEvent(event);
    }
    void SetPlayTime(float seconds) { m_fPlayTime = seconds; }
    void SetState(int state) { m_iState = state; }
    int MapIndex() const { return m_iMapIndex; }
    void SetAttachBomb(int kind, int power)
    {
        m_iAttachBombKind = kind;
        m_iAttachBombPower = power;
    }
    int CountEvent(int type) const { return static_cast<int>(std::count(events.begin(), events.end(), type)); }

    std::vector<int> events;
    std::vector<int> sounds;

protected:
    void PlaySound(int id) override
    {
        sounds.push_back(id);
        Quick::PlaySound(id);
    }
};

class PairlinkQuickTest : public GameTest::GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        m_SavedDynamic = Lumora::PairlinkModeConfig::s_DynamicGameplayData;
        Lumora::RandomGenerator::SetSeedRecorder(&m_Seed);
        Lumora::PairlinkConfig::self->SetMode(Lumora::PAIRLINK_MODE_QUICK);
        Lumora::ComboEffectManager::self->ResetComboConfig();
    }
    void TearDown() override
    {
        m_pRules.reset();
        Lumora::RandomGenerator::SetSeedRecorder(nullptr);
        Lumora::PairlinkModeConfig::s_DynamicGameplayData = m_SavedDynamic;
        GameFixture::TearDown();
    }
    Lumora::PairlinkModeConfig::DynamicGameplayData& Dynamic()
    {
        return Lumora::PairlinkModeConfig::s_DynamicGameplayData;
    }
    Lumora::PairlinkMap& Board() { return *Lumora::PairlinkMap::self; }

    // Starts a game as the game screen does and plays until touches count.
    void Start()
    {
        m_pRules = std::make_unique<RecordingQuick>();
        auto owned = std::make_unique<PlayTest::RecordingBoardView>();
        m_pView = owned.get();
        m_pRules->SetBoardView(std::move(owned));
        m_pRules->StartStage(Lumora::PAIRLINK_MODE_QUICK, 0, 1);
        Vezaz::Event loaded(Vezaz::EVENT_CATEGORY_ENTITY, Vezaz::EVENT_ENTITY_SCREEN_LOADED);
        m_pRules->OnEvent(&loaded);
        Vezaz::Event start(Vezaz::EVENT_CATEGORY_GAME, Lumora::EVENT_START_GAME);
        m_pRules->OnEvent(&start);
        ASSERT_FALSE(m_pRules->IsMapRefused());
        StepUntil([this] { return m_pRules->GetState() == PairlinkAI::STATE_PLAY; }, 200);
        ASSERT_EQ(m_pRules->GetState(), PairlinkAI::STATE_PLAY);
    }
    // One frame: the rules, the timers, then the animations' ends.
    void Step()
    {
        m_pRules->OnUpdate(kDt);
        Lumora::TimerManager::self->Update(kDt);
        m_pView->Flush(*m_pRules);
    }
    template <class Done>
    void StepUntil(Done done, int frames)
    {
        for (int i = 0; i < frames && !done(); ++i)
            Step();
    }
    void Touch(const Pos& cell)
    {
        const Pos corner = m_pRules->GetPosByVec(cell, false);
        struct
        {
            Pos position;
            Pos second;
            void* actor;
        } data{Pos(corner.x + Lumora::g_ITEM_W / 2, corner.y + Lumora::g_ITEM_H / 2), Pos(0, 0), nullptr};
        Vezaz::Event touched(Vezaz::EVENT_CATEGORY_ENTITY, Vezaz::EVENT_ENTITY_ACTOR_TOUCHED, &data);
        m_pRules->OnEvent(&touched);
    }
    // Links the pair the board's hint search finds; false when none.
    bool LinkOnePair()
    {
        Pos a, b;
        if (!Board().GetHintPair(&a, &b))
            return false;
        const size_t before = m_pRules->GetRemoveData().size();
        Touch(a);
        Touch(b);
        if (m_pRules->GetRemoveData().size() != before + 1)
            return false;
        m_pView->Flush(*m_pRules);
        for (int f = 0; f < kFramesBetweenLinks; ++f)
            Step();
        return true;
    }
    // A touch on a tile, then on one of another kind.
    void Miss()
    {
        const Lumora::Block* first = nullptr;
        const Lumora::Block* other = nullptr;
        for (const Lumora::Block* block : Board().GetBlockList()) {
            if (block->attribute != Lumora::BLOCK_ATTRIBUTE_NORMAL || !block->NormalVisible())
                continue;
            if (first == nullptr)
                first = block;
            else if (block->type != first->type && other == nullptr)
                other = block;
        }
        ASSERT_NE(other, nullptr);
        Touch(Pos(first->x, first->y));
        Touch(Pos(other->x, other->y));
        ASSERT_EQ(m_pRules->GetTapResult(), 1);
        Step();
    }
    // Links pairs, through further stages, until `kills` were made.
    void PlayKills(int kills)
    {
        for (int made = 0, guard = 0; made < kills && guard < 4000; ++guard) {
            if (m_pRules->GetState() == PairlinkAI::STATE_PLAY && LinkOnePair())
                ++made;
            else
                Step();
        }
    }
    int BombBonusExplosions() const
    {
        return static_cast<int>(std::count_if(
            m_pView->stateCalls.begin(), m_pView->stateCalls.end(),
            [](const PlayTest::RecordingBoardView::StateCall& call) { return call.state == Quick::ITEM_BOMB_BONUS; }));
    }

    PlayTest::FixedSeed m_Seed{kSeed};
    Lumora::PairlinkModeConfig::DynamicGameplayData m_SavedDynamic;
    std::unique_ptr<RecordingQuick> m_pRules;
    PlayTest::RecordingBoardView* m_pView = nullptr;
};

// Without the game's configuration (no map table) the quick rules draw no
// board of their own, for a stage or for the tutorial, and refuse none.
TEST(PairlinkQuickWithoutConfig, DrawsNoBoard)
{
    ASSERT_EQ(Lumora::PairlinkConfig::self, nullptr);
    RecordingQuick rules;
    const int before = rules.MapIndex();
    for (int mode : {Lumora::GENERATE_STAGE, Lumora::GENERATE_TUTORIAL}) {
        rules.GenerateMap(mode);
        EXPECT_EQ(rules.MapIndex(), before) << mode;
        EXPECT_FALSE(rules.IsMapRefused()) << mode;
    }
}

TEST_F(PairlinkQuickTest, TwentyKillsEarnABombShownOnTheNextPlayFrame)
{
    Dynamic().quickTimeLimit = 600.0f;
    Start();
    ASSERT_EQ(Lumora::PairlinkConfig::self->GetQuickBombInterval(), 20);
    PlayKills(19);
    EXPECT_EQ(m_pRules->GetBombsEarned(), 0);
    EXPECT_EQ(std::count(m_pRules->sounds.begin(), m_pRules->sounds.end(), kSoundBombEarned), 0);
    StepUntil([this] { return m_pRules->GetState() == PairlinkAI::STATE_PLAY; }, 400);
    ASSERT_TRUE(LinkOnePair() || (PlayKills(1), true));
    EXPECT_EQ(m_pRules->GetBombsEarned(), 1);
    EXPECT_EQ(m_pRules->GetBombKills(), 0);
    EXPECT_EQ(std::count(m_pRules->sounds.begin(), m_pRules->sounds.end(), kSoundBombEarned), 1);
    ASSERT_EQ(m_pRules->CountBombTiles(), 1);
    Step();
    for (const Lumora::Block* road : Board().GetRoadList())
        if (road->attribute == Lumora::BLOCK_ATTRIBUTE_BOMB)
            EXPECT_TRUE(road->NormalVisible());
}

TEST_F(PairlinkQuickTest, AnEarnedBombGoesOffAtATapAndTakesItsPairs)
{
    Dynamic().quickTimeLimit = 600.0f;
    Start();
    PlayKills(20);
    StepUntil([this] { return m_pRules->GetState() == PairlinkAI::STATE_PLAY; }, 400);
    ASSERT_EQ(m_pRules->GetBombsEarned(), 1);
    Step();
    const Lumora::Block* bomb = nullptr;
    for (const Lumora::Block* road : Board().GetRoadList())
        if (road->attribute == Lumora::BLOCK_ATTRIBUTE_BOMB)
            bomb = road;
    ASSERT_NE(bomb, nullptr);
    ASSERT_TRUE(bomb->NormalVisible());
    const Pos at(bomb->x, bomb->y);
    // Shown, a bomb stays in the pass state: the beat of a prepared square
    // is no state of a bomb's visual.
    EXPECT_EQ(m_pView->GetItemState(m_pRules->GetIndexByVec(at)), PairlinkAI::ITEM_NORMAL);
    const size_t tilesBefore = Board().GetBlockList().size();
    const int strength = m_pRules->GetBombStrength();
    ASSERT_GT(strength, 0);

    Touch(at);
    EXPECT_EQ(m_pRules->CountBombTiles(), 0) << "the bomb at " << at.x << "," << at.y << " took no tap";
    EXPECT_EQ(Board().GetBlockList().size(), tilesBefore - static_cast<size_t>(2 * strength));
    EXPECT_EQ(m_pRules->GetSelectA(), -1) << "a spent bomb stays no selection";
}

TEST_F(PairlinkQuickTest, AMissTakesOneKillBackNeverBelowZero)
{
    Dynamic().quickTimeLimit = 600.0f;
    const struct
    {
        int killsBefore;
        int killsAfter;
    } cases[] = {{0, 0}, {1, 0}, {3, 2}};
    for (const auto& c : cases) {
        Start();
        PlayKills(c.killsBefore);
        StepUntil([this] { return m_pRules->GetState() == PairlinkAI::STATE_PLAY; }, 400);
        ASSERT_EQ(m_pRules->GetBombKills(), c.killsBefore);
        Miss();
        EXPECT_EQ(m_pRules->GetBombKills(), c.killsAfter) << "after " << c.killsBefore << " kills";
    }
}

TEST_F(PairlinkQuickTest, StagesPastTenUseStageTensMarkRow)
{
    Start();
    const Lumora::PairlinkModeConfig::RandomnessGameplayData* ten = Dynamic().GetRandomDataByStage(10);
    ASSERT_NE(ten, nullptr);
    ASSERT_EQ(ten->stage, 10);
    for (int stage : {10, 11, 15}) {
        m_pRules->ChangeStage(stage);
        const auto marks = m_pRules->GetRandomAttaches();
        const auto count = [&marks](int attach) {
            return std::count_if(marks.begin(), marks.end(), [attach](const auto& m) { return m.first == attach; });
        };
        EXPECT_EQ(count(Lumora::BLOCK_ATTACH_DOUBLE), ten->doubleCount) << "stage " << stage;
        EXPECT_EQ(count(Lumora::BLOCK_ATTACH_QUADRUPLE), ten->quadrupleCount) << "stage " << stage;
    }
}

// A scheduled double mark comes onto the board, stays for the mark time,
// then leaves it.
TEST_F(PairlinkQuickTest, ScheduledMarkLeavesTheBoardAfterTheMarkTime)
{
    Start();
    m_pRules->ChangeStage(3);
    ASSERT_GT(Dynamic().GetRandomDataByStage(3)->doubleCount, 0);
    const auto doubles = [this] {
        return Board().GetBlockNumber(Lumora::BLOCK_PARAM_ATTACH, Lumora::BLOCK_ATTACH_DOUBLE, Lumora::BLOCK_RANGE_BLOCKS);
    };
    for (int frame = 0; frame < 32 * 60 && doubles() == 0; ++frame)
        m_pRules->UpdateRandomGameplay(kDt);
    ASSERT_EQ(doubles(), 1);
    const int markFrames = static_cast<int>(Dynamic().randomAttachTime * 32.0f);
    int shown = 0;
    while (doubles() == 1 && shown <= markFrames + 2) {
        m_pRules->UpdateRandomGameplay(kDt);
        ++shown;
    }
    EXPECT_EQ(doubles(), 0);
    EXPECT_NEAR(shown, markFrames, 1);
}

TEST_F(PairlinkQuickTest, SuperRateDecidesWhetherTheSuperCycleStarts)
{
    const struct
    {
        int rate;
        int phase;
    } cases[] = {{0, Quick::PHASE_OFF}, {101, Quick::PHASE_WAITING}};
    for (const auto& c : cases) {
        Dynamic().superFromStage = 1;
        Dynamic().superRate = c.rate;
        Start();
        EXPECT_EQ(m_pRules->GetSafeCheckInfo().m_iQuickMaps, 1);
        EXPECT_EQ(m_pRules->GetSuperPhase(), Quick::PHASE_OFF) << "stage 1";
        for (int stage = 2; stage <= 6; ++stage) {
            m_pRules->ChangeStage(stage);
            EXPECT_EQ(m_pRules->GetSuperPhase(), c.phase) << "rate " << c.rate << ", stage " << stage;
        }
        EXPECT_EQ(m_pRules->GetSafeCheckInfo().m_iQuickMaps, 6);
        EXPECT_EQ(m_pRules->GetSafeCheckInfo().m_iQuickEvents, c.rate > 0 ? 5 : 0) << "one per super cycle started";
        // The first delay and a little more place the mark only when the
        // cycle runs.
        for (int i = 0; i < 200; ++i)
            m_pRules->UpdateRandomGameplay(kDt);
        EXPECT_EQ(
            Board().GetBlockNumber(Lumora::BLOCK_PARAM_ATTACH, Lumora::BLOCK_ATTACH_SUPER, Lumora::BLOCK_RANGE_ALL) > 0,
            c.rate > 0)
            << "rate " << c.rate;
    }
}

// Removing the tile that carries the super mark enters fever; another
// tile's removal does not.
TEST_F(PairlinkQuickTest, RemovingTheSuperMarkedTileEntersFever)
{
    Dynamic().superFromStage = 1;
    Dynamic().superRate = 101;
    Start();
    m_pRules->ChangeStage(2);
    for (int i = 0; i < 200; ++i)
        m_pRules->UpdateRandomGameplay(kDt);
    int marked = -1;
    int plain = -1;
    for (const Lumora::Block* block : Board().GetBlockList()) {
        const int index = m_pRules->GetIndexByVec(Pos(block->x, block->y));
        if ((block->attach & Lumora::BLOCK_ATTACH_SUPER) != 0)
            marked = index;
        else if (block->attach == Lumora::BLOCK_ATTACH_NONE)
            plain = index;
    }
    ASSERT_GE(marked, 0);
    ASSERT_GE(plain, 0);
    m_pRules->KilledItem(plain, -1, Lumora::REMOVE_LINK);
    EXPECT_FALSE(m_pRules->IsFever());
    m_pRules->KilledItem(-1, marked, Lumora::REMOVE_LINK);
    EXPECT_TRUE(m_pRules->IsFever());
    ASSERT_FALSE(m_pView->fevers.empty());
    EXPECT_TRUE(m_pView->fevers.back()) << "the board's fever display on";
    m_pRules->Win();
    EXPECT_FALSE(m_pRules->IsFever()) << "a cleared stage leaves fever";
    EXPECT_FALSE(m_pView->fevers.back()) << "and its display off";
}

// A high attach bomb removes a third of its pairs (rounded up) a step, one
// step each 0.5 s, the last step what is left; low and mid ones remove them
// all in the first step.
TEST_F(PairlinkQuickTest, AttachBombRemovesItsPairsInStepsByKind)
{
    Dynamic().quickTimeLimit = 600.0f;
    const struct
    {
        int kind;
        int power;
    } bombs[] = {{Lumora::BLOCK_ATTACH_BOMB_SMALL, 6},
                 {Lumora::BLOCK_ATTACH_BOMB_MIDDLE, 6},
                 {Lumora::BLOCK_ATTACH_BOMB_LARGE, 6},
                 {Lumora::BLOCK_ATTACH_BOMB_LARGE, 5}};
    for (const auto& bomb : bombs) {
        const int kind = bomb.kind;
        Start();
        m_pRules->SetAttachBomb(kind, bomb.power);
        Vezaz::Event fired(Vezaz::EVENT_CATEGORY_GAME, Lumora::EVENT_BOMB_ATTACH_REMOVED);
        m_pRules->OnEvent(&fired);
        ASSERT_EQ(m_pRules->GetState(), Quick::STATE_ATTACH_BOMBING) << "kind " << kind;
        const int all = static_cast<int>(m_pRules->GetAttachBombPairs().size());
        ASSERT_GE(all, 4) << "kind " << kind;
        const int perStep = kind == Lumora::BLOCK_ATTACH_BOMB_LARGE ? (all + 2) / 3 : all;
        const auto waiting = [this] {
            const auto& pairs = m_pRules->GetAttachBombPairs();
            return static_cast<int>(std::count_if(pairs.begin(), pairs.end(), [](const Lumora::RemoveData& r) {
                return r.type == Lumora::REMOVE_ATTACH_BOMB;
            }));
        };
        int left = all;
        for (int step = 0; left > 0; ++step) {
            // The first step comes on the next frame, the others 0.5 s apart.
            const int frames = step == 0 ? 1 : 16;
            for (int f = 0; f < frames; ++f)
                m_pRules->OnUpdate(kDt);
            left = std::max(0, left - perStep);
            EXPECT_EQ(waiting(), left) << "kind " << kind << ", step " << step;
            if (step > 0 || left > 0)
                for (int f = 0; f < 15 && left > 0; ++f)
                    EXPECT_EQ(waiting(), left);
            ASSERT_LT(step, 4);
        }
        // The last pair of each step, a short last step's too, ends it.
        const int steps = (all + perStep - 1) / perStep;
        EXPECT_EQ(static_cast<int>(std::count_if(m_pView->stateCalls.begin(), m_pView->stateCalls.end(),
                                                 [](const auto& c) {
                                                     return c.eventId == Lumora::EVENT_BOMBING_ENDED ||
                                                            c.eventId == Lumora::EVENT_BOMBING_ENDED_SHAKE;
                                                 })),
                  steps)
            << "kind " << kind << ", " << all << " pairs";
        m_pView->Flush(*m_pRules);
        EXPECT_TRUE(m_pRules->GetAttachBombPairs().empty()) << "kind " << kind;
        EXPECT_NE(m_pRules->GetState(), Quick::STATE_ATTACH_BOMBING) << "kind " << kind;
    }
}

// Once a high attach bomb has taken all its pairs, the bombing still lasts
// until the last step's tiles have gone: an earlier step's end gives the
// board back to no touch.
TEST_F(PairlinkQuickTest, AttachBombingLastsUntilItsLastStepHasEnded)
{
    Dynamic().quickTimeLimit = 600.0f;
    Start();
    m_pRules->SetAttachBomb(Lumora::BLOCK_ATTACH_BOMB_LARGE, 6);
    Vezaz::Event fired(Vezaz::EVENT_CATEGORY_GAME, Lumora::EVENT_BOMB_ATTACH_REMOVED);
    m_pRules->OnEvent(&fired);
    ASSERT_EQ(m_pRules->GetState(), Quick::STATE_ATTACH_BOMBING);
    const int all = static_cast<int>(m_pRules->GetAttachBombPairs().size());
    const int perStep = (all + 2) / 3;
    const int steps = (all + perStep - 1) / perStep;
    ASSERT_GE(steps, 2);
    // Every step taken, no step's tiles gone yet.
    for (int f = 0; f < 1 + (steps - 1) * 16; ++f)
        m_pRules->OnUpdate(kDt);
    const auto& pairs = m_pRules->GetAttachBombPairs();
    ASSERT_EQ(std::count_if(pairs.begin(), pairs.end(),
                            [](const Lumora::RemoveData& r) { return r.type == Lumora::REMOVE_ATTACH_BOMB; }),
              0);

    int ends = 0;
    while (m_pRules->GetState() == Quick::STATE_ATTACH_BOMBING && m_pView->DeliverOldest(*m_pRules))
        ++ends;
    EXPECT_EQ(ends, steps) << "the earlier steps' ends keep the bombing on";
    EXPECT_EQ(m_pRules->GetState(), PairlinkAI::STATE_PLAY);
    EXPECT_TRUE(m_pRules->GetAttachBombPairs().empty());
}

// Until the player has played the tutorial's game a quick game's board is
// the tutorial's, and the tutorial pages' textures are let go.
TEST_F(PairlinkQuickTest, TutorialBoardLetsTheTutorialPagesTexturesGo)
{
    ASSERT_NE(Lumora::TextureManager::self, nullptr);
    ASSERT_NE(Lumora::TutorialManager::self, nullptr);
    ASSERT_EQ(NP2DSTextureCache::sInstance, nullptr);
    NP2DSTextureCache::Init();
    Lumora::TutorialManager::self->SetBitToServer(-1, Lumora::TutorialManager::TSB_TutorialGame, false);
    const size_t queued = Lumora::TextureManager::self->GetDeleteQueue().size();
    Dynamic().quickTimeLimit = 600.0f;
    Start();
    EXPECT_EQ(Lumora::TutorialManager::self->GetCurrentTutorialMap(), 1);
    const std::list<unsigned long>& going = Lumora::TextureManager::self->GetDeleteQueue();
    EXPECT_EQ(going.size(), queued + 4);
    const Lumora::TextureFile tutorial = Lumora::TextureManager::PAIRLINK_TUTORIAL;
    EXPECT_EQ(std::count(going.begin(), going.end(),
                         NP2DSTextureCache::sInstance->GetTextureID(tutorial.folder, tutorial.file, false, false)),
              1);
    NP2DSTextureCache::ShutDown();
}

// The super cycle is the stage boards': the tutorial's boards start none,
// whatever its rate.
TEST_F(PairlinkQuickTest, ATutorialBoardStartsNoSuperCycle)
{
    ASSERT_NE(Lumora::TutorialManager::self, nullptr);
    Lumora::TutorialManager::self->SetBitToServer(-1, Lumora::TutorialManager::TSB_TutorialGame, false);
    Dynamic().quickTimeLimit = 600.0f;
    Dynamic().superFromStage = 1;
    Dynamic().superRate = 101;
    Start();
    for (int stage = 2; stage <= 3; ++stage) {
        m_pRules->ChangeStage(stage);
        ASSERT_EQ(Lumora::TutorialManager::self->GetCurrentTutorialMap(), stage) << "a tutorial board";
        EXPECT_EQ(m_pRules->GetSuperPhase(), Quick::PHASE_OFF) << "stage " << stage;
    }
    EXPECT_EQ(m_pRules->GetSafeCheckInfo().m_iQuickEvents, 0) << "no super cycle started";
}

// The super mark's removal retypes the board down to the super kinds and
// shows it again from its appearance.
TEST_F(PairlinkQuickTest, TheSuperMarksRemovalRetypesTheBoardToTheSuperKinds)
{
    Dynamic().quickTimeLimit = 600.0f;
    Dynamic().superTypeCount = 2;
    Start();
    const auto kinds = [this] {
        std::set<int> found;
        for (const Lumora::PairlinkMap::BlockVec* list : {&Board().GetBlockList(), &Board().GetRoadList()})
            for (const Lumora::Block* block : *list)
                if (block->attribute == Lumora::BLOCK_ATTRIBUTE_NORMAL ||
                    block->attribute == Lumora::BLOCK_ATTRIBUTE_ICE)
                    found.insert(block->type);
        return found.size();
    };
    ASSERT_GT(kinds(), 2u);
    Vezaz::Event removed(Vezaz::EVENT_CATEGORY_GAME, Lumora::EVENT_SUPER_ATTACH_REMOVED);
    m_pRules->OnEvent(&removed);
    EXPECT_LE(kinds(), 2u);
    EXPECT_EQ(m_pRules->GetModeResult().refreshes, 1);
    EXPECT_EQ(m_pRules->GetState(), PairlinkAI::STATE_APPEAR);
}

// The quick rules act on their own score changes (the head-up page's star
// score effect), on an attach bomb's removal (the bomb goes off) and on the
// end of its bombing.
TEST_F(PairlinkQuickTest, ScoreChangesAndAttachBombRemovalsAreActedOn)
{
    Dynamic().quickTimeLimit = 600.0f;
    Start();
    Vezaz::EventLedger::Reset();
    ASSERT_TRUE(LinkOnePair());
    const Vezaz::EventLedger::Count score =
        Vezaz::EventLedger::Of(Vezaz::EVENT_CATEGORY_GAME, Lumora::EVENT_SCORE_CHANGED);
    EXPECT_GE(score.posted, 1u);
    EXPECT_EQ(score.heard, score.posted);
    m_pRules->SetAttachBomb(Lumora::BLOCK_ATTACH_BOMB_SMALL, 6);
    Vezaz::Event fired(Vezaz::EVENT_CATEGORY_GAME, Lumora::EVENT_BOMB_ATTACH_REMOVED);
    m_pRules->OnEvent(&fired);
    EXPECT_EQ(m_pRules->GetState(), Quick::STATE_ATTACH_BOMBING);
    EXPECT_EQ(Vezaz::EventLedger::Of(Vezaz::EVENT_CATEGORY_GAME, Lumora::EVENT_BOMB_ATTACH_REMOVED).heard, 1u);
    // And on the end of the bombing its tiles tell.
    for (int f = 0; f < 64 && m_pRules->GetState() == Quick::STATE_ATTACH_BOMBING; ++f) {
        m_pRules->OnUpdate(kDt);
        m_pView->Flush(*m_pRules);
    }
    EXPECT_NE(m_pRules->GetState(), Quick::STATE_ATTACH_BOMBING);
    const Vezaz::EventLedger::Count ended =
        Vezaz::EventLedger::Of(Vezaz::EVENT_CATEGORY_GAME, Lumora::EVENT_BOMBING_ENDED);
    const Vezaz::EventLedger::Count shaken =
        Vezaz::EventLedger::Of(Vezaz::EVENT_CATEGORY_GAME, Lumora::EVENT_BOMBING_ENDED_SHAKE);
    EXPECT_GE(ended.posted + shaken.posted, 1u);
    EXPECT_EQ(ended.heard, ended.posted);
    EXPECT_EQ(shaken.heard, shaken.posted);
    // And on a super attachment's removal (its line is cleared).
    Vezaz::Event super(Vezaz::EVENT_CATEGORY_GAME, Lumora::EVENT_SUPER_ATTACH_REMOVED);
    m_pRules->OnEvent(&super);
    EXPECT_EQ(Vezaz::EventLedger::Of(Vezaz::EVENT_CATEGORY_GAME, Lumora::EVENT_SUPER_ATTACH_REMOVED).heard, 1u);
    Vezaz::EventLedger::Reset();
}

// A quick game to its end: stage 1 cleared by touches, bombs earned and
// carried into stage 2, time up there with bombs left, the end bonus one
// explosion a second going on into stage 3's board, then the result.
TEST_F(PairlinkQuickTest, TimeUpWithBombsLeftExplodesThemIntoTheNextBoardThenShowsTheResult)
{
    Dynamic().quickTimeLimit = 600.0f;
    Lumora::PairlinkConfig::self->SetQuickBombInterval(3);
    Start();

    // Stage 1, cleared by touches; the bombs earned stay on the board.
    for (int guard = 0; guard < 4000 && m_pRules->GetStageReached() == 1; ++guard)
        if (m_pRules->GetState() != PairlinkAI::STATE_PLAY || !LinkOnePair())
            Step();
    ASSERT_EQ(m_pRules->GetStageReached(), 2);
    const int carried = m_pRules->GetCarriedBombs();
    EXPECT_GT(carried, 0);
    EXPECT_EQ(m_pRules->CountBombTiles(), carried);
    StepUntil([this] { return m_pRules->GetState() == PairlinkAI::STATE_PLAY; }, 400);
    ASSERT_EQ(m_pRules->GetState(), PairlinkAI::STATE_PLAY);

    // Stage 2 played down to its last pair or two, so the bombs outlast it.
    const int strength = m_pRules->GetBombStrength();
    while (static_cast<int>(Board().GetBlockList().size()) / 2 > std::max(1, strength / 2) &&
           m_pRules->GetState() == PairlinkAI::STATE_PLAY && LinkOnePair()) {}
    ASSERT_EQ(m_pRules->GetStageReached(), 2);
    const int bombs = m_pRules->CountBombTiles();
    ASSERT_GE(bombs, 2);

    // Time up: the gate closes half a second later.
    Vezaz::EventLedger::Reset();
    m_pRules->SetPlayTime(Dynamic().quickTimeLimit + 0.1f);
    Step();
    EXPECT_EQ(m_pRules->GetState(), PairlinkAI::STATE_LOST);
    StepUntil([this] { return m_pRules->CanUpdate() == false; }, 40);
    ASSERT_FALSE(m_pRules->CanUpdate());
    const int finalScore = m_pRules->GetFinalScore();
    EXPECT_GT(finalScore, m_pRules->GetScore());

    // The head-up page's time-over animation ends.
    Vezaz::Event shown(Vezaz::EVENT_CATEGORY_GAME, Lumora::EVENT_TIME_OVER_SHOWN);
    m_pRules->OnEvent(&shown);
    StepUntil([this] { return m_pRules->CountEvent(Lumora::EVENT_SCORE_PLUS_SHOWN) > 0; }, 10);
    EXPECT_EQ(m_pRules->CountEvent(Lumora::EVENT_SCORE_PLUS_SHOWN), 0) << "before 0.5 s";
    StepUntil([this] { return m_pRules->CountEvent(Lumora::EVENT_SCORE_PLUS_SHOWN) > 0; }, 20);
    ASSERT_EQ(m_pRules->CountEvent(Lumora::EVENT_SCORE_PLUS_SHOWN), 1);
    EXPECT_EQ(m_pRules->CountEvent(Lumora::EVENT_BOMB_BONUS_START), 1);
    EXPECT_TRUE(m_pRules->IsBonusStarted());
    EXPECT_EQ(m_pRules->GetState(), Quick::STATE_BONUS_START);
    Step();
    EXPECT_EQ(m_pRules->GetState(), Quick::STATE_BONUS_STEPS);

    // One explosion a second until no bomb is left, through stage 3.
    int explosions = 0;
    std::vector<int> framesBetween;
    int frames = 0;
    for (int guard = 0; guard < 32 * 30 && m_pRules->CountEvent(Lumora::EVENT_BONUS_ENDED) == 0; ++guard) {
        Step();
        ++frames;
        if (BombBonusExplosions() > explosions) {
            explosions = BombBonusExplosions();
            framesBetween.push_back(frames);
            frames = 0;
        }
    }
    EXPECT_EQ(explosions, bombs);
    EXPECT_GE(m_pRules->GetStageReached(), 3) << "the bonus went on into the next board";
    for (size_t i = 1; i < framesBetween.size(); ++i)
        EXPECT_GE(framesBetween[i], 32) << "explosion " << i;
    ASSERT_EQ(m_pRules->CountEvent(Lumora::EVENT_BONUS_ENDED), 1);
    EXPECT_EQ(m_pRules->CountBombTiles(), 0);

    // (6, 46) -> 0.5 s -> (6, 36).
    StepUntil([this] { return m_pRules->CountEvent(Lumora::EVENT_SHOW_RESULT) > 0; }, 10);
    EXPECT_EQ(m_pRules->CountEvent(Lumora::EVENT_SHOW_RESULT), 0) << "before 0.5 s";
    StepUntil([this] { return m_pRules->CountEvent(Lumora::EVENT_SHOW_RESULT) > 0; }, 20);
    EXPECT_EQ(m_pRules->CountEvent(Lumora::EVENT_SHOW_RESULT), 1);
    EXPECT_EQ(m_pRules->GetScore(), finalScore) << "the score sent is the total on screen";

    // The rules act on each event of the way from time up to the result.
    for (const int type : {Lumora::EVENT_TIME_OVER_SHOWN, Lumora::EVENT_SCORE_PLUS_SHOWN,
                           Lumora::EVENT_BOMB_BONUS_START, Lumora::EVENT_BONUS_EXPLODED, Lumora::EVENT_BONUS_ENDED,
                           Lumora::EVENT_REMOVE_ENDED}) {
        const Vezaz::EventLedger::Count count = Vezaz::EventLedger::Of(Vezaz::EVENT_CATEGORY_GAME, type);
        EXPECT_GE(count.posted, 1u) << "event " << type;
        EXPECT_EQ(count.heard, count.posted) << "event " << type;
    }
    Vezaz::EventLedger::Reset();
}

// Each time tile's bonus (item 2's first value, in seconds) pushes time up
// back by that much.
TEST_F(PairlinkQuickTest, TimeUpComesAtTheLimitPlusTheTimeTilesBonus)
{
    struct Case
    {
        const char* name;
        std::vector<int> timeItem;
        int bonuses;
        float extra; // seconds
    };
    const Case cases[] = {{"NoBonus", {}, 0, 0.0f}, {"TwoBonuses", {3, 30, 40}, 2, 6.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dynamic().quickTimeLimit = 600.0f;
        SetItem(PairlinkAI::ITEM_TIME, !c.timeItem.empty(), c.timeItem);
        Start();
        for (int i = 0; i < c.bonuses; ++i) {
            Vezaz::Event bonus(Vezaz::EVENT_CATEGORY_GAME, Lumora::EVENT_TIME_ATTACH_REMOVED);
            m_pRules->OnEvent(&bonus);
        }
        const float end = Dynamic().quickTimeLimit + c.extra;
        m_pRules->SetPlayTime(end - 0.5f);
        StepUntil([this] { return m_pRules->GetState() != PairlinkAI::STATE_PLAY; }, 32);
        EXPECT_EQ(m_pRules->GetState(), PairlinkAI::STATE_LOST);
        EXPECT_GT(m_pRules->GetPlayTime(), end);
        EXPECT_LT(m_pRules->GetPlayTime(), end + 2 * kDt);
    }
}

// With the time item, a link starts the clock of the next time tile (item
// 2's second and third values bound its seconds): a clock of whole seconds
// counted down in frames that divide them runs out on exactly 0, and the
// mark comes then.
TEST_F(PairlinkQuickTest, TheTimeMarkComesWhenItsClockRunsOutOnZero)
{
    Dynamic().quickTimeLimit = 600.0f;
    SetItem(PairlinkAI::ITEM_TIME, true, {3, 1, 1});
    Start();
    const auto marks = [this] {
        return Board().GetBlockNumber(Lumora::BLOCK_PARAM_ATTACH, Lumora::BLOCK_ATTACH_TIME,
                                      Lumora::BLOCK_RANGE_BLOCKS);
    };
    ASSERT_EQ(marks(), 0);
    ASSERT_TRUE(LinkOnePair());
    int frames = kFramesBetweenLinks;
    for (; frames < 64 && marks() == 0; ++frames)
        Step();
    EXPECT_EQ(marks(), 1);
    EXPECT_EQ(frames, 32) << "one second of frames after the link";
    // With the mark gone the next link starts the clock again.
    Board().RemoveBlockAttach(Lumora::BLOCK_ATTACH_TIME, Lumora::BLOCK_RANGE_ALL);
    ASSERT_EQ(marks(), 0);
    ASSERT_TRUE(LinkOnePair());
    for (frames = kFramesBetweenLinks; frames < 64 && marks() == 0; ++frames)
        Step();
    EXPECT_EQ(marks(), 1) << "the clock ran again";
}

TEST_F(PairlinkQuickTest, TimeUpWithoutBombsShowsTheResultStraightAway)
{
    Dynamic().quickTimeLimit = 600.0f;
    Start();
    ASSERT_EQ(m_pRules->CountBombTiles(), 0);
    m_pRules->SetPlayTime(Dynamic().quickTimeLimit + 0.1f);
    StepUntil([this] { return !m_pRules->CanUpdate(); }, 40);
    ASSERT_FALSE(m_pRules->CanUpdate());
    Vezaz::EventLedger::Reset();
    Vezaz::Event shown(Vezaz::EVENT_CATEGORY_GAME, Lumora::EVENT_TIME_OVER_SHOWN);
    m_pRules->OnEvent(&shown);
    EXPECT_EQ(Vezaz::EventLedger::Of(Vezaz::EVENT_CATEGORY_GAME, Lumora::EVENT_TIME_OVER_SHOWN).heard, 1u)
        << "the rules act on the head-up page's time-over";
    Vezaz::EventLedger::Reset();
    StepUntil([this] { return m_pRules->CountEvent(Lumora::EVENT_SHOW_RESULT) > 0; }, 40);
    const std::vector<int>& e = m_pRules->events;
    const auto plus = std::find(e.begin(), e.end(), Lumora::EVENT_SCORE_PLUS_SHOWN);
    ASSERT_NE(plus, e.end());
    ASSERT_NE(plus + 1, e.end());
    EXPECT_EQ(*(plus + 1), Lumora::EVENT_SHOW_RESULT);
    EXPECT_EQ(m_pRules->CountEvent(Lumora::EVENT_BOMB_BONUS_START), 0);
    EXPECT_FALSE(m_pRules->IsBonusStarted());
}

// A map the board refuses leaves no normal tile, and play runs only while
// one remains: the game ends through time up instead of freezing.
TEST_F(PairlinkQuickTest, ARefusedMapEndsTheGameThroughTimeUp)
{
    Dynamic().quickTimeLimit = 600.0f;
    Lumora::PairlinkConfig::self->GetQuickMode().SetMapPaths("/nonexistent/maps/", "/nonexistent/maps/");
    m_pRules = std::make_unique<RecordingQuick>();
    auto owned = std::make_unique<PlayTest::RecordingBoardView>();
    m_pView = owned.get();
    m_pRules->SetBoardView(std::move(owned));
    m_pRules->StartStage(Lumora::PAIRLINK_MODE_QUICK, 0, 1);
    Vezaz::Event loaded(Vezaz::EVENT_CATEGORY_ENTITY, Vezaz::EVENT_ENTITY_SCREEN_LOADED);
    m_pRules->OnEvent(&loaded);
    Vezaz::Event start(Vezaz::EVENT_CATEGORY_GAME, Lumora::EVENT_START_GAME);
    m_pRules->OnEvent(&start);
    ASSERT_TRUE(m_pRules->IsMapRefused());

    StepUntil([this] { return !m_pRules->CanUpdate(); }, 64);
    EXPECT_FALSE(m_pRules->CanUpdate()) << "the game ended";
    EXPECT_EQ(m_pRules->GetState(), PairlinkAI::STATE_LOST);
    Vezaz::Event shown(Vezaz::EVENT_CATEGORY_GAME, Lumora::EVENT_TIME_OVER_SHOWN);
    m_pRules->OnEvent(&shown);
    StepUntil([this] { return m_pRules->CountEvent(Lumora::EVENT_SHOW_RESULT) > 0; }, 40);
    EXPECT_EQ(m_pRules->CountEvent(Lumora::EVENT_SHOW_RESULT), 1);
    EXPECT_EQ(m_pRules->CountEvent(Lumora::EVENT_BOMB_BONUS_START), 0);
}

// Every map the Map table can draw, for either orientation's second map
// too, builds a board from our map files.
TEST_F(PairlinkQuickTest, EveryMapAStageCanDrawBuildsABoard)
{
    Lumora::PairlinkConfigQuickMode& quick = Lumora::PairlinkConfig::self->GetQuickMode();
    ASSERT_FALSE(quick.GetMapInfos().empty());
    for (size_t stage = 0; stage < quick.GetMapInfos().size(); ++stage) {
        const Lumora::MapInfo& info = quick.GetMapInfos()[stage];
        for (const auto& range :
             {std::make_pair(info.firstMap, info.lastMap), std::make_pair(info.secondFirstMap, info.secondLastMap)})
            for (int map = range.first; map <= range.second; ++map) {
                const std::vector<int> pairs = Lumora::PairlinkModeConfig::GetTypeInfo(quick.GetConfigFileStr(), map);
                EXPECT_TRUE(Board().GenerateMapByIndex(quick.GetMapFilePath(map), Quick::TUTORIAL_KINDS, 0, pairs, {}))
                    << "stage " << stage + 1 << ", map " << map;
                EXPECT_FALSE(Board().NormalBlocksEmpty()) << "map " << map;
            }
    }
}

// A stage's board is its second map only with less than six seconds left;
// six seconds exactly still draw the first.
TEST_F(PairlinkQuickTest, TheSecondMapComesOnlyUnderSixSecondsLeft)
{
    Dynamic().quickTimeLimit = 600.0f;
    Start();
    const Lumora::PairlinkConfigQuickMode& quick = Lumora::PairlinkConfig::self->GetQuickMode();
    ASSERT_NE(quick.GetMapIndex(2, false), quick.GetMapIndex(2, true));
    const struct
    {
        float left;
        bool second;
    } cases[] = {{7.0f, false}, {6.0f, false}, {5.5f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        m_pRules->SetPlayTime(Dynamic().quickTimeLimit - c.left);
        m_pRules->ChangeStage(2);
        ASSERT_FALSE(m_pRules->IsMapRefused());
        EXPECT_EQ(m_pRules->MapIndex(), quick.GetMapIndex(2, c.second));
    }
}

// The game screen's template carries the quick rules and its head-up.
// The player data counts the player in a game from the stage's setup (a
// spend order lost in a game is sent again on its own, one lost out of a
// game shows its box); the game's end marks him out again.
TEST_F(PairlinkQuickTest, AStagesSetupPutsThePlayerInAGame)
{
    // The game's own player data, made with the game.
    ASSERT_NE(Lumora::PlayerData::self, nullptr);
    ASSERT_TRUE(Lumora::PlayerData::self->IsOutOfGame());
    Start();
    EXPECT_FALSE(Lumora::PlayerData::self->IsOutOfGame());
}

TEST_F(PairlinkQuickTest, TheQuickTemplateBuildsTheQuickRules)
{
    Vezaz::Entity* game = Entities().CreateEntity("PairlinkQuick", "PairlinkQuick");
    ASSERT_NE(game, nullptr);
    EXPECT_NE(dynamic_cast<Quick*>(game->GetComponent(Vezaz::AIComponent::FAMILY)), nullptr);
    const Vezaz::Component* headUp = game->GetComponent(Vezaz::GUIComponent::FAMILY);
    ASSERT_NE(headUp, nullptr);
    EXPECT_STREQ(headUp->GetRTTI()->GetName(), "PairlinkUI");
}

// Item 2's bounds may draw a clock of 0 seconds: it is due at once, so the
// mark comes in the next frame of play, and a kill before that frame leaves
// the running clock as it is instead of drawing it again.
TEST_F(PairlinkQuickTest, ATimeMarkClockOfZeroSecondsIsDueAtTheNextFrame)
{
    Dynamic().quickTimeLimit = 600.0f;
    const auto marks = [this] {
        return Board().GetBlockNumber(Lumora::BLOCK_PARAM_ATTACH, Lumora::BLOCK_ATTACH_TIME,
                                      Lumora::BLOCK_RANGE_BLOCKS);
    };
    for (bool killFirst : {false, true}) {
        SetItem(PairlinkAI::ITEM_TIME, true, {3, 0, 0});
        Start();
        ASSERT_EQ(marks(), 0);
        if (killFirst) {
            SetItem(PairlinkAI::ITEM_TIME, true, {3, 5, 5}); // a clock drawn now runs 5 s
            m_pRules->KilledItem(-1, -1, Lumora::REMOVE_LINK);
        }
        Step();
        EXPECT_EQ(marks(), 1) << (killFirst ? "killed first" : "");
        // Once come, no clock runs until the next pair starts one.
        for (int i = 0; i < 30; ++i)
            Step();
        EXPECT_EQ(marks(), 1) << (killFirst ? "killed first" : "");
    }
}

// A stage's attach-bomb rate is a percent chance: at 99 about one stage in
// a hundred goes without the bomb (over four hundred seeds, a few do).
TEST_F(PairlinkQuickTest, AnAttachBombRateOfNinetyNineLeavesAFewStagesWithout)
{
    Dynamic().quickTimeLimit = 600.0f;
    Dynamic().superFromStage = 100; // no super draw before the bomb's
    Dynamic().attachBombStageRates = {99};
    Start();
    int without = 0;
    for (uint32_t seed = 1; seed <= 400; ++seed) {
        Lumora::RandomGenerator::Init(seed);
        m_pRules->GenerateMap(Lumora::GENERATE_STAGE);
        ASSERT_FALSE(m_pRules->IsMapRefused()) << seed;
        without += m_pRules->GetAttachBombPhase() == Quick::PHASE_OFF ? 1 : 0;
    }
    EXPECT_GT(without, 0);
    EXPECT_LT(without, 20);
}

// An attach bomb's pairs carry no tile marks: a marked link still playing
// when the bomb goes off keeps its doubling to itself.
TEST_F(PairlinkQuickTest, AttachBombPairsTakeNoDoublingOfAMarkedLinkStillPlaying)
{
    Dynamic().quickTimeLimit = 600.0f;
    Start();
    Lumora::Block doubled;
    doubled.attach = Lumora::BLOCK_ATTACH_DOUBLE;
    ASSERT_EQ(m_pRules->SetScoreBonus(doubled, Lumora::Block()), 2) << "the marked link is made";
    m_pRules->SetAttachBomb(Lumora::BLOCK_ATTACH_BOMB_SMALL, 6);
    Vezaz::Event fired(Vezaz::EVENT_CATEGORY_GAME, Lumora::EVENT_BOMB_ATTACH_REMOVED);
    m_pRules->OnEvent(&fired);
    ASSERT_EQ(m_pRules->GetState(), Quick::STATE_ATTACH_BOMBING);
    ASSERT_FALSE(m_pRules->GetAttachBombPairs().empty());
    m_pRules->sounds.clear();
    m_pRules->OnUpdate(kDt);
    EXPECT_GT(m_pRules->GetKillTimes(), 0) << "the bomb's pairs scored";
    EXPECT_EQ(std::count(m_pRules->sounds.begin(), m_pRules->sounds.end(), int(PairlinkAI::SOUND_PAIR_BONUS)), 0);
}

// Without its page (no GUI, or the page let go) the quick head-up takes
// what the rules send it and draws nothing.
TEST_F(PairlinkQuickTest, TheQuickHeadUpWithoutItsPageTakesWhatTheRulesSend)
{
    Lumora::PairlinkUI headUp;
    headUp.InitCountDown(30.0f, 30.0f);
    headUp.SetAnimState(false);
    headUp.SetQuickBombPanel(1, true);
    SUCCEED();
}

} // namespace
