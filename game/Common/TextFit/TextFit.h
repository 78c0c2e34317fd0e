#pragma once

#include <string>

#include "NPGUILabel.h"

namespace Lumora {

// The height in pixels of the label's text laid out with its drawing font
// and style (NPGUILabel::GetRealFontInfo, GetRealFontDraw) and its
// word-wrap flag (not single line) in a rectangle as wide as its text
// rectangle; 0 without a text system or for an empty rectangle.
int GetLabelRealHeight(NPGUILabel& label, const std::wstring& text);

// The text when its width is below maxWidth; otherwise its longest prefix
// that fits together with dotCount dots, followed by the dots. width (when
// given) receives the text's width, or maxWidth when cut; cut (when given)
// whether the text was cut.
std::wstring AddDotStringSet(NPGUILabel& label, const std::string& utf8, int maxWidth, int dotCount,
                             float* width = nullptr, bool* cut = nullptr);

// Sets the label's text cut with dotCount dots to the width of its text
// rectangle (AddDotStringSet), only when that differs from what it shows.
void SetTextCutToLabel(NPGUILabel* label, const std::string& utf8, int dotCount);

} // namespace Lumora
