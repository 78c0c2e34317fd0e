#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AIManager.h"
#include "BoardBuilder.h"
#include "ComboEffectManager.h"
#include "Entity.h"
#include "Event.h"
#include "EventDefs.h"
#include "EventLedger.h"
#include "GameData.h"
#include "GameEvents.h"
#include "GameFixture.h"
#include "ItemData.h"
#include "PairlinkAI.h"
#include "PairlinkConfig.h"
#include "PairlinkItemVisual.h"
#include "PairlinkModeConfig.h"
#include "PlayTestMode.h"
#include "RandomGenerator.h"
#include "RecordingBoardView.h"
#include "ScreenMetrics.h"
#include "TimerManager.h"
#include "v3oTimer.h"

namespace {

using Lumora::PairlinkAI;
using PlayTest::PlayTestMode;
using PlayTest::RecordingBoardView;
using Pos = Lumora::PairlinkMap::Pos;

// A fixed step exact in binary, as the frame driver's tests use.
constexpr float kDt = 1.0f / 32.0f;

// The test mode on a running game: a quick stage started from map 1 with a
// seeded random source, the visuals recorded.
class PairlinkAITest : public GameTest::GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        Lumora::RandomGenerator::Init(7u);
        Lumora::PairlinkConfig::self->SetMode(Lumora::PAIRLINK_MODE_QUICK);
        Lumora::ComboEffectManager* combo = Lumora::ComboEffectManager::self;
        ASSERT_NE(combo, nullptr);
        combo->ResetComboConfig();
    }
    void TearDown() override
    {
        m_pRules.reset();
        Lumora::PairlinkModeConfig::ResetDynamicGameplayData();
        Lumora::ItemData::self->Logout();
        GameFixture::TearDown();
    }

    // The server's combo configuration without pairs, with another fast
    // margin (milliseconds) and the default restart margin and points.
    static void SetFastMargin(uint16_t milliseconds)
    {
        CSProto::ComboConfig config{};
        config.wValue1 = milliseconds;
        config.wValue2 = Lumora::ComboEffectManager::DEFAULT_RESTART_MARGIN;
        config.wValue3 = Lumora::ComboEffectManager::DEFAULT_GRADE_POINTS;
        Lumora::ComboEffectManager::self->SetComboConfig(config);
    }

    // StartStage, then the stage-start event, as the loader runs them.
    void StartStage(int stage = 1)
    {
        m_pRules = std::make_unique<PlayTestMode>();
        auto view = std::make_unique<RecordingBoardView>();
        m_pView = view.get();
        m_pRules->SetBoardView(std::move(view));
        m_pRules->StartStage(Lumora::PAIRLINK_MODE_QUICK, 0, stage);
        if (stage != 1)
            m_pRules->SetStage(stage);
        Vezaz::Event loaded(Vezaz::EVENT_CATEGORY_ENTITY, Vezaz::EVENT_ENTITY_SCREEN_LOADED);
        m_pRules->OnEvent(&loaded);
        Vezaz::Event start(Vezaz::EVENT_CATEGORY_GAME, Lumora::EVENT_START_GAME);
        m_pRules->OnEvent(&start);
    }
    // Runs frames until the board is in play, ending every animation.
    void PlayUntilPlaying()
    {
        for (int i = 0; i < 100 && m_pRules->GetState() != PairlinkAI::STATE_PLAY; ++i) {
            m_pRules->OnUpdate(kDt);
            m_pView->Flush(*m_pRules);
        }
        ASSERT_EQ(m_pRules->GetState(), PairlinkAI::STATE_PLAY);
    }
    // Replaces the board with a picture (5 rows of 10) and shows its tiles.
    void UseBoard(const std::vector<std::string>& rows)
    {
        BuildBoard(*Lumora::PairlinkMap::self, rows);
        for (int i = 0; i < m_pView->GetItemCount(); ++i) {
            const Lumora::Block* block = m_pRules->GetBlockByIndex(i);
            m_pView->SetItemState(i, block != nullptr && block->NormalVisible() ? 0 : -1, 0);
        }
        m_pView->stateCalls.clear();
        m_pView->Flush(*m_pRules);
    }
    int Index(int column, int row) const { return m_pRules->GetIndexByVec(Pos(column, row)); }
    // The screen point at a fraction of a cell from its top-left corner.
    Pos Point(int column, int row, float fx = 0.5f, float fy = 0.5f) const
    {
        const Pos corner = m_pRules->GetPosByVec(Pos(column, row), false);
        return Pos(corner.x + static_cast<int>(Lumora::g_ITEM_W * fx),
                   corner.y + static_cast<int>(Lumora::g_ITEM_H * fy));
    }
    void Touch(const Pos& at)
    {
        // The layout of the sprite visual's ActorTouchData, whose header the
        // game shell's stand-in hides here.
        struct
        {
            Pos position;
            Pos second;
            void* actor;
        } data{at, at, nullptr};
        Vezaz::Event touched(Vezaz::EVENT_CATEGORY_ENTITY, Vezaz::EVENT_ENTITY_ACTOR_TOUCHED, &data);
        m_pRules->OnEvent(&touched);
        EXPECT_FALSE(touched.propagate);
    }
    std::vector<int>& Sounds() { return m_pRules->sounds; }
    static int ComboScore(int combo)
    {
        return Lumora::PairlinkConfig::self->GetCurrentModeConfig()->GetComboScoreByComboNum(combo);
    }

    std::unique_ptr<PlayTestMode> m_pRules;
    RecordingBoardView* m_pView = nullptr;
};

