/*
 * Declares the quick game's window as typed pointers to its controls, with the Members table
 * giving the control name for each. When the children load, the base window goes first and a
 * binder then walks the table, writing each pointer it is given. Nothing here shows, hides or
 * updates a control; the class only gives other code named access to them. Pointer and table line
 * belong together: a member without a line keeps its null, and a renamed control needs its string
 * changed.
 */
#pragma once

#include "NPGUIWindow.h"

class NPGUIButton;
class NPGUILabel;
class NPGUIPanel;
class NPGUIPicture;
class NPGUIProgressBar;

// The layout of the quick game's head-up (page type 4): countdown, score,
// bomb bar, pause button and menu, start and end pictures, the two
// first-game tutorial panels. One member per bound control, null until the
// layout has loaded.
class PairlinkUIDesign : public NPGUIWindow
{
    NP_DECLARE_RTTI
public:
    void OnLoadChildren(NPGUIEventArgs& args) override;

    // The binding table, in binding order.
    template <class V>
    void Members(V& v);

    // No constructor is declared, so these initializers are what make every pointer null in a new
    // window. Keep one on any member added here, or it holds garbage until it is bound.
    NPGUILabel* m_pStageNumber_Label = nullptr;
    NPGUIPanel* m_pCountdownTime_Panel = nullptr;
    NPGUIProgressBar* m_pCountdown_ProgressBar = nullptr;
    NPGUILabel* m_pCountPB_Label = nullptr;
    NPGUIPicture* m_pPicCountdown = nullptr;
    NPGUIPicture* m_pPicCountDownBG = nullptr;
    NPGUILabel* m_pScore_Label = nullptr;
    // Carries a class name because the control itself is called "NPGUIPanel" in the layout.
    NPGUIPanel* m_pNPGUIPanel = nullptr;
    NPGUIPanel* m_pBomb_Panel = nullptr;
    NPGUIProgressBar* m_pBomb_ProgressBar = nullptr;
    NPGUIPicture* m_pPicBomb = nullptr;
    NPGUIPicture* m_pvic_Picture = nullptr;
    NPGUIButton* m_pCancel_Button = nullptr;
    NPGUIButton* m_pOK_Button = nullptr;
    NPGUILabel* m_pScoreOB_Label = nullptr;
    NPGUIPanel* m_pPauseMenu_Panel = nullptr;
    // Reads as the prefix m_p plus "restart_Panel"; the control's name has no leading p. The same
    // goes for m_prestart_Button below.
    NPGUIPanel* m_prestart_Panel = nullptr;
    NPGUIButton* m_pResume_Button = nullptr;
    NPGUIButton* m_prestart_Button = nullptr;
    NPGUIButton* m_pQuitGame_Button = nullptr;
    // "Pause_Panel" is a separate control from "PauseMenu_Panel" above; take care which of the two
    // is meant when changing pause code.
    NPGUIPanel* m_pPause_Panel = nullptr;
    NPGUIButton* m_pPause_Button = nullptr;
    NPGUIPicture* m_pPause_Picture = nullptr;
    NPGUIPanel* m_pCoin_Panel = nullptr;
    NPGUILabel* m_pCoin_Label = nullptr;
    NPGUIPicture* m_pStart_Picture = nullptr;
    // Spelled with a capital O, while the panel further down is "Timeover_Panel". They are two
    // controls of different classes.
    NPGUIPicture* m_pTimeOver_Picture = nullptr;
    NPGUIPicture* m_pTimeplus_Picture = nullptr;
    NPGUIPicture* m_pShine_Picture = nullptr;
    NPGUIPicture* m_pClock_Picture = nullptr;
    NPGUIPicture* m_pBgTimeplus_Picture = nullptr;
    NPGUIPicture* m_pBG_Picture = nullptr;
    NPGUIPicture* m_pBGTutorial_Picture = nullptr;
    NPGUIPanel* m_pBompTutorial_Panel = nullptr;
    NPGUIPicture* m_pBombChinese_Picture = nullptr;
    NPGUIPanel* m_pTimeover_Panel = nullptr;
    NPGUILabel* m_pSixtySec_Label = nullptr;
    NPGUIButton* m_pClick_Button = nullptr;
};

// Kept in the header so that each source calling it with its own V can see the body. The table
// only names members and controls; what happens to them is decided by V's Bind.
template <class V>
void PairlinkUIDesign::Members(V& v)
{
    // The class is not written out in the table: it comes from the pointer's declared type, here
    // NPGUILabel. Changing a member's type therefore changes what Bind is called with.
    v.Bind(m_pStageNumber_Label, "StageNumber_Label");
    v.Bind(m_pCountdownTime_Panel, "CountdownTime_Panel");
    v.Bind(m_pCountdown_ProgressBar, "Countdown_ProgressBar");
    v.Bind(m_pCountPB_Label, "CountPB_Label");
    v.Bind(m_pPicCountdown, "PicCountdown");
    v.Bind(m_pPicCountDownBG, "PicCountDownBG");
    v.Bind(m_pScore_Label, "Score_Label");
    v.Bind(m_pNPGUIPanel, "NPGUIPanel");
    v.Bind(m_pBomb_Panel, "Bomb_Panel");
    v.Bind(m_pBomb_ProgressBar, "Bomb_ProgressBar");
    v.Bind(m_pPicBomb, "PicBomb");
    v.Bind(m_pvic_Picture, "vic_Picture");
    v.Bind(m_pCancel_Button, "Cancel_Button");
    v.Bind(m_pOK_Button, "OK_Button");
    v.Bind(m_pScoreOB_Label, "ScoreOB_Label");
    v.Bind(m_pPauseMenu_Panel, "PauseMenu_Panel");
    v.Bind(m_prestart_Panel, "restart_Panel");
    v.Bind(m_pResume_Button, "Resume_Button");
    v.Bind(m_prestart_Button, "restart_Button");
    v.Bind(m_pQuitGame_Button, "QuitGame_Button");
    v.Bind(m_pPause_Panel, "Pause_Panel");
    v.Bind(m_pPause_Button, "Pause_Button");
    v.Bind(m_pPause_Picture, "Pause_Picture");
    v.Bind(m_pCoin_Panel, "Coin_Panel");
    v.Bind(m_pCoin_Label, "Coin_Label");
    v.Bind(m_pStart_Picture, "Start_Picture");
    v.Bind(m_pTimeOver_Picture, "TimeOver_Picture");
    v.Bind(m_pTimeplus_Picture, "Timeplus_Picture");
    v.Bind(m_pShine_Picture, "Shine_Picture");
    v.Bind(m_pClock_Picture, "Clock_Picture");
    v.Bind(m_pBgTimeplus_Picture, "BgTimeplus_Picture");
    v.Bind(m_pBG_Picture, "BG_Picture");
    v.Bind(m_pBGTutorial_Picture, "BGTutorial_Picture");
    // The member and the string share the spelling "Bomp", unlike "Bomb_Panel" above. The string
    // follows the layout, so do not change it on its own.
    v.Bind(m_pBompTutorial_Panel, "BompTutorial_Panel");
    v.Bind(m_pBombChinese_Picture, "BombChinese_Picture");
    v.Bind(m_pTimeover_Panel, "Timeover_Panel");
    v.Bind(m_pSixtySec_Label, "SixtySec_Label");
    v.Bind(m_pClick_Button, "Click_Button");
}
