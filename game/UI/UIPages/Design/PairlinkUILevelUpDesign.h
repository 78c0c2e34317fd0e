/*
 * Declares the level-up window's control pointers and the Members table that ties each one to a
 * control name. OnLoadChildren calls the base window and then binds through the table; until then
 * the pointers hold null.
 */
#pragma once

#include "NPGUIWindow.h"

class NPGUIButton;
class NPGUILabel;
class NPGUIPanel;
class NPGUIPicture;

// The layout of the level-up page (page type 11): one member per bound
// control, null until the layout has loaded.
class PairlinkUILevelUpDesign : public NPGUIWindow
{
    NP_DECLARE_RTTI
public:
    void OnLoadChildren(NPGUIEventArgs& args) override;

    template <class V>
    void Members(V& v);

    NPGUIPanel* m_pUIActive_Panel = nullptr;
    NPGUIPanel* m_pBottoms_Panel = nullptr;
    // "BonusCoin_Panel1" and "BonusCoin_Panel" are two separate controls, told apart only by the
    // final digit.
    NPGUIPanel* m_pBonusCoin_Panel1 = nullptr;
    NPGUIPanel* m_pBonusCoin_Panel = nullptr;
    NPGUIPanel* m_pBonus_Panel = nullptr;
    NPGUIPanel* m_pLevelUp_Panel = nullptr;
    NPGUIButton* m_pClose_Button = nullptr;
    NPGUILabel* m_pLv_Label = nullptr;
    NPGUILabel* m_pScoreBonus_Label = nullptr;
    NPGUILabel* m_pGold_Label = nullptr;
    NPGUILabel* m_pDiamond_Label = nullptr;
    NPGUIPicture* m_pdec3_Picture = nullptr;
};

// The body must be visible to every source that calls it with a new V, hence its place in the
// header. V decides what Bind does with each pair.
template <class V>
void PairlinkUILevelUpDesign::Members(V& v)
{
    v.Bind(m_pUIActive_Panel, "UIActive_Panel");
    v.Bind(m_pBottoms_Panel, "Bottoms_Panel");
    v.Bind(m_pBonusCoin_Panel1, "BonusCoin_Panel1");
    v.Bind(m_pBonusCoin_Panel, "BonusCoin_Panel");
    v.Bind(m_pBonus_Panel, "Bonus_Panel");
    v.Bind(m_pLevelUp_Panel, "LevelUp_Panel");
    v.Bind(m_pClose_Button, "Close_Button");
    v.Bind(m_pLv_Label, "Lv_Label");
    v.Bind(m_pScoreBonus_Label, "ScoreBonus_Label");
    v.Bind(m_pGold_Label, "Gold_Label");
    v.Bind(m_pDiamond_Label, "Diamond_Label");
    v.Bind(m_pdec3_Picture, "dec3_Picture");
}
