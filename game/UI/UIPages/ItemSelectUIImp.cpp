/*
 * Runs the page where a player picks items before a game, shows their cost and pays to enter.
 * Opening resets the state, loads the mode's item records into the slots, locks those above the
 * player's level and picks last time's items again. Clicks change the coin and diamond totals,
 * from which the payable amount is worked out. Start stores the picks, then calls a confirm
 * callback if one is set or else spends a heart; after payment the game begins when the flying
 * heart's animation ends. Cancel leaves once both hide animations are over. Slots and catalogue
 * items are separate numberings, joined by the mode's table.
 */
#include "ItemSelectUIImp.h"

#include <string>

#include "AchieveManager.h"
#include "ActivityListData.h"
#include "Entity.h"
#include "GameData.h"
#include "GameHelper.h"
#include "ItemSelectUI.h"
#include "MessageBoxUI.h"
#include "NPGUIButton.h"
#include "NPGUIDesktop.h"
#include "NPGUILabel.h"
#include "NPGUIListBoxCol.h"
#include "NPGUIMsg.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "PanelCenter.h"
#include "PlayerData.h"
#include "PlayerInfoPanelUITemplate.h"
#include "RateManager.h"
#include "RollingInfoPanelUITemplate.h"
#include "SoundManager.h"
#include "StringHelper.h"
#include "TextFormat.h"
#include "TextureManager.h"
#include "TutorialManager.h"
#include "UIBackgroundAnime.h"

