#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "../NPFont/FontFixture.h"
#include "GUITestSupport.h"
#include "NPFTDraw.h"
#include "NPGUIButton.h"
#include "NPGUIDesktop.h"
#include "NPGUIEditBox.h"
#include "NPGUILabel.h"
#include "NPGUILabelCondition.h"
#include "NPGUIMultiEditBox.h"
#include "NPRect.h"

namespace {

// Where each kind of label says the letters it shows now lie, in window
// pixels: the control at (20, 10), 200 x 60, its text in the 10-pixel art
// font at the client rectangle's top left; Empty when it shows none.
class ShownText : public FontFixture
{
protected:
    ShownText() : FontFixture(256, 128) {}
    void SetUp() override
    {
        FontFixture::SetUp();
        NPConfig::mGUIDesktop = NPVector2(256, 128);
        NPConfig::mOriDesktop = NPVector2(256, 128);
        NPConfig::mGUIAdapter = 0;
        NPGUIDesktop::Init();
    }
    void TearDown() override
    {
        NPGUIDesktop::ShutDown();
        FontFixture::TearDown();
    }
    template <class T>
    T* Add()
    {
        auto* label = static_cast<T*>(NPGUIDesktop::sInstance->AddChild(NPGUIControlOwned(new T()), true));
        PlaceControl(*label, 20, 10, 200, 60);
        label->m_TextFontInfoList[0] = Art();
        return label;
    }
};

struct ShownCase
{
    const char* name;
    std::function<NPGUILabel*(ShownText&)> make;
    int width; // of the letters from the left edge, x 20; 0: none shown (Empty)
    int top = 10; // of the letters: the control's top, or its line centred in it
};

class ShownTextCases : public ShownText, public ::testing::WithParamInterface<ShownCase>
{
public:
    template <class T>
    T* Make()
    {
        return Add<T>();
    }
};

NPGUILabelCondition* Condition(ShownText& f, unsigned long index)
{
    auto* label = static_cast<ShownTextCases&>(f).Make<NPGUILabelCondition>();
    NPGUILabelCondition::RenderText a, bb, ccc;
    a.m_strText = L"a";
    bb.m_strText = L"bb";
    ccc.m_strText = L"ccc";
    label->m_RenderTextList = {a, bb, ccc};
    label->SetIndex(index);
    return label;
}

const ShownCase kShownCases[] = {
    {"Label",
     [](ShownText& f) {
         auto* label = static_cast<ShownTextCases&>(f).Make<NPGUILabel>();
         label->m_strText = L"abc";
         return static_cast<NPGUILabel*>(label);
     },
     30},
    {"LabelWithoutText", [](ShownText& f) { return static_cast<ShownTextCases&>(f).Make<NPGUILabel>(); }, 0},
    {"ConditionShowsItsSelectedText", [](ShownText& f) { return static_cast<NPGUILabel*>(Condition(f, 1)); }, 20},
    {"ConditionAtItsLastText", [](ShownText& f) { return static_cast<NPGUILabel*>(Condition(f, 2)); }, 30},
    {"ConditionPastItsTexts", [](ShownText& f) { return static_cast<NPGUILabel*>(Condition(f, 3)); }, 0},
    {"ButtonCaption",
     [](ShownText& f) {
         auto* button = static_cast<ShownTextCases&>(f).Make<NPGUIButton>();
         button->m_strText = L"abcd";
         return static_cast<NPGUILabel*>(button);
     },
     40},
    {"EditBoxHint",
     [](ShownText& f) {
         auto* box = static_cast<ShownTextCases&>(f).Make<NPGUIEditBox>();
         box->m_strHintText = L"hint";
         return static_cast<NPGUILabel*>(box);
     },
     40, 34},
    {"EditBoxText",
     [](ShownText& f) {
         auto* box = static_cast<ShownTextCases&>(f).Make<NPGUIEditBox>();
         box->m_strHintText = L"hint";
         box->SetTextA("hello");
         return static_cast<NPGUILabel*>(box);
     },
     50, 34},
    {"NewMultiLineBox", [](ShownText& f) { return static_cast<ShownTextCases&>(f).Make<NPGUIMultiEditBox>(); }, 0},
    // Its text, once changed, ends in a line feed: one alone is an empty box.
    {"EmptiedMultiLineBox",
     [](ShownText& f) {
         auto* box = static_cast<ShownTextCases&>(f).Make<NPGUIMultiEditBox>();
         box->SetTextA("a");
         box->SetTextA("");
         EXPECT_EQ(box->m_strText, L"\n");
         return static_cast<NPGUILabel*>(box);
     },
     0},
    // Its lines are drawn clipped to its text area: the area is where they lie.
    {"MultiLineBoxOfOneCharacter",
     [](ShownText& f) {
         auto* box = static_cast<ShownTextCases&>(f).Make<NPGUIMultiEditBox>();
         box->SetTextA("a");
         return static_cast<NPGUILabel*>(box);
     },
     200},
};

TEST_P(ShownTextCases, LettersLieWhereTheControlDrawsThem)
{
    const ShownCase& c = GetParam();
    NPGUILabel* label = c.make(*this);
    ASSERT_NE(label, nullptr);
    NPGUIDesktop::sInstance->Update(0.0f);
    const NPRect shown = label->GetShownTextRectAbs();
    if (c.width == 0) {
        EXPECT_EQ(shown, NPRect::Empty);
        return;
    }
    EXPECT_EQ(shown.left, 20);
    EXPECT_EQ(shown.top, c.top);
    EXPECT_EQ(shown.right - shown.left, c.width);
    EXPECT_GT(shown.bottom, shown.top);
}

// Placed as the label's alignment places them: bottom right at code 8, the
// last; a code past it is top left.
TEST_F(ShownText, LettersFollowTheAlignment)
{
    auto* label = Add<NPGUILabel>();
    label->m_strText = L"abc";
    label->m_uTextAlign = NPGUILabel::kMaxAlign;
    NPGUIDesktop::sInstance->Update(0.0f);
    NPRect shown = label->GetShownTextRectAbs();
    EXPECT_EQ(shown.right, 220);
    EXPECT_EQ(shown.bottom, 70);
    EXPECT_EQ(shown.right - shown.left, 30);
    // Past the last code, whatever the code's column and row would be.
    for (const uint32_t past : {1u, 2u, 3u, 5u}) {
        label->m_uTextAlign = uint8_t(NPGUILabel::kMaxAlign + past);
        shown = label->GetShownTextRectAbs();
        EXPECT_EQ(shown.left, 20) << int(label->m_uTextAlign);
        EXPECT_EQ(shown.top, 10) << int(label->m_uTextAlign);
    }
}

// Once the font engine is gone (the fonts still listed), a label's words
// lie nowhere: asking where does not reach for the engine.
TEST_F(ShownText, NoWordsLieAnywhereWithoutTheFontEngine)
{
    auto* label = Add<NPGUILabel>();
    label->m_strText = L"abc";
    NPGUIDesktop::sInstance->Update(0.0f);
    ASSERT_NE(label->GetShownTextRectAbs(), NPRect::Empty);
    NPFTDraw::ShutDown();
    EXPECT_EQ(label->GetShownTextRectAbs(), NPRect::Empty);
    NPFTDraw::Init();
}

INSTANTIATE_TEST_SUITE_P(Kinds, ShownTextCases, ::testing::ValuesIn(kShownCases),
                         [](const ::testing::TestParamInfo<ShownCase>& info) { return std::string(info.param.name); });

} // namespace
