/*
 * Declares the result window as typed pointers to its score, reward, button and share controls,
 * with Members pairing each pointer with its control's name. On load the base window runs first,
 * then a binder goes through the table and sets the pointers. The class holds no score or state of
 * its own, so whatever is shown has to be put into the controls by its users. To add a control,
 * add the pointer with a null initializer and a matching table line.
 */
#pragma once

#include "NPGUIWindow.h"

class NPGUIButton;
class NPGUILabel;
class NPGUIPanel;
class NPGUIPicture;
class NPGUIPictureCondition;

// The layout of the result page (page type 10): one member per bound
// control, null until the layout has loaded. The controls belong to the
// window's tree.
class PairlinkUIResultScoreDesign : public NPGUIWindow
{
    NP_DECLARE_RTTI
public:
    void OnLoadChildren(NPGUIEventArgs& args) override;

    // The binding table, in binding order.
    template <class V>
    void Members(V& v);

    // Not the same control as "Button_Panel2" further down; both are bound and either can be
    // changed without the other.
    NPGUIPanel* m_pButton_Panel = nullptr;
    NPGUIPanel* m_pResultScore_Panel = nullptr;
    NPGUIPanel* m_pUIActive_Panel = nullptr;
    NPGUILabel* m_pEXP_Label = nullptr;
    // This and the other btn members follow control names that have no "_Button" ending, so a
    // search for that ending does not find all the buttons.
    NPGUIButton* m_pbtnCancel = nullptr;
    NPGUIButton* m_pbtnAgain = nullptr;
    NPGUIButton* m_pbtnSend = nullptr;
    NPGUILabel* m_pScore_Label = nullptr;
    NPGUILabel* m_pBonus_Label = nullptr;
    // The control is "BestScoreLabel" without an underscore; the next member,
    // "BestScoreTxt_Label", is another label.
    NPGUILabel* m_pBestScoreLabel = nullptr;
    NPGUILabel* m_pBestScoreTxt_Label = nullptr;
    NPGUILabel* m_pLabCombo = nullptr;
    NPGUILabel* m_pCoin_Label = nullptr;
    NPGUIPanel* m_pMyScore_Panel = nullptr;
    NPGUIPicture* m_pCoin_Picture = nullptr;
    NPGUIPanel* m_pBestScore_Panel = nullptr;
    NPGUIPanel* m_pButton_Panel2 = nullptr;
    NPGUIButton* m_pbtnMainMenu = nullptr;
    NPGUILabel* m_pExtra_Coin_Label = nullptr;
    NPGUILabel* m_pExtra_Times_Label = nullptr;
    NPGUIPicture* m_pbest_Picture = nullptr;
    // The spelling "histoty" is the one used in the binding string. Renaming the member alone is
    // harmless to the lookup, but the string has to stay equal to the layout's name.
    NPGUIPicture* m_phistotybest_Picture = nullptr;
    NPGUIPanel* m_pExtra_Bonus_Panel = nullptr;
    NPGUIButton* m_pclick_Button = nullptr;
    // Four separate pictures, an Appear and an Exit one for each of the numbers 1 and 2. They are
    // bound one by one, not as an array, so code cannot index them.
    NPGUIPicture* m_pAppearActive1_Picture = nullptr;
    NPGUIPicture* m_pExitActive1_Picture = nullptr;
    NPGUIPicture* m_pAppearActive2_Picture = nullptr;
    NPGUIPicture* m_pExitActive2_Picture = nullptr;
    NPGUIPanel* m_pscoreUp_Panel = nullptr;
    NPGUILabel* m_pScoreUp3_Label = nullptr;
    NPGUIPanel* m_pCoinup1_Panel = nullptr;
    NPGUILabel* m_pCoinup1_Label = nullptr;
    NPGUIPicture* m_pBG_Picture = nullptr;
    NPGUIPanel* m_pShare_Panel = nullptr;
    NPGUIButton* m_pTesselShareButton = nullptr;
    NPGUIButton* m_pTesselMomentShareButton = nullptr;
    NPGUIButton* m_pMivoShareButton = nullptr;
    NPGUIButton* m_pArborShareButton = nullptr;
    NPGUIButton* m_pClose_Button = nullptr;
    NPGUIPanel* m_pWatermark_Panel = nullptr;
    // A different class from the plain pictures, also used for m_pVIP_PictureCondition below; the
    // source that runs the binder includes its full definition, since only the name is declared
    // here.
    NPGUIPictureCondition* m_pMode_PictureCondition = nullptr;
    NPGUILabel* m_pName_Label = nullptr;
    NPGUIPanel* m_pPop_Panel = nullptr;
    NPGUILabel* m_pPop_Label = nullptr;
    NPGUIPictureCondition* m_pVIP_PictureCondition = nullptr;
    NPGUILabel* m_pVIP_Label = nullptr;
};

