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
    // Set by the layer when the alert is shown: which box answers for it.
    int GetSerial() const { return m_iSerial; }

private:
    friend class AlertLayer;
    int m_iSerial = 0;
    std::string m_strTitle;
    std::string m_strMessage;
    AlertViewDelegate* m_pDelegate;
    std::vector<std::string> m_Buttons;
};

// The alerts on screen, newest last. On this platform an alert is drawn as
// a message box of the game's page framework (on the waiting page, as a box
// with no page of its own): its first button is the alert's button 1, its
// second button the alert's button 2 of three or its cancel button of two,
// and the box's close button the cancel button of three. A press, on the box
// or through Press, closes the alert and then tells its delegate.
class AlertLayer
{
public:
    static void Show(const AlertView& alert);
    // Presses a button of the newest alert. False when no alert is open or
    // the index names no button.
    static bool Press(int index);
    static const std::vector<AlertView>& GetAlerts() { return s_Alerts; }
    // Closes every alert and its box without a press.
    static void Clear();
    // Closes, without a press, every alert told to this delegate.
    static void Forget(const AlertViewDelegate* delegate);
    // The alert's button that answers a result of its box; -1 for none.
    static int ButtonOfBoxResult(int buttons, int result);

private:
    static bool PressAt(size_t position, int index);
    static void CloseBoxOf(const AlertView& alert);
    static void OnBoxAnswer(void* serial, int result, void* owner);

    static inline std::vector<AlertView> s_Alerts;
    static inline int s_iNextSerial = 0;
};

} // namespace Lumora
