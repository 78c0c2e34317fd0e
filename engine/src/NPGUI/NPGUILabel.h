#pragma once

#include <string>
#include <vector>

#include "NPFontDraw.h"
#include "NPFontInfo.h"
#include "NPGUIControl.h"
#include "NPGUIControlOf.h"

class NPMatrix4x4;

// A control that shows a text, or the language table's text of its key, in
// its client rectangle. Its three style lists (drawing style, font, font
// size) hold one entry per language, indexed by NPConfig::mGlobalLang; a
// language beyond a list's end uses entry 0.
//
// Invariant: every style list holds at least one entry.
class NPGUILabel : public NPGUIControlOf<NPGUILabel, NPGUIControl>
{
    NP_DECLARE_RTTI
public:
    // Alignment codes: column = code % 3 (left, centre, right), row =
    // code / 3 (top, middle, bottom); a code above kMaxAlign is top left.
    static constexpr uint8_t kMaxAlign = 8;
    // DrawFlag bit that draws the text outlined: the font's style then
    // becomes the stroke width, keying separate glyph textures.
    static constexpr uint32_t kStrokeFlag = 0x2;
    // Font sizes in pixels are kept to this range, whatever a file's font
    // unit asks for.
    static constexpr int32_t kMaxFontSize = 1024;

    explicit NPGUILabel(NPGUIWindow* window = nullptr);

    void SetTextA(const std::string& utf8);
    std::string GetTextA() const;

    void SetTextBackDraw(const NPFontDraw& draw);
    const NPFontDraw& GetTextBackDraw() const;
    const NPFontInfo& GetTextFontInfo() const;
    const NPGUIUnit& GetTextFontUnit() const;

    // The font and style used for drawing: size from the font unit, style
    // from the stroke; colours tinted by the control's render colour (not
    // const: the render colour is cached on first use).
    virtual NPFontInfo GetRealFontInfo() const;
    virtual NPFontDraw GetRealFontDraw();
    virtual void OnTextChanged(NPGUIEventArgs& args);

    // `rect` in control-local pixels (left, top, right, bottom).
    void DrawText(const std::wstring& text, const NPRect& rect);
    void DrawText(const std::wstring& text, const NPRect& rect, const NPFontInfo& font, const NPFontDraw& draw,
                  uint8_t align, bool singleLine);
    // The client rectangle in control-local pixels: the render size inside
    // the padding.
    NPRect GetClientRect() const;
    // Where the letters the control shows now lie, in window pixels: the
    // rectangle the font lays its text in as RenderFore draws it; Empty
    // when it shows no text.
    virtual NPRect GetShownTextRectAbs();

    void Retext() override;
    void RenderFore() override;

    // Where DrawText lays `text` in `rect` (control-local pixels), in
    // window pixels; Empty for no text or no font engine.
    NPRect PlacedTextRectAbs(const std::wstring& text, const NPRect& rect);

    // The default font unit: NPFontInfo's default size against the GUI
    // desktop's height.
    static NPGUIUnit DefaultFontUnit();

    std::wstring m_strText;
    bool m_bTextSL = true;
    std::string m_strTextKey;
    uint8_t m_uTextAlign = 0;
    std::vector<NPFontDraw> m_TextBackDrawList;
    std::vector<NPFontInfo> m_TextFontInfoList;
    std::vector<NPGUIUnit> m_TextFontUnitList;

    template <class V>
    static void Properties(V& v)
    {
        using namespace NPGUIProp;
        v(NPGUIKey::Text, &NPGUILabel::m_strText, kLinked);
        v(NPGUIKey::TextKey, &NPGUILabel::m_strTextKey, kLinked);
        v(NPGUIKey::TextSL, &NPGUILabel::m_bTextSL);
        v(NPGUIKey::TextAlign, &NPGUILabel::m_uTextAlign);
        v({NPGUIKey::TextBackDrawList, NPGUIKey::TextBackDraw}, &NPGUILabel::m_TextBackDrawList, kAll,
          NPFontDraw::Default);
        v({NPGUIKey::TextFontInfoList, NPGUIKey::TextFontInfo}, &NPGUILabel::m_TextFontInfoList, kAll,
          NPFontInfo::Default);
        v({NPGUIKey::TextFontUnitList, NPGUIKey::TextFontUnit}, &NPGUILabel::m_TextFontUnitList, kAll,
          DefaultFontUnit());
    }

protected:
    // The label's computations of the real font and style for a drawing
    // style other than the TextBackDraw entry (pressed looks).
    NPFontInfo RealFontInfoFor(const NPFontDraw& draw) const;
    NPFontDraw TintedDraw(const NPFontDraw& style);
    // The transform of the control's text: render scale, then the absolute
    // render position.
    NPMatrix4x4 TextTransform();
    // The real render size in pixels.
    NPVector2 RenderSize() const;
};
