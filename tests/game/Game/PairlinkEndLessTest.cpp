#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BoardBuilder.h"
#include "ComboEffectManager.h"
#include "EncryptFile.h"
#include "Event.h"
#include "EventDefs.h"
#include "EventLedger.h"
#include "FixedSeed.h"
#include "GameData.h"
#include "GameEvents.h"
#include "GameFixture.h"
#include "ItemData.h"
#include "LinuxPaths.h"
#include "LocalGameServer.h"
#include "LocalServerSettings.h"
#include "StringHelper.h"
#include "PairlinkConfig.h"
#include "PairlinkEndLessMode.h"
#include "PairlinkModeConfig.h"
#include "RandomGenerator.h"
#include "RecordingBoardView.h"
#include "TempDir.h"
#include "TimerManager.h"

namespace {

using Lumora::PairlinkAI;
using Lumora::PairlinkAIEndlessMode;
using PlayTest::RecordingBoardView;
using Pos = Lumora::PairlinkMap::Pos;

constexpr float kDt = 1.0f / 32.0f;

// Replays one seed at every reseed, so that a game's boards repeat.
class FixedSeed : public Lumora::RandomSeedRecorder
{
public:
    bool IsReplaying() const override { return true; }
    uint32_t GetRandSeed() override { return 11u; }
    void SaveRandSeed(uint32_t) override {}
};

// The endless rules with their sounds recorded and a few fields set by hand.
class EndlessRules : public PairlinkAIEndlessMode
{
public:
    std::vector<int> sounds;

    using PairlinkAIEndlessMode::IsTouchable;

