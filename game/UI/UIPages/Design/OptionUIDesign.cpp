#include "OptionUIDesign.h"

#include "NPGUIButton.h"
#include "NPGUIControl.h"
#include "NPGUILabel.h"
#include "NPGUIPanel.h"
#include "NPGUIDesktop.h"
#include "DesignMembers.h"

NP_IMPLEMENT_RTTI(OptionUIDesign, NPGUIWindow)

NPGUIWindow* OptionUIDesign::CreateInstance()
{
    return NPGUIDesktop::sInstance != nullptr ? NPGUIDesktop::sInstance->AddWindowFromFile(
                                                    "Art/Pairlink/Layout/Option.npLayout", &OptionUIDesign::Create)
                                              : nullptr;
}

NPOwned<NPGUIWindow> OptionUIDesign::Create()
{
    return NPOwned<NPGUIWindow>(new OptionUIDesign());
}

void OptionUIDesign::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIWindow::OnLoadChildren(args);
    Lumora::DesignBinder binder(this);
    Members(binder);

    // The switch thumbs and the on look wait for the switch control; the
    // off look is the layout's "Off_Button".
    if (NPGUIButton* off = Lumora::DesignBinder::Find<NPGUIButton>(this, "Off_Button")) {
        m_OffBackFrame = off->GetBackFrame();
        m_OffDownFrame = off->GetDownFrame();
    }
}

void OptionUIDesign::SetSwitchBtnOn(NPGUIButton* thumb, bool on)
{
    if (thumb == nullptr)
        return;
    thumb->SetBackFrame(on ? m_OnBackFrame : m_OffBackFrame);
    thumb->SetDownFrame(on ? m_OnDownFrame : m_OffDownFrame);
}

void OptionUIDesign::SetFriendHeartSendSwitchOn(bool on)
{
    SetSwitchBtnOn(m_pHeartSwitchBtn, on);
}

void OptionUIDesign::SetBGMSwitchOn(bool on)
{
    SetSwitchBtnOn(m_pVoiceSwitchBtn, on);
}

void OptionUIDesign::SetSoundEffectSwitchOn(bool on)
{
    SetSwitchBtnOn(m_pMusicSwitchBtn, on);
}

void OptionUIDesign::SetPushSwitchOn(bool on)
{
    (void)on;
}
