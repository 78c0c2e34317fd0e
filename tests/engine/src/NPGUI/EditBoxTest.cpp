/*
 * Drives single-line and multi-line edit boxes the way a user and a program would, and checks the
 * caret, selection, scrolling, text and events that result. The fixture brings up a desktop, touch
 * handling, the keyboard controller and the text-input manager, which are shared singletons, so
 * setup and teardown order matters. A touch goes through the touch handler to the box, which takes
 * the focus and attaches to the manager; typed text then runs from the controller through the
 * manager into that box. The tests at the end work without the fixture and cover defaults, saved
 * forms, cloning and bundled templates.
 */
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include "../NPFont/FontFixture.h"
#include "GUITestSupport.h"
#include "NP2DSRenderPool.h"
#include "NP2DSRenderStep.h"
#include "NPConfig.h"
#include "NP2DSRenderUtil.h"
#include "NPGUICaret.h"
#include "NPFontImpl.h"
#include "NPGUIClassTable.h"
#include "NPGUIEditBox.h"
#include "NPGUIImeManagerIOS.h"
#include "NPGUILanguage.h"
#include "NPGUILib.h"
#include "NPGUIMultiEditBox.h"
#include "NPGUITemplateList.h"
#include "v3oImeController.h"

namespace {

// Counts the events the box raises as their sender.
template <class Box>
class CountingBox : public Box
{
public:
    // Records the event first and then passes it on, so the box's own handling still runs and
    // events it raises in turn are recorded after this one.
    void HandleEvent(uint32_t id, NPGUIEventArgs& args) override
    {
        // Without the sender check, an event handed to this box on behalf of another control would
        // inflate the counts.
        if (args.sender == this)
            events.push_back(id);
        Box::HandleEvent(id, args);
    }
    int Count(uint32_t id) const { return static_cast<int>(std::count(events.begin(), events.end(), id)); }
    // The list is never cleared, so a count covers the box's whole life, including events raised
    // by a test's own preparation such as SetTextA.
    std::vector<uint32_t> events;
};

// Edit boxes on a desktop with the fixture's fonts, the touch path, the
// text-input manager and the keyboard bridge. Boxes draw with art font 0,
// whose glyphs all advance 10 pixels, so character i of a text spans
// [10 i, 10 i + 10) from the text area's left edge.
class EditBoxTest : public FontFixture
{
protected:
    static constexpr float kX = 20.0f; // the box's screen position
    // Down, Move and Rise use y = 20, which is 10 pixels below this top edge and so inside the
    // default box, whose rows are 10 to 50.
    static constexpr float kY = 10.0f;

    EditBoxTest() : FontFixture(256, 128) {}
    // Config values are set before the desktop is made, and the controller is obtained before the
    // manager that works with it.
    void SetUp() override
    {
        FontFixture::SetUp();
        // Both desktop sizes are equal, so the tests can give expected positions as plain pixels
        // counted from kX and kY, with no ratio between the two.
        NPConfig::mGUIDesktop = NPVector2(256, 128);
        NPConfig::mOriDesktop = NPVector2(256, 128);
        NPConfig::mGUIAdapter = 0;
        NPGUIDesktop::Init();
        NPGUITouchProc::Init();
        ime = v3oImeController::sharedInstance();
        NPGUIImeManager::Init();
    }
    // The desktop goes first because it owns the boxes, and a focused box is tied to the manager
    // and, through it, to the keyboard. Those two must outlive it. The ime pointer is dead after
    // destroyInstance.
    void TearDown() override
    {
        NPGUIDesktop::ShutDown();
        NPGUIImeManager::ShutDown();
        v3oImeController::destroyInstance();
        NPGUITouchProc::ShutDown();
        FontFixture::TearDown();
    }

    // The desktop takes ownership of the new box; the returned raw pointer is good until DelChild
    // or TearDown. The text is written straight into the field, so no change event is raised and a
    // multi-line box is neither split into lines nor given its line feed. That is why multi-line
    // tests pass an empty text here and call SetTextA afterwards.
    template <class Box = NPGUIEditBox>
    CountingBox<Box>* AddBox(const std::wstring& text, float width = 200.0f, float height = 40.0f)
    {
        auto* box = new CountingBox<Box>();
        NPGUIDesktop::sInstance->AddChild(NPGUIControlOwned(box), true);
        PlaceControl(*box, kX, kY, width, height);
        // Slot 0 gets the fixed-advance art font; the CharX arithmetic holds only while this font
        // is in use.
        box->m_TextFontInfoList[0] = Art();
        box->m_strText = text;
        return box;
    }
    // Screen x of the middle of character i.
    static int32_t CharX(int i) { return static_cast<int32_t>(kX) + 10 * i + 5; }
    // Down, Move and Rise share the same first argument, so that a sequence of them is handled as
    // one finger's gesture.
    static void Down(int32_t x) { NPGUITouchProc::sInstance->OnTouchDown(1, x, 20, 0, 0); }
    static void Move(int32_t x) { NPGUITouchProc::sInstance->OnTouchMove(1, x, 20, 0, 0); }
    static void Rise(int32_t x) { NPGUITouchProc::sInstance->OnTouchRise(1, x, 20, 0, 0); }
    // Hands the event directly to the controller instead of queueing it in SDL, so the text has
    // arrived by the time Type returns and the next line can check it.
    void Type(const char* utf8)
    {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // The event was zeroed, so copying at most size - 1 bytes leaves a terminating null; a
        // longer text is cut at that point.
        std::strncpy(e.text.text, utf8, sizeof(e.text.text) - 1);
        ime->handleEvent(e);
    }

