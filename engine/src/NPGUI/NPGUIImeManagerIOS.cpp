/*
 * Carries text and caret both ways between the keyboard bridge and the one attached edit box.
 * Attaching hands the box's text, limits and caret to the bridge; the bridge's callbacks then
 * write back through SetText and SetCaretIndex. With no box attached, those callbacks do nothing.
 */
#include "NPGUIImeManagerIOS.h"

#include <algorithm>
#include <cstdint>

#include "NPGUIControl.h"
#include "NPGUIEvent.h"
#include "NPGUIEventArgs.h"
#include "v3oImeController.h"

NP_IMPLEMENT_RTTI(NPGUIImeManagerIOS, NPGUIImeManager)

void NPGUIImeManagerIOS::SetText(const std::wstring& text)
{
    if (!m_pBox)
        return;
    NPGUIImeClient* box = m_pBox;
    if (text != box->GetImeText()) {
        box->SetImeText(text);
        box->OnTextChanged();
    }
    NPGUIControl& control = box->GetImeControl();
    NPGUIEventArgs args(&control);
    // Raised even when the text is unchanged; only the text-changed event depends on a difference.
    control.HandleEvent(NPGUIEvent::EditBoxEnter, args);
}

void NPGUIImeManagerIOS::SetCaretIndex(unsigned int index)
{
    if (!m_pBox)
        return;
    const size_t length = m_pBox->GetImeText().size();
    // Keeps the caret inside the box's text: index 9 in a text of 5 characters becomes 5, just
    // after the last one.
    m_pBox->SetCaretIndex(static_cast<unsigned int>(std::min<size_t>(index, length)));
    m_pBox->SetCaretVisible();
    m_pBox->SetCaretRT();
}

void NPGUIImeManagerIOS::AttachWithIME(NPGUIImeClient* box)
{
    if (!box)
        return;
    m_pBox = box;
    // The bridge takes a signed limit; a larger one is as good as none.
    const int maxLength = static_cast<int>(std::min<unsigned int>(box->GetMaxLength(), INT32_MAX));
    const int caret = static_cast<int>(std::min<unsigned int>(box->GetCaretIndex(), INT32_MAX));
    _ImeStartInput(box->GetImeText().c_str(), maxLength, box->IsPassword(), box->IsNumberOnly(), caret);
}

void NPGUIImeManagerIOS::DetachWithIME(NPGUIImeClient*)
{
    if (!m_pBox)
        return;
    // The closing keyboard still sends its text to the box; the bridge calls
    // back here once more, which ends nothing new.
    _ImeEndedInput();
    // Cleared after the bridge call, the reverse of Forget, so that the closing keyboard's text
    // still finds its box.
    m_pBox = nullptr;
}

void NPGUIImeManagerIOS::TextChangedByProgram(NPGUIImeClient* box)
{
    if (!box || box != m_pBox)
        return;
    const int caret = static_cast<int>(std::min<unsigned int>(box->GetCaretIndex(), INT32_MAX));
    _ImeUpdateText(box->GetImeText().c_str(), caret);
}

void NPGUIImeManagerIOS::Forget(NPGUIImeClient* box)
{
    if (!box || box != m_pBox)
        return;
    m_pBox = nullptr;
    _ImeEndedInput();
}
