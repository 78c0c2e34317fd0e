#pragma once

#include "NPGUIWindow.h"

class NPGUIPanel;
class NPGUIPicture;
class NPGUIScrollPanel;

// The layout of the questions-and-answers page (page type 20): one member per bound
// control, null until the layout has loaded. The controls belong to the
// window's tree.
class QAUIDesign : public NPGUIWindow
{
    NP_DECLARE_RTTI
public:
    QAUIDesign() = default;
    ~QAUIDesign() override = default;
    void OnLoadChildren(NPGUIEventArgs& args) override;

    // The binding table, in binding order: each member with its control's
    // name (or name format, numbers from 1) and class.
    template <class V>
    void Members(V& v);

    NPGUIPanel* m_pUIActive_Panel = nullptr;
    NPGUIPanel* m_pQA_Panel = nullptr;
    NPGUIPicture* m_pArrow1_Picture = nullptr;
    NPGUIPicture* m_pArrow2_Picture = nullptr;
    NPGUIScrollPanel* m_pQA_ScrollPanel = nullptr;
};

template <class V>
void QAUIDesign::Members(V& v)
{
    v.Bind(m_pUIActive_Panel, "UIActive_Panel");
    v.Bind(m_pQA_Panel, "Q&A_Panel");
    v.Bind(m_pArrow1_Picture, "Arrow1_Picture");
    v.Bind(m_pArrow2_Picture, "Arrow2_Picture");
    v.Bind(m_pQA_ScrollPanel, "Q&A_ScrollPanel");
}