// Stage ----------------------------------------------------------------------

TEST_F(PairlinkAITest, FirstStageAppearsAfterDelayLaterStagesAtOnce)
{
    StartStage(1);
    ASSERT_TRUE(m_pRules->BoardBuilt());
    Sounds().clear();
    int frames = 0;
    while (m_pRules->GetState() == PairlinkAI::STATE_APPEAR && frames < 100) {
        m_pRules->OnUpdate(kDt);
        ++frames;
    }
    // 1.1 s is passed on the 36th step of 1/32 s (35/32 = 1.09375).
    EXPECT_EQ(frames, 36);
    EXPECT_EQ(m_pRules->GetState(), PairlinkAI::STATE_APPEAR_WAIT);
    EXPECT_EQ(std::count(Sounds().begin(), Sounds().end(), PairlinkAI::SOUND_APPEAR), 1);
    const int tiles = static_cast<int>(Lumora::PairlinkMap::self->GetBlockList().size());
    EXPECT_EQ(static_cast<int>(std::count_if(m_pView->stateCalls.begin(), m_pView->stateCalls.end(),
                                             [](const auto& c) { return c.state == PairlinkAI::ITEM_APPEAR; })),
              tiles);
    // Each tile appears as its kind and without a mark: the quick mode's
    // first showing keeps them so.
    ASSERT_FALSE(m_pView->typeCalls.empty());
    for (const auto& call : m_pView->typeCalls) {
        const Lumora::Block* block = m_pRules->GetBlockByIndex(call.index);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(call.type, block->type - 1) << call.index;
        EXPECT_EQ(call.attach, 0) << call.index;
    }

    StartStage(2);
    m_pRules->OnUpdate(kDt);
    EXPECT_EQ(m_pRules->GetState(), PairlinkAI::STATE_APPEAR_WAIT);
    m_pView->Flush(*m_pRules);
    m_pRules->OnUpdate(kDt);
    EXPECT_EQ(m_pRules->GetState(), PairlinkAI::STATE_PLAY);
}

TEST_F(PairlinkAITest, WarningStartsFiveSecondsBeforeLimitPlusExtraTimeOnce)
{
    struct Case
    {
        float limit;
        std::vector<int> timeItem; // item 2's values; the first is the seconds added
        int bonuses;
    };
    const Case cases[] = {{10.0f, {}, 0}, {10.0f, {2, 30, 40}, 1}, {8.0f, {1, 30, 40}, 3}};
    for (const Case& c : cases) {
        Lumora::PairlinkModeConfig::s_DynamicGameplayData.quickTimeLimit = c.limit;
        SetItem(PairlinkAI::ITEM_TIME, !c.timeItem.empty(), c.timeItem);
        StartStage(2);
        PlayUntilPlaying();
        for (int i = 0; i < c.bonuses; ++i) {
            Vezaz::Event bonus(Vezaz::EVENT_CATEGORY_GAME, Lumora::EVENT_TIME_ATTACH_REMOVED);
            m_pRules->OnEvent(&bonus);
        }
        const float extra = c.timeItem.empty() ? 0.0f : static_cast<float>(c.timeItem[0] * c.bonuses);
        float warnedAt = -1.0f;
        while (m_pRules->GetPlayTime() < c.limit + extra + 2.0f) {
            const float before = m_pRules->GetPlayTime();
            m_pRules->OnUpdate(kDt);
            if (warnedAt < 0.0f && m_pRules->IsTimeOver())
                warnedAt = before;
        }
        EXPECT_EQ(warnedAt, c.limit + extra - 5.0f) << c.limit << " + " << extra;
        EXPECT_EQ(std::count(m_pView->timeOvers.begin(), m_pView->timeOvers.end(), true), 1) << c.limit;
    }
}

TEST_F(PairlinkAITest, HintShowsAfterHintDelayShortenedByItemZero)
{
    const float plain = Lumora::PairlinkConfig::self->GetGameplay().hintDelay;
    ASSERT_GT(plain, 0.0f);
    for (int percent : {0, 60}) {
        SetItem(PairlinkAI::ITEM_HINT_DELAY, percent != 0, {percent});
        StartStage(2);
        PlayUntilPlaying();
        const float delay = plain / (1.0f + static_cast<float>(percent) / 100.0f);
        EXPECT_FLOAT_EQ(m_pRules->GetHintDelay(), delay);
        while (!m_pRules->IsHintShown() && m_pRules->GetPlayTime() < 20.0f)
            m_pRules->OnUpdate(kDt);
        ASSERT_TRUE(m_pRules->IsHintShown()) << percent;
        EXPECT_GT(m_pRules->GetPlayTime(), delay);
        EXPECT_LE(m_pRules->GetPlayTime(), delay + kDt);
        EXPECT_EQ(m_pView->LastCall(m_pRules->GetHintA()).state, PairlinkAI::ITEM_HINTED);
        EXPECT_EQ(m_pView->LastCall(m_pRules->GetHintB()).state, PairlinkAI::ITEM_HINTED);
    }
}

