/*
 * Holds the catalogue of game items together with the player's counts and the picks made before a
 * game. One server record fills the items by position, another sets the owned counts by type, and
 * callers add picks as catalogue indexes. Each mode has its own pick lists, chosen through
 * CurrentModeIndex at the moment of the call, while the flags on the items are shared by both
 * modes. The picks can be written to the save as a bit mask, and a mode's list can be filled from
 * a string of ones and zeros.
 */
#include "ItemData.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "GameData.h"
#include "GameHelper.h"
#include "GameSave.h"
#include "PlayerData.h"
#include "TutorialManager.h"

namespace Lumora {

namespace {

// Indexed by item type, with the meanings of ItemInfo::gameModeType: item 1 is for quick games
// only, item 5 for endless only, the other four for both.
constexpr uint32_t GAME_MODE_TYPES[ITEM_TYPE_COUNT] = {2, 0, 2, 2, 2, 1};
constexpr int PRICE_TYPE_NONE = -1;
constexpr int PRICE_TYPE_COINS = 1;
constexpr int PRICE_TYPE_OWNED = 2;

// Splits a comma-separated field into numbers, so "3,5" gives 3 and 5. strnlen keeps the read
// inside a field that fills its array without a terminator. A part that is no number becomes 0, so
// an empty field gives one 0 and not an empty list.
std::vector<int32_t> ParseEffects(const char* text, size_t size)
{
    const std::string effects(text, strnlen(text, size));
    std::vector<int32_t> values;
    size_t start = 0;
    for (;;) {
        const size_t comma = effects.find(',', start);
        values.push_back(std::atoi(effects.substr(start, comma - start).c_str()));
        if (comma == std::string::npos)
            return values;
        start = comma + 1;
    }
}

} // namespace

ItemData::ItemData()
{
    Init();
}

// Replaces every record, which drops prices, counts and flags at once. The pick lists are not
// touched here; their indexes stay valid because the catalogue keeps its size.
void ItemData::Init()
{
    m_Items.assign(ITEM_TYPE_COUNT, ItemInfo());
    for (uint32_t type = 0; type < ITEM_TYPE_COUNT; ++type) {
        m_Items[type].type = type;
        m_Items[type].name = GetTranslation(NAME_TEXT_ID + type);
    }
}

void ItemData::DealItemConfig(const CSProto::ItemConfigInfo& config)
{
    // The count comes with the message, so it is capped by both the message's array and the
    // catalogue before it is used as a loop limit.
    const size_t count = std::min<size_t>({config.wCount, std::size(config.astItem), m_Items.size()});
    for (size_t i = 0; i < count; ++i) {
        const CSProto::ItemConfig& entry = config.astItem[i];
        ItemInfo& item = m_Items[i];
        item.unlockLevel = entry.wUnlockLevel;
        item.goldPrice = entry.wGoldPrice;
        item.moneyType = 0;
        item.effectValues = ParseEffects(entry.szEffectIndex, sizeof(entry.szEffectIndex));
    }
    // Runs over the whole catalogue, also the items the message left out. The order values come
    // out as 10, 20 and so on up to 60.
    for (size_t i = 0; i < m_Items.size(); ++i) {
        m_Items[i].gameModeType = GAME_MODE_TYPES[i];
        m_Items[i].orderValue = int32_t(10 * (i + 1));
    }
}

// Counts are matched by item type, not by position. An item the record does not mention drops to
// 0, and if a type appears twice the later entry wins. A negative count in the record reads no
// entries.
void ItemData::DealItemRemaining(const CSProto::ItemInfoWire& record)
{
    const int count = std::min<int>(record.shCount, int(std::size(record.astItem)));
    for (ItemInfo& item : m_Items) {
        item.ownedCount = 0;
        for (int i = 0; i < count; ++i) {
            if (record.astItem[i].wItemType == item.type)
                item.ownedCount = record.astItem[i].wCount;
        }
    }
}

ItemInfo ItemData::GetItemByTypeIndex(int type) const
{
    // An index outside the catalogue gives a default record, whose type 0 is also the first item's
    // type, so the type alone does not tell the two apart.
    return ValidIndex(type) ? m_Items[size_t(type)] : ItemInfo();
}

const std::vector<int32_t>& ItemData::GetItemValues(int item) const
{
    // Static, so that the reference handed out for a bad index outlives the call.
    static const std::vector<int32_t> none;
    return ValidIndex(item) ? m_Items[size_t(item)].effectValues : none;
}

// Matches the exact level, not the levels below it, and appends to the list without clearing it
// first.
bool ItemData::GetUnlockedItemsByLevel(int level, std::vector<ItemInfo>& out) const
{
    bool any = false;
    for (const ItemInfo& item : m_Items) {
        if (item.unlockLevel == level) {
            out.push_back(item);
            any = true;
        }
    }
    return any;
}

int ItemData::CurrentModeIndex()
{
    const int mode = GameData::self != nullptr ? GameData::self->GetGameMode() : 0;
    return mode == 1 || mode == 2 ? mode - 1 : -1;
}

ItemData::ModeSelection* ItemData::CurrentMode()
{
    const int index = CurrentModeIndex();
    return index < 0 ? nullptr : &m_Modes[index];
}

const ItemData::ModeSelection* ItemData::CurrentMode() const
{
    const int index = CurrentModeIndex();
    return index < 0 ? nullptr : &m_Modes[index];
}

// The list keeps the order of picking, which gives the slot numbers, and picking an item twice
// fills two slots.
void ItemData::SetSelectedItem(int index)
{
    ModeSelection* mode = CurrentMode();
    if (mode == nullptr || !ValidIndex(index))
        return;
    ItemInfo& item = m_Items[size_t(index)];
    item.selected = true;
    if (item.GetDisplayNum() > 0)
        item.useOwned = true;
    mode->selected.push_back(index);
}

void ItemData::SetCasualSelectedItem(int index)
{
    ModeSelection* mode = CurrentMode();
    if (mode == nullptr || !ValidIndex(index))
        return;
    m_Items[size_t(index)].selected = true;
    mode->casual.push_back(index);
}

void ItemData::ClearSelectedItems()
{
    ModeSelection* mode = CurrentMode();
    if (mode == nullptr)
        return;
    mode->selected.clear();
    for (ItemInfo& item : m_Items)
        item.selected = false;
}

void ItemData::ClearCasualSelectedItems()
{
    ModeSelection* mode = CurrentMode();
    if (mode == nullptr)
        return;
    mode->casual.clear();
    for (ItemInfo& item : m_Items)
        item.selected = false;
}

// The index needs no check here because entries join the list only after a check against the
// catalogue. The pointer is good until Init rebuilds the records.
const ItemInfo* ItemData::SlotItem(int slot) const
{
    const ModeSelection* mode = CurrentMode();
    if (mode == nullptr || slot < 0 || size_t(slot) >= mode->selected.size())
        return nullptr;
    return &m_Items[size_t(mode->selected[size_t(slot)])];
}

int ItemData::GetSelectedItemID(int slot) const
{
    const ItemInfo* item = SlotItem(slot);
    return item != nullptr ? int(item->type) : -1;
}

int ItemData::GetSelectedItemGoldPrice(int slot) const
{
    const ItemInfo* item = SlotItem(slot);
    return item != nullptr ? item->goldPrice : 0;
}

int ItemData::GetSelectedItemDisplayNum(int slot) const
{
    const ItemInfo* item = SlotItem(slot);
    return item != nullptr ? item->GetDisplayNum() : 0;
}

// Owned items come before coins: with 3 owned and 1 pending the slot answers owned, with 3 and 3
// it falls through to the money type. That type counts in quick mode only.
int ItemData::GetSelectedItemPriceType(int slot) const
{
    const ItemInfo* item = SlotItem(slot);
    if (item == nullptr)
        return PRICE_TYPE_NONE;
    if (item->GetDisplayNum() > 0)
        return PRICE_TYPE_OWNED;
    if (CurrentModeIndex() == 0 && item->moneyType != 0)
        return PRICE_TYPE_NONE;
    return PRICE_TYPE_COINS;
}

// Does not check the indexes; callers pass only the mode lists.
std::vector<ItemInfo> ItemData::Copy(const std::vector<int>& indexes) const
{
    std::vector<ItemInfo> items;
    for (int index : indexes)
        items.push_back(m_Items[size_t(index)]);
    return items;
}

std::vector<ItemInfo> ItemData::GetLastTimeSelectItems() const
{
    const ModeSelection* mode = CurrentMode();
    return mode != nullptr ? Copy(mode->selected) : std::vector<ItemInfo>();
}

std::vector<ItemInfo> ItemData::GetLastTimeWhateverSelectItems() const
{
    const ModeSelection* mode = CurrentMode();
    if (mode == nullptr)
        return {};
    return Copy(mode->enterGame ? mode->selected : mode->casual);
}

void ItemData::SetItemSelectEnterGame(bool enter)
{
    if (ModeSelection* mode = CurrentMode())
        mode->enterGame = enter;
}

bool ItemData::GetItemSelectEnterGame() const
{
    const ModeSelection* mode = CurrentMode();
    return mode != nullptr && mode->enterGame;
}

void ItemData::SetSameAsLastTime(bool same)
{
    if (ModeSelection* mode = CurrentMode())
        mode->sameAsLastTime = same;
}

bool ItemData::GetSameAsLastTime() const
{
    const ModeSelection* mode = CurrentMode();
    return mode != nullptr && mode->sameAsLastTime;
}

void ItemData::SaveSelectedToLocalFile() const
{
    const int index = CurrentModeIndex();
    if (index < 0 || GameSave::self == nullptr)
        return;
    int bits = 0;
    // The bit number is the item type, so picks 0 and 3 give 1 + 8 = 9. Setting bits with OR makes
    // a double pick harmless.
    for (int item : m_Modes[index].selected)
        bits |= 1 << m_Items[size_t(item)].type;
    GameSave::self->SetInt(index == 0 ? QUICK_SAVE_KEY : ENDLESS_SAVE_KEY, bits);
}

// The position of each '1' is the catalogue index: "1001" restores items 0 and 3, and characters
// past the catalogue are ignored. Only the list is filled; the items' selected flags stay as they
// are. The mode must be 0 or 1.
void ItemData::InitLastSelect(int mode, const std::string& bits)
{
    ModeSelection& selection = m_Modes[mode];
    selection.selected.clear();
    for (size_t i = 0; i < bits.size() && i < m_Items.size(); ++i) {
        if (bits[i] == '1')
            selection.selected.push_back(int(i));
    }
    if (!selection.selected.empty())
        selection.enterGame = true;
}

// Replaces the pending number and does not add to it.
void ItemData::SetUseItemNum(int index, int count)
{
    if (ValidIndex(index))
        m_Items[size_t(index)].pendingUse = count;
}

// Adds each item the player's level has reached whose tutorial bit is still clear; item 2 looks at
// bit 7. The search through the list keeps repeated calls from adding an item twice, and entries
// are not removed here.
void ItemData::UpdateUnlockItems()
{
    const int level = PlayerData::self != nullptr ? PlayerData::self->GetLevel() : 0;
    for (const ItemInfo& item : m_Items) {
        const bool shown = TutorialManager::self != nullptr &&
                           TutorialManager::self->GetTutorialSingleBit(int(item.type) + UNLOCK_TUTORIAL_BIT);
        if (shown || item.unlockLevel > level)
            continue;
        const bool listed = std::any_of(m_UnlockItems.begin(), m_UnlockItems.end(), [&](const UnlockItemInfo& unlock) {
            return unlock.itemId == int32_t(item.type);
        });
        if (!listed)
            m_UnlockItems.push_back({int32_t(item.type), item.gameModeType});
    }
}

bool ItemData::SetItemMoneyType(int index, int type)
{
    if (!ValidIndex(index) || type < 0 || type > MAX_MONEY_TYPE)
        return false;
    m_Items[size_t(index)].moneyType = uint32_t(type);
    return true;
}

} // namespace Lumora
