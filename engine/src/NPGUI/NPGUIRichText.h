#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "NPFontDraw.h"
#include "NPFontInfo.h"
#include "NPGUIControlOf.h"
#include "NPGUILabel.h"

// A label whose content is a list of icons and text runs flowed left to
// right into lines of a fixed height, text broken between words where the
// client width is used up and after line feeds. The lines are rebuilt on
// every render from the elements, size, language and colour.
class NPGUIRichText : public NPGUIControlOf<NPGUIRichText, NPGUILabel>
{
    NP_DECLARE_RTTI
public:
    struct RichElem
    {
        NPGUIFrameRef m_Icon;
        std::wstring m_strText;
        std::string m_strTextKey;
        NPFontDraw m_TextDraw;

        template <class V>
        static void Properties(V& v)
        {
            v(NPGUIKey::Icon, &RichElem::m_Icon);
            v(NPGUIKey::Text, &RichElem::m_strText);
            v(NPGUIKey::TextKey, &RichElem::m_strTextKey);
            v(NPGUIKey::TextDraw, &RichElem::m_TextDraw);
        }
    };

    // One placed piece of a line; the rectangle is relative to the top left
    // of the laid-out block, pixels.
    struct LineElem
    {
        uint32_t m_uElem = 0;
        NPRect m_Rect;
        NPGUIFrameRef m_Icon;
        std::wstring m_strText;
        NPFontInfo m_FontInfo;
        NPFontDraw m_FontDraw;
    };
    using Line = std::vector<LineElem>;

    explicit NPGUIRichText(NPGUIWindow* window = nullptr);

    void SplitElem();
    // The width of the last line; appends an empty line when there is none.
    int32_t GetLineReal();
    void AddLineText(uint32_t elem, const std::wstring& text, const NPFontInfo& font, const NPFontDraw& draw);
    void AddLineIcon(uint32_t elem, const NPGUIFrameRef& icon);
    const std::vector<Line>& GetLines() const { return m_Lines; }
    // The line height, pixels.
    int32_t GetLineHeight() const;
    // Where the laid-out block's top left goes in the control, pixels: the
    // client rectangle's corner moved by the alignment code (horizontally
    // only for a single line).
    NPVector2 GetBlockOrigin();

    void Retext() override;
    void RenderFore() override;
    // Every piece of text and icon of its lines together.
    NPRect GetShownTextRectAbs() override;

    // Stored, loaded and cloned only; the layout uses m_UnitHeight.
    uint32_t m_uLineHeight = 20;
    NPGUIUnit m_UnitHeight;
    std::vector<RichElem> m_RichElemList;

    template <class V>
    static void Properties(V& v)
    {
        v(NPGUIKey::LineHeight, &NPGUIRichText::m_uLineHeight);
        v(NPGUIKey::UnitHeight, &NPGUIRichText::m_UnitHeight);
        v({"RichElemList", "RichElem"}, &NPGUIRichText::m_RichElemList);
    }

private:
    // The longest front part of `rest` that fits in `width` by whole words
    // (ending after a line feed); with `force`, at least one character.
    std::wstring FrontPart(const std::wstring& rest, const NPFontInfo& font, const NPFontDraw& draw, int32_t width,
                           bool force) const;

    std::vector<Line> m_Lines;
};