TEST_F(PairlinkAITest, PauseIsMeasuredToTheApplicationResume)
{
    StartStage(2);
    Vezaz::Event paused(Vezaz::EVENT_CATEGORY_ENTITY, Vezaz::EVENT_ENTITY_APP_PAUSED);
    m_pRules->OnEvent(&paused);
    const uint64_t pausedAt = m_pRules->GetPauseTime();
    // (10, 6) is the interaction component's touch up, not the end of a pause.
    Vezaz::Event touchUp(Vezaz::EVENT_CATEGORY_ENTITY, 6);
    m_pRules->OnEvent(&touchUp);
    EXPECT_EQ(m_pRules->GetResumeTime(), 0u);
    Vezaz::Event resumed(Vezaz::EVENT_CATEGORY_ENTITY, Vezaz::EVENT_ENTITY_APP_RESUMED);
    m_pRules->OnEvent(&resumed);
    EXPECT_GE(m_pRules->GetResumeTime(), pausedAt);
    const Lumora::SafeCheckInfo& stats = m_pRules->GetSafeCheckInfo();
    EXPECT_EQ(static_cast<uint64_t>(stats.m_iPauseTime + stats.m_iClockAnomalies),
              m_pRules->GetResumeTime() - pausedAt);
}

TEST_F(PairlinkAITest, DestructorRemovesTheLoseTimer)
{
    StartStage(2);
    PlayUntilPlaying();
    m_pRules->GiveUpGame();
    const size_t before = Lumora::TimerManager::self->GetTimerCount();
    m_pRules->OnUpdate(kDt);
    EXPECT_GT(Lumora::TimerManager::self->GetTimerCount(), before);
    m_pRules.reset();
    EXPECT_EQ(Lumora::TimerManager::self->GetTimerCount(), before);
    Lumora::TimerManager::self->Update(1.0f);
}

// Each game's rules are found by their game's entity; rules that leave
// their entity take only their own entry with them.
TEST_F(PairlinkAITest, RulesAreFoundByTheirGameUntilTheyLeaveIt)
{
    Vezaz::Entity firstGame(9001, "first", "Game");
    Vezaz::Entity secondGame(9002, "second", "Game");
    PlayTestMode first;
    PlayTestMode second;
    first.Attach(&firstGame);
    first.OnFinalize();
    second.Attach(&secondGame);
    second.OnFinalize();
    EXPECT_EQ(PairlinkAI::Of(&firstGame), &first);
    EXPECT_EQ(PairlinkAI::Of(&secondGame), &second);
    first.OnDetached();
    EXPECT_EQ(PairlinkAI::Of(&firstGame), nullptr);
    EXPECT_EQ(PairlinkAI::Of(&secondGame), &second);
    // Finalised again on another game, the rules are that game's only.
    Vezaz::Entity thirdGame(9003, "third", "Game");
    second.OnDetached();
    second.Attach(&thirdGame);
    second.OnFinalize();
    if (Vezaz::AIManager::self != nullptr)
        Vezaz::AIManager::self->Unregister(&second); // the update list lets go of the third game's entry
    second.Attach(&secondGame);
    second.OnFinalize();
    EXPECT_EQ(PairlinkAI::Of(&thirdGame), nullptr);
    EXPECT_EQ(PairlinkAI::Of(&secondGame), &second);
    second.OnDetached();
    EXPECT_EQ(PairlinkAI::Of(&secondGame), nullptr);
}

// Rules deleted while still on their game (never detached from it) take
// their entry with them: the game then has no rules, not freed ones.
TEST_F(PairlinkAITest, DeletedRulesAreNoLongerFoundByTheirGame)
{
    Vezaz::Entity game(9004, "game", "Game");
    auto rules = std::make_unique<PlayTestMode>();
    rules->Attach(&game);
    rules->OnFinalize();
    ASSERT_EQ(PairlinkAI::Of(&game), rules.get());
    if (Vezaz::AIManager::self != nullptr)
        Vezaz::AIManager::self->Unregister(rules.get());
    rules.reset();
    EXPECT_EQ(PairlinkAI::Of(&game), nullptr);
}

// A game event the rules act on is counted as heard, once.
TEST_F(PairlinkAITest, GameEventsTheRulesActOnAreCountedAsHeard)
{
    StartStage();
    Vezaz::EventLedger::Reset();
    for (const int type : {Lumora::EVENT_TIME_ATTACH_REMOVED, Lumora::EVENT_SHAKE_ENDED}) {
        Vezaz::Event event(Vezaz::EVENT_CATEGORY_GAME, type);
        m_pRules->OnEvent(&event);
        EXPECT_EQ(Vezaz::EventLedger::Of(Vezaz::EVENT_CATEGORY_GAME, type).heard, 1u) << type;
    }
    Vezaz::EventLedger::Reset();
}

TEST_F(PairlinkAITest, LostStateFailsOnceAfterHalfASecond)
{
    StartStage(2);
    PlayUntilPlaying();
    m_pRules->GiveUpGame();
    for (int i = 0; i < 32; ++i) {
        m_pRules->OnUpdate(kDt);
        Lumora::TimerManager::self->Update(kDt);
    }
    EXPECT_EQ(m_pRules->GetStageState(), Lumora::GameAIComponent::STAGE_FAILED);
    EXPECT_FALSE(m_pRules->CanUpdate());
}

// Touch ----------------------------------------------------------------------

