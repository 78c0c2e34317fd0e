/*
 * Lays out a list of elements, each an icon or a run of text, as lines of positioned pieces, and
 * draws them. SplitElem rebuilds m_Lines from m_RichElemList with rectangles relative to the
 * block's top left corner, and GetBlockOrigin then places the block in the client rectangle.
 * Drawing and measuring both call them in that order, since the origin depends on the line count.
 * The layout is rebuilt for each draw and each measurement, so a changed element needs no separate
 * update of the lines.
 */
#include "NPGUIRichText.h"

#include "NPConfig.h"
#include "NPFontImpl.h"
#include "NPGUIControlOfBody.h"
#include "NPGUILanguage.h"

NP_IMPLEMENT_RTTI(NPGUIRichText, NPGUILabel)

template class NPGUIControlOf<NPGUIRichText, NPGUILabel>;

namespace {
constexpr wchar_t kRichLineFeed = L'\n';

NPColor Tint(const NPColor& a, const NPColor& b)
{
    return NPColor(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}
} // namespace

NPGUIRichText::NPGUIRichText(NPGUIWindow* window) : NPGUIControlOf(window)
{
    // The line height is held as a fraction of the desktop height: 18 on a desktop 720 high gives
    // 0.025. A desktop height of 0 gives 0 instead of a division by zero.
    const float h = NPConfig::mGUIDesktop.y;
    m_UnitHeight = NPGUIUnit(h != 0.0f ? static_cast<float>(m_uLineHeight) / h : 0.0f, 0.0f);
}

int32_t NPGUIRichText::GetLineHeight() const
{
    const NPGUIUnitVec2 unit(NPGUIUnit(), m_UnitHeight);
    return static_cast<int32_t>(unit.ToReal(NPConfig::mGUIAdapter == 0).y);
}

// Sums the piece widths of the last line. It also adds the first line when there is none, so it
// has to run before any use of m_Lines.back() or m_Lines.size() - 1.
int32_t NPGUIRichText::GetLineReal()
{
    if (m_Lines.empty())
        m_Lines.emplace_back();
    int32_t w = 0;
    for (const LineElem& piece : m_Lines.back())
        w += piece.m_Rect.right - piece.m_Rect.left;
    return w;
}

void NPGUIRichText::AddLineText(uint32_t elem, const std::wstring& text, const NPFontInfo& font, const NPFontDraw& draw)
{
    const int32_t left = GetLineReal();
    const int32_t h = GetLineHeight();
    // The last line's index times the line height: on the third line, with a height of 20, top is
    // 40.
    const int32_t top = h * static_cast<int32_t>(m_Lines.size() - 1);
    const int32_t width = NPFontImpl::sInstance != nullptr ? NPFontImpl::sInstance->MearsureSizeW(text, font, draw) : 0;
    LineElem piece;
    piece.m_uElem = elem;
    piece.m_Rect = NPRect(left, top, left + width, top + h);
    piece.m_strText = text;
    piece.m_FontInfo = font;
    piece.m_FontDraw = draw;
    m_Lines.back().push_back(std::move(piece));
}

void NPGUIRichText::AddLineIcon(uint32_t elem, const NPGUIFrameRef& icon)
{
    const int32_t left = GetLineReal();
    const int32_t h = GetLineHeight();
    const int32_t top = h * static_cast<int32_t>(m_Lines.size() - 1);
    const NPRect bound = icon.GetFrameBounding();
    LineElem piece;
    piece.m_uElem = elem;
    // The piece is as wide as the icon but as high as the line, whatever the icon's own height.
    piece.m_Rect = NPRect(left, top, left + bound.right - bound.left, top + h);
    piece.m_Icon = icon;
    m_Lines.back().push_back(std::move(piece));
}

// Without `force`, an empty result means that nothing fits in `width` and the text has to go on a
// new line.
std::wstring NPGUIRichText::FrontPart(const std::wstring& rest, const NPFontInfo& font, const NPFontDraw& draw,
                                      int32_t width, bool force) const
{
    NPFontImpl* impl = NPFontImpl::sInstance;
    std::wstring part = impl != nullptr ? impl->GetWidthText(rest, font, draw, width) : std::wstring();
    if (!part.empty() || !force || rest.empty())
        return part;
    // A word wider than a whole line: as many characters as fit, and at
    // least one, so the layout always consumes the text.
    size_t n = 1;
    // Stops once the part ends in a line feed, which stays in it: "ab\ncd" with room to spare
    // gives "ab\n". Without a font implementation the part is a single character.
    while (n < rest.size() && rest[n - 1] != kRichLineFeed && impl != nullptr &&
           impl->MearsureSizeW(rest.substr(0, n + 1), font, draw) <= width)
        ++n;
    return rest.substr(0, n);
}

void NPGUIRichText::SplitElem()
{
    m_Lines.clear();
    const NPRect c = GetClientRect();
    const int32_t full = c.right - c.left;
    const NPColor colour = GetRenderRealColor();
    for (size_t i = 0; i < m_RichElemList.size(); ++i) {
        const RichElem& e = m_RichElemList[i];
        const uint32_t index = static_cast<uint32_t>(i);
        if (e.m_Icon.GetFrame() != nullptr) {
            // A line that holds nothing yet takes the icon even when it is
            // wider: no empty line is left above it.
            const NPRect bound = e.m_Icon.GetFrameBounding();
            // GetLineReal stands first because it creates the line that back() reads. With a
            // client width of 100 and 70 taken, an icon 40 wide starts a new line, as only 30 is
            // left.
            if (c.right - GetLineReal() - c.left < bound.right - bound.left && !m_Lines.back().empty())
                m_Lines.emplace_back();
            AddLineIcon(index, e.m_Icon);
            continue;
        }
        NPFontInfo font(0, 0);
        const NPGUIUnitVec2 unit(NPGUIUnit(), GetTextFontUnit());
        font.size = static_cast<int32_t>(unit.ToReal(NPConfig::mGUIAdapter == 0).y);
        font.outline = (e.m_TextDraw.drawFlag & kStrokeFlag) != 0 ? static_cast<int32_t>(e.m_TextDraw.strokeWidth) : 0;
        NPFontDraw draw = e.m_TextDraw;
        // The tint goes into a copy; on the element itself it would be multiplied in again at
        // every layout.
        draw.normalColor = Tint(draw.normalColor, colour);
        draw.shadowColor = Tint(draw.shadowColor, colour);
        draw.strokeColor = Tint(draw.strokeColor, colour);

        // A line that holds nothing yet takes at least one character, so a
        // word wider than the client area is cut instead of never placed.
        std::wstring rest = e.m_strText;
        const int32_t left = c.right - GetLineReal() - c.left;
        // Forced only on an empty line. On a line already begun the piece may be empty, and the
        // whole text then moves to the next line.
        std::wstring piece = FrontPart(rest, font, draw, left, m_Lines.back().empty());
        rest.erase(0, piece.size());
        if (!piece.empty())
            AddLineText(index, piece, font, draw);
        // Every pass removes at least one character, because the part is forced, so the loop ends
        // even when the client area has no width.
        while (!rest.empty()) {
            piece = FrontPart(rest, font, draw, full, true);
            rest.erase(0, piece.size());
            m_Lines.emplace_back();
            AddLineText(index, piece, font, draw);
        }
    }
}

NPVector2 NPGUIRichText::GetBlockOrigin()
{
    const NPRect c = GetClientRect();
    const int32_t h = GetLineHeight();
    const int32_t n = static_cast<int32_t>(m_Lines.size());
    const uint8_t align = m_uTextAlign <= kMaxAlign ? m_uTextAlign : 0;
    int32_t x0 = c.left;
    int32_t y0 = c.top;
    // Only a single line is moved sideways; several lines keep the left edge whatever the
    // alignment.
    if (n == 1) {
        const int32_t w = GetLineReal();
        if (align % 3 == 1)
            x0 += (c.right - w - c.left) / 2;
        else if (align % 3 == 2)
            x0 += c.right - w - c.left;
    }
    // In a client area from 0 to 100, three lines of 20 start at 0, 20 or 40. A block higher than
    // the area gets a negative offset when centred and sticks out at both ends.
    if (align / 3 == 1)
        y0 += (c.bottom - h * n - c.top) / 2;
    else if (align / 3 == 2)
        y0 = c.bottom - h * n;
    return NPVector2(static_cast<float>(x0), static_cast<float>(y0));
}

NPRect NPGUIRichText::GetShownTextRectAbs()
{
    SplitElem();
    const NPVector2 origin = GetBlockOrigin();
    const NPVector2 at = GetRenderRealPTAbs();
    const NPVector2 scale = GetRenderRealScale();
    NPRect all;
    for (const Line& line : m_Lines)
        for (const LineElem& piece : line) {
            const float left = origin.x + static_cast<float>(piece.m_Rect.left);
            const float top = origin.y + static_cast<float>(piece.m_Rect.top);
            const float right = origin.x + static_cast<float>(piece.m_Rect.right);
            const float bottom = origin.y + static_cast<float>(piece.m_Rect.bottom);
            // The scale applies to the block offset as well as to the piece, and the control's
            // absolute position is added unscaled: at 10, with left 5 and scale 2, the edge is 20.
            all =
                all.Union(NPRect(static_cast<int>(at.x + left * scale.x), static_cast<int>(at.y + top * scale.y),
                                 static_cast<int>(at.x + right * scale.x), static_cast<int>(at.y + bottom * scale.y)));
        }
    return all;
}

void NPGUIRichText::RenderFore()
{
    SplitElem();
    if (m_Lines.empty())
        return;
    const NPVector2 origin = GetBlockOrigin();
    const int32_t x0 = static_cast<int32_t>(origin.x);
    const int32_t y0 = static_cast<int32_t>(origin.y);
    for (const Line& line : m_Lines) {
        for (const LineElem& piece : line) {
            // Layout rectangles are relative to the block, so the origin is added here and m_Lines
            // stays unchanged.
            const NPRect r(piece.m_Rect.left + x0, piece.m_Rect.top + y0, piece.m_Rect.right + x0,
                           piece.m_Rect.bottom + y0);
            if (piece.m_Icon.GetFrame() != nullptr)
                DrawFrame(r, NPColor::White, piece.m_Icon, 0);
            else
                DrawText(piece.m_strText, r, piece.m_FontInfo, piece.m_FontDraw, 3, true);
        }
    }
}

void NPGUIRichText::Retext()
{
    // The label's own text and key are not what a rich text shows.
    if (const NPGUILanguage* table = NPGUILanguage::GetInstance())
        for (RichElem& e : m_RichElemList)
            if (!e.m_strTextKey.empty())
                e.m_strText = table->GetText(e.m_strTextKey);
    // Only texts are replaced here; the next RenderFore splits them into lines again. Elements
    // without a key keep their text.
    Redraw();
}
