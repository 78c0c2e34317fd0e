/*
 * Drives the keyboard controller through its free functions and SDL events, and checks what it
 * reports to the engine. _ImeStartInput opens a session, text and key events edit it, and Return,
 * a lost focus or _ImeEndedInput closes it. The callbacks write into one log, so the tests can
 * compare the order of text, caret and detach as well as their values. The last test checks the
 * UTF-8 decoder alone, without a session.
 */
#include "v3oImeController.h"

#include <SDL.h>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Records what reaches the engine's text-input manager, in order.
struct EngineLog
{
    std::vector<std::wstring> texts;
    std::vector<unsigned int> carets;
    int detaches = 0;
    std::vector<std::string> order;
};

// The controller is one shared instance and its callbacks capture this fixture, so it is destroyed
// after each test and cannot call into a dead one.
class KeyboardBridge : public testing::Test
{
protected:
    void SetUp() override
    {
        ime = v3oImeController::sharedInstance();
        v3oImeEngineCallbacks callbacks;
        callbacks.setText = [this](const std::wstring& text) {
            log.texts.push_back(text);
            log.order.push_back("text");
        };
        callbacks.setCaretIndex = [this](unsigned int caret) {
            log.carets.push_back(caret);
            log.order.push_back("caret");
        };
        // This re-enters the controller while it is still closing. The tests that expect exactly
        // one detach rely on the nested call not starting a second close.
        callbacks.detach = [this] {
            ++log.detaches;
            log.order.push_back("detach");
            // The manager ends keyboard input when it detaches its box.
            _ImeEndedInput();
        };
        ime->setEngineCallbacks(callbacks);
    }
    void TearDown() override { v3oImeController::destroyInstance(); }

    static bool Type(const char* utf8)
    {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        // The event starts zeroed and the last byte is never written, so even text that is cut
        // short stays terminated.
        std::strncpy(event.text.text, utf8, sizeof(event.text.text) - 1);
        return v3oImeHandleSDLEvent(&event);
    }
    static bool Key(SDL_Keycode key)
    {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = key;
        return v3oImeHandleSDLEvent(&event);
    }

    v3oImeController* ime = nullptr;
    EngineLog log;
};

TEST_F(KeyboardBridge, TypedTextAndBackspaceReachTheEngineWithTheCaret)
{
    _ImeStartInput(L"ab", 10, false, false, 1);
    EXPECT_TRUE(ime->isEditing());
    EXPECT_EQ(ime->selectionStart(), 1u); // the engine's caret, applied to the start text

    EXPECT_TRUE(Type("X"));
    // Two bytes in UTF-8 but one wide character, so the caret moves from 2 to 3 and one backspace
    // removes it whole.
    EXPECT_TRUE(Type("\xC3\xA9")); // é
    EXPECT_TRUE(Key(SDLK_BACKSPACE));
    ASSERT_EQ(log.texts.size(), 3u);
    EXPECT_EQ(log.texts[0], L"aXb");
    EXPECT_EQ(log.texts[1], L"aX\u00E9b");
    EXPECT_EQ(log.texts[2], L"aXb");
    EXPECT_EQ(log.carets, (std::vector<unsigned int>{2, 3, 2}));
    EXPECT_EQ(log.order[0], "text");
    EXPECT_EQ(log.order[1], "caret");
    EXPECT_EQ(log.detaches, 0);
}

TEST_F(KeyboardBridge, ReturnClosesWithoutInsertingALineFeed)
{
    for (SDL_Keycode key : {SDLK_RETURN, SDLK_KP_ENTER}) {
        // The log is emptied for each key because the checks below count the reports of a single
        // session.
        log = EngineLog();
        _ImeStartInput(L"abc", 10, false, false, 3);
        EXPECT_TRUE(Key(key));
        EXPECT_FALSE(ime->isEditing());
        EXPECT_EQ(ime->text(), L"abc");
        // Closing sends the whole text once more, then detaches.
        EXPECT_EQ(log.texts, std::vector<std::wstring>{L"abc"});
        EXPECT_EQ(log.detaches, 1);
        EXPECT_EQ(log.order.back(), "detach");
    }
}

TEST_F(KeyboardBridge, MaximumLengthRefusesGrowthButAllowsReplacingASelection)
{
    _ImeStartInput(L"", 5, false, false, 0);
    for (const char* c : {"a", "b", "c", "d", "e"})
        Type(c);
    EXPECT_EQ(ime->text(), L"abcde");
    size_t reports = log.texts.size();
    Type("f");
    EXPECT_EQ(ime->text(), L"abcde");
    EXPECT_EQ(log.texts.size(), reports); // a refused change reports nothing

    // A change is allowed when 5 - length + the replacement's length is at most 5. Replacing two
    // characters with three gives 6 and is refused. The call only judges and leaves the text
    // alone, so every row starts from the same five characters.
    const struct
    {
        size_t start, length;
        const wchar_t* replacement;
        bool allowed;
    } changes[] = {
        {1, 2, L"XY", true},    // paste over a two-character selection: 5
        {1, 2, L"XYZ", false},  // 6
        {0, 5, L"12345", true}, // all of it
        {4, 0, L"", true},      // nothing
        {2, 1, L"", true},      // delete
    };
    for (const auto& change : changes)
        EXPECT_EQ(ime->shouldChangeText(change.start, change.length, change.replacement), change.allowed);
}

