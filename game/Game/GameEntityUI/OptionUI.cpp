/*
 * Logs the player out first and then removes the options entity, skipping either step when its
 * manager is absent.
 */
#include "OptionUI.h"

#include "PlayerData.h"

namespace Lumora {

const Vezaz::RTTI OptionUI::sRTTI("OptionUI", &Vezaz::GUIComponent::sRTTI);

void OptionUI::Logout()
{
    if (PlayerData::self != nullptr)
        PlayerData::self->Logout();
    if (owner != nullptr && Vezaz::EntityManager::self != nullptr)
        Vezaz::EntityManager::self->RemoveEntity(owner->id);
}

} // namespace Lumora