    void SetCombo(int combo) { m_iCombo = combo; }
    void SetTapResult(int result) { m_iTapResult = result; }
    void SetFeverProgress(int kills) { m_iFeverProgress = kills; }
    void SetComboClock(float seconds) { m_fComboClock = seconds; }
    void SetWaveTime(float seconds) { m_fWaveTime = seconds; }
    void SetWaveSize(int tiles) { m_iWaveSize = tiles; }
    void SetLastLinkTime(float seconds) { m_fLastLinkTime = seconds; }
    // The game lost, as Failed leaves it before the final result.
    void MarkFailed() { m_bFailed = true; }
    // The state the end bonus runs in: one magnet a second.
    void EnterMagnetBonus() { m_iState = STATE_MAGNET_NEXT; }
    int Count(int sound) const { return static_cast<int>(std::count(sounds.begin(), sounds.end(), sound)); }

protected:
    void PlaySound(int id) override
    {
        sounds.push_back(id);
        PairlinkAIEndlessMode::PlaySound(id);
    }
};

// An endless game started on the bundle's endless configuration, a seeded
// random source and the visuals recorded.
class PairlinkEndLessTest : public GameTest::GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        Lumora::RandomGenerator::SetSeedRecorder(&m_Seed);
        Lumora::PairlinkConfig::self->SetMode(Lumora::PAIRLINK_MODE_ENDLESS);
        ASSERT_NE(Lumora::ComboEffectManager::self, nullptr);
        Lumora::ComboEffectManager::self->ResetComboConfig();
    }
    void TearDown() override
    {
        m_pRules.reset();
        Lumora::RandomGenerator::SetSeedRecorder(nullptr);
        Lumora::PairlinkModeConfig::ResetDynamicGameplayData();
        Lumora::ItemData::self->Logout();
        GameFixture::TearDown();
    }

    void StartGame()
    {
        m_pRules = std::make_unique<EndlessRules>();
        auto view = std::make_unique<RecordingBoardView>();
        m_pView = view.get();
        m_pRules->SetBoardView(std::move(view));
        m_pRules->StartStage(Lumora::PAIRLINK_MODE_ENDLESS, 0, 1);
        Vezaz::Event loaded(Vezaz::EVENT_CATEGORY_ENTITY, Vezaz::EVENT_ENTITY_SCREEN_LOADED);
        m_pRules->OnEvent(&loaded);
        Vezaz::Event start(Vezaz::EVENT_CATEGORY_GAME, Lumora::EVENT_START_GAME);
        m_pRules->OnEvent(&start);
        ASSERT_EQ(m_pRules->GetState(), PairlinkAI::STATE_PLAY);
    }
    // One frame as the game runs it: the rules, the timers, the visuals'
    // animation ends.
    void Step()
    {
        m_pRules->OnUpdate(kDt);
        Lumora::TimerManager::self->Update(kDt);
        m_pView->Flush(*m_pRules);
    }
    void UseBoard(const std::vector<std::string>& rows)
    {
        BuildBoard(Map(), rows);
        for (int i = 0; i < m_pView->GetItemCount(); ++i) {
            const Lumora::Block* block = m_pRules->GetBlockByIndex(i);
            m_pView->SetItemState(i, block != nullptr && block->NormalVisible() ? 0 : -1, 0);
        }
        m_pView->Flush(*m_pRules);
    }
    void Select(int index)
    {
        Vezaz::Event select(Vezaz::EVENT_CATEGORY_GAME, Lumora::EVENT_SELECT, &index);
        m_pRules->OnEvent(&select);
    }
    void Send(int type)
    {
        Vezaz::Event event(Vezaz::EVENT_CATEGORY_GAME, type);
        m_pRules->OnEvent(&event);
    }
    // Removes one linkable pair by two selections; false when none is left.
    bool PlayPair()
    {
        Pos a, b;
        if (Map().GetHintPair(&a, &b) == 0)
            return false;
        Select(m_pRules->GetIndexByVec(a));
        if (!m_pRules->IsFever())
            Select(m_pRules->GetIndexByVec(b));
        m_pView->Flush(*m_pRules);
        return true;
    }
    static Lumora::PairlinkMap& Map() { return *Lumora::PairlinkMap::self; }
    static int Count(Lumora::BlockAttribute attribute, int range)
    {
        return Map().GetBlockNumber(Lumora::BLOCK_PARAM_ATTRIBUTE, attribute, range);
    }
    static Lumora::PairlinkModeConfig::DynamicGameplayData& Dynamic()
    {
        return Lumora::PairlinkModeConfig::s_DynamicGameplayData;
    }

    // Wave tables of the test's own in place of the bundle's: targets 30 to
    // 46 by the combo clock, and generation rows for an excess of -20,
    // -10, 0 and 10 only, so that the rules' choice among rows shows.
    void UseSparseWaveTables()
    {
        const auto load = [this](const std::string& name, const std::string& plain) {
            m_Tables.WriteFile(Lumora::GetEncryptFileName(name), Lumora::EncodeEncryptedFile(plain));
            return m_Tables.File(name);
        };
        Lumora::PairlinkConfigEndlessMode& endless = Lumora::PairlinkConfig::self->GetEndlessMode();
        ASSERT_TRUE(
            endless.CreateBlockCountConfig(load("Count.csv", "Time,TargetCount\n0,30\n20,34\n40,38\n60,42\n90,46\n")));
        ASSERT_TRUE(
            endless.CreateBlockGenerateConfig(load("Generate.csv", "Excess,Interval,WaveSize,ChanceUp,ChanceDown\n"
                                                                   "-20,2.0,8,0.6,0.2\n-10,2.5,6,0.5,0.3\n"
                                                                   "0,3.0,4,0.4,0.4\n10,4.0,2,0.3,0.5\n")));
    }

    // The game's configuration as the bundle's local game server gives it
    // at enter-game, applied as the game's login applies it.
    static void UseLocalServerConfig()
    {
        LocalServerSettings settings;
        std::string error;
        ASSERT_TRUE(settings.Load(LinuxPaths::Join(LinuxPaths::BundleDir(), LocalServerSettings::BUNDLE_FILE), &error))
            << error;
        CSProto::CltConfig config{};
        LocalGameServer::FillConfig(settings, config);
        Lumora::PairlinkModeConfig::SetDynamicGameplayData(&config);
        Lumora::ComboEffectManager::self->ResetComboConfig();
        Lumora::ComboEffectManager::self->SetComboConfig(config.stComboConfig);
    }

    // How an endless game goes for a hand that links a pair every `pace`
    // seconds of play (and taps nothing else): the seconds it lasted, how
    // it ended, and the normal tiles on the board at each tenth second.
    struct Run
    {
        float seconds = 0.0f;
        bool boardFull = false;
        std::vector<int> tiles;
    };
    Run PlayAtPace(float pace, uint32_t seed)
    {
        PlayTest::FixedSeed chosen(seed);
        Lumora::RandomGenerator::SetSeedRecorder(&chosen);
        StartGame();
        Run run;
        const int every = static_cast<int>(std::lround(pace / kDt));
        for (int frame = 1; m_pRules->GetState() == PairlinkAI::STATE_PLAY && frame < 32 * 3600; ++frame) {
            if (frame % every == 0)
                PlayPair();
            Step();
            if (frame % 320 == 0)
                run.tiles.push_back(Count(Lumora::BLOCK_ATTRIBUTE_NORMAL, Lumora::BLOCK_RANGE_BLOCKS));
        }
        run.seconds = m_pRules->GetPlayTime();
        run.boardFull = m_pRules->IsBoardFull();
        Lumora::RandomGenerator::SetSeedRecorder(&m_Seed);
        return run;
    }

    TempDir m_Tables;
    FixedSeed m_Seed;
    std::unique_ptr<EndlessRules> m_pRules;
    RecordingBoardView* m_pView = nullptr;
};

// The generated board is the Stage table's size, its ring included, and
// every playing cell's centre lies on the 960 x 640 screen below the
// head-up's top bar, where a finger can reach it.
TEST_F(PairlinkEndLessTest, GeneratedBoardIsTheStageSizeAndFitsTheScreen)
{
    StartGame();
    const std::vector<Lumora::StageInfo>& stages =
        Lumora::PairlinkConfig::self->GetEndlessMode().GetStageInfos();
    ASSERT_EQ(stages.size(), 1u);
    EXPECT_EQ(Map().GetRows(), stages[0].rows);
    EXPECT_EQ(Map().GetColumns(), stages[0].columns);
    constexpr int kHeadUpBarBottom = 80;
    for (int y = 1; y + 1 < Map().GetRows(); ++y)
        for (int x = 1; x + 1 < Map().GetColumns(); ++x) {
            const Pos centre = m_pRules->GetPosByVec(Pos(x, y), true);
            EXPECT_TRUE(centre.x > 0 && centre.x < 960 && centre.y > kHeadUpBarBottom && centre.y < 640)
                << "cell (" << x << ", " << y << ") at (" << centre.x << ", " << centre.y << ")";
        }
}

// A board of many pairs of kind a, b, c, d in the 8 x 12 playing area.
const std::vector<std::string> kPairs = {
    "aabbccddaabb", "ccddaabbccdd", "............", "............",
    "............", "............", "............", "............",
};

