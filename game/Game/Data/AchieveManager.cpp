/*
 * Keeps the best holder of each achievement for the quick and endless modes, beside the
 * thresholds, bonuses and unlock flags. A mode's record first rebuilds its list with the player as
 * holder of all six entries; candidates offered afterwards replace an entry only with a larger
 * value. The order matters: a new record clears the list and any friend's entry in it, and before
 * the first record the list is empty, so candidates are dropped. The registered callbacks are
 * stored here but not called.
 */
#include "AchieveManager.h"

#include <cstring>

#include "CommonDefine.h"
#include "PlayerData.h"
#include "StringHelper.h"
#include "TutorialPages.h"

namespace Lumora {

namespace {
// Achievements 0 (best play) and 3 (best score) are configured in units of
// 10,000.
constexpr int32_t kAchieveScoreUnit = 10000;

bool ScoreAchieve(int index)
{
    return index == 0 || index == 3;
}

// Turns a stored threshold back into display form. For achievement 0 or 3 a stored 150 is written
// as the score 1,500,000; for achievement 2 a stored 150 is written as 150.
TextArg ThresholdAsText(int index, int value)
{
    if (ScoreAchieve(index))
        return TextArg(NumberFormat(value * kAchieveScoreUnit));
    return TextArg(value);
}

constexpr float kAchieveRankScale = 0.01f;

// The values shared by both modes' records, by achievement index; the
// second achievement differs per mode and is filled by the caller.
template <class Record>
int32_t CommonAchieveValue(const Record& record, int index, int32_t second)
{
    // Values come back in the record's own units. Scores are not divided by 10,000 here, so they
    // can't be compared directly with GetAchieveConfigData for achievements 0 and 3.
    switch (index) {
    case 0: return int32_t(record.dwBestPlay);
    case 1: return second;
    case 2: return int32_t(record.wBestCombo);
    case 3: return int32_t(record.dwBestScore);
    case 4: return int32_t(record.wGoldMedal) + int32_t(record.wSilverMedal) + int32_t(record.wBronzeMedal);
    // The conversion to int drops the fraction: a best rank of 1250 becomes 12.5 and then 12.
    case 5: return int32_t(float(record.wBestRank) * kAchieveRankScale);
    default: return 0;
    }
}

bool ValidAchieveIndex(int index)
{
    return index >= 0 && index < AchieveManager::ACHIEVE_COUNT;
}
} // namespace

void AchieveTopData::Clear()
{
    playerId = PLAYERID_NONE;
    value = 0;
    name.clear();
    iconUrl.clear();
    common = {};
    quick = {};
    endless = {};
    std::memset(achievements, 0, sizeof(achievements));
}

// The holder's fields are settled first and the snapshot is copied only when they were accepted.
// With a value of 0 from a friend, the first call has already emptied everything, and copying the
// records would leave a snapshot without a holder.
void AchieveTopData::SetAchieveTopData(bool own, const CSProto::CltCommFriend& commonRecord,
                                       const CSProto::QuickPlayInfo& quickRecord,
                                       const CSProto::EndlessInfo& endlessRecord, const uint8_t* achievementBytes,
                                       const std::string& id, int32_t holderValue, const std::string& holderName,
                                       const std::string& holderIcon)
{
    SetSelfAchieveTopData(own, id, holderValue, holderName, holderIcon);
    if (holderValue <= 0 && !own)
        return;
    common = commonRecord;
    quick = quickRecord;
    endless = endlessRecord;
    // Copies the full array, so the source must hold kAchieveCount bytes. A null source leaves the
    // bytes already in the holder.
    if (achievementBytes != nullptr)
        std::memcpy(achievements, achievementBytes, sizeof(achievements));
}

// Touches only the id, value, name and icon when the holder is accepted; records from an earlier
// holder stay. The callers here that need an empty snapshot start from a new AchieveTopData. The
// player is accepted even with a value of 0.
void AchieveTopData::SetSelfAchieveTopData(bool own, const std::string& id, int32_t holderValue,
                                           const std::string& holderName, const std::string& holderIcon)
{
    if (holderValue <= 0 && !own) {
        Clear();
        return;
    }
    playerId = id;
    value = holderValue;
    name = holderName;
    iconUrl = holderIcon;
}

AchieveManager::AchieveManager()
{
    Init();
}

// Also run by the constructor, where it gives the plain arrays and flags their first values.
// Emptying both top lists makes the pointers returned earlier by GetAchieveTopData and
// GetTopDataByID invalid.
void AchieveManager::Init()
{
    std::memset(m_Bonus, 0, sizeof(m_Bonus));
    std::memset(m_Unlocked, 0, sizeof(m_Unlocked));
    m_UnlockList.clear();
    std::memset(m_Thresholds, 0, sizeof(m_Thresholds));
    m_fPanelHeight = 0.0f;
    m_QuickTop.clear();
    m_EndlessTop.clear();
    m_bFirstTime = true;
    m_bNeedRefreshRank = false;
}

// An invalid index or a null configuration keeps the thresholds already stored.
void AchieveManager::InitAchieveConfig(int index, const CSProto::AchieveConfig* config)
{
    if (!ValidAchieveIndex(index) || config == nullptr)
        return;
    const uint32_t levels[ACHIEVE_LEVELS] = {config->dwValue2, config->dwValue3, config->dwValue4, config->dwValue5};
    const bool scaled = ScoreAchieve(index);
    // Integer division drops what is below a full unit: 1,500,000 is stored as 150, and 25,000 as
    // 2, which is later written as 20,000.
    for (int level = 0; level < ACHIEVE_LEVELS; ++level)
        m_Thresholds[index][level] = int32_t(scaled ? levels[level] / kAchieveScoreUnit : levels[level]);
}

TextArg AchieveManager::GetAchieveConfigText(int index, int level) const
{
    return ThresholdAsText(index, GetAchieveConfigData(index, level));
}

TextArg AchieveManager::ThresholdText(const AchieveManager* manager, int index, int level)
{
    if (manager != nullptr)
        return manager->GetAchieveConfigText(index, level);
    return ThresholdAsText(index, 0);
}

int AchieveManager::GetAchieveConfigData(int index, int level) const
{
    if (!ValidAchieveIndex(index) || level < 0 || level >= ACHIEVE_LEVELS)
        return 0;
    return m_Thresholds[index][level];
}

// Reads ACHIEVE_COUNT bytes, so the caller must supply at least six. Null keeps the previous
// bonuses.
void AchieveManager::DealAchieveAddition(const uint8_t* bytes)
{
    if (bytes == nullptr)
        return;
    for (int i = 0; i < ACHIEVE_COUNT; ++i)
        m_Bonus[i] = bytes[i];
}

int AchieveManager::GetMyselfAchieveAdditionByInex(int index) const
{
    return ValidAchieveIndex(index) ? m_Bonus[index] : 0;
}

// Bit i stands for achievement i, so bits = 9 (binary 001001) unlocks 0 and 3. Both the flags and
// the list are rebuilt from this one value, which keeps them in step; unlocks of an earlier call
// do not add up.
void AchieveManager::DealAchieveUnlock(int bits)
{
    m_UnlockList.clear();
    for (int i = 0; i < ACHIEVE_COUNT; ++i) {
        m_Unlocked[i] = uint8_t((bits >> i) & 1);
        if (m_Unlocked[i] != 0)
            m_UnlockList.push_back(CSProto::AchieveID(i));
    }
}

bool AchieveManager::IsUnlocked(int index) const
{
    return ValidAchieveIndex(index) && m_Unlocked[index] != 0;
}

int32_t AchieveManager::QuickAchieveValue(const CSProto::QuickPlayInfo& record, int index)
{
    return CommonAchieveValue(record, index, int32_t(record.bBestStage));
}

int32_t AchieveManager::EndlessAchieveValue(const CSProto::EndlessInfo& record, int index)
{
    return CommonAchieveValue(record, index, int32_t(record.wMaxClear));
}

// Shared by both modes; the function pointer picks how a value is read from the record. The list
// ends with exactly ACHIEVE_COUNT entries in index order, which is what lets the lookups use the
// achievement index as position. Without a player the entries carry PLAYERID_NONE but still the
// record's values.
template <class Record>
void AchieveManager::DealSelf(std::vector<AchieveTopData>& list, const Record& record,
                              int32_t (*value)(const Record&, int))
{
    list.clear();
    const PlayerData* player = PlayerData::self;
    const std::string id = player != nullptr ? player->GetPlayerID() : std::string(PLAYERID_NONE);
    const std::string name = player != nullptr ? player->GetPlayerName() : std::string();
    const std::string icon = player != nullptr ? player->GetPlayerIconUrl() : std::string();
    for (int index = 0; index < ACHIEVE_COUNT; ++index) {
        AchieveTopData holder;
        holder.SetSelfAchieveTopData(true, id, value(record, index), name, icon);
        list.push_back(std::move(holder));
    }
}

void AchieveManager::DealQuickAchieveData(const CSProto::QuickPlayInfo* record)
{
    if (record != nullptr)
        DealSelf(m_QuickTop, *record, &QuickAchieveValue);
}

void AchieveManager::DealEndlessAchieveData(const CSProto::EndlessInfo* record)
{
    if (record != nullptr)
        DealSelf(m_EndlessTop, *record, &EndlessAchieveValue);
}

// The one place that maps a mode to its list; its null for another mode is what the callers test.
std::vector<AchieveTopData>* AchieveManager::TopList(int mode)
{
    return mode == MODE_QUICK ? &m_QuickTop : mode == MODE_ENDLESS ? &m_EndlessTop : nullptr;
}

const std::vector<AchieveTopData>* AchieveManager::TopList(int mode) const
{
    return mode == MODE_QUICK ? &m_QuickTop : mode == MODE_ENDLESS ? &m_EndlessTop : nullptr;
}

const AchieveTopData* AchieveManager::GetAchieveTopData(int mode, int index) const
{
    const std::vector<AchieveTopData>* list = TopList(mode);
    if (list == nullptr || index < 0 || size_t(index) >= list->size())
        return nullptr;
    // Points into the list, so it must not be kept across a new record or Init.
    return &(*list)[size_t(index)];
}

// Searches quick before endless and returns the first match, so a player who holds several
// achievements is found by the earliest one.
const AchieveTopData* AchieveManager::GetTopDataByID(const std::string& playerId) const
{
    for (const std::vector<AchieveTopData>* list : {&m_QuickTop, &m_EndlessTop})
        for (const AchieveTopData& holder : *list)
            if (holder.playerId == playerId)
                return &holder;
    return nullptr;
}

void AchieveManager::SetAchieveTopDataByModeIndex(int mode, int index, const AchieveTopData& candidate)
{
    std::vector<AchieveTopData>* list = TopList(mode);
    if (list == nullptr || index < 0 || size_t(index) >= list->size())
        return;
    AchieveTopData& holder = (*list)[size_t(index)];
    // On equal values the present holder stays. A replacement copies the whole candidate, snapshot
    // included.
    if (holder.value < candidate.value)
        holder = candidate;
}

void AchieveManager::CompareWithAchieveTopData(int mode, int index, int value)
{
    const AchieveTopData* holder = GetAchieveTopData(mode, index);
    // Checked before the player's texts are gathered; this also covers an unknown mode and a list
    // that has not been filled yet.
    if (holder == nullptr || holder->value >= value)
        return;
    const PlayerData* player = PlayerData::self;
    AchieveTopData candidate;
    candidate.SetSelfAchieveTopData(true, player != nullptr ? player->GetPlayerID() : std::string(PLAYERID_NONE), value,
                                    player != nullptr ? player->GetPlayerName() : std::string(),
                                    player != nullptr ? player->GetPlayerIconUrl() : std::string());
    SetAchieveTopDataByModeIndex(mode, index, candidate);
}

// A second registration under the same key replaces the first. Init leaves the entries in place,
// so the owner of a key has to unregister it.
void AchieveManager::RegisterAchieveInfoCallback(void* key, InfoCallback callback)
{
    m_Callbacks[key] = std::move(callback);
}

void AchieveManager::UnregisterAchieveInfoCallback(void* key)
{
    m_Callbacks.erase(key);
}

void AchieveManager::AchieveShow()
{
    TutorialPages::Get().AchieveShow();
}

void AchieveManager::AchieveStop()
{
    TutorialPages::Get().AchieveStop();
}

} // namespace Lumora
