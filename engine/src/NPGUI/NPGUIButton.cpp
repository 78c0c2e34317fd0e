/*
 * Adds a pressed look and a click event to a label. The mouse handlers record the finger position
 * and ask for a redraw; drawing then combines that position with the desktop's capture to choose
 * the frames, the text offset and the text style. No pressed flag is stored, so the look follows
 * the capture by itself.
 */
#include "NPGUIButton.h"

#include <algorithm>
#include <cmath>

#include "NPGUIControlOfBody.h"
#include "NPGUIDesktop.h"
#include "NPGUIStyleList.h"

NP_IMPLEMENT_RTTI(NPGUIButton, NPGUILabel)

template class NPGUIControlOf<NPGUIButton, NPGUILabel>;

namespace {
// Whole pixels of an offset read from a file: kept to a range an int holds
// (a value that is not a number is 0).
int Pixels(float v)
{
    constexpr float kLimit = 1 << 20;
    // Tested first because the clamp below would turn a NaN into -1048576. Other values are cut
    // towards zero: 3.7 gives 3 and -3.7 gives -3.
    if (std::isnan(v))
        return 0;
    return static_cast<int>(std::max(-kLimit, std::min(v, kLimit)));
}
} // namespace

using namespace NPGUIStyleList;

NPGUIButton::NPGUIButton(NPGUIWindow* window) : NPGUIControlOf(window), m_TextDownDrawList(1, NPFontDraw::Default) {}

NPGUIFrameRef NPGUIButton::GetDownFrame() const
{
    return m_DownFrame.empty() ? NPGUIFrameRef::Invalid : m_DownFrame[0].m_Frame;
}

void NPGUIButton::SetDownFrame(const NPGUIFrameRef& frame)
{
    // Replaces the whole list, however many down frames were set before, with this one untinted
    // frame.
    m_DownFrame.assign(1, NPGUIFrameRefWrap(frame, NPColor::White));
    Redraw();
}

const NPFontDraw& NPGUIButton::GetTextDownDraw() const
{
    return Current(m_TextDownDrawList);
}

// ---------------------------------------------------------------- pressing

bool NPGUIButton::WasCaught() const
{
    const NPGUIDesktop* desktop = NPGUIDesktop::sInstance;
    return desktop != nullptr && desktop->GetCatchCtrl() == this;
}

bool NPGUIButton::WasPressed()
{
    return WasCaught() && HitTest(m_TouchPT);
}

void NPGUIButton::OnMouseDown(NPGUIEventArgs& args)
{
    // Stored before the base handler runs, so a handler that asks WasPressed gets the answer for
    // the new position.
    m_TouchPT = args.screenPoint;
    NPGUILabel::OnMouseDown(args);
    Redraw();
}

void NPGUIButton::OnMouseRise(NPGUIEventArgs& args)
{
    m_TouchPT = args.screenPoint;
    NPGUILabel::OnMouseRise(args);
    Redraw();
}

void NPGUIButton::OnMouseDrag(NPGUIEventArgs& args)
{
    m_TouchPT = args.screenPoint;
    NPGUILabel::OnMouseDrag(args);
    Redraw();
}

void NPGUIButton::OnMouseClick(NPGUIEventArgs& args)
{
    NPGUILabel::OnMouseClick(args);
    HandleEvent(NPGUIEvent::ButtonClick, args);
}

// ---------------------------------------------------------------- drawing

NPRect NPGUIButton::FrameRect() const
{
    if (m_bDrawInner)
        return GetClientRect();
    const NPVector2 size = RenderSize();
    return NPRect(0, 0, static_cast<int>(size.x), static_cast<int>(size.y));
}

void NPGUIButton::RenderDownFrames()
{
    if (!m_bDrawFrame)
        return;
    const NPRect rect = FrameRect();
    for (const NPGUIFrameRefWrap& f : m_DownFrame)
        DrawFrame(rect, f.m_Color, f.m_Frame, m_uDrawAlign);
}

void NPGUIButton::RenderBack()
{
    // With DrawFrame off, a pressed button draws no frames at all, since the label's back is
    // skipped too.
    if (WasPressed())
        RenderDownFrames();
    else
        NPGUILabel::RenderBack();
}

NPRect NPGUIButton::GetTextRect()
{
    NPRect rect = GetClientRect();
    if (WasPressed()) {
        const int dx = Pixels(m_TextDownDist.x);
        const int dy = Pixels(m_TextDownDist.y);
        // Both edges move by the same amount, so the size stays: (10, 5, 110, 35) with the offset
        // (2.6, -1) becomes (12, 4, 112, 34).
        rect = NPRect(rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy);
    }
    return rect;
}

NPRect NPGUIButton::GetShownTextRectAbs()
{
    // Uses the same rectangle as RenderFore, so the reported place moves with the drawn text.
    return PlacedTextRectAbs(m_strText, GetTextRect());
}

void NPGUIButton::RenderFore()
{
    if (!m_strText.empty())
        DrawText(m_strText, GetTextRect());
}

NPFontInfo NPGUIButton::GetRealFontInfo() const
{
    // Asks for the capture only, so a finger that slides off puts the frames and offset back but
    // keeps the pressed text style. GetRealFontDraw must make the same choice, or font and style
    // would disagree.
    return RealFontInfoFor(WasCaught() ? GetTextDownDraw() : GetTextBackDraw());
}

NPFontDraw NPGUIButton::GetRealFontDraw()
{
    return TintedDraw(WasCaught() ? GetTextDownDraw() : GetTextBackDraw());
}

void NPGUIButton::GreyDownFramesWhenNone(TiXmlElement* node)
{
    (void)node;
    // Needs both frame lists to be read already. Each copy keeps the back frame's picture but
    // takes grey in place of its colour; a button with down frames is left alone.
    if (m_DownFrame.empty())
        for (const NPGUIFrameRefWrap& f : m_BackFrame)
            m_DownFrame.push_back(NPGUIFrameRefWrap(f.m_Frame, NPColor::Gray));
}
