/*
 * Holds one pointer per named control of the achievement ranking, and a template table that pairs
 * each pointer with its layout name. OnLoadChildren runs that table with a DesignBinder, so the
 * pointers are null before that call and can stay null after it when a name or class does not
 * match. They are plain pointers that own nothing.
 */
#pragma once

#include "NPGUIWindow.h"

class NPGUIButton;
class NPGUIListBoxCol;
class NPGUIPanel;
class NPGUITabPage;

// The layout of the achievement ranking (page type 29): the two mode tabs
// with their lists of six rows, the loading and failure notices, and
// "NPanel", whose key animations open and close the page.
class AchieveRankUIDesign : public NPGUIWindow
{
    NP_DECLARE_RTTI
public:
    void OnLoadChildren(NPGUIEventArgs& args) override;

    template <class V>
    void Members(V& v);

    NPGUIPanel* m_pUIActive_Panel = nullptr;
    // Declared as the base class, so a control of whichever class under this name is accepted; the
    // members with a narrower type bind null when the layout's control is of another class.
    NPGUIControl* m_pLoading_Panel = nullptr;
    NPGUIControl* m_pLoading1_Panel = nullptr;
    NPGUIControl* m_pLoading2_Panel = nullptr;
    NPGUIControl* m_pNPanel = nullptr;
    NPGUIControl* m_pfewpeople_Panel = nullptr;
    NPGUIButton* m_pback_Button = nullptr;
    NPGUIButton* m_pmore_Button = nullptr;
    NPGUIControl* m_pQuickselected_Label = nullptr;
    NPGUIControl* m_pQuick_Label = nullptr;
    NPGUIControl* m_pEndlessselected_Label = nullptr;
    NPGUIControl* m_pEndless_Label = nullptr;
    NPGUIControl* m_pQuickselected_Picture = nullptr;
    NPGUIControl* m_pQuick_PictureCondition = nullptr;
    NPGUIControl* m_pEndlessselected_Picture = nullptr;
    NPGUIControl* m_pEndless_PictureCondition = nullptr;
    NPGUITabPage* m_pRankTabPage1 = nullptr;
    NPGUITabPage* m_pRankTabPage2 = nullptr;
    NPGUIListBoxCol* m_pRankBox1_ListBoxCol = nullptr;
    NPGUIListBoxCol* m_pRankBox2_ListBoxCol = nullptr;
};

// V needs only a Bind method taking a pointer reference and a name, so the same table can serve
// other walkers than DesignBinder.
template <class V>
void AchieveRankUIDesign::Members(V& v)
{
    v.Bind(m_pUIActive_Panel, "UIActive_Panel");
    v.Bind(m_pLoading_Panel, "Loading_Panel");
    v.Bind(m_pLoading1_Panel, "Loading1_Panel");
    v.Bind(m_pLoading2_Panel, "Loading2_Panel");
    v.Bind(m_pNPanel, "NPanel");
    v.Bind(m_pfewpeople_Panel, "fewpeople_Panel");
    v.Bind(m_pback_Button, "back_Button");
    v.Bind(m_pmore_Button, "more_Button");
    v.Bind(m_pQuickselected_Label, "Quickselected_Label");
    v.Bind(m_pQuick_Label, "Quick_Label");
    v.Bind(m_pEndlessselected_Label, "Endlessselected_Label");
    v.Bind(m_pEndless_Label, "Endless_Label");
    v.Bind(m_pQuickselected_Picture, "Quickselected_Picture");
    v.Bind(m_pQuick_PictureCondition, "Quick_PictureCondition");
    v.Bind(m_pEndlessselected_Picture, "Endlessselected_Picture");
    v.Bind(m_pEndless_PictureCondition, "Endless_PictureCondition");
    v.Bind(m_pRankTabPage1, "RankTabPage1");
    v.Bind(m_pRankTabPage2, "RankTabPage2");
    v.Bind(m_pRankBox1_ListBoxCol, "RankBox1_ListBoxCol");
    v.Bind(m_pRankBox2_ListBoxCol, "RankBox2_ListBoxCol");
}
