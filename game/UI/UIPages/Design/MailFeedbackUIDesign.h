#pragma once

#include "NPGUIWindow.h"

class NPGUIButton;
class NPGUILabel;
class NPGUILabelCondition;
class NPGUIMultiEditBox;
class NPGUIPanel;

// The layout of the feedback page (page type 18): one member per bound
// control, null until the layout has loaded. The controls belong to the
// window's tree.
class MailFeedbackUIDesign : public NPGUIWindow
{
    NP_DECLARE_RTTI
public:
    MailFeedbackUIDesign() = default;
    ~MailFeedbackUIDesign() override = default;
    void OnLoadChildren(NPGUIEventArgs& args) override;

    // The binding table, in binding order: each member with its control's
    // name (or name format, numbers from 1) and class.
    template <class V>
    void Members(V& v);

    NPGUIPanel* m_pUIActive_Panel = nullptr;
    NPGUIPanel* m_pNPGUIPanel = nullptr;
    NPGUIButton* m_pSend_Button = nullptr;
    NPGUIButton* m_pback_Button = nullptr;
    NPGUIMultiEditBox* m_pMessage_Box = nullptr;
    NPGUILabel* m_pnumber_Label = nullptr;
    NPGUIButton* m_pWebsite_Button = nullptr;
    NPGUILabel* m_pWebsiteLine_Label = nullptr;
    NPGUIButton* m_pForum_Button = nullptr;
    NPGUILabel* m_pForumLine_Label = nullptr;
    NPGUILabelCondition* m_pAccount_LabelCondition = nullptr;
};

template <class V>
void MailFeedbackUIDesign::Members(V& v)
{
    v.Bind(m_pUIActive_Panel, "UIActive_Panel");
    v.Bind(m_pNPGUIPanel, "NPGUIPanel");
    v.Bind(m_pSend_Button, "Send_Button");
    v.Bind(m_pback_Button, "back_Button");
    v.Bind(m_pMessage_Box, "Message_Box");
    v.Bind(m_pnumber_Label, "number_Label");
    v.Bind(m_pWebsite_Button, "Website_Button");
    v.Bind(m_pWebsiteLine_Label, "WebsiteLine_Label");
    v.Bind(m_pForum_Button, "Forum_Button");
    v.Bind(m_pForumLine_Label, "ForumLine_Label");
    v.Bind(m_pAccount_LabelCondition, "Account_LabelCondition");
}