namespace Lumora {

NP_IMPLEMENT_RTTI(ItemSelectUIImp, ItemSelectUIDesign)

namespace {

constexpr int kItemSelectQuickMode = 1;
constexpr int kItemSelectEndlessMode = 2;
// Catalogue items of the five slots, per mode.
constexpr int kItemSelectQuickSlots[ItemSelectUIDesign::SLOT_COUNT] = {0, 1, 2, 3, 4};
// Differs from the quick table in slot 1 alone, which holds item 5 here instead of item 1.
constexpr int kItemSelectEndlessSlots[ItemSelectUIDesign::SLOT_COUNT] = {0, 5, 2, 3, 4};
// The endless tutorial's step that the first paid endless game completes,
// and the setting and tutorial bits it reports.
constexpr int kItemSelectSettingEndlessTab = 16;
constexpr int kItemSelectTutorialBitEndlessTab = 13;
// Longest description text.
constexpr size_t kItemSelectDescBytes = 256;
// Hearts of the endless mode are spent in category 1, the others in 0.
constexpr uint8_t kItemSelectEndlessCategory = 1;
constexpr uint8_t kItemSelectQuickCategory = 0;

// Asked afresh at each use, not stored, so the slot tables follow GameData's mode at once. Without
// GameData the page behaves as in quick mode.
int ItemSelectMode()
{
    return GameData::self != nullptr ? GameData::self->GetGameMode() : kItemSelectQuickMode;
}

void ItemSelectShow(NPGUIControl* control, bool show)
{
    if (control != nullptr)
        control->SetVisible(show);
}

void ItemSelectText(NPGUILabel* label, const std::string& text)
{
    if (label != nullptr && label->GetTextA() != text)
        label->SetTextA(text);
}

void ItemSelectEnable(NPGUIControl* control, bool enable)
{
    if (control != nullptr)
        control->SetEnable(enable);
}

void ItemSelectPlaySound(Vezaz::Entity* entity, int sound)
{
    if (SoundManager::self != nullptr)
        SoundManager::self->PlaySoundEffect(entity, sound, false);
}

// Coin items carry their own price; for other money the price follows from the type number, so
// type 0 costs one DIAMOND_PRICE_STEP and type 3 costs four. The slot labels and the totals both
// use this, which keeps them in agreement.
int ItemSelectPrice(const ItemInfo& item)
{
    return item.moneyType == uint32_t(ItemSelectControl::MONEY_COIN)
               ? item.goldPrice
               : ItemSelectUIImp::DIAMOND_PRICE_STEP * int(item.type + 1);
}

int ItemSelectHeight(NPGUIControl* control)
{
    if (control == nullptr)
        return 0;
    const NPRect r = control->GetRenderRealRTAbs();
    return r.bottom - r.top;
}

} // namespace

NPGUIWindow* ItemSelectUIImp::CreateInstance()
{
    return PanelCenter::LoadPage(PT_ITEM_SELECT, &ItemSelectUIImp::Create);
}

NPOwned<NPGUIWindow> ItemSelectUIImp::Create()
{
    return NPOwned<NPGUIWindow>(new ItemSelectUIImp());
}

ItemSelectUIImp::ItemSelectUIImp() = default;

ItemSelectUIImp::~ItemSelectUIImp()
{
    // The component's entity may live on (it is released a frame after it is
    // marked dead): it must not reach this page any more.
    if (m_pComponent != nullptr)
        m_pComponent->ForgetPage(this);
}

// Turns a slot into the catalogue item it holds in the current mode: slot 1 gives 1 in quick mode
// and 5 in endless mode. A slot out of range gives -1.
int ItemSelectUIImp::SlotItem(int slot)
{
    if (slot < 0 || slot >= SLOT_COUNT)
        return -1;
    return ItemSelectMode() == kItemSelectEndlessMode ? kItemSelectEndlessSlots[slot] : kItemSelectQuickSlots[slot];
}

// The reverse of SlotItem, by searching the current mode's table. The magnet still gets its slot
// when that table doesn't list it; another unlisted item gives -1, which callers must check before
// indexing.
int ItemSelectUIImp::ItemSlot(int item)
{
    for (int slot = 0; slot < SLOT_COUNT; ++slot)
        if (SlotItem(slot) == item)
            return slot;
    return item == MAGNET_ITEM ? MAGNET_SLOT : -1;
}

// Level 0 without player data, so an item with an unlock level above 0 then counts as locked.
int ItemSelectUIImp::PlayerLevel() const
{
    return PlayerData::self != nullptr ? PlayerData::self->GetLevel() : 0;
}

void ItemSelectUIImp::OnLoadChildren(NPGUIEventArgs& args)
{
    ItemSelectUIDesign::OnLoadChildren(args);
    if (m_pPInfo_Panel != nullptr) {
        m_pPlayerInfo = std::make_unique<PlayerInfoPanelUITemplate>(m_pPInfo_Panel, true);
        m_pPlayerInfo->RefreshUI();
    }
    if (m_ptopTips_Panel != nullptr) {
        m_pRollingInfo = std::make_unique<RollingInfoPanelUITemplate>(m_ptopTips_Panel, true);
        m_pRollingInfo->RefreshData();
    }
    if (m_pUIActive_Panel != nullptr)
        m_pBackground = std::make_unique<UIBackgroundAnime>(m_pUIActive_Panel, true);
    m_HeartPayEffect.Init(this);
    m_IntroInfo.listBox = m_pItemdec_ListBoxCol;
    m_IntroInfo.items.clear();
    if (m_pItemdec_ListBoxCol != nullptr) {
        m_pItemdec_ListBoxCol->DelItemAll();
        // Rows have to come from this factory: OnEventListBoxItemShow casts each row to ItemVisual
        // and leaves a row of another type unfilled.
        m_pItemdec_ListBoxCol->SetItemFactory(&ItemVisual::CreateItem);
    }
    m_RabbitBear.Init(RecChildByName("Animal_Panel"));
}

// Must come after OnLoadChildren has built the two info templates. They get the component only
// through this call, so one set earlier would not reach them.
void ItemSelectUIImp::SetComponent(ItemSelectUI* component)
{
    m_pComponent = component;
    if (m_pPlayerInfo)
        m_pPlayerInfo->SetComponent(component);
    if (m_pRollingInfo)
        m_pRollingInfo->SetComponent(component);
}

Vezaz::Entity* ItemSelectUIImp::GetEntity() const
{
    return m_pComponent != nullptr ? m_pComponent->GetOwner() : nullptr;
}

// With a callback set, OnStart stores the picks and then calls it in place of spending a heart and
// entering the game. The buttons stay disabled after that call, so whoever sets the callback takes
// over from there.
void ItemSelectUIImp::SetItemSelectOKFunc(ConfirmCallback callback, void* data)
{
    m_pConfirm = callback;
    m_pConfirmData = data;
}

void ItemSelectUIImp::UpdatePlayerInfoUI()
{
    if (m_pPlayerInfo)
        m_pPlayerInfo->RefreshUI();
}

// Opening ------------------------------------------------------------------------

void ItemSelectUIImp::Reset()
{
    m_uPriceFactor = 0;
    m_bClosing = false;
    m_iPayAmount = 0;
    m_iSavedAmount = 0;
    m_iSelectedCount = 0;
    m_iCoinTotal = 0;
    m_iDiamondTotal = 0;
    m_iDescribedSlot = -1;
    m_iRowHeight = 0;
    m_iListHeight = 0;
    // OnStart and OnCancel leave these two disabled on their way out, and the same page object can
    // be opened again.
    ItemSelectEnable(m_pbtnCancel, true);
    ItemSelectEnable(m_pStart_Button, true);
}

void ItemSelectUIImp::InitItemSelectUI()
{
    Reset();
    if (m_pPlayerInfo)
        m_pPlayerInfo->SetFake(false);
    ItemSelectShow(m_pPaying_Panel, false);
    // The page is kept through the game its Start began: the heart that flew
    // to Start then, and the coin-pay picture it left there, must not show
    // when it opens again.
    m_HeartPayEffect.DoAfterFinish(true);
    // Sets the price factor before last time's picks are restored, since restoring them already
    // works out prices through UpdatePriceInfo.
    SetItemPriceOff();
    InitModeItems();
    ItemSelectShow(m_pButton_Panel, true);
    ItemSelectShow(m_pTitle_Pic, true);
    ItemSelectShow(m_pItemInfo_Picture, false);
    ItemSelectShow(m_pArrow_Picture, false);
    InitItemsData();
    // Locks must be in place before DealLastTimeSelect, because ShowItemAfterClick refuses a slot
    // by its lock state. The item records must in turn be loaded before this, as the unlock levels
    // come from them.
    LockJudge();
    DealLastTimeSelect();
    // Each restored pick has written its own description. This puts the general text back and
    // leaves no slot described, so the introduction list opens at its top.
    InitItemDesc();
    if (RateManager::self != nullptr)
        RateManager::self->StartRate(RATE_POS_ITEM_SELECT);
    // The panel plays its show animation from the next message pass.
    if (m_pPanel != nullptr) {
        m_pPanel->SetVisible(false);
        if (NPGUIDesktop::sInstance != nullptr)
            NPGUIDesktop::sInstance->PostGUIMsg(NPGUIMsg(m_pPanel, NPGUIMsg::kShowAnim));
    }
    if (GameData::self != nullptr && GameData::self->IsPreloadingEnd() && TutorialManager::self != nullptr)
        TutorialManager::self->TutorialInItemSelectProc();
    m_RabbitBear.SetShow(true);
    m_bClosing = false;
}

// The vector gets its full SLOT_COUNT entries even without ItemData, because InitItemsData and
// LockJudge index it by slot without checking its size.
void ItemSelectUIImp::InitModeItems()
{
    m_PageItems.assign(SLOT_COUNT, ItemInfo());
    if (ItemData::self == nullptr)
        return;
    for (int slot = 0; slot < SLOT_COUNT; ++slot)
        m_PageItems[size_t(slot)] = ItemData::self->GetItemByTypeIndex(SlotItem(slot));
}

void ItemSelectUIImp::InitItemsData()
{
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        const ItemInfo& item = m_PageItems[size_t(slot)];
        m_ItemControls[slot].InitItemsData(int(item.type), item.unlockLevel, int(item.moneyType),
                                           ItemSelectPrice(item));
    }
}

