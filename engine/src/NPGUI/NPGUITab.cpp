/*
 * Gives every child the same rectangle beside a strip of drawn buttons, so the pages lie on top of
 * one another and showing one means hiding the rest. GetToggleRects computes the strip for both
 * RenderTail and OnMouseDown, which keeps drawing and hit-testing on the same rectangles. A touch
 * shows the page, and the page's own OnShow hides its siblings. The default toggle template sets
 * the strip's depth; without it there is neither a strip nor a page layout.
 */
#include "NPGUITab.h"

#include "NPConfig.h"
#include "NPFontImpl.h"
#include "NPGUIControlOfBody.h"
#include "NPGUIKey.h"
#include "NPGUITabPage.h"
#include "NPGUIToggle.h"
#include "NPMatrix4x4.h"
#include "NPXmlHelper.h"

NP_IMPLEMENT_RTTI(NPGUITab, NPGUIControl)

template class NPGUIControlOf<NPGUITab, NPGUIControl>;

namespace {
NPVector2 SizeOf(const NPGUIControl& c)
{
    return c.m_RenderSZ.ToReal(c.m_bAcceptSZLS);
}

NPColor TintTabColor(const NPColor& a, const NPColor& b)
{
    return NPColor(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}
} // namespace

// Null for an empty name and also when the named template is not a toggle, so callers test the
// result each time.
NPGUIToggle* NPGUITab::GetToggleTemplate() const
{
    // Looked up on use rather than kept: the template lists may be cleared
    // while the tab lives.
    return m_strToggleTemplate.empty() ? nullptr
                                       : dynamic_cast<NPGUIToggle*>(NPGUIToggle::sGetTemplate(m_strToggleTemplate));
}

void NPGUITab::PerformLayout()
{
    const NPGUIToggle* look = GetToggleTemplate();
    if (look == nullptr)
        return;
    const NPVector2 size = SizeOf(*this);
    const NPVector2 button = SizeOf(*look);
    float l = static_cast<float>(m_ClientPD.left);
    float t = static_cast<float>(m_ClientPD.top);
    float r = size.x - static_cast<float>(m_ClientPD.right);
    float b = size.y - static_cast<float>(m_ClientPD.bottom);
    // The strip takes its depth from the docked side: a 400 x 300 tab without padding and with 80
    // x 40 buttons on top leaves pages at (0, 40), 400 x 260. The default template's size counts
    // here even if a page brings its own.
    switch (m_uToggleDockStyle) {
    case kDockTop: t += button.y; break;
    case kDockLeft: l += button.x; break;
    case kDockRight: r -= button.x; break;
    case kDockBottom: b -= button.y; break;
    default: break;
    }
    for (size_t i = 0; i < GetChildCount(); ++i) {
        NPGUIControl* c = GetChild(i);
        const NPGUIUnitVec2 pt = NPGUIUnitVec2::ToUnit(c->m_bAcceptPTLS, NPVector2(l, t));
        // Written and announced on change alone, so repeated layouts raise no events in the pages.
        if (pt != c->m_RenderPT) {
            c->m_RenderPT = pt;
            NPGUIEventArgs args(c);
            c->OnRenderPTChanged(args);
        }
        const NPGUIUnitVec2 sz = NPGUIUnitVec2::ToUnit(c->m_bAcceptSZLS, NPVector2(r - l, b - t));
        if (sz != c->m_RenderSZ) {
            c->m_RenderSZ = sz;
            NPGUIEventArgs args(c);
            c->OnRenderSZChanged(args);
        }
    }
}

void NPGUITab::OnRenderSZChanged(NPGUIEventArgs& args)
{
    NPGUIControl::OnRenderSZChanged(args);
    PerformLayout();
}

std::vector<std::pair<NPGUITabPage*, NPRect>> NPGUITab::GetToggleRects()
{
    std::vector<std::pair<NPGUITabPage*, NPRect>> rects;
    const NPGUIToggle* look = GetToggleTemplate();
    if (look == nullptr)
        return rects;
    const NPVector2 size = SizeOf(*this);
    const NPVector2 t = SizeOf(*look);
    const NPVector2 rela = m_ToggleRela.ToReal(m_bAcceptPTLS);
    const NPVector2 grap = m_ToggleGrap.ToReal(m_bAcceptPTLS);
    float x = static_cast<float>(m_ClientPD.left) + rela.x;
    float y = static_cast<float>(m_ClientPD.top) + rela.y;
    // Right and bottom strips start one default button in from the far edge; the offset is then
    // added as for the other sides, so a negative one moves the strip inwards.
    if (m_uToggleDockStyle == kDockRight)
        x = size.x - static_cast<float>(m_ClientPD.right) - t.x + rela.x;
    else if (m_uToggleDockStyle == kDockBottom)
        y = size.y - static_cast<float>(m_ClientPD.bottom) - t.y + rela.y;
    const bool row = m_uToggleDockStyle == kDockTop || m_uToggleDockStyle == kDockBottom;
    for (size_t i = 0; i < GetChildCount(); ++i) {
        NPGUITabPage* page = dynamic_cast<NPGUITabPage*>(GetChild(i));
        if (page == nullptr)
            continue; // only tab pages have buttons
        const NPGUIToggle* own = page->GetToggleTemplate();
        // A page's own template changes the size of its button and so shifts the buttons after it.
        // Hidden pages keep their buttons, as these are the way to reach them.
        const NPVector2 b = own != nullptr ? SizeOf(*own) : t;
        // Fractions stay in x and y and are cut for the rectangle alone, so they do not add up:
        // buttons 80 wide with a gap of 2.5 start at 0, 82 and 165.
        rects.emplace_back(page, NPRect(static_cast<int>(x), static_cast<int>(y), static_cast<int>(x + b.x),
                                        static_cast<int>(y + b.y)));
        if (row)
            x += b.x + grap.x;
        else
            y += b.y + grap.y;
    }
    return rects;
}

void NPGUITab::OnMouseDown(NPGUIEventArgs& args)
{
    NPGUIControl::OnMouseDown(args);
    const NPVector2 abs = GetRenderRealPTAbs();
    const NPVector2 p = args.screenPoint - abs;
    for (const auto& [page, rect] : GetToggleRects()) {
        // Right and bottom are exclusive, so a point on the shared edge of two touching buttons
        // belongs to the second one.
        if (p.x >= static_cast<float>(rect.left) && p.x < static_cast<float>(rect.right) &&
            p.y >= static_cast<float>(rect.top) && p.y < static_cast<float>(rect.bottom)) {
            page->Show(true);
            break;
        }
    }
}

void NPGUITab::RenderTail()
{
    NPGUIControl::RenderTail();
    for (const auto& [page, rect] : GetToggleRects())
        TabToggleRender(page, rect);
}

void NPGUITab::TabToggleRender(NPGUITabPage* page, const NPRect& rect)
{
    NPGUIToggle* look = page != nullptr ? page->GetToggleTemplate() : nullptr;
    if (look == nullptr)
        look = GetToggleTemplate();
    if (look == nullptr || page == nullptr)
        return;
    const bool shown = page->m_bVisible;
    const NPGUIFrameRef frame = shown ? look->GetDownFrame() : look->GetBackFrame();
    // A copy, because the colours are tinted below and the template is shared by other buttons.
    NPFontDraw draw = shown ? look->GetTextDownDraw() : look->GetTextBackDraw();
    DrawFrame(rect, NPColor::White, frame, 0);
    if (page->m_strToggleText.empty() || NPFontImpl::sInstance == nullptr)
        return;
    NPFontInfo font = look->GetTextFontInfo();
    const NPGUIUnitVec2 unit(NPGUIUnit(), look->GetTextFontUnit());
    // The font unit sits in the y half of a pair so that ToReal can turn it into pixels; the x
    // half is unused.
    font.size = static_cast<int32_t>(unit.ToReal(NPConfig::mGUIAdapter == 0).y);
    const NPColor colour = GetRenderRealColor();
    // The caption is drawn through the font code with its own colours, so the tab's colour and
    // alpha are multiplied in here.
    draw.normalColor = TintTabColor(draw.normalColor, colour);
    draw.shadowColor = TintTabColor(draw.shadowColor, colour);
    draw.strokeColor = TintTabColor(draw.strokeColor, colour);
    const NPRect& pd = look->m_ClientPD;
    const NPRect text(rect.left + pd.left, rect.top + pd.top, rect.right - pd.right, rect.bottom - pd.bottom);
    const NPVector2 p = GetRenderRealPTAbs();
    const NPVector2 s = GetRenderRealScale();
    // The text rectangle is in the tab's own pixels; the matrix scales it, then moves it to the
    // absolute position: x = 10 with scale 2 and position 100 lands at 120.
    NPMatrix4x4 m = NPMatrix4x4::Identity;
    m.At(0, 0) = s.x;
    m.At(1, 1) = s.y;
    m.At(0, 3) = p.x;
    m.At(1, 3) = p.y;
    NPFontImpl& impl = *NPFontImpl::sInstance;
    // Measured first, to place the text inside the padded button by the template's alignment.
    const NPRect placed =
        impl.MearsureRect(page->m_strToggleText, font, draw, text, look->m_bTextSL, look->m_uTextAlign);
    impl.DrawTextTrans(page->m_strToggleText, font, draw, placed, look->m_bTextSL, m);
}

void NPGUITab::ReadOlderToggleOffset(TiXmlElement* node)
{
    float indent = 0.0f;
    float offset = 0.0f;
    NPXmlHelper::ImportValue(node, NPGUIKey::ToggleIndent, indent);
    NPXmlHelper::ImportValue(node, NPGUIKey::ToggleOffset, offset);
    // One non-zero value replaces both halves: indent 12 with offset 0 gives (12, 0), whatever y
    // ToggleRela held. Properties registers this step after ToggleRela, which it overrides.
    if (indent != 0.0f || offset != 0.0f)
        m_ToggleRela = NPGUIUnitVec2::ToUnit(m_bAcceptPTLS, NPVector2(indent, offset));
}
