/*
 * Wraps one text into lines and converts between character indices, rows and pixels. Text changes,
 * property loading and Retext restore the trailing line feed and call Refresh, while PerformLayout
 * rebuilds m_Lines through SplitText. Caret placement, touch lookup and drawing read m_Lines and
 * share GetLineHeight, so they agree on where a row lies only while m_Lines matches the text.
 */
#include "NPGUIMultiEditBox.h"

#include <algorithm>

#include "NP2DSRenderUtil.h"
#include "NPConfig.h"
#include "NPFontImpl.h"
#include "NPGUICaret.h"
#include "NPGUIControlOfBody.h"

NP_IMPLEMENT_RTTI(NPGUIMultiEditBox, NPGUIEditBox)

template class NPGUIControlOf<NPGUIMultiEditBox, NPGUIEditBox>;

namespace {
constexpr wchar_t kLineFeed = L'\n';
}

int NPGUIMultiEditBox::GetLineHeight() const
{
    const NPGUIUnitVec2 unit(NPGUIUnit(), m_UnitHeight);
    const float height = unit.ToReal(NPConfig::mGUIAdapter == 0).y;
    // The height is cut to whole pixels: 20.7 gives 20, while 0.6 falls through to the stored
    // height. The result is at least 1, which GetTextIndexByPosition needs because it divides by
    // it.
    if (height >= 1.0f)
        return static_cast<int>(height);
    // A zero unit would stack every line on the first and leave touches no
    // row to fall in: the stored design height stands in.
    return std::max<int32_t>(m_iLineHeight, 1);
}

void NPGUIMultiEditBox::SplitText()
{
    // Cleared before the font check, so without an engine or fonts the box has no lines rather
    // than outdated ones.
    m_Lines.clear();
    NPFontImpl* engine = NPFontImpl::sInstance;
    const NPFontInfo font = GetRealFontInfo();
    const std::vector<std::string>& fonts = font.IsArt() ? NPConfig::mArtFontVec : NPConfig::mSysFontVec;
    if (engine == nullptr || fonts.empty())
        return;
    const NPFontDraw draw = GetRealFontDraw();
    const NPRect area = TextArea();
    size_t start = 0;
    // Every line takes at least one character, so this ends.
    while (start < m_strText.size()) {
        const std::wstring fitted = engine->GetWidthText(m_strText.substr(start), font, draw, area.right - area.left);
        // An empty piece would leave start where it is and loop forever.
        if (fitted.empty())
            break;
        m_Lines.push_back({static_cast<unsigned int>(start), static_cast<unsigned int>(fitted.size())});
        start += fitted.size();
    }
    // Lines go from the front: of 5 lines with a limit of 3, the first two are dropped, and
    // m_Lines[0].start is then above 0.
    if (m_uShowLineCount > 0 && m_Lines.size() > m_uShowLineCount)
        m_Lines.erase(m_Lines.begin(), m_Lines.end() - m_uShowLineCount);
}

unsigned int NPGUIMultiEditBox::GetLineIndexByIndex(unsigned int index) const
{
    if (m_Lines.empty())
        return 0;
    const unsigned int last = static_cast<unsigned int>(m_Lines.size() - 1);
    if (index >= TextLength())
        return last;
    for (unsigned int n = 0; n < m_Lines.size(); ++n)
        if (m_Lines[n].start + m_Lines[n].length > index)
            return n;
    return last;
}

void NPGUIMultiEditBox::SetCaretVisible()
{
    // The box does not scroll: the caret's line is always laid out.
}

void NPGUIMultiEditBox::SetCaretRT()
{
    const NPRect area = TextArea();
    const int height = GetLineHeight();
    const unsigned int n = GetLineIndexByIndex(m_uCaretIndex);
    const unsigned int lineStart = m_Lines.empty() ? 0 : m_Lines[n].start;
    const int x = area.left + GetTextWidth(Part(lineStart, m_uCaretIndex));
    const int top = area.top + static_cast<int>(n) * height;
    m_pCaret->SetCaretRT(LocalToScreen(NPRect(x, top, x + kCaretWidth, top + height)));
}

