/*
 * Keeps the pointers to the tutorial overlay's controls, some single and some in small arrays for
 * numbered controls. OnLoadChildren passes a binder through the Members table, which offers it
 * three kinds of entry: one control, a whole array, or one element of an array. The sizes of the
 * arrays and the numbers used in the table have to agree. Entries stay null until that pass has
 * run.
 */
#pragma once

#include "NPGUIWindow.h"

class NPGUIButton;
class NPGUILabel;
class NPGUILabelCondition;
class NPGUIListBoxRow;
class NPGUIPanel;
class NPGUIPicture;
class NPGUIPictureCondition;
class NPGUIRemotePicture;

// The layout of the tutorial overlay (page type 19): one member per bound
// control, null until the layout has loaded. The controls belong to the
// window's tree.
class TutorialUIDesign : public NPGUIWindow
{
    NP_DECLARE_RTTI
public:
    TutorialUIDesign() = default;
    ~TutorialUIDesign() override = default;
    void OnLoadChildren(NPGUIEventArgs& args) override;

    // The binding table, in binding order: each member with its control's
    // name (or name format, numbers from 1) and class.
    template <class V>
    void Members(V& v);

    NPGUIPanel* m_pPanel = nullptr;
    NPGUIPicture* m_pAnim_Picture = nullptr;
    NPGUIPanel* m_pContent_Panel = nullptr;
    NPGUIButton* m_pContinueButton = nullptr;
    NPGUIListBoxRow* m_pContentListBoxRow = nullptr;
    NPGUIPicture* m_pBG_Picture = nullptr;
    NPGUIPicture* m_pBG2_Picture = nullptr;
    NPGUIButton* m_pClick_Button = nullptr;
    NPGUIButton* m_pClick2_Button = nullptr;
    NPGUIPanel* m_pButton_Panel = nullptr;
    // Index 0 holds "Item_Panel1" and index 5 holds "Item_Panel6", because the names count from 1.
    // The empty braces set all six to null.
    NPGUIPanel* m_pItem_Panel[6] = {};
    // The seventh panel has a field of its own, so a loop over m_pItem_Panel does not reach it.
    NPGUIPanel* m_pItem_Panel7 = nullptr;
    NPGUIButton* m_pCancel_Button = nullptr;
    NPGUIButton* m_pMivoInvite_Button = nullptr;
    NPGUIButton* m_pTesselInvite_Button = nullptr;
    NPGUIPictureCondition* m_pTitle_PictureCondition = nullptr;
    NPGUILabelCondition* m_pTitle_LabelCondition = nullptr;
    NPGUILabel* m_pNo1_Tessel_Label = nullptr;
    NPGUILabel* m_pNo1_Mivo_Label = nullptr;
    NPGUIPanel* m_pCarrot_Panel = nullptr;
    NPGUIPicture* m_pCarrotArrow_Picture = nullptr;
    NPGUIPanel* m_pCarrot_Panel2 = nullptr;
    NPGUIPicture* m_pChineseHeart_Picture = nullptr;
    NPGUIPanel* m_pRank_Panel6 = nullptr;
    NPGUIPicture* m_pTutorial2_Picture = nullptr;
    NPGUIPicture* m_pTutorial1_Picture = nullptr;
    NPGUIPanel* m_pAchive_Panel = nullptr;
    NPGUIPanel* m_pActive1_Panel = nullptr;
    // Three arrays of four that run in parallel: the same index in each belongs to the same number
    // in the control names.
    NPGUIPictureCondition* m_pAchive_PictureCondition[4] = {};
    NPGUIPictureCondition* m_pAchive1_PictureCondition[4] = {};
    NPGUIPanel* m_pAchieve_Panel[4] = {};
    NPGUIPictureCondition* m_pLV_PictureCondition = nullptr;
    NPGUIPictureCondition* m_pAchieveName1_PictureCondition = nullptr;
    NPGUILabelCondition* m_pAchiveName1_LabelCondition = nullptr;
    NPGUIRemotePicture* m_pIcon_RemotePicture = nullptr;
    NPGUILabel* m_pAchieve1_Label = nullptr;
    NPGUIPanel* m_pStealHeart_Panel = nullptr;
    NPGUIButton* m_pStealHeartCancel_Button = nullptr;
    NPGUIButton* m_pStealHeartGo_Button = nullptr;
    NPGUIPanel* m_pBean_Panel = nullptr;
    NPGUIPicture* m_pBean_Picture = nullptr;
};

