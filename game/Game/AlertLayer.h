#pragma once

#include <string>
#include <vector>

namespace Lumora {

class AlertView;

// Told which button of an alert the player pressed.
class AlertViewDelegate
{
public:
    virtual ~AlertViewDelegate() = default;
    virtual void ClickedButtonAtIndex(const AlertView& alert, int index) = 0;
};

// A question with buttons, in the manner of the phone's native alert: the
// cancel button (when there is one) has index 0, the other buttons follow
// in the order given. The delegate is not owned and must outlive the alert.
class AlertView
{
public:
    AlertView(std::string title, std::string message, AlertViewDelegate* delegate, std::string cancelButton,
              std::vector<std::string> otherButtons);

    const std::string& GetTitle() const { return m_strTitle; }
    const std::string& GetMessage() const { return m_strMessage; }
    int GetNumberOfButtons() const { return int(m_Buttons.size()); }
    const std::string& GetButtonTitle(int index) const { return m_Buttons[size_t(index)]; }
    AlertViewDelegate* GetDelegate() const { return m_pDelegate; }

private:
    std::string m_strTitle;
    std::string m_strMessage;
    AlertViewDelegate* m_pDelegate;
    std::vector<std::string> m_Buttons;
};

// The alerts on screen, newest last. A button press closes the newest
// alert and then tells its delegate.
class AlertLayer
{
public:
    static void Show(const AlertView& alert) { s_Alerts.push_back(alert); }
    // False when no alert is open or the index names no button.
    static bool Press(int index);
    static const std::vector<AlertView>& GetAlerts() { return s_Alerts; }
    static void Clear() { s_Alerts.clear(); }
    // Closes, without a press, every alert told to this delegate.
    static void Forget(const AlertViewDelegate* delegate);

private:
    static inline std::vector<AlertView> s_Alerts;
};

} // namespace Lumora
