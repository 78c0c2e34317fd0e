#pragma once

#include "NPVector2.h"
#include "PairlinkHudParts.h"
#include "PairlinkUIEDesign.h"

namespace Lumora {

class PairlinkEUI;

// The endless game's head-up page (type 5): the quick head-up's countdown,
// score, bomb bar and pause machinery with the fever gauge and the
// game-over picture; no stage number, no first-game tutorial.
class PairlinkUIEImp : public PairlinkUIEDesign
{
    NP_DECLARE_RTTI
public:
    // End kinds the endless rules record in the game data.
    static constexpr int END_TIME_OVER = 1;
    static constexpr int END_BOARD_FULL = 2;

    static NPGUIWindow* CreateInstance();
    static NPOwned<NPGUIWindow> Create();

    PairlinkUIEImp();
    ~PairlinkUIEImp() override;

    void SetComponent(PairlinkEUI* component);
    PairlinkEUI* GetComponent() const { return m_pComponent; }
    void InitPairlinkUI();
    void InitCountDown(float current, float total);
    void InitBombPanel();
    void InitFeverPanel();
    void SetStageInfo(int) {}
    void SetCountDown(float seconds);
    void SetBombPanel(int counter);
    void SetFeverCond(bool ready);
    void SetFeverPro(int kills);
    void SetFeverProWithFloat(float progress);
    void SetFeverState(bool normal);
    void SetTotalBlock(int) {}
    void SetScore(int score);
    void SetScoreVisible(bool visible);
    void SetScorePlus();
    void ShowTimeAddEffect();
    void ShowStarScoreEffect();
    void EndGame(int code);
    void UpdateAI(float) {}
    void PressPause();
    void ShowPause(bool open);
    NPVector2 GetTimeLabelPos();

    void OnLoadChildren(NPGUIEventArgs& args) override;
    void Update(float dt) override;
    void OnEventButtonClick(NPGUIEventArgs& args) override;
    void OnEventAnimStop(NPGUIEventArgs& args) override;

    // The bomb threshold, stage time and fever count as the page uses them
    // (each at least 1).
    int GetBombThreshold() const { return HudParts::AtLeastOne(m_iBombThreshold); }
    float GetStageTime() const { return m_fStageTime; }
    static int GetFeverCount();
    HudParts::PauseClock& GetPauseClock() { return m_PauseClock; }

private:
    void StartCount();

    PairlinkEUI* m_pComponent = nullptr;
    float m_fStageTime = 0.0f;
    int m_iBombThreshold;
    HudParts::PauseClock m_PauseClock;
};

} // namespace Lumora