TEST_F(PairlinkAITest, SelectedTileTouchedAgainCancels)
{
    StartStage(2);
    PlayUntilPlaying();
    UseBoard({"a.b.......", "..........", "..........", "..........", "a.b......."});
    Sounds().clear();
    Touch(Point(1, 1));
    EXPECT_EQ(m_pRules->GetSelectA(), Index(1, 1));
    EXPECT_EQ(m_pRules->GetTapResult(), 0);
    EXPECT_EQ(m_pView->LastCall(Index(1, 1)).state, PairlinkAI::ITEM_SELECTED);
    Touch(Point(1, 1));
    EXPECT_EQ(m_pRules->GetSelectA(), -1);
    EXPECT_EQ(m_pView->LastCall(Index(1, 1)).state, PairlinkAI::ITEM_CANCEL);
    EXPECT_EQ(Sounds(), (std::vector<int>{PairlinkAI::SOUND_SELECT, PairlinkAI::SOUND_SELECT}));
}

TEST_F(PairlinkAITest, SecondTileThatDoesNotLinkBecomesTheSelection)
{
    StartStage(2);
    PlayUntilPlaying();
    UseBoard({"a.b.......", "..........", "..........", "..........", "a.b......."});
    Touch(Point(1, 1));
    Touch(Point(3, 1));
    EXPECT_EQ(m_pRules->GetTapResult(), 1);
    EXPECT_EQ(m_pRules->GetSelectA(), Index(3, 1));
    EXPECT_EQ(m_pRules->GetSelectB(), -1);
    EXPECT_EQ(m_pView->LastCall(Index(1, 1)).state, PairlinkAI::ITEM_CANCEL);
    EXPECT_EQ(m_pView->LastCall(Index(3, 1)).state, PairlinkAI::ITEM_CANCEL_KEEP);
    EXPECT_TRUE(m_pRules->GetRemoveData().empty());
}

TEST_F(PairlinkAITest, TouchJustOutsideTileWithinToleranceSelectsIt)
{
    StartStage(2);
    PlayUntilPlaying();
    // Tiles at (2,2) and (2,4), roads round them.
    UseBoard({"..........", ".a........", "..........", ".a........", ".........."});
    ASSERT_GT(Lumora::PairlinkConfig::self->GetGameplay().touchTolerance1, 0.1f);
    // The tolerances probe the four diagonal corners round the touch: near
    // the bottom-right corner of the road cell (1,1) lies the tile (2,2).
    Touch(Point(1, 1, 0.95f, 0.9f));
    EXPECT_EQ(m_pRules->GetSelectA(), Index(2, 2));
    Touch(Point(2, 2));
    ASSERT_EQ(m_pRules->GetSelectA(), -1);
    // Deep inside the road cell no tile lies within the tolerances.
    Touch(Point(1, 1, 0.1f, 0.1f));
    EXPECT_EQ(m_pRules->GetSelectA(), -1);
}

TEST_F(PairlinkAITest, NearTileThatLinksWinsOverTouchedTileThatDoesNot)
{
    StartStage(2);
    PlayUntilPlaying();
    // a at (1,1) is selected; the touch lands on b at (1,3) near its
    // bottom-right corner, diagonal to a at (2,4), which links with it.
    UseBoard({"a.........", "..........", "b.........", ".a........", "b........."});
    Touch(Point(1, 1));
    Touch(Point(1, 3, 0.95f, 0.9f));
    ASSERT_EQ(m_pRules->GetRemoveData().size(), 1u);
    EXPECT_EQ(m_pRules->GetRemoveData()[0].second, Index(2, 4));
}

TEST_F(PairlinkAITest, EveryCellsCentreFindsItsOwnCellLastRowAndColumnToo)
{
    StartStage(2);
    PlayUntilPlaying();
    const int rows = Lumora::PairlinkMap::self->GetRows();
    const int columns = Lumora::PairlinkMap::self->GetColumns();
    ASSERT_GT(rows, 2);
    ASSERT_GT(columns, 2);
    for (int row = 1; row + 1 < rows; ++row)
        for (int column = 1; column + 1 < columns; ++column) {
            const Pos at = Point(column, row);
            EXPECT_EQ(m_pRules->GetIndexByPos(at.x, at.y), Index(column, row))
                << "cell (" << column << ", " << row << ") at (" << at.x << ", " << at.y << ")";
        }
    // Past the last row and column of the board: no cell.
    const Pos below = Point(columns - 1, rows - 1, 0.5f, 1.5f);
    EXPECT_EQ(m_pRules->GetIndexByPos(below.x, below.y), -1);
}

