/*
 * Shows one of several prepared texts, chosen by index, using the base label's drawing and
 * placement. RenderFore and GetShownTextRectAbs pass the chosen text to the base class, whose
 * virtual calls come back here for the font and style. An index outside the list draws nothing.
 */
#include "NPGUILabelCondition.h"

#include "NPGUIControlOfBody.h"
#include "NPGUILanguage.h"

NP_IMPLEMENT_RTTI(NPGUILabelCondition, NPGUILabel)

template class NPGUIControlOf<NPGUILabelCondition, NPGUILabel>;

namespace {
NPColor MultiplyConditionColor(const NPColor& a, const NPColor& b)
{
    return NPColor(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}
} // namespace

void NPGUILabelCondition::SetIndex(unsigned long index)
{
    // Narrowed to the width of kNoIndex, so -1 passed as an unsigned long of 32 or 64 bits gives
    // 0xFFFFFFFF and selects nothing.
    const uint32_t i = static_cast<uint32_t>(index);
    if (i == m_uIndex)
        return;
    m_uIndex = i;
    Redraw();
}

void NPGUILabelCondition::SetRenderText(unsigned long index, const RenderText& text)
{
    if (index >= m_RenderTextList.size())
        return;
    m_RenderTextList[index] = text;
    // Looks up the new entry's key at once, so with a table loaded the table's text replaces the
    // one passed in, and also redraws.
    Retext();
}

void NPGUILabelCondition::Retext()
{
    // The label's own text and key are not what a condition label shows.
    if (const NPGUILanguage* table = NPGUILanguage::GetInstance())
        for (RenderText& t : m_RenderTextList)
            if (!t.m_strTextKey.empty())
                t.m_strText = table->GetText(t.m_strTextKey);
    Redraw();
}

const NPFontDraw& NPGUILabelCondition::SelectedDraw() const
{
    return m_uIndex < m_RenderTextList.size() ? m_RenderTextList[m_uIndex].m_TextDraw : NPFontDraw::Default;
}

NPFontInfo NPGUILabelCondition::GetRealFontInfo() const
{
    NPFontInfo font = NPGUILabel::GetRealFontInfo();
    const NPFontDraw& draw = SelectedDraw();
    // The base call took the outline from the label's own style; it has to follow the selected
    // text's style, which is the one drawn.
    font.outline = (draw.drawFlag & kStrokeFlag) != 0 ? static_cast<int32_t>(draw.strokeWidth) : 0;
    return font;
}

NPFontDraw NPGUILabelCondition::GetRealFontDraw()
{
    NPFontDraw draw = SelectedDraw();
    const NPColor tint = GetRenderRealColor();
    draw.normalColor = MultiplyConditionColor(draw.normalColor, tint);
    draw.shadowColor = MultiplyConditionColor(draw.shadowColor, tint);
    draw.strokeColor = MultiplyConditionColor(draw.strokeColor, tint);
    return draw;
}

NPRect NPGUILabelCondition::GetShownTextRectAbs()
{
    if (m_uIndex >= m_RenderTextList.size())
        return NPRect::Empty;
    return PlacedTextRectAbs(m_RenderTextList[m_uIndex].m_strText, GetClientRect());
}

void NPGUILabelCondition::RenderFore()
{
    if (m_uIndex < m_RenderTextList.size())
        DrawText(m_RenderTextList[m_uIndex].m_strText, GetClientRect());
}
