#include "v3oImeController.h"

#include <SDL.h>
#include <algorithm>

namespace {

v3oImeController* g_instance = nullptr;

// The six-per-em space that phonetic input puts between syllables.
const wchar_t kSyllableGap = 0x2006;
const wchar_t kReplacement = 0xFFFD;

// A multi-line box keeps one line feed after its text that no one typed:
// the keyboard edits the text without it.
std::wstring WithoutFinalLineFeed(std::wstring text)
{
    if (!text.empty() && text.back() == L'\n')
        text.pop_back();
    return text;
}

} // namespace

std::wstring v3oImeDecodeUTF8(const char* text)
{
    std::wstring out;
    if (!text)
        return out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        unsigned char lead = *p;
        int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
        if (extra < 0) {
            out.push_back(kReplacement);
            ++p;
            continue;
        }
        uint32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
        int i = 1;
        for (; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                break;
            code = (code << 6) | (p[i] & 0x3F);
        }
        static const uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        if (i <= extra || code < kMinimum[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            out.push_back(kReplacement);
            p += i; // resume at the first byte that did not fit
            continue;
        }
        out.push_back(static_cast<wchar_t>(code));
        p += extra + 1;
    }
    return out;
}

v3oImeController* v3oImeController::sharedInstance()
{
    if (!g_instance)
        g_instance = new v3oImeController();
    return g_instance;
}

void v3oImeController::destroyInstance()
{
    delete g_instance;
    g_instance = nullptr;
}

void v3oImeController::SetNumberOnly(bool numberOnly)
{
    // The desktop keyboard has no layouts to switch; the type is kept for
    // whoever asks.
    m_keyboardType = numberOnly ? kKeyboardNumbersAndPunctuation : kKeyboardDefault;
}

void v3oImeController::SetCaretIndex(int index)
{
    m_caretIndex = index;
    m_caretChange = true;
    UpdateCaretIndex();
}

void v3oImeController::UpdateCaretIndex()
{
    size_t index = m_caretIndex < 0 ? 0 : static_cast<size_t>(m_caretIndex);
    m_selectionStart = std::min(index, m_text.size());
    m_selectionLength = 0;
}

void v3oImeController::callKeyBoard()
{
    if (m_visible)
        return;
    m_visible = true;
    m_text = WithoutFinalLineFeed(m_inputedStr);
    m_selectionStart = m_text.size();
    m_selectionLength = 0;
    SDL_StartTextInput();
    // Editing begins: a caret the engine asked for is applied to the new text.
    if (m_caretChange) {
        m_caretChange = false;
        UpdateCaretIndex();
    }
}

void v3oImeController::closeKeyBoard()
{
    SDL_StopTextInput();
    hideKeyBoard();
}

void v3oImeController::hideKeyBoard()
{
    if (!m_visible)
        return;
    // Hidden first: detaching may call back into _ImeEndedInput.
    m_visible = false;
    SetImeText(m_text);
    if (m_engine.detach)
        m_engine.detach();
}

void v3oImeController::updateText(const std::wstring& text, int caretIndex)
{
    m_inputedStr = text;
    // The session's own change coming back through the box is no news, also
    // when a multi-line box added its final line feed to it: taken as news,
    // it would put the caret back where the box had it before the change.
    const std::wstring edited = WithoutFinalLineFeed(text);
    if (!m_visible || edited == m_text)
        return;
    m_text = edited;
    m_selectionStart = std::min(static_cast<size_t>(std::max(caretIndex, 0)), m_text.size());
    m_selectionLength = 0;
}

void v3oImeController::SetImeText(const std::wstring& text)
{
    if (m_engine.setText)
        m_engine.setText(text);
}

bool v3oImeController::shouldChangeText(size_t start, size_t length, const std::wstring& replacement)
{
    if (replacement == L"\n") {
        SDL_StopTextInput();
        hideKeyBoard();
        return false;
    }
    start = std::min(start, m_text.size());
    length = std::min(length, m_text.size() - start);
    return m_text.size() + replacement.size() - length <= static_cast<size_t>(std::max(m_maxLength, 0));
}

void v3oImeController::textViewDidChange()
{
    m_text.erase(std::remove(m_text.begin(), m_text.end(), kSyllableGap), m_text.end());
    m_selectionStart = std::min(m_selectionStart, m_text.size());
    m_selectionLength = std::min(m_selectionLength, m_text.size() - m_selectionStart);
    SetImeText(m_text);
    if (m_engine.setCaretIndex)
        m_engine.setCaretIndex(static_cast<unsigned int>(m_selectionStart));
}

void v3oImeController::typeText(const std::wstring& replacement)
{
    if (!shouldChangeText(m_selectionStart, m_selectionLength, replacement))
        return;
    // The gaps count toward the length while typed and go once changed.
    m_text.replace(m_selectionStart, m_selectionLength, replacement);
    m_selectionStart += replacement.size();
    m_selectionLength = 0;
    textViewDidChange();
}

void v3oImeController::deleteBackward()
{
    size_t start = m_selectionStart;
    size_t length = m_selectionLength;
    if (length == 0) {
        if (start == 0)
            return; // nothing before the caret: no change
        --start;
        length = 1;
    }
    if (!shouldChangeText(start, length, std::wstring()))
        return;
    m_text.erase(start, length);
    m_selectionStart = start;
    m_selectionLength = 0;
    textViewDidChange();
}

bool v3oImeController::handleEvent(const SDL_Event& event)
{
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && m_visible) {
        // The keyboard goes away with the window's focus: editing ends.
        SDL_StopTextInput();
        textViewDidEndEditing();
        return false; // the shell still pauses on it
    }
    if (!m_visible)
        return false;
    switch (event.type) {
    case SDL_TEXTINPUT: typeText(v3oImeDecodeUTF8(event.text.text)); return true;
    case SDL_KEYDOWN:
        switch (event.key.keysym.sym) {
        case SDLK_BACKSPACE: deleteBackward(); return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: typeText(L"\n"); return true;
        default: return false;
        }
    default: return false;
    }
}

extern "C" {

void _ImeStartInput(const wchar_t* text, int maxLength, bool password, bool numberOnly, int caretIndex)
{
    v3oImeController* controller = v3oImeController::sharedInstance();
    controller->setInputedStr(text ? std::wstring(text) : std::wstring());
    controller->setMaxLength(maxLength);
    controller->setPassword(password);
    controller->SetNumberOnly(numberOnly);
    controller->SetCaretIndex(caretIndex);
    controller->callKeyBoard();
}

void _ImeEndedInput()
{
    v3oImeController::sharedInstance()->closeKeyBoard();
}

void _ImeUpdateText(const wchar_t* text, int caretIndex)
{
    v3oImeController::sharedInstance()->updateText(text ? std::wstring(text) : std::wstring(), caretIndex);
}

} // extern "C"

bool v3oImeHandleSDLEvent(const SDL_Event* event)
{
    return event && v3oImeController::sharedInstance()->handleEvent(*event);
}
