/*
 * Drives the input method manager between a fake edit box and the keyboard controller, and checks
 * the caret's blinking on its own. Text travels from a synthetic SDL event through the controller
 * to the manager, which updates the attached box and raises its events. The box records calls and
 * events, so tests can check their order and number. The manager and controller are global
 * instances that the fixture creates and destroys around each test.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <algorithm>
#include <cstring>
#include <cwchar>

#include "GUITestSupport.h"
#include "NPGUICaret.h"
#include "NPGUIImeManagerIOS.h"
#include "v3oImeController.h"

namespace {

// The edit box as the manager sees it: records the calls it gets and the
// events it handles.
class TestBox : public NPGUIPanel, public NPGUIImeClient
{
public:
    NPGUIControl& GetImeControl() override { return *this; }
    const std::wstring& GetImeText() const override { return text; }
    unsigned int GetMaxLength() const override { return maxLength; }
    bool IsPassword() const override { return password; }
    bool IsNumberOnly() const override { return numberOnly; }
    unsigned int GetCaretIndex() const override { return caret; }
    void SetImeText(const std::wstring& t) override
    {
        text = t;
        // Typed text replaces a text that came from the language table, so the key has to go with
        // it.
        textKey.clear();
    }
    // Raises the event through HandleEvent, which puts it into the same list that Count reads.
    void OnTextChanged() override
    {
        NPGUIEventArgs args(this);
        HandleEvent(NPGUIEvent::EditBoxTextChanged, args);
    }
    void SetCaretIndex(unsigned int index) override
    {
        // Stores the index unchecked, so a test sees exactly what the manager passed on and can
        // tell whether it was limited.
        caret = index;
        calls.push_back("SetCaretIndex");
    }
    void SetCaretVisible() override { calls.push_back("SetCaretVisible"); }
    void SetCaretRT() override { calls.push_back("SetCaretRT"); }
    void HandleEvent(uint32_t id, NPGUIEventArgs& args) override
    {
        // Events sent by another control are passed on to the panel but not recorded, which keeps
        // them out of the counts.
        if (args.sender == this)
            events.push_back(id);
        NPGUIPanel::HandleEvent(id, args);
    }
    int Count(uint32_t id) const { return static_cast<int>(std::count(events.begin(), events.end(), id)); }

    std::wstring text;
    std::string textKey = "hello";
    unsigned int maxLength = 1024;
    bool password = false;
    bool numberOnly = false;
    unsigned int caret = 0;
    std::vector<std::string> calls;
    std::vector<uint32_t> events;
};

class ImeManager : public GUITest
{
protected:
    void SetUp() override
    {
        GUITest::SetUp();
        ime = v3oImeController::sharedInstance();
        NPGUIImeManager::Init();
        // The cast relies on Init creating the iOS manager, which the first test confirms through
        // its runtime type name.
        manager = static_cast<NPGUIImeManagerIOS*>(NPGUIImeManager::sInstance);
        box.reset(new TestBox());
    }
    void TearDown() override
    {
        // The box goes first, because destroying an attached box detaches it and closes the
        // keyboard, which needs both the manager and the controller to be alive.
        box.reset();
        NPGUIImeManager::ShutDown();
        v3oImeController::destroyInstance();
        GUITest::TearDown();
    }
    void Type(const char* utf8)
    {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // The event starts zeroed and the copy leaves the last byte alone, so the text stays
        // terminated; longer input would be cut.
        std::strncpy(e.text.text, utf8, sizeof(e.text.text) - 1);
        ime->handleEvent(e);
    }
    void PressReturn()
    {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_RETURN;
        ime->handleEvent(e);
    }

    v3oImeController* ime = nullptr;
    NPGUIImeManagerIOS* manager = nullptr;
    NPOwned<TestBox> box;
};

TEST_F(ImeManager, InitCreatesOneManagerAndShutDownClearsIt)
{
    NPGUIImeManager* first = NPGUIImeManager::sInstance;
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->GetRTTI()->GetName(), "NPGUIImeManagerIOS");
    EXPECT_TRUE(NPObjectRef::IsSubKindOf(&NPGUIImeManager::sRTTI, first));
    NPGUIImeManager::Init();
    EXPECT_EQ(NPGUIImeManager::sInstance, first);
    NPGUIImeManager::ShutDown();
    EXPECT_EQ(NPGUIImeManager::sInstance, nullptr);
    Type("x"); // a keyboard event after shutdown reaches nothing
    // Init must work again after a shutdown, and the new manager is the one that TearDown shuts
    // down.
    NPGUIImeManager::Init();
    EXPECT_NE(NPGUIImeManager::sInstance, nullptr);
}

TEST_F(ImeManager, AttachOpensKeyboardWithTheBoxSettings)
{
    struct Case
    {
        const wchar_t* text;
        unsigned int maxLength;
        bool password;
        bool numberOnly;
        unsigned int caret;
        size_t expectedSelection;
        int expectedKeyboard;
    };
    // The number-only row expects the numbers and punctuation keyboard. In the last row the caret
    // index 9 lies past the three characters, so the selection starts at 3.
    const Case cases[] = {
        {L"", 1024, false, false, 0, 0, v3oImeController::kKeyboardDefault},
        {L"abcdef", 8, true, true, 2, 2, v3oImeController::kKeyboardNumbersAndPunctuation},
        {L"abc", 5, false, false, 9, 3, v3oImeController::kKeyboardDefault},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "text length " << std::wcslen(c.text) << " caret " << c.caret);
        box->text = c.text;
        box->maxLength = c.maxLength;
        box->password = c.password;
        box->numberOnly = c.numberOnly;
        box->caret = c.caret;
        manager->AttachWithIME(box.get());
        EXPECT_EQ(manager->GetAttached(), box.get());
        EXPECT_TRUE(ime->isEditing());
        EXPECT_EQ(ime->text(), c.text);
        EXPECT_EQ(ime->maxLength(), static_cast<int>(c.maxLength));
        EXPECT_EQ(ime->isPassword(), c.password);
        EXPECT_EQ(ime->keyboardType(), c.expectedKeyboard);
        EXPECT_EQ(ime->selectionStart(), c.expectedSelection);
        // Each case ends its session here, so the next attach starts with no box and a closed
        // keyboard.
        manager->DetachWithIME(box.get());
        EXPECT_FALSE(ime->isEditing());
        EXPECT_EQ(manager->GetAttached(), nullptr);
    }
}

TEST_F(ImeManager, TypedTextReachesTheBoxAndClearsItsLanguageKey)
{
    box->text = L"ab";
    box->caret = 2;
    manager->AttachWithIME(box.get());
    Type("c\xC3\xA9"); // "cé"
    EXPECT_EQ(box->text, L"abc\u00e9");
    EXPECT_TRUE(box->textKey.empty());
    // The two bytes of the accented letter become one character, so the caret moves from 2 to 4
    // and not to 5.
    EXPECT_EQ(box->caret, 4u);
    EXPECT_EQ(box->Count(NPGUIEvent::EditBoxTextChanged), 1);
    EXPECT_EQ(box->Count(NPGUIEvent::EditBoxEnter), 1);
}

TEST_F(ImeManager, SameTextTwiceChangesOnceButEntersTwice)
{
    manager->AttachWithIME(box.get());
    manager->SetText(L"hi");
    // The second call finds the box already holding this text, so it raises the enter event
    // without a text change.
    manager->SetText(L"hi");
    EXPECT_EQ(box->text, L"hi");
    EXPECT_EQ(box->Count(NPGUIEvent::EditBoxTextChanged), 1);
    EXPECT_EQ(box->Count(NPGUIEvent::EditBoxEnter), 2);
}

TEST_F(ImeManager, CaretIndexIsLimitedToTheTextThenShownAndPlaced)
{
    struct Case
    {
        unsigned int index;
        unsigned int expected;
    };
    // The text has four characters, so 4, just behind the last one, is the highest index allowed;
    // 5 and the largest unsigned value both become 4.
    const Case cases[] = {{0, 0}, {2, 2}, {4, 4}, {5, 4}, {0xFFFFFFFFu, 4}};
    box->text = L"abcd";
    manager->AttachWithIME(box.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // Cleared for each case, so the comparison below covers the calls of a single
        // SetCaretIndex.
        box->calls.clear();
        manager->SetCaretIndex(c.index);
        EXPECT_EQ(box->caret, c.expected);
        const std::vector<std::string> order = {"SetCaretIndex", "SetCaretVisible", "SetCaretRT"};
        EXPECT_EQ(box->calls, order);
    }
}

TEST_F(ImeManager, WithoutAnAttachedBoxNothingHappens)
{
    // Opens the keyboard directly, past the manager, which gives an editing session that belongs
    // to no box.
    _ImeStartInput(L"x", 10, false, false, 0);
    manager->DetachWithIME(nullptr);
    EXPECT_TRUE(ime->isEditing()) << "detaching no box must not end keyboard input";
    manager->SetText(L"other");
    manager->SetCaretIndex(3);
    EXPECT_TRUE(box->events.empty());
    EXPECT_TRUE(box->calls.empty());
    manager->AttachWithIME(nullptr);
    EXPECT_EQ(manager->GetAttached(), nullptr);
}

TEST_F(ImeManager, KeyboardClosingDetachesTheBoxWithItsLastText)
{
    manager->AttachWithIME(box.get());
    Type("a");
    // Drops the events from typing, so the counts below come from closing alone. Closing delivers
    // the text once more; it equals what the box holds, so an enter event is raised but no text
    // change.
    box->events.clear();
    PressReturn();
    EXPECT_FALSE(ime->isEditing());
    EXPECT_EQ(manager->GetAttached(), nullptr);
    EXPECT_EQ(box->text, L"a") << "return is never inserted";
    EXPECT_EQ(box->Count(NPGUIEvent::EditBoxTextChanged), 0);
    EXPECT_EQ(box->Count(NPGUIEvent::EditBoxEnter), 1);
}

TEST_F(ImeManager, BoxDestroyedWhileAttachedClosesTheKeyboard)
{
    manager->AttachWithIME(box.get());
    // No explicit detach comes first: destroying the box must itself clear the manager's pointer,
    // which would otherwise dangle.
    box.reset();
    EXPECT_EQ(manager->GetAttached(), nullptr);
    EXPECT_FALSE(ime->isEditing());
    Type("a"); // no session: nothing reaches a box
}

TEST_F(ImeManager, AnotherBoxDestroyedLeavesTheAttachedBoxEditing)
{
    manager->AttachWithIME(box.get());
    // This box is never attached, so its destruction must not be taken for the end of the current
    // session.
    NPOwned<TestBox> other(new TestBox());
    other.reset();
    EXPECT_EQ(manager->GetAttached(), box.get());
    EXPECT_TRUE(ime->isEditing());
}

TEST(GUICaret, StartsShownWithAnEmptyRectangleAndStoresItsRectangle)
{
    NPGUICaret caret;
    EXPECT_TRUE(caret.visible);
    EXPECT_EQ(caret.blinkTime, 0.0f);
    EXPECT_EQ(caret.rect, NPRect::Empty);
    caret.SetCaretRT(NPRect(10, 20, 13, 40));
    EXPECT_EQ(caret.rect, NPRect(10, 20, 13, 40));
}

TEST(GUICaret, BlinksOnceTheFrameTimeExceedsHalfASecond)
{
    struct Case
    {
        float frame;
        std::vector<bool> visibleAfter;
    };
    // The caret toggles once the summed time is above 0.5, and the sum then restarts at zero. With
    // 0.2 the third frame reaches 0.6 and hides it, and the sixth shows it again. With 0.5 the
    // first frame is not yet above the limit; the second reaches 1.0 and toggles, and since no
    // remainder is carried over, the third does not.
    const Case cases[] = {
        {0.2f, {true, true, false, false, false, true}},
        {0.5f, {true, false, false, true}},
        {0.6f, {false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        NPGUICaret caret;
        for (size_t i = 0; i < c.visibleAfter.size(); ++i) {
            caret.Update(c.frame);
            EXPECT_EQ(caret.visible, c.visibleAfter[i]) << "frame " << i + 1;
        }
    }
}

TEST(GUICaret, ResetShowsAtOnceAndRestartsTheBlink)
{
    NPGUICaret caret;
    caret.Update(0.6f);
    ASSERT_FALSE(caret.visible);
    // This time must be dropped by Reset: kept, it would add up to 0.6 with the last update and
    // hide the caret again.
    caret.Update(0.3f);
    caret.Reset();
    EXPECT_TRUE(caret.visible);
    EXPECT_EQ(caret.blinkTime, 0.0f);
    caret.Update(0.3f);
    EXPECT_TRUE(caret.visible) << "0.3 s after the reset, not 0.6 s";
}

} // namespace