unsigned int NPGUIMultiEditBox::GetTextIndexByPosition(const NPVector2& point)
{
    if (m_Lines.empty())
        return 0;
    const NPRect area = TextArea();
    const NPVector2 local = TouchToLocal(point);
    // A touch above the first line selects the first line.
    const int y = std::max(0, static_cast<int>(local.y) - area.top);
    // At height 20, y = 45 falls in row 2; with only two lines it is held to row 1.
    const size_t row = std::min<size_t>(static_cast<size_t>(y / GetLineHeight()), m_Lines.size() - 1);
    const LineInfo& line = m_Lines[row];
    const float x = local.x - static_cast<float>(area.left);
    return line.start + GetCharIndex(Part(line.start, line.start + line.length), x);
}

void NPGUIMultiEditBox::OnTextChanged(NPGUIEventArgs& args)
{
    // An empty text becomes a lone line feed, which is why drawing treats a size of 1 or less as
    // no text.
    if (m_strText.empty() || m_strText.back() != kLineFeed)
        m_strText.push_back(kLineFeed);
    Refresh();
    NPGUIEditBox::OnTextChanged(args);
}

void NPGUIMultiEditBox::OnLoadProperty(NPGUIEventArgs& args)
{
    NPGUIEditBox::OnLoadProperty(args);
    // Loaded text takes the same path as an edited one, so it gains its line feed and is
    // refreshed.
    NPGUIEventArgs changed(this);
    OnTextChanged(changed);
}

void NPGUIMultiEditBox::Retext()
{
    const std::wstring before = m_strText;
    NPGUIEditBox::Retext();
    if (m_strText == before)
        return;
    if (m_strText.empty() || m_strText.back() != kLineFeed)
        m_strText.push_back(kLineFeed);
    Refresh();
}

void NPGUIMultiEditBox::OnRenderSZChanged(NPGUIEventArgs& args)
{
    NPGUIEditBox::OnRenderSZChanged(args);
    PerformLayout();
}

void NPGUIMultiEditBox::PerformLayout()
{
    NPGUIEditBox::PerformLayout();
    SplitText();
}

NPRect NPGUIMultiEditBox::GetShownTextRectAbs()
{
    return m_strText.size() <= 1 ? NPRect::Empty : TextAreaAbs();
}

void NPGUIMultiEditBox::RenderFore()
{
    if (m_strText.size() <= 1)
        return;
    const NPRect area = TextArea();
    const int height = GetLineHeight();
    const NPFontInfo font = GetRealFontInfo();
    const NPFontDraw draw = GetRealFontDraw();
    // The clip state is shared by all drawing code, so it is saved here and restored after the
    // loop, which must therefore not return early.
    const bool clipped = NP2DSRenderUtil::WasCliped();
    const NPRect previous = NP2DSRenderUtil::GetClipRT();
    NP2DSRenderUtil::SetCliped(true);
    NP2DSRenderUtil::SetClipRT(GetClipedRealRTAbs().GetIntersection(TextAreaAbs()));
    for (size_t n = 0; n < m_Lines.size(); ++n) {
        const int top = area.top + static_cast<int>(n) * height;
        // A row starting above the bottom edge is still drawn and cut by the clip; later rows
        // would be wholly outside.
        if (top >= area.bottom)
            break;
        const NPRect row(area.left, top, area.right, top + height);
        const LineInfo& line = m_Lines[n];
        // The selection comes first so that the text lies over it.
        DrawSelection(line.start, line.length, row);
        DrawText(Part(line.start, line.start + line.length), row, font, draw, kDefaultAlign, true);
    }
    NP2DSRenderUtil::SetClipRT(previous);
    NP2DSRenderUtil::SetCliped(clipped);
}
