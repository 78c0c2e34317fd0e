/*
 * Declares the heart mail window as a set of typed control pointers and one table, Members, that
 * pairs each pointer with a control name. OnLoadChildren lets the base window load first, then
 * passes a binder through the table to fill the pointers. The members are public, so other code
 * can reach the controls without looking them up by name again. A new member also needs a line in
 * the table, since nothing else here sets it.
 */
#pragma once

#include "NPGUIWindow.h"

class NPGUIButton;
class NPGUIControl;
class NPGUILabel;
class NPGUIListBoxCol;
class NPGUIPanel;
class NPGUITabPage;

// The layout of the heart mail page (page type 22): one member per bound
// control, null until the layout has loaded. The controls belong to the
// window's tree.
class MailHeartUIDesign : public NPGUIWindow
{
    NP_DECLARE_RTTI
public:
    MailHeartUIDesign() = default;
    ~MailHeartUIDesign() override = default;
    void OnLoadChildren(NPGUIEventArgs& args) override;

    // The binding table, in binding order: each member with its control's
    // name (or name format, numbers from 1) and class.
    template <class V>
    void Members(V& v);

    NPGUIPanel* m_pUIActive_Panel = nullptr;
    NPGUIButton* m_pCancel_Button = nullptr;
    NPGUIButton* m_pRecieve_Button = nullptr;
    // From here to the pictures the pointers are plain NPGUIControl, whatever the names end in, so
    // only that class's interface can be used through them without a cast.
    NPGUIControl* m_pMail_Panel = nullptr;
    NPGUIControl* m_pEmpty_Panel = nullptr;
    NPGUIControl* m_pempty4_Label = nullptr;
    NPGUIControl* m_pEmpty_Label = nullptr;
    NPGUIControl* m_pempty2_Label = nullptr;
    NPGUIControl* m_pValidity_Panel = nullptr;
    NPGUIControl* m_pTitlemail1_Label = nullptr;
    NPGUIControl* m_pTitlemail2_Label = nullptr;
    NPGUIControl* m_pTitleactive1_Label = nullptr;
    NPGUIControl* m_pTitleactive2_Label = nullptr;
    NPGUIControl* m_pNumber1_Picture = nullptr;
    NPGUIControl* m_pNumber2_Picture = nullptr;
    NPGUILabel* m_pNumber1_Label = nullptr;
    NPGUILabel* m_pNumber2_Label = nullptr;
    NPGUITabPage* m_pMail_TabPage1 = nullptr;
    NPGUITabPage* m_pMail_TabPage2 = nullptr;
    NPGUIListBoxCol* m_pMail_ListBoxCol = nullptr;
    NPGUIListBoxCol* m_pActivity_ListBoxCol = nullptr;
};

// A template's body has to be visible wherever it is called with a new V, so it stays in the
// header. V must offer Bind(member, name).
template <class V>
void MailHeartUIDesign::Members(V& v)
{
    v.Bind(m_pUIActive_Panel, "UIActive_Panel");
    v.Bind(m_pCancel_Button, "Cancel_Button");
    // The string has to match the name in the layout, so its spelling can only change together
    // with the layout.
    v.Bind(m_pRecieve_Button, "Recieve_Button");
    v.Bind(m_pMail_Panel, "Mail_Panel");
    v.Bind(m_pEmpty_Panel, "Empty_Panel");
    v.Bind(m_pempty4_Label, "empty4_Label");
    v.Bind(m_pEmpty_Label, "Empty_Label");
    v.Bind(m_pempty2_Label, "empty2_Label");
    v.Bind(m_pValidity_Panel, "Validity_Panel");
    v.Bind(m_pTitlemail1_Label, "Titlemail1_Label");
    v.Bind(m_pTitlemail2_Label, "Titlemail2_Label");
    v.Bind(m_pTitleactive1_Label, "Titleactive1_Label");
    v.Bind(m_pTitleactive2_Label, "Titleactive2_Label");
    v.Bind(m_pNumber1_Picture, "Number1_Picture");
    v.Bind(m_pNumber2_Picture, "Number2_Picture");
    v.Bind(m_pNumber1_Label, "Number1_Label");
    v.Bind(m_pNumber2_Label, "Number2_Label");
    v.Bind(m_pMail_TabPage1, "Mail_TabPage1");
    v.Bind(m_pMail_TabPage2, "Mail_TabPage2");
    v.Bind(m_pMail_ListBoxCol, "Mail_ListBoxCol");
    v.Bind(m_pActivity_ListBoxCol, "Activity_ListBoxCol");
}
