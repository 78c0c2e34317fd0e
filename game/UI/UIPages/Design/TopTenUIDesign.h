/*
 * Gives code typed access to the controls of the top ten and medal page through one pointer per
 * control. The pointers are filled in one pass, when OnLoadChildren hands a binder to the Members
 * table, and nothing here changes them afterwards. The class adds no behaviour of its own, so
 * showing, hiding and filling the controls is left to the code that uses the members. That code
 * has to allow for null before the load.
 */
#pragma once

#include "NPGUIWindow.h"

class NPGUIButton;
class NPGUIControl;
class NPGUIListBoxCol;
class NPGUIPanel;
class NPGUIPictureCondition;
class NPGUITabPage;

// The layout of the top ten and medal page (page type 25): one member per bound
// control, null until the layout has loaded. The controls belong to the
// window's tree.
class TopTenUIDesign : public NPGUIWindow
{
    NP_DECLARE_RTTI
public:
    TopTenUIDesign() = default;
    ~TopTenUIDesign() override = default;
    void OnLoadChildren(NPGUIEventArgs& args) override;

    // The binding table, in binding order: each member with its control's
    // name (or name format, numbers from 1) and class.
    template <class V>
    void Members(V& v);

    NPGUIPanel* m_pUIActive_Panel = nullptr;
    // Many controls on this page are held as plain NPGUIControl, whatever their name ends in. That
    // is enough for calls the base class offers; calling something special to a panel or label
    // means changing the field's type, and with it the class the visitor sees.
    NPGUIControl* m_pTop10_Panel = nullptr;
    NPGUIControl* m_pTop_Panel = nullptr;
    NPGUIButton* m_pOK2_Button = nullptr;
    NPGUIButton* m_pOK3_Button = nullptr;
    NPGUIControl* m_pQuickselected_Picture = nullptr;
    NPGUIControl* m_pQuickselect_Label = nullptr;
    // Case matters in these names: m_pquick_Label belongs to "quick_Label", while m_pQuick_Label
    // further down belongs to "Quick_Label". The endless pair differs in the same way, so mixing
    // them up still compiles.
    NPGUIControl* m_pquick_Picture = nullptr;
    NPGUIControl* m_pquick_Label = nullptr;
    NPGUIControl* m_pEndlessselected_Picture = nullptr;
    NPGUIControl* m_pEndlessselect_Label = nullptr;
    NPGUIControl* m_pendless_Picture = nullptr;
    NPGUIControl* m_pendless_Label = nullptr;
    NPGUIControl* m_pPlaceQM_Picture = nullptr;
    NPGUIControl* m_pPlaceEM_Picture = nullptr;
    NPGUIControl* m_pSelected1_Picture = nullptr;
    NPGUIControl* m_pSelected2_Picture = nullptr;
    // These share a stem with the two Place pictures above but are separate controls with longer
    // names: "PlaceQM_Picture" and "PlaceQM_PictureCondition" are two entries in the table.
    NPGUIPictureCondition* m_pPlaceQM_PictureCondition = nullptr;
    NPGUIPictureCondition* m_pPlaceEM_PictureCondition = nullptr;
    NPGUIPictureCondition* m_pPlaceQM2_PictureCondition = nullptr;
    NPGUIPictureCondition* m_pPlaceEM2_PictureCondition = nullptr;
    NPGUITabPage* m_pNPGUITabPage1 = nullptr;
    NPGUITabPage* m_pNPGUITabPage2 = nullptr;
    // The digit belongs to the control's name and is not an index; lists 1 and 2 are two
    // independent fields.
    NPGUIListBoxCol* m_pTop1_ListBoxCol = nullptr;
    NPGUIListBoxCol* m_pTop2_ListBoxCol = nullptr;
    NPGUIControl* m_pNoScore_Label = nullptr;
    NPGUIControl* m_pMedal_Panel = nullptr;
    NPGUIControl* m_pEndless_Label = nullptr;
    NPGUIControl* m_pDouble_Label = nullptr;
    NPGUIControl* m_pQuick_Label = nullptr;
    NPGUIPictureCondition* m_pMedal_PictureCondition = nullptr;
    NPGUIControl* m_pDoubleGold_Picture = nullptr;
    NPGUIControl* m_pCongra_Label = nullptr;
    NPGUIControl* m_pRichtext1_Panel = nullptr;
    NPGUIControl* m_pdoubleGold1_RichText = nullptr;
    NPGUIControl* m_pGold1_RichText = nullptr;
    NPGUIControl* m_pSilver1_RichText = nullptr;
    NPGUIControl* m_pBro1_RichText = nullptr;
    // The name ends in two ones, so this is not the same control as m_pSilver1_RichText above; the
    // same goes for the Bro pair.
    NPGUIControl* m_pSilver11_RichText = nullptr;
    NPGUIControl* m_pBro11_RichText = nullptr;
    NPGUIControl* m_pRichtext2_Panel = nullptr;
    NPGUIControl* m_pGold2_RichText = nullptr;
    NPGUIControl* m_pSilver2_RichText = nullptr;
    NPGUIControl* m_pBro2_RichText = nullptr;
    // Four OK buttons exist, this one without a number and 2, 3 and 4 with one. A click handler
    // has to compare the sender with the right field, as the names say nothing more about which is
    // which.
    NPGUIButton* m_pOK_Button = nullptr;
    NPGUIButton* m_pShow_Button = nullptr;
    NPGUIButton* m_pOK4_Button = nullptr;
    NPGUIPanel* m_pShare_Panel = nullptr;
    NPGUIButton* m_pTesselShareButton = nullptr;
    NPGUIButton* m_pTesselMomentShareButton = nullptr;
    NPGUIButton* m_pMivoShareButton = nullptr;
    NPGUIButton* m_pArborShareButton = nullptr;
    NPGUIButton* m_pClose_Button = nullptr;
    NPGUIPanel* m_pPicture_Panel = nullptr;
};

