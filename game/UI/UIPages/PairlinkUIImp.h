#pragma once

#include "NPVector2.h"
#include "PairlinkHudParts.h"
#include "PairlinkUIDesign.h"

namespace Lumora {

class PairlinkUI;

// The quick game's head-up page (type 4): stage, countdown, score, bomb
// progress, heart count, the start and time-over pictures, the pause menu
// and the two first-game tutorial panels. Driven by the quick-mode UI
// component; the player's choices and the ends of its animations go back
// through it.
class PairlinkUIImp : public PairlinkUIDesign
{
    NP_DECLARE_RTTI
public:
    static NPGUIWindow* CreateInstance();
    static NPOwned<NPGUIWindow> Create();

    ~PairlinkUIImp() override;

    void SetComponent(PairlinkUI* component);
    PairlinkUI* GetComponent() const { return m_pComponent; }
    void InitPairlinkUI();
    void InitCountDown(float current, float total);
    void InitBombPanel();
    void SetStageInfo(int stage);
    void SetCountDown(float seconds);
    // counter: kills towards the next bomb; countedUp: a kill has just raised it.
    void SetBombPanel(int counter, bool countedUp);
    void SetScore(int score);
    void SetScoreVisible(bool visible);
    void SetScorePlus();
    void ShowTimeAddEffect();
    void ShowStarScoreEffect();
    void EndGame(int code);
    void SetAnimState(bool playing);
    void UpdateAI(float) {}
    void PressPause();
    void ShowPause(bool open);
    NPVector2 GetTimeLabelPos();

    void OnLoadChildren(NPGUIEventArgs& args) override;
    void Update(float dt) override;
    void OnEventButtonClick(NPGUIEventArgs& args) override;
    void OnEventAnimStop(NPGUIEventArgs& args) override;

    // Kills needed for a bomb and the stage time, as the page uses them (each
    // at least 1).
    int GetKillsPerBomb() const;
    float GetStageTime() const { return m_fStageTime; }
    bool IsGameEnded() const { return m_bGameEnded; }
    HudParts::PauseClock& GetPauseClock() { return m_PauseClock; }
    const HudParts::RepeatedActor& GetBombAnim() const { return m_BombAnim; }

private:
    void StartCount();
    void PlayStart();
    void ShowTimeIntro();
    void StartGame();
    void QuitGame();
    void DismissTutorial();
    void SetClickButton(bool active);

    PairlinkUI* m_pComponent = nullptr;
    float m_fStageTime = 0.0f;
    bool m_bGameEnded = false;
    HudParts::PauseClock m_PauseClock;
    HudParts::RepeatedActor m_BombAnim;
};

} // namespace Lumora