    // Borrowed from the controller singleton: null before SetUp and not to be deleted here.
    v3oImeController* ime = nullptr;
};

TEST_F(EditBoxTest, TouchOnEmptyBoxPutsCaretAtZeroAndOpensTheKeyboard)
{
    auto* box = AddBox(L"");
    // The touch is at x = 55, where character 3 would be, but with no text the caret can only go
    // to 0.
    Down(CharX(3));
    EXPECT_EQ(box->GetCaretIndex(), 0u);
    EXPECT_EQ(box->GetSelStart(), box->GetSelEnd());
    EXPECT_TRUE(ime->isEditing());
    // The keyboard takes its limit from the box; 1024 is the maximum length of a fresh box.
    EXPECT_EQ(ime->maxLength(), 1024);
    EXPECT_FALSE(ime->isPassword());
    EXPECT_EQ(static_cast<NPGUIImeManagerIOS*>(NPGUIImeManager::sInstance)->GetAttached(), box);
    EXPECT_EQ(NPGUIDesktop::sInstance->GetFocusCtrl(), box);
    EXPECT_TRUE(box->GetCaret().visible);
    // The caret sits at the text area's left edge, over its height.
    EXPECT_EQ(box->GetCaret().rect, NPRect(20, 10, 23, 50));
}

// The caret is a blue bar over its rectangle while shown, and nothing once
// half a second of focus has hidden it.
TEST_F(EditBoxTest, CaretDrawsItsBarOnlyWhileShown)
{
    auto* box = AddBox(L"ab");
    Down(CharX(1));
    Rise(CharX(1));
    const NPGUICaret& caret = box->GetCaret();
    // Character 1 starts at 20 + 10 = 30, and a single-line caret is 3 pixels wide.
    ASSERT_EQ(caret.rect, NPRect(30, 10, 33, 50));
    NP2DSRenderPool pool;
    // The render target is a global pointer to a local pool, so it has to be set back to null
    // before the pool goes out of scope.
    NP2DSRenderUtil::SetRenderPool(&pool);
    caret.Render();
    ASSERT_EQ(pool.GetElements().size(), 1u);
    // The bounds start inverted, so the first vertex replaces all four of them.
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    for (const NP2DSRenderPool::Vertex& v : pool.GetElements()[0]->vertices) {
        left = std::min(left, v.x);
        right = std::max(right, v.x);
        top = std::min(top, v.y);
        bottom = std::max(bottom, v.y);
        EXPECT_EQ(v.r, 0);
        EXPECT_EQ(v.b, 255);
    }
    EXPECT_EQ(NPRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom)),
              caret.rect);

    // One step just longer than the blink period is enough to flip the caret from shown to hidden.
    box->Update(NPGUICaret::kBlinkSeconds + 0.1f);
    ASSERT_FALSE(caret.visible);
    // Empties the pool, so that anything found in it afterwards can only come from the second
    // Render.
    pool.DelElement();
    caret.Render();
    EXPECT_TRUE(pool.GetElements().empty());
    NP2DSRenderUtil::SetRenderPool(nullptr);
}

TEST_F(EditBoxTest, DragSelectsFromTheTouchToTheFinger)
{
    auto* box = AddBox(L"abcdefgh");
    Down(CharX(2));
    EXPECT_EQ(box->GetCaretIndex(), 2u);
    // The selection is half open: from the touch at 2 to the finger at 5 it covers characters 2, 3
    // and 4, and the caret stays with the finger's end.
    Move(CharX(5));
    EXPECT_EQ(box->GetSelStart(), 2u);
    EXPECT_EQ(box->GetSelEnd(), 5u);
    EXPECT_EQ(box->GetCaretIndex(), 5u);
    // Dragging back past the starting point swaps the ends, so that start stays below end: the
    // anchor 2 becomes the end and the finger's 1 the start.
    Move(CharX(1));
    EXPECT_EQ(box->GetSelStart(), 1u);
    EXPECT_EQ(box->GetSelEnd(), 2u);
    Rise(CharX(1));
    // A new touch clears the selection, one from the first character too.
    Down(CharX(0));
    EXPECT_EQ(box->GetSelStart(), 0u);
    EXPECT_EQ(box->GetSelEnd(), 0u);
    Move(CharX(3));
    ASSERT_EQ(box->GetSelEnd(), 3u);
    Rise(CharX(3));
    // A cleared selection is reported as 0 to 0, not as an empty range at the touched character 5.
    Down(CharX(5));
    EXPECT_EQ(box->GetSelStart(), 0u);
    EXPECT_EQ(box->GetSelEnd(), 0u);
}

