#pragma once

#include "PairlinkEUI.h"
#include "PairlinkHudPage.h"
#include "PairlinkUIEDesign.h"

namespace Lumora {

// The endless game's head-up page (type 5): the quick head-up's countdown,
// score, bomb bar and pause machinery with the fever gauge and the
// game-over picture; no stage number, no first-game tutorial.
class PairlinkUIEImp : public PairlinkHudPage<PairlinkUIEDesign, PairlinkEUI>
{
    NP_DECLARE_RTTI
public:
    // End kinds the endless rules record in the game data.
    static constexpr int END_TIME_OVER = 1;
    static constexpr int END_BOARD_FULL = 2;

    static NPGUIWindow* CreateInstance();
    static NPOwned<NPGUIWindow> Create();

    PairlinkUIEImp();

    void InitPairlinkUI();
    void InitBombPanel();
    void InitFeverPanel();
    void SetStageInfo(int) {}
    void SetBombPanel(int counter);
    void SetFeverCond(bool ready);
    void SetFeverPro(int kills);
    void SetFeverProWithFloat(float progress);
    void SetFeverState(bool normal);
    void SetTotalBlock(int) {}
    void EndGame(int code);
    void PressPause();
    void ShowPause(bool open);

    void OnLoadChildren(NPGUIEventArgs& args) override;
    void OnEventButtonClick(NPGUIEventArgs& args) override;
    void OnEventAnimStop(NPGUIEventArgs& args) override;

    // The bomb threshold and fever count as the page uses them (each at
    // least 1).
    int GetBombThreshold() const { return HudParts::AtLeastOne(m_iBombThreshold); }
    static int GetFeverCount();

private:
    void StartCount();

    int m_iBombThreshold;
};

} // namespace Lumora