// Walks from the last slot down so that SetLock's second argument is true for one slot at most:
// the highest open one, with everything above it locked. With unlock levels 1, 5, 10, 15 and 20
// and a player at level 12, slots 4 and 3 are locked, slot 2 gets the flag, and slots 1 and 0 are
// open without it. At level 20 slot 4 gets it. The third argument tells whether the player owns
// uses of the item.
void ItemSelectUIImp::LockJudge()
{
    const int level = PlayerLevel();
    bool higherLocked = true; // every slot above this one is locked
    for (int slot = SLOT_COUNT - 1; slot >= 0; --slot) {
        const ItemInfo& item = m_PageItems[size_t(slot)];
        const bool locked = level < item.unlockLevel;
        m_ItemControls[slot].SetLock(locked, higherLocked && !locked, item.GetDisplayNum() > 0);
        higherLocked = higherLocked && locked;
    }
}

// Restores the last picks by running each through ShowItemAfterClick, as if clicked, so points,
// totals and labels are built the usual way. That method toggles: an item listed twice would end
// up unpicked. The selected count must already be 0, which Reset sees to.
void ItemSelectUIImp::DealLastTimeSelect()
{
    m_iCoinTotal = 0;
    m_iDiamondTotal = 0;
    for (NPGUIPicture* point : m_pPoint_Picture)
        ItemSelectShow(point, false);
    if (ItemData::self == nullptr)
        return;
    const std::vector<ItemInfo> last = ItemData::self->GetLastTimeWhateverSelectItems();
    if (last.empty()) {
        ItemSelectText(m_pCostN_Label, "0");
        ItemSelectText(m_pDiamondCostN_Label, "0");
        UpdatePriceDemonstration(false);
        ItemData::self->SetSameAsLastTime(false);
        return;
    }
    const int level = PlayerLevel();
    for (const ItemInfo& item : last) {
        // An item picked from its free uses is not picked again.
        if (item.useOwned) {
            ItemData::self->SetUseOwned(int(item.type), false);
            continue;
        }
        if (level >= item.unlockLevel) {
            const int slot = ItemSlot(int(item.type));
            if (slot >= 0)
                ShowItemAfterClick(slot, false);
        }
    }
}

// Picking and pricing ------------------------------------------------------------

void ItemSelectUIImp::WriteTotals()
{
    ItemSelectText(m_pCostN_Label, NumberFormat(m_iCoinTotal));
    ItemSelectText(m_pDiamondCostN_Label, NumberFormat(m_iDiamondTotal));
}

