/*
 * Turns touches into a caret position and a selection, and draws the stretch of text that fits the
 * box. Text, caret and selection are all indices into the label's string, and measuring goes
 * through the masked form, so a password box is measured as it is drawn. After the caret moves,
 * SetCaretVisible must run before SetCaretRT, because the caret rectangle is measured from the
 * first shown character. Text changes end in OnTextChanged, which brings the indices back into
 * range before the text-input manager and the event handlers hear of it.
 */
#include "NPGUIEditBox.h"

#include <algorithm>

#include "NP2DSRenderUtil.h"
#include "NPFontImpl.h"
#include "NPGUICaret.h"
#include "NPGUIControlOfBody.h"
#include "NPGUIDesktop.h"

NP_IMPLEMENT_RTTI(NPGUIEditBox, NPGUILabel)

template class NPGUIControlOf<NPGUIEditBox, NPGUILabel>;

NPGUIEditBox::NPGUIEditBox(NPGUIWindow* window) : NPGUIControlOf(window), m_pCaret(NPMakeOwned<NPGUICaret>())
{
    m_uTextAlign = kDefaultAlign;
}

bool NPGUIEditBox::HasFocus() const
{
    const NPGUIDesktop* desktop = NPGUIDesktop::sInstance;
    return desktop != nullptr && desktop->GetFocusCtrl() == this;
}

// ---------------------------------------------------------------- measuring

std::wstring NPGUIEditBox::Masked(const std::wstring& text) const
{
    // One star stands for each character, so an index or count found on the masked text also holds
    // for the real one.
    return m_bPassword ? std::wstring(text.size(), L'*') : text;
}

std::wstring NPGUIEditBox::Part(unsigned int from, unsigned int to) const
{
    const size_t length = m_strText.size();
    const size_t a = std::min<size_t>(from, length);
    // A reversed range gives an empty string. For "hello", Part(3, 99) is "lo" and Part(4, 2) is
    // empty.
    const size_t b = std::min<size_t>(std::max(from, to), length);
    return m_strText.substr(a, b - a);
}

unsigned int NPGUIEditBox::GetCharIndex(const std::wstring& text, float x)
{
    NPFontImpl* engine = NPFontImpl::sInstance;
    if (engine == nullptr)
        return 0;
    return engine->GetCharIndex(Masked(text), GetRealFontInfo(), GetRealFontDraw(), x);
}

int NPGUIEditBox::GetTextWidth(const std::wstring& text)
{
    NPFontImpl* engine = NPFontImpl::sInstance;
    if (engine == nullptr || text.empty())
        return 0;
    return engine->MearsureSizeW(Masked(text), GetRealFontInfo(), GetRealFontDraw());
}

unsigned int NPGUIEditBox::GetShowCount()
{
    NPFontImpl* engine = NPFontImpl::sInstance;
    // Nothing is left to show once the scroll position reaches the end of the text.
    if (engine == nullptr || m_uFirstShown >= TextLength())
        return 0;
    const NPRect area = TextArea();
    const std::wstring fitted = engine->GetWidthText(Masked(Part(m_uFirstShown, TextLength())), GetRealFontInfo(),
                                                     GetRealFontDraw(), area.right - area.left);
    return static_cast<unsigned int>(fitted.size());
}

NPRect NPGUIEditBox::TextAreaAbs()
{
    return LocalToScreen(TextArea());
}

NPRect NPGUIEditBox::LocalToScreen(const NPRect& local)
{
    const NPVector2 scale = GetRenderRealScale();
    const NPVector2 at = GetRenderRealPTAbs();
    // The offset is scaled, then added to the absolute position, and the cast drops the fraction:
    // position 100, left 5 and scale 1.5 give 107.
    return NPRect(static_cast<int>(at.x + static_cast<float>(local.left) * scale.x),
                  static_cast<int>(at.y + static_cast<float>(local.top) * scale.y),
                  static_cast<int>(at.x + static_cast<float>(local.right) * scale.x),
                  static_cast<int>(at.y + static_cast<float>(local.bottom) * scale.y));
}

NPVector2 NPGUIEditBox::TouchToLocal(const NPVector2& point)
{
    // Touches carry screen pixels from the control's corner; the text area
    // and the glyph widths are in the control's own unscaled pixels.
    const NPVector2 scale = GetRenderRealScale();
    // An axis with zero scale is passed through unchanged to avoid dividing by zero.
    return NPVector2(scale.x != 0.0f ? point.x / scale.x : point.x, scale.y != 0.0f ? point.y / scale.y : point.y);
}

