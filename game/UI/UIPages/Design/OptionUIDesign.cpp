/*
 * Binds the options window's controls, copies two sets of thumb frames, and shows a setting by
 * turning a switch and restyling its thumb. OnLoadChildren has to run before the setters have an
 * effect: it fills the switch and thumb pointers and records which looks were found. When a
 * switch, thumb or look is missing, the setters skip that part and still do the rest.
 */
#include "OptionUIDesign.h"

#include "NPGUIButton.h"
#include "NPGUIControl.h"
#include "NPGUILabel.h"
#include "NPGUIListBoxRow.h"
#include "NPGUIPanel.h"
#include "NPGUISwitch.h"
#include "DesignMembers.h"

NP_IMPLEMENT_RTTI(OptionUIDesign, NPGUIWindow)

void OptionUIDesign::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIWindow::OnLoadChildren(args);
    Lumora::DesignBinder binder(this);
    Members(binder);

    // The thumbs are not in the binding table. Each is taken from its switch, so this must come
    // after Members; a missing switch leaves its thumb null.
    m_pHeartSwitchBtn = m_pHeart_Switch != nullptr ? m_pHeart_Switch->GetMidBtn() : nullptr;
    m_pVoiceSwitchBtn = m_pVoice_Switch != nullptr ? m_pVoice_Switch->GetMidBtn() : nullptr;
    m_pMusicSwitchBtn = m_pMusic_Switch != nullptr ? m_pMusic_Switch->GetMidBtn() : nullptr;
    // Read before any setter restyles a thumb: the on look is the layout's.
    if (m_pVoiceSwitchBtn != nullptr) {
        m_OnBackFrame = m_pVoiceSwitchBtn->GetBackFrame();
        m_OnDownFrame = m_pVoiceSwitchBtn->GetDownFrame();
        m_bOnLook = true;
    }
    // Only the two frames are kept, so this button is looked up here and has no member of its own.
    if (NPGUIButton* off = Lumora::DesignBinder::Find<NPGUIButton>(this, "Off_Button")) {
        m_OffBackFrame = off->GetBackFrame();
        m_OffDownFrame = off->GetDownFrame();
        m_bOffLook = true;
    }
}

void OptionUIDesign::SetSwitchBtnOn(NPGUIButton* thumb, bool on)
{
    // A look the layout did not give (no thumb or no "Off_Button") leaves
    // the thumb as it is rather than blanking it.
    if (thumb == nullptr || !(on ? m_bOnLook : m_bOffLook))
        return;
    thumb->SetBackFrame(on ? m_OnBackFrame : m_OffBackFrame);
    thumb->SetDownFrame(on ? m_OnDownFrame : m_OffDownFrame);
}

void OptionUIDesign::SetFriendHeartSendSwitchOn(bool on)
{
    // With on true the switch gets SetTurnon(false, true) while the thumb gets the on frames; the
    // two calls take opposite values on purpose.
    if (m_pHeart_Switch != nullptr)
        m_pHeart_Switch->SetTurnon(!on, true);
    SetSwitchBtnOn(m_pHeartSwitchBtn, on);
}

// Drives "Voice_Switch"; "Music_Switch" belongs to SetSoundEffectSwitchOn. Go by the control used
// here, not by the switch's name.
void OptionUIDesign::SetBGMSwitchOn(bool on)
{
    if (m_pVoice_Switch != nullptr)
        m_pVoice_Switch->SetTurnon(!on, true);
    SetSwitchBtnOn(m_pVoiceSwitchBtn, on);
}

void OptionUIDesign::SetSoundEffectSwitchOn(bool on)
{
    if (m_pMusic_Switch != nullptr)
        m_pMusic_Switch->SetTurnon(!on, true);
    SetSwitchBtnOn(m_pMusicSwitchBtn, on);
}

void OptionUIDesign::SetPushSwitchOn(bool on)
{
    (void)on;
}
