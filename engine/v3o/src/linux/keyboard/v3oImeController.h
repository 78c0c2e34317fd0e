#pragma once

#include <functional>
#include <string>

union SDL_Event;

// What the keyboard bridge calls on the engine side: the text-input
// manager's text and caret operations and its detach. The manager sets them
// when it starts; unset ones are skipped.
struct v3oImeEngineCallbacks
{
    std::function<void(const std::wstring& text)> setText;
    std::function<void(unsigned int caret)> setCaretIndex;
    std::function<void()> detach; // the keyboard went away: no control
};

// The keyboard bridge. On the desktop the platform keyboard is SDL's text
// input: while an edit box is being edited the controller holds the text
// (in place of a hidden native text view), applies typed text, backspace and
// return to it, and sends every change back to the text-input manager as a
// wide string with a caret position. One instance for the whole process.
class v3oImeController
{
public:
    enum KeyboardType
    {
        kKeyboardDefault = 0,
        kKeyboardNumbersAndPunctuation = 2,
    };

    static v3oImeController* sharedInstance();
    // Forgets the instance (tests; a process that tears its engine down).
    static void destroyInstance();

    void setEngineCallbacks(const v3oImeEngineCallbacks& callbacks) { m_engine = callbacks; }

    // The SDL shell hands every event here; true when the bridge used it.
    bool handleEvent(const SDL_Event& event);

    // Session control (the C entry points below use these).
    void setInputedStr(const std::wstring& text) { m_inputedStr = text; }
    void setMaxLength(int maxLength) { m_maxLength = maxLength; }
    void setPassword(bool password) { m_password = password; }
    void SetNumberOnly(bool numberOnly);
    void SetCaretIndex(int index);
    void UpdateCaretIndex();
    void callKeyBoard();
    void closeKeyBoard();
    void hideKeyBoard();
    void sendInputText() { closeKeyBoard(); }
    void SetImeText(const std::wstring& text);
    // The engine's text replaces the session's (see _ImeUpdateText).
    void updateText(const std::wstring& text, int caretIndex);

    // The text view's delegate callbacks. A change replaces `length`
    // characters from `start` with `replacement`; it is refused when the
    // result would be longer than the maximum length, and the return key
    // ("\n") ends the session instead of being inserted.
    bool shouldChangeText(size_t start, size_t length, const std::wstring& replacement);
    void textViewDidChange();
    void textViewDidEndEditing() { hideKeyBoard(); }

    bool isEditing() const { return m_visible; }
    const std::wstring& text() const { return m_text; }
    size_t selectionStart() const { return m_selectionStart; }
    size_t selectionLength() const { return m_selectionLength; }
    int maxLength() const { return m_maxLength; }
    bool isPassword() const { return m_password; }
    int keyboardType() const { return m_keyboardType; }

private:
    v3oImeController() = default;

    // Replaces the selection with `replacement` when allowed, then reports.
    void typeText(const std::wstring& replacement);
    void deleteBackward();

    v3oImeEngineCallbacks m_engine;
    bool m_visible = false; // the session is open (the phone's accessory view shown)
    std::wstring m_inputedStr;
    std::wstring m_text; // the text view's text
    size_t m_selectionStart = 0;
    size_t m_selectionLength = 0;
    int m_maxLength = 0;
    int m_caretIndex = 0;
    bool m_caretChange = false;
    bool m_password = false;
    int m_keyboardType = kKeyboardDefault;
};

// UTF-8 to 32-bit characters; a malformed sequence becomes U+FFFD.
std::wstring v3oImeDecodeUTF8(const char* text);

// Entry points of the text-input manager.
extern "C" {
void _ImeStartInput(const wchar_t* text, int maxLength, bool password, bool numberOnly, int caretIndex);
void _ImeEndedInput();
// The engine's box changed its text itself: an open session takes it, with
// the caret at `caretIndex`; nothing is reported back.
void _ImeUpdateText(const wchar_t* text, int caretIndex);
}

// The one call the SDL shell makes for each event (true when used).
bool v3oImeHandleSDLEvent(const SDL_Event* event);