NPFontInfo NPGUIEditBox::GetRealFontInfo() const
{
    // While the box is empty the hint is what gets drawn, so its font settings apply.
    return m_strText.empty() ? RealFontInfoFor(m_HintTextDraw) : NPGUILabel::GetRealFontInfo();
}

NPFontDraw NPGUIEditBox::GetRealFontDraw()
{
    return m_strText.empty() ? TintedDraw(m_HintTextDraw) : NPGUILabel::GetRealFontDraw();
}

// ---------------------------------------------------------------- caret

void NPGUIEditBox::SetCaretVisible()
{
    // A caret left of the view becomes the first shown character. To the right, the view moves one
    // character at a time and measures again, since widths differ: with 10 fitting each time,
    // first 0 and caret 12 end at first 2.
    if (m_uCaretIndex < m_uFirstShown)
        m_uFirstShown = m_uCaretIndex;
    // Ends at the latest when m_uFirstShown reaches the caret.
    while (m_uFirstShown + GetShowCount() < m_uCaretIndex)
        ++m_uFirstShown;
    Redraw();
}

void NPGUIEditBox::SetCaretRT()
{
    const NPRect area = TextArea();
    // This relies on m_uFirstShown not being past the caret; otherwise the part is empty and the
    // caret sits at the left edge.
    const int x = area.left + GetTextWidth(Part(m_uFirstShown, m_uCaretIndex));
    m_pCaret->SetCaretRT(LocalToScreen(NPRect(x, area.top, x + kCaretWidth, area.bottom)));
}

unsigned int NPGUIEditBox::GetTextIndexByPosition(const NPVector2& point)
{
    if (m_strText.empty())
        return 0;
    const float x = TouchToLocal(point).x - static_cast<float>(TextArea().left);
    const unsigned int shown = GetShowCount();
    // GetCharIndex counts within the shown part, so the scroll position is added: index 3 with
    // first shown 2 is character 5.
    return m_uFirstShown + GetCharIndex(Part(m_uFirstShown, m_uFirstShown + shown), x);
}

void NPGUIEditBox::SetCaretIndex(unsigned int index)
{
    // Only the index changes here; scrolling and the caret rectangle are left to SetCaretVisible
    // and SetCaretRT.
    m_uCaretIndex = std::min(index, TextLength());
}

// ---------------------------------------------------------------- text

void NPGUIEditBox::SetImeText(const std::wstring& text)
{
    // Only the text is replaced. The caret and selection may be out of range until OnTextChanged
    // runs.
    m_strText = text;
    m_strTextKey.clear();
}

void NPGUIEditBox::OnTextChanged()
{
    NPGUIEventArgs args(this);
    OnTextChanged(args);
}

void NPGUIEditBox::ClearSelection()
{
    // A selection dragged back to its anchor, such as 4 to 4, is empty but still gets reset to 0.
    if (m_uSelStart == m_uSelEnd && m_uSelStart == 0)
        return;
    m_uSelStart = m_uSelEnd = 0;
    Redraw();
}

void NPGUIEditBox::OnTextChanged(NPGUIEventArgs& args)
{
    (void)args;
    // The selection refers to the old text and could reach past the end of the new one.
    ClearSelection();
    if (m_uCaretIndex > TextLength()) {
        m_uCaretIndex = TextLength();
        SetCaretVisible();
        SetCaretRT();
    }
    // A shorter text may leave the scroll position past its end.
    m_uFirstShown = std::min(m_uFirstShown, m_uCaretIndex);
    Redraw();
    if (NPGUIImeManager* manager = NPGUIImeManager::sInstance)
        manager->TextChangedByProgram(this);
    // Handlers run last and get arguments made for this box, not those passed in.
    NPGUIEventArgs changed(this);
    HandleEvent(NPGUIEvent::EditBoxTextChanged, changed);
}

// ---------------------------------------------------------------- touches