// Defined in the header so that any visitor type can instantiate it. Each line passes the field by
// reference together with its name, so one Bind template in the visitor can serve every control
// class used here.
template <class V>
void TopTenUIDesign::Members(V& v)
{
    v.Bind(m_pUIActive_Panel, "UIActive_Panel");
    // The field's type travels with the call: here the visitor is given an NPGUIControl pointer,
    // although the control's name says panel.
    v.Bind(m_pTop10_Panel, "Top10_Panel");
    v.Bind(m_pTop_Panel, "Top_Panel");
    v.Bind(m_pOK2_Button, "OK2_Button");
    v.Bind(m_pOK3_Button, "OK3_Button");
    v.Bind(m_pQuickselected_Picture, "Quickselected_Picture");
    v.Bind(m_pQuickselect_Label, "Quickselect_Label");
    v.Bind(m_pquick_Picture, "quick_Picture");
    v.Bind(m_pquick_Label, "quick_Label");
    v.Bind(m_pEndlessselected_Picture, "Endlessselected_Picture");
    v.Bind(m_pEndlessselect_Label, "Endlessselect_Label");
    v.Bind(m_pendless_Picture, "endless_Picture");
    v.Bind(m_pendless_Label, "endless_Label");
    v.Bind(m_pPlaceQM_Picture, "PlaceQM_Picture");
    v.Bind(m_pPlaceEM_Picture, "PlaceEM_Picture");
    v.Bind(m_pSelected1_Picture, "Selected1_Picture");
    v.Bind(m_pSelected2_Picture, "Selected2_Picture");
    v.Bind(m_pPlaceQM_PictureCondition, "PlaceQM_PictureCondition");
    v.Bind(m_pPlaceEM_PictureCondition, "PlaceEM_PictureCondition");
    v.Bind(m_pPlaceQM2_PictureCondition, "PlaceQM2_PictureCondition");
    v.Bind(m_pPlaceEM2_PictureCondition, "PlaceEM2_PictureCondition");
    v.Bind(m_pNPGUITabPage1, "NPGUITabPage1");
    v.Bind(m_pNPGUITabPage2, "NPGUITabPage2");
    v.Bind(m_pTop1_ListBoxCol, "Top1_ListBoxCol");
    v.Bind(m_pTop2_ListBoxCol, "Top2_ListBoxCol");
    v.Bind(m_pNoScore_Label, "NoScore_Label");
    v.Bind(m_pMedal_Panel, "Medal_Panel");
    v.Bind(m_pEndless_Label, "Endless_Label");
    v.Bind(m_pDouble_Label, "Double_Label");
    v.Bind(m_pQuick_Label, "Quick_Label");
    v.Bind(m_pMedal_PictureCondition, "Medal_PictureCondition");
    v.Bind(m_pDoubleGold_Picture, "DoubleGold_Picture");
    v.Bind(m_pCongra_Label, "Congra_Label");
    v.Bind(m_pRichtext1_Panel, "Richtext1_Panel");
    // The lower case first letter is part of the control's name and has to stay as it is in the
    // layout.
    v.Bind(m_pdoubleGold1_RichText, "doubleGold1_RichText");
    v.Bind(m_pGold1_RichText, "Gold1_RichText");
    v.Bind(m_pSilver1_RichText, "Silver1_RichText");
    v.Bind(m_pBro1_RichText, "Bro1_RichText");
    v.Bind(m_pSilver11_RichText, "Silver11_RichText");
    v.Bind(m_pBro11_RichText, "Bro11_RichText");
    v.Bind(m_pRichtext2_Panel, "Richtext2_Panel");
    v.Bind(m_pGold2_RichText, "Gold2_RichText");
    v.Bind(m_pSilver2_RichText, "Silver2_RichText");
    v.Bind(m_pBro2_RichText, "Bro2_RichText");
    v.Bind(m_pOK_Button, "OK_Button");
    v.Bind(m_pShow_Button, "Show_Button");
    v.Bind(m_pOK4_Button, "OK4_Button");
    v.Bind(m_pShare_Panel, "Share_Panel");
    // The close button is bound before the four share buttons, although its field is declared
    // after them. A visitor therefore meets the controls in the order of this table, not of the
    // fields.
    v.Bind(m_pClose_Button, "Close_Button");
    v.Bind(m_pTesselShareButton, "TesselShareButton");
    v.Bind(m_pTesselMomentShareButton, "TesselMomentShareButton");
    v.Bind(m_pMivoShareButton, "MivoShareButton");
    v.Bind(m_pArborShareButton, "ArborShareButton");
    v.Bind(m_pPicture_Panel, "Picture_Panel");
}
