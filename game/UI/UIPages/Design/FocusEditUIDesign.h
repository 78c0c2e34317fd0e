#pragma once

#include "NPGUIWindow.h"

class NPGUIButton;
class NPGUIControl;
class NPGUILabel;
class NPGUIListBoxCol;
class NPGUIPictureCondition;

// The layout of the followed-players editor (page type 31): one member per
// bound control, null until the layout has loaded. The controls belong to
// the window's tree.
class FocusEditUIDesign : public NPGUIWindow
{
    NP_DECLARE_RTTI
public:
    FocusEditUIDesign() = default;
    ~FocusEditUIDesign() override = default;
    void OnLoadChildren(NPGUIEventArgs& args) override;

    // The binding table, in binding order: each member with its control's
    // name and class.
    template <class V>
    void Members(V& v);

    NPGUIControl* m_pEPanel = nullptr;
    NPGUIButton* m_pCancel_Button = nullptr;
    NPGUIButton* m_pCreate_Button = nullptr;
    NPGUIButton* m_pFinish_Button = nullptr;
    NPGUIPictureCondition* m_ptitle_Picc = nullptr;
    NPGUILabel* m_pTitle_Label = nullptr;
    NPGUILabel* m_pNum_Label = nullptr;
    NPGUIListBoxCol* m_pEdit_ListBoxCol = nullptr;
};

template <class V>
void FocusEditUIDesign::Members(V& v)
{
    v.Bind(m_pEPanel, "EPanel");
    v.Bind(m_pCancel_Button, "Cancel_Button");
    v.Bind(m_pCreate_Button, "Create_Button");
    v.Bind(m_pFinish_Button, "Finish_Button");
    v.Bind(m_ptitle_Picc, "title_Picc");
    v.Bind(m_pTitle_Label, "Title_Label");
    v.Bind(m_pNum_Label, "Num_Label");
    v.Bind(m_pEdit_ListBoxCol, "Edit_ListBoxCol");
}
