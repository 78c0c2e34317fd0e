/*
 * Answers questions about saved and live state by asking the store that holds it, testing its
 * pointer on each call. Two of the answers default to true without their store, the particle
 * switch and the finished tutorial; the others fall back to false, -1, 0 or an empty list.
 */
#include "GameStoreQueries.h"

#include <cstdint>

#include "GameData.h"
#include "GameSave.h"
#include "ItemData.h"
#include "TutorialManager.h"

namespace Lumora {

// On false, seconds is left untouched, so the caller must check the result first.
bool GameStoreQueries::ServerTime(long& seconds) const
{
    const GameData* data = GameData::self;
    if (data == nullptr || !data->IsServerTimeInit())
        return false;
    // The time of the last sync plus the whole seconds passed since: 1000 and 5.7 give 1005.
    seconds = long(uint32_t(data->GetSyncServerTime())) + long(data->GetDeltaTimeAfterSyncServer());
    return true;
}

int GameStoreQueries::SavedInt(const char* key) const
{
    // -1 stands for both no save store and no such record.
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
    // The order matters: the last test guarantees an element for the [0] below.
    if (items == nullptr || !items->IsItemInUse(COMBO_TIME_ITEM) || items->GetItemValues(COMBO_TIME_ITEM).empty())
        return false;
    percent = items->GetItemValues(COMBO_TIME_ITEM)[0];
    return true;
}

bool GameStoreQueries::IsTutorialGameDone() const
{
    // Without the manager the tutorial game counts as done.
    return TutorialManager::self == nullptr ||
           TutorialManager::self->GetTutorialSingleBit(TutorialManager::TSB_TutorialGame);
}

int GameStoreQueries::TutorialMap() const
{
    return TutorialManager::self != nullptr ? TutorialManager::self->GetCurrentTutorialMap() : 0;
}

void GameStoreQueries::SaveNextTimeCustomerMode(int mode)
{
    if (GameSave::self != nullptr)
        GameSave::self->SaveNextTimeCustomerMode(mode);
}

std::vector<std::string> GameStoreQueries::TakeOutputLines()
{
    return GameData::self != nullptr ? GameData::self->TakeOutputFileInfo() : std::vector<std::string>();
}

} // namespace Lumora
