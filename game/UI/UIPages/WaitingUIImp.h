#pragma once

#include <string>
#include <vector>

#include "EventMAPEntry.h"
#include "WaitingUIDesign.h"

namespace Lumora {

// The waiting page (type 15): a full-screen overlay that pages show while a
// request is in flight (loading state, the layout's own look), or a
// one-line message with a confirm button (message state). The message box
// also takes it as its parent when no page is at hand.
class WaitingUIImp : public WaitingUIDesign
{
    NP_DECLARE_RTTI
public:
    using Callback = void (*)(void* target, void* argument);

    void OnLoadChildren(NPGUIEventArgs& args) override;
    void OnEventButtonClick(NPGUIEventArgs& args) override;

    // Message state: the text, with the confirm button or (withButton
    // false) the inert cancel button; the page shows itself.
    void ShowMessage(const std::string& text, bool withButton, void* target, Callback callback, void* argument);
    // Progress state: a line of text of what is under way ("Sending your
    // score again..."), no button; the page shows itself.
    void ShowProgress(const std::string& text);
    // Back to loading state without hiding the page.
    void Reset();
    // Calls the stored callback, then hides the page and returns it to
    // loading state.
    void OnClickConfirmButton();

private:
    void ClearCallback();

    void* m_pTarget = nullptr;
    Callback m_pCallback = nullptr;
    void* m_pArgument = nullptr;
    std::vector<EventMAPEntry<WaitingUIImp>> m_EventMap;
};

} // namespace Lumora
