// The quick mode's stages, earned bombs, time up and end bonus.
#include "PairlinkQuick.h"

#include <algorithm>
#include <set>

#include "Debug.h"
#include "Event.h"
#include "EventDefs.h"
#include "GameEvents.h"
#include "PairlinkConfig.h"
#include "PairlinkConfigQuickMode.h"
#include "PairlinkEUI.h"
#include "PairlinkUI.h"
#include "RandomGenerator.h"
#include "SoundManager.h"
#include "TextureManager.h"
#include "TimerManager.h"
#include "TutorialManager.h"

namespace Lumora {

// Runs a chain of boards against one clock, then spends the leftover bomb tiles as an end bonus
// before the result. OnUpdate drives the time: it steps attach-bomb removals, ends play past the
// limit and paces the bonus, while OnEvent answers the events that move the state on. ChangeStage
// counts the old board's bombs and stops the mark cycles before the new board is built;
// GenerateMap then reads the map and may arm one cycle. KilledItem retires marks and earns bombs
// for linked and bombed pairs alike. m_iState decides which of these paths may run.
const Vezaz::RTTI PairlinkAIQuickMode::sRTTI("PairlinkAIQuickMode", &PairlinkAI::sRTTI);

// The result is at least 1 whatever the settings hold, because KilledItem uses it as a divisor.
int PairlinkAIQuickMode::KillsPerBomb() const
{
    const int interval = PairlinkConfig::self != nullptr ? PairlinkConfig::self->GetQuickBombInterval() : 0;
    return interval > 0 ? interval : std::max(1, m_Dynamic.killsPerBomb);
}

int PairlinkAIQuickMode::CountBombTiles() const
{
    return Map().GetBlockNumber(BLOCK_PARAM_ATTRIBUTE, BLOCK_ATTRIBUTE_BOMB, BLOCK_RANGE_ROADS);
}

// Counts single tiles, not pairs; GenerateFinalResult halves the sum to get the pairs a bomb can
// still take.
int PairlinkAIQuickMode::NormalAndIceTiles() const
{
    return Map().GetBlockNumber(BLOCK_PARAM_ATTRIBUTE, BLOCK_ATTRIBUTE_NORMAL, BLOCK_RANGE_ALL) +
           Map().GetBlockNumber(BLOCK_PARAM_ATTRIBUTE, BLOCK_ATTRIBUTE_ICE, BLOCK_RANGE_ALL);
}

std::vector<std::pair<int, int>> PairlinkAIQuickMode::GetRandomAttaches() const
{
    std::vector<std::pair<int, int>> out;
    for (const RandomAttach& entry : m_RandomAttaches)
        out.emplace_back(entry.attach, entry.phase);
    return out;
}

// The timers stay as they are: they are read only while a phase is on, and are set again whenever
// a phase starts. The random score marks do not belong to these cycles and are left alone.
void PairlinkAIQuickMode::StopCycles()
{
    m_iSuperIndex = -1;
    m_iSuperPhase = m_iAttachBombPhase = PHASE_OFF;
    m_iAttachBombPower = m_iAttachBombKind = 0;
}

// Stage start ------------------------------------------------------------------

void PairlinkAIQuickMode::InitStageData()
{
    RandomGenerator::Init();
    PairlinkConfig* config = PairlinkConfig::self;
    // The map indexes must be drawn before the base call below, because building the first board
    // asks for one through GetMapIndex.
    if (config != nullptr)
        config->GetQuickMode().GenerateMapIndexes(true);
    // Set before the base call too, since both the map and the random row are looked up by this
    // number.
    m_iStageOrFever = GetStage();
    // With no carried bombs, the first map is generated without any tiles brought over from an
    // earlier game.
    m_iBombKills = m_iCarriedBombs = m_iBombsEarned = 0;
    // Cleared before the base call, which may set m_bMapRefused again while it builds the first
    // board; clearing it afterwards would lose a refusal.
    m_bBonusStarted = m_bMapRefused = false;
    m_iSuperMarks = m_iRefreshes = 0;
    m_Stages.clear();
    m_BombBonusPrepairRemoveBlocksVec.clear();
    PairlinkAI::InitStageData();
    // The base clears the statistics after building the first board; its
    // map still counts. Stage 1 runs no super or attach-bomb cycle.
    if (!m_bMapRefused)
        ++GetSafeCheckInfo().m_iQuickMaps;
    m_iStageMillis = 0;
    // Building the first board may have armed a cycle in GenerateMap, so the stop has to come
    // after the base call.
    StopCycles();
    m_RemovedList.clear();
    m_AttachBombPairs.clear();
    m_fBombingTimer = 0.0f;
}

void PairlinkAIQuickMode::InitStageUI()
{
    // The board shows even without a head-up (a rules test has none).
    PairlinkAI::InitStageUI();
    m_iStageOrFever = GetStage();
    PairlinkUI* headUp = QuickHeadUp();
    if (headUp == nullptr)
        return;
    const float limit = GetTimeLimit() + m_fExtraTime;
    headUp->InitPairlinkUI();
    headUp->InitCountDown(limit, limit);
    headUp->InitBombPanel();
    headUp->SetStageInfo(GetStage());
    headUp->SetScore(m_iScore);
}

// Null both when there is no head-up and when the current one is of another type, so callers test
// the result before using it.
PairlinkUI* PairlinkAIQuickMode::QuickHeadUp() const
{
    return dynamic_cast<PairlinkUI*>(GetCurHeadUp());
}

// Win calls this during play and OnUpdate calls it from the end bonus, both with m_iStageOrFever +
// 1. The steps depend on each other: the stage number comes first, then the count of the old
// board's bombs, then the new board.
void PairlinkAIQuickMode::ChangeStage(int stage)
{
    PairlinkAI::ChangeStage(stage);
    m_iStageOrFever = stage;
    GenerateRandomGameplayData(nullptr);
    m_iState = STATE_APPEAR;
    m_iHandledState = 0;
    // Counted while the old board still stands; GenerateMap passes the number on so that the same
    // count of bombs goes into the new board.
    m_iCarriedBombs = CountBombTiles();
    // Stopped before the new board is made, because GenerateMap arms the new stage's cycle and a
    // later stop would switch it off again.
    StopCycles();
    m_bFirstShow = true;
    m_AttachBombPairs.clear();
    m_fBombingTimer = 0.0f;
    AddBlocks(GENERATE_STAGE, false);
    if (PairlinkUI* headUp = QuickHeadUp())
        headUp->SetStageInfo(stage);
    // The next map may have another size: the tiles follow the new board.
    BuildBoardEntities();
    ShowMap();
    m_RemovedList.clear();
}

// The argument is not used: the row is found from m_iStageOrFever, which must therefore be up to
// date. The zeroed timer lets a first mark that is waiting appear at the next update.
void PairlinkAIQuickMode::GenerateRandomGameplayData(const PairlinkModeConfig::RandomnessGameplayData*)
{
    // Stages past the table play its last row (stage 10's).
    PairlinkAI::GenerateRandomGameplayData(m_Dynamic.GetRandomDataByStage(m_iStageOrFever));
    m_fRandomAttachTimer = 0.0f;
}

void PairlinkAIQuickMode::GenerateMap(int mode)
{
    PairlinkAI::GenerateMap(mode);
    const bool tutorial = mode == GENERATE_TUTORIAL;
    // Other modes, such as the one that adds earned bombs, end with the base's work; they read no
    // map, add no stage record and arm no cycle.
    if ((mode != GENERATE_STAGE && !tutorial) || PairlinkConfig::self == nullptr)
        return;
    PairlinkConfigQuickMode& quick = PairlinkConfig::self->GetQuickMode();
    int map = 0;
    std::string file;
    std::vector<int> pairs;
    if (tutorial) {
        // The tutorial's boards one after the other; the tutorial pages'
        // textures are no longer needed.
        if (TextureManager::self != nullptr)
            TextureManager::self->EnterTutorialStage();
        // Without a tutorial manager the index stays 0, which the test for map < 1 below turns
        // into a refusal.
        map = TutorialManager::self != nullptr ? TutorialManager::self->GetTutorialMapIndex() : 0;
        Debug::Trace("PairlinkAIQuickMode::Tutorial GenerateMap %d\n", map);
        file = quick.GetTutorialMapFilePath(map);
        pairs = PairlinkModeConfig::GetTypeInfo(quick.GetTutorialConfigFileStr(), map);
    } else {
        const float remaining = GetTimeLimit() + m_fExtraTime - m_fPlayTime;
        // The choice depends on the time left. With a limit of 60, 5 extra seconds and 60 played,
        // 5 seconds remain, which is below 6, so the second map is taken; at 59 played, 6 remain
        // and the first one is. GenerateFinalResult uses the same test to foresee these boards.
        map = quick.GetMapIndex(m_iStageOrFever, remaining < SECOND_MAP_BELOW);
        Debug::Trace("PairlinkAIQuickMode::GenerateMap %d\n", map);
        file = quick.GetMapFilePath(map);
        pairs = PairlinkModeConfig::GetTypeInfo(quick.GetConfigFileStr(), map);
    }
    // A refused map leaves no normal tile, and play runs only while one
    // remains: the game ends through time up instead of freezing.
    m_bMapRefused = map < 1 || !Map().GenerateMapByIndex(file, TUTORIAL_KINDS, m_iCarriedBombs, pairs, {});
    if (m_bMapRefused) {
        Debug::Trace("[Quick mode] map %d refused, time up\n", map);
        return;
    }
    m_iMapIndex = map;
    m_MapsInCombo.push_back(map);
    ++GetSafeCheckInfo().m_iQuickMaps;
    {
        std::set<int> kinds;
        int tiles = 0;
        for (const Block* block : Map().GetBlockList())
            if (block->attribute == BLOCK_ATTRIBUTE_NORMAL || block->attribute == BLOCK_ATTRIBUTE_ICE) {
                ++tiles;
                kinds.insert(block->type);
            }
        // The seconds start at 0 and are filled in through m_Stages.back() when the stage ends, so
        // the running stage's record has to stay last.
        m_Stages.push_back({tiles, static_cast<int>(kinds.size()), map, 0});
    }
    // The super and attach-bomb cycles are the stage boards'.
    if (tutorial)
        return;

    bool superOn = false;
    if (m_iStageOrFever >= m_Dynamic.superFromStage) {
        const int r = RandomGenerator::Rand(101);
        // A rate of 30 arms the cycle on a draw of 29 but not on 30. The phase starts as waiting,
        // so the first mark comes after superFirstDelay rather than with the board.
        if (r < m_Dynamic.superRate) {
            superOn = true;
            m_iSuperPhase = PHASE_WAITING;
            m_fSuperTimer = m_Dynamic.superFirstDelay;
            // The one quick-mode event the statistics count.
            ++GetSafeCheckInfo().m_iQuickEvents;
        } else {
            Debug::Trace("[Quick mode] super disabled due to appear rate\n");
        }
    }
    const std::vector<int>& rates = m_Dynamic.attachBombStageRates;
    // The super cycle has priority and the two do not run on the same board. The table holds one
    // rate per stage, with stage 1 at entry 0; a stage past its end gets no attach bombs.
    if (!superOn && m_iStageOrFever >= 1 && static_cast<size_t>(m_iStageOrFever) <= rates.size()) {
        const int r = RandomGenerator::Rand(100);
        // The + 1 makes this the same kind of test as above: a rate of 30 passes with a draw of 29
        // (30 >= 30) and fails with 30, and a rate of 0 fails for any draw from 0 up.
        if (rates[static_cast<size_t>(m_iStageOrFever) - 1] >= r + 1) {
            m_iAttachBombPhase = PHASE_WAITING;
            m_fAttachBombTimer = m_Dynamic.attachBombFirstDelay;
            m_iAttachBombKind = m_iAttachBombPower = 0;
        } else {
            m_iAttachBombPhase = PHASE_OFF;
            Debug::Trace("[Quick mode] attachbomb disabled due to appear rate\n");
        }
    }
}

// Marks on a schedule ----------------------------------------------------------

void PairlinkAIQuickMode::UpdateRandomGameplay(float dt)
{
    if (!m_RandomAttaches.empty()) {
        // Only the front entry runs. The ones behind it keep their phase until the front is
        // erased, here or in KilledItem, so the marks come one after the other.
        RandomAttach& entry = m_RandomAttaches.front();
        m_fRandomAttachTimer -= dt;
        if (entry.phase == PHASE_WAITING && m_fRandomAttachTimer <= 0.0f) {
            entry.phase = PHASE_SHOWN;
            m_fRandomAttachTimer = m_Dynamic.randomAttachTime;
            Map().AddBlockAttach(static_cast<BlockAttach>(entry.attach), 1, false, BLOCK_RANGE_BLOCKS);
            ShowMap();
        } else if (entry.phase == PHASE_SHOWN && m_fRandomAttachTimer <= 0.0f) {
            entry.phase = PHASE_WAITING;
            m_fRandomAttachTimer = m_Dynamic.randomAttachGap;
            Map().RemoveBlockAttach(entry.attach, BLOCK_RANGE_BLOCKS);
            ShowMap();
            // An entry that ran out unused is dropped. While a pair bonus is pending it stays,
            // because KilledItem erases the front entry for that bonus; dropping it here as well
            // would cost the next mark its turn.
            if (m_iPairBonus < 1)
                m_RandomAttaches.erase(m_RandomAttaches.begin());
        }
    }
    if (m_iSuperPhase == PHASE_SHOWN) {
        m_fSuperTimer -= dt;
        if (m_fSuperTimer < 0.0f) {
            Map().RemoveBlockAttach(BLOCK_ATTACH_SUPER, BLOCK_RANGE_BLOCKS);
            // Forgetting the index with the mark keeps a later kill on the same cell from starting
            // the fever.
            m_iSuperIndex = -1;
            ShowMap();
            m_iSuperPhase = PHASE_WAITING;
            m_fSuperTimer = m_Dynamic.superGapTime;
        }
    } else if (m_iSuperPhase == PHASE_WAITING) {
        m_fSuperTimer -= dt;
        if (m_fSuperTimer < 0.0f) {
            Map().AddBlockAttach(BLOCK_ATTACH_SUPER, 1, false, BLOCK_RANGE_BLOCKS);
            // AddBlockAttach is not asked where it put the mark, so the block list is searched for
            // the tile that carries the bit. If none does, the index stays -1, no mark is counted,
            // and the cycle still goes through its shown time before trying again.
            m_iSuperIndex = -1;
            for (const Block* block : Map().GetBlockList())
                if ((block->attach & BLOCK_ATTACH_SUPER) != 0)
                    m_iSuperIndex = GetIndexByVec(PairlinkMap::Pos(block->x, block->y));
            ShowMap();
            if (m_iSuperIndex >= 0)
                ++m_iSuperMarks;
            m_iSuperPhase = PHASE_SHOWN;
            m_fSuperTimer = m_Dynamic.superShowTime;
        }
    }
    if (m_iAttachBombPhase == PHASE_SHOWN) {
        m_fAttachBombTimer -= dt;
        if (m_fAttachBombTimer < 0.0f) {
            Map().RemoveBlockAttach(m_iAttachBombKind, BLOCK_RANGE_BLOCKS);
            ShowMap();
            m_iAttachBombPhase = PHASE_WAITING;
            m_fAttachBombTimer = m_Dynamic.attachBombGapTime;
        }
    } else if (m_iAttachBombPhase == PHASE_WAITING) {
        m_fAttachBombTimer -= dt;
        if (m_fAttachBombTimer < 0.0f)
            PlaceAttachBombMark();
    }
}

// One draw picks the size from stacked rates. With a high rate of 10 and a middle rate of 30, a
// value of 10 gives the large bomb, 11 to 40 the middle one and 41 upwards the small one. Kind and
// power are kept in members: the kind to take the mark off again, the power for AttachBombGoesOff.
void PairlinkAIQuickMode::PlaceAttachBombMark()
{
    const int r = RandomGenerator::Rand(100) + 1;
    if (r <= m_Dynamic.attachBombHighRate) {
        m_iAttachBombKind = BLOCK_ATTACH_BOMB_LARGE;
        m_iAttachBombPower = m_Dynamic.attachBombHighPower;
    } else if (r <= m_Dynamic.attachBombHighRate + m_Dynamic.attachBombMidRate) {
        m_iAttachBombKind = BLOCK_ATTACH_BOMB_MIDDLE;
        m_iAttachBombPower = m_Dynamic.attachBombMidPower;
    } else {
        m_iAttachBombKind = BLOCK_ATTACH_BOMB_SMALL;
        m_iAttachBombPower = m_Dynamic.attachBombLowPower;
    }
    Map().AddBlockAttach(static_cast<BlockAttach>(m_iAttachBombKind), 1, false, BLOCK_RANGE_BLOCKS);
    ShowMap();
    m_iAttachBombPhase = PHASE_SHOWN;
    m_fAttachBombTimer = m_Dynamic.attachBombShowTime;
}

// Kills ------------------------------------------------------------------------

void PairlinkAIQuickMode::KilledItem(int first, int second, int type)
{
    // The link's record has left m_RemoveData by now, and its cells the
    // board: the marked tile is known by the index it was placed on.
    if (m_iSuperIndex >= 0 && (first == m_iSuperIndex || second == m_iSuperIndex)) {
        // Cleared at once so that one mark starts the fever a single time. The test for >= 0 above
        // keeps an index of -1 from matching "no mark".
        m_iSuperIndex = -1;
        EnterFever();
    }
    if (m_iPairBonus > 0) {
        Debug::Assert(!m_RandomAttaches.empty(), "[Pairlink AI] x2x4 vector is empty!\n");
        if (!m_RandomAttaches.empty()) {
            // The pair's bonus used up the front mark. The next entry, if there is one, starts
            // waiting for a full gap instead of taking over the rest of the old timer.
            m_RandomAttaches.erase(m_RandomAttaches.begin());
            if (!m_RandomAttaches.empty()) {
                m_fRandomAttachTimer = m_Dynamic.randomAttachGap;
                m_RandomAttaches.front().phase = PHASE_WAITING;
            }
        }
    }
    PairlinkAI::KilledItem(first, second, type);

    if (m_iSuperPhase != PHASE_OFF) {
        std::set<int> kinds;
        for (const PairlinkMap::BlockVec* list : {&Map().GetBlockList(), &Map().GetRoadList()})
            for (const Block* block : *list)
                if (block->attribute == BLOCK_ATTRIBUTE_NORMAL || block->attribute == BLOCK_ATTRIBUTE_ICE)
                    kinds.insert(block->type);
        // The super mark cuts the board down to superTypeCount kinds, so it has no effect once no
        // more than that remain. With a count of 3, a board of four kinds keeps the cycle and one
        // of three ends it for this stage.
        if (static_cast<int>(kinds.size()) <= m_Dynamic.superTypeCount) {
            m_iSuperPhase = PHASE_OFF;
            m_iSuperIndex = -1;
            Map().RemoveBlockAttach(BLOCK_ATTACH_SUPER, BLOCK_RANGE_ALL);
            ShowMap();
        }
    }
    // With two normal tiles or fewer the cycle ends. All three sizes are removed in one mask, so
    // it does not matter which one is showing.
    if (m_iAttachBombPhase != PHASE_OFF &&
        Map().GetBlockNumber(BLOCK_PARAM_ATTRIBUTE, BLOCK_ATTRIBUTE_NORMAL, BLOCK_RANGE_ALL) < 3) {
        m_iAttachBombPhase = PHASE_OFF;
        Map().RemoveBlockAttach(BLOCK_ATTACH_BOMB_SMALL | BLOCK_ATTACH_BOMB_MIDDLE | BLOCK_ATTACH_BOMB_LARGE,
                                BLOCK_RANGE_ALL);
        ShowMap();
    }

    ++m_iBombKills;
    if (PairlinkUI* headUp = QuickHeadUp()) {
        headUp->SetScore(m_iScore);
        // The panel gets the count before the reset below, so it sees the full value on the kill
        // that earns a bomb.
        headUp->SetQuickBombPanel(m_iBombKills, true);
    }
    // With an interval of 8, the eighth kill earns a bomb and the count starts again from 0.
    if (m_iBombKills % KillsPerBomb() == 0) {
        ++m_iBombsEarned;
        m_iBombKills = 0;
        // Kills of the end bonus still raise m_iBombsEarned but put no tile on the board;
        // otherwise the bonus could feed itself with new bombs. Attach bombing is let through
        // because its pairs are killed outside STATE_PLAY.
        if (m_iState == STATE_PLAY || m_iState == STATE_ATTACH_BOMBING)
            AddBlocks(GENERATE_BOMBS, true);
    }
}

// Frame update -----------------------------------------------------------------

void PairlinkAIQuickMode::TimeUp()
{
    Debug::Trace("[Quick mode] timeup\n");
    m_iState = STATE_LOST;
    if (SoundManager::self != nullptr) {
        SoundManager::self->StopBGM(owner);
        SoundManager::self->StopSoundEffect(owner, SOUND_HURRY);
    }
    m_fBombingTimer = -1.0f;
    Map().UpdatePreparedBlocks(BLOCK_ATTRIBUTE_BOMB, 2);
    if (PairlinkUI* headUp = QuickHeadUp())
        headUp->SetAnimState(false);
    ShowMap();
}

void PairlinkAIQuickMode::OnUpdate(float dt)
{
    if (CanUpdate()) {
        // A tap result of 1 takes back one kill towards the next bomb, not going below 0. Turning
        // it into 2 marks it as charged, so the next frame does not take another.
        if (m_iTapResult == 1) {
            if (m_iBombKills > 0) {
                --m_iBombKills;
                if (PairlinkUI* headUp = QuickHeadUp())
                    headUp->SetQuickBombPanel(m_iBombKills, false);
            }
            m_iTapResult = 2;
        }
        // Each step removes pairs through AttachBombRemoveBlocks and then waits BOMBING_STEP. Once
        // no pair is left to remove, the calls do nothing until BombingEnded changes the state.
        if (m_iState == STATE_ATTACH_BOMBING) {
            m_fBombingTimer -= dt;
            if (m_fBombingTimer <= 0.0f) {
                AttachBombRemoveBlocks();
                m_fBombingTimer = BOMBING_STEP;
            }
        }
        // A refused map has no tiles to play, so it may end the game from any state below
        // STATE_CLEARED without waiting for STATE_PLAY.
        if (m_iState == STATE_PLAY || (m_bMapRefused && m_iState < STATE_CLEARED)) {
            if (!Map().NormalBlocksEmpty())
                m_iStageMillis += static_cast<int>(dt * 1000.0f);
            if (m_fPlayTime > GetTimeLimit() + m_fExtraTime || m_bMapRefused)
                TimeUp();
        }
        if (PairlinkUI* headUp = QuickHeadUp()) {
            headUp->SetCountDown(GetTimeLimit() + m_fExtraTime - m_fPlayTime);
            headUp->UpdateAI(dt);
        }
    } else if (m_iState == STATE_BONUS_STEPS) {
        m_fPlayTime += dt;
        // Play time serves as the clock of the bonus too. m_fStepTime moves on only when a bomb is
        // set off, so the other two branches are tested again every frame once the second is over.
        if (m_fPlayTime - m_fStepTime > BONUS_STEP) {
            if (CountBombTiles() == 0 || m_bMapRefused) {
                // The last bomb may still be exploding or its tiles vanishing. The end is
                // announced only when both lists are empty, and the change to STATE_LOST keeps it
                // from being sent twice.
                if (m_RemovedList.empty() && m_BombBonusPrepairRemoveBlocksVec.empty()) {
                    if (PairlinkUI* headUp = QuickHeadUp())
                        headUp->SetScore(m_iScore);
                    m_iState = STATE_LOST;
                    SendToSelf(EVENT_BONUS_ENDED);
                }
            } else if (Map().NormalBlocksEmpty()) {
                // Set before the stage change, which puts the game into STATE_APPEAR, so that the
                // bonus is what follows once the new board has appeared. Win is not involved here.
                m_iNextState = STATE_BONUS_STEPS;
                m_RemovedList.clear();
                ChangeStage(m_iStageOrFever + 1);
            } else {
                m_fStepTime = m_fPlayTime;
                BombBonus();
            }
        }
    } else if (m_iState == STATE_BONUS_START) {
        m_fPlayTime += dt;
        if (PairlinkUI* headUp = QuickHeadUp())
            headUp->SetAnimState(false);
        if (m_fPlayTime > GetTimeLimit() + m_fExtraTime) {
            m_iState = STATE_BONUS_STEPS;
            m_fPlayTime += BONUS_STEP; // the first explosion at once
        }
    }
    PairlinkAI::OnUpdate(dt);
}

// Events -----------------------------------------------------------------------

void PairlinkAIQuickMode::OnEvent(Vezaz::Event* event)
{
    if (event == nullptr || event->category != Vezaz::EVENT_CATEGORY_GAME) {
        PairlinkAI::OnEvent(event);
        return;
    }
    // Only the removal and bombing cases read this as a tile index, and each checks it for null
    // first.
    const int* index = static_cast<const int*>(event->data);
    // A case that returns keeps the event to itself; one that breaks also hands it to
    // PairlinkAI::OnEvent below.
    switch (event->type) {
    case EVENT_REMOVE_ENDED:
    case EVENT_REMOVE_ENDED_SHAKE:
        event->Heard();
        if (index != nullptr)
            StageClearCheck(*index);
        return;
    case EVENT_SUPER_ATTACH_REMOVED:
        event->Heard();
        RefreshBoardForSuper();
        break;
    case EVENT_BOMB_ATTACH_REMOVED:
        event->Heard();
        AttachBombGoesOff();
        break;
    case EVENT_BOMB_BONUS_START:
        event->Heard();
        // Selections and hints are dropped so that none of them points at a tile the bonus is
        // about to remove.
        m_iSelectA = m_iSelectB = m_iHintA = m_iHintB = -1;
        m_iState = STATE_BONUS_START;
        m_bBonusStarted = true;
        return;
    case EVENT_SHOW_RESULT_LATER:
    case EVENT_BONUS_ENDED:
        event->Heard();
        if (TimerManager::self != nullptr)
            TimerManager::self->ScheduleNewTimer(RESULT_WAIT, this, &PairlinkAIQuickMode::SetStateShowResult);
        break;
    // The ending runs as a chain: time over shown, a wait, score plus shown, then either the
    // result or, with bombs left, the bonus. The bonus closes with EVENT_BONUS_ENDED, which leads
    // to the result after RESULT_WAIT.
    case EVENT_TIME_OVER_SHOWN:
        event->Heard();
        if (TimerManager::self != nullptr)
            TimerManager::self->ScheduleNewTimer(LOSE_WAIT, this, &PairlinkAIQuickMode::PlayScorePlusAnimation);
        break;
    case EVENT_SCORE_PLUS_SHOWN:
        event->Heard();
        if (CountBombTiles() == 0 || m_bMapRefused) {
            Debug::Trace("[Quick mode] no bomb, show result\n");
            SetStateShowResult();
        } else {
            Debug::Trace("[Quick mode] EVT_FSM_Pairlink_BombBonus_Start instead of EVT_FSM_Pairlink_ScorePlus "
                         "SetScorePlus\n");
            SendToSelf(EVENT_BOMB_BONUS_START);
        }
        break;
    case EVENT_BONUS_EXPLODED:
        event->Heard();
        Debug::Assert(!m_BombBonusPrepairRemoveBlocksVec.empty(),
                      "PairlinkAIQuickMode::OnEvent m_BombBonusPrepairRemoveBlocksVec.size() > 0");
        if (!m_BombBonusPrepairRemoveBlocksVec.empty()) {
            // Groups are taken in the order BombBonus queued them, one for each explosion event.
            // The group is moved out and its entry erased before RemoveBlocks runs, so the removal
            // works on a copy of its own.
            const std::vector<Block> group = std::move(m_BombBonusPrepairRemoveBlocksVec.front());
            m_BombBonusPrepairRemoveBlocksVec.erase(m_BombBonusPrepairRemoveBlocksVec.begin());
            RemoveBlocks(1, group, false, REMOVE_LINK);
        }
        return;
    case EVENT_BOMBING_ENDED:
    case EVENT_BOMBING_ENDED_SHAKE:
        event->Heard();
        if (index != nullptr && m_iState == STATE_ATTACH_BOMBING)
            BombingEnded(*index);
        break;
    // The head-up page's effects; the rules go on with the event (the time
    // mark's seconds are added there).
    case EVENT_TIME_ATTACH_REMOVED:
        if (!ItemValues(ITEM_TIME).empty())
            if (PairlinkUI* headUp = QuickHeadUp())
                headUp->ShowTimeAddEffect();
        break;
    case EVENT_SCORE_CHANGED:
        event->Heard();
        if (PairlinkUI* headUp = QuickHeadUp())
            headUp->ShowStarScoreEffect();
        break;
    default: break;
    }
    PairlinkAI::OnEvent(event);
}

void PairlinkAIQuickMode::SetStateShowResult()
{
    SendToSelf(EVENT_SHOW_RESULT);
}

void PairlinkAIQuickMode::PlayScorePlusAnimation()
{
    SendToSelf(EVENT_SCORE_PLUS_SHOWN);
}

// The stage counts as cleared only when no removal is still under way in any of the three lists
// and no normal tile is left. The STATE_LOST test keeps an animation that ends after time up from
// turning a lost game into a cleared stage.
void PairlinkAIQuickMode::StageClearCheck(int index)
{
    m_RemovedList.remove(index);
    if (!m_RemovingIndices.empty() && m_RemovingIndices.size() % 2 != 0)
        Debug::Assert(false, "PairlinkAIQuickMode::OnEvent EVT_FSM_Pairlink_RemoveEnd_Shake");
    if (m_RemovedList.empty() && m_RemoveData.empty() && m_RemovingIndices.empty() && m_iState != STATE_LOST &&
        CanUpdate() && Map().NormalBlocksEmpty())
        m_iState = STATE_CLEARED;
}

// Music ------------------------------------------------------------------------

// The last seconds loop the hurry sound instead of the music.
void PairlinkAIQuickMode::SetPlayBGM()
{
    if (SoundManager::self == nullptr)
        return;
    if (m_bTimeOver)
        SoundManager::self->PlaySoundEffect(owner, SOUND_HURRY, true);
    else
        SoundManager::self->PlayBGM(owner, MUSIC_PLAY);
}

void PairlinkAIQuickMode::Resume()
{
    PairlinkAI::Resume();
    if (m_bTimeOver && SoundManager::self != nullptr && SoundManager::self->IsResumeSFXStop())
        SoundManager::self->PlaySoundEffect(owner, SOUND_HURRY, true);
}

// Stage ends -------------------------------------------------------------------

void PairlinkAIQuickMode::Win()
{
    // Written before ChangeStage, which adds the next map's record and so changes what back()
    // means. The division cuts off: 12900 ms are stored as 12 seconds.
    if (!m_Stages.empty())
        m_Stages.back().seconds = m_iStageMillis / 1000;
    m_iStageMillis = 0;
    PairlinkAI::Win();
    ChangeStage(m_iStageOrFever + 1);
    LeaveFever();
}

// The stage's seconds are stored first, so the records are complete when GenerateFinalResult
// requests the result. That call also comes before EndGame, which receives the running score as it
// was put back.
void PairlinkAIQuickMode::Failed()
{
    if (!m_Stages.empty())
        m_Stages.back().seconds = m_iStageMillis / 1000;
    m_iStageMillis = 0;
    m_bFailed = true;
    PairlinkAI::Failed();
    GenerateFinalResult();
    PlaySound(SOUND_FAIL);
    // The head-up page's time-over animation answers with (6, 47).
    if (PairlinkUIBase* headUp = GetCurHeadUp())
        headUp->EndGame(m_iScore);
    LeaveFever();
}

PairlinkAI::ModeResult PairlinkAIQuickMode::GetModeResult() const
{
    ModeResult result;
    result.stageOrFever = m_iStageOrFever;
    result.bombsOrMagnets = m_iBombsEarned;
    result.kills = m_iKillTimes;
    result.superMarks = m_iSuperMarks;
    result.refreshes = m_iRefreshes;
    result.stages = m_Stages;
    return result;
}

// Plays the coming bonus through in numbers alone, without touching the board. Everything between
// SaveRunningScore and RestoreRunningScore changes the running values, so the final score and
// combo are copied out before the restore.
void PairlinkAIQuickMode::GenerateFinalResult()
{
    const RunningScore running = SaveRunningScore();
    for (const RemoveData& record : m_RemoveData) {
        AddCombo(record.first, record.second, record.type, 1);
        AddScore();
    }
    const int bombs = m_bMapRefused ? 0 : CountBombTiles();
    if (bombs > 0 && PairlinkConfig::self != nullptr) {
        const PairlinkConfigQuickMode& quick = PairlinkConfig::self->GetQuickMode();
        const bool second = GetTimeLimit() + m_fExtraTime - m_fPlayTime < SECOND_MAP_BELOW;
        int stage = m_iStageOrFever;
        int pairs = NormalAndIceTiles() / 2;
        // Less than one pair left means the first bomb already falls on the next stage's board, as
        // OnUpdate would change the stage before setting it off.
        if (NormalAndIceTiles() < 2) {
            ++stage;
            pairs = quick.GetBlockPairNum(quick.GetMapIndex(stage, second));
        }
        const int strength = GetBombStrength();
        // With strength 4, three bombs and 6 pairs left, the first bomb takes 4 and the second the
        // last 2. The next stage's pairs are then loaded, say 20, and the third takes 4 of them:
        // 10 pairs are credited. Strength left over on an emptied board is lost. A map with no
        // pairs ends the loop.
        for (int b = 0; b < bombs && pairs > 0; ++b) {
            GetSafeCheckInfo().UseItem(ITEM_BOMB_STRENGTH);
            const int k = std::min(strength, pairs);
            for (int i = 0; i < k; ++i) {
                AddCombo(-1, -1, REMOVE_BOMB, 1);
                AddScore();
            }
            pairs -= k;
            if (pairs == 0) {
                ++stage;
                pairs = quick.GetBlockPairNum(quick.GetMapIndex(stage, second));
            }
        }
    }
    m_CoinInfo.AddComboNum(m_iCombo);
    m_iFinalScore = m_iScore;
    m_iFinalMaxCombo = m_iMaxCombo;
    RequestResultOnce();
    RestoreRunningScore(running);
}

// Sets off one bomb in two parts: the cells it hits are picked now and queued, and OnEvent removes
// them when EVENT_BONUS_EXPLODED arrives. A bomb that hits nothing queues nothing, so no event is
// left waiting for a group.
void PairlinkAIQuickMode::BombBonus()
{
    std::vector<Block> cells;
    Map().Bomb(PairlinkMap::Pos(0, 0), cells, GetBombStrength(), BOMB_TYPE_FIRST_IN_ROADS);
    if (cells.empty())
        return;
    // The first cell is read here because the move below empties the vector.
    SetItemVisualState(GetIndexByVec(PairlinkMap::Pos(cells.front().x, cells.front().y)), ITEM_BOMB_BONUS,
                       EVENT_BONUS_EXPLODED);
    m_BombBonusPrepairRemoveBlocksVec.push_back(std::move(cells));
}

// Super mark and attach bombs ------------------------------------------------------

void PairlinkAIQuickMode::RefreshBoardForSuper()
{
    std::set<int> kinds;
    for (const PairlinkMap::BlockVec* list : {&Map().GetBlockList(), &Map().GetRoadList()})
        for (const Block* block : *list)
            if (block->attribute == BLOCK_ATTRIBUTE_NORMAL || block->attribute == BLOCK_ATTRIBUTE_ICE)
                kinds.insert(block->type);
    if (static_cast<int>(kinds.size()) <= m_Dynamic.superTypeCount)
        return;
    Map().RefreshMap(m_Dynamic.superTypeCount);
    ShowMap();
    m_iState = STATE_APPEAR;
    m_iSuperPhase = PHASE_OFF;
    // The tiles have new types, so an old selection or hint may no longer name a matching pair.
    m_iSelectA = m_iSelectB = m_iHintA = m_iHintB = -1;
    m_bHintShown = false;
    ++m_iRefreshes;
    PlaySound(SOUND_REFRESH);
}

// Collects the bomb's pairs and switches to STATE_ATTACH_BOMBING; the removal itself is done step
// by step from OnUpdate.
void PairlinkAIQuickMode::AttachBombGoesOff()
{
    std::vector<Block> cells;
    const int result = Map().Bomb(PairlinkMap::Pos(0, 0), cells, m_iAttachBombPower, BOMB_TYPE_NONE);
    if (result == PairlinkMap::RESULT_REFUSED || m_iState != STATE_PLAY)
        return;
    GetSafeCheckInfo().UseAttachBomb(static_cast<int>(cells.size() / 2), m_iAttachBombPower, m_iAttachBombKind);
    m_AttachBombPairs.clear();
    // The cells come as neighbours in the list: six cells give the pairs 0-1, 2-3 and 4-5. The k +
    // 1 test leaves out a last cell without a partner.
    for (size_t k = 0; k + 1 < cells.size(); k += 2) {
        const int a = GetIndexByVec(PairlinkMap::Pos(cells[k].x, cells[k].y));
        const int b = GetIndexByVec(PairlinkMap::Pos(cells[k + 1].x, cells[k + 1].y));
        m_AttachBombPairs.push_back({a, b, cells[k], cells[k + 1], false, REMOVE_ATTACH_BOMB});
    }
    if (!m_AttachBombPairs.empty() && result == PairlinkMap::RESULT_NO_MOVE)
        m_AttachBombPairs.front().shake = true;
    if (m_iSelectA >= 0 && m_iSelectB < 0)
        CancelSelect(m_iSelectA, false);
    m_iSelectA = m_iSelectB = -1;
    m_iState = STATE_ATTACH_BOMBING;
    m_fBombingTimer = 0.0f; // the first step on the next frame
    if (m_iAttachBombKind == BLOCK_ATTACH_BOMB_LARGE)
        PlayAttachBombEffect(true);
    Debug::Trace("Enter RSS_AttachBombBombing state\n");
}

// Removes one step's share of the pairs. A record's type tells its progress: REMOVE_ATTACH_BOMB is
// still to do, REMOVE_LINK_NO_PAIR is done. Finished records stay in the list, since BombingEnded
// needs their indexes.
void PairlinkAIQuickMode::AttachBombRemoveBlocks()
{
    const int all = static_cast<int>(m_AttachBombPairs.size());
    int n = static_cast<int>(std::count_if(m_AttachBombPairs.begin(), m_AttachBombPairs.end(),
                                           [](const RemoveData& record) { return record.type == REMOVE_ATTACH_BOMB; }));
    if (n == 0)
        return;
    RemovePairBlockHint();
    // A high bomb takes a third of its pairs a step, rounded up.
    if (m_iAttachBombKind == BLOCK_ATTACH_BOMB_LARGE)
        n = std::min(n, (all + 2) / 3);
    m_iBonusGain = 0;
    int removed = 0;
    for (int i = all - 1; i >= 0 && removed < n; --i) {
        // This refers into m_AttachBombPairs, so nothing called in the loop may add to or clear
        // that list.
        RemoveData& record = m_AttachBombPairs[static_cast<size_t>(i)];
        if (record.type != REMOVE_ATTACH_BOMB)
            continue;
        ++removed;
        const bool last = removed == n;
        SetItemVisualState(record.first, ITEM_REMOVED_ATTACH_BOMB, 0);
        // Only the second tile of the step's last pair carries an end event, so a step answers
        // once. That same tile goes into m_RemovedList, where BombingEnded takes it out again.
        SetItemVisualState(record.second, ITEM_REMOVED_ATTACH_BOMB,
                           last ? (record.shake ? EVENT_BOMBING_ENDED_SHAKE : EVENT_BOMBING_ENDED) : 0);
        if (last)
            m_RemovedList.push_back(record.second);
        SetScoreBonus(Block(), Block());
        KilledItem(record.first, record.second, REMOVE_ATTACH_BOMB);
        SetComboEffect(&record.blockA, &record.blockB, last);
        if (record.shake)
            RefreshMapShake();
        record.type = REMOVE_LINK_NO_PAIR;
    }
    PlaySound(SOUND_REMOVE);
    CheckMapDisplay();
}

bool PairlinkAIQuickMode::IsAttachBombRemovedBlock(int index) const
{
    for (const RemoveData& record : m_AttachBombPairs)
        if (record.first == index || record.second == index)
            return true;
    return false;
}

// Leaves the bombing state once no record is waiting and no bombed tile is still listed as
// vanishing; until then it returns and a later step's event tries again.
void PairlinkAIQuickMode::BombingEnded(int index)
{
    m_RemovedList.remove(index);
    for (const RemoveData& record : m_AttachBombPairs)
        if (record.type == REMOVE_ATTACH_BOMB)
            return;
    for (int removing : m_RemovedList)
        if (IsAttachBombRemovedBlock(removing))
            return;
    m_AttachBombPairs.clear();
    // If an ordinary link is still being removed, play goes on even with an empty board, and
    // StageClearCheck clears the stage when that removal ends.
    m_iState = Map().NormalBlocksEmpty() && m_RemovedList.empty() ? STATE_CLEARED : STATE_PLAY;
    if (m_iAttachBombKind == BLOCK_ATTACH_BOMB_LARGE)
        PlayAttachBombEffect(false);
    Debug::Trace("Leave RSS_AttachBombBombing state\n");
}

// The board visual's effects come with the game screens; the rules keep only
// the fever flag until then.
void PairlinkAIQuickMode::PlayAttachBombEffect(bool) {}

// KilledItem starts the fever; Win and Failed end it, so it lasts for the rest of the stage.
// m_pView is used without a test here and in LeaveFever and must be set by then.
void PairlinkAIQuickMode::EnterFever()
{
    Debug::Trace("[Quick mode] Enter fever mode\n");
    m_bFever = true;
    m_pView->SetFever(true);
}

void PairlinkAIQuickMode::LeaveFever()
{
    if (m_bFever)
        Debug::Trace("[Quick mode] Leave fever mode\n");
    m_bFever = false;
    m_pView->SetFever(false);
}

} // namespace Lumora
