#include "MailHeartUI.h"

#include "MenuReturn.h"

namespace Lumora {

const Vezaz::RTTI MailHeartUI::sRTTI("MailHeartUI", &Vezaz::GUIComponent::sRTTI);

void MailHeartUI::Back()
{
    RemoveSelf();
    ShowMainMenuAgain();
}

} // namespace Lumora
