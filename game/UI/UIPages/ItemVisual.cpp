/*
 * Fills one row of the item introduction list. InitVisual first hides the six panels, then writes
 * the combo value, and finally hands the row to its ItemLogic, which turns one panel on by the
 * entry's index. The hiding has to come first, since the logic does no hiding itself and a reused
 * row would keep its earlier panel on screen.
 */
#include "ItemVisual.h"

#include "DesignMembers.h"
#include "GameData.h"
#include "GameHelper.h"
#include "ItemData.h"
#include "NPGUILabel.h"
#include "NPGUIPanel.h"
#include "TextFormat.h"

namespace Lumora {

NP_IMPLEMENT_RTTI(ItemVisual, NPGUIListBoxAdvItem)

namespace {
constexpr int kItemVisualEndlessMode = 2;
constexpr int kItemVisualMagnetPanel = 5; // the sixth panel, endless mode's second item
constexpr size_t kItemVisualTextBytes = 256;
} // namespace

void ItemLogic::FlushItemIntroItems(ItemVisual& visual) const
{
    if (entry == nullptr)
        return;
    int panel = entry->index;
    // The index selects the array element directly, so entry 0 shows m_pItem_Panel[0]. In mode 2
    // entry 1 goes to element 5 instead of 1, and an index outside the array shows nothing.
    if (panel == 1 && GameData::self != nullptr && GameData::self->GetGameMode() == kItemVisualEndlessMode)
        panel = kItemVisualMagnetPanel;
    if (panel >= 0 && panel < ItemVisual::PANEL_COUNT && visual.m_pItem_Panel[panel] != nullptr)
        visual.m_pItem_Panel[panel]->SetVisible(true);
}

NPOwned<NPGUIListBoxAdvItem> ItemVisual::CreateItem()
{
    return NPOwned<NPGUIListBoxAdvItem>(new ItemVisual());
}

void ItemVisual::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIListBoxAdvItem::OnLoadChildren(args);
    Bind();
}

void ItemVisual::Bind()
{
    DesignBinder binder(this);
    binder.Array(m_pItem_Panel, "Item_Panel%d");
    binder.Bind(m_pEasyCombo_Label, "EasyCombo_Label");
}

void ItemVisual::InitVisual(ItemLogic* logic)
{
    // A row cloned from the template may not have seen its children load.
    if (m_pEasyCombo_Label == nullptr)
        Bind();
    m_pLogic = logic;
    for (NPGUIPanel* panel : m_pItem_Panel)
        if (panel != nullptr)
            panel->SetVisible(false);
    if (ItemData::self != nullptr && m_pEasyCombo_Label != nullptr) {
        const std::vector<int32_t>& values = ItemData::self->GetItemValues(COMBO_ITEM);
        // The combo item's shown value is its second; the table gives five.
        if (values.size() >= 5)
            m_pEasyCombo_Label->SetTextA(FormatText(GetTranslation(TEXT_COMBO), {int(values[1])}, kItemVisualTextBytes));
    }
    if (logic != nullptr)
        logic->FlushItemIntroItems(*this);
}

} // namespace Lumora