TEST_F(PairlinkEndLessTest, StartsInPlayWithTheFirstWaveTimedFromTheExcessRowZero)
{
    UseSparseWaveTables();
    StartGame();
    // Excess 0 picks the row {0, 3.0 s, 4 tiles}; the prepared display leads
    // by Logic value 4 (1 s); the size moves by 2 at most.
    EXPECT_FLOAT_EQ(m_pRules->GetWaveInterval(), 3.0f);
    EXPECT_FLOAT_EQ(m_pRules->GetPrepareAt(), 2.0f);
    EXPECT_EQ(Count(Lumora::BLOCK_ATTRIBUTE_NORMAL, Lumora::BLOCK_RANGE_BLOCKS) % 2, 0);
    EXPECT_EQ(m_pRules->GetTypeCount(), 4);
    EXPECT_EQ(m_pRules->GetMagnetStep(), 2);
}

TEST_F(PairlinkEndLessTest, WavePreparedAtLeadTimeTurnsRealAtInterval)
{
    StartGame();
    UseBoard(kPairs);
    const int before = Count(Lumora::BLOCK_ATTRIBUTE_NORMAL, Lumora::BLOCK_RANGE_BLOCKS);
    const float prepareAt = m_pRules->GetPrepareAt();
    const float interval = m_pRules->GetWaveInterval();
    const int wave = m_pRules->GetWaveSize();
    while (m_pRules->GetWaveTime() + kDt < prepareAt)
        Step();
    EXPECT_FALSE(m_pRules->IsWaveGenerated());
    Step();
    EXPECT_TRUE(m_pRules->IsWaveGenerated());
    EXPECT_EQ(Count(Lumora::BLOCK_ATTRIBUTE_NORMAL, Lumora::BLOCK_RANGE_BLOCKS), before);
    while (m_pRules->IsWaveGenerated() && m_pRules->GetPlayTime() < interval + 1.0f)
        Step();
    EXPECT_EQ(Count(Lumora::BLOCK_ATTRIBUTE_NORMAL, Lumora::BLOCK_RANGE_BLOCKS), before + wave);
}

TEST_F(PairlinkEndLessTest, DefaultMagnetStepPlacesMagnetsAtEvenCombos)
{
    StartGame();
    UseBoard(kPairs);
    std::vector<int> magnetCombos;
    m_pRules->SetCombo(0);
    for (int kill = 0; kill < 7; ++kill) {
        const int earned = m_pRules->GetMagnetsEarned();
        m_pRules->KilledItem(-1, -1, Lumora::REMOVE_LINK);
        if (m_pRules->GetMagnetsEarned() > earned)
            magnetCombos.push_back(m_pRules->GetComboNum());
    }
    EXPECT_EQ(magnetCombos, (std::vector<int>{2, 4, 6}));
    EXPECT_EQ(m_pRules->Count(PairlinkAIEndlessMode::SOUND_MAGNET_PREPARED), 3);
    // Prepared magnets turn real on the next play frame.
    const auto prepared = [] {
        return Map().GetBlockNumber(Lumora::BLOCK_PARAM_STATE, Lumora::BLOCK_STATE_PREPARED, Lumora::BLOCK_RANGE_ROADS);
    };
    EXPECT_EQ(Count(Lumora::BLOCK_ATTRIBUTE_MAGNET, Lumora::BLOCK_RANGE_ROADS), 3);
    EXPECT_EQ(prepared(), 3);
    Step();
    EXPECT_EQ(Count(Lumora::BLOCK_ATTRIBUTE_MAGNET, Lumora::BLOCK_RANGE_ROADS), 3);
    EXPECT_EQ(prepared(), 0);
}

TEST_F(PairlinkEndLessTest, MagnetItemSetsTheComboStep)
{
    SetItem(PairlinkAI::ITEM_MAGNET, true, {3});
    StartGame();
    EXPECT_EQ(m_pRules->GetMagnetStep(), 3);
}

// Each item the bundle's local game server sells does what the item page
// says it does, by the rules' own reading of its effect values: the hint
// comes sooner, bombs clear twice as much, time tiles come (seconds, then
// the least and most seconds between them), combos last longer, pairs
// score more, bombs (the endless mode's magnets) come more often. An item
// whose values change nothing was paid for and gave nothing.
TEST_F(PairlinkEndLessTest, TheLocalServersItemsDoWhatTheirPageSays)
{
    LocalServerSettings settings;
    std::string error;
    ASSERT_TRUE(settings.Load(LinuxPaths::Join(LinuxPaths::BundleDir(), LocalServerSettings::BUNDLE_FILE), &error))
        << error;
    UseLocalServerConfig();
    std::vector<int> values[Lumora::ITEM_TYPE_COUNT];
    for (const LocalServerSettings::Item& item : settings.items) {
        ASSERT_LT(item.type, Lumora::ITEM_TYPE_COUNT);
        std::vector<std::string> texts;
        Lumora::SplitString(item.effect, ',', texts);
        if (texts.empty())
            texts.push_back(item.effect);
        for (const std::string& text : texts)
            values[item.type].push_back(std::atoi(text.c_str()));
    }
    for (int item = 0; item < int(Lumora::ITEM_TYPE_COUNT); ++item)
        SetItem(item, false, values[item]);
    StartGame();
    const float hintDelay = m_pRules->GetHintDelay();
    const int bombStrength = m_pRules->GetBombStrength();
    const int magnetStep = m_pRules->GetMagnetStep();
    for (int item = 0; item < int(Lumora::ITEM_TYPE_COUNT); ++item)
        SetItem(item, true, values[item]);
    StartGame();
    EXPECT_LT(m_pRules->GetHintDelay(), hintDelay) << "Hints come sooner";
    EXPECT_EQ(m_pRules->GetBombStrength(), 2 * bombStrength) << "Bombs clear twice as much";
    const std::vector<int>& time = values[PairlinkAI::ITEM_TIME];
    ASSERT_EQ(time.size(), 3u) << "Time tiles appear on the board";
    EXPECT_GT(time[0], 0);
    EXPECT_GT(time[1], 0);
    EXPECT_LE(time[1], time[2]);
    EXPECT_LE(time[2], int(settings.endlessTimeLimit) / 2) << "a time tile comes within a game";
    ASSERT_FALSE(values[PairlinkAI::ITEM_COMBO].empty());
    EXPECT_GT(values[PairlinkAI::ITEM_COMBO][0], 0) << "Combos last longer";
    ASSERT_FALSE(values[PairlinkAI::ITEM_SCORE_BONUS].empty());
    EXPECT_GT(values[PairlinkAI::ITEM_SCORE_BONUS][0], 0) << "Every pair scores more";
    EXPECT_LT(m_pRules->GetMagnetStep(), magnetStep) << "Bombs come more often";
}

