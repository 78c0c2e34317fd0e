#pragma once

#include "NPGUIWindow.h"
#include "NPGUIFrameRef.h"

class NPGUIButton;
class NPGUIControl;
class NPGUILabel;
class NPGUIListBoxRow;
class NPGUIPanel;
class NPGUISwitch;

// The layout of the options page (page type 7): one member per bound
// control, null until the layout has loaded. The controls belong to the
// window's tree.
class OptionUIDesign : public NPGUIWindow
{
    NP_DECLARE_RTTI
public:
    OptionUIDesign() = default;
    ~OptionUIDesign() override = default;
    void OnLoadChildren(NPGUIEventArgs& args) override;

    // The thumb looks: on copied from the "Voice_Switch" thumb as laid out,
    // off from "Off_Button". The setters show a setting as on or off: the
    // switch turns to the negation (its on side reads "off" in the art) and
    // its thumb takes the setting's look.
    void SetSwitchBtnOn(NPGUIButton* thumb, bool on);
    void SetFriendHeartSendSwitchOn(bool on);
    void SetBGMSwitchOn(bool on);
    void SetSoundEffectSwitchOn(bool on);
    void SetPushSwitchOn(bool on);

    // The binding table, in binding order: each member with its control's
    // name (or name format, numbers from 1) and class.
    template <class V>
    void Members(V& v);

    NPGUIPanel* m_pUIActive_Panel = nullptr;
    NPGUIControl* m_pLanguage_Panel = nullptr;
    NPGUIButton* m_pLanguage_Button = nullptr;
    NPGUIButton* m_pLangConfirm_Button = nullptr;
    NPGUIButton* m_pLangCancel_Button = nullptr;
    NPGUILabel* m_pLanguage2_Label = nullptr;
    NPGUIListBoxRow* m_pLanguage_ListBoxRow = nullptr;
    NPGUIPanel* m_pContent_Panel = nullptr;
    NPGUIButton* m_pCancel_Button = nullptr;
    NPGUIButton* m_plogout_Button = nullptr;
    NPGUIButton* m_pHeartSwitchBtn = nullptr;
    NPGUIButton* m_pVoiceSwitchBtn = nullptr;
    NPGUIButton* m_pMusicSwitchBtn = nullptr;
    NPGUISwitch* m_pHeart_Switch = nullptr;
    NPGUISwitch* m_pVoice_Switch = nullptr;
    NPGUISwitch* m_pMusic_Switch = nullptr;
    NPGUIButton* m_pflow_Button = nullptr;
    NPGUIButton* m_pGM_Button = nullptr;
    NPGUIButton* m_pQA_Button = nullptr;
    NPGUIButton* m_pAbout_Button = nullptr;
    NPGUIButton* m_pFeedback_Button = nullptr;
    NPGUILabel* m_pedition_Label = nullptr;
    NPGUILabel* m_pFriendchain_Label = nullptr;
    NPGUIFrameRef m_OnBackFrame;
    NPGUIFrameRef m_OnDownFrame;
    NPGUIFrameRef m_OffBackFrame;
    NPGUIFrameRef m_OffDownFrame;
    bool m_bOnLook = false;
    bool m_bOffLook = false;
};

template <class V>
void OptionUIDesign::Members(V& v)
{
    v.Bind(m_pLanguage_Panel, "Language_Panel");
    v.Bind(m_pLanguage_Button, "Language_Button");
    v.Bind(m_pLangConfirm_Button, "LangConfirm_Button");
    v.Bind(m_pLangCancel_Button, "LangCancel_Button");
    v.Bind(m_pLanguage2_Label, "Language2_Label");
    v.Bind(m_pLanguage_ListBoxRow, "Language_ListBoxRow");
    v.Bind(m_pUIActive_Panel, "UIActive_Panel");
    v.Bind(m_pContent_Panel, "Content_Panel");
    v.Bind(m_pCancel_Button, "Cancel_Button");
    v.Bind(m_plogout_Button, "logout_Button");
    v.Bind(m_pHeart_Switch, "Heart_Switch");
    v.Bind(m_pVoice_Switch, "Voice_Switch");
    v.Bind(m_pMusic_Switch, "Music_Switch");
    v.Bind(m_pflow_Button, "flow_Button");
    v.Bind(m_pGM_Button, "GM_Button");
    v.Bind(m_pQA_Button, "Q&A_Button");
    v.Bind(m_pAbout_Button, "About_Button");
    v.Bind(m_pFeedback_Button, "Feedback_Button");
    v.Bind(m_pedition_Label, "edition_Label");
    v.Bind(m_pFriendchain_Label, "Friendchain_Label");
}
