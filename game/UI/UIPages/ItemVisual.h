#pragma once

#include "ItemSelectUI.h"
#include "NPGUIListBoxAdvItem.h"

class NPGUILabel;
class NPGUIListBoxCol;
class NPGUIPanel;

namespace Lumora {

class ItemVisual;

// One entry of the item introduction list and where it shows: its index
// (0, 1, 2 ...), the list and its row (-1 while it has none).
struct ItemLogic
{
    const ItemSelectUI::ItemIntroData* entry = nullptr; // the wrapper's
    NPGUIListBoxCol* listBox = nullptr; // not owned
    int row = -1;

    // Shows only the entry's panel in the row: entry e shows panel e + 1,
    // except that endless mode's entry 1 (its second item) shows panel 6.
    void FlushItemIntroItems(ItemVisual& visual) const;
};

// A row of the item introduction list: six explanation panels of which one
// shows, and the combo item's value.
class ItemVisual : public NPGUIListBoxAdvItem
{
    NP_DECLARE_RTTI
public:
    static constexpr int PANEL_COUNT = 6;
    static constexpr int TEXT_COMBO = 111;
    static constexpr int COMBO_ITEM = 3;

    static NPOwned<NPGUIListBoxAdvItem> CreateItem();

    void OnLoadChildren(NPGUIEventArgs& args) override;
    // Fills the row for the entry of the logic (kept, not owned).
    void InitVisual(ItemLogic* logic);

    NPGUIPanel* m_pItem_Panel[PANEL_COUNT] = {};
    NPGUILabel* m_pEasyCombo_Label = nullptr;
    ItemLogic* m_pLogic = nullptr;

private:
    void Bind();
};

} // namespace Lumora
