#pragma once

#include <string>
#include <vector>

#include "NPGUIControlOf.h"
#include "NPGUIEditBox.h"

// A wrapping multi-line edit box. Its text always ends with a line feed;
// the layout splits it into lines of the text area's width, each drawn one
// line height (UnitHeight in pixels) below the previous. It never scrolls:
// with a shown-line count n > 0 only the last n lines are kept.
class NPGUIMultiEditBox : public NPGUIControlOf<NPGUIMultiEditBox, NPGUIEditBox>
{
    NP_DECLARE_RTTI
public:
    static constexpr int kCaretWidth = 5; // pixels
    static constexpr int32_t kDefaultLineHeight = 20;

    // One line: its first character's index in the text and its length.
    struct LineInfo
    {
        unsigned int start = 0;
        unsigned int length = 0;
    };

    explicit NPGUIMultiEditBox(NPGUIWindow* window = nullptr) : NPGUIControlOf(window) {}

    // Re-wraps the text into m_Lines.
    void SplitText();
    // 0 keeps all lines; n > 0 keeps the last n (takes effect at the next
    // SplitText).
    void SetShowLineCount(unsigned int count) { m_uShowLineCount = count; }
    unsigned int GetShowLineCount() const { return m_uShowLineCount; }
    const std::vector<LineInfo>& GetLines() const { return m_Lines; }
    // The line holding the character index (see the source).
    unsigned int GetLineIndexByIndex(unsigned int index) const;
    // The line height in pixels.
    int GetLineHeight() const;

    void SetCaretRT() override;
    void SetCaretVisible() override;
    unsigned int GetTextIndexByPosition(const NPVector2& point) override;
    using NPGUIEditBox::OnTextChanged;
    void OnTextChanged(NPGUIEventArgs& args) override;
    void OnLoadProperty(NPGUIEventArgs& args) override;
    // A keyed text from the language table ends in a line feed too.
    void Retext() override;
    void OnRenderSZChanged(NPGUIEventArgs& args) override;
    void PerformLayout() override;
    void RenderFore() override;
    // The text area while it holds lines: they are drawn clipped to it.
    NPRect GetShownTextRectAbs() override;

    int32_t m_iLineHeight = kDefaultLineHeight; // design pixels, stored only
    NPGUIUnit m_UnitHeight;                     // the line height used

    template <class V>
    static void Properties(V& v)
    {
        v(NPGUIKey::LineHeight, &NPGUIMultiEditBox::m_iLineHeight);
        v(NPGUIKey::UnitHeight, &NPGUIMultiEditBox::m_UnitHeight);
    }

private:
    std::vector<LineInfo> m_Lines;
    unsigned int m_uShowLineCount = 0;
};