// A scaled box draws its glyphs scaled; the finger finds the character drawn
// under it, and the caret is drawn at that character's scaled left edge.
TEST_F(EditBoxTest, TouchOnAScaledBoxFindsTheCharacterUnderTheFinger)
{
    // Worked case, scale 2 and index 7: the touch is at 20 + 2 * 75 = 170 and the caret's left
    // edge at 20 + 2 * 70 = 160. With scale 0.5 and index 6 the touch is cut from 52.5 to 52,
    // which is 64 in local pixels and still inside character 6.
    const struct
    {
        float scale;
        int index;
    } cases[] = {{1.0f, 3}, {2.0f, 3}, {2.0f, 7}, {0.5f, 6}, {1.5f, 1}};
    for (const auto& c : cases) {
        auto* box = AddBox(L"abcdefgh");
        box->m_Scale = NPVector2(c.scale, c.scale);
        // The new scale has to be worked into the box's screen geometry before a touch or the
        // caret can use it.
        box->RecalcRecur();
        const int32_t x = static_cast<int32_t>(kX + c.scale * static_cast<float>(10 * c.index + 5));
        Down(x);
        EXPECT_EQ(box->GetCaretIndex(), static_cast<unsigned int>(c.index)) << c.scale;
        EXPECT_EQ(box->GetCaret().rect.left, static_cast<int>(kX + c.scale * static_cast<float>(10 * c.index)))
            << c.scale;
        // The gesture is ended before its box is deleted. The box has to go because the next one
        // is placed at the same spot and must be the one that gets the touch.
        Rise(x);
        NPGUIDesktop::sInstance->DelChild(box, true);
    }
    // The multi-line box: both axes.
    auto* multi = AddBox<NPGUIMultiEditBox>(L"", 50.0f, 100.0f);
    multi->m_UnitHeight = NPGUIUnit(0.0f, 20.0f);
    multi->SetTextA("aaaaabbbbbccccc");
    multi->m_Scale = NPVector2(2.0f, 2.0f);
    multi->RecalcRecur();
    // Row 1 (local y 20..40), character 2 of it, in screen pixels from the box.
    EXPECT_EQ(multi->GetTextIndexByPosition(NPVector2(50.0f, 60.0f)), 7u);
    multi->SetCaretIndex(7);
    multi->SetCaretRT();
    // Each part is doubled: left 2 * 20, top 2 * 20, the 5-pixel caret becomes 10 wide and the
    // 20-pixel row 40 high.
    EXPECT_EQ(multi->GetCaret().rect, NPRect(20 + 40, 10 + 40, 20 + 50, 10 + 80));
}

// The caret is a screen rectangle: a focused box drawn as laid out draws it,
// a scaled one does not.
TEST_F(EditBoxTest, FocusedBoxDrawsItsCaretOnlyUnscaled)
{
    const struct
    {
        float scale;
        uint16_t caretVertices;
    } cases[] = {{1.0f, 4}, {2.0f, 0}};
    NP2DSRenderStep* step = NP2DSRenderStep::sInstance;
    for (const auto& c : cases) {
        auto* box = AddBox(L"abc");
        box->m_Scale = NPVector2(c.scale, c.scale);
        box->RecalcRecur();
        Down(CharX(1));
        Rise(CharX(1));
        ASSERT_TRUE(box->HasFocus());
        // The caret counts as visible at both scales, so the zero vertices expected at scale 2
        // come from the box leaving it out, not from a blink.
        ASSERT_TRUE(box->GetCaret().visible);
        step->Clear();
        box->Render();
        const uint16_t focused = step->GetVertexCount();
        // The same box is drawn again without focus; its text adds the same vertices both times,
        // so the difference is the caret's quad alone.
        NPGUIDesktop::sInstance->SetFocusCtrl(nullptr);
        step->Clear();
        box->Render();
        EXPECT_EQ(focused - step->GetVertexCount(), c.caretVertices) << c.scale;
        step->Clear();
        NPGUIDesktop::sInstance->DelChild(box, true);
    }
}

// A keyed text that another language makes shorter than the box was
// scrolled: the box still draws, measures and takes a touch.
TEST_F(EditBoxTest, TextShortenedPastTheScrollByALanguageSwitchStillDraws)
{
    // The columns after number are the languages, picked by index through mGlobalLang: 0 gives the
    // twenty letters, 1 gives "ab".
    Write("Language/Language.csv", "key,number,en,de\nname,1,abcdefghijklmnopqrst,ab\n");
    NPConfig::mGUILanguagePath = Root() + "Language/";
    NPGUILanguage::Init();
    ASSERT_NE(NPGUILanguage::GetInstance(), nullptr);
    auto* box = AddBox(L"", 100.0f); // ten characters wide
    box->m_strTextKey = "name";
    // Looks the key up in the current language and replaces the box's text with the result.
    box->RetextRecur();
    box->SetCaretIndex(20);
    box->SetCaretVisible();
    EXPECT_EQ(box->GetFirstShown(), 10u);
    NPConfig::mGlobalLang = 1;
    box->RetextRecur();
    EXPECT_EQ(box->m_strText, L"ab");
    // The box was scrolled to character 10 while the text now has two, so taking the shown part
    // from the old offset would be out of range and throw.
    EXPECT_NO_THROW(box->Render());
    EXPECT_NO_THROW(box->GetShownTextRectAbs());
    EXPECT_NO_THROW(Down(CharX(1)));
    EXPECT_LE(box->GetCaretIndex(), 2u);
    // The language index and table are global, so they are put back for the tests that follow.
    NPConfig::mGlobalLang = 0;
    NPGUILanguage::ShutDown();
}

