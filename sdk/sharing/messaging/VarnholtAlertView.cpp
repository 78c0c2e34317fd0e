/*
 * Keeps the shown alerts in one process-wide list; the reference from shown() sees later alerts
 * too, and Reset() empties that same list.
 */
#include "VarnholtAlertView.h"

namespace {
std::vector<VarnholtAlertView::Shown>& Alerts()
{
    static std::vector<VarnholtAlertView::Shown> alerts;
    return alerts;
}
} // namespace

void VarnholtAlertView::show(const std::string& title, const std::string& message, const std::string& cancelButton)
{
    Alerts().push_back({title, message, cancelButton});
}

const std::vector<VarnholtAlertView::Shown>& VarnholtAlertView::shown()
{
    return Alerts();
}

void VarnholtAlertView::Reset()
{
    Alerts().clear();
}
