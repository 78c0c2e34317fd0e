#pragma once

#include "NPGUIImeManager.h"

// Forwards to the keyboard bridge's entry points and writes the keyboard's
// text and caret back into the attached edit box.
class NPGUIImeManagerIOS : public NPGUIImeManager
{
    NP_DECLARE_RTTI

    void SetText(const std::wstring& text) override;
    void SetCaretIndex(unsigned int index) override;
    void AttachWithIME(NPGUIImeClient* box) override;
    void DetachWithIME(NPGUIImeClient* box) override;
    void TextChangedByProgram(NPGUIImeClient* box) override;

    NPGUIImeClient* GetAttached() const { return m_pBox; }

protected:
    void Forget(NPGUIImeClient* box) override;

private:
    NPGUIImeClient* m_pBox = nullptr; // not owned; null when none
};