TEST_F(EditBoxTest, SmallMovesDoNotSelect)
{
    auto* box = AddBox(L"abcdefgh");
    Down(CharX(2));
    // Eight pixels is too little to start a drag, while the 30 pixels moved in the drag test is
    // enough.
    Move(CharX(2) + 8); // within the drag threshold, though over character 3
    EXPECT_EQ(box->GetSelStart(), box->GetSelEnd());
    EXPECT_EQ(box->GetCaretIndex(), 2u);
}

TEST_F(EditBoxTest, SameKeyboardTextTwiceChangesOnceAndEntersTwice)
{
    auto* box = AddBox(L"");
    box->m_strTextKey = "hello";
    Down(CharX(0));
    NPGUIImeManager::sInstance->SetText(L"hi");
    // The second, identical text raises the enter event again but no change event, as the content
    // stays the same.
    NPGUIImeManager::sInstance->SetText(L"hi");
    EXPECT_EQ(box->Count(NPGUIEvent::EditBoxTextChanged), 1);
    EXPECT_EQ(box->Count(NPGUIEvent::EditBoxEnter), 2);
    EXPECT_EQ(box->m_strText, L"hi");
    // Keyboard text drops the language key; if it stayed, the next RetextRecur would overwrite
    // what the user entered.
    EXPECT_TRUE(box->m_strTextKey.empty());
}

TEST_F(EditBoxTest, TypedTextReachesTheAttachedBox)
{
    auto* box = AddBox(L"ab");
    Down(CharX(5)); // past the end: the caret goes after the text
    EXPECT_EQ(box->GetCaretIndex(), 2u);
    Type("cd");
    EXPECT_EQ(box->m_strText, L"abcd");
    EXPECT_EQ(box->GetCaretIndex(), 4u);
    // The caret rectangle has already moved to 20 + 4 * 10 here, with no call to SetCaretRT from
    // the test.
    EXPECT_EQ(box->GetCaret().rect.left, 20 + 40);
}

TEST_F(EditBoxTest, LosingTheFocusClosesTheKeyboard)
{
    auto* box = AddBox(L"ab");
    Down(CharX(0));
    Rise(CharX(0));
    ASSERT_TRUE(ime->isEditing());
    NPGUIDesktop::sInstance->SetFocusCtrl(nullptr);
    EXPECT_FALSE(ime->isEditing());
    EXPECT_EQ(static_cast<NPGUIImeManagerIOS*>(NPGUIImeManager::sInstance)->GetAttached(), nullptr);
    Type("x"); // reaches no box
    EXPECT_EQ(box->m_strText, L"ab");
}

// The program sets the text of the box being edited (a page puts in a
// suggestion, a limit cuts the typed text): typing goes on from that text,
// and closing the keyboard (the focus taken by a tap elsewhere) leaves it.
TEST_F(EditBoxTest, TextSetWhileEditingIsWhatTheKeyboardGoesOnWithAndLeaves)
{
    auto* box = AddBox(L"ab");
    Down(CharX(5));
    Rise(CharX(5));
    ASSERT_TRUE(ime->isEditing());
    box->SetTextA("x"); // the caret (2) comes back to the shorter text's end
    EXPECT_EQ(ime->text(), L"x");
    Type("!");
    EXPECT_EQ(box->m_strText, L"x!");
    // The caret was pulled from 2 to 1 by the shorter "x", then moved one on by the typed
    // character.
    EXPECT_EQ(box->GetCaretIndex(), 2u);
    box->SetTextA("kept");
    NPGUIDesktop::sInstance->SetFocusCtrl(nullptr);
    EXPECT_FALSE(ime->isEditing());
    // If closing the keyboard wrote its last typed text back, this would read "x!" instead.
    EXPECT_EQ(box->m_strText, L"kept");
}

