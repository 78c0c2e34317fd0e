#pragma once

#include <string>

#include "NPGUICaret.h"
#include "NPGUIControlOf.h"
#include "NPGUIImeManager.h"
#include "NPGUILabel.h"

// A one-line text field: a label whose text the user changes through the
// platform keyboard. A touch places the caret and attaches the box to the
// text-input manager; the box shows the part of its text from m_uFirstShown
// that fits its client rectangle (or its hint while empty), a blue
// selection and, while it holds the focus, the blinking caret.
//
// Character indices count the label's wide characters. Invariants after
// every public operation: m_uSelStart <= m_uSelEnd <= text length, and
// m_uCaretIndex <= text length.
class NPGUIEditBox : public NPGUIControlOf<NPGUIEditBox, NPGUILabel>, public NPGUIImeClient
{
    NP_DECLARE_RTTI
public:
    static constexpr uint32_t kDefaultMaxLength = 1024;
    static constexpr int kCaretWidth = 3; // pixels
    static constexpr uint8_t kDefaultAlign = 3;

    explicit NPGUIEditBox(NPGUIWindow* window = nullptr);

    // How many characters from m_uFirstShown fit the text area's width.
    unsigned int GetShowCount();
    void SetCaretRT() override;
    // Scrolls so that the caret is in view.
    void SetCaretVisible() override;
    // `point` relative to the control, in pixels.
    virtual unsigned int GetTextIndexByPosition(const NPVector2& point);
    // Index within `text` at x (pixels from its start) and the width of
    // `text`, both measured on the masked form in a password box.
    unsigned int GetCharIndex(const std::wstring& text, float x);
    int GetTextWidth(const std::wstring& text);

    NPFontInfo GetRealFontInfo() const override;
    NPFontDraw GetRealFontDraw() override;
    void OnTextChanged(NPGUIEventArgs& args) override;

    void OnMouseDown(NPGUIEventArgs& args) override;
    void OnMouseDrag(NPGUIEventArgs& args) override;
    void OnLostFocus(NPGUIEventArgs& args) override;
    void Update(float dt) override;
    void Render() override;
    void RenderFore() override;
    NPRect GetShownTextRectAbs() override;

    // ---- text-input manager
    NPGUIControl& GetImeControl() override { return *this; }
    const std::wstring& GetImeText() const override { return m_strText; }
    unsigned int GetMaxLength() const override { return m_uMaxLength; }
    bool IsPassword() const override { return m_bPassword; }
    bool IsNumberOnly() const override { return m_bNumberOnly; }
    unsigned int GetCaretIndex() const override { return m_uCaretIndex; }
    void SetImeText(const std::wstring& text) override;
    void OnTextChanged() override;
    void SetCaretIndex(unsigned int index) override;

    unsigned int GetSelStart() const { return m_uSelStart; }
    unsigned int GetSelEnd() const { return m_uSelEnd; }
    unsigned int GetFirstShown() const { return m_uFirstShown; }
    const NPGUICaret& GetCaret() const { return *m_pCaret; }
    bool HasFocus() const;
    // Clears a selection, redrawing when there was one.
    void ClearSelection();

    uint32_t m_uMaxLength = kDefaultMaxLength;
    bool m_bPassword = false;
    bool m_bReadOnly = false; // stored only: no editing operation reads it
    bool m_bNumberOnly = false;
    std::wstring m_strHintText;
    NPFontDraw m_HintTextDraw = NPFontDraw::Default;

    template <class V>
    static void Properties(V& v)
    {
        v(NPGUIKey::MaxLength, &NPGUIEditBox::m_uMaxLength);
        v(NPGUIKey::Password, &NPGUIEditBox::m_bPassword);
        v(NPGUIKey::ReadOnly, &NPGUIEditBox::m_bReadOnly);
        v(NPGUIKey::NumberOnly, &NPGUIEditBox::m_bNumberOnly);
        v(NPGUIKey::HintText, &NPGUIEditBox::m_strHintText);
        v(NPGUIKey::HintTextDraw, &NPGUIEditBox::m_HintTextDraw);
    }

protected:
    // The text as shown and measured: "*" for every character in a
    // password box.
    std::wstring Masked(const std::wstring& text) const;
    // Characters [from, to) of the text, bounded by its length.
    std::wstring Part(unsigned int from, unsigned int to) const;
    unsigned int TextLength() const { return static_cast<unsigned int>(m_strText.size()); }
    // The client rectangle in control-local pixels.
    NPRect TextArea() const { return GetClientRect(); }
    // The text area in screen pixels, scaled and placed at the control's
    // absolute position.
    NPRect TextAreaAbs();
    // A rectangle in the control's own pixels, scaled and placed at the
    // control's absolute position (screen pixels).
    NPRect LocalToScreen(const NPRect& local);
    // A touch point relative to the control (screen pixels) in the
    // control's own pixels.
    NPVector2 TouchToLocal(const NPVector2& point);
    // Fills in blue the selected part of the characters [from, from +
    // count), which are drawn from the left edge of `row` (local pixels).
    void DrawSelection(unsigned int from, unsigned int count, const NPRect& row);

    unsigned int m_uSelStart = 0;
    unsigned int m_uSelEnd = 0;
    NPOwned<NPGUICaret> m_pCaret;
    unsigned int m_uCaretIndex = 0;
    unsigned int m_uFirstShown = 0;
    unsigned int m_uSelAnchor = 0; // where the current touch began
};
