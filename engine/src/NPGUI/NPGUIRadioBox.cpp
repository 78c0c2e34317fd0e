/*
 * Checking a box clears the others of its group through the same SetChecked. That nested call
 * passes false and so returns before the sibling loop, which keeps the recursion one level deep.
 */
#include "NPGUIRadioBox.h"

#include "NPGUIControlOfBody.h"

NP_IMPLEMENT_RTTI(NPGUIRadioBox, NPGUICheckBox)

template class NPGUIControlOf<NPGUIRadioBox, NPGUICheckBox>;

void NPGUIRadioBox::SetChecked(bool checked, bool notify)
{
    if (checked != m_bChecked) {
        m_bChecked = checked;
        Redraw();
    }
    NPGUIControl* parent = GetParent();
    if (!checked || parent == nullptr)
        return;
    // Clearing raises nothing, so the sibling list cannot change here.
    for (size_t i = 0; i < parent->GetChildCount(); ++i) {
        NPGUIRadioBox* other = NPObjectRef::DynamicCast<NPGUIRadioBox>(parent->GetChild(i));
        if (other != nullptr && other != this && other->m_uGroup == m_uGroup)
            other->SetChecked(false, true);
    }
    if (notify) {
        NPGUIEventArgs args(this);
        HandleEvent(NPGUIEvent::RadioBoxChanged, args);
    }
}

// Calls NPGUIControl's handler directly, not the check box's. A click only ever checks: on a
// checked box it changes nothing.
void NPGUIRadioBox::OnMouseClick(NPGUIEventArgs& args)
{
    NPGUIControl::OnMouseClick(args);
    if (!m_bChecked)
        SetChecked(true, true);
}