TEST_F(EditBoxTest, CaretPastTheRightEdgeScrollsOneCharacterAtATime)
{
    // 100 pixels hold ten characters.
    auto* box = AddBox(L"abcdefghijklmnopqrst", 100.0f);
    EXPECT_EQ(box->GetShowCount(), 10u);
    // The steps run in order on one box, since each depends on the scroll left by the one before.
    // Caret 10 still fits at the right edge; 11 scrolls by one; 12 lies within the window from 5
    // and moves nothing; 3 is left of it and becomes the first shown character.
    const struct
    {
        unsigned int caret;
        unsigned int firstShown;
    } steps[] = {{10, 0}, {11, 1}, {15, 5}, {12, 5}, {3, 3}, {20, 10}};
    for (const auto& s : steps) {
        box->SetCaretIndex(s.caret);
        // Scrolls the text just far enough to bring the caret into view; SetCaretRT below then
        // places the rectangle from that scroll.
        box->SetCaretVisible();
        EXPECT_EQ(box->GetFirstShown(), s.firstShown) << s.caret;
        box->SetCaretRT();
        EXPECT_EQ(box->GetCaret().rect.left, 20 + 10 * static_cast<int>(s.caret - s.firstShown)) << s.caret;
    }
}

TEST_F(EditBoxTest, ShorterTextPullsTheCaretBackWithTheChange)
{
    auto* box = AddBox(L"abcdefgh");
    Down(CharX(6));
    NPGUIImeManager::sInstance->SetText(L"ab");
    EXPECT_EQ(box->GetCaretIndex(), 2u);
    // An index past the end is held to the text's length rather than refused.
    NPGUIImeManager::sInstance->SetCaretIndex(40);
    EXPECT_EQ(box->GetCaretIndex(), 2u);
}

TEST_F(EditBoxTest, PasswordBoxMeasuresTheMaskedText)
{
    auto* box = AddBox(L"iiiii");
    // A proportional font is needed here: in the art font every glyph is 10 wide, so "iiiii" and
    // "*****" would measure the same.
    box->m_TextFontInfoList[0] = NPFontInfo(0, 12);
    box->m_TextFontUnitList[0] = NPGUIUnit(0.0f, 20.0f);
    const int plain = box->GetTextWidth(L"iiiii");
    box->m_bPassword = true;
    const int masked = box->GetTextWidth(L"iiiii");
    EXPECT_EQ(masked, Font().MearsureSizeW(L"*****", box->GetRealFontInfo(), box->GetRealFontDraw()));
    EXPECT_NE(masked, plain);
    box->SetCaretIndex(5);
    box->SetCaretRT();
    EXPECT_EQ(box->GetCaret().rect.left, 20 + masked);
}

TEST_F(EditBoxTest, EmptySingleLineBoxDrawsItsHintAndMultiLineNothing)
{
    auto* box = AddBox(L"");
    box->m_strHintText = L"name";
    box->Render();
    EXPECT_FALSE(box->GetForePool().GetElements().empty());

    auto* multi = AddBox<NPGUIMultiEditBox>(L"", 200.0f, 60.0f);
    // The hint is set here too, so an empty pool shows that the multi-line box skips it, not that
    // there was none to draw.
    multi->m_strHintText = L"name";
    multi->SetTextA("");
    multi->Render();
    EXPECT_TRUE(multi->GetForePool().GetElements().empty());
}

TEST_F(EditBoxTest, MultiLineBoxLeavesTheClipSwitchAsItFoundIt)
{
    // It clips its lines to its text area, then gives what is drawn after
    // them (its own tail, the controls after it) the clip state they had.
    auto* multi = AddBox<NPGUIMultiEditBox>(L"", 200.0f, 60.0f);
    multi->SetTextA("abc");
    // With no lines there would be nothing to clip and the check below would prove nothing.
    ASSERT_GT(multi->GetLines().size(), 0u);
    // Both starting states are tried, as a box that simply ended with one fixed value would pass
    // for one of them.
    for (bool clipped : {false, true}) {
        NP2DSRenderUtil::SetCliped(clipped);
        multi->RenderFore();
        EXPECT_EQ(NP2DSRenderUtil::WasCliped(), clipped);
    }
    NP2DSRenderUtil::SetCliped(false);
}

TEST_F(EditBoxTest, SelectionIsHighlightedBeforeTheText)
{
    auto* box = AddBox(L"abcdefgh");
    Down(CharX(2));
    Move(CharX(5));
    box->Render();
    const auto& elements = box->GetForePool().GetElements();
    ASSERT_GE(elements.size(), 2u);
    // The first element is the untextured blue fill over characters 2..4.
    const NP2DSRenderPool::RenderElem* fill = elements.front();
    float left = 1e9f, right = -1e9f;
    for (const NP2DSRenderPool::Vertex& v : fill->vertices) {
        left = std::min(left, v.x);
        right = std::max(right, v.x);
    }
    // The selection 2 to 5 covers x from 20 + 20 to 20 + 50.
    EXPECT_FLOAT_EQ(left, kX + 20.0f);
    EXPECT_FLOAT_EQ(right, kX + 50.0f);
}

TEST_F(EditBoxTest, MultiLineBoxEndsItsTextWithALineFeed)
{
    auto* box = AddBox<NPGUIMultiEditBox>(L"", 50.0f, 100.0f);
    box->SetTextA("ab");
    EXPECT_EQ(box->m_strText, L"ab\n");
    // Adding the line feed is part of the same change and raises no second event.
    EXPECT_EQ(box->Count(NPGUIEvent::EditBoxTextChanged), 1);
    EXPECT_EQ(box->GetTextA(), "ab\n");
}

