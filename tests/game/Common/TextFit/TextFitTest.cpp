/*
 * Checks how label text is shortened with dots and how high it stands once wrapped, using a font
 * with fixed steps so that each expected size can be worked out by hand. The fixture builds labels
 * through MakeLabel and owns them until the test ends. A last test runs without the fixture to
 * cover a label that has no usable font.
 */
#include <string>
#include <vector>

#include "FontFixture.h"
#include "NPGUILabel.h"
#include "TextFit.h"

using namespace Lumora;

namespace {

// A label whose text rectangle is (200, 300) - (200 + textWidth, 320) in
// the art font, 12 pixels high.
NPOwned<NPGUILabel> MakeLabel(const NPFontInfo& font, int textWidth, bool wrap)
{
    NPOwned<NPGUILabel> label = NPMakeOwned<NPGUILabel>();
    label->m_RenderPT = NPGUIUnitVec2(0.0f, 200.0f, 0.0f, 300.0f);
    label->m_RenderSZ = NPGUIUnitVec2(0.0f, static_cast<float>(textWidth), 0.0f, 20.0f);
    label->m_TextFontInfoList[0] = font;
    label->m_TextFontUnitList[0] = NPGUIUnit(0.0f, static_cast<float>(font.size));
    label->m_bTextSL = !wrap;
    // Comes after the position and size are set, since the label's rectangle is worked out from
    // them.
    label->RecalcRecur();
    return label;
}

// Every glyph of the art font advances 10 pixels; lines step 12.
class TextFit : public FontFixture
{
protected:
    NPGUILabel& Label(int textWidth, bool wrap)
    {
        // The fixture keeps the label, so the returned reference stays good when later calls make
        // the vector grow.
        m_labels.push_back(MakeLabel(Art(), textWidth, wrap));
        return *m_labels.back();
    }
    std::vector<NPOwned<NPGUILabel>> m_labels;
};

// Text stays whole only when it is narrower than the limit, while a shortened one may fill it
// exactly. Once cut, the reported width is the limit itself: "ab" takes 20 pixels but reports 25.
// Negative dot counts act as zero.
TEST_F(TextFit, AddsDotsWhenTheTextDoesNotFit)
{
    const struct
    {
        const char* text;
        int maxWidth;
        int dots;
        const wchar_t* result;
        float width;
        bool cut;
    } cases[] = {
        {"abcd", 50, 3, L"abcd", 40.0f, false},      // 40 < 50
        {"abcd", 40, 3, L"a...", 40.0f, true},       // not below: 10 + 30 fits
        {"abcdefgh", 65, 2, L"abcd..", 65.0f, true}, // 40 + 20 <= 65 < 50 + 20
        {"abcd", 20, 3, L"...", 20.0f, true},        // not even the dots fit
        {"", 0, 1, L".", 0.0f, true},
        {"abc", 25, 0, L"ab", 25.0f, true},
        {"abc", 25, -4, L"ab", 25.0f, true},
        {"\xc3\xa9t\xc3\xa9", 100, 3, L"\u00e9t\u00e9", 30.0f, false},
    };
    for (const auto& c : cases) {
        float width = -1.0f;
        // Starts as the opposite of the expected value, so a call that leaves it unset fails.
        bool cut = !c.cut;
        EXPECT_EQ(AddDotStringSet(Label(100, false), c.text, c.maxWidth, c.dots, &width, &cut), c.result)
            << c.text << " " << c.maxWidth;
        EXPECT_EQ(width, c.width) << c.text;
        EXPECT_EQ(cut, c.cut) << c.text;
    }
    EXPECT_EQ(AddDotStringSet(Label(100, false), "abcd", 40, 3), L"a...");
    // A wild dot count is capped.
    EXPECT_EQ(AddDotStringSet(Label(100, false), "abcdef", 10, 1000000), std::wstring(64, L'.'));
}

// "ab cd" is 50 pixels wide: at 30 with wrapping it takes two lines, 2 * 12 = 24, and without
// wrapping one. Empty text or a zero width gives 0.
TEST_F(TextFit, RealHeightFollowsWidthAndWrap)
{
    const struct
    {
        const wchar_t* text;
        int width;
        bool wrap;
        int height;
    } cases[] = {
        {L"ab cd", 30, true, 24},   {L"ab cd", 100, true, 12}, {L"ab cd", 30, false, 12},
        {L"ab\ncd", 100, true, 24}, {L"", 100, true, 0},       {L"ab", 0, true, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetLabelRealHeight(Label(c.width, c.wrap), c.text), c.height) << c.width << " " << c.wrap;
}

} // namespace

// With a default font info the height is 0 and the text comes back whole, although the limit is
// only 10.
TEST(TextFitWithoutFonts, MeasuresNothing)
{
    NPOwned<NPGUILabel> label = MakeLabel(NPFontInfo(), 100, false);
    EXPECT_EQ(GetLabelRealHeight(*label, L"abc"), 0);
    bool cut = true;
    EXPECT_EQ(AddDotStringSet(*label, "abc", 10, 3, nullptr, &cut), L"abc");
    EXPECT_FALSE(cut);
}