TEST_F(PairlinkAITest, EventsWithoutDataOrOutsideTheBoardChangeNothing)
{
    StartStage(2);
    PlayUntilPlaying();
    UseBoard({"a.b.......", "..........", "..........", "..........", "a.b......."});
    int outside = 10000;
    int negative = -3;
    int tile = Index(1, 1);
    struct Case
    {
        int category;
        int type;
        void* data;
    };
    const Case cases[] = {
        {Vezaz::EVENT_CATEGORY_ENTITY, Vezaz::EVENT_ENTITY_ACTOR_TOUCHED, nullptr},
        {Vezaz::EVENT_CATEGORY_GAME, Lumora::EVENT_SELECT, nullptr},
        {Vezaz::EVENT_CATEGORY_GAME, Lumora::EVENT_SELECT, &outside},
        {Vezaz::EVENT_CATEGORY_GAME, Lumora::EVENT_SELECT, &negative},
        {Vezaz::EVENT_CATEGORY_GAME, Lumora::EVENT_SELECT_ENDED, &outside},
        {Vezaz::EVENT_CATEGORY_GAME, Lumora::EVENT_SELECT_ENDED, nullptr},
        // A page event that shares a game event's number is not the rules'.
        {Vezaz::EVENT_CATEGORY_PAGE, Lumora::EVENT_REOPEN_ITEM_SELECT, &tile},
    };
    for (const Case& c : cases) {
        Vezaz::Event event(c.category, c.type, c.data);
        m_pRules->OnEvent(&event);
        EXPECT_EQ(m_pRules->GetSelectA(), -1) << c.category << "," << c.type;
        EXPECT_TRUE(m_pRules->GetRemoveData().empty());
    }
    // Touches off the board, on the ring, far outside the screen, and on an
    // empty cell with no tile near it.
    for (const Pos& at : {Pos(-50, -50), Pos(5, 5), Pos(100000, 300), Point(0, 1), Point(11, 5), Point(8, 3)})
        Touch(at);
    EXPECT_EQ(m_pRules->GetSelectA(), -1);
    EXPECT_TRUE(m_pView->stateCalls.empty());
}

TEST_F(PairlinkAITest, AtMostEightTouchesBetweenTwoUpdates)
{
    StartStage(2);
    PlayUntilPlaying();
    UseBoard({"a.b.......", "..........", "..........", "..........", "a.b......."});
    // Each touch of the same tile toggles its selection; the ninth is ignored.
    for (int i = 0; i < 9; ++i)
        Touch(Point(1, 1));
    EXPECT_EQ(m_pRules->GetSelectA(), -1);
    m_pRules->OnUpdate(kDt);
    Touch(Point(1, 1));
    EXPECT_EQ(m_pRules->GetSelectA(), Index(1, 1));
}

// A tapped bomb takes the tiles around it with it: they and the bomb play
// the tile visual's bombing, not a link's vanishing.
TEST_F(PairlinkAITest, TappedBombBlowsAwayItselfAndTheTilesAroundIt)
{
    StartStage(2);
    PlayUntilPlaying();
    UseBoard({"..........", "..aXa.....", "..........", "..........", "b........b"});
    Touch(Point(4, 2));
    for (int index : {Index(4, 2), Index(3, 2), Index(5, 2)})
        EXPECT_EQ(m_pView->LastCall(index).state, Lumora::PairlinkItemVisual::BOMB_REMOVE) << index;
}

// With no tile left to link, each bomb still on the board is marked at its
// own cell.
TEST_F(PairlinkAITest, EmptiedBoardMarksEachBombAtItsCell)
{
    StartStage(2);
    PlayUntilPlaying();
    UseBoard({"..........", "...X......", "..........", "..........", ".........."});
    m_pRules->CheckMapDisplay();
    EXPECT_EQ(m_pView->LastCall(Index(4, 2)).state, PairlinkAI::ITEM_BOMBS_MARKED);
    EXPECT_EQ(m_pView->LastCall(Index(2, 4)).state, -2) << "the cell across the diagonal";
}

// A linked pair thaws the ice beside it: that tile, and only that one,
// shows its ice breaking with the breaking sound; ice further away stays.
TEST_F(PairlinkAITest, LinkBreaksTheIceBesideItAndNoOtherIce)
{
    StartStage(2);
    PlayUntilPlaying();
    UseBoard({"a.a.......", "B.......b.", "..........", "....C.....", "....c....."});
    m_pRules->ShowMap();
    ASSERT_EQ(m_pView->GetItemState(Index(1, 2)), PairlinkAI::ITEM_ICE);
    ASSERT_EQ(m_pView->GetItemState(Index(5, 4)), PairlinkAI::ITEM_ICE);
    Sounds().clear();

    Touch(Point(1, 1));
    Touch(Point(3, 1));
    m_pView->Flush(*m_pRules);
    EXPECT_EQ(m_pView->GetItemState(Index(1, 2)), PairlinkAI::ITEM_ICE_BREAKING);
    EXPECT_EQ(m_pView->GetItemState(Index(5, 4)), PairlinkAI::ITEM_ICE);
    EXPECT_EQ(std::count(Sounds().begin(), Sounds().end(), PairlinkAI::SOUND_ICE_BREAK), 1);
}

// Links ----------------------------------------------------------------------

TEST_F(PairlinkAITest, LinkDrawsPathThenRemovesBothAndScores)
{
    StartStage(2);
    PlayUntilPlaying();
    UseBoard({"a...a.....", "..........", "b........b", "..........", ".........."});
    Touch(Point(1, 1));
    Touch(Point(5, 1));
    ASSERT_EQ(m_pRules->GetRemoveData().size(), 1u);
    const Lumora::RemoveData record = m_pRules->GetRemoveData()[0];
    EXPECT_EQ(record.first, Index(1, 1));
    EXPECT_EQ(record.second, Index(5, 1));
    EXPECT_FALSE(record.shake);
    EXPECT_EQ(record.type, Lumora::REMOVE_LINK);
    EXPECT_EQ(m_pView->LastCall(Index(5, 1)).state, PairlinkAI::ITEM_SELECTED_SECOND);
    EXPECT_EQ(m_pView->LastCall(Index(5, 1)).eventId, Lumora::EVENT_SELECT_ENDED);
    EXPECT_EQ(m_pView->segments.size(), 1u);
    EXPECT_EQ(m_pView->glows.size(), 1u);
    EXPECT_EQ(m_pRules->GetScore(), 0);

    m_pView->Flush(*m_pRules);
    EXPECT_TRUE(m_pRules->GetRemoveData().empty());
    for (int index : {Index(1, 1), Index(5, 1)})
        EXPECT_EQ(m_pView->LastCall(index).state, PairlinkAI::ITEM_REMOVED_LINK);
    EXPECT_EQ(m_pRules->GetComboNum(), 0);
    EXPECT_EQ(m_pRules->GetLastGain(), ComboScore(0));
    EXPECT_GT(m_pRules->GetScore(), 0) << "a pair linked on its own scores";
}

