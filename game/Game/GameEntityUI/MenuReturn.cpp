/*
 * Shows the main menu page again, doing nothing when the registry or the menu is absent.
 */
#include "MenuReturn.h"

#include "NPGUIWindow.h"
#include "PanelCenter.h"

namespace Lumora {

void ShowMainMenuAgain(bool create)
{
    if (PanelCenter::self == nullptr)
        return;
    if (NPGUIWindow* menu = PanelCenter::self->GetPanel(PT_SPLASH, create))
        menu->Show(true);
}

} // namespace Lumora
