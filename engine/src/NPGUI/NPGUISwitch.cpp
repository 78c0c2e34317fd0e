/*
 * Keeps an on / off state and a thumb whose place follows it. Taps and releases both end in
 * SetTurnon, which raises the change and sends the thumb to OffX or OnX; PerformLayout puts it
 * there without a glide. While a drag is under way the thumb moves alone and the state waits for
 * the release.
 */
#include "NPGUISwitch.h"

#include <algorithm>

#include "NPGUIButton.h"
#include "NPGUIControlOfBody.h"
#include "NPGUIDesktop.h"
#include "NPGUIThumb.h"

NP_IMPLEMENT_RTTI(NPGUISwitch, NPGUIControl)

template class NPGUIControlOf<NPGUISwitch, NPGUIControl>;

NPGUISwitch::NPGUISwitch(NPGUIWindow* window) : NPGUIControlOf(window)
{
    // The thumb is made here, never read from window files.
    m_bOwnChildren = true;
    // The control base owns the button; this plain pointer is used without a null test by the
    // other methods, so the thumb must stay a child for the switch's whole life.
    m_pMidBtn = static_cast<NPGUIButton*>(AddChild(NPGUIButton::NewControl(), true));
}

int32_t NPGUISwitch::OffX() const
{
    return m_ClientPD.left;
}

int32_t NPGUISwitch::OnX() const
{
    const float w = m_RenderSZ.ToReal(m_bAcceptSZLS).x;
    // Width 100, right pad 4 and a thumb 30 wide give 66.
    return static_cast<int32_t>(w) - m_ClientPD.right - static_cast<int32_t>(NPGUIThumb::Width(*m_pMidBtn));
}

void NPGUISwitch::SetTurnon(bool on, bool anim)
{
    if (on != m_bTurnon) {
        m_bTurnon = on;
        NPGUIEventArgs args(this);
        HandleEvent(NPGUIEvent::SwitchChanged, args);
    }
    NPGUIButton& thumb = *m_pMidBtn;
    const NPVector2 now = thumb.m_RenderPT.ToReal(thumb.m_bAcceptPTLS);
    // Reads m_bTurnon again rather than `on`, so if a SwitchChanged handler sets the state once
    // more, the thumb follows the latest state. An unchanged state still gets a target, which
    // brings a dragged thumb back to its side.
    const NPGUIUnitVec2 target =
        NPGUIUnitVec2::ToUnit(thumb.m_bAcceptPTLS, NPVector2(static_cast<float>(m_bTurnon ? OnX() : OffX()), now.y));
    if (target == thumb.m_RenderPT)
        return;
    if (anim) {
        NPGUIActorKeyCtrlMove& move = thumb.GetMoveCtrl();
        move.Clear();
        move.m_keyFrames = {0u, kGlideFrames};
        move.m_trans = {thumb.m_RenderPT, target};
        move.m_bLoop = false;
        move.m_bSoft = true;
        move.SetPlay(true);
        return;
    }
    thumb.m_RenderPT = target;
    NPGUIEventArgs args(&thumb);
    thumb.OnRenderPTChanged(args);
}

void NPGUISwitch::OnLoadProperty(NPGUIEventArgs& args)
{
    NPGUIControl::OnLoadProperty(args);
    // The constructor is too early for this, as the template name is still empty there.
    NPGUIThumb::LoadTemplate(*m_pMidBtn, m_strMidBtnTemplate);
}

void NPGUISwitch::PerformLayout()
{
    m_pMidBtn->m_uAlignVert = 2;
    m_pMidBtn->SetRenderRealX(static_cast<float>(m_bTurnon ? OnX() : OffX()));
    NPGUIControl::PerformLayout();
}

void NPGUISwitch::RenderBack()
{
    NPGUIControl::RenderBack();
    NPGUIThumb::RenderFill(*this, *m_pMidBtn, m_TurnonFrame);
}

void NPGUISwitch::OnEventRenderPTChanged(NPGUIEventArgs& args)
{
    // The fill in RenderBack depends on the thumb's place, so each move of the thumb needs a
    // redraw.
    if (args.sender == m_pMidBtn)
        Redraw();
}

void NPGUISwitch::OnEventMouseClick(NPGUIEventArgs& args)
{
    // The inner rectangle, scaled, at the absolute position; left and top
    // inclusive.
    const NPVector2 p = GetRenderRealPTAbs();
    const NPVector2 s = GetRenderRealScale();
    const NPVector2 size = m_RenderSZ.ToReal(m_bAcceptSZLS);
    const float l = p.x + static_cast<float>(m_ClientPD.left) * s.x;
    const float t = p.y + static_cast<float>(m_ClientPD.top) * s.y;
    const float r = p.x + (size.x - static_cast<float>(m_ClientPD.right)) * s.x;
    const float b = p.y + (size.y - static_cast<float>(m_ClientPD.bottom)) * s.y;
    const NPVector2& at = args.screenPoint;
    // A tap during a glide is dropped, so the state cannot flip again before the thumb arrives.
    if (at.x >= l && at.x < r && at.y >= t && at.y < b && !m_pMidBtn->GetMoveCtrl().IsPlaying())
        SetTurnon(!m_bTurnon, true);
}

void NPGUISwitch::OnEventMouseDrag(NPGUIEventArgs& args)
{
    if (args.sender == nullptr || !args.sender->WasDragHorz())
        return;
    const float low = static_cast<float>(OffX());
    // On a track too narrow for the thumb OnX falls below OffX; the max then pins the thumb at
    // OffX.
    const float high = std::max(low, static_cast<float>(OnX()));
    const float x = NPGUIThumb::X(*m_pMidBtn) + args.sender->GetDragStep().x;
    m_pMidBtn->SetRenderRealX(std::min(high, std::max(low, x)));
    // The drag is the switch's: the release makes no tap.
    if (NPGUIDesktop* desktop = NPGUIDesktop::sInstance)
        desktop->SetEventCtrl(this);
}

void NPGUISwitch::OnEventMouseRise(NPGUIEventArgs& args)
{
    if (args.sender == nullptr || !args.sender->WasDragHorz())
        return;
    const float w = m_RenderSZ.ToReal(m_bAcceptSZLS).x;
    const int32_t inner = static_cast<int32_t>(w) - m_ClientPD.right - m_ClientPD.left;
    const int32_t centre = static_cast<int32_t>(NPGUIThumb::X(*m_pMidBtn) + 0.5f * NPGUIThumb::Width(*m_pMidBtn));
    // Width 100 with pads of 4 puts the middle at 4 + 92 / 2 = 50: a centre at 51 settles on, one
    // at exactly 50 settles off.
    SetTurnon(centre > m_ClientPD.left + inner / 2, true);
}
