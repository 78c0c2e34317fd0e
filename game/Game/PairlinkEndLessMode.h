#pragma once

#include <memory>

#include "GameEvents.h"
#include "PairlinkAI.h"
#include "PairlinkModeConfig.h"

namespace Lumora {

class PairlinkConfigEndlessMode;
class PairlinkEUI;

// The endless mode's rules: one generated board against one time limit.
// Waves of new tiles are first placed as prepared tiles and turn real after
// the wave interval; the wave size and interval follow how far the board
// holds more tiles than the block-count table's target for the combo clock,
// and the kinds grow with that clock, which losing the combo resets. Every
// m_iMagnetStep combo steps a magnet is prepared; feverKills kills in a row
// start a fever in which one tap removes a pair. The game is lost on time
// or when a wave no longer fits; magnets left then explode one a second.
//
// Times are seconds of play (m_fPlayTime's clock).
class PairlinkAIEndlessMode : public PairlinkAI
{
public:
    static const Vezaz::RTTI sRTTI;

    // States of the end of the game after state 5 (lost).
    enum EndState
    {
        STATE_MAGNET_BONUS = 6,
        STATE_MAGNET_NEXT = 7,
        STATE_SHOW_RESULT = 8,
    };
    enum EndlessSound
    {
        SOUND_FEVER = 10,
        SOUND_HURRY = 12,
        SOUND_LOST = 43,
        SOUND_BOARD_FULL = 44,
        SOUND_MAGNET_PREPARED = 49,
        MUSIC_ENDLESS = 2,
    };
    // The game data's end reasons.
    enum EndReason
    {
        END_TIME_OUT = 1,
        END_BOARD_FULL = 2,
    };
    // A wave must leave this many empty cells to be placed.
    static constexpr int MIN_FREE_CELLS = 2;
    static constexpr float MAGNET_BONUS_INTERVAL = 1.0f;
    static constexpr float RESULT_WAIT = 0.5f; // GAME_LOSE_WATING_TIME3

    const Vezaz::RTTI* GetRTTI() const override { return &sRTTI; }
    std::unique_ptr<Vezaz::Component> Clone() const override { return std::make_unique<PairlinkAIEndlessMode>(); }
    void OnEvent(Vezaz::Event* event) override;
    void OnUpdate(float dt) override;
    void SetPlayBGM() override;
    void Failed() override;
    void InitStageData() override;
    void InitStageUI() override;

    void GenerateRandomGameplayData(const PairlinkModeConfig::RandomnessGameplayData* row) override;
    void UpdateRandomGameplay(float dt) override;
    void GenerateMap(int mode) override;
    void AddScore() override;
    void KilledItem(int first, int second, int type) override;
    void LostCombo() override;
    float GetPrepareTime() const override { return m_fWaveInterval - m_fPrepareAt; }

    // Places the next wave's timing and size from the tables; first: at the
    // start or after the combo is lost, with no excess counted.
    void GenerateNextTime(bool first);
    void EnterFever();
    void LeaveFever();
    // The endless head-up component, or null.
    PairlinkEUI* EndlessHeadUp() const;
    // One magnet left on the board explodes (the end bonus).
    void MagnetBonus();
    // An emptied board gets Logic value 6 tiles at once.
    void TryGenerateNextItemsAfterStageClear();
    // The score with every pair in flight and the magnets left credited;
    // the result is then requested (once a game).
    void GenerateFinalResult();
    // Fevers entered, magnets earned and kills.
    ModeResult GetModeResult() const override;

    bool IsFever() const { return m_bFever; }
    bool IsBoardFull() const { return m_bBoardFull; }
    bool IsWaveGenerated() const { return m_bWaveGenerated; }
    int GetFeverProgress() const { return m_iFeverProgress; }
    int GetFeverKills() const { return m_iFeverKills; }
    int GetFeversEntered() const { return m_iStageOrFever; }
    int GetMagnetsEarned() const { return m_iBombsEarned; }
    int GetMagnetStep() const { return m_iMagnetStep; }
    int GetTypeCount() const { return m_iTypeCount; }
    int GetWaveSize() const { return m_iWaveSize; }
    int GetEndReason() const { return m_iEndReason; }
    int GetFinalScore() const { return m_iFinalScore; }
    int GetFinalMaxCombo() const { return m_iFinalMaxCombo; }
    float GetWaveTime() const { return m_fWaveTime; }
    float GetWaveInterval() const { return m_fWaveInterval; }
    float GetPrepareAt() const { return m_fPrepareAt; }
    float GetComboClock() const { return m_fComboClock; }
    float GetFeverTime() const { return m_fFeverTime; }

protected:
    // The end sequence's last step: (6, 36), the result (state 8).
    virtual void SetStateShowResult();
    // The score-plus step after the time-over animation: (6, 48).
    void PlayScorePlusAnimation();

    bool m_bWaveGenerated = false;
    bool m_bBoardFull = false;
    int m_iFeverProgress = 0;
    int m_iTypeCount = 0;
    int m_iWaveSize = 0;
    int m_iMagnetStep = 2;
    int m_iFeverKills = 0;
    int m_iBombsEarned = 0;  // magnets earned
    int m_iStageOrFever = 0; // fevers entered
    int m_iEndReason = 0;    // EndReason, 0 while playing
    bool m_bScorePlusShown = false; // (6, 48) handled: the end sequence runs once
    bool m_bShowResultSent = false; // (6, 36) sent
    float m_fWaveTime = 0.0f;
    float m_fComboClock = 0.0f;
    float m_fPrepareAt = 0.0f;
    float m_fWaveInterval = 0.0f;
    float m_fMagnetTimer = -1.0f;
    float m_fFeverTime = 0.0f;
    float m_fRandomAttachTimer = 0.0f;
    float m_fStepTime = 0.0f;

private:
    const PairlinkConfigEndlessMode* Config() const;
    int NormalTiles() const;
    int MagnetsLeft() const;
    // The prepared tiles of an attribute turn real; the board's result.
    int TurnPrepared(BlockAttribute attribute);
    void EndPlay(int reason);
};

} // namespace Lumora