TEST_F(KeyboardBridge, StartTextLosesOneFinalLineFeed)
{
    const struct
    {
        const wchar_t* start;
        const wchar_t* shown;
    } cases[] = {{L"line\n", L"line"}, {L"two\n\n", L"two\n"}, {L"\n", L""}, {L"a\nb", L"a\nb"}};
    for (const auto& c : cases) {
        _ImeStartInput(c.start, 100, true, true, 0);
        EXPECT_EQ(ime->text(), c.shown);
        EXPECT_TRUE(ime->isPassword());
        EXPECT_EQ(ime->keyboardType(), v3oImeController::kKeyboardNumbersAndPunctuation);
        // The session must end before the next case, since a start during editing would keep the
        // old text.
        _ImeEndedInput();
        // Closing reports the trimmed text, not the start text as it was passed in.
        EXPECT_EQ(log.texts.back(), c.shown);
    }
}

TEST_F(KeyboardBridge, SyllableGapsNeverReachTheEngine)
{
    _ImeStartInput(L"", 20, false, false, 0);
    Type("ni\xE2\x80\x86hao"); // "ni" U+2006 "hao"
    ASSERT_FALSE(log.texts.empty());
    EXPECT_EQ(log.texts.back(), L"nihao");
    // The caret is counted after the gap is removed: 5, not 6.
    EXPECT_EQ(log.carets.back(), 5u);
}

TEST_F(KeyboardBridge, EmptyTextReachesTheEngineAsEmpty)
{
    _ImeStartInput(L"a", 5, false, false, 1);
    Key(SDLK_BACKSPACE);
    Key(SDLK_BACKSPACE); // nothing before the caret: no change
    _ImeEndedInput();
    // The first backspace reports an empty text and caret 0, the second reports nothing, and
    // closing sends the text again without a caret. That makes two texts but one caret.
    EXPECT_EQ(log.texts, (std::vector<std::wstring>{L"", L""}));
    EXPECT_EQ(log.carets, std::vector<unsigned int>{0});
    _ImeStartInput(nullptr, 5, false, false, 0);
    EXPECT_EQ(ime->text(), L"");
}

TEST_F(KeyboardBridge, EventsOutsideASessionAreNotUsed)
{
    EXPECT_FALSE(Type("a"));
    EXPECT_FALSE(Key(SDLK_BACKSPACE));
    EXPECT_FALSE(v3oImeHandleSDLEvent(nullptr));
    _ImeEndedInput(); // not editing: nothing reaches the engine
    EXPECT_TRUE(log.order.empty());

    _ImeStartInput(L"", 5, false, false, 0);
    EXPECT_FALSE(Key(SDLK_a)); // plain keys arrive as text events
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // The result tells whether the event was used up, not whether it had an effect: the session
    // ends here although it is false.
    EXPECT_FALSE(v3oImeHandleSDLEvent(&focus)); // left to the shell as well
    EXPECT_FALSE(ime->isEditing());
    EXPECT_EQ(log.detaches, 1);
}

TEST_F(KeyboardBridge, StartingAgainWhileEditingKeepsTheSession)
{
    _ImeStartInput(L"abc", 10, false, false, 3);
    Type("d");
    // A second start takes over the new limit and caret but not the new text. The four characters
    // already fill the limit of 4, so the "e" typed below is refused.
    _ImeStartInput(L"zzz", 4, false, false, 1);
    EXPECT_TRUE(ime->isEditing());
    EXPECT_EQ(ime->text(), L"abcd"); // the keyboard stays with its text
    EXPECT_EQ(ime->maxLength(), 4);
    EXPECT_EQ(ime->selectionStart(), 1u);
    Type("e");
    EXPECT_EQ(ime->text(), L"abcd");
}

// A malformed sequence becomes one U+FFFD however many bytes it has, and decoding goes on at the
// next usable byte: E4 BD followed by "a" gives U+FFFD and then "a".
TEST(KeyboardUTF8, DecodesEveryPlaneAndReplacesMalformedBytes)
{
    const struct
    {
        const char* utf8;
        // On Linux wchar_t has 32 bits, so a character beyond U+FFFF takes one element and not a
        // surrogate pair.
        std::wstring wide;
    } cases[] = {
        {"abc", L"abc"},
        {"\xE4\xBD\xA0", L"\u4F60"},
        {"\xF0\x9F\x98\x80", std::wstring(1, static_cast<wchar_t>(0x1F600))},
        {"\xFF"
         "a",
         L"\uFFFDa"},
        {"\xE4\xBD"
         "a",
         L"\uFFFDa"},                // cut short
        {"\xC0\x80", L"\uFFFD"},     // overlong
        {"\xED\xA0\x80", L"\uFFFD"}, // surrogate
        {"", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(v3oImeDecodeUTF8(c.utf8), c.wide) << c.utf8;
}

} // namespace
