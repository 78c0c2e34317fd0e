/*
 * Drives one item slot among several on a page, where the controls of each slot differ by a number
 * in their names. InitControl binds them and has to come first; InitItemsData then fills in level,
 * name, picture and price, and SetLock decides whether the slot can be used. The lock flag is
 * shared state: it blocks selection, the price-off panel and enabling the button, so the lock
 * should be set before those calls. Controls that were not found are skipped.
 */
#include "ItemSelectControl.h"

#include <cstdio>

#include "DesignMembers.h"
#include "NPConfig.h"
#include "NPGUIButton.h"
#include "NPGUILabel.h"
#include "NPGUILabelCondition.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "NPGUIPictureCondition.h"
#include "StringHelper.h"

namespace {

// Binds the slot's members with the slot number put into each name.
class ItemSlotBinder
{
public:
    ItemSlotBinder(NPGUIControl* page, int number) : m_pPage(page), m_iNumber(number) {}

    template <class T>
    void Bind(T*& member, const char* format)
    {
        char name[Lumora::DesignBinder::NAME_CAPACITY];
        // The number goes into the name, so one table serves every slot: a format "Item%d" with
        // number 3 looks for "Item3".
        std::snprintf(name, sizeof(name), format, m_iNumber);
        member = Lumora::DesignBinder::Find<T>(m_pPage, name);
    }

private:
    NPGUIControl* m_pPage;
    int m_iNumber;
};

void ItemSlotShow(NPGUIControl* control, bool show)
{
    if (control != nullptr)
        control->SetVisible(show);
}

void ItemSlotText(NPGUILabel* label, const std::string& text)
{
    // Leaves the label alone when it already shows this text.
    if (label != nullptr && label->GetTextA() != text)
        label->SetTextA(text);
}

// Languages whose item names are text rather than pictures, and the other.
constexpr int kItemSlotPictureLanguage = 0;
constexpr int kItemSlotTextLanguage = 1;

} // namespace

// The index counts from 0 but the names from 1, so index 0 binds the controls numbered 1.
void ItemSelectControl::InitControl(NPGUIControl* page, int index)
{
    m_iIndex = index;
    ItemSlotBinder binder(page, index + 1);
    Members(binder);
}

// Leaves the lock flag as it was; the new and free marks stay hidden until SetLock shows them for
// an unlocked slot.
void ItemSelectControl::InitItemsData(int itemType, int unlockLevel, int moneyType, int price)
{
    SetSelected(false);
    ItemSlotText(m_pLv_Label, "Lv " + std::to_string(unlockLevel));
    SetItemName(itemType);
    // The item type is used directly as the picture index, so it must not be negative: the cast
    // would turn -1 into a huge value.
    for (NPGUIPictureCondition* picture : {m_pItem_PictureCondition, m_pItemS_PictureCondition})
        if (picture != nullptr)
            picture->SetIndex(static_cast<unsigned long>(itemType));
    ItemSlotShow(m_pNew_Picture, false);
    ItemSlotShow(m_pFree_Label, false);
    // With another money type both price labels keep their earlier text.
    if (moneyType == MONEY_COIN || moneyType == MONEY_DIAMOND) {
        ItemSlotText(m_pPrice_Label, Lumora::NumberFormat(price));
        ItemSlotText(m_pPriceS_Label, Lumora::NumberFormat(price));
    }
}

void ItemSelectControl::SetItemName(int itemType)
{
    const int language = int(NPConfig::mGlobalLang);
    // In other languages the name controls keep their current visibility and index.
    if (language != kItemSlotPictureLanguage && language != kItemSlotTextLanguage)
        return;
    const bool text = language == kItemSlotTextLanguage;
    ItemSlotShow(m_pName_PictureCondition, !text);
    ItemSlotShow(m_pNameS_PictureCondition, !text);
    ItemSlotShow(m_pName_LabelCondition, text);
    ItemSlotShow(m_pNameS_LabelCondition, text);
    if (text) {
        for (NPGUILabelCondition* label : {m_pName_LabelCondition, m_pNameS_LabelCondition})
            if (label != nullptr)
                label->SetIndex(static_cast<unsigned long>(itemType));
    } else {
        for (NPGUIPictureCondition* picture : {m_pName_PictureCondition, m_pNameS_PictureCondition})
            if (picture != nullptr)
                picture->SetIndex(static_cast<unsigned long>(itemType));
    }
}

