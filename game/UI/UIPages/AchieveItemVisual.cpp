/*
 * Draws the rows of an achievement list, two cells to a row and six slots in all.
 * AchieveItemVisual is the list's widget: it binds its controls by name and turns a press on a
 * cell into a page event with the slot number. AchiveItem is the page's record of one row: it
 * finds the widget at its list position and fills both cells with the mode, values and levels it
 * asks of the information page. A widget needs its AchiveItem attached before presses count.
 */
#include "AchieveItemVisual.h"

#include <string>

#include "DesignBind.h"
#include "DesignMembers.h"
#include "Event.h"
#include "EventDefs.h"
#include "GUIManager.h"
#include "GameHelper.h"
#include "InformationUIImp.h"
#include "NPGUIButton.h"
#include "NPGUILabel.h"
#include "NPGUIListBoxBase.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "NPGUIPictureCondition.h"
#include "PageSteps.h"
#include "PanelCenter.h"
#include "StringHelper.h"

NP_IMPLEMENT_RTTI(Lumora::AchieveItemVisual, NPGUIListBoxAdvItem)

namespace Lumora {

namespace {
constexpr int kItemLevelPictures = 5;
constexpr int kItemHiddenCellText = 297;

// What each slot counts, in the quick mode and in the endless mode.
struct CellCaption
{
    const char* quick;
    const char* endless;
};
// Indexed by slot, 0 to 5. The last two slots have the same key for both modes, so only slots 0 to
// 3 change their caption with the mode.
constexpr CellCaption kCellCaptions[6] = {
    {"ach_q_plays", "ach_e_plays"},           {"ach_q_stage", "ach_e_clear"},
    {"ach_q_combo", "ach_e_combo"},           {"ach_info_score_q", "ach_info_score_e"},
    {"ach_cell_medals", "ach_cell_medals"}, {"ach_cell_rank", "ach_cell_rank"},
};
} // namespace

void SetAchieveCellCaption(NPGUILabel* caption, int slot, int mode)
{
    if (caption == nullptr || slot < 0 || slot >= 6)
        return;
    // Mode 2 takes the endless key and any other value the quick one: slot 1 gives "ach_e_clear"
    // in mode 2 and "ach_q_stage" in mode 1.
    caption->m_strTextKey = mode == 2 ? kCellCaptions[slot].endless : kCellCaptions[slot].quick;
    caption->Retext();
}

NPOwned<NPGUIListBoxAdvItem> AchieveItemVisual::CreateItem()
{
    return NPOwned<NPGUIListBoxAdvItem>(new AchieveItemVisual());
}

void AchieveItemVisual::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIListBoxAdvItem::OnLoadChildren(args);
    // The binding looks children up by name, so it has to follow the base call that loads them; a
    // name changed in the design must change here too.
    DesignBinder v(this);
    v.Bind(m_pAchive1_Panel, "Achive1_Panel");
    v.Bind(m_pAchive2_Panel, "Achive2_Panel");
    v.Bind(m_pAchive1_Button, "Achive1_Button");
    v.Bind(m_pAchive2_Button, "Achive2_Button");
    v.Bind(m_pNumber1_Label, "Number1_Label");
    v.Bind(m_pNumber2_Label, "Number2_Label");
    v.Bind(m_pCaption1_Label, "Caption1_Label");
    v.Bind(m_pCaption2_Label, "Caption2_Label");
    v.Bind(m_pAchive1_Picture, "Achive1_Picture");
    v.Bind(m_pAchive11_Picture, "Achive11_Picture");
    v.Bind(m_pAchive2_1_Picture, "Achive2_1_Picture");
    v.Bind(m_pAchive2_11_Picture, "Achive2_11_Picture");
    v.Bind(m_pAchive2_2_Picture, "Achive2_2_Picture");
    v.Bind(m_pAchive2_21_Picture, "Achive2_21_Picture");
    v.Bind(m_pAchive3_Picture, "Achive3_Picture");
    v.Bind(m_pAchive31_Picture, "Achive31_Picture");
    v.Bind(m_pAchive4_1_PictureCondition, "Achive4_1_PictureCondition");
    v.Bind(m_pAchive4_11_PictureCondition, "Achive4_11_PictureCondition");
    v.Bind(m_pAchive4_2_PictureCondition, "Achive4_2_PictureCondition");
    v.Bind(m_pAchive4_21_PictureCondition, "Achive4_21_PictureCondition");
    v.Bind(m_pAchive5_PictureCondition, "Achive5_PictureCondition");
    v.Bind(m_pAchive51_PictureCondition, "Achive51_PictureCondition");
    v.Bind(m_pAchive6_PictureCondition, "Achive6_PictureCondition");
    v.Bind(m_pAchive61_PictureCondition, "Achive61_PictureCondition");
    // Index 0 holds "AchieveItem1_Panel", so a slot number indexes this array directly.
    v.Array(m_pAchieveItems_Panel, "AchieveItem%d_Panel");
}

void AchieveItemVisual::OnEventButtonClick(NPGUIEventArgs& args)
{
    NPGUIListBoxAdvItem::OnEventButtonClick(args);
    // The slot is worked out from the attached row record, so a press without one is dropped.
    if (m_pAchiveItem == nullptr || Vezaz::GUIManager::self == nullptr)
        return;
    // The left cell has the even slot and the right cell the odd one: row 2 raises slot 4 or 5.
    if (args.sender == m_pAchive1_Button)
        m_iEventSlot = 2 * m_pAchiveItem->m_Row;
    else if (args.sender == m_pAchive2_Button)
        m_iEventSlot = 2 * m_pAchiveItem->m_Row + 1;
    else
        return;
    // The event carries the address of the member, not a copy. The next press on this item
    // overwrites the number, and a handler that keeps the pointer needs the item to stay alive.
    Vezaz::Event event(Vezaz::EVENT_CATEGORY_PAGE, EVENT_ACHIEVE_CELL, &m_iEventSlot);
    Vezaz::GUIManager::self->OnEvent(&event);
}

