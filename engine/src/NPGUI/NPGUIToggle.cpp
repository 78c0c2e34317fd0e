/*
 * Adds a lasting pushed state to the button. A click goes through OnMouseClick to SetPushed, which
 * settles the sibling group and then raises the event, and the drawing methods pick their look
 * from m_bPushed.
 */
#include "NPGUIToggle.h"

#include "NPGUIControlOfBody.h"

NP_IMPLEMENT_RTTI(NPGUIToggle, NPGUIButton)

template class NPGUIControlOf<NPGUIToggle, NPGUIButton>;

void NPGUIToggle::SetPushed(bool pushed, bool notify)
{
    const bool changed = pushed != m_bPushed;
    m_bPushed = pushed;
    if (changed)
        Redraw();
    // The group is settled before the event: its handlers may change the
    // tree or this toggle, so nothing of them is touched afterwards.
    NPGUIControl* parent = GetParent();
    // This runs even when the state did not change, so pushing a pushed toggle again still
    // releases its group. The nested calls pass false and skip this loop, so the recursion is one
    // level deep.
    if (pushed && parent != nullptr && m_uGroup != kNoGroup)
        for (size_t i = 0; i < parent->GetChildCount(); ++i) {
            NPGUIToggle* other = NPObjectRef::DynamicCast<NPGUIToggle>(parent->GetChild(i));
            if (other != nullptr && other != this && other->m_uGroup == m_uGroup)
                other->SetPushed(false, false);
        }
    if (changed && notify) {
        NPGUIEventArgs args(this);
        HandleEvent(NPGUIEvent::ToggleClick, args);
    }
}

void NPGUIToggle::OnMouseClick(NPGUIEventArgs& args)
{
    NPGUIControl::OnMouseClick(args);
    if (m_uGroup != kNoGroup && m_bPushed)
        return;
    SetPushed(!m_bPushed, true);
}

void NPGUIToggle::RenderBack()
{
    // A toggle that is merely caught already shows the down frames, whereas the text below follows
    // m_bPushed alone.
    if (!WasCaught() && !m_bPushed)
        NPGUIControl::RenderBack();
    else
        RenderDownFrames();
}

NPFontInfo NPGUIToggle::GetRealFontInfo() const
{
    return RealFontInfoFor(m_bPushed ? GetTextDownDraw() : GetTextBackDraw());
}

NPFontDraw NPGUIToggle::GetRealFontDraw()
{
    return TintedDraw(m_bPushed ? GetTextDownDraw() : GetTextBackDraw());
}
