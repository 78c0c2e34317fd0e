#pragma once

#include "NPColor.h"
#include "NPFontDraw.h"
#include "NPFontInfo.h"
#include "NPRect.h"

namespace Lumora {

// Stands in for the GUI toolkit's label (NPGUILabel) until the GUI exists:
// exactly what the text-fitting helpers read of a label. The helpers take a
// label through this type only, so the GUI's label replaces it by providing
// the same operations.
class LabelStandIn
{
public:
    const NPFontInfo& GetFontInfo() const { return m_FontInfo; }
    const NPFontDraw& GetFontDraw() const { return m_FontDraw; }
    int GetFontUnitSize() const { return m_iFontUnitSize; }
    const NPColor& GetRenderColor() const { return m_RenderColor; }
    bool IsWordWrap() const { return m_bWordWrap; }
    // The text rectangle in absolute screen coordinates.
    NPRect GetRenderTextRTAbs() const { return m_TextRect; }

    void SetFontInfo(const NPFontInfo& font) { m_FontInfo = font; }
    void SetFontDraw(const NPFontDraw& draw) { m_FontDraw = draw; }
    void SetFontUnitSize(int size) { m_iFontUnitSize = size; }
    void SetRenderColor(const NPColor& colour) { m_RenderColor = colour; }
    void SetWordWrap(bool wrap) { m_bWordWrap = wrap; }
    void SetRenderTextRTAbs(const NPRect& rect) { m_TextRect = rect; }

private:
    NPFontInfo m_FontInfo;
    NPFontDraw m_FontDraw;
    int m_iFontUnitSize = NPFontInfo::kDefaultSize;
    NPColor m_RenderColor = NPColor(1.0f, 1.0f, 1.0f, 1.0f);
    bool m_bWordWrap = false;
    NPRect m_TextRect;
};

} // namespace Lumora
