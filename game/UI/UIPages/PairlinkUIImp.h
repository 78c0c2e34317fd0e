#pragma once

#include "PairlinkHudPage.h"
#include "PairlinkUI.h"
#include "PairlinkUIDesign.h"

namespace Lumora {

// The quick game's head-up page (type 4): stage, countdown, score, bomb
// progress, heart count, the start and time-over pictures, the pause menu
// and the two first-game tutorial panels. Driven by the quick-mode UI
// component; the player's choices and the ends of its animations go back
// through it.
class PairlinkUIImp : public PairlinkHudPage<PairlinkUIDesign, PairlinkUI>
{
    NP_DECLARE_RTTI
public:
    static NPGUIWindow* CreateInstance();
    static NPOwned<NPGUIWindow> Create();


    void InitPairlinkUI();
    void InitBombPanel();
    void SetStageInfo(int stage);
    // counter: kills towards the next bomb; countedUp: a kill has just raised it.
    void SetBombPanel(int counter, bool countedUp);
    void EndGame(int code);
    void SetAnimState(bool playing);
    void PressPause();
    void ShowPause(bool open);

    void OnLoadChildren(NPGUIEventArgs& args) override;
    void OnEventButtonClick(NPGUIEventArgs& args) override;
    void OnEventAnimStop(NPGUIEventArgs& args) override;
    void Update(float dt) override;

    // Kills needed for a bomb, as the page uses them (at least 1).
    int GetKillsPerBomb() const;
    bool IsGameEnded() const { return m_bGameEnded; }
    const HudParts::RepeatedActor& GetBombAnim() const { return m_BombAnim; }

private:
    void StartCount();
    void PlayStart();
    void ShowTimeIntro();
    void StartGame();
    void QuitGame();
    void DismissTutorial();
    void SetClickButton(bool active);

    bool m_bGameEnded = false;
    HudParts::RepeatedActor m_BombAnim;
};

} // namespace Lumora
