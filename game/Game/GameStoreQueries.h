#pragma once

#include "StoreQueries.h"

namespace Lumora {

// The stores' answers to the game's lower libraries: the game data's server
// clock, particle switch, main-menu texture flag and debug output, the save
// file's switches and customer mode, the item catalogue's combo-time item
// and the tutorial manager's quick game. Each store is looked up when
// asked; a missing one answers as the quiet object does.
class GameStoreQueries final : public StoreQueries
{
public:
    bool ServerTime(long& seconds) const override;
    int SavedInt(const char* key) const override;
    bool IsParticleEffectOn() const override;
    bool IsMainMenuTextureLoaded() const override;
    void SetMainMenuTextureLoaded() override;
    bool ComboTimeItemPercent(int& percent) const override;
    bool IsTutorialGameDone() const override;
    int TutorialMap() const override;
    void SaveNextTimeCustomerMode(int mode) override;
    std::vector<std::string> TakeOutputLines() override;
};

} // namespace Lumora
