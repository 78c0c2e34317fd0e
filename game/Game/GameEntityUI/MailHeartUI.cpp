/*
 * Closes the mailbox page, then brings back the main menu, creating it if needed, with its mail
 * number refreshed before it is shown.
 */
#include "MailHeartUI.h"

#include "PanelCenter.h"
#include "SplashUIImp.h"

namespace Lumora {

const Vezaz::RTTI MailHeartUI::sRTTI("MailHeartUI", &Vezaz::GUIComponent::sRTTI);

void MailHeartUI::Back()
{
    RemoveSelf();
    if (PanelCenter::self == nullptr)
        return;
    NPGUIWindow* menu = PanelCenter::self->GetPanel(PT_SPLASH, true);
    auto* splash = dynamic_cast<SplashUIImp*>(menu);
    if (splash != nullptr)
        splash->RefreshMailNum();
    if (menu != nullptr)
        menu->Show(true);
    if (splash != nullptr)
        splash->SetShow();
}

} // namespace Lumora
