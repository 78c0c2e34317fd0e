/*
 * Holds the control pointers of the item selection window and the template that pairs them with
 * control names. Loading drives it: OnLoadChildren lets the base window load first, passes a
 * binder to Members to fill the loose pointers, and then has each slot look up its own controls
 * under the same page. The pointers are raw and start out null, so code that uses one has to allow
 * for null.
 */
#pragma once

#include "ItemSelectControl.h"
#include "NPGUIWindow.h"

class NPGUIButton;
class NPGUILabel;
class NPGUIListBoxCol;
class NPGUIPanel;
class NPGUIPicture;

// The layout of the item selection page (page type 9): the five item slots
// and one member per other bound control, null until the layout has loaded.
// Loading hides the notice banner and the paying cover.
class ItemSelectUIDesign : public NPGUIWindow
{
    NP_DECLARE_RTTI
public:
    // Sizes the slot array and bounds the loop that binds it. Indexes run from 0 to 4 while
    // control names carry 1 to 5, so the slot at index 2 owns "Item3_Button".
    static constexpr int SLOT_COUNT = 5;
    static constexpr int POINT_COUNT = 3;

    void OnLoadChildren(NPGUIEventArgs& args) override;

    template <class V>
    void Members(V& v);

    // Members does not visit the slots; OnLoadChildren calls InitControl on each one, so a new
    // per-slot control belongs in ItemSelectControl, not in the table below.
    ItemSelectControl m_ItemControls[SLOT_COUNT];

    NPGUIPanel* m_pPInfo_Panel = nullptr;
    NPGUIPanel* m_ptopTips_Panel = nullptr;
    NPGUIPanel* m_pUIActive_Panel = nullptr;
    NPGUIPanel* m_pItemInformation_Panel = nullptr;
    NPGUIButton* m_pCancel_Button = nullptr;
    NPGUIListBoxCol* m_pItemdec_ListBoxCol = nullptr;
    NPGUIPanel* m_pButton_Panel = nullptr;
    NPGUIButton* m_pStart_Button = nullptr;
    // Separate from m_pCancel_Button: this one is bound to "btnCancel", the other to
    // "Cancel_Button".
    NPGUIButton* m_pbtnCancel = nullptr;
    NPGUIPanel* m_pPanel = nullptr;
    NPGUILabel* m_pItemDesc_Label = nullptr;
    NPGUIButton* m_pItemDesc_Button = nullptr;
    NPGUILabel* m_pCostN_Label = nullptr;
    NPGUILabel* m_pCostAc_Label = nullptr;
    NPGUILabel* m_pdesc_Label = nullptr;
    NPGUILabel* m_pLines_Label = nullptr;
    NPGUILabel* m_pDiamondCostN_Label = nullptr;
    NPGUILabel* m_pDiamondDiscountN_Label = nullptr;
    NPGUILabel* m_pDiamondLines_Label = nullptr;
    NPGUIPicture* m_pCostBG_Pic = nullptr;
    NPGUIPicture* m_pDiamondDiscountN_Picture = nullptr;
    NPGUIPicture* m_pTitle_Pic = nullptr;
    NPGUIPicture* m_pItemInfo_Picture = nullptr;
    NPGUIPicture* m_pArrow_Picture = nullptr;
    NPGUIPanel* m_pItemAll_Panel = nullptr;
    NPGUIPanel* m_pSelectedN_Panel = nullptr;
    NPGUIPanel* m_pItemDesc_Panel = nullptr;
    NPGUIPanel* m_pCost_Panel = nullptr;
    NPGUIPanel* m_pPaying_Panel = nullptr;
    // The empty braces set all three elements to null, as nullptr does for the single pointers.
    NPGUIPicture* m_pPoint_Picture[POINT_COUNT] = {};
};

template <class V>
void ItemSelectUIDesign::Members(V& v)
{
    v.Bind(m_pPInfo_Panel, "PInfo_Panel");
    v.Bind(m_ptopTips_Panel, "topTips_Panel");
    v.Bind(m_pUIActive_Panel, "UIActive_Panel");
    v.Bind(m_pItemInformation_Panel, "ItemInformation_Panel");
    v.Bind(m_pCancel_Button, "Cancel_Button");
    v.Bind(m_pItemdec_ListBoxCol, "Itemdec_ListBoxCol");
    v.Bind(m_pButton_Panel, "Button_Panel");
    v.Bind(m_pStart_Button, "Start_Button");
    v.Bind(m_pbtnCancel, "btnCancel");
    v.Bind(m_pPanel, "Panel");
    v.Bind(m_pItemDesc_Label, "ItemDesc_Label");
    v.Bind(m_pItemDesc_Button, "ItemDesc_Button");
    v.Bind(m_pCostN_Label, "CostN_Label");
    v.Bind(m_pCostAc_Label, "CostAc_Label");
    v.Bind(m_pdesc_Label, "desc_Label");
    v.Bind(m_pLines_Label, "Lines_Label");
    v.Bind(m_pDiamondCostN_Label, "DiamondCostN_Label");
    v.Bind(m_pDiamondDiscountN_Label, "DiamondDiscountN_Label");
    v.Bind(m_pDiamondLines_Label, "DiamondLines_Label");
    v.Bind(m_pCostBG_Pic, "CostBG_Pic");
    v.Bind(m_pDiamondDiscountN_Picture, "DiamondDiscountN_Picture");
    v.Bind(m_pTitle_Pic, "Title_Pic");
    v.Bind(m_pItemInfo_Picture, "ItemInfo_Picture");
    v.Bind(m_pArrow_Picture, "Arrow_Picture");
    v.Bind(m_pItemAll_Panel, "ItemAll_Panel");
    v.Bind(m_pSelectedN_Panel, "SelectedN_Panel");
    v.Bind(m_pItemDesc_Panel, "ItemDesc_Panel");
    v.Bind(m_pCost_Panel, "Cost_Panel");
    v.Bind(m_pPaying_Panel, "Paying_Panel");
    // One name format serves the whole array, with the picture's number put in place of %d.
    v.Array(m_pPoint_Picture, "Point%d_Picture");
}
