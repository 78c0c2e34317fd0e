/*
 * Declares the shop window's control pointers and the Members table that gives each its control
 * name. On load the base window comes first, then a binder fills the pointers, and last the heart
 * list is shown and "AndroidPay_Panel" hidden through them. Those two steps test for null, so the
 * window also loads with either control missing; other users of the members need the same check.
 */
#pragma once

#include "NPGUIWindow.h"

class NPGUIButton;
class NPGUIControl;
class NPGUILabel;
class NPGUIListBoxCol;
class NPGUIPanel;
class NPGUIPicture;
class NPGUITabPage;

// The layout of the shop (page type 8): one member per bound
// control, null until the layout has loaded. The controls belong to the
// window's tree.
class ShopUIDesign : public NPGUIWindow
{
    NP_DECLARE_RTTI
public:
    ShopUIDesign() = default;
    ~ShopUIDesign() override = default;
    void OnLoadChildren(NPGUIEventArgs& args) override;

    // The binding table, in binding order: each member with its control's
    // name (or name format, numbers from 1) and class.
    template <class V>
    void Members(V& v);

    NPGUIPanel* m_pUIActive_Panel = nullptr;
    NPGUIPanel* m_pPanel = nullptr;
    NPGUIButton* m_pCancel_Button = nullptr;
    // The three tab pages are separate members declared from 3 down to 1, so the position in this
    // list says nothing about the number.
    NPGUITabPage* m_pPrice_TabPage3 = nullptr;
    NPGUITabPage* m_pPrice_TabPage2 = nullptr;
    NPGUITabPage* m_pPrice_TabPage1 = nullptr;
    NPGUIListBoxCol* m_pHeart_ListBoxCol = nullptr;
    // The digit after Price is part of the control's name, as is the 1 at the end;
    // "Price1_ListBoxCol" below has no such ending.
    NPGUIListBoxCol* m_pPrice2_ListBoxCol1 = nullptr;
    NPGUIListBoxCol* m_pPrice1_ListBoxCol = nullptr;
    // Held as a plain NPGUIControl, like the other members of that type below, so using it as a
    // panel or label would take a cast.
    NPGUIControl* m_pLoading_Panel = nullptr;
    NPGUIPicture* m_ploading_Picture = nullptr;
    NPGUIControl* m_pBuying_Label = nullptr;
    NPGUIButton* m_pPInfoDiamond_Button = nullptr;
    NPGUIButton* m_pPInfoCoin_Button = nullptr;
    NPGUILabel* m_pLabDiamond = nullptr;
    NPGUILabel* m_pPInfoCoinNum_Label = nullptr;
    NPGUIControl* m_pUnavailable_Label = nullptr;
    NPGUIControl* m_pAndroidPay_Panel = nullptr;
    NPGUIButton* m_pGift_Button = nullptr;
    NPGUIPicture* m_pGift_Picture = nullptr;
};

// Has to stay in the header, as a template's body must be visible to each caller with a new V. V
// needs only Bind, since no control here is bound as an array.
template <class V>
void ShopUIDesign::Members(V& v)
{
    v.Bind(m_pUIActive_Panel, "UIActive_Panel");
    v.Bind(m_pPanel, "Panel");
    v.Bind(m_pCancel_Button, "Cancel_Button");
    v.Bind(m_pPrice_TabPage3, "Price_TabPage3");
    v.Bind(m_pPrice_TabPage2, "Price_TabPage2");
    v.Bind(m_pPrice_TabPage1, "Price_TabPage1");
    v.Bind(m_pHeart_ListBoxCol, "Heart_ListBoxCol");
    v.Bind(m_pPrice2_ListBoxCol1, "Price2_ListBoxCol1");
    v.Bind(m_pPrice1_ListBoxCol, "Price1_ListBoxCol");
    v.Bind(m_pLoading_Panel, "Loading_Panel");
    v.Bind(m_ploading_Picture, "loading_Picture");
    v.Bind(m_pBuying_Label, "Buying_Label");
    v.Bind(m_pPInfoDiamond_Button, "PInfoDiamond_Button");
    v.Bind(m_pPInfoCoin_Button, "PInfoCoin_Button");
    v.Bind(m_pLabDiamond, "LabDiamond");
    v.Bind(m_pPInfoCoinNum_Label, "PInfoCoinNum_Label");
    v.Bind(m_pUnavailable_Label, "Unavailable_Label");
    // Has to be bound before OnLoadChildren hides it; with the pointer still null that step would
    // be skipped and the layout's own visibility would stand.
    v.Bind(m_pAndroidPay_Panel, "AndroidPay_Panel");
    v.Bind(m_pGift_Button, "Gift_Button");
    v.Bind(m_pGift_Picture, "Gift_Picture");
}
