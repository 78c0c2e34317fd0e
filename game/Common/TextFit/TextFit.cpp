/*
 * Measures text with the font and style the label is drawn with, and shortens text that is too
 * wide for it. SetTextCutToLabel takes the width from the label's text rectangle, AddDotStringSet
 * finds the prefix that leaves room for the dots, and the result goes back to the label as UTF-8.
 * Nothing is kept between calls.
 */
#include "TextFit.h"

#include "NPFontImpl.h"
#include "NPStringUtil.h"

namespace Lumora {

namespace {

// The measuring rectangle lies left of x = -100 so that nothing laid out in
// it could become visible; its height only has to hold any text.
constexpr int kHiddenRight = -100;
constexpr int kTallEnough = 1 << 20;

} // namespace

int GetLabelRealHeight(NPGUILabel& label, const std::wstring& text)
{
    NPFontImpl* font = NPFontImpl::sInstance;
    const NPRect textRect = label.GetRenderTextRTAbs();
    const int width = textRect.right - textRect.left;
    if (font == nullptr || width <= 0)
        return 0;
    // The right edge is fixed and the left one moves out by the width: a label 200 wide is
    // measured from -300 to -100.
    const NPRect hidden(kHiddenRight - width, 0, kHiddenRight, kTallEnough);
    return font->MearsureSizeH(text, label.GetRealFontInfo(), label.GetRealFontDraw(), hidden, label.m_bTextSL);
}

std::wstring AddDotStringSet(NPGUILabel& label, const std::string& utf8, int maxWidth, int dotCount, float* width,
                             bool* cut)
{
    const std::wstring text = NPStringUtil::UTF8ToUnicode(utf8);
    NPFontImpl* font = NPFontImpl::sInstance;
    const NPFontInfo info = label.GetRealFontInfo();
    const NPFontDraw draw = label.GetRealFontDraw();
    auto measure = [&](const std::wstring& part) {
        return font != nullptr ? font->MearsureSizeW(part, info, draw) : 0;
    };
    const int full = measure(text);
    if (full < maxWidth) {
        if (width != nullptr)
            *width = static_cast<float>(full);
        if (cut != nullptr)
            *cut = false;
        return text;
    }
    // More dots than this never fit a label; the cap keeps a wild count from
    // allocating.
    constexpr int kMaxDots = 64;
    // A negative count has to become 0 before the cast, which would turn it into a huge size.
    const std::wstring dots(static_cast<size_t>(dotCount < 0 ? 0 : (dotCount > kMaxDots ? kMaxDots : dotCount)), L'.');
    const int dotsWidth = measure(dots);
    size_t kept = 0;
    // Grows the prefix one character at a time and stops at the first that is too wide. With
    // maxWidth 100 and dots 12 wide, prefixes of 80, 88 and 95 keep the second. Dots wider than
    // maxWidth keep no text, only the dots.
    while (kept < text.size() && measure(text.substr(0, kept + 1)) + dotsWidth <= maxWidth)
        ++kept;
    if (width != nullptr)
        *width = static_cast<float>(maxWidth);
    if (cut != nullptr)
        *cut = true;
    return text.substr(0, kept) + dots;
}

void SetTextCutToLabel(NPGUILabel* label, const std::string& utf8, int dotCount)
{
    if (label == nullptr)
        return;
    const NPRect area = label->GetRenderTextRTAbs();
    const std::wstring cut = AddDotStringSet(*label, utf8, area.right - area.left, dotCount);
    if (cut != label->m_strText)
        label->SetTextA(NPStringUtil::UnicodeToUTF8(cut));
}

} // namespace Lumora