// Stays in the header because a template needs its body at each place that calls it with a new V.
// V must accept each pointer type used above, including NPGUIPictureCondition.
template <class V>
void PairlinkUIResultScoreDesign::Members(V& v)
{
    // Each line stands alone: the string picks the control and the member's type gives the class.
    // No line reads a pointer set by an earlier one.
    v.Bind(m_pButton_Panel, "Button_Panel");
    v.Bind(m_pResultScore_Panel, "ResultScore_Panel");
    v.Bind(m_pUIActive_Panel, "UIActive_Panel");
    v.Bind(m_pEXP_Label, "EXP_Label");
    v.Bind(m_pbtnCancel, "btnCancel");
    v.Bind(m_pbtnAgain, "btnAgain");
    v.Bind(m_pbtnSend, "btnSend");
    v.Bind(m_pScore_Label, "Score_Label");
    v.Bind(m_pBonus_Label, "Bonus_Label");
    v.Bind(m_pBestScoreLabel, "BestScoreLabel");
    v.Bind(m_pBestScoreTxt_Label, "BestScoreTxt_Label");
    v.Bind(m_pLabCombo, "LabCombo");
    v.Bind(m_pCoin_Label, "Coin_Label");
    v.Bind(m_pMyScore_Panel, "MyScore_Panel");
    v.Bind(m_pCoin_Picture, "Coin_Picture");
    v.Bind(m_pBestScore_Panel, "BestScore_Panel");
    v.Bind(m_pButton_Panel2, "Button_Panel2");
    v.Bind(m_pbtnMainMenu, "btnMainMenu");
    v.Bind(m_pExtra_Coin_Label, "Extra_Coin_Label");
    v.Bind(m_pExtra_Times_Label, "Extra_Times_Label");
    v.Bind(m_pbest_Picture, "best_Picture");
    v.Bind(m_phistotybest_Picture, "histotybest_Picture");
    v.Bind(m_pExtra_Bonus_Panel, "Extra_Bonus_Panel");
    // Lower-case "click_Button" is the name used here, while the quick game's table has
    // "Click_Button". Do not copy lines between the two tables without checking the case.
    v.Bind(m_pclick_Button, "click_Button");
    v.Bind(m_pAppearActive1_Picture, "AppearActive1_Picture");
    v.Bind(m_pExitActive1_Picture, "ExitActive1_Picture");
    v.Bind(m_pAppearActive2_Picture, "AppearActive2_Picture");
    v.Bind(m_pExitActive2_Picture, "ExitActive2_Picture");
    v.Bind(m_pscoreUp_Panel, "scoreUp_Panel");
    v.Bind(m_pScoreUp3_Label, "ScoreUp3_Label");
    v.Bind(m_pCoinup1_Panel, "Coinup1_Panel");
    v.Bind(m_pCoinup1_Label, "Coinup1_Label");
    v.Bind(m_pBG_Picture, "BG_Picture");
    v.Bind(m_pShare_Panel, "Share_Panel");
    v.Bind(m_pTesselShareButton, "TesselShareButton");
    v.Bind(m_pTesselMomentShareButton, "TesselMomentShareButton");
    v.Bind(m_pMivoShareButton, "MivoShareButton");
    v.Bind(m_pArborShareButton, "ArborShareButton");
    v.Bind(m_pClose_Button, "Close_Button");
    v.Bind(m_pWatermark_Panel, "Watermark_Panel");
    v.Bind(m_pMode_PictureCondition, "Mode_PictureCondition");
    v.Bind(m_pName_Label, "Name_Label");
    v.Bind(m_pPop_Panel, "Pop_Panel");
    v.Bind(m_pPop_Label, "Pop_Label");
    v.Bind(m_pVIP_PictureCondition, "VIP_PictureCondition");
    v.Bind(m_pVIP_Label, "VIP_Label");
}
