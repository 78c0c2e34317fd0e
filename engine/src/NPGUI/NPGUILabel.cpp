/*
 * Draws a text inside a control's padded rectangle, with font, size and style picked for the
 * current language. RenderFore passes the client rectangle to DrawText, which gets the real font
 * and tinted style, has the font engine place the text in control-local pixels, and draws it with
 * a transform that adds the render scale and position. PlacedTextRectAbs repeats the same
 * placement and applies the same scale and position by hand, so the two paths must change
 * together. A text comes either from SetTextA or, through Retext, from the language table.
 */
#include "NPGUILabel.h"

#include <algorithm>

#include "NPConfig.h"
#include "NPFontImpl.h"
#include "NPGUIControlOfBody.h"
#include "NPGUILanguage.h"
#include "NPGUIStyleList.h"
#include "NPMatrix4x4.h"
#include "NPStringUtil.h"

NP_IMPLEMENT_RTTI(NPGUILabel, NPGUIControl)

template class NPGUIControlOf<NPGUILabel, NPGUIControl>;

namespace {
NPColor MultiplyLabelColor(const NPColor& a, const NPColor& b)
{
    return NPColor(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}
} // namespace

using namespace NPGUIStyleList;

// One default entry in each list upholds the invariant that entry 0 exists, which languages beyond
// a list's end fall back on.
NPGUILabel::NPGUILabel(NPGUIWindow* window)
    : NPGUIControlOf(window), m_TextBackDrawList(1, NPFontDraw::Default), m_TextFontInfoList(1, NPFontInfo::Default),
      m_TextFontUnitList(1, DefaultFontUnit())
{}

NPGUIUnit NPGUILabel::DefaultFontUnit()
{
    const float size = static_cast<float>(NPFontInfo::Default.size);
    const float height = NPConfig::mGUIDesktop.y;
    // Before the desktop has a size the relative form cannot be made: the
    // size is kept in pixels instead.
    if (height <= 0.0f)
        return NPGUIUnit(0.0f, size);
    // The first part is a share of the desktop height, the second is pixels: a size of 20 on a
    // desktop 640 high gives 0.03125 and 0.
    return NPGUIUnit(size / height, 0.0f);
}

// ---------------------------------------------------------------- text

void NPGUILabel::SetTextA(const std::string& utf8)
{
    std::wstring text = NPStringUtil::UTF8ToUnicode(utf8);
    if (text == m_strText)
        return;
    m_strText = std::move(text);
    // Without this the next Retext would replace the new text with the table's. Setting an equal
    // text returns earlier and so keeps the key.
    m_strTextKey.clear();
    NPGUIEventArgs args(this);
    OnTextChanged(args);
}

std::string NPGUILabel::GetTextA() const
{
    return NPStringUtil::UnicodeToUTF8(m_strText);
}

void NPGUILabel::OnTextChanged(NPGUIEventArgs& args)
{
    (void)args;
    Redraw();
}

void NPGUILabel::Retext()
{
    // Without a table (tools, tests, before the library starts) the text
    // read from the file stays.
    const NPGUILanguage* table = NPGUILanguage::GetInstance();
    if (m_strTextKey.empty() || table == nullptr)
        return;
    // A key the table lacks yields an empty text, so the label then shows nothing. OnTextChanged
    // is not called for a change made here.
    m_strText = table->GetText(m_strTextKey);
    Redraw();
}

// ---------------------------------------------------------------- styles

void NPGUILabel::SetTextBackDraw(const NPFontDraw& draw)
{
    const size_t lang = NPConfig::mGlobalLang;
    if (m_TextBackDrawList.size() < lang + 1)
        m_TextBackDrawList.resize(lang + 1, NPFontDraw::Default);
    m_TextBackDrawList[lang] = draw;
    Redraw();
}

const NPFontDraw& NPGUILabel::GetTextBackDraw() const
{
    return Current(m_TextBackDrawList);
}

const NPFontInfo& NPGUILabel::GetTextFontInfo() const
{
    return Current(m_TextFontInfoList);
}

const NPGUIUnit& NPGUILabel::GetTextFontUnit() const
{
    return Current(m_TextFontUnitList);
}

NPFontInfo NPGUILabel::GetRealFontInfo() const
{
    return RealFontInfoFor(GetTextBackDraw());
}

NPFontDraw NPGUILabel::GetRealFontDraw()
{
    return TintedDraw(GetTextBackDraw());
}

NPFontInfo NPGUILabel::RealFontInfoFor(const NPFontDraw& draw) const
{
    NPFontInfo font = GetTextFontInfo();
    // Only the height counts for a font size, so the horizontal unit is a filler and just y is
    // read below.
    const NPGUIUnitVec2 unit(NPGUIUnit(), GetTextFontUnit());
    const float size = unit.ToReal(NPConfig::mGUIAdapter == 0).y;
    // Written so that a size that is not a number becomes 0.
    font.size = size > 0.0f ? static_cast<int32_t>(std::min(size, static_cast<float>(kMaxFontSize))) : 0;
    font.outline = (draw.drawFlag & kStrokeFlag) != 0 ? static_cast<int32_t>(draw.strokeWidth) : 0;
    return font;
}

NPFontDraw NPGUILabel::TintedDraw(const NPFontDraw& style)
{
    NPFontDraw draw = style;
    // The tint multiplies each channel, alpha included: a style alpha of 0.5 under a render alpha
    // of 0.5 draws at 0.25.
    const NPColor tint = GetRenderRealColor();
    draw.normalColor = MultiplyLabelColor(draw.normalColor, tint);
    draw.shadowColor = MultiplyLabelColor(draw.shadowColor, tint);
    draw.strokeColor = MultiplyLabelColor(draw.strokeColor, tint);
    return draw;
}

// ---------------------------------------------------------------- drawing

NPVector2 NPGUILabel::RenderSize() const
{
    return m_RenderSZ.ToReal(m_bAcceptSZLS);
}

NPRect NPGUILabel::GetClientRect() const
{
    const NPVector2 size = RenderSize();
    // Right and bottom are edges, not extents: a width of 200 with padding 10 left and 20 right
    // spans 10 to 180.
    return NPRect(m_ClientPD.left, m_ClientPD.top, static_cast<int>(size.x) - m_ClientPD.right,
                  static_cast<int>(size.y) - m_ClientPD.bottom);
}

NPMatrix4x4 NPGUILabel::TextTransform()
{
    const NPVector2 scale = GetRenderRealScale();
    const NPVector2 at = GetRenderRealPTAbs();
    NPMatrix4x4 m = NPMatrix4x4::Identity;
    m.At(0, 0) = scale.x;
    m.At(1, 1) = scale.y;
    // The translation sits in the last column, so a local x lands at x * scale.x + at.x and the
    // position itself is not scaled.
    m.At(0, 3) = at.x;
    m.At(1, 3) = at.y;
    return m;
}

void NPGUILabel::DrawText(const std::wstring& text, const NPRect& rect)
{
    // Both getters are virtual, so a derived label changes the look of its text by overriding them
    // and can still use this overload.
    DrawText(text, rect, GetRealFontInfo(), GetRealFontDraw(), m_uTextAlign, m_bTextSL);
}

void NPGUILabel::DrawText(const std::wstring& text, const NPRect& rect, const NPFontInfo& font, const NPFontDraw& draw,
                          uint8_t align, bool singleLine)
{
    NPFontImpl* engine = NPFontImpl::sInstance;
    if (engine == nullptr || text.empty())
        return;
    const uint32_t code = align > kMaxAlign ? 0u : align;
    const NPRect placed = engine->MearsureRect(text, font, draw, rect, singleLine, code);
    engine->DrawTextTrans(text, font, draw, placed, singleLine, TextTransform());
}

NPRect NPGUILabel::PlacedTextRectAbs(const std::wstring& text, const NPRect& rect)
{
    NPFontImpl* engine = NPFontImpl::sInstance;
    if (engine == nullptr || text.empty())
        return NPRect::Empty;
    const uint32_t code = m_uTextAlign > kMaxAlign ? 0u : m_uTextAlign;
    const NPRect placed = engine->MearsureRect(text, GetRealFontInfo(), GetRealFontDraw(), rect, m_bTextSL, code);
    if (placed.IsEmpty())
        return NPRect::Empty;
    // As TextTransform places the drawn letters.
    const NPVector2 scale = GetRenderRealScale();
    const NPVector2 at = GetRenderRealPTAbs();
    // For a position of 100 and a scale of 2, a local left edge of 10 becomes 120; fractions are
    // cut off by the casts.
    return NPRect(static_cast<int>(at.x + static_cast<float>(placed.left) * scale.x),
                  static_cast<int>(at.y + static_cast<float>(placed.top) * scale.y),
                  static_cast<int>(at.x + static_cast<float>(placed.right) * scale.x),
                  static_cast<int>(at.y + static_cast<float>(placed.bottom) * scale.y));
}

NPRect NPGUILabel::GetShownTextRectAbs()
{
    return PlacedTextRectAbs(m_strText, GetClientRect());
}

void NPGUILabel::RenderFore()
{
    if (m_strText.empty())
        return;
    DrawText(m_strText, GetClientRect());
}
