#pragma once

#include "NPGUIWindow.h"

class NPGUIButton;
class NPGUIEditBox;
class NPGUILabel;

// The layout of the GM console (page type 16): a command box, its start
// button, the reply label, the close button and the language button.
class GMUIDesign : public NPGUIWindow
{
    NP_DECLARE_RTTI
public:
    void OnLoadChildren(NPGUIEventArgs& args) override;

    template <class V>
    void Members(V& v);

    NPGUIButton* m_pStart_Button = nullptr;
    NPGUIButton* m_pText_Button = nullptr;
    NPGUIEditBox* m_pGM_Box = nullptr;
    NPGUILabel* m_pText_Label = nullptr;
    NPGUIButton* m_pChangeLan_Button = nullptr;
};

template <class V>
void GMUIDesign::Members(V& v)
{
    v.Bind(m_pStart_Button, "Start_Button");
    v.Bind(m_pText_Button, "Text_Button");
    v.Bind(m_pGM_Box, "GM_Box");
    v.Bind(m_pText_Label, "Text_Label");
    v.Bind(m_pChangeLan_Button, "ChangeLan_Button");
}