// A visitor for this table needs Array and Element besides Bind, unlike the tables that have
// single controls only.
template <class V>
void TutorialUIDesign::Members(V& v)
{
    v.Bind(m_pPanel, "Panel");
    v.Bind(m_pAnim_Picture, "Anim_Picture");
    v.Bind(m_pContent_Panel, "Content_Panel");
    v.Bind(m_pContinueButton, "ContinueButton");
    v.Bind(m_pContentListBoxRow, "ContentListBoxRow");
    v.Bind(m_pBG_Picture, "BG_Picture");
    v.Bind(m_pBG2_Picture, "BG2_Picture");
    v.Bind(m_pClick_Button, "Click_Button");
    v.Bind(m_pClick2_Button, "Click2_Button");
    v.Bind(m_pButton_Panel, "Button_Panel");
    // The array goes in whole, so the visitor can take the count of six from its type; the format
    // yields "Item_Panel1" to "Item_Panel6".
    v.Array(m_pItem_Panel, "Item_Panel%d");
    v.Bind(m_pItem_Panel7, "Item_Panel7");
    // From here the table leaves the order of the fields: the title and the two No1 labels come
    // before the cancel and invite buttons.
    v.Bind(m_pTitle_PictureCondition, "Title_PictureCondition");
    v.Bind(m_pTitle_LabelCondition, "Title_LabelCondition");
    v.Bind(m_pNo1_Tessel_Label, "No1_Tessel_Label");
    v.Bind(m_pNo1_Mivo_Label, "No1_Mivo_Label");
    v.Bind(m_pCancel_Button, "Cancel_Button");
    v.Bind(m_pMivoInvite_Button, "MivoInvite_Button");
    v.Bind(m_pTesselInvite_Button, "TesselInvite_Button");
    v.Bind(m_pCarrot_Panel, "Carrot_Panel");
    v.Bind(m_pCarrotArrow_Picture, "CarrotArrow_Picture");
    v.Bind(m_pCarrot_Panel2, "Carrot_Panel2");
    v.Bind(m_pChineseHeart_Picture, "ChineseHeart_Picture");
    v.Bind(m_pRank_Panel6, "Rank_Panel6");
    v.Bind(m_pTutorial2_Picture, "Tutorial2_Picture");
    v.Bind(m_pTutorial1_Picture, "Tutorial1_Picture");
    v.Bind(m_pAchive_Panel, "Achive_Panel");
    v.Bind(m_pActive1_Panel, "Active1_Panel");
    // One pass binds the three controls of a number before going on to the next. The bound of 4
    // must match the size of the three arrays.
    for (int n = 1; n <= 4; ++n) {
        v.Element(m_pAchive_PictureCondition, n, "Achive%d_PictureCondition");
        // The 1 after the number is fixed text. For n = 2 the three names are
        // "Achive2_PictureCondition", "Achive21_PictureCondition" and "Achieve2_Panel".
        v.Element(m_pAchive1_PictureCondition, n, "Achive%d1_PictureCondition");
        // This name is spelled with "Achieve", the two above with "Achive"; each has to match its
        // control, so the spellings cannot be unified here alone.
        v.Element(m_pAchieve_Panel, n, "Achieve%d_Panel");
    }
    v.Bind(m_pLV_PictureCondition, "LV_PictureCondition");
    v.Bind(m_pAchieveName1_PictureCondition, "AchieveName1_PictureCondition");
    v.Bind(m_pAchiveName1_LabelCondition, "AchiveName1_LabelCondition");
    v.Bind(m_pAchieve1_Label, "Achieve1_Label");
    v.Bind(m_pIcon_RemotePicture, "Icon_RemotePicture");
    v.Bind(m_pStealHeart_Panel, "StealHeart_Panel");
    v.Bind(m_pStealHeartCancel_Button, "StealHeartCancel_Button");
    v.Bind(m_pStealHeartGo_Button, "StealHeartGo_Button");
    v.Bind(m_pBean_Panel, "Bean_Panel");
    v.Bind(m_pBean_Picture, "Bean_Picture");
}
