/*
 * Refuses a share while the player data has sharing closed, with the alert only while the told
 * flag is unset. Without player data RefuseIfClosed refuses silently, yet ButtonsUnavailable
 * answers false.
 */
#include "ShareGate.h"

#include "PlayerData.h"
#include "UIFunction.h"

namespace Lumora {

bool ShareGate::RefuseIfClosed(NPGUIWindow* parent)
{
    PlayerData* player = PlayerData::self;
    if (player == nullptr)
        return true;
    if (player->CanShare())
        return false;
    if (!player->IsShareRefusalTold()) {
        player->SetShareRefusalTold();
        UIFunction::ShowWhiteListAlert(parent);
    }
    return true;
}

bool ShareGate::ButtonsUnavailable()
{
    const PlayerData* player = PlayerData::self;
    return player != nullptr && !player->CanShare() && player->IsShareRefusalTold();
}

} // namespace Lumora
