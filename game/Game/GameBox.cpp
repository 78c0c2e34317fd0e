/*
 * Maps the short call onto the full message box: empty captions become null, and a missing parent
 * sets the last argument to true.
 */
#include "GameBox.h"

namespace Lumora {

void ShowGameBox(NPGUIControl* parent, const std::string& title, const std::string& text, void* userData,
                 MessageBoxUI::Callback callback, int flags, const std::string& btn1, const std::string& btn2)
{
    MessageBoxUI::ShowMessageBox(parent, nullptr, title, text, userData, callback, -1.0f, false, flags,
                                 btn1.empty() ? nullptr : btn1.c_str(), btn2.empty() ? nullptr : btn2.c_str(),
                                 parent == nullptr);
}

} // namespace Lumora
