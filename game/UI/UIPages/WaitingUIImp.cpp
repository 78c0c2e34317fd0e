/*
 * Switches one overlay between a loading picture and a message panel. ShowMessage swaps the
 * picture for the panel and stores a callback with its two pointers; a button click goes through
 * the event map to the confirm handler, which calls it, hides the page and brings the loading
 * picture back. Reset restores that picture too, but leaves the page itself as visible as it was.
 */
#include "WaitingUIImp.h"

#include "NPGUIButton.h"
#include "NPGUILabel.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"

NP_IMPLEMENT_RTTI(Lumora::WaitingUIImp, WaitingUIDesign)

namespace Lumora {

void WaitingUIImp::OnLoadChildren(NPGUIEventArgs& args)
{
    WaitingUIDesign::OnLoadChildren(args);
    // Emptied first, so loading the children again does not leave a second entry for the button.
    m_EventMap.clear();
    m_EventMap.push_back({m_pMessage_Button, &WaitingUIImp::OnClickConfirmButton});
}

void WaitingUIImp::OnEventButtonClick(NPGUIEventArgs& args)
{
    NPGUIWindow::OnEventButtonClick(args);
    DispatchButton(*this, m_EventMap, args.sender);
}

void WaitingUIImp::ShowMessage(const std::string& text, bool withButton, void* target, Callback callback,
                               void* argument)
{
    if (m_ploading_Picture != nullptr)
        m_ploading_Picture->Hide(true);
    if (m_pMessage_Panel != nullptr) {
        m_pMessage_Panel->Show(true);
        m_pMessage_Panel->BringToFront();
    }
    if (m_pMessage_LabelLabel != nullptr)
        m_pMessage_LabelLabel->SetTextA(text);
    if (m_pMessage_Button != nullptr)
        m_pMessage_Button->SetVisible(withButton);
    if (m_pCancel_Button != nullptr)
        m_pCancel_Button->SetVisible(!withButton);
    Show(true);
    // Each call overwrites the previous message's callback; null is accepted because the confirm
    // handler checks for it.
    m_pTarget = target;
    m_pCallback = callback;
    m_pArgument = argument;
}

void WaitingUIImp::ShowProgress(const std::string& text)
{
    // Passing false makes ShowMessage show the cancel button, so it has to be hidden after this
    // call.
    ShowMessage(text, false, nullptr, nullptr, nullptr);
    // No button to press: the answer ends it.
    if (m_pCancel_Button != nullptr)
        m_pCancel_Button->SetVisible(false);
}

void WaitingUIImp::Reset()
{
    if (m_ploading_Picture != nullptr)
        m_ploading_Picture->Show(true);
    if (m_pMessage_Panel != nullptr)
        m_pMessage_Panel->Hide(true);
    ClearCallback();
}

void WaitingUIImp::OnClickConfirmButton()
{
    if (m_pCallback != nullptr)
        m_pCallback(m_pTarget, m_pArgument);
    Hide(true);
    if (m_ploading_Picture != nullptr)
        m_ploading_Picture->Show(true);
    if (m_pMessage_Panel != nullptr)
        m_pMessage_Panel->Hide(true);
    ClearCallback();
}

void WaitingUIImp::ClearCallback()
{
    m_pTarget = nullptr;
    m_pCallback = nullptr;
    m_pArgument = nullptr;
}

} // namespace Lumora