TEST_F(PairlinkAITest, LinkLeavingNoPairShakesOutReshufflesAndReappears)
{
    StartStage(2);
    PlayUntilPlaying();
    // The a and b squares cannot link; taking the c pair leaves no move.
    UseBoard({"cc........", "..........", "....ab....", "....ba....", ".........."});
    Touch(Point(1, 1));
    Touch(Point(2, 1));
    ASSERT_EQ(m_pRules->GetRemoveData().size(), 1u);
    EXPECT_TRUE(m_pRules->GetRemoveData()[0].shake);
    EXPECT_EQ(m_pRules->GetRemoveData()[0].type, Lumora::REMOVE_LINK_NO_PAIR);

    const size_t mark = m_pView->stateCalls.size();
    m_pView->Flush(*m_pRules);
    std::vector<RecordingBoardView::StateCall> calls(m_pView->stateCalls.begin() + static_cast<long>(mark),
                                                     m_pView->stateCalls.end());
    auto count = [&](int state, int eventId) {
        return std::count_if(calls.begin(), calls.end(),
                             [&](const auto& c) { return c.state == state && c.eventId == eventId; });
    };
    EXPECT_EQ(count(PairlinkAI::ITEM_REMOVED_LINK, Lumora::EVENT_REMOVE_ENDED_SHAKE), 2);
    EXPECT_EQ(count(PairlinkAI::ITEM_SHAKE_OUT, Lumora::EVENT_SHAKE_ENDED), 4);
    EXPECT_EQ(count(PairlinkAI::ITEM_REAPPEAR, Lumora::EVENT_REAPPEARED), 4);
    Pos a, b;
    EXPECT_TRUE(Lumora::PairlinkMap::self->GetHintPair(&a, &b));
}

// Score ----------------------------------------------------------------------