TEST_F(PairlinkEndLessTest, TwelveKillsStartFeverWithSoundTen)
{
    StartGame();
    UseBoard(kPairs);
    for (int kill = 0; kill < 11; ++kill)
        m_pRules->KilledItem(-1, -1, Lumora::REMOVE_LINK);
    EXPECT_FALSE(m_pRules->IsFever());
    EXPECT_EQ(m_pRules->GetFeverProgress(), 11);
    EXPECT_TRUE(m_pView->fevers.empty());
    m_pRules->KilledItem(-1, -1, Lumora::REMOVE_LINK);
    EXPECT_TRUE(m_pRules->IsFever());
    EXPECT_EQ(m_pRules->Count(PairlinkAIEndlessMode::SOUND_FEVER), 1);
    EXPECT_EQ(m_pRules->GetFeversEntered(), 1);
    EXPECT_EQ(m_pView->fevers, std::vector<bool>{true}) << "the board's fever display on";
}

TEST_F(PairlinkEndLessTest, FeverEndsAfterItsKillLimitOrItsTime)
{
    struct Case
    {
        const char* name;
        int kills;     // kills made in fever
        float seconds; // play time run in fever
        bool feverAfter;
    };
    const Case cases[] = {
        {"fourteen kills", 14, 0.0f, true},
        {"fifteen kills", 15, 0.0f, false},
        {"under five seconds", 0, 4.9f, true},
        {"over five seconds", 0, 5.1f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartGame();
        UseBoard(kPairs);
        m_pRules->SetFeverProgress(11);
        m_pRules->KilledItem(-1, -1, Lumora::REMOVE_LINK);
        ASSERT_TRUE(m_pRules->IsFever());
        for (int kill = 0; kill < c.kills; ++kill)
            m_pRules->KilledItem(-1, -1, Lumora::REMOVE_LINK);
        for (float t = 0.0f; t < c.seconds; t += kDt) {
            m_pRules->SetLastLinkTime(m_pRules->GetPlayTime()); // keep the combo
            m_pRules->SetWaveTime(0.0f);                        // and the waves away
            Step();
        }
        EXPECT_EQ(m_pRules->IsFever(), c.feverAfter);
        if (!c.feverAfter)
            EXPECT_EQ(m_pRules->GetFeverProgress(), 0);
        EXPECT_EQ(m_pView->fevers.back(), c.feverAfter) << "the board's fever display follows";
    }
}

TEST_F(PairlinkEndLessTest, FeverTapRemovesTheTileAndTheFirstOfItsKind)
{
    StartGame();
    UseBoard({"a..b.......a", "b...........", "............", "............", "............", "............",
              "............", "............"});
    m_pRules->SetFeverProgress(11);
    m_pRules->KilledItem(-1, -1, Lumora::REMOVE_LINK);
    ASSERT_TRUE(m_pRules->IsFever());
    const int kills = m_pRules->GetFeverKills();
    // The far tile of kind a: no link is needed in fever.
    Select(m_pRules->GetIndexByVec(Pos(12, 1)));
    EXPECT_EQ(Map().GetBlock(12, 1)->attribute, Lumora::BLOCK_ATTRIBUTE_ROAD);
    EXPECT_EQ(Map().GetBlock(1, 1)->attribute, Lumora::BLOCK_ATTRIBUTE_ROAD);
    EXPECT_EQ(Map().GetBlock(4, 1)->attribute, Lumora::BLOCK_ATTRIBUTE_NORMAL);
    EXPECT_EQ(m_pRules->GetFeverKills(), kills + 1);
    EXPECT_EQ(m_pRules->GetSelectA(), -1);
    EXPECT_EQ(m_pRules->GetSelectB(), -1);
    EXPECT_EQ(m_pRules->GetTapResult(), -1);
}

TEST_F(PairlinkEndLessTest, MissInRunUpTakesOneKillBackNeverBelowZero)
{
    const struct
    {
        int progress;
        int after;
    } cases[] = {{5, 4}, {1, 0}, {0, 0}};
    for (const auto& c : cases) {
        StartGame();
        UseBoard(kPairs);
        m_pRules->SetFeverProgress(c.progress);
        m_pRules->SetTapResult(1);
        Step();
        EXPECT_EQ(m_pRules->GetFeverProgress(), c.after) << c.progress;
        EXPECT_EQ(m_pRules->GetTapResult(), 2);
        Step();
        EXPECT_EQ(m_pRules->GetFeverProgress(), c.after) << "a miss counts once";
    }
}

TEST_F(PairlinkEndLessTest, WaveLeavingUnderTwoEmptyCellsLosesWithSoundFortyFour)
{
    StartGame();
    // One empty cell: whatever the wave, it cannot leave two.
    std::vector<std::string> full(8, "abababababab");
    full[0] = "abababababa.";
    full[7] = "babababababa";
    UseBoard(full);
    for (int frame = 0; frame < 400 && m_pRules->GetState() == PairlinkAI::STATE_PLAY; ++frame) {
        m_pRules->SetLastLinkTime(m_pRules->GetPlayTime());
        Step();
    }
    ASSERT_EQ(m_pRules->GetState(), PairlinkAI::STATE_LOST);
    EXPECT_TRUE(m_pRules->IsBoardFull());
    EXPECT_EQ(m_pRules->GetEndReason(), PairlinkAIEndlessMode::END_BOARD_FULL);
    for (int frame = 0; frame < 40; ++frame)
        Step();
    EXPECT_EQ(m_pRules->Count(PairlinkAIEndlessMode::SOUND_BOARD_FULL), 1);
    EXPECT_EQ(m_pRules->Count(PairlinkAIEndlessMode::SOUND_LOST), 0);
}

TEST_F(PairlinkEndLessTest, EmptyBoardGetsLogicValueSixTilesAtOnce)
{
    StartGame();
    UseBoard(std::vector<std::string>(8, "............"));
    ASSERT_LT(m_pRules->GetWaveTime(), m_pRules->GetPrepareAt());
    Step();
    const int clearTiles = Lumora::PairlinkConfig::self->GetEndlessMode().GetLogic().value6;
    EXPECT_EQ(Count(Lumora::BLOCK_ATTRIBUTE_NORMAL, Lumora::BLOCK_RANGE_BLOCKS), clearTiles);
    EXPECT_EQ(clearTiles, 20);
}

TEST_F(PairlinkEndLessTest, LosingTheComboBringsKindsAndWavesBackToTheirStart)
{
    UseSparseWaveTables();
    StartGame();
    UseBoard(kPairs);
    m_pRules->SetComboClock(100.0f);
    m_pRules->SetWaveTime(2.5f);
    m_pRules->SetCombo(3);
    m_pRules->LostCombo();
    EXPECT_FLOAT_EQ(m_pRules->GetComboClock(), 0.0f);
    EXPECT_FLOAT_EQ(m_pRules->GetWaveTime(), 0.0f);
    // With no excess counted the row of excess 0 again.
    EXPECT_FLOAT_EQ(m_pRules->GetWaveInterval(), 3.0f);
}

// The double and quadruple marks drawn from a row of the time table stay
// on their tiles for the row's length (13 s to 18 s: 5 s) before they are
// drawn again.
TEST_F(PairlinkEndLessTest, RandomMarksStayForTheLengthOfTheirTimeRow)
{
    StartGame();
    const auto marks = [this] {
        std::vector<std::pair<int, int>> marked; // (index, attach)
        for (const Lumora::Block* block : Map().GetBlockList())
            if ((block->attach & (Lumora::BLOCK_ATTACH_DOUBLE | Lumora::BLOCK_ATTACH_QUADRUPLE)) != 0)
                marked.emplace_back(m_pRules->GetIndexByVec(Pos(block->x, block->y)), block->attach);
        return marked;
    };
    m_pRules->GenerateRandomGameplayData(Lumora::PairlinkModeConfig::s_DynamicGameplayData.GetRandomDataByTime(15.0f));
    const auto drawn = marks();
    ASSERT_FALSE(drawn.empty());
    for (int frame = 0; frame < 4 * 32; ++frame) {
        m_pRules->UpdateRandomGameplay(kDt);
        ASSERT_EQ(marks(), drawn) << "frame " << frame;
    }
}

TEST_F(PairlinkEndLessTest, PastTheLastCountRowTheWholeBoardIsExcess)
{
    UseSparseWaveTables();
    StartGame();
    UseBoard(kPairs); // 24 tiles
    // Before 20 s the target is 30 (excess -6: no exact row, the first
    // row); past 90 s it is 0 (excess 24: above the last, the last row).
    m_pRules->SetComboClock(10.0f);
    m_pRules->GenerateNextTime(false);
    EXPECT_FLOAT_EQ(m_pRules->GetWaveInterval(), 2.0f);
    m_pRules->SetComboClock(95.0f);
    m_pRules->GenerateNextTime(false);
    EXPECT_FLOAT_EQ(m_pRules->GetWaveInterval(), 4.0f);
}

TEST_F(PairlinkEndLessTest, FinalResultCreditsWhatTheMagnetsLeftRemoveOnScreen)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> board;
        std::vector<int> bombItem; // item 1's values: no part in a magnet's strength
        int pairsCredited;         // combo steps of the magnets left
    };
    std::vector<std::string> twelvePairs = kPairs;
    twelvePairs[4] = "M...........";
    std::vector<std::string> threeMagnets = kPairs;
    threeMagnets[4] = "MMM.........";
    const std::vector<std::string> onePairTwoMagnets = {"a.a.MM......"};
    const std::vector<std::string> magnetsAlone = {"MM.........."};
    // A magnet takes three pairs; once none is left it scores alone.
    const Case cases[] = {
        {"TwelvePairsOneMagnet", twelvePairs, {}, 3},
        {"ItemOneDoesNotSetTheStrength", twelvePairs, {20}, 3},
        {"ThreeMagnets", threeMagnets, {5}, 9},
        {"FewerPairsThanAMagnetTakes", onePairTwoMagnets, {}, 1 + 1},
        {"MagnetsWithoutPairs", magnetsAlone, {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetItem(PairlinkAI::ITEM_BOMB_STRENGTH, false, c.bombItem);
        StartGame();
        UseBoard(c.board);
        const int magnets = Count(Lumora::BLOCK_ATTRIBUTE_MAGNET, Lumora::BLOCK_RANGE_ROADS);
        m_pRules->SetCombo(-1);
        m_pRules->MarkFailed();
        m_pRules->GenerateFinalResult();
        EXPECT_EQ(m_pRules->GetFinalMaxCombo(), c.pairsCredited - 1);
        EXPECT_EQ(m_pRules->GetScore(), 0) << "the running score is restored";
        EXPECT_GT(m_pRules->GetFinalScore(), 0);

        // The bonus on screen: one magnet after another.
        m_pRules->EnterMagnetBonus();
        for (int m = 0; m < magnets; ++m) {
            m_pRules->MagnetBonus();
            m_pView->Flush(*m_pRules);
        }
        EXPECT_EQ(Count(Lumora::BLOCK_ATTRIBUTE_MAGNET, Lumora::BLOCK_RANGE_ROADS), 0);
        EXPECT_EQ(m_pRules->GetComboNum(), c.pairsCredited - 1);
        EXPECT_EQ(m_pRules->GetScore(), m_pRules->GetFinalScore()) << "the score sent is the total on screen";
    }
}

// A wave may land on the cells of a pair whose link is still playing: the
// link ends at once, scores, and leaves the new tiles touchable.
TEST_F(PairlinkEndLessTest, LinkWhoseCellsAWaveFillsStillScores)
{
    StartGame();
    UseBoard(std::vector<std::string>(8, "aabbccddaabb")); // every cell a tile
    const int killsBefore = m_pRules->GetKillTimes();
    m_pRules->SetCombo(2); // the link scores
    const int first = m_pRules->GetIndexByVec(Pos(1, 1));
    const int second = m_pRules->GetIndexByVec(Pos(2, 1));
    Vezaz::EventLedger::Reset();
    Select(first);
    Select(second);
    ASSERT_EQ(m_pRules->GetRemoveData().size(), 1u) << "the link plays";
    ASSERT_EQ(Count(Lumora::BLOCK_ATTRIBUTE_ROAD, Lumora::BLOCK_RANGE_ROADS), 2);

    // The wave takes the only free cells: those of the link.
    m_pRules->SetWaveSize(2);
    m_pRules->AddBlocks(Lumora::GENERATE_ENDLESS_INCOMING, true);
    ASSERT_EQ(Count(Lumora::BLOCK_ATTRIBUTE_ROAD, Lumora::BLOCK_RANGE_ROADS), 0);
    EXPECT_TRUE(m_pRules->GetRemoveData().empty());
    EXPECT_EQ(m_pRules->GetKillTimes(), killsBefore + 1);
    EXPECT_GT(m_pRules->GetScore(), 0);
    m_pView->Flush(*m_pRules);
    EXPECT_EQ(m_pRules->GetKillTimes(), killsBefore + 1) << "scored once";
    // The rules act on their score's change (the head-up page's star effect).
    const Vezaz::EventLedger::Count score =
        Vezaz::EventLedger::Of(Vezaz::EVENT_CATEGORY_GAME, Lumora::EVENT_SCORE_CHANGED);
    EXPECT_GE(score.posted, 1u);
    EXPECT_EQ(score.heard, score.posted);
    Vezaz::EventLedger::Reset();

    // Turned real, the new tiles can be played.
    ASSERT_NE(Map().UpdatePreparedBlocks(Lumora::BLOCK_ATTRIBUTE_NORMAL, 0), Lumora::PairlinkMap::RESULT_REFUSED);
    m_pRules->ShowMap();
    m_pView->Flush(*m_pRules);
    EXPECT_TRUE(m_pRules->IsTouchable(first));
    EXPECT_TRUE(m_pRules->IsTouchable(second));
}

// A whole game: pairs played by selections while the waves come, magnets
// earned by combos, a fever, then time out, the magnets left exploding one
// a second and the result.
TEST_F(PairlinkEndLessTest, GamePlaysThroughWavesMagnetsAndFeverToTheResult)
{
    Dynamic().endlessTimeLimit = 20.0f;
    StartGame();
    int frame = 0;
    for (; frame < 2000 && m_pRules->GetState() == PairlinkAI::STATE_PLAY; ++frame) {
        // A pair every eighth frame keeps the combo going.
        if (frame % 8 == 0)
            PlayPair();
        Step();
    }
    ASSERT_EQ(m_pRules->GetState(), PairlinkAI::STATE_LOST);
    EXPECT_EQ(m_pRules->GetEndReason(), PairlinkAIEndlessMode::END_TIME_OUT);
    EXPECT_GE(m_pRules->GetFeversEntered(), 1);
    EXPECT_GE(m_pRules->GetMagnetsEarned(), 1);
    EXPECT_EQ(m_pRules->Count(PairlinkAIEndlessMode::SOUND_FEVER), m_pRules->GetFeversEntered());
    for (int i = 0; i < 40; ++i)
        Step();
    EXPECT_EQ(m_pRules->Count(PairlinkAIEndlessMode::SOUND_LOST), 1);
    const int finalScore = m_pRules->GetFinalScore();
    EXPECT_GE(finalScore, m_pRules->GetScore());

    // The head-up page's time-over animation, then its score-plus one.
    Vezaz::EventLedger::Reset();
    Send(Lumora::EVENT_TIME_OVER_SHOWN);
    Send(Lumora::EVENT_SCORE_PLUS_SHOWN);
    // Magnets earned and never tapped are left for the bonus, one a second.
    const int magnets = Count(Lumora::BLOCK_ATTRIBUTE_MAGNET, Lumora::BLOCK_RANGE_ROADS);
    ASSERT_GT(magnets, 1);
    EXPECT_EQ(m_pRules->GetState(), PairlinkAIEndlessMode::STATE_MAGNET_BONUS);
    EXPECT_EQ(Vezaz::EventLedger::Of(Vezaz::EVENT_CATEGORY_GAME, Lumora::EVENT_SCORE_PLUS_ENDED).heard, 1u)
        << "the rules act on the end of the score-plus they sent themselves";
    EXPECT_EQ(Vezaz::EventLedger::Of(Vezaz::EVENT_CATEGORY_GAME, Lumora::EVENT_TIME_OVER_SHOWN).heard, 1u)
        << "and on the head-up page's time-over";
    EXPECT_EQ(Vezaz::EventLedger::Of(Vezaz::EVENT_CATEGORY_GAME, Lumora::EVENT_SCORE_PLUS_SHOWN).heard, 1u)
        << "and on its score-plus";
    Vezaz::EventLedger::Reset();
    const float bonusStart = m_pRules->GetPlayTime();
    int bonusFrames = 0;
    while (m_pRules->GetState() != PairlinkAIEndlessMode::STATE_SHOW_RESULT && bonusFrames < 64 * (magnets + 2)) {
        Step();
        ++bonusFrames;
    }
    EXPECT_EQ(Count(Lumora::BLOCK_ATTRIBUTE_MAGNET, Lumora::BLOCK_RANGE_ROADS), 0);
    EXPECT_GE(m_pRules->GetPlayTime() - bonusStart, static_cast<float>(magnets - 1));
    EXPECT_LE(m_pRules->GetPlayTime() - bonusStart, static_cast<float>(magnets + 2));
    EXPECT_EQ(m_pRules->GetState(), PairlinkAIEndlessMode::STATE_SHOW_RESULT);
    EXPECT_EQ(m_pRules->GetScore(), finalScore) << "the score sent is the total on screen";
}

// The game lasts its whole limit, as the quick game does: on the frame the
// clock reaches the limit exactly it reads 0 and play goes on; the next
// frame, past the limit, ends the game on time.
TEST_F(PairlinkEndLessTest, TimeRunsOutPastTheLimitNotOnIt)
{
    Dynamic().endlessTimeLimit = 2.0f; // 64 frames of 1/32 s, summed exactly
    StartGame();
    for (int frame = 0; frame < 64 && m_pRules->GetState() == PairlinkAI::STATE_PLAY; ++frame)
        Step();
    ASSERT_EQ(m_pRules->GetPlayTime(), 2.0f);
    EXPECT_EQ(m_pRules->GetState(), PairlinkAI::STATE_PLAY) << "ended with the limit reached, not passed";
    Step();
    EXPECT_EQ(m_pRules->GetState(), PairlinkAI::STATE_LOST);
    EXPECT_EQ(m_pRules->GetEndReason(), PairlinkAIEndlessMode::END_TIME_OUT);
}

// A magnet earned on the clock's last frame turns real as time runs out,
// and the ended game's board stays as the player left it: a board without
// a pair to link is not shaken after the end (a shake would reorder the
// kinds and, kept up to its limit, thaw the ice).
TEST_F(PairlinkEndLessTest, MagnetPendingAsTimeRunsOutLeavesTheBoardUnshaken)
{
    Dynamic().endlessTimeLimit = 2.0f;
    StartGame();
    for (int frame = 0; frame < 64 && m_pRules->GetState() == PairlinkAI::STATE_PLAY; ++frame)
        Step();
    ASSERT_EQ(m_pRules->GetState(), PairlinkAI::STATE_PLAY);
    UseBoard({"abcdefgh....", "A...........", "............", "............", "............", "............",
              "............", "............"});
    m_pRules->SetWaveTime(0.0f); // no wave comes on the last frame
    m_pRules->SetCombo(1);
    const int earned = m_pRules->GetMagnetsEarned();
    m_pRules->KilledItem(-1, -1, Lumora::REMOVE_LINK);
    ASSERT_EQ(m_pRules->GetMagnetsEarned(), earned + 1);
    const auto prepared = [] {
        return Map().GetBlockNumber(Lumora::BLOCK_PARAM_STATE, Lumora::BLOCK_STATE_PREPARED, Lumora::BLOCK_RANGE_ROADS);
    };
    ASSERT_EQ(prepared(), 1);
    ASSERT_EQ(Map().GetHintPair(nullptr, nullptr), 0);
    const auto kinds = [] {
        std::vector<int> out;
        for (int y = 1; y + 1 < Map().GetRows(); ++y)
            for (int x = 1; x + 1 < Map().GetColumns(); ++x) {
                const Lumora::Block* b = Map().GetBlock(x, y);
                out.push_back(b->attribute == Lumora::BLOCK_ATTRIBUTE_MAGNET ? 0 : b->attribute * 100 + b->type);
            }
        return out;
    };
    const std::vector<int> before = kinds();

    Step();
    ASSERT_EQ(m_pRules->GetState(), PairlinkAI::STATE_LOST);
    EXPECT_EQ(m_pRules->GetEndReason(), PairlinkAIEndlessMode::END_TIME_OUT);
    EXPECT_EQ(prepared(), 0);
    EXPECT_EQ(Count(Lumora::BLOCK_ATTRIBUTE_MAGNET, Lumora::BLOCK_RANGE_ROADS), 1);
    EXPECT_EQ(kinds(), before);
    EXPECT_EQ(Count(Lumora::BLOCK_ATTRIBUTE_ICE, Lumora::BLOCK_RANGE_BLOCKS), 1);
}

// Left alone, the waves fill the board and the game is lost on it.
TEST_F(PairlinkEndLessTest, UntouchedGameEndsOnAFullBoard)
{
    Dynamic().endlessTimeLimit = 600.0f;
    StartGame();
    for (int frame = 0; frame < 32 * 600 && m_pRules->GetState() == PairlinkAI::STATE_PLAY; ++frame)
        Step();
    ASSERT_EQ(m_pRules->GetState(), PairlinkAI::STATE_LOST);
    EXPECT_TRUE(m_pRules->IsBoardFull());
    for (int i = 0; i < 40; ++i)
        Step();
    EXPECT_EQ(m_pRules->Count(PairlinkAIEndlessMode::SOUND_BOARD_FULL), 1);
    Send(Lumora::EVENT_TIME_OVER_SHOWN);
    Send(Lumora::EVENT_SCORE_PLUS_SHOWN);
    EXPECT_EQ(m_pRules->GetState(), PairlinkAIEndlessMode::STATE_SHOW_RESULT);
}

// A newcomer's endless game on the bundle's endless tables, configured as
// the bundle's local game server configures it, played by a hand that links
// a pair every 2 s and taps nothing else (its magnets stay on the board).
// On each of a dozen boards the hand keeps up for the whole clock, and the
// game grows harder as it goes: the board holds more tiles late than early,
// and with no clock the same hand loses on a full board before half a
// clock more has passed.
TEST_F(PairlinkEndLessTest, PairEveryTwoSecondsLastsTheClockThenTheBoardFills)
{
    UseLocalServerConfig();
    if (HasFatalFailure())
        return;
    const float clock = Dynamic().endlessTimeLimit;
    ASSERT_GE(clock, 60.0f);
    Dynamic().endlessTimeLimit = 3.0f * clock;
    const size_t tenths = static_cast<size_t>(clock / 10.0f);
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        const Run run = PlayAtPace(2.0f, seed);
        EXPECT_GE(run.seconds, clock) << "seed " << seed << ": the board filled before the clock ran out";
        EXPECT_TRUE(run.boardFull) << "seed " << seed;
        EXPECT_LT(run.seconds, 1.5f * clock) << "seed " << seed << ": the game never grew harder";
        ASSERT_GE(run.tiles.size(), tenths) << "seed " << seed;
        int early = 0;
        int late = 0;
        for (size_t i = 0; i < 3; ++i) {
            early += run.tiles[i];
            late += run.tiles[tenths - 1 - i];
        }
        EXPECT_GT(late, early) << "seed " << seed << ": tiles in the first and the last 30 s of the clock";
    }
}

