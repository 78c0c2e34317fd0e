#include "GameStoreQueries.h"

#include <cstdint>

#include "GameData.h"
#include "GameSave.h"
#include "ItemData.h"

namespace Lumora {

bool GameStoreQueries::ServerTime(long& seconds) const
{
    const GameData* data = GameData::self;
    if (data == nullptr || !data->IsServerTimeInit())
        return false;
    seconds = long(uint32_t(data->GetSyncServerTime())) + long(data->GetDeltaTimeAfterSyncServer());
    return true;
}

int GameStoreQueries::SavedInt(const char* key) const
{
    return GameSave::self != nullptr ? GameSave::self->GetInt(key, -1) : -1;
}

bool GameStoreQueries::IsParticleEffectOn() const
{
    return GameData::self == nullptr || GameData::self->IsParticleEffectOn();
}

bool GameStoreQueries::IsMainMenuTextureLoaded() const
{
    return GameData::self != nullptr && GameData::self->IsMainMenuTextureLoaded();
}

void GameStoreQueries::SetMainMenuTextureLoaded()
{
    if (GameData::self != nullptr)
        GameData::self->SetMainMenuTextureLoaded(true);
}

bool GameStoreQueries::ComboTimeItemPercent(int& percent) const
{
    const ItemData* items = ItemData::self;
    if (items == nullptr || !items->IsItemInUse(COMBO_TIME_ITEM) || items->GetItemValues(COMBO_TIME_ITEM).empty())
        return false;
    percent = items->GetItemValues(COMBO_TIME_ITEM)[0];
    return true;
}

} // namespace Lumora