TEST_F(EditBoxTest, MultiLineKeyedTextEndsWithALineFeedInEveryLanguage)
{
    Write("Language/Language.csv", "key,number,en,de\nnote,1,Note,Notiz\n");
    NPConfig::mGUILanguagePath = Root() + "Language/";
    NPGUILanguage::Init();
    ASSERT_NE(NPGUILanguage::GetInstance(), nullptr);
    auto* box = AddBox<NPGUIMultiEditBox>(L"", 200.0f, 100.0f);
    box->m_strTextKey = "note";
    // Going back to language 0 shows that each switch starts from the table's text, so line feeds
    // do not pile up.
    const struct
    {
        uint32_t lang;
        const wchar_t* text;
    } cases[] = {{0, L"Note\n"}, {1, L"Notiz\n"}, {0, L"Note\n"}};
    for (const auto& c : cases) {
        NPConfig::mGlobalLang = c.lang;
        box->RetextRecur();
        EXPECT_EQ(box->m_strText, c.text) << c.lang;
        ASSERT_EQ(box->GetLines().size(), 1u);
        // The line's length counts the closing line feed as well.
        EXPECT_EQ(box->GetLines()[0].length, box->m_strText.size());
    }
    NPConfig::mGlobalLang = 0;
    NPGUILanguage::ShutDown();
}

TEST_F(EditBoxTest, MultiLineHeightIsTheUnitFromOnePixelAndTheStoredHeightBelow)
{
    auto* box = AddBox<NPGUIMultiEditBox>(L"", 50.0f, 100.0f);
    // 7 matches none of the unit heights below, so a result of 7 can only be the stored height.
    box->m_iLineHeight = 7;
    // The choice is made after rounding: 0.4 rounds to 0 and falls back to the stored 7, while 1.0
    // is already used as it is.
    const struct
    {
        float unit;
        int height;
    } cases[] = {{0.0f, 7}, {0.4f, 7}, {1.0f, 1}, {20.0f, 20}}; // pixels, rounded
    for (const auto& c : cases) {
        box->m_UnitHeight = NPGUIUnit(0.0f, c.unit);
        EXPECT_EQ(box->GetLineHeight(), c.height) << c.unit;
    }
}

TEST_F(EditBoxTest, MultiLineSplitKeepsTheLastLinesOfTheShownCount)
{
    // 50 pixels hold five characters: three lines.
    auto* box = AddBox<NPGUIMultiEditBox>(L"", 50.0f, 100.0f);
    box->m_UnitHeight = NPGUIUnit(0.0f, 20.0f);
    box->SetTextA("aaaaabbbbbccccc");
    using Line = NPGUIMultiEditBox::LineInfo;
    // Reads the lines afresh on each call, so the result follows every SplitText.
    auto starts = [&] {
        std::vector<unsigned int> s;
        for (const Line& l : box->GetLines())
            s.push_back(l.start);
        return s;
    };
    // The text ends in a line feed after the fifteenth letter, yet that gives no fourth line; it
    // belongs to the one starting at 10.
    EXPECT_EQ(starts(), (std::vector<unsigned int>{0, 5, 10}));
    // A count of 2 drops the first line and keeps 5 and 10, which remain indices into the whole
    // text. Zero means no limit, and so in effect does a count above the number of lines. The case
    // 3 after 1 shows that dropped lines come back, because each split starts again from the full
    // text.
    const struct
    {
        unsigned int count;
        std::vector<unsigned int> starts;
    } cases[] = {{2, {5, 10}}, {1, {10}}, {3, {0, 5, 10}}, {7, {0, 5, 10}}, {0, {0, 5, 10}}};
    for (const auto& c : cases) {
        box->SetShowLineCount(c.count);
        box->SplitText();
        EXPECT_EQ(starts(), c.starts) << c.count;
    }
}

TEST_F(EditBoxTest, MultiLineCaretAndTouchesFollowTheLines)
{
    auto* box = AddBox<NPGUIMultiEditBox>(L"", 50.0f, 100.0f);
    box->m_UnitHeight = NPGUIUnit(0.0f, 20.0f);
    box->SetTextA("aaaaabbbbbccccc");
    // Row 1 (y 20..40 in the box), character 2 of it: index 7.
    EXPECT_EQ(box->GetTextIndexByPosition(NPVector2(25.0f, 30.0f)), 7u);
    // Below the last line: the last line.
    EXPECT_EQ(box->GetTextIndexByPosition(NPVector2(5.0f, 95.0f)), 10u);
    // Above the first line: the first line.
    EXPECT_EQ(box->GetTextIndexByPosition(NPVector2(5.0f, -30.0f)), 0u);
    EXPECT_EQ(box->GetLineIndexByIndex(4), 0u);
    EXPECT_EQ(box->GetLineIndexByIndex(5), 1u);
    EXPECT_EQ(box->GetLineIndexByIndex(40), 2u);
    box->SetCaretIndex(7);
    box->SetCaretRT();
    EXPECT_EQ(box->GetCaret().rect, NPRect(20 + 20, 10 + 20, 20 + 25, 10 + 40));
}

