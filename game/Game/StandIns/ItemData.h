#pragma once

#include <string>
#include <vector>

#include "Singleton.h"

namespace Lumora {

// Stand-in of the item catalogue until it lands: the last selections the
// save file hands it and the lowest unlock level the game flow reads.
class ItemData : public Vezaz::Singleton<ItemData>
{
public:
    virtual ~ItemData() = default;

    void Init() {}
    void InitQuickLastSelect(const std::string& bits) { quickLastSelect = bits; }
    void InitEndlessLastSelect(const std::string& bits) { endlessLastSelect = bits; }
    int GetMinUnlockLevel() const { return minUnlockLevel; }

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
};

} // namespace Lumora
