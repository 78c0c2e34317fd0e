#pragma once

#include <cstdint>

#include "NPColor.h"
#include "NPValueForms.h"

// How to draw text: flags, gaps and colours. DrawFlag bit 0 draws a drop
// shadow, bit 4 an underline; the other bits belong to the GUI controls.
// The outline thickness is the font's, not StrokeWidth (stored only).
struct NPFontDraw : public NPFontDrawForm
{
    static constexpr uint32_t kShadow = 0x1;
    static constexpr uint32_t kUnderline = 0x10;

    NPFontDraw()
    {
        normalColor = NPColor(1.0f, 1.0f, 1.0f, 1.0f);
        shadowColor = NPColor(0.0f, 0.0f, 0.0f, 1.0f);
        strokeColor = NPColor(0.0f, 0.0f, 0.0f, 1.0f);
        shadowWidth = 2;
        strokeWidth = 1;
    }

    static const NPFontDraw Default;
};
