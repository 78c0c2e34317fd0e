#pragma once

#include "StoreQueries.h"

namespace Lumora {

// The stores' answers to the game's lower libraries: the game data's server
// clock, particle switch and main-menu texture flag, the save file's
// switches and the item catalogue's combo-time item. Each store is looked
// up when asked; a missing one answers as the quiet object does.
class GameStoreQueries final : public StoreQueries
{
public:
    bool ServerTime(long& seconds) const override;
    int SavedInt(const char* key) const override;
    bool IsParticleEffectOn() const override;
    bool IsMainMenuTextureLoaded() const override;
    void SetMainMenuTextureLoaded() override;
    bool ComboTimeItemPercent(int& percent) const override;
};

} // namespace Lumora