// Toggles a slot. Unpicking is tried first, so it still works when the maximum is reached; the
// maximum is tested before the lock, so a click on a locked slot then shows the "full" message.
// With fromUnlock set, a slot already picked is left alone instead of being unpicked.
void ItemSelectUIImp::ShowItemAfterClick(int slot, bool fromUnlock)
{
    if (slot < 0 || slot >= SLOT_COUNT || m_PageItems.size() != size_t(SLOT_COUNT))
        return;
    ItemSelectControl& control = m_ItemControls[slot];
    const ItemInfo& item = m_PageItems[size_t(slot)];
    // An item the player owns uses of adds nothing to a total. Picking and unpicking share this
    // test and ItemSelectPrice, so an unpick takes off just what the pick added.
    const bool paid = item.GetDisplayNum() <= 0;
    int& total = item.moneyType == uint32_t(ItemSelectControl::MONEY_COIN) ? m_iCoinTotal : m_iDiamondTotal;
    if (control.IsSelected()) {
        if (fromUnlock)
            return;
        // The points count picks and do not belong to slots: with three picked, unpicking any of
        // them hides the third point.
        if (m_iSelectedCount > 0)
            ItemSelectShow(m_pPoint_Picture[m_iSelectedCount - 1], false);
        --m_iSelectedCount;
        control.SetSelected(false);
        if (paid)
            total -= ItemSelectPrice(item);
        WriteTotals();
        InitItemDesc();
        // Has to follow the change of the totals and of the control's selected state, as it reads
        // both.
        UpdatePriceInfo();
        ItemSelectPlaySound(GetEntity(), SOUND_DESELECT);
        return;
    }
    if (m_iSelectedCount >= MAX_SELECTED) {
        MessageBoxUI::ShowMessageBox(this, nullptr, GetTranslation(TEXT_FULL_TITLE), GetTranslation(TEXT_FULL), nullptr,
                                     nullptr, -1.0f, false, MessageBoxUI::FLAG_BUTTON1, nullptr, nullptr, false);
        return;
    }
    if (control.IsLocked())
        return;
    // The old count is the index of the next free point, so this comes before the increment. The
    // maximum test above keeps the index below MAX_SELECTED.
    if (NPGUIPicture* point = m_pPoint_Picture[m_iSelectedCount])
        point->SetShowAnimPlay();
    ++m_iSelectedCount;
    control.SetSelected(true);
    if (paid)
        total += ItemSelectPrice(item);
    WriteTotals();
    UpdateItemDesc(slot);
    UpdatePriceInfo();
    ItemSelectPlaySound(GetEntity(), SOUND_SELECT);
}

// Tells whether the paid picks repeat the last ones. Items with owned uses are left out, and the
// rest are compared place by place in slot order: slots 1 and 3 in endless mode give 5, 3, which
// does not match a stored 3, 5. An empty last list does not count as a repeat, even with nothing
// picked.
bool ItemSelectUIImp::CheckSelectSame() const
{
    if (ItemData::self == nullptr)
        return false;
    std::vector<int> pick;
    for (int slot = 0; slot < SLOT_COUNT; ++slot)
        if (m_ItemControls[slot].IsSelected() && m_PageItems[size_t(slot)].GetDisplayNum() <= 0)
            pick.push_back(SlotItem(slot));
    const std::vector<ItemInfo> last = ItemData::self->GetLastTimeSelectItems();
    if (last.empty() || last.size() != pick.size())
        return false;
    for (size_t i = 0; i < pick.size(); ++i)
        if (int(last[i].type) != pick[i])
            return false;
    return true;
}

// Works out what the coin picks cost after discounts and tells ItemData the saved amount and
// whether the picks are a repeat. A repeat gets the REPEAT fraction first, and a running activity
// then takes its factor in tenths; factor 0 means no activity. The diamond total gets the repeat
// fraction but not the activity's.
void ItemSelectUIImp::UpdatePriceInfo()
{
    const int factor = m_uPriceFactor;
    if (CheckSelectSame()) {
        // Multiplies before dividing, since integer division done first would lose more of the
        // amount.
        const int repeat = REPEAT_NUMERATOR * m_iCoinTotal / REPEAT_DENOMINATOR;
        m_iPayAmount = factor != 0 ? factor * repeat / 10 : repeat;
        // Counts only what the activity takes off, not the repeat discount: with a repeat price of
        // 900 and factor 8 the player pays 720 and 180 is saved.
        m_iSavedAmount = factor != 0 ? repeat - m_iPayAmount : 0;
        if (ItemData::self != nullptr)
            ItemData::self->SetActivityPriceCount(m_iSavedAmount);
        ItemSelectText(m_pCostAc_Label, NumberFormat(m_iPayAmount));
        if (m_iCoinTotal > 0) {
            ItemSelectShow(m_pCostAc_Label, true);
            ItemSelectShow(m_pCostBG_Pic, true);
            SetLineStateAndLength(true, m_iCoinTotal);
        }
        ItemSelectText(m_pDiamondDiscountN_Label,
                       NumberFormat(REPEAT_NUMERATOR * m_iDiamondTotal / REPEAT_DENOMINATOR));
        if (m_iDiamondTotal > 0) {
            ItemSelectShow(m_pDiamondDiscountN_Label, true);
            ItemSelectShow(m_pDiamondLines_Label, true);
            ItemSelectShow(m_pDiamondDiscountN_Picture, true);
        }
        if (ItemData::self != nullptr)
            ItemData::self->SetSameAsLastTime(true);
        return;
    }
    if (factor != 0) {
        // The factor is in tenths, rounded down: a total of 1005 at factor 9 gives 904 to pay. The
        // saved part is taken as the difference, 101, so the two still add up to the total.
        m_iPayAmount = m_iCoinTotal * factor / 10;
        m_iSavedAmount = m_iCoinTotal - m_iPayAmount;
        ItemSelectText(m_pCostAc_Label, NumberFormat(m_iPayAmount));
        const bool show = m_iCoinTotal >= 1;
        ItemSelectShow(m_pCostAc_Label, show);
        ItemSelectShow(m_pCostBG_Pic, show);
        SetLineStateAndLength(show, m_iCoinTotal);
    } else {
        m_iPayAmount = m_iCoinTotal;
        m_iSavedAmount = 0;
        UpdatePriceDemonstration(false);
    }
    if (ItemData::self != nullptr) {
        ItemData::self->SetActivityPriceCount(m_iSavedAmount);
        ItemData::self->SetSameAsLastTime(false);
    }
}

