#pragma once

#include <memory>
#include <vector>

#include "GameEvents.h"
#include "PairlinkAI.h"

namespace Lumora {

class PairlinkUI;

// The rules of the quick mode: a run of stages against one time limit. Each
// stage is a board read from a map file drawn for it at the game's start;
// clearing a board moves to the next stage with the bomb tiles left on it.
// Kills earn bomb tiles; random score marks, the super mark and attach bombs
// appear on schedules of the server-tunable values. At time up the bombs
// left explode one a second as an end bonus, going on into the next stages'
// boards, before the result is shown.
//
// m_iStageOrFever is the stage reached: the game-flow stage number wraps to
// 1 past the mode's stage table, the quick run does not.
class PairlinkAIQuickMode : public PairlinkAI
{
public:
    static const Vezaz::RTTI sRTTI;

    enum QuickState
    {
        STATE_BONUS_START = 6,
        STATE_BONUS_STEPS = 7,
        STATE_SHOW_RESULT = 8,
        STATE_ATTACH_BOMBING = 10,
    };

    enum CyclePhase
    {
        PHASE_OFF = 0,
        PHASE_SHOWN = 1,
        PHASE_WAITING = 2,
    };

    // Tile visual states of the quick mode's removals.
    enum QuickItemState
    {
        ITEM_REMOVED_ATTACH_BOMB = 18,
        ITEM_BOMB_BONUS = 29,
    };

    enum QuickSound
    {
        SOUND_REFRESH = 8,
        SOUND_HURRY = 11,
        SOUND_FAIL = 43,
        MUSIC_PLAY = 1,
    };

    static constexpr int TUTORIAL_KINDS = 7;
    static constexpr float RESULT_WAIT = 0.5f;      // GAME_LOSE_WATING_TIME3
    static constexpr float BOMBING_STEP = 0.5f;     // seconds between attach-bomb removal steps
    static constexpr float BONUS_STEP = 1.0f;       // seconds between end-bonus explosions
    static constexpr float SECOND_MAP_BELOW = 6.0f; // seconds left under which the stage's second map is drawn

    const Vezaz::RTTI* GetRTTI() const override { return &sRTTI; }
    std::unique_ptr<Vezaz::Component> Clone() const override { return std::make_unique<PairlinkAIQuickMode>(); }
    void OnEvent(Vezaz::Event* event) override;
    void OnUpdate(float dt) override;

    void SetPlayBGM() override;
    void Resume() override;
    void Win() override;
    void Failed() override;
    void ChangeStage(int stage) override;
    void InitStageData() override;
    void InitStageUI() override;
    void GenerateRandomGameplayData(const PairlinkModeConfig::RandomnessGameplayData* row) override;
    void UpdateRandomGameplay(float dt) override;
    void GenerateMap(int mode) override;
    void KilledItem(int first, int second, int type) override;
    // Stages reached, bombs earned, kills, super marks, board refreshes and
    // one record per map played (tiles, kinds, map, seconds).
    ModeResult GetModeResult() const override;

    // The final score and largest combo as the result will send them: the
    // pairs still animating and the bombs left are credited, then the running
    // values are put back so that the bonus animation scores them on screen.
    // The result is then requested (once a game).
    void GenerateFinalResult();
    void AttachBombRemoveBlocks();
    void BombBonus();
    bool IsAttachBombRemovedBlock(int index) const;
    void PlayAttachBombEffect(bool on);
    void EnterFever();
    void LeaveFever();

    int GetBombKills() const { return m_iBombKills; }
    int GetBombsEarned() const { return m_iBombsEarned; }
    int GetCarriedBombs() const { return m_iCarriedBombs; }
    int GetStageReached() const { return m_iStageOrFever; }
    int GetSuperPhase() const { return m_iSuperPhase; }
    int GetAttachBombPhase() const { return m_iAttachBombPhase; }
    int GetFinalScore() const { return m_iFinalScore; }
    int GetFinalMaxCombo() const { return m_iFinalMaxCombo; }
    bool IsBonusStarted() const { return m_bBonusStarted; }
    bool IsFever() const { return m_bFever; }
    bool IsMapRefused() const { return m_bMapRefused; }
    const std::vector<RemoveData>& GetAttachBombPairs() const { return m_AttachBombPairs; }
    // The random score marks still to come this stage: (attach bit, phase).
    std::vector<std::pair<int, int>> GetRandomAttaches() const;
    // Bomb tiles on the board (the road list holds them).
    int CountBombTiles() const;

protected:
    // Kills between two earned bombs: the server-set interval of the
    // configuration, else the tunable value.
    int KillsPerBomb() const;
    // The quick head-up component, or null.
    PairlinkUI* QuickHeadUp() const;
    void TimeUp();
    void StopCycles();
    void SetStateShowResult();
    void PlayScorePlusAnimation();
    void StageClearCheck(int index);
    void AttachBombGoesOff();
    void BombingEnded(int index);
    void RefreshBoardForSuper();
    void PlaceAttachBombMark();
    int NormalAndIceTiles() const;

    bool m_bBonusStarted = false;
    bool m_bMapRefused = false;
    float m_fSuperTimer = 0.0f;
    float m_fAttachBombTimer = 0.0f;
    float m_fRandomAttachTimer = 0.0f;
    float m_fBombingTimer = 0.0f;
    float m_fStepTime = 0.0f;
    int m_iSuperPhase = PHASE_OFF;
    int m_iSuperIndex = -1; // the tile carrying the super mark, -1 none
    int m_iAttachBombPhase = PHASE_OFF;
    int m_iAttachBombPower = 0;
    int m_iAttachBombKind = 0;
    int m_iBombKills = 0;
    int m_iCarriedBombs = 0;
    int m_iBombsEarned = 0;
    int m_iStageOrFever = 1;
    int m_iStageMillis = 0; // play of the running stage, while a normal tile remains
    int m_iSuperMarks = 0; // super marks placed
    int m_iRefreshes = 0;  // boards retyped by the super mark
    std::vector<ModeResult::Stage> m_Stages; // one per map played
    std::vector<std::vector<Block>> m_BombBonusPrepairRemoveBlocksVec;
    std::vector<RemoveData> m_AttachBombPairs;
};

} // namespace Lumora
