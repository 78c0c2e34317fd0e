#pragma once

#include <string>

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

    std::string quickLastSelect;
    std::string endlessLastSelect;
    int minUnlockLevel = 1;
};

} // namespace Lumora
