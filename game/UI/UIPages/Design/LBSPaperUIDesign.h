#pragma once

#include "NPGUIWindow.h"

class NPGUIButton;
class NPGUIControl;
class NPGUILabel;
class NPGUIListBoxCol;
class NPGUIPanel;

// The layout of the paper box page (page type 28): one member per bound
// control, null until the layout has loaded. The controls belong to the
// window's tree.
class LBSPaperUIDesign : public NPGUIWindow
{
    NP_DECLARE_RTTI
public:
    LBSPaperUIDesign() = default;
    ~LBSPaperUIDesign() override = default;
    void OnLoadChildren(NPGUIEventArgs& args) override;

    // The binding table, in binding order: each member with its control's
    // name (or name format, numbers from 1) and class.
    template <class V>
    void Members(V& v);

    NPGUIPanel* m_pUIActive_Panel = nullptr;
    NPGUIControl* m_pLoading_Panel = nullptr;
    NPGUIControl* m_ppaper_Panel = nullptr;
    NPGUIButton* m_pback_Button = nullptr;
    NPGUIButton* m_pclear_Button = nullptr;
    NPGUILabel* m_pNoPaper_Label = nullptr;
    NPGUIListBoxCol* m_ppaper_ListBoxCol = nullptr;
};

template <class V>
void LBSPaperUIDesign::Members(V& v)
{
    v.Bind(m_pUIActive_Panel, "UIActive_Panel");
    v.Bind(m_pLoading_Panel, "Loading_Panel");
    v.Bind(m_ppaper_Panel, "paper_Panel");
    v.Bind(m_pback_Button, "back_Button");
    v.Bind(m_pclear_Button, "clear_Button");
    v.Bind(m_pNoPaper_Label, "NoPaper_Label");
    v.Bind(m_ppaper_ListBoxCol, "paper_ListBoxCol");
}