// The box adds its line feed to each typed change; the keyboard must not
// take that for a change of the program's and restart at the old caret
// (typing "Hello" into an empty box once read "elloH").
TEST_F(EditBoxTest, MultiLineTypingGoesOnAfterEachCharacter)
{
    auto* box = AddBox<NPGUIMultiEditBox>(L"", 200.0f, 100.0f);
    box->SetTextA("");
    Down(CharX(3));
    Rise(CharX(3));
    ASSERT_TRUE(ime->isEditing());
    for (const char* c : {"H", "e", "l", "l", "o"})
        Type(c);
    EXPECT_EQ(box->m_strText, L"Hello\n");
    // The caret stays before the closing line feed, so the next character goes in ahead of it.
    EXPECT_EQ(box->GetCaretIndex(), 5u);
    EXPECT_EQ(ime->text(), L"Hello");
    // A text the program sets while typing is still what typing goes on from.
    box->SetTextA("ab");
    // The keyboard holds the text without the box's line feed, and the two have to be compared
    // with that in mind.
    EXPECT_EQ(ime->text(), L"ab");
    Type("c");
    EXPECT_EQ(box->m_strText, L"abc\n");
}

TEST_F(EditBoxTest, MultiLineZeroUnitHeightFallsBackToTheDesignHeight)
{
    auto* box = AddBox<NPGUIMultiEditBox>(L"", 50.0f, 100.0f);
    // A zero unit selects the stored height, 20 in a fresh box; y = 30 then falls in row 1, which
    // starts at index 5.
    box->m_UnitHeight = NPGUIUnit();
    box->SetTextA("aaaaabbbbb");
    EXPECT_EQ(box->GetLineHeight(), 20);
    EXPECT_EQ(box->GetTextIndexByPosition(NPVector2(5.0f, 30.0f)), 5u);
}

// ---------------------------------------------------------------- files

void Fill(NPGUIEditBox& box)
{
    // The length limit, the three flags and the stroke width differ from a fresh box's defaults,
    // so a property lost on the way shows up in ExpectFilled. A property added here needs its
    // check there.
    box.m_strText = L"typed";
    box.m_uMaxLength = 12;
    box.m_bPassword = true;
    box.m_bReadOnly = true;
    box.m_bNumberOnly = true;
    box.m_strHintText = L"hint \u00e9";
    box.m_HintTextDraw.drawFlag = 2;
    box.m_HintTextDraw.normalColor = NPColor(0.5f, 0.25f, 1.0f, 1.0f);
    box.m_HintTextDraw.strokeWidth = 3;
}

void ExpectFilled(const NPGUIEditBox& box)
{
    // There is no line feed here even for a multi-line box: loading and cloning carry the text as
    // stored.
    EXPECT_EQ(box.m_strText, L"typed");
    EXPECT_EQ(box.m_uMaxLength, 12u);
    EXPECT_TRUE(box.m_bPassword);
    EXPECT_TRUE(box.m_bReadOnly);
    EXPECT_TRUE(box.m_bNumberOnly);
    EXPECT_EQ(box.m_strHintText, L"hint \u00e9");
    EXPECT_EQ(box.m_HintTextDraw.drawFlag, 2u);
    EXPECT_EQ(box.m_HintTextDraw.normalColor, NPColor(0.5f, 0.25f, 1.0f, 1.0f));
    EXPECT_EQ(box.m_HintTextDraw.strokeWidth, 3u);
}

template <class Box>
NPOwned<Box> Make()
{
    // The cast is unchecked, so Box must have its own NewControl; one inherited from a base class
    // would hand back an object of the wrong type.
    return NPOwned<Box>(static_cast<Box*>(Box::NewControl().release()));
}

// Tools and tests read layouts without starting the font engine, though
// the settings name fonts: a box then measures and shows nothing rather
// than failing.
TEST(EditBoxWithoutFonts, MeasuresAndShowsNothing)
{
    // The test means something only with no font engine running, so an engine left over from an
    // earlier test stops it here.
    ASSERT_EQ(NPFontImpl::sInstance, nullptr);
    const std::vector<std::string> sys = NPConfig::mSysFontVec;
    const std::vector<std::string> art = NPConfig::mArtFontVec;
    NPConfig::mSysFontVec = {"sys.ttf"};
    NPConfig::mArtFontVec = {"art.xml"};
    NPGUIEditBox box;
    box.SetTextA("abc");
    EXPECT_EQ(box.GetShowCount(), 0u);
    EXPECT_EQ(box.GetTextWidth(L"abc"), 0);
    // With 10-pixel glyphs, 15 would fall in character 1; without fonts the answer is 0.
    EXPECT_EQ(box.GetCharIndex(L"abc", 15.0f), 0u);
    NPConfig::mSysFontVec = sys;
    NPConfig::mArtFontVec = art;
}

