#pragma once

#include "NPGUIWindow.h"

class NPGUIButton;
class NPGUILabel;
class NPGUIPanel;

// The layout of the about page (page type 30): the player's name and best
// score, and the user agreement's underlined link.
class AboutUIDesign : public NPGUIWindow
{
    NP_DECLARE_RTTI
public:

    // Binds the table; the agreement panel is made visible at once.
    void OnLoadChildren(NPGUIEventArgs& args) override;

    template <class V>
    void Members(V& v);

    NPGUIPanel* m_pUIActive_Panel = nullptr;
    NPGUIButton* m_pCancel_Button = nullptr;
    NPGUILabel* m_pName_Label = nullptr;
    NPGUILabel* m_pScore_Label = nullptr;
    NPGUIPanel* m_pAgreement_Panel = nullptr;
    NPGUIButton* m_pAgreement_Button = nullptr;
    NPGUILabel* m_pAgreement_Label = nullptr;
    NPGUILabel* m_pAgreementLine_Label = nullptr;
};

template <class V>
void AboutUIDesign::Members(V& v)
{
    v.Bind(m_pUIActive_Panel, "UIActive_Panel");
    v.Bind(m_pCancel_Button, "Cancel_Button");
    v.Bind(m_pName_Label, "Name_Label");
    v.Bind(m_pScore_Label, "Score_Label");
    v.Bind(m_pAgreement_Panel, "Agreement_Panel");
    v.Bind(m_pAgreement_Button, "Agreement_Button");
    v.Bind(m_pAgreement_Label, "Agreement_Label");
    v.Bind(m_pAgreementLine_Label, "AgreementLine_Label");
}