void ItemSelectUIImp::UpdatePriceDemonstration(bool show)
{
    ItemSelectShow(m_pCostAc_Label, show);
    ItemSelectShow(m_pCostBG_Pic, show);
    SetLineStateAndLength(show, m_iCoinTotal);
    ItemSelectShow(m_pDiamondDiscountN_Label, show);
    ItemSelectShow(m_pDiamondLines_Label, show);
    ItemSelectShow(m_pDiamondDiscountN_Picture, show);
}

// Draws the strike-through over the full coin price as a row of underscores. A price of 1000
// written as "1,000" has five characters and gets six underscores.
void ItemSelectUIImp::SetLineStateAndLength(bool show, int value)
{
    if (m_pLines_Label == nullptr)
        return;
    if (!show) {
        m_pLines_Label->SetVisible(false);
        return;
    }
    // One underscore more than the price has characters as written (grouped)
    // strikes it out.
    const size_t characters = NumberFormat(value).size();
    ItemSelectText(m_pLines_Label, std::string(characters + 1, '_'));
    m_pLines_Label->SetVisible(true);
}

// Runs at opening and again on every Update, so an activity that starts or ends while the page is
// open changes the badges and the factor used for later picks. No activity clears the badges and
// sets the factor to 0, which UpdatePriceInfo reads as no discount.
void ItemSelectUIImp::SetItemPriceOff()
{
    const ActivityData* activity =
        ActivityListData::self != nullptr ? ActivityListData::self->GetActiveActivityData(0) : nullptr;
    if (activity == nullptr) {
        m_uPriceFactor = 0;
        for (ItemSelectControl& control : m_ItemControls)
            control.SetPriceOff(nullptr);
        return;
    }
    m_uPriceFactor = activity->special;
    // The badge holds 15 bytes: a longer translation is cut at a character.
    const std::string text = FormatText(GetTranslation(TEXT_PRICE_OFF), {int(m_uPriceFactor)}, PRICE_OFF_BYTES);
    for (ItemSelectControl& control : m_ItemControls)
        control.SetPriceOff(text.c_str());
}

// Descriptions and the introduction list ----------------------------------------------

void ItemSelectUIImp::InitItemDesc()
{
    // No slot is described from here on; OnItemDesc takes -1 as "start at the top".
    m_iDescribedSlot = -1;
    // Only the last slot's unlock level decides between the two general texts. It counts as 0
    // while the item records are not loaded, which gives the open text.
    const int lastUnlock = m_PageItems.size() == size_t(SLOT_COUNT) ? m_PageItems.back().unlockLevel : 0;
    ItemSelectText(m_pItemDesc_Label,
                   GetTranslation(PlayerLevel() < lastUnlock ? TEXT_DEFAULT_LOCKED : TEXT_DEFAULT_OPEN));
}

void ItemSelectUIImp::UpdateItemDesc(int slot)
{
    // Kept even when there is no label, because OnItemDesc scrolls the introduction list by it.
    m_iDescribedSlot = slot;
    if (m_pItemDesc_Label == nullptr)
        return;
    // A slot is compared with a catalogue number here. In both tables the two are equal, except
    // for slot 1 of the endless mode.
    if (slot == COMBO_ITEM) {
        const std::vector<int32_t>* values =
            ItemData::self != nullptr ? &ItemData::self->GetItemValues(COMBO_ITEM) : nullptr;
        // Fewer values than the table gives: the label keeps its text.
        if (values != nullptr && values->size() >= 5)
            ItemSelectText(m_pItemDesc_Label,
                           FormatText(GetTranslation(TEXT_COMBO), {int((*values)[1])}, kItemSelectDescBytes));
        return;
    }
    if (slot == MAGNET_SLOT && ItemSelectMode() == kItemSelectEndlessMode) {
        ItemSelectText(m_pItemDesc_Label, GetTranslation(TEXT_MAGNET));
        return;
    }
    // The text ids must stay consecutive from TEXT_SLOT_FIRST in slot order.
    ItemSelectText(m_pItemDesc_Label, GetTranslation(TEXT_SLOT_FIRST + slot));
}