TEST(EditBoxFile, DefaultsAreThoseOfAFreshBox)
{
    auto box = Make<NPGUIMultiEditBox>();
    EXPECT_EQ(box->m_uMaxLength, 1024u);
    EXPECT_FALSE(box->m_bPassword || box->m_bReadOnly || box->m_bNumberOnly);
    EXPECT_EQ(box->m_uTextAlign, 3);
    EXPECT_EQ(box->m_HintTextDraw.shadowWidth, 2u);
    EXPECT_EQ(box->m_HintTextDraw.strokeWidth, 1u);
    EXPECT_EQ(box->m_iLineHeight, 20);
    EXPECT_EQ(box->m_UnitHeight, NPGUIUnit());
    EXPECT_STREQ(box->GetClassName(), "NPGUIMultiEditBox");
}

TEST(EditBoxFile, XmlBinaryAndCloneCarryEveryProperty)
{
    auto source = Make<NPGUIMultiEditBox>();
    Fill(*source);
    source->m_iLineHeight = 24;
    // Both parts of the unit are nonzero, so losing either one would be noticed.
    source->m_UnitHeight = NPGUIUnit(0.05f, 2.0f);

    TiXmlElement node("NPGUIMultiEditBox");
    source->SaveXmlProperty(&node);
    auto fromXml = Make<NPGUIMultiEditBox>();
    fromXml->LoadXmlProperty(&node);

    StringStream bytes;
    source->SaveBinProperty(bytes);
    auto fromBin = Make<NPGUIMultiEditBox>();
    // A separate stream over the same bytes, so that reading begins at the first of them.
    StringStream reader(bytes.Bytes());
    ASSERT_TRUE(fromBin->LoadBinProperty(reader));

    auto clone = Make<NPGUIMultiEditBox>();
    clone->CloningProperty(source.get());

    for (NPGUIMultiEditBox* box : {fromXml.get(), fromBin.get(), clone.get()}) {
        ExpectFilled(*box);
        EXPECT_EQ(box->m_iLineHeight, 24);
        EXPECT_EQ(box->m_UnitHeight, NPGUIUnit(0.05f, 2.0f));
    }
}

TEST(EditBoxFile, TruncatedBinaryFormFailsAtEveryLength)
{
    auto source = Make<NPGUIMultiEditBox>();
    Fill(*source);
    StringStream bytes;
    source->SaveBinProperty(bytes);
    const std::string& all = bytes.Bytes();
    // Tries every proper prefix, the empty one included; the full length is left out because it
    // loads. Each read in LoadBinProperty, down to the last field, therefore has to report
    // failure.
    for (size_t n = 0; n < all.size(); ++n) {
        auto box = Make<NPGUIMultiEditBox>();
        StringStream reader(all.substr(0, n));
        EXPECT_FALSE(box->LoadBinProperty(reader)) << n;
    }
}

TEST(EditBoxFile, ClassTableMakesBothBoxesByName)
{
    // Creation by name works only once the factories are registered. The registry is global and is
    // emptied again at the end.
    NPGUIClassTable::RegisterFactories();
    for (const char* name : {"NPGUIEditBox", "NPGUIMultiEditBox"}) {
        NPGUIControlOwned c = NPGUIControl::NewControl(name);
        ASSERT_NE(c, nullptr) << name;
        EXPECT_STREQ(c->GetClassName(), name);
        ASSERT_NE(c->GetTemplates(), nullptr) << name;
        EXPECT_STREQ(c->GetTemplates()->GetClassName(), name);
    }
    NPGUIControl::ClearControlFactories();
}

TEST(EditBoxFile, BundleCarriesBothTemplatesInEitherForm)
{
    for (bool binary : {false, true}) {
        NPConfig::Reset();
        // Set after Reset, which would undo it, and before Init, which loads the templates in the
        // chosen form.
        NPConfig::mBinaryLoad = binary;
        NPGUILib::Init();
        auto* box = NPObjectRef::DynamicCast<NPGUIEditBox>(NPGUIEditBox::sGetTemplate("EditBox"));
        ASSERT_NE(box, nullptr) << (binary ? "binary" : "XML");
        EXPECT_EQ(box->m_uMaxLength, 1024u);
        EXPECT_EQ(box->m_ClientPD, NPRect(6, 4, 6, 4));
        auto* multi = NPObjectRef::DynamicCast<NPGUIMultiEditBox>(NPGUIMultiEditBox::sGetTemplate("MultiEditBox"));
        ASSERT_NE(multi, nullptr) << (binary ? "binary" : "XML");
        EXPECT_EQ(multi->m_UnitHeight, NPGUIUnit(0.0f, 20.0f));
        // 280 differs from the class default of 1024, so it must have come from the template file.
        EXPECT_EQ(multi->m_uMaxLength, 280u);
        // The templates are not owned by the test, and box and multi must not be used past this
        // call.
        NPGUILib::ShutDown();
        NPGUIControl::ClearControlFactories();
    }
    NPConfig::Reset();
}

} // namespace
