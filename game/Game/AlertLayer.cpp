/*
 * Shows alerts as message boxes and carries a box's answer back to the alert's delegate. Show
 * stores a copy of the alert under a fresh serial and hands that serial to the box, and
 * OnBoxAnswer uses it to find the alert again. Presses on the box and calls of Press meet in
 * PressAt.
 */
#include "AlertLayer.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "GameBox.h"

namespace Lumora {

AlertView::AlertView(std::string title, std::string message, AlertViewDelegate* delegate, std::string cancelButton,
                     std::vector<std::string> otherButtons)
    : m_strTitle(std::move(title)), m_strMessage(std::move(message)), m_pDelegate(delegate)
{
    // An empty cancel title adds no button, so the other buttons then start at index 0.
    if (!cancelButton.empty())
        m_Buttons.push_back(std::move(cancelButton));
    for (std::string& button : otherButtons)
        m_Buttons.push_back(std::move(button));
}

void AlertLayer::Show(const AlertView& alert)
{
    s_Alerts.push_back(alert);
    AlertView& shown = s_Alerts.back();
    shown.m_iSerial = ++s_iNextSerial;
    const int buttons = shown.GetNumberOfButtons();
    // Such an alert is listed without a box. PressAt refuses any index for it, so it stays until
    // Clear or Forget.
    if (buttons == 0)
        return;
    int flags = BOX_ONE_BUTTON;
    // With Cancel, A and B, the box shows A and B and its close button stands for Cancel. With
    // Cancel and A, it shows A and then Cancel.
    std::string first = shown.GetButtonTitle(buttons == 1 ? 0 : 1);
    std::string second;
    if (buttons >= 2) {
        flags = BOX_TWO_BUTTONS;
        second = shown.GetButtonTitle(buttons == 2 ? 0 : 2);
    }
    if (buttons >= 3)
        flags |= MessageBoxUI::FLAG_CLOSE;
    // The serial travels as a pointer value and is never dereferenced. The address of the list
    // element would not do, since the vector may move its elements.
    void* serial = reinterpret_cast<void*>(static_cast<uintptr_t>(shown.m_iSerial));
    ShowGameBox(nullptr, shown.GetTitle(), shown.GetMessage(), serial, &AlertLayer::OnBoxAnswer, flags, first, second);
}

int AlertLayer::ButtonOfBoxResult(int buttons, int result)
{
    if (buttons <= 0)
        return -1;
    if (buttons == 1)
        return 0;
    // Reverses the button layout chosen in Show; the two must change together.
    switch (result) {
    case MessageBoxUI::RESULT_CONFIRM:
        return 1;
    case MessageBoxUI::RESULT_CANCEL:
        return buttons == 2 ? 0 : 2;
    case MessageBoxUI::RESULT_CLOSE:
        return 0;
    default:
        return -1;
    }
}

void AlertLayer::CloseBoxOf(const AlertView& alert)
{
    void* serial = reinterpret_cast<void*>(static_cast<uintptr_t>(alert.m_iSerial));
    for (MessageBoxUI* box : MessageBoxUI::GetPool())
        if (box->Answers(&AlertLayer::OnBoxAnswer, serial))
            box->Close();
}

void AlertLayer::OnBoxAnswer(void* serial, int result, void*)
{
    // An alert pressed or forgotten meanwhile leaves its box without one.
    const int wanted = static_cast<int>(reinterpret_cast<uintptr_t>(serial));
    for (size_t i = 0; i < s_Alerts.size(); ++i)
        if (s_Alerts[i].m_iSerial == wanted) {
            // An unknown result becomes -1, which PressAt refuses, so the alert stays open. The
            // loop must end here, since PressAt may have changed the list.
            PressAt(i, ButtonOfBoxResult(s_Alerts[i].GetNumberOfButtons(), result));
            return;
        }
}

bool AlertLayer::Press(int index)
{
    return !s_Alerts.empty() && PressAt(s_Alerts.size() - 1, index);
}

bool AlertLayer::PressAt(size_t position, int index)
{
    if (position >= s_Alerts.size())
        return false;
    if (index < 0 || index >= s_Alerts[position].GetNumberOfButtons())
        return false;
    // Copied because the erase destroys the element. The alert leaves the list before its box
    // closes and its delegate is told, so neither can press it a second time, and the delegate may
    // show or clear alerts.
    const AlertView alert = s_Alerts[position];
    s_Alerts.erase(s_Alerts.begin() + static_cast<std::ptrdiff_t>(position));
    CloseBoxOf(alert);
    if (alert.GetDelegate() != nullptr)
        alert.GetDelegate()->ClickedButtonAtIndex(alert, index);
    return true;
}

void AlertLayer::Clear()
{
    for (const AlertView& alert : s_Alerts)
        CloseBoxOf(alert);
    s_Alerts.clear();
}

void AlertLayer::Forget(const AlertViewDelegate* delegate)
{
    for (const AlertView& alert : s_Alerts)
        if (alert.GetDelegate() == delegate)
            CloseBoxOf(alert);
    s_Alerts.erase(std::remove_if(s_Alerts.begin(), s_Alerts.end(),
                                  [delegate](const AlertView& alert) { return alert.GetDelegate() == delegate; }),
                   s_Alerts.end());
}

} // namespace Lumora