// Fills the introduction list, one row per entry. Rows keep pointers into the caller's vector, so
// it must outlive them and must not be resized while the list is in use. A null vector just
// empties the list.
void ItemSelectUIImp::SetItemIntroData(std::vector<ItemSelectUI::ItemIntroData>* entries)
{
    NPGUIListBoxCol* list = m_IntroInfo.listBox;
    // The rows go before m_IntroInfo.items is cleared, as each shown row was given a pointer to
    // its element there.
    if (list != nullptr)
        list->DelItemAll();
    m_IntroInfo.items.clear();
    if (entries == nullptr)
        return;
    for (const ItemSelectUI::ItemIntroData& entry : *entries) {
        ItemLogic logic;
        logic.entry = &entry;
        m_IntroInfo.items.push_back(logic);
    }
    if (list == nullptr || m_IntroInfo.items.empty())
        return;
    // Measured once after each Reset, which sets the height back to 0 to mean "not measured". A
    // row's height includes the gap to the next one, so OnItemDesc can multiply it by a row
    // number.
    if (m_iRowHeight == 0) {
        m_iRowHeight = ItemSelectHeight(list->GetItemTemplate()) + list->m_iVertGrap;
        m_iListHeight = ItemSelectHeight(list);
    }
    list->AddItem(0, uint32_t(m_IntroInfo.items.size()));
    list->ItemAllocate();
}

// Fills a row when the list shows it; param1 is the row's index. The row gets a pointer into
// m_IntroInfo.items, not a copy, so that vector must not grow while rows use it.
void ItemSelectUIImp::OnEventListBoxItemShow(NPGUIEventArgs& args)
{
    auto* row = dynamic_cast<ItemVisual*>(args.other);
    if (row == nullptr || args.param1 >= m_IntroInfo.items.size())
        return;
    ItemLogic& logic = m_IntroInfo.items[args.param1];
    logic.listBox = m_IntroInfo.listBox;
    logic.row = int(args.param1);
    row->InitVisual(&logic);
}

// The list's own visibility is the only record that the introduction is open, and OnCancel chooses
// what to do by it.
bool ItemSelectUIImp::IsIntroOpen() const
{
    return m_pItemdec_ListBoxCol != nullptr && m_pItemdec_ListBoxCol->m_bVisible;
}

// Buttons --------------------------------------------------------------------------

void ItemSelectUIImp::OnEventButtonClick(NPGUIEventArgs& args)
{
    ItemSelectUIDesign::OnEventButtonClick(args);
    if (m_pPlayerInfo)
        m_pPlayerInfo->OnEventButtonClick(args);
    NPGUIControl* sender = args.sender;
    if (sender == nullptr)
        return;
    for (int slot = 0; slot < SLOT_COUNT; ++slot)
        if (m_ItemControls[slot].IsClick(sender)) {
            ShowItemAfterClick(slot, false);
            return;
        }
    if (sender == m_pStart_Button)
        OnStart();
    else if (sender == m_pbtnCancel)
        OnCancel();
    else if (sender == m_pItemDesc_Button)
        OnItemDesc();
    else if (sender == m_pCancel_Button)
        OnCloseInformation();
}

void ItemSelectUIImp::SetButtonsEnable(bool enable)
{
    ItemSelectEnable(m_pStart_Button, enable);
    ItemSelectEnable(m_pbtnCancel, enable);
    for (ItemSelectControl& control : m_ItemControls)
        control.SetButtonsEnable(enable);
}

// Keeps the picks in one of two stores: the selected items, also saved to the local file, when a
// game is entered, and the casual ones when the page is left by Cancel. Only the store being
// written is cleared. Items go in by ascending slot, the order in which CheckSelectSame compares
// them.
void ItemSelectUIImp::DealSelectedItems(bool enterGame)
{
    if (ItemData::self == nullptr)
        return;
    if (enterGame)
        ItemData::self->ClearSelectedItems();
    else
        ItemData::self->ClearCasualSelectedItems();
    for (int slot = 0; slot < SLOT_COUNT; ++slot)
        if (m_ItemControls[slot].IsSelected()) {
            if (enterGame)
                ItemData::self->SetSelectedItem(SlotItem(slot));
            else
                ItemData::self->SetCasualSelectedItem(SlotItem(slot));
        }
    if (enterGame)
        ItemData::self->SaveSelectedToLocalFile();
    ItemData::self->SetItemSelectEnterGame(enterGame);
}

