/*
 * Finalizing the component runs both preloading stages back to back, and GotoSplash hands control
 * to the loader.
 */
#include "LoginUIComp.h"

#include "Game.h"
#include "GameData.h"
#include "LumoraLoader.h"
#include "PairlinkConfig.h"

namespace Lumora {

void LoginUIComp::OnFinalize()
{
    GameUIComponent::OnFinalize();
    // Without game data nothing is preloaded and the offline flag stays untouched.
    GameData* data = GameData::self;
    if (data == nullptr)
        return;
    data->StartPreloading();
    if (PairlinkConfig::self != nullptr)
        PairlinkConfig::self->SetOffline(true);
    data->StartPreloadingAfterLoginSuc(this);
}

void LoginUIComp::GotoSplash(int)
{
    Record("GotoSplash");
    if (Game::self != nullptr)
        Game::self->GetLoader().EnterSplash();
}

} // namespace Lumora