void ItemSelectControl::SetSelected(bool selected)
{
    // Only selecting is refused while locked; deselecting still works, which SetLock relies on.
    if (selected && m_bLocked)
        return;
    m_bSelected = selected;
    ItemSlotShow(m_pItemSel_Panel, selected);
    ItemSlotShow(m_pCheck_Picture, selected);
    ItemSlotShow(m_pItemNormal_Panel, !selected);
}

// The locked branch returns early, so the price and free labels keep their last visibility.
void ItemSelectControl::SetLock(bool locked, bool showNew, bool free)
{
    m_bLocked = locked;
    if (locked) {
        SetSelected(false);
        ItemSlotShow(m_pNew_Picture, false);
        ItemSlotShow(m_pLv_Label, true);
        ItemSlotShow(m_pLock_Picture, true);
        ItemSlotShow(m_pLockBG_Picture, true);
        ItemSlotShow(m_pItem_PictureCondition, false);
        if (m_pItem_Button != nullptr)
            m_pItem_Button->SetEnable(false);
        return;
    }
    ItemSlotShow(m_pNew_Picture, showNew);
    ItemSlotShow(m_pLv_Label, false);
    ItemSlotShow(m_pLock_Picture, false);
    ItemSlotShow(m_pLockBG_Picture, false);
    ItemSlotShow(m_pItem_PictureCondition, true);
    // This enables the button even after SetButtonsEnable(false), so a page-wide disable has to
    // follow this call.
    if (m_pItem_Button != nullptr)
        m_pItem_Button->SetEnable(true);
    for (NPGUIControl* price : {static_cast<NPGUIControl*>(m_pPrice_Label), static_cast<NPGUIControl*>(m_pPriceS_Label),
                                static_cast<NPGUIControl*>(m_pCoin_Picture), static_cast<NPGUIControl*>(m_pCoinS_Picture)})
        ItemSlotShow(price, !free);
    ItemSlotShow(m_pFree_Label, free);
}

void ItemSelectControl::SetPriceOff(const char* text)
{
    // SetLock does not touch this panel, so call this again after locking a slot to hide it.
    if (m_bLocked || text == nullptr) {
        ItemSlotShow(m_pPriceoff_Panel, false);
        return;
    }
    ItemSlotShow(m_pPriceoff_Panel, true);
    ItemSlotText(m_pPriceoff_Label, text);
}

void ItemSelectControl::SetButtonsEnable(bool enable)
{
    // A locked slot's button stays disabled when the page enables its buttons again.
    if (!m_bLocked && m_pItem_Button != nullptr)
        m_pItem_Button->SetEnable(enable);
}

void ItemSelectControl::ShowUnlock()
{
    if (m_pActive_Picture == nullptr)
        return;
    // Hidden first, so a star left visible by an earlier unlock is reset before the animation
    // starts.
    m_pActive_Picture->SetVisible(false);
    m_pActive_Picture->SetShowAnimPlay();
}

bool ItemSelectControl::IsUnlockAnim(const NPGUIControl* control) const
{
    // Lets a caller match an animation's control to this slot before calling EndUnlockAnim.
    return control != nullptr && control == m_pActive_Picture;
}

// The unlock star is a flash over the item picture: once its show animation
// has played it goes, or it would stay drawn over the item for good.
void ItemSelectControl::EndUnlockAnim()
{
    ItemSlotShow(m_pActive_Picture, false);
}

bool ItemSelectControl::IsClick(const NPGUIControl* control) const
{
    // Without the null test, a null control would match a slot whose button was not found.
    return control != nullptr && control == m_pItem_Button;
}