void ItemSelectUIImp::OnStart()
{
    if (AchieveManager::self != nullptr)
        AchieveManager::self->AchieveStop();
    // Disabled before anything is paid, so a second press cannot spend another heart. Only a
    // payment that fails enables them again, at the end of this method.
    SetButtonsEnable(false);
    DealSelectedItems(true);
    if (m_pConfirm != nullptr) {
        m_pConfirm(m_pConfirmData);
        return;
    }
    PlayerData* player = PlayerData::self;
    const uint8_t category =
        ItemSelectMode() == kItemSelectEndlessMode ? kItemSelectEndlessCategory : kItemSelectQuickCategory;
    if (m_pComponent != nullptr && player != nullptr && player->UseCoin(1, category, 0, true, 0, 0)) {
        DoBeforeEnterGame();
        EnterGameAfterUseCoin();
        return;
    }
    if (m_pPlayerInfo) {
        // UseCoin gives no reason for a refusal, so one is inferred: with hearts left it must be
        // the coins that fall short, otherwise the hearts.
        const bool hearts = player != nullptr && player->GetDisplayTotalHeartNumber() > 0;
        m_pPlayerInfo->ShowLackMsgBox(hearts ? PlayerInfoPanelUITemplate::LACK_COIN
                                             : PlayerInfoPanelUITemplate::LACK_HEART);
    }
    SetButtonsEnable(true);
}

void ItemSelectUIImp::OnCancel()
{
    if (AchieveManager::self != nullptr)
        AchieveManager::self->AchieveStop();
    // While the introduction is open, Cancel only closes it and brings the picking panels back;
    // the page and its picks stay. The next press leaves the page.
    if (IsIntroOpen()) {
        ItemSelectShow(m_pTitle_Pic, true);
        ItemSelectShow(m_pItemInfo_Picture, false);
        ItemSelectShow(m_pItemdec_ListBoxCol, false);
        ItemSelectShow(m_pItemAll_Panel, true);
        ItemSelectShow(m_pSelectedN_Panel, true);
        ItemSelectShow(m_pItemDesc_Panel, true);
        ItemSelectShow(m_pCost_Panel, true);
        if (TextureManager::self != nullptr)
            TextureManager::self->AfterItemIntro();
        return;
    }
    SetButtonsEnable(false);
    if (m_pRollingInfo)
        m_pRollingInfo->SetUIVisible(false);
    DealSelectedItems(false);
    if (m_pComponent == nullptr)
        return;
    if (PanelCenter::self != nullptr)
        PanelCenter::self->DelPanel(ItemSelectMode() == kItemSelectEndlessMode ? PT_ENDLESS_GAME : PT_QUICK_GAME);
    // The body's hide animation (key frames, not a fire animation): its
    // end, event 336, is what closes the page.
    if (m_pPanel != nullptr)
        m_pPanel->SetHideAnimPlay();
    m_RabbitBear.SetShow(false);
    // From here two hide animations run, the panel's and the animals'. OnEventAnimStop sets this
    // flag if the panel ends first, so that the end of the animals' then closes the page.
    m_bClosing = false;
}

// Opens the introduction scrolled to the item described last. With five rows of height 100 in a
// list 240 high, slot 4 scrolls to 500 - 240 = 260, the end of the list. Slot 2 with slot 3 locked
// scrolls to 300 - 240 = 60, so row 2 ends at the lower edge; with slot 3 open it scrolls to 200
// and row 2 is at the top. With no slot described it stays at 0.
void ItemSelectUIImp::OnItemDesc()
{
    NPGUIListBoxCol* list = m_pItemdec_ListBoxCol;
    if (list == nullptr)
        return;
    list->SetVisible(true);
    const int h = m_iRowHeight;
    const int v = m_iListHeight;
    const int s = m_iDescribedSlot;
    long scroll = 0;
    if (s == SLOT_COUNT - 1)
        scroll = long(SLOT_COUNT) * h - v;
    else if (s >= 1 && s <= 3 && m_ItemControls[s + 1].IsLocked())
        scroll = long(s + 1) * h - v; // the last open row sits at the bottom
    else if (s >= 0)
        scroll = long(s) * h;
    list->SetVScrollValue(scroll);
    ItemSelectShow(m_pTitle_Pic, false);
    ItemSelectShow(m_pItemInfo_Picture, true);
    ItemSelectShow(m_pItemAll_Panel, false);
    ItemSelectShow(m_pSelectedN_Panel, false);
    ItemSelectShow(m_pItemDesc_Panel, false);
    ItemSelectShow(m_pCost_Panel, false);
}

void ItemSelectUIImp::OnCloseInformation()
{
    ItemSelectShow(m_pItemInformation_Panel, false);
    ItemSelectShow(m_pButton_Panel, true);
    ItemSelectShow(m_pPanel, true);
}

// Paying and leaving ----------------------------------------------------------------

void ItemSelectUIImp::DoBeforeEnterGame()
{
    ItemSelectShow(m_pPaying_Panel, true);
    float x0 = 0.0f;
    float y0 = 0.0f;
    const int hearts = PlayerData::self != nullptr ? PlayerData::self->GetDisplayTotalHeartNumber() : 0;
    // The heart is already spent when this runs, so the one that flies is the one after those
    // still counted: with 4 left it starts from the place of the fifth.
    if (m_pPlayerInfo)
        m_pPlayerInfo->GetHeartStartPos(x0, y0, hearts + 1);
    float x1 = 0.0f;
    float y1 = 0.0f;
    if (m_pStart_Button != nullptr) {
        const NPRect rect = m_pStart_Button->GetRenderRealRTAbs();
        // Centres the heart on the button: the target is the picture's top left corner, hence half
        // its size is taken off. A button from 100 to 300 gives 200 less the half width.
        x1 = float(rect.left + rect.right) * 0.5f - HeartPayEffect::HEART_HALF_WIDTH;
        y1 = float(rect.top + rect.bottom) * 0.5f - HeartPayEffect::HEART_HALF_HEIGHT;
    }
    m_HeartPayEffect.Start(x0, y0, x1, y1, GetEntity());
}