void AchiveItem::FlushAchieveItems(int rowType)
{
    // The row is -1 until it is placed; it is tested before the cast, which would turn -1 into
    // 4294967295.
    if (m_pListBox == nullptr || m_Row < 0 || static_cast<uint32_t>(m_Row) >= m_pListBox->GetItemCount())
        return;
    AchieveItemVisual* item = NPObjectRef::DynamicCast<AchieveItemVisual>(m_pListBox->GetItem(uint32_t(m_Row)));
    if (item == nullptr || rowType < 0 || rowType > 2)
        return;
    // Row type 1 fills slots 2 and 3, the left and the right cell.
    SetAchieveItemUI(item, 2 * rowType);
    SetAchieveItemUI(item, 2 * rowType + 1);
}

void AchiveItem::SetAchieveItemUI(AchieveItemVisual* item, int slot)
{
    if (item == nullptr || slot < 0 || slot >= 6 || PanelCenter::self == nullptr)
        return;
    // Mode, values and levels all come from the information page, so without it the cell stays as
    // it was.
    InformationUIImp* page = dynamic_cast<InformationUIImp*>(PanelCenter::self->GetPanel(PT_INFORMATION, true));
    if (page == nullptr)
        return;
    // Walks the panels of one side only: slot 3 visits 1, 3 and 5 and leaves just 3 showing,
    // without touching the left cell.
    for (int n = slot % 2; n < 6; n += 2)
        PageSteps::ShowAtOnce(item->m_pAchieveItems_Panel[n], n == slot);
    const int mode = page->CurrentMode();
    const bool endless = mode == 2;
    int value = 0;
    int level = -1;
    const bool has = page->SlotValue(slot, value, level);
    NPGUILabel* label = slot % 2 == 0 ? item->m_pNumber1_Label : item->m_pNumber2_Label;
    SetAchieveCellCaption(slot % 2 == 0 ? item->m_pCaption1_Label : item->m_pCaption2_Label, slot, mode);
    // Slots 1 and 3 have separate pictures for each mode, two per mode, which are switched
    // together; the other slots look the same in both modes.
    if (slot == 1) {
        PageSteps::ShowAtOnce(item->m_pAchive2_1_Picture, !endless);
        PageSteps::ShowAtOnce(item->m_pAchive2_11_Picture, !endless);
        PageSteps::ShowAtOnce(item->m_pAchive2_2_Picture, endless);
        PageSteps::ShowAtOnce(item->m_pAchive2_21_Picture, endless);
    } else if (slot == 3) {
        PageSteps::ShowAtOnce(item->m_pAchive4_1_PictureCondition, !endless);
        PageSteps::ShowAtOnce(item->m_pAchive4_11_PictureCondition, !endless);
        PageSteps::ShowAtOnce(item->m_pAchive4_2_PictureCondition, endless);
        PageSteps::ShowAtOnce(item->m_pAchive4_21_PictureCondition, endless);
    }
    // Panel, caption and mode pictures are set by now; without a value the number and the level
    // pictures are left alone.
    if (!has)
        return;
    // The pictures run against the level: level 4 takes index 0 and level 0 takes index 4.
    const int index = 4 - level;
    switch (slot) {
    case 0:
        // The count is shown only if the page lets this mode's data be seen; otherwise a fixed
        // text stands in its place.
        PageSteps::SetText(label, page->ModeDataVisible(mode) ? NumberFormat(value)
                                                              : GetTranslation(static_cast<unsigned long>(kItemHiddenCellText)));
        break;
    case 3:
        // Both pictures of the current mode get the same index, so the two layers agree on the
        // level.
        InformationUIImp::SetPictureIndex(endless ? item->m_pAchive4_2_PictureCondition
                                                  : item->m_pAchive4_1_PictureCondition,
                                          index, kItemLevelPictures);
        InformationUIImp::SetPictureIndex(endless ? item->m_pAchive4_21_PictureCondition
                                                  : item->m_pAchive4_11_PictureCondition,
                                          index, kItemLevelPictures);
        PageSteps::SetText(label, NumberFormat(value));
        break;
    case 4:
        InformationUIImp::SetPictureIndex(item->m_pAchive5_PictureCondition, index, kItemLevelPictures);
        InformationUIImp::SetPictureIndex(item->m_pAchive51_PictureCondition, index, kItemLevelPictures);
        PageSteps::SetText(label, NumberFormat(value));
        break;
    case 5:
        InformationUIImp::SetPictureIndex(item->m_pAchive6_PictureCondition, index, kItemLevelPictures);
        InformationUIImp::SetPictureIndex(item->m_pAchive61_PictureCondition, index, kItemLevelPictures);
        // This value is a rank, so it is worded by RankingText instead of being grouped as a
        // count.
        PageSteps::SetText(label, RankingText(float(value)));
        break;
    default:
        // Slots 1 and 2 have a number but no level pictures.
        PageSteps::SetText(label, NumberFormat(value));
        break;
    }
}

} // namespace Lumora
