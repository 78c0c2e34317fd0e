#include "AlertLayer.h"

#include <algorithm>
#include <utility>

namespace Lumora {

AlertView::AlertView(std::string title, std::string message, AlertViewDelegate* delegate, std::string cancelButton,
                     std::vector<std::string> otherButtons)
    : m_strTitle(std::move(title)), m_strMessage(std::move(message)), m_pDelegate(delegate)
{
    if (!cancelButton.empty())
        m_Buttons.push_back(std::move(cancelButton));
    for (std::string& button : otherButtons)
        m_Buttons.push_back(std::move(button));
}

bool AlertLayer::Press(int index)
{
    if (s_Alerts.empty())
        return false;
    if (index < 0 || index >= s_Alerts.back().GetNumberOfButtons())
        return false;
    const AlertView alert = s_Alerts.back();
    s_Alerts.pop_back();
    if (alert.GetDelegate() != nullptr)
        alert.GetDelegate()->ClickedButtonAtIndex(alert, index);
    return true;
}

void AlertLayer::Forget(const AlertViewDelegate* delegate)
{
    s_Alerts.erase(std::remove_if(s_Alerts.begin(), s_Alerts.end(),
                                  [delegate](const AlertView& alert) { return alert.GetDelegate() == delegate; }),
                   s_Alerts.end());
}

} // namespace Lumora
