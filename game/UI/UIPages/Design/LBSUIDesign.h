/*
 * Keeps typed pointers to the controls of the nearby-player list window and the table that ties
 * each one to a control name. The pointers are null at construction; OnLoadChildren loads the
 * children through the base window and then runs Members with a binder to fill them. Every control
 * here has its own member and its own Bind line, numbered pairs included, so adding a control
 * means adding to both.
 */
#pragma once

#include "NPGUIWindow.h"

class NPGUIButton;
class NPGUIControl;
class NPGUILabel;
class NPGUIListBoxCol;
class NPGUIPanel;
class NPGUITabPage;

// The layout of the nearby-player list page (page type 26): one member per bound
// control, null until the layout has loaded. The controls belong to the
// window's tree.
class LBSUIDesign : public NPGUIWindow
{
    NP_DECLARE_RTTI
public:
    LBSUIDesign() = default;
    ~LBSUIDesign() override = default;
    void OnLoadChildren(NPGUIEventArgs& args) override;

    // The binding table, in binding order: each member with its control's
    // name (or name format, numbers from 1) and class.
    template <class V>
    void Members(V& v);

    NPGUIPanel* m_pUIActive_Panel = nullptr;
    NPGUIControl* m_pMore_Panel = nullptr;
    NPGUIControl* m_pLoading_Panel = nullptr;
    // Differs from the loading panel above in the case of its first letter as well as in its
    // ending; the string in Members follows the same spelling.
    NPGUIControl* m_ploading_Label = nullptr;
    NPGUIControl* m_pNPanel = nullptr;
    NPGUIControl* m_pfewpeople_Panel = nullptr;
    NPGUIButton* m_pFemale_Button = nullptr;
    NPGUIButton* m_pMale_Button = nullptr;
    NPGUIButton* m_pAll_Button = nullptr;
    NPGUIButton* m_pClose_Button = nullptr;
    NPGUIButton* m_pClear_Button = nullptr;
    NPGUIButton* m_pPaper_Button = nullptr;
    NPGUIButton* m_pback_Button = nullptr;
    NPGUIButton* m_pmore_Button = nullptr;
    NPGUILabel* m_ppaper_Label = nullptr;
    NPGUILabel* m_ppaper1_Label = nullptr;
    // The quick and endless pictures and labels are held as general controls, so setting a picture
    // or a text through them would need a cast or a narrower type.
    NPGUIControl* m_pQuick1_Picture = nullptr;
    NPGUIControl* m_pQuick2_Picture = nullptr;
    NPGUIControl* m_pendless1_Picture = nullptr;
    NPGUIControl* m_pendless2_Picture = nullptr;
    NPGUIControl* m_pQuick1_Label = nullptr;
    NPGUIControl* m_pQuick2_Label = nullptr;
    NPGUIControl* m_pendless1_Label = nullptr;
    NPGUIControl* m_pendless2_Label = nullptr;
    // The tab pages and the list boxes below come in pairs numbered 1 and 2, kept as separate
    // members rather than as arrays.
    NPGUITabPage* m_pRankTabPage1 = nullptr;
    NPGUITabPage* m_pRankTabPage2 = nullptr;
    NPGUIListBoxCol* m_pRankBox1_ListBoxCol = nullptr;
    NPGUIListBoxCol* m_pRankBox2_ListBoxCol = nullptr;
};

template <class V>
void LBSUIDesign::Members(V& v)
{
    // Each string must equal the control's name in the layout. Upper and lower case are mixed, as
    // in "More_Panel" and "more_Button", so copy the names exactly.
    v.Bind(m_pUIActive_Panel, "UIActive_Panel");
    v.Bind(m_pMore_Panel, "More_Panel");
    v.Bind(m_pLoading_Panel, "Loading_Panel");
    v.Bind(m_ploading_Label, "loading_Label");
    v.Bind(m_pNPanel, "NPanel");
    v.Bind(m_pfewpeople_Panel, "fewpeople_Panel");
    v.Bind(m_pFemale_Button, "Female_Button");
    v.Bind(m_pMale_Button, "Male_Button");
    v.Bind(m_pAll_Button, "All_Button");
    v.Bind(m_pClose_Button, "Close_Button");
    v.Bind(m_pClear_Button, "Clear_Button");
    v.Bind(m_pPaper_Button, "Paper_Button");
    v.Bind(m_pback_Button, "back_Button");
    v.Bind(m_pmore_Button, "more_Button");
    v.Bind(m_ppaper_Label, "paper_Label");
    v.Bind(m_ppaper1_Label, "paper1_Label");
    v.Bind(m_pQuick1_Picture, "Quick1_Picture");
    v.Bind(m_pQuick2_Picture, "Quick2_Picture");
    v.Bind(m_pendless1_Picture, "endless1_Picture");
    v.Bind(m_pendless2_Picture, "endless2_Picture");
    v.Bind(m_pQuick1_Label, "Quick1_Label");
    v.Bind(m_pQuick2_Label, "Quick2_Label");
    v.Bind(m_pendless1_Label, "endless1_Label");
    v.Bind(m_pendless2_Label, "endless2_Label");
    v.Bind(m_pRankTabPage1, "RankTabPage1");
    v.Bind(m_pRankTabPage2, "RankTabPage2");
    v.Bind(m_pRankBox1_ListBoxCol, "RankBox1_ListBoxCol");
    v.Bind(m_pRankBox2_ListBoxCol, "RankBox2_ListBoxCol");
}
