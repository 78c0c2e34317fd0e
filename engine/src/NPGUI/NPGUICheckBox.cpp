/*
 * Adds a checked state to a button: a click runs the base handling, then flips the state, and the
 * redraw lays the check frame over the button's back.
 */
#include "NPGUICheckBox.h"

#include "NPGUIControlOfBody.h"

NP_IMPLEMENT_RTTI(NPGUICheckBox, NPGUIButton)

template class NPGUIControlOf<NPGUICheckBox, NPGUIButton>;

void NPGUICheckBox::SetChecked(bool checked, bool notify)
{
    if (checked == m_bChecked)
        return;
    m_bChecked = checked;
    Redraw();
    if (notify) {
        NPGUIEventArgs args(this);
        HandleEvent(NPGUIEvent::CheckBoxChanged, args);
    }
}

void NPGUICheckBox::OnMouseClick(NPGUIEventArgs& args)
{
    NPGUIControl::OnMouseClick(args);
    SetChecked(!m_bChecked, true);
}

void NPGUICheckBox::RenderBack()
{
    NPGUIButton::RenderBack();
    if (m_bChecked && m_bDrawFrame)
        DrawFrame(FrameRect(), NPColor::White, m_CheckFrame, 0);
}

NPRect NPGUICheckBox::GetTextRect()
{
    const NPVector2 size = RenderSize();
    const int w = static_cast<int>(size.x);
    // A 30 by 20 box gives the text area from (30, 0) to (230, 20).
    return NPRect(w, 0, w + kTextWidth, static_cast<int>(size.y));
}
