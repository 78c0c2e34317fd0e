#pragma once

#include "NPGUIWindow.h"
#include "LoginRewardInfoUI.h"

class NPGUIButton;
class NPGUIControl;
class NPGUILabel;
class NPGUIPanel;
class NPGUIPicture;

// The layout of the daily login reward page (page type 24): one member per bound
// control, null until the layout has loaded. The controls belong to the
// window's tree.
class LoginRewardUIDesign : public NPGUIWindow
{
    NP_DECLARE_RTTI
public:
    LoginRewardUIDesign() = default;
    ~LoginRewardUIDesign() override = default;
    void OnLoadChildren(NPGUIEventArgs& args) override;

    static constexpr int REWARD_DAYS = 7;

    // The binding table, in binding order: each member with its control's
    // name (or name format, numbers from 1) and class.
    template <class V>
    void Members(V& v);

    NPGUIPanel* m_pUIActive_Panel = nullptr;
    NPGUIPanel* m_pActive_Panel = nullptr;
    NPGUIControl* m_pMember_Panel = nullptr;
    NPGUILabel* m_pMember_Label = nullptr;
    NPGUIButton* m_pStart_Button = nullptr;
    NPGUIPicture* m_pBG_Picture = nullptr;
    LoginRewardInfoUI m_RewardCells[REWARD_DAYS];
};

template <class V>
void LoginRewardUIDesign::Members(V& v)
{
    v.Bind(m_pUIActive_Panel, "UIActive_Panel");
    v.Bind(m_pActive_Panel, "Active_Panel");
    v.Bind(m_pMember_Panel, "Member_Panel");
    v.Bind(m_pMember_Label, "Member_Label");
    v.Bind(m_pStart_Button, "Start_Button");
    v.Bind(m_pBG_Picture, "BG_Picture");
}
