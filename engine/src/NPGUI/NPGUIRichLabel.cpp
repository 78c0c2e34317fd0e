/*
 * Each update runs the condition label first, then joins its render texts. Only a result that
 * differs from m_strText is stored, which also clears the key and calls OnTextChanged.
 */
#include "NPGUIRichLabel.h"

#include "NPGUIControlOfBody.h"

NP_IMPLEMENT_RTTI(NPGUIRichLabel, NPGUILabelCondition)

template class NPGUIControlOf<NPGUIRichLabel, NPGUILabelCondition>;

void NPGUIRichLabel::SetIndex(unsigned long index)
{
    (void)index;
}

void NPGUIRichLabel::UpdateSelf(float dt)
{
    NPGUILabelCondition::UpdateSelf(dt);
    std::wstring joined;
    for (const RenderText& t : m_RenderTextList)
        joined += t.m_strText;
    if (joined == m_strText)
        return;
    m_strText = std::move(joined);
    m_strTextKey.clear();
    NPGUIEventArgs args(this);
    OnTextChanged(args);
}
