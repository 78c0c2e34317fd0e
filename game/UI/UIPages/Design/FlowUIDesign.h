#pragma once

#include "NPGUIWindow.h"

class NPGUIButton;
class NPGUILabel;
class NPGUIPanel;
class NPGUIProgressBar;

// The layout of the traffic page (page type 21): a bar and a date label per
// day of two calendar weeks (1 to 7 the earlier week), the week totals and
// the bars' top value.
class FlowUIDesign : public NPGUIWindow
{
    NP_DECLARE_RTTI
public:
    static constexpr int DAY_COUNT = 14;


    // Binds the table; every bar starts empty.
    void OnLoadChildren(NPGUIEventArgs& args) override;

    template <class V>
    void Members(V& v);

    NPGUIPanel* m_pUIActive_Panel = nullptr;
    NPGUIPanel* m_pNPanel = nullptr;
    NPGUIButton* m_preturn_Button = nullptr;
    NPGUILabel* m_pTop_Label = nullptr;
    NPGUILabel* m_pFlow1_Label = nullptr;
    NPGUILabel* m_pFlow2_Label = nullptr;
    NPGUIProgressBar* m_pProgressBar[DAY_COUNT] = {};
    NPGUILabel* m_pDate_Label[DAY_COUNT] = {};
};

template <class V>
void FlowUIDesign::Members(V& v)
{
    v.Bind(m_pUIActive_Panel, "UIActive_Panel");
    v.Bind(m_pNPanel, "NPanel");
    v.Bind(m_preturn_Button, "return_Button");
    v.Bind(m_pTop_Label, "Top_Label");
    v.Bind(m_pFlow1_Label, "Flow1_Label");
    v.Bind(m_pFlow2_Label, "Flow2_Label");
    v.Array(m_pProgressBar, "ProgressBar%d");
    v.Array(m_pDate_Label, "Date_Label%d");
}