// A tile that fills only one of a playing link's cells (a wave's, a
// special tile) ends the link at once too, whichever of the two it is.
TEST_F(PairlinkEndLessTest, LinkOneOfWhoseCellsIsFilledAgainEndsAtOnce)
{
    for (bool leftFirst : {true, false}) {
        StartGame();
        const std::vector<std::string> full(8, "aabbccddaabb");
        UseBoard(full);
        const int left = m_pRules->GetIndexByVec(Pos(1, 1));
        const int right = m_pRules->GetIndexByVec(Pos(2, 1));
        Select(leftFirst ? left : right);
        Select(leftFirst ? right : left);
        ASSERT_EQ(m_pRules->GetRemoveData().size(), 1u) << "the link plays";
        // The link's first cell holds a tile again, its second is free.
        std::vector<std::string> refilled = full;
        refilled[0] = leftFirst ? "a.bbccddaabb" : ".abbccddaabb";
        BuildBoard(Map(), refilled);
        m_pRules->ShowMap();
        EXPECT_TRUE(m_pRules->GetRemoveData().empty()) << "left first " << leftFirst;
    }
}

// In fever one tap takes a tile: a tile selected when the fever starts is
// let go.
TEST_F(PairlinkEndLessTest, FeverLetsGoOfTheSelectedTile)
{
    StartGame();
    UseBoard(kPairs);
    const int index = m_pRules->GetIndexByVec(Pos(1, 1));
    Select(index);
    ASSERT_EQ(m_pRules->GetSelectA(), index);
    m_pRules->SetFeverProgress(11);
    m_pRules->KilledItem(-1, -1, Lumora::REMOVE_LINK);
    ASSERT_TRUE(m_pRules->IsFever());
    EXPECT_EQ(m_pRules->GetSelectA(), -1);
    EXPECT_NE(m_pView->GetItemState(index), PairlinkAI::ITEM_SELECTED);
}

} // namespace
