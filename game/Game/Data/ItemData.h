#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "LoginMessages.h"
#include "Singleton.h"

namespace Lumora {

enum Item_Type : uint32_t
{
    ITEM_TYPE_COUNT = 6,
};

// One catalogue item: a boost the player may take into a game.
struct ItemInfo
{
    std::string name;
    uint32_t type = 0; // also the catalogue index and the item id
    std::vector<int32_t> effectValues;
    int32_t unlockLevel = 0;
    int32_t goldPrice = 0;
    int32_t orderValue = 0;
    bool selected = false;
    bool useOwned = false;
    int32_t ownedCount = 0;
    int32_t pendingUse = 0;    // owned items already spent by queued or in-flight spend events
    uint32_t moneyType = 0;    // 0 pay with coins; 1 only from the debug console
    uint32_t gameModeType = 2; // 0 quick, 1 endless, 2 both

    // The owned items the player can still use.
    int32_t GetDisplayNum() const { return ownedCount - pendingUse; }
};

// An item that has just become available.
struct UnlockItemInfo
{
    int32_t itemId = 0;
    uint32_t gameModeType = 0;
};

// The catalogue of the six game items, the owned counts and the pre-game
// selection of each mode. The mode is GameData's (1 quick, 2 endless); the
// mode-dependent calls do nothing and answer their neutral value for any
// other mode. The selection lists hold catalogue indexes.
class ItemData : public Vezaz::Singleton<ItemData>
{
public:
    // Selection slots the spend logic asks about.
    static constexpr int SELECT_SLOTS = 3;
    static constexpr int NAME_TEXT_ID = 117; // + type
    static constexpr int MAX_MONEY_TYPE = 1;
    // Tutorial bit of item i's unlock step.
    static constexpr int UNLOCK_TUTORIAL_BIT = 5;
    static constexpr const char* QUICK_SAVE_KEY = "QuickItem";
    static constexpr const char* ENDLESS_SAVE_KEY = "EndlessItem";

    ItemData();
    virtual ~ItemData() = default;

    void Init();
    void Logout() { Init(); }

    void DealItemConfig(const CSProto::ItemConfigInfo& config);
    void DealItemRemaining(const CSProto::ItemInfoWire& record);

    const std::vector<ItemInfo>& GetItems() const { return m_Items; }
    ItemInfo GetItemByTypeIndex(int type) const;
    int GetMinUnlockItemLevel() const { return m_Items[0].unlockLevel; }
    bool GetUnlockedItemsByLevel(int level, std::vector<ItemInfo>& out) const;

    void SetSelectedItem(int index);
    void SetCasualSelectedItem(int index);
    void ClearSelectedItems();
    void ClearCasualSelectedItems();
    int GetSelectedItemID(int slot) const;
    int GetSelectedItemGoldPrice(int slot) const;
    int GetSelectedItemPriceType(int slot) const;
    // The owned items of the slot's item still to use; 0 outside the list.
    int GetSelectedItemDisplayNum(int slot) const;
    std::vector<ItemInfo> GetLastTimeSelectItems() const;
    std::vector<ItemInfo> GetLastTimeWhateverSelectItems() const;
    // The mark of an item picked while it had owned uses; a restored pick
    // clears it instead of picking the item again.
    void SetUseOwned(int index, bool use)
    {
        if (ValidIndex(index))
            m_Items[size_t(index)].useOwned = use;
    }
    void SetItemSelectEnterGame(bool enter);
    bool GetItemSelectEnterGame() const;
    void SetSameAsLastTime(bool same);
    bool GetSameAsLastTime() const;

    void SaveSelectedToLocalFile() const;
    void InitQuickLastSelect(const std::string& bits) { InitLastSelect(0, bits); }
    void InitEndlessLastSelect(const std::string& bits) { InitLastSelect(1, bits); }

    // The rules' reads: an item counts as chosen for the game when its
    // record's in-use flag is set (the caller also wants its values).
    bool IsItemInUse(int item) const { return ValidIndex(item) && m_Items[size_t(item)].selected; }
    // The item's effect values; empty for an index outside the catalogue.
    const std::vector<int32_t>& GetItemValues(int item) const;

    void SetUseItemNum(int index, int count);
    void SetActivityPriceCount(int coins) { m_iActivityPriceCount = coins; }
    int GetActivityPriceCount() const { return m_iActivityPriceCount; }

    void UpdateUnlockItems();
    const std::vector<UnlockItemInfo>& GetUnlockItems() const { return m_UnlockItems; }
    std::vector<UnlockItemInfo>& GetUnlockItems() { return m_UnlockItems; }

    bool SetItemMoneyType(int index, int type);

private:
    // Per-mode state; index 0 quick, 1 endless.
    struct ModeSelection
    {
        bool enterGame = false;
        bool sameAsLastTime = false;
        std::vector<int> selected;
        std::vector<int> casual;
    };

    // The current mode's half, or null outside the quick and endless modes.
    ModeSelection* CurrentMode();
    const ModeSelection* CurrentMode() const;
    static int CurrentModeIndex();
    const ItemInfo* SlotItem(int slot) const;
    bool ValidIndex(int index) const { return index >= 0 && index < int(m_Items.size()); }
    void InitLastSelect(int mode, const std::string& bits);
    std::vector<ItemInfo> Copy(const std::vector<int>& indexes) const;

    ModeSelection m_Modes[2];
    int m_iActivityPriceCount = 0;
    std::vector<ItemInfo> m_Items;
    std::vector<UnlockItemInfo> m_UnlockItems;
};

} // namespace Lumora