void NPGUIEditBox::OnMouseDown(NPGUIEventArgs& args)
{
    NPGUILabel::OnMouseDown(args);
    ClearSelection();
    // The hit test depends on the scroll position, so it comes before SetCaretVisible can change
    // it. The anchor stays fixed for the drags that follow.
    m_uSelAnchor = GetTextIndexByPosition(args.localPoint);
    m_uCaretIndex = std::min(m_uSelAnchor, TextLength());
    SetCaretVisible();
    SetCaretRT();
    if (NPGUIImeManager* manager = NPGUIImeManager::sInstance)
        manager->AttachWithIME(this);
    m_pCaret->Reset();
}

void NPGUIEditBox::OnMouseDrag(NPGUIEventArgs& args)
{
    NPGUILabel::OnMouseDrag(args);
    if (!WasDragHorz())
        return;
    const unsigned int index = std::min(GetTextIndexByPosition(args.localPoint), TextLength());
    if (index != m_uCaretIndex) {
        m_uCaretIndex = index;
        SetCaretVisible();
        SetCaretRT();
    }
    // The text may have become shorter since the touch began, so the anchor is bounded again.
    // Anchor 6 with the caret dragged to 2 selects [2, 6), keeping start before end.
    const unsigned int anchor = std::min(m_uSelAnchor, TextLength());
    m_uSelStart = std::min(anchor, m_uCaretIndex);
    m_uSelEnd = std::max(anchor, m_uCaretIndex);
    Redraw();
}

void NPGUIEditBox::OnLostFocus(NPGUIEventArgs& args)
{
    NPGUILabel::OnLostFocus(args);
    // This undoes the attach made in OnMouseDown; the selection is left as it is.
    if (NPGUIImeManager* manager = NPGUIImeManager::sInstance)
        manager->DetachWithIME(this);
}

// ---------------------------------------------------------------- frame

void NPGUIEditBox::Update(float dt)
{
    NPGUILabel::Update(dt);
    if (HasFocus())
        m_pCaret->Update(dt);
}

void NPGUIEditBox::Render()
{
    NPGUILabel::Render();
    // The caret is a screen rectangle: it is drawn only where the control
    // is drawn as laid out.
    if (!HasFocus() || GetRenderRealScale() != NPVector2(1.0f, 1.0f) ||
        GetRenderRealAngle() != NPVector3(0.0f, 0.0f, 0.0f))
        return;
    // Clipping is shared render state, so it is saved and put back for whatever draws next. The
    // clip keeps a caret at the right edge, kCaretWidth wide, from spilling out of the text area.
    const bool clipped = NP2DSRenderUtil::WasCliped();
    const NPRect previous = NP2DSRenderUtil::GetClipRT();
    NP2DSRenderUtil::SetCliped(true);
    NP2DSRenderUtil::SetClipRT(GetClipedRealRTAbs().GetIntersection(TextAreaAbs()));
    m_pCaret->Render();
    NP2DSRenderUtil::SetClipRT(previous);
    NP2DSRenderUtil::SetCliped(clipped);
}

void NPGUIEditBox::DrawSelection(unsigned int from, unsigned int count, const NPRect& row)
{
    if (m_uSelStart == m_uSelEnd)
        return;
    // Only the overlap of the selection and the shown characters is filled. Selection [3, 8) with
    // 10 characters shown from 5 fills [5, 8), starting at the row's left edge.
    const unsigned int a = std::max(m_uSelStart, from);
    const unsigned int b = std::min(m_uSelEnd, from + count);
    if (a >= b)
        return;
    const int left = row.left + GetTextWidth(Part(from, a));
    const int width = GetTextWidth(Part(a, b));
    DrawColor(NPRect(left, row.top, left + width, row.bottom), NPColor::Blue);
}

NPRect NPGUIEditBox::GetShownTextRectAbs()
{
    // The hint is placed unmasked, as RenderFore draws it, even in a password box.
    if (m_strText.empty())
        return PlacedTextRectAbs(m_strHintText, TextArea());
    return PlacedTextRectAbs(Masked(Part(m_uFirstShown, m_uFirstShown + GetShowCount())), TextArea());
}

void NPGUIEditBox::RenderFore()
{
    const NPRect area = TextArea();
    if (m_strText.empty()) {
        if (!m_strHintText.empty())
            DrawText(m_strHintText, area);
        return;
    }
    const unsigned int shown = GetShowCount();
    // The selection is filled first so that the text is drawn over the blue.
    DrawSelection(m_uFirstShown, shown, area);
    DrawText(Masked(Part(m_uFirstShown, m_uFirstShown + shown)), area);
}
