#pragma once

#include <map>
#include <string>
#include <vector>

#include "LoginMessages.h"
#include "Singleton.h"

namespace Lumora {

// Stand-in of the item catalogue until it lands: the last selections the
// save file hands it, the lowest unlock level the game flow reads, and the
// selection, prices and owned counts the spend queue reads and writes.
class ItemData : public Vezaz::Singleton<ItemData>
{
public:
    static constexpr int SELECT_SLOTS = 3;

    // One selected item as the spend queue sees it.
    struct Selected
    {
        int id = -1;
        int goldPrice = 0;
        int priceType = -1; // cost type: 1 pay coins, 2 use an owned item
        int displayNum = 0; // owned count minus pending use
    };

    virtual ~ItemData() = default;

    void Init() {}
    void Logout() { ++logouts; }
    void InitQuickLastSelect(const std::string& bits) { quickLastSelect = bits; }
    void InitEndlessLastSelect(const std::string& bits) { endlessLastSelect = bits; }
    int GetMinUnlockLevel() const { return minUnlockLevel; }

    int GetSelectedItemID(int slot) const { return Slot(slot).id; }
    int GetSelectedItemGoldPrice(int slot) const { return Slot(slot).goldPrice; }
    int GetSelectedItemPriceType(int slot) const { return Slot(slot).priceType; }
    int GetSelectedItemDisplayNum(int slot) const { return Slot(slot).displayNum; }
    bool GetSameAsLastTime() const { return sameAsLastTime; }
    int GetActivityPriceCount() const { return activityPriceCount; }
    void SetActivityPriceCount(int count) { activityPriceCount = count; }
    void SetUseItemNum(int item, int count) { useItemNum[item] = count; }
    void DealItemRemaining(const CSProto::ItemInfo& record)
    {
        lastRemaining = record.shCount;
        ++remainingCalls;
    }

    // Items 0 to 5: chosen for this game, and their effect values.
    bool IsItemInUse(int item) const { return item >= 0 && item < ITEM_COUNT && items[item].inUse; }
    const std::vector<int>& GetItemValues(int item) const
    {
        static const std::vector<int> none;
        return item >= 0 && item < ITEM_COUNT ? items[item].values : none;
    }

    std::string quickLastSelect;
    std::string endlessLastSelect;
    int minUnlockLevel = 1;

    static constexpr int ITEM_COUNT = 6;
    struct Item
    {
        bool inUse = false;
        std::vector<int> values;
    };
    Item items[ITEM_COUNT];
    std::vector<Selected> selected;
    bool sameAsLastTime = false;
    int activityPriceCount = 0;
    std::map<int, int> useItemNum;
    int lastRemaining = 0;
    int remainingCalls = 0;
    int logouts = 0;

private:
    Selected Slot(int slot) const
    {
        return slot >= 0 && size_t(slot) < selected.size() ? selected[size_t(slot)] : Selected();
    }
};

} // namespace Lumora