TEST_F(PairlinkAITest, ScoreBonusItemRoundsToNearest)
{
    struct Case
    {
        int gain;
        float percent;
        int expected;
    };
    const Case cases[] = {{100, 10.0f, 110}, {5, 10.0f, 6}, {100, 0.0f, 100}, {0, 10.0f, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(PairlinkAI::GainWithBonus(c.gain, c.percent), c.expected) << c.gain << " at " << c.percent;

    StartStage(2);
    ASSERT_EQ(ComboScore(1), 100);
    m_pRules->SetScoreBonusPercent(10.0f);
    m_pRules->SetCombo(1);
    m_pRules->AddScore();
    EXPECT_EQ(m_pRules->GetLastGain(), 110);
}

// With the score bonus item chosen, both tiles of a link burst with it.
TEST_F(PairlinkAITest, ScoreBonusItemBurstsOnBothLinkedTiles)
{
    SetItem(PairlinkAI::ITEM_SCORE_BONUS, true, {10});
    StartStage(2);
    PlayUntilPlaying();
    UseBoard({"a...a.....", "..........", "b........b", "..........", ".........."});
    Touch(Point(1, 1));
    Touch(Point(5, 1));
    m_pView->attachEffects.clear();
    m_pView->Flush(*m_pRules);
    std::vector<int> bursts;
    for (const auto& effect : m_pView->attachEffects)
        if (effect.second == "baozhaPro")
            bursts.push_back(effect.first);
    EXPECT_EQ(bursts, (std::vector<int>{Index(1, 1), Index(5, 1)}));
}

TEST_F(PairlinkAITest, DoubleMarkDoublesTheGainAndBonusHoldsTheExtra)
{
    struct Case
    {
        int attachA;
        int attachB;
        int multiplier;
    };
    const Case cases[] = {{Lumora::BLOCK_ATTACH_DOUBLE, 0, 2},
                          {Lumora::BLOCK_ATTACH_QUADRUPLE, 0, 4},
                          {Lumora::BLOCK_ATTACH_DOUBLE, Lumora::BLOCK_ATTACH_QUADRUPLE, 6},
                          {Lumora::BLOCK_ATTACH_QUADRUPLE, Lumora::BLOCK_ATTACH_QUADRUPLE, 8}};
    StartStage(2);
    for (const Case& c : cases) {
        Lumora::Block a, b;
        a.attach = c.attachA;
        b.attach = c.attachB;
        m_pRules->SetScore(0);
        m_pRules->SetCombo(1);
        m_pRules->SetPairBonusFrom(a, b);
        m_pRules->AddScore();
        EXPECT_EQ(m_pRules->GetLastGain(), 100 * c.multiplier) << c.multiplier;
        m_pRules->SetPairBonusFrom(Lumora::Block(), Lumora::Block());
        if (c.multiplier == 2)
            EXPECT_EQ(m_pRules->GetBonusGain(), 100);
    }
}

TEST_F(PairlinkAITest, ScoreStopsAtTheMaximum)
{
    StartStage(2);
    m_pRules->SetScore(Lumora::PairlinkConfig::SCORE_CAP - 50);
    m_pRules->SetCombo(1);
    m_pRules->AddScore();
    EXPECT_EQ(m_pRules->GetScore(), Lumora::PairlinkConfig::SCORE_CAP);
}

// Grades and coins -----------------------------------------------------------

TEST_F(PairlinkAITest, LinkInsideTheFastMarginGradesOneWithItsBonus)
{
    SetFastMargin(1000);
    struct Case
    {
        float since;
        int type; // of removal
        int grade;
        float bonus;
    };
    // A bomb's pairs earn at most 11 tenths.
    const Case cases[] = {{1.75f, Lumora::REMOVE_LINK, PairlinkAI::COMBO_FAST, 3.0f},
                          {2.5f, Lumora::REMOVE_LINK, PairlinkAI::COMBO_IN_TIME, 0.0f},
                          {3.5f, Lumora::REMOVE_LINK, PairlinkAI::COMBO_NONE, 0.0f},
                          {0.5f, Lumora::REMOVE_LINK, PairlinkAI::COMBO_FAST, 15.0f},
                          {0.5f, Lumora::REMOVE_ATTACH_BOMB, PairlinkAI::COMBO_FAST, 11.0f},
                          {1.75f, Lumora::REMOVE_ATTACH_BOMB, PairlinkAI::COMBO_FAST, 3.0f}};
    StartStage(2);
    for (const Case& c : cases) {
        m_pRules->SetComboWindow(3.0f);
        m_pRules->SetCombo(0);
        m_pRules->SetLastLinkTime(10.0f);
        m_pRules->SetPlayTime(10.0f + c.since);
        m_pRules->AddCombo(-1, -1, c.type, 1);
        EXPECT_EQ(m_pRules->GetComboGrade(), c.grade) << c.since << " s, removal " << c.type;
        EXPECT_EQ(m_pRules->GetGradeBonus(), c.bonus) << c.since << " s, removal " << c.type;
    }
}

TEST_F(PairlinkAITest, ComboTimeItemLengthensTheWindowForTheNextLink)
{
    // The server gives 2 s up to the fifth link; the item's first value
    // lengthens that by its percent (25: 2.5 s).
    CSProto::ComboConfig config{};
    config.wCount = 1;
    config.astPair[0].bComboCount = 5;
    config.astPair[0].bComboTime = 20; // tenths of a second
    config.wValue1 = Lumora::ComboEffectManager::DEFAULT_FAST_MARGIN;
    config.wValue2 = Lumora::ComboEffectManager::DEFAULT_RESTART_MARGIN;
    config.wValue3 = Lumora::ComboEffectManager::DEFAULT_GRADE_POINTS;
    Lumora::ComboEffectManager::self->SetComboConfig(config);
    struct Case
    {
        bool chosen;
        int percent;
        float since; // seconds from one link to the next
        int grade;
    };
    const Case cases[] = {
        {false, 25, 2.25f, PairlinkAI::COMBO_NONE},
        {true, 25, 2.25f, PairlinkAI::COMBO_IN_TIME},
        {true, 25, 2.6f, PairlinkAI::COMBO_NONE},
        {true, 0, 2.25f, PairlinkAI::COMBO_NONE},
    };
    for (const Case& c : cases) {
        SetItem(PairlinkAI::ITEM_COMBO, c.chosen, {c.percent, 5, 10, 1, 2});
        StartStage(2);
        m_pRules->SetCombo(0);
        m_pRules->SetLastLinkTime(10.0f);
        m_pRules->SetPlayTime(11.0f);
        m_pRules->AddCombo(-1, -1, Lumora::REMOVE_LINK, 1);
        m_pRules->SetPlayTime(11.0f + c.since);
        m_pRules->AddCombo(-1, -1, Lumora::REMOVE_LINK, 1);
        EXPECT_EQ(m_pRules->GetComboGrade(), c.grade)
            << "chosen " << c.chosen << ", " << c.percent << " %, " << c.since << " s";
    }
}

// A link soon after a combo broke restarts it quickly (the third grade);
// the game's first link, with no combo before it, does not.
TEST_F(PairlinkAITest, QuickRestartNeedsAComboBeforeIt)
{
    StartStage(2);
    m_pRules->SetLastLinkTime(10.0f);
    m_pRules->SetPlayTime(11.0f);
    m_pRules->AddCombo(-1, -1, Lumora::REMOVE_LINK, 1);
    ASSERT_EQ(m_pRules->GetComboNum(), 0);
    EXPECT_EQ(m_pRules->GetComboGrade(), PairlinkAI::COMBO_NONE) << "the first link";
    m_pRules->SetPlayTime(11.5f);
    m_pRules->AddCombo(-1, -1, Lumora::REMOVE_LINK, 1);
    m_pRules->SetCombo(-1); // the combo breaks
    m_pRules->SetPlayTime(12.5f);
    m_pRules->AddCombo(-1, -1, Lumora::REMOVE_LINK, 1);
    EXPECT_EQ(m_pRules->GetComboGrade(), PairlinkAI::COMBO_QUICK_RESTART);
}

TEST_F(PairlinkAITest, GradeBonusPaysPointsPerTenth)
{
    SetFastMargin(1000);
    StartStage(2);
    m_pRules->SetComboWindow(3.0f);
    m_pRules->SetCombo(0);
    m_pRules->SetLastLinkTime(0.0f);
    m_pRules->SetPlayTime(1.75f);
    m_pRules->AddCombo(-1, -1, Lumora::REMOVE_LINK, 1);
    m_pRules->AddScore();
    EXPECT_EQ(m_pRules->GetLastGain(), ComboScore(1) + 3 * Lumora::ComboEffectManager::self->GetGradePoints());
}

TEST_F(PairlinkAITest, ComboCoinsFollowTheItemValues)
{
    Lumora::ComboExtraCoinInfo coins;
    SetItem(PairlinkAI::ITEM_COMBO, true, {0, 5, 10, 1, 2});
    coins.Init();
    ASSERT_EQ(coins.enabled, 1);
    EXPECT_EQ(coins.GetCoinOfComboNum(4), 0);
    EXPECT_EQ(coins.GetCoinOfComboNum(5), 1);
    EXPECT_EQ(coins.GetCoinOfComboNum(7), 5);
    EXPECT_EQ(coins.GetCoinOfComboNum(12), 11);
    EXPECT_EQ(coins.GetTotalCoinOfComboNum(7), 9);

    SetItem(PairlinkAI::ITEM_COMBO, true, {0, 10, 5, 1, 2});
    coins.Init();
    EXPECT_EQ(coins.enabled, 0);
    EXPECT_EQ(coins.GetCoinOfComboNum(12), 0);
}

TEST_F(PairlinkAITest, ComboCoinEffectShowsTheRunningTotal)
{
    SetItem(PairlinkAI::ITEM_COMBO, true, {0, 5, 10, 1, 2});
    StartStage(2);
    std::vector<int> sounds;
    Lumora::ComboEffectManager::self->SetSoundPlayer([&sounds](Vezaz::Entity*, int id) { sounds.push_back(id); });
    m_pRules->SetCombo(6);
    m_pRules->AddCombo(-1, -1, Lumora::REMOVE_LINK, 1);
    Lumora::ComboEffectManager::self->SetSoundPlayer(nullptr);
    EXPECT_EQ(Lumora::ComboEffectManager::self->GetCoinEffect().GetCoins(), 9);
    EXPECT_EQ(sounds, std::vector<int>{Lumora::ComboEffectManager::COIN_SOUND});
}

// A combo lasts its window (2 s here) from the last link: a link within it
// counts on, one after it starts a new combo, the frames between having
// ended the old one.
TEST_F(PairlinkAITest, ComboEndsWhenItsWindowPassesWithoutALink)
{
    struct Case
    {
        int frames; // of 1/32 s between the two links
        int combo;  // of the second link
    };
    const Case cases[] = {{32, 1}, {96, 0}};
    for (const Case& c : cases) {
        StartStage(2);
        PlayUntilPlaying();
        UseBoard({"a...a.....", "..........", "b........b", "..........", "c........c"});
        Touch(Point(1, 1));
        Touch(Point(5, 1));
        m_pView->Flush(*m_pRules);
        ASSERT_EQ(m_pRules->GetComboNum(), 0);
        for (int i = 0; i < c.frames; ++i) {
            m_pRules->OnUpdate(kDt);
            m_pView->Flush(*m_pRules);
        }
        Touch(Point(1, 3));
        Touch(Point(10, 3));
        m_pView->Flush(*m_pRules);
        EXPECT_EQ(m_pRules->GetComboNum(), c.combo) << c.frames << " frames";
    }
}

// The first combo's length (in milliseconds, the result sends its seconds)
// runs from its second link to the frame that ends it.
TEST_F(PairlinkAITest, FirstComboIsTimedFromItsSecondLinkToItsEnd)
{
    StartStage(2);
    PlayUntilPlaying();
    UseBoard({"a...a.....", "..........", "b........b", "..........", "c........c"});
    Touch(Point(1, 1));
    Touch(Point(5, 1));
    m_pView->Flush(*m_pRules);
    const int64_t before = static_cast<int64_t>(v3oTimerGetUST());
    Touch(Point(1, 3));
    Touch(Point(10, 3));
    m_pView->Flush(*m_pRules);
    ASSERT_EQ(m_pRules->GetComboNum(), 1);
    for (int i = 0; i < 96 && m_pRules->GetComboNum() >= 0; ++i)
        m_pRules->OnUpdate(kDt);
    ASSERT_LT(m_pRules->GetComboNum(), 0) << "the combo ended";
    const int64_t after = static_cast<int64_t>(v3oTimerGetUST());
    EXPECT_GE(m_pRules->GetFirstComboTime(), 0);
    EXPECT_LE(m_pRules->GetFirstComboTime(), after - before);
}

// The bomb item's two values are a bomb's strength (pairs taken) without
// the item and with it; without both values a bomb takes two pairs.
TEST_F(PairlinkAITest, BombStrengthIsTheItemsFirstValueOrWithTheItemItsSecond)
{
    struct Case
    {
        bool chosen;
        std::vector<int> values;
        int strength;
    };
    const Case cases[] = {{false, {3, 6}, 3}, {true, {3, 6}, 6}, {true, {3}, 2}};
    for (const Case& c : cases) {
        SetItem(PairlinkAI::ITEM_BOMB_STRENGTH, c.chosen, c.values);
        StartStage(2);
        EXPECT_EQ(m_pRules->GetBombStrength(), c.strength) << "chosen " << c.chosen << ", " << c.values.size();
    }
}

} // namespace
