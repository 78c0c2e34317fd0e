/*
 * Runs the endless game on top of the common rules: waves of tiles arrive on a timer, combos earn
 * magnets, and enough kills start a fever. OnUpdate drives play, preparing each wave shortly
 * before it lands, and ends the game when the board is full or the time is out. After that, events
 * and timers lead through the score display and the magnet bonus to the result, which is sent
 * once. GenerateFinalResult works out the final score ahead of that bonus, so its crediting has to
 * agree with what MagnetBonus later removes.
 */
#include "PairlinkEndLessMode.h"

#include <algorithm>

#include "Debug.h"
#include "Event.h"
#include "EventDefs.h"
#include "GameData.h"
#include "GameEvents.h"
#include "ItemData.h"
#include "PairlinkConfig.h"
#include "PairlinkConfigEndlessMode.h"
#include "PairlinkEUI.h"
#include "PairlinkUI.h"
#include "RandomGenerator.h"
#include "SoundManager.h"
#include "TimerManager.h"

namespace Lumora {

const Vezaz::RTTI PairlinkAIEndlessMode::sRTTI("PairlinkAIEndlessMode", &PairlinkAI::sRTTI);

// Null while no configuration is loaded; callers test for it before use.
const PairlinkConfigEndlessMode* PairlinkAIEndlessMode::Config() const
{
    return PairlinkConfig::self != nullptr ? &PairlinkConfig::self->GetEndlessMode() : nullptr;
}

int PairlinkAIEndlessMode::NormalTiles() const
{
    return Map().GetBlockNumber(BLOCK_PARAM_ATTRIBUTE, BLOCK_ATTRIBUTE_NORMAL, BLOCK_RANGE_BLOCKS);
}

int PairlinkAIEndlessMode::MagnetsLeft() const
{
    return Map().GetBlockNumber(BLOCK_PARAM_ATTRIBUTE, BLOCK_ATTRIBUTE_MAGNET, BLOCK_RANGE_ROADS);
}

// Puts the prepared tiles of one kind into play. Callers look for RESULT_NO_MOVE, a board without
// a possible link, and the wave step also for RESULT_BOARD_FULL, which ends the game.
int PairlinkAIEndlessMode::TurnPrepared(BlockAttribute attribute)
{
    return Map().UpdatePreparedBlocks(attribute, MIN_FREE_CELLS);
}

// Events ---------------------------------------------------------------------

void PairlinkAIEndlessMode::OnEvent(Vezaz::Event* event)
{
    PairlinkAI::OnEvent(event);
    if (event == nullptr || event->category != Vezaz::EVENT_CATEGORY_GAME)
        return;
    switch (event->type) {
    case EVENT_TIME_OVER_SHOWN:
        event->Heard();
        // When the wait is over, PlayScorePlusAnimation sends EVENT_SCORE_PLUS_SHOWN, the next
        // step of the end sequence.
        if (TimerManager::self != nullptr)
            TimerManager::self->ScheduleNewTimer(LOSE_WAIT, this, &PairlinkAIEndlessMode::PlayScorePlusAnimation);
        break;
    case EVENT_SCORE_PLUS_SHOWN:
        event->Heard();
        // The end sequence runs once, whoever sends the step.
        if (m_bScorePlusShown || m_iState != STATE_LOST)
            break;
        m_bScorePlusShown = true;
        if (MagnetsLeft() == 0) {
            Debug::Trace("[Endless mode] no magnet, show result\n");
            SetStateShowResult();
        } else {
            // Straight to the magnet bonus, as when the page's score-plus
            // animation ends.
            SendToSelf(EVENT_SCORE_PLUS_ENDED);
        }
        break;
    case EVENT_SCORE_PLUS_ENDED:
        event->Heard();
        m_iSelectA = m_iSelectB = -1;
        m_iHintA = m_iHintB = -1;
        // From here OnUpdate removes the remaining magnets one by one.
        m_iState = STATE_MAGNET_BONUS;
        break;
    // The head-up page's effects (the time mark's seconds were added by the
    // base).
    case EVENT_TIME_ATTACH_REMOVED:
        if (!ItemValues(ITEM_TIME).empty())
            if (PairlinkEUI* headUp = EndlessHeadUp())
                headUp->ShowTimeAddEffect();
        break;
    case EVENT_SCORE_CHANGED:
        event->Heard();
        if (PairlinkEUI* headUp = EndlessHeadUp())
            headUp->ShowStarScoreEffect();
        break;
    default: break;
    }
}

void PairlinkAIEndlessMode::SetStateShowResult()
{
    // The result can be asked for when no magnet is left at the end or by the timer after the last
    // magnet; the flag lets one request through until InitStageData clears it.
    if (m_bShowResultSent)
        return;
    m_bShowResultSent = true;
    SendToSelf(EVENT_SHOW_RESULT);
}

void PairlinkAIEndlessMode::PlayScorePlusAnimation()
{
    SendToSelf(EVENT_SCORE_PLUS_SHOWN);
}

// Stage start ------------------------------------------------------------------

void PairlinkAIEndlessMode::InitStageData()
{
    RandomGenerator::Init();
    const PairlinkConfigEndlessMode* config = Config();
    // GenerateMap builds the stage from the type count and the wave size, so both have to be set
    // before the stage is generated.
    m_iTypeCount = config != nullptr ? config->GetBlockTypeNum(0.0f) : 0;
    m_fComboClock = 0.0f;
    GenerateNextTime(true);
    m_bWaveGenerated = false;
    m_bFever = false;
    m_iFeverProgress = m_iFeverKills = m_iBombsEarned = m_iEndReason = 0;
    m_bScorePlusShown = m_bShowResultSent = false;
    m_fFeverTime = 0.0f;
    // A negative value means that no prepared magnet is waiting.
    m_fMagnetTimer = -1.0f;
    PairlinkAI::InitStageData();
    // The endless board does not play the appear sequence.
    m_iState = STATE_PLAY;
    m_iStageOrFever = 0;
    m_iMagnetStep = ItemChosen(ITEM_MAGNET) ? ItemValues(ITEM_MAGNET)[0] : m_Dynamic.magnetComboStep;
    // A step below 1 would place a magnet on no combo or divide by zero.
    m_iMagnetStep = std::max(m_iMagnetStep, 1);
    m_bBoardFull = false;
    Debug::Trace("[Endless mode] Init Stage Data Finished\n");
}

void PairlinkAIEndlessMode::GenerateMap(int mode)
{
    Debug::Trace("[Endless mode] GenerateMap mode %d\n", mode);
    PairlinkAI::GenerateMap(mode);
    switch (mode) {
    case GENERATE_STAGE: {
        const PairlinkConfigEndlessMode* config = Config();
        const std::vector<StageInfo>* stages = config != nullptr ? &config->GetStageInfos() : nullptr;
        const size_t entry = static_cast<size_t>(std::max(GetStageEntry(), 0));
        if (stages == nullptr || entry >= stages->size()) {
            Debug::Trace("[Endless mode] no stage entry %d\n", GetStageEntry());
            break;
        }
        // The stage's rows and columns already hold the empty ring: a second
        // ring would push the bottom row below a 640-pixel screen and the
        // top row under the head-up's bar, out of the player's reach.
        const StageInfo& stage = (*stages)[entry];
        Map().GenerateEndlessMap(stage.rows, stage.columns, m_iWaveSize, m_iTypeCount, stage.totalKinds);
        m_iMapIndex = 0;
        m_MapsInCombo.assign(1, 0);
        break;
    }
    case GENERATE_ENDLESS_INCOMING: {
        Map().GeneratePreparedBlocks(m_iWaveSize, m_iTypeCount);
        // The pending random marks go on prepared tiles, one a tile.
        for (auto it = m_RandomAttaches.begin(); it != m_RandomAttaches.end();) {
            // A mark that finds no prepared tile stays in the list and is tried again with the
            // next wave.
            if (it->phase == 2 &&
                Map().AddBlockAttach(static_cast<BlockAttach>(it->attach), 1, false, BLOCK_RANGE_ROADS))
                it = m_RandomAttaches.erase(it);
            else
                ++it;
        }
        break;
    }
    case GENERATE_MAGNET:
        Map().GenerateSpecialBlocks(BLOCK_ATTRIBUTE_MAGNET, 1, true);
        // Zero arms the timer: the first play update that makes it positive turns the prepared
        // magnet and sets the timer back to -1.
        m_fMagnetTimer = 0.0f;
        PlaySound(SOUND_MAGNET_PREPARED);
        break;
    default: break;
    }
}

// Plans the next wave: its interval, the moment its tiles are prepared, and its size. Apart from
// the first plan, the row is chosen by how far the number of normal tiles exceeds the target for
// the current combo clock.
void PairlinkAIEndlessMode::GenerateNextTime(bool first)
{
    const PairlinkConfigEndlessMode* config = Config();
    if (config == nullptr)
        return;
    const std::vector<BlockCountInfo>& counts = config->GetBlockCountInfos();
    const std::vector<BlockGenerateInfo>& rows = config->GetBlockGenerateInfos();
    if (counts.empty())
        Debug::Assert(false, "[Endless mode] blockCountVec is empty\n");
    if (rows.empty()) {
        Debug::Assert(false, "[Endless mode] blockGenerateVec is empty\n");
        return;
    }
    int excess = 0;
    if (!first) {
        // Row i's target holds until the next row's time; past the last
        // row's time the target is 0 and the whole board counts as excess.
        int target = 0;
        // With rows at 0, 30 and 60 seconds and counts 20, 26 and 30, a clock of 40 passes over
        // the first row, as 30 is not above 40, and stops at the second, as 60 is. The target is
        // 26, and 32 tiles on the board give an excess of 6.
        for (size_t i = 0; i + 1 < counts.size(); ++i)
            if (static_cast<float>(counts[i + 1].time) > m_fComboClock) {
                target = counts[i].count;
                break;
            }
        excess = NormalTiles() - target;
    }
    const BlockGenerateInfo* row = &rows.front();
    // An excess above the last row's takes the last row. Below that a row has to match exactly,
    // and otherwise the first row stands: with rows for 0, 2 and 4, an excess of 6 takes the
    // third, 2 the second and -5 the first.
    if (excess > rows.back().excess) {
        row = &rows.back();
    } else if (excess >= rows.front().excess) {
        auto exact =
            std::find_if(rows.begin(), rows.end(), [excess](const BlockGenerateInfo& r) { return r.excess == excess; });
        if (exact != rows.end())
            row = &*exact;
    }
    const float lead = config->GetLogic().value4;
    m_fWaveInterval = row->interval;
    // Tiles are prepared this long into the interval: an interval of 10 with a lead of 3 prepares
    // at 7, while an interval shorter than the lead prepares at once.
    m_fPrepareAt = row->interval < lead ? 0.0f : row->interval - lead;
    m_iWaveSize = row->waveSize;
    const float r = static_cast<float>(RandomGenerator::Rand(101)) / 100.0f;
    // One draw decides both cases, so chanceDown is an upper bound that includes chanceUp. With
    // 0.2 and 0.5, a draw of 0.1 adds two tiles, 0.3 takes two away and 0.7 changes nothing. Steps
    // of two keep an even wave even.
    if (r < row->chanceUp)
        m_iWaveSize += 2;
    else if (r < row->chanceDown)
        m_iWaveSize -= 2;
    // A wave of one tile less two would be negative; it becomes an empty wave.
    m_iWaveSize = std::max(m_iWaveSize, 0);
    m_fWaveTime = 0.0f;
    // LostCombo plans with first set in the middle of a wave. The flag is then left alone, so a
    // wave that is already prepared is not prepared a second time.
    if (!first)
        m_bWaveGenerated = false;
}

void PairlinkAIEndlessMode::InitStageUI()
{
    PairlinkAI::InitStageUI();
    PairlinkEUI* headUp = EndlessHeadUp();
    if (headUp == nullptr)
        return;
    // Items can lengthen the game, so the countdown starts from the limit plus the extra time, the
    // same sum that OnUpdate tests for the end.
    const float limit = GetTimeLimit() + m_fExtraTime;
    headUp->InitPairlinkUI();
    headUp->InitCountDown(limit, limit);
    headUp->SetStageInfo(GetStage());
    headUp->SetScore(m_iScore);
    headUp->InitFeverPanel();
    headUp->InitBombPanel();
    headUp->SetTotalBlock(NormalTiles());
    Debug::Trace("[Endless mode] Init Stage UI Finished\n");
}

PairlinkEUI* PairlinkAIEndlessMode::EndlessHeadUp() const
{
    // Null when there is no head-up or it belongs to another mode, which is why callers test the
    // result.
    return dynamic_cast<PairlinkEUI*>(GetCurHeadUp());
}

// Frame update -------------------------------------------------------------------

void PairlinkAIEndlessMode::OnUpdate(float dt)
{
    PairlinkAI::OnUpdate(dt);
    switch (m_iState) {
    case STATE_PLAY: {
        if (!CanUpdate())
            break;
        if (m_bFever) {
            m_fFeverTime += dt;
            if (m_fFeverTime > m_Dynamic.feverTime)
                LeaveFever();
        }
        // A failed pairing costs one step of fever progress, down to zero. Setting 2 afterwards
        // keeps the next frame from charging the same miss again.
        if (m_iTapResult == 1) {
            if (m_iFeverProgress > 0) {
                --m_iFeverProgress;
                if (PairlinkEUI* headUp = EndlessHeadUp())
                    headUp->SetFeverPro(m_iFeverProgress);
            }
            m_iTapResult = 2;
        }
        m_fWaveTime += dt;
        m_fComboClock += dt;
        const PairlinkConfigEndlessMode* config = Config();
        if (m_fWaveTime >= m_fPrepareAt && !m_bWaveGenerated) {
            // The number of kinds follows the combo clock, so it is read again just before the
            // wave's tiles are made.
            if (config != nullptr)
                m_iTypeCount = config->GetBlockTypeNum(m_fComboClock);
            AddBlocks(GENERATE_ENDLESS_INCOMING, true);
            m_bWaveGenerated = true;
        }
        if (m_fWaveTime >= m_fWaveInterval) {
            // Planning comes before the turn, so the excess is measured without this wave having
            // landed. It also sets the wave time back to zero.
            GenerateNextTime(false);
            const int result = TurnPrepared(BLOCK_ATTRIBUTE_NORMAL);
            if (result == PairlinkMap::RESULT_BOARD_FULL) {
                m_iSelectA = m_iSelectB = -1;
                m_bBoardFull = true;
                EndPlay(END_BOARD_FULL);
                break;
            }
            if (result == PairlinkMap::RESULT_NO_MOVE) {
                ShowMap();
                // During a fever a single tap takes a pair without a link, so a board without
                // links can still be played. LeaveFever looks for a link again and makes up for
                // the reshuffle skipped here.
                if (!m_bFever)
                    RefreshMapShake();
            } else {
                const Block* a = GetBlockByIndex(m_iHintA);
                const Block* b = GetBlockByIndex(m_iHintB);
                // The new tiles may stand in the way of the hinted link, and a hint that no longer
                // works is withdrawn.
                if (a != nullptr && b != nullptr && !Map().CanLink(*a, *b))
                    RemovePairBlockHint();
                ShowMap();
            }
        }
        TryGenerateNextItemsAfterStageClear();
        const bool timeOut = m_fPlayTime > GetTimeLimit() + m_fExtraTime;
        if (timeOut) {
            Debug::Trace("[Endless mode] time out!\n");
            if (m_bFever)
                LeaveFever();
            // Tiles still in preparation join the board before play ends. The results are not
            // looked at, because a full or dead board no longer matters.
            TurnPrepared(BLOCK_ATTRIBUTE_MAGNET);
            TurnPrepared(BLOCK_ATTRIBUTE_NORMAL);
            if (SoundManager::self != nullptr) {
                SoundManager::self->StopBGM(owner);
                SoundManager::self->StopSoundEffect(owner, SOUND_HURRY);
            }
            m_iSelectA = m_iSelectB = -1;
            EndPlay(END_TIME_OUT);
            ShowMap();
        }
        // Also on the frame the time runs out: the clock then reads 0 under
        // the time-over picture, as the quick game's does.
        if (PairlinkEUI* headUp = EndlessHeadUp()) {
            headUp->SetCountDown(GetTimeLimit() + m_fExtraTime - m_fPlayTime);
            headUp->UpdateAI(dt);
        }
        if (timeOut)
            break;
        if (m_fMagnetTimer >= 0.0f) {
            m_fMagnetTimer += dt;
            if (m_fMagnetTimer > 0.0f) {
                m_fMagnetTimer = -1.0f;
                // A board without a link is rearranged directly in the map here, without the
                // shake-out animation of RefreshMapShake.
                if (TurnPrepared(BLOCK_ATTRIBUTE_MAGNET) == PairlinkMap::RESULT_NO_MOVE)
                    Map().Shake();
                ShowMap();
            }
        }
        break;
    }
    case STATE_MAGNET_BONUS:
        m_fPlayTime += dt;
        m_iState = STATE_MAGNET_NEXT;
        // Moves the clock a whole interval ahead, so that the first magnet need not wait for one,
        // provided m_fStepTime is not later than the clock.
        m_fPlayTime += MAGNET_BONUS_INTERVAL;
        break;
    case STATE_MAGNET_NEXT:
        m_fPlayTime += dt;
        if (m_fPlayTime - m_fStepTime > MAGNET_BONUS_INTERVAL) {
            // One magnet goes per interval. When none is left, the timer for the result starts and
            // the state returns to STATE_LOST, which ends this step and so starts the timer once.
            if (MagnetsLeft() == 0) {
                if (TimerManager::self != nullptr)
                    TimerManager::self->ScheduleNewTimer(RESULT_WAIT, this, &PairlinkAIEndlessMode::SetStateShowResult);
                m_iState = STATE_LOST;
            } else {
                m_fStepTime = m_fPlayTime;
                MagnetBonus();
            }
        }
        break;
    default: break;
    }
}

void PairlinkAIEndlessMode::EndPlay(int reason)
{
    m_iState = STATE_LOST;
    m_iEndReason = reason;
    if (GameData::self != nullptr)
        GameData::self->SetEndlessValue(reason);
}

// Brings in the next tiles at once when the player has cleared everything touchable, instead of
// waiting for the wave timer. A reshuffle still in progress does not count as a cleared board.
void PairlinkAIEndlessMode::TryGenerateNextItemsAfterStageClear()
{
    if (GetCanTouchedItemNum() != 0 || m_iShakePending > 0)
        return;
    Debug::Trace("[Gameplay] Generate next items after stage cleared\n");
    const PairlinkConfigEndlessMode* config = Config();
    // A wave that is already prepared is used as it is; otherwise a fresh one of the configured
    // size is made.
    if (!m_bWaveGenerated && config != nullptr)
        Map().GeneratePreparedBlocks(config->GetLogic().value6, m_iTypeCount);
    if (TurnPrepared(BLOCK_ATTRIBUTE_NORMAL) == PairlinkMap::RESULT_NO_MOVE)
        Map().Shake();
    ShowMap();
    // The tiles just placed take the place of the current wave, so the interval starts over.
    GenerateNextTime(false);
}

void PairlinkAIEndlessMode::MagnetBonus()
{
    std::vector<Block> removed;
    const int result = Map().Magnetize({}, PairlinkMap::Pos(0, 0), removed);
    // Shake is passed as false whatever the result, because the board is not reshuffled after the
    // end. The test before it is needed as RemoveBlocks asserts on an empty list.
    if (!removed.empty())
        RemoveBlocks(result, removed, false, REMOVE_MAGNET);
}

// Kills, combos and fever ----------------------------------------------------------

void PairlinkAIEndlessMode::KilledItem(int first, int second, int type)
{
    // The base goes first, and the head-up then shows the score and tile count as they stand after
    // it.
    PairlinkAI::KilledItem(first, second, type);
    PairlinkEUI* headUp = EndlessHeadUp();
    if (headUp != nullptr) {
        headUp->SetScore(m_iScore);
        headUp->SetTotalBlock(NormalTiles());
    }
    if (m_iState == STATE_PLAY) {
        // A magnet comes at each multiple of the step: with a step of 5, at combos 5, 10 and 15. A
        // combo of 0 is excluded because 0 % 5 is 0 as well.
        if (m_iCombo > 0 && m_iCombo % m_iMagnetStep == 0) {
            ++m_iBombsEarned;
            AddBlocks(GENERATE_MAGNET, true);
        }
        if (m_iState == STATE_PLAY && m_iCombo >= 2 && headUp != nullptr)
            headUp->SetBombPanel(m_iCombo);
        if (m_iState == STATE_PLAY && !m_bFever) {
            ++m_iFeverProgress;
            if (headUp != nullptr)
                headUp->SetFeverPro(m_iFeverProgress);
            // Equality is enough, since progress grows by one per kill and LeaveFever sets it back
            // to zero.
            if (m_iFeverProgress == m_Dynamic.feverKills)
                EnterFever();
            // The kill that starts a fever is not counted in it: EnterFever sets the fever kills
            // to zero and the count below is skipped.
            return;
        }
    }
    if (m_bFever) {
        ++m_iFeverKills;
        // The bar shows the share of kills left: with a limit of 20, five kills give 15 / 20 =
        // 0.75. The test avoids dividing by zero, and a limit of 0 ends the fever at its first
        // counted kill.
        if (headUp != nullptr && m_Dynamic.feverKillLimit > 0)
            headUp->SetFeverProWithFloat(static_cast<float>(m_Dynamic.feverKillLimit - m_iFeverKills) /
                                         static_cast<float>(m_Dynamic.feverKillLimit));
        if (m_iFeverKills >= m_Dynamic.feverKillLimit)
            LeaveFever();
    }
}

void PairlinkAIEndlessMode::AddScore()
{
    PairlinkAI::AddScore();
    // Points that come without a kill (the magnets' bonus after the end)
    // reach the head-up too.
    if (PairlinkEUI* headUp = EndlessHeadUp())
        headUp->SetScore(m_iScore);
}

void PairlinkAIEndlessMode::EnterFever()
{
    Debug::Trace("[Endless mode] Enter fever mode\n");
    m_bFever = true;
    m_iFeverKills = 0;
    m_pView->SetFever(true);
    if (PairlinkEUI* headUp = EndlessHeadUp())
        headUp->SetFeverState(false);
    PlaySound(SOUND_FEVER);
    RemovePairBlockHint();
    // A fever tap has to arrive as the first selection. If one were still held, SelectIndex would
    // take the next tap for the second half of a link.
    if (m_iSelectA >= 0 && m_iSelectB < 0) {
        CancelSelect(m_iSelectA, false);
        m_iSelectA = -1;
    }
    // Counts the fevers of this game, which GetModeResult reports.
    ++m_iStageOrFever;
}

void PairlinkAIEndlessMode::LeaveFever()
{
    Debug::Trace("[Endless mode] Leave fever mode\n");
    m_bFever = false;
    m_pView->SetFever(false);
    m_iFeverProgress = m_iFeverKills = 0;
    m_fFeverTime = 0.0f;
    if (PairlinkEUI* headUp = EndlessHeadUp()) {
        headUp->InitFeverPanel();
        headUp->SetFeverState(true);
        headUp->SetFeverCond(false);
    }
    PairlinkMap::Pos a, b;
    // GetHintPair returning 0 means that no link is left. With normal tiles still on the board it
    // has to be reshuffled, now that taps need links again.
    if (NormalTiles() > 0 && Map().GetHintPair(&a, &b) == 0)
        RefreshMapShake();
}

void PairlinkAIEndlessMode::LostCombo()
{
    PairlinkAI::LostCombo();
    // Kinds and wave targets start again with the next combo.
    m_fComboClock = 0.0f;
    GenerateNextTime(true);
    if (PairlinkEUI* headUp = EndlessHeadUp()) {
        headUp->InitBombPanel();
        headUp->SetScore(m_iScore);
    }
}

// Random marks by play time -----------------------------------------------------------

void PairlinkAIEndlessMode::GenerateRandomGameplayData(const PairlinkModeConfig::RandomnessGameplayData* row)
{
    PairlinkAI::GenerateRandomGameplayData(row);
    if (row == nullptr)
        return;
    // The marks last as long as the row's own span: a row from 20 to 50 runs for 30 seconds.
    m_fRandomAttachTimer = row->timeTo - row->timeFrom;
    for (auto it = m_RandomAttaches.begin(); it != m_RandomAttaches.end();) {
        if (Map().AddBlockAttach(static_cast<BlockAttach>(it->attach), 1, false, BLOCK_RANGE_ALL))
            it = m_RandomAttaches.erase(it);
        else
            ++it;
    }
    ShowMap();
}

void PairlinkAIEndlessMode::UpdateRandomGameplay(float dt)
{
    m_fRandomAttachTimer -= dt;
    if (m_fRandomAttachTimer >= 0.0f)
        return;
    // The double and quadruple marks of the old row are cleared from the whole board before the
    // new row places its own.
    Map().RemoveBlockAttach(BLOCK_ATTACH_DOUBLE | BLOCK_ATTACH_QUADRUPLE, BLOCK_RANGE_ALL);
    GenerateRandomGameplayData(m_Dynamic.GetRandomDataByTime(m_fPlayTime));
}

// The end ------------------------------------------------------------------------------

void PairlinkAIEndlessMode::SetPlayBGM()
{
    if (SoundManager::self == nullptr)
        return;
    if (m_bTimeOver)
        SoundManager::self->PlaySoundEffect(owner, SOUND_HURRY, true);
    else
        SoundManager::self->PlayBGM(owner, MUSIC_ENDLESS);
}

void PairlinkAIEndlessMode::Failed()
{
    PairlinkAI::Failed();
    // The final result is worked out before the head-up is told. The running score is restored by
    // then, so EndGame receives the score without the bonus still to come.
    GenerateFinalResult();
    PlaySound(m_bBoardFull ? SOUND_BOARD_FULL : SOUND_LOST);
    // The head-up page's time-over animation answers with (6, 47).
    if (PairlinkUIBase* headUp = GetCurHeadUp())
        headUp->EndGame(m_iScore);
    Debug::Trace("[Endless mode] Failed\n");
}

PairlinkAI::ModeResult PairlinkAIEndlessMode::GetModeResult() const
{
    ModeResult result;
    result.stageOrFever = m_iStageOrFever;
    result.bombsOrMagnets = m_iBombsEarned;
    result.kills = m_iKillTimes;
    return result;
}

// Computes the final score at the moment of losing, before the pending links and magnets have
// played out on screen. It credits them on the running counters, stores the final values, requests
// the result and then puts the counters back.
void PairlinkAIEndlessMode::GenerateFinalResult()
{
    const RunningScore running = SaveRunningScore();
    // These pairs have left the map, but LinkEnded has not counted them yet.
    for (const RemoveData& pair : m_RemoveData) {
        AddCombo(pair.first, pair.second, pair.type, 1);
        AddScore();
    }
    // Each magnet left is credited as MagnetBonus will remove it on screen
    // (RemoveBlocks of its Magnetize): a pair kill for each pair it takes,
    // or a single credit for the magnet alone once no pair is left.
    const int magnets = MagnetsLeft();
    int pairs = Map().CountRandomPairTiles() / 2;
    for (int m = 0; m < magnets; ++m) {
        m_SafeCheck.UseItem(ITEM_MAGNET);
        // If a magnet took at most three pairs, four pairs and three magnets would be credited as
        // 3, 1 and 1: the last magnet finds no pair and still earns a single credit.
        const int taken = std::min(pairs, PairlinkMap::MAGNET_PAIRS);
        for (int k = 0; k < std::max(taken, 1); ++k) {
            if (taken > 0)
                SetScoreBonus(Block(), Block());
            AddCombo(-1, -1, REMOVE_MAGNET, 1);
            AddScore();
        }
        pairs -= taken;
    }
    m_CoinInfo.AddComboNum(m_iCombo);
    m_iFinalScore = m_iScore;
    m_iFinalMaxCombo = m_iMaxCombo;
    RequestResultOnce();
    // Restoring has to wait until the final values are stored, as they are read from the same
    // counters.
    RestoreRunningScore(running);
    // The credits above are counted again on screen as the magnets go.
    if (PairlinkEUI* headUp = EndlessHeadUp())
        headUp->SetScore(m_iScore);
}

} // namespace Lumora