void ItemSelectUIImp::EnterGameAfterUseCoin()
{
    if (PanelCenter::self != nullptr)
        if (NPGUIWindow* waiting = PanelCenter::self->GetPanel(PT_WAITING, false))
            waiting->Hide(true);
    // Runs the flight whose path DoBeforeEnterGame has set, so that call must come first. The game
    // itself starts later, when OnEventAnimStop sees this effect finish.
    m_HeartPayEffect.StartAnim();
    if (m_pRollingInfo) {
        m_pRollingInfo->SetUIVisible(false);
        m_pRollingInfo->SetCurrRollingState();
    }
    if (TutorialManager* tutorial = TutorialManager::self)
        if (tutorial->GetEndlessTutorialState() == TutorialManager::TES_Started) {
            // Moves the tutorial one step on, so later games don't come in here again. The bit is
            // sent to the server only if it is not set yet.
            tutorial->SetEndlessTutorialState(TutorialManager::TES_Started + 1);
            if (!tutorial->GetTutorialSingleBit(kItemSelectTutorialBitEndlessTab)) {
                tutorial->SetBitToServer(kItemSelectSettingEndlessTab, kItemSelectTutorialBitEndlessTab, true);
                tutorial->SetTutorialClickCond(TutorialManager::TCC_None);
            }
        }
}

void ItemSelectUIImp::GotoBack()
{
    RollingInfoPanelUITemplate::SetRefreshSignal(true);
    if (m_pComponent != nullptr)
        m_pComponent->Exit();
}

// Takes a catalogue item, while ShowAfterUnlockAnim takes a slot. An item with no slot in this
// mode is ignored.
void ItemSelectUIImp::ShowUnlock(int item)
{
    const int slot = ItemSlot(item);
    if (slot >= 0)
        m_ItemControls[slot].ShowUnlock();
}

void ItemSelectUIImp::ShowAfterUnlockAnim(int slot)
{
    // The new item is described, not picked: a pick can cost coins, and the
    // next Start would spend them without the player having chosen it. The
    // player's own picks stay as they are.
    if (slot >= 0 && slot < SLOT_COUNT && !m_ItemControls[slot].IsLocked())
        UpdateItemDesc(slot);
}

void ItemSelectUIImp::OnEventAnimStop(NPGUIEventArgs& args)
{
    // The animals get the event first, whatever the page is doing, as the call is what lets them
    // follow their own animation. Its result closes the page only when the panel's hide has
    // already ended.
    if (m_RabbitBear.OnEventAnimStop(args) && m_bClosing) {
        GotoBack();
        return;
    }
    if (m_pPlayerInfo)
        m_pPlayerInfo->OnEventAnimStop(args);
    if (m_pBackground)
        m_pBackground->OnEventAnimStop(args);
    // The end of the heart's flight is where a paid game really starts; nothing further in this
    // method runs for that event.
    if (m_HeartPayEffect.IsFinish(args, false)) {
        if (TutorialManager::self != nullptr)
            TutorialManager::self->AddGameCnt();
        if (m_pComponent != nullptr)
            m_pComponent->StartGame();
        return;
    }
    if (args.sender == nullptr)
        return;
    if (args.sender != m_pPanel) {
        // The end of a Show animation on another control may be a slot's unlock animation. It is
        // ended on the control first, and the new item is described after that.
        if (args.fireEvent == NPGUIEvent::Show)
            for (int slot = 0; slot < SLOT_COUNT; ++slot)
                if (m_ItemControls[slot].IsUnlockAnim(args.sender)) {
                    m_ItemControls[slot].EndUnlockAnim();
                    ShowAfterUnlockAnim(slot);
                }
        return;
    }
    // The panel is hidden. If the animals are done too the page closes now; otherwise the flag
    // leaves the closing to their last event, so the order in which the two end does not matter.
    if (args.fireEvent == NPGUIEvent::Hide) {
        if (m_RabbitBear.IsFinish())
            GotoBack();
        else
            m_bClosing = true;
    }
}

void ItemSelectUIImp::Update(float dt)
{
    ItemSelectUIDesign::Update(dt);
    if (m_pPlayerInfo)
        m_pPlayerInfo->Update(dt);
    if (m_pRollingInfo)
        m_pRollingInfo->Update(dt);
    if (m_pBackground)
        m_pBackground->Update(dt);
    SetItemPriceOff();
    m_HeartPayEffect.Update(dt);
}

} // namespace Lumora
