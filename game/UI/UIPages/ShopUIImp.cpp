/*
 * Runs the shop page and its rows: hearts and coins are bought with diamonds, and diamonds through
 * the product store. Showing a tab stores its type in GameData, and that selected type then steers
 * which list is filled, how rows draw and what a purchase sends. A tab's data is waited for first,
 * and the callback then fills the list. A row click leads through a confirmation box to BuyItem,
 * whose reply slots update the player data and, if it is still waiting for that request, the page.
 */
#include "ShopUIImp.h"

#include <cstdio>
#include <cwchar>

#include "ActivityListData.h"
#include "CSReplySlot.h"
#include "Debug.h"
#include "DesignBind.h"
#include "GameData.h"
#include "GameHelper.h"
#include "GameSocketService.h"
#include "IAPProductData.h"
#include "MessageBoxUI.h"
#include "NPGUIButton.h"
#include "NPGUIDesktop.h"
#include "NPGUILabel.h"
#include "NPGUIListBoxCol.h"
#include "NPGUIMsg.h"
#include "NPGUIPictureCondition.h"
#include "NPGUITabPage.h"
#include "PanelCenter.h"
#include "PlayerData.h"
#include "RateManager.h"
#include "ShopMessages.h"
#include "ShopUI.h"
#include "StringHelper.h"
#include "NPStringUtil.h"
#include "UIBackgroundAnime.h"

NP_IMPLEMENT_RTTI(Lumora::ShopItemVisual, NPGUIListBoxAdvItem)
NP_IMPLEMENT_RTTI(Lumora::ShopUIImp, ShopUIDesign)

namespace Lumora {

namespace {

// Frames of the row's pictures.
constexpr unsigned long kShopPictureCoin = 0;
constexpr unsigned long kShopPictureHeart = 1;
constexpr unsigned long kShopPictureDiamond = 2;
// Box flags: one button, closing on a tap where asked.
constexpr int kShopOneButton = MessageBoxUI::FLAG_BUTTON1;

void ShopShow(NPGUIControl* control, bool show)
{
    if (control != nullptr && control->m_bVisible != show)
        control->SetVisible(show);
}

// The balance labels pass through here on every Update, so the comparison keeps an unchanged text
// from being set again each time.
void ShopText(NPGUILabel* label, const std::string& text)
{
    if (label != nullptr && label->GetTextA() != text)
        label->SetTextA(text);
}

void ShopIndex(NPGUIPictureCondition* picture, unsigned long index)
{
    if (picture != nullptr)
        picture->SetIndex(index);
}

std::string ShopCountText(uint32_t count)
{
    return CountText(int(count));
}

// Finds the shop page by its type; callbacks use this instead of a stored pointer because the page
// may have been closed meanwhile. They pass false and must handle null.
ShopUIImp* ShopPage(bool create)
{
    return PanelCenter::self != nullptr ? dynamic_cast<ShopUIImp*>(PanelCenter::self->GetPanel(PT_SHOP, create))
                                        : nullptr;
}

int16_t ShopSelectedType()
{
    return GameData::self != nullptr ? GameData::self->GetSelectedShopItemType() : int16_t(-1);
}

void ShopHideWaiting()
{
    if (PanelCenter::self == nullptr)
        return;
    if (NPGUIWindow* waiting = PanelCenter::self->GetPanel(PT_WAITING, false))
        waiting->Hide(false);
}

// The answer to a buy request reaches the player data whether or not the
// page that sent it is still open: the diamonds are spent on the server
// either way, so the balances must follow. The page, found again by its
// type and pending id, then only updates what it shows.
class ShopBuyReplySlot : public NPRequestSuccessSlot
{
public:
    int Invoke(unsigned int cmd, const unsigned char* body, unsigned int length, unsigned int sequenceId) override
    {
        auto reply = std::make_unique<CSProto::DiamondToGoldRes>();
        const int rc = CSProto::DecodeReply(cmd, body, length, *reply);
        if (rc != 0)
            return rc;
        // Balances are applied before the page is told, because the page's success handler reads
        // them back from the player data to redraw its labels.
        if (reply->nResult == 0 && PlayerData::self != nullptr)
            PlayerData::self->DealDiamondToGoldData(*reply);
        ShopUIImp* page = ShopPage(false);
        // The id check ties the reply to the request that this page sent. A shop closed and opened
        // again since then has no pending request, or another id, so an old reply shows no result
        // box on it and only the waiting page is hidden.
        if (page != nullptr && page->GetPendingRequest() == sequenceId)
            page->ResponsePrivilegeBuySuccess(*reply, sequenceId);
        else
            ShopHideWaiting();
        return 0;
    }
    void* GetThis() const override { return nullptr; }
};

class ShopBuyFailureSlot : public NPRequestFailureSlot
{
public:
    void Invoke(int code, unsigned int sequenceId) override
    {
        ShopUIImp* page = ShopPage(false);
        if (page != nullptr && page->GetPendingRequest() == sequenceId)
            page->ResponsePrivilegeBuyFailure(code, sequenceId);
        else
            ShopHideWaiting();
    }
    void* GetThis() const override { return nullptr; }
};

} // namespace

// ---- ShopItemVisual ----

NPOwned<NPGUIListBoxAdvItem> ShopItemVisual::CreateItem()
{
    return NPOwned<NPGUIListBoxAdvItem>(new ShopItemVisual());
}

void ShopItemVisual::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIListBoxAdvItem::OnLoadChildren(args);
    m_pBuy2_Button = BindControl<NPGUIButton>(this, "Buy2_Button");
    m_pBuy_Button = BindControl<NPGUIButton>(this, "Buy_Button");
    m_pPrice_Panel = BindControl<NPGUIControl>(this, "Price_Panel");
    m_pItem_PictureCondition = BindControl<NPGUIPictureCondition>(this, "Item_PictureCondition");
    m_pPrice_PictureCondition = BindControl<NPGUIPictureCondition>(this, "Price_PictureCondition");
    m_pPrice_Label = BindControl<NPGUILabel>(this, "Price_Label");
    m_pPrice1_Label = BindControl<NPGUILabel>(this, "Price1_Label");
    m_pItemCount_Label = BindControl<NPGUILabel>(this, "ItemCount_Label");
    m_pPriceBenifit_Panel = BindControl<NPGUIControl>(this, "PriceBenifit_Panel");
    m_pPriceBefore_Label = BindControl<NPGUILabel>(this, "PriceBefore_Label");
    m_pPriceAfter_Label = BindControl<NPGUILabel>(this, "PriceAfter_Label");
}

// Draws the row for the type selected in GameData, not for a type of its own, so m_iRowID has to
// belong to that type. Both groups of cases set the visibility of the same controls, so the result
// does not depend on what the row showed before.
void ShopItemVisual::Flush()
{
    const int16_t type = ShopSelectedType();
    // Only coins carry a bonus. With one, the panel with the before and after amounts takes the
    // place of the plain count label.
    const bool bonus = type == ShopUIImp::TYPE_COIN && m_iBonusPercent > 0;
    switch (type) {
    case ShopUIImp::TYPE_HEART:
    case ShopUIImp::TYPE_COIN:
        ShopShow(m_pBuy2_Button, false);
        ShopShow(m_pBuy_Button, true);
        ShopShow(m_pPrice_Panel, true);
        ShopShow(m_pPriceBenifit_Panel, bonus);
        ShopShow(m_pItemCount_Label, !bonus);
        ShopShow(m_pPrice_PictureCondition, true);
        ShopShow(m_pPrice_Label, true);
        ShopShow(m_pPrice1_Label, false);
        ShopIndex(m_pItem_PictureCondition, type == ShopUIImp::TYPE_COIN ? kShopPictureCoin : kShopPictureHeart);
        ShopIndex(m_pPrice_PictureCondition, kShopPictureDiamond);
        break;
    case ShopUIImp::TYPE_DIAMOND:
        ShopShow(m_pBuy2_Button, true);
        ShopShow(m_pBuy_Button, false);
        ShopShow(m_pPrice_Panel, true);
        ShopShow(m_pPriceBenifit_Panel, false);
        ShopShow(m_pItemCount_Label, true);
        ShopIndex(m_pItem_PictureCondition, kShopPictureDiamond);
        ShopShow(m_pPrice_PictureCondition, false);
        ShopShow(m_pPrice_Label, false);
        ShopShow(m_pPrice1_Label, true);
        break;
    default:
        Debug::Assert(false, "ShopItemVisual::Flush itemType invalid");
        return;
    }

    if (type == ShopUIImp::TYPE_DIAMOND) {
        // For diamonds the row id is an index into the product list, so it is checked against the
        // current number of products before use. For coins and hearts it is an item id looked up
        // in GameData, which may give null.
        if (IAPProductData::self == nullptr || m_iRowID < 0 || size_t(m_iRowID) >= IAPProductData::self->GetProductNum())
            return;
        const IAPProductInfo product = IAPProductData::self->GetProductInfo(size_t(m_iRowID));
        ShopText(m_pItemCount_Label, ShopCountText(product.value));
        ShopText(m_pPrice1_Label, NPStringUtil::UnicodeToUTF8(std::wstring(product.price.data())));
        return;
    }
    const GameData::ShopItemData* item =
        GameData::self != nullptr ? GameData::self->GetShopItemData(m_iRowID, type) : nullptr;
    if (item == nullptr)
        return;
    // The field names mislead: wValue is the cost in diamonds, the number compared with the
    // player's balance on a click, and dwPrice is the amount of coins or hearts received.
    ShopText(m_pPrice_Label, NumberFormat(item->wValue));
    if (bonus) {
        ShopText(m_pPriceBefore_Label, ShopCountText(item->dwPrice));
        ShopText(m_pPriceAfter_Label, ShopCountText(ShopUIImp::BonusCount(item->dwPrice, m_iBonusPercent)));
    } else {
        ShopText(m_pItemCount_Label, ShopCountText(item->dwPrice));
    }
}

// A diamond row goes straight to the product store's payment. A coin or heart row records its id
// as the selected item, checks the balance, and then opens either the box for missing diamonds or
// the confirmation box.
void ShopItemVisual::OnEventButtonClick(NPGUIEventArgs& args)
{
    NPGUIListBoxAdvItem::OnEventButtonClick(args);
    if (args.sender == nullptr || (args.sender != m_pBuy_Button && args.sender != m_pBuy2_Button))
        return;
    const int16_t type = ShopSelectedType();
    if (type == ShopUIImp::TYPE_DIAMOND) {
        if (IAPProductData::self != nullptr && m_iRowID >= 0 && size_t(m_iRowID) < IAPProductData::self->GetProductNum())
            IAPProductData::self->PayforOneTypeProduct(IAPProductData::self->GetProductInfo(size_t(m_iRowID)));
        return;
    }
    if ((type != ShopUIImp::TYPE_COIN && type != ShopUIImp::TYPE_HEART) || GameData::self == nullptr)
        return;
    // The id is stored before the box opens because AcceptButton reads it from GameData once the
    // player has confirmed.
    GameData::self->SetSelectedShopItemID(m_iRowID, type);
    const GameData::ShopItemData* item = GameData::self->GetShopItemData(m_iRowID, type);
    if (item == nullptr)
        return;
    ShopUIImp* page = ShopPage(true);
    const int diamonds = PlayerData::self != nullptr ? PlayerData::self->GetDisplayDiamondNumber() : 0;
    if (diamonds < int(item->wValue)) {
        // Confirming this box runs ShopUIImp::OnClickMessageBox, which takes the player to the
        // diamond tab.
        MessageBoxUI::ShowMessageBoxItemLack(page, args.sender, 0, page, &ShopUIImp::OnClickMessageBox);
        return;
    }
    // The confirmation names the same amount that the row shows, bonus included; the request
    // itself carries only the item id.
    const uint32_t count = type == ShopUIImp::TYPE_COIN ? ShopUIImp::BonusCount(item->dwPrice, m_iBonusPercent)
                                                        : item->dwPrice;
    MessageBoxUI::ShowMessageBoxBuyConfirm(page, args.sender, int(item->wValue), int(count), type, this,
                                           &ShopItemVisual::MessageBoxCall);
}

void ShopItemVisual::MessageBoxCall(void* userData, int result, void*)
{
    if (userData != nullptr && result == MessageBoxUI::RESULT_CONFIRM)
        static_cast<ShopItemVisual*>(userData)->AcceptButton();
}

// Looks the page up without creating it, so a confirmation that arrives after the shop has closed
// buys nothing.
void ShopItemVisual::AcceptButton()
{
    ShopUIImp* page = ShopPage(false);
    if (page != nullptr && GameData::self != nullptr)
        page->BuyItem(GameData::self->GetSelectedShopItemID());
}

// ---- ShopUIImp ----

NPGUIWindow* ShopUIImp::CreateInstance()
{
    return PanelCenter::LoadPage(PT_SHOP, &ShopUIImp::Create);
}

NPOwned<NPGUIWindow> ShopUIImp::Create()
{
    return NPOwned<NPGUIWindow>(new ShopUIImp());
}

ShopUIImp::ShopUIImp() = default;

// A buy request still in flight is left to its slots: they reach only the
// player data and a shop page found by type and request id, never this one.
ShopUIImp::~ShopUIImp()
{
    // Open boxes may hold this page or one of its rows as callback data, so they are closed before
    // either goes away.
    MessageBoxUI::CloseBoxesIn(this);
    m_pComponent = nullptr;
}

std::string ShopUIImp::CoinText(int coins)
{
    return BalanceText(coins, COIN_DISPLAY_LIMIT);
}

std::string ShopUIImp::DiamondText(int diamonds)
{
    return BalanceText(diamonds, DIAMOND_DISPLAY_LIMIT);
}

// Adds the percentage, rounded down: 55 at 10 percent gives 55 + 550 / 100 = 60. A percentage of
// zero or less leaves the count unchanged. The product is taken in 32 bits, so at 100 percent the
// count must not exceed 42,949,672.
uint32_t ShopUIImp::BonusCount(uint32_t count, int8_t percent)
{
    if (percent <= 0)
        return count;
    return count + (count * uint32_t(percent)) / 100u;
}

// The list names do not follow their contents: the one named after hearts holds the diamond
// products, and the heart items are in m_pPrice1_ListBoxCol. Go through this method rather than
// picking a list by its name.
NPGUIListBoxCol* ShopUIImp::ListOf(int16_t itemType) const
{
    switch (itemType) {
    case TYPE_DIAMOND: return m_pHeart_ListBoxCol;
    case TYPE_COIN: return m_pPrice2_ListBoxCol1;
    case TYPE_HEART: return m_pPrice1_ListBoxCol;
    default: return nullptr;
    }
}

void ShopUIImp::OnLoadChildren(NPGUIEventArgs& args)
{
    ShopUIDesign::OnLoadChildren(args);
    if (m_pUIActive_Panel != nullptr)
        m_pBackground = std::make_unique<UIBackgroundAnime>(m_pUIActive_Panel, true);
    for (int16_t type : {TYPE_DIAMOND, TYPE_COIN, TYPE_HEART})
        if (NPGUIListBoxCol* list = ListOf(type)) {
            // Each list starts empty and gets its factory before any row is added, since
            // OnEventListBoxItemShow fills only rows that are ShopItemVisual.
            list->DelItemAll();
            list->SetItemFactory(&ShopItemVisual::CreateItem);
        }
    m_RabbitBear.Init(RecChildByName("Animal_Panel"));
}

// Resets the page for a fresh opening on the given tab. The bonus is cleared and read again before
// ChangeToShopUI, because showing the tab starts the loading and the rows copy the bonus when they
// are drawn.
void ShopUIImp::InitShopUI(int16_t itemType)
{
    RefreshPInfoPanel();
    ShopShow(m_pLoading_Panel, false);
    ShopShow(m_ploading_Picture, false);
    ShopShow(m_pBuying_Label, false);
    m_bRebuild = false;
    m_iListScroll = 0;
    m_iBonusPercent = 0;
    SetPriceOff();
    ChangeToShopUI(itemType);
    SetGiftVisible(RateManager::self != nullptr && RateManager::self->IsShopRateEnable());
    if (m_pPanel != nullptr && NPGUIDesktop::sInstance != nullptr) {
        // The panel is hidden now and its show animation is posted as a message, so it appears
        // when the desktop handles that message and not within this call.
        m_pPanel->SetVisible(false);
        NPGUIDesktop::sInstance->PostGUIMsg(NPGUIMsg(m_pPanel, NPGUIMsg::kShowAnim));
    }
    // Closing the page disables this button, so it has to be enabled again for the next opening.
    if (m_pCancel_Button != nullptr)
        m_pCancel_Button->SetEnable(true);
    m_RabbitBear.SetShow(true);
    m_bExitPending = false;
}

void ShopUIImp::ChangeToShopUI(int16_t itemType)
{
    NPGUITabPage* tab = itemType == TYPE_DIAMOND ? m_pPrice_TabPage3
                        : itemType == TYPE_COIN  ? m_pPrice_TabPage2
                        : itemType == TYPE_HEART ? m_pPrice_TabPage1
                                                 : nullptr;
    if (itemType != TYPE_DIAMOND && itemType != TYPE_COIN && itemType != TYPE_HEART) {
        Debug::Assert(false, "ShopUIImp::ShowShopItem itemType invalid");
        return;
    }
    if (tab == nullptr)
        return;
    // Hidden first, so that its show event (which loads the list) runs
    // even when the tab is already the shown one.
    tab->Hide(false);
    tab->Show(false);
}

void ShopUIImp::SetGiftVisible(bool visible)
{
    ShopShow(m_pGift_Button, visible);
    ShopShow(m_pGift_Picture, visible);
}

// Turns a tab becoming visible into a load of its list. The item id is reset to -1 and the type
// stored before the load starts, because SetShopData later reads the type to choose the list. The
// scroll position goes back to the top.
void ShopUIImp::OnEventShow(NPGUIEventArgs& args)
{
    ShopUIDesign::OnEventShow(args);
    if (args.sender == nullptr || GameData::self == nullptr)
        return;
    if (args.sender == m_pPrice_TabPage2 || args.sender == m_pPrice_TabPage1) {
        GameData::self->SetSelectedShopItemID(-1, args.sender == m_pPrice_TabPage2 ? TYPE_COIN : TYPE_HEART);
        m_iListScroll = 0;
        ShowShopItem();
    } else if (args.sender == m_pPrice_TabPage3) {
        GameData::self->SetSelectedShopItemID(-1, TYPE_DIAMOND);
        m_iListScroll = 0;
        ShowDiamondItem();
    }
}

void ShopUIImp::ShowLoading(bool loading)
{
    ShopShow(m_pLoading_Panel, loading);
    ShopShow(m_ploading_Picture, loading);
    ShopShow(m_pBuying_Label, false);
}

void ShopUIImp::ShowShopItem()
{
    // Raised before the wait begins, so that a callback run at once would still be the last to set
    // the loading state.
    ShowLoading(true);
    if (GameData::self != nullptr)
        GameData::self->WaitUntilSyncShopItemDataFinish(&ShopUIImp::DoAfterSyncShopItemList, this);
}

void ShopUIImp::ShowDiamondItem()
{
    ShowLoading(true);
    // Without the product store no callback would ever come, so the loading picture is taken down
    // here instead.
    if (IAPProductData::self != nullptr)
        IAPProductData::self->WaitUntilSyncIAPItemDataFinish(&ShopUIImp::DoAfterSyncIAPItemList, this);
    else
        ShowLoading(false);
}

// The stores call back with the page they were given, which may have gone
// since: the page is looked up again and the context is not used.
void ShopUIImp::DoAfterSyncShopItemList(void*)
{
    ShopUIImp* page = ShopPage(false);
    if (page == nullptr)
        return;
    page->ShowLoading(false);
    // A failed load is told with a box and leaves the list as it was. The callback for diamonds
    // below shows no box in that case.
    if (GameData::self != nullptr && GameData::self->IsSyncServerShopItemDataFinish()) {
        page->SetShopData();
        return;
    }
    page->ShowFailedBox();
}

void ShopUIImp::DoAfterSyncIAPItemList(void*)
{
    ShopUIImp* page = ShopPage(false);
    if (page == nullptr)
        return;
    page->ShowLoading(false);
    if (IAPProductData::self != nullptr && IAPProductData::self->IsSynced())
        page->SetShopData();
}

// Rebuilds the selected type's list from data that is already loaded. m_RowIDs runs parallel to
// the list, position for position, and is what turns a row index back into an item id or product
// index, so both are cleared together.
void ShopUIImp::SetShopData()
{
    ShopShow(m_pUnavailable_Label, false);
    const int16_t type = ShopSelectedType();
    if (type != TYPE_DIAMOND && type != TYPE_COIN && type != TYPE_HEART) {
        Debug::Assert(false, "ShopUIImp::SetShopData itemType invalid");
        return;
    }
    NPGUIListBoxCol* list = ListOf(type);
    if (list == nullptr)
        return;
    list->SetVScrollValue(m_iListScroll);
    list->DelItemAll();
    m_RowIDs.clear();
    if (type == TYPE_DIAMOND) {
        const size_t n = IAPProductData::self != nullptr ? IAPProductData::self->GetProductNum() : 0;
        if (n >= 1) {
            // The ids are in place before the rows are added, since the row show event ignores any
            // index beyond the end of m_RowIDs. The loop for the other types keeps the same order,
            // row by row.
            for (size_t i = 0; i < n; ++i)
                m_RowIDs.push_back(int16_t(i));
            list->AddItem(0, uint32_t(n));
        }
        return;
    }
    if (GameData::self == nullptr)
        return;
    // The map keeps the ids in ascending order.
    for (const auto& entry : GameData::self->GetAllShopItemData(type)) {
        m_RowIDs.push_back(entry.first);
        list->AddItem(uint32_t(m_RowIDs.size() - 1));
    }
}

// Gives a row its identity as it comes into view: param1 is the row's position, translated by
// m_RowIDs. With ids 3, 7 and 9 loaded, position 1 becomes item 7. Flush comes last because it
// reads both values set here.
void ShopUIImp::OnEventListBoxItemShow(NPGUIEventArgs& args)
{
    ShopUIDesign::OnEventListBoxItemShow(args);
    auto* row = dynamic_cast<ShopItemVisual*>(args.other);
    if (row == nullptr || args.param1 >= m_RowIDs.size())
        return;
    row->m_iRowID = m_RowIDs[args.param1];
    row->m_iBonusPercent = m_iBonusPercent;
    row->Flush();
}

// Takes the coin bonus from the active shop activity, or 0 without one. It runs on every Update,
// so a rebuild is requested only when the percentage has really changed.
void ShopUIImp::SetPriceOff()
{
    const ActivityData* activity =
        ActivityListData::self != nullptr ? ActivityListData::self->GetActiveActivityData(SHOP_ACTIVITY_TYPE) : nullptr;
    const int8_t percent = activity != nullptr ? int8_t(activity->special) : int8_t(0);
    if (percent != m_iBonusPercent) {
        m_iBonusPercent = percent;
        m_bRebuild = true;
    }
}

void ShopUIImp::RefreshPInfoPanel()
{
    if (PlayerData::self == nullptr)
        return;
    ShopText(m_pPInfoCoinNum_Label, CoinText(PlayerData::self->GetDisplayItemCoinNumber()));
    ShopText(m_pLabDiamond, DiamondText(PlayerData::self->GetDisplayDiamondNumber()));
}

void ShopUIImp::Update(float dt)
{
    ShopUIDesign::Update(dt);
    SetPriceOff();
    if (m_pBackground)
        m_pBackground->Update(dt);
    // Only the coin list shows the bonus. On another tab the request stays set and is carried out
    // once the coin type is selected.
    if (m_bRebuild && ShopSelectedType() == TYPE_COIN) {
        SetShopData();
        m_bRebuild = false;
    }
    RefreshPInfoPanel();
}

// Sends the purchase of one coin or heart item. A request still pending makes it return at once,
// so a second confirmation cannot send another while the first is unanswered; HideBuying opens the
// way again.
void ShopUIImp::BuyItem(int16_t itemID)
{
    if (m_uPendingRequest != 0)
        return;
    if (PanelCenter::self != nullptr)
        if (NPGUIWindow* waiting = PanelCenter::self->GetPanel(PT_WAITING, true)) {
            waiting->BringToFront();
            waiting->Show(false);
        }
    ShopShow(m_pLoading_Panel, true);
    ShopShow(m_ploading_Picture, false);
    ShopShow(m_pBuying_Label, true);

    CSProto::DiamondToGoldReq request{};
    request.construct();
    // The first id names the heart item, the second the coin item.
    if (ShopSelectedType() == TYPE_COIN) {
        request.wItemID = NO_ITEM;
        request.wValue = uint16_t(itemID);
    } else {
        request.wItemID = uint16_t(itemID);
        request.wValue = NO_ITEM;
    }
    GameSocketService* service = GameSocketService::GetInstance();
    if (service == nullptr) {
        // The waiting page and the buying label are already up, so the failure path is used to
        // take them down and tell the player.
        ResponsePrivilegeBuyFailure(0, 0);
        return;
    }
    // The returned id is kept to match the reply: the slots compare it with the sequence id they
    // are given.
    m_uPendingRequest = service->SendCrsMsg(CMD_DIAMOND_TO_GOLD, reinterpret_cast<unsigned char*>(&request),
                                            int(sizeof(request)), std::make_unique<ShopBuyReplySlot>(),
                                            std::make_unique<ShopBuyFailureSlot>());
}

// Common end of a purchase, whatever its outcome. Clearing the pending id is what lets BuyItem
// accept the next one.
void ShopUIImp::HideBuying()
{
    m_uPendingRequest = 0;
    ShopHideWaiting();
    ShopShow(m_pLoading_Panel, false);
    ShopShow(m_ploading_Picture, false);
    ShopShow(m_pBuying_Label, false);
}

// By now the reply slot has already applied a successful purchase to the player data, so this only
// refreshes the labels and shows a box. A non-zero result means the server refused, and the
// balances stay as they were.
void ShopUIImp::ResponsePrivilegeBuySuccess(const CSProto::DiamondToGoldRes& reply, unsigned int)
{
    HideBuying();
    if (reply.nResult != 0) {
        ShowErrorCode(reply.nResult);
        return;
    }
    RefreshPInfoPanel();
    MessageBoxUI::ShowMessageBox(this, nullptr, GetTranslation(TEXT_BOUGHT_TITLE), GetTranslation(TEXT_BOUGHT),
                                 nullptr, nullptr, -1.0f, false, kShopOneButton, nullptr, nullptr, false);
}

void ShopUIImp::ResponsePrivilegeBuyFailure(int, unsigned int)
{
    HideBuying();
    ShowFailedBox();
}

void ShopUIImp::ShowFailedBox()
{
    MessageBoxUI::ShowMessageBox(this, nullptr, GetTranslation(TEXT_FAILED_TITLE), GetTranslation(TEXT_FAILED),
                                 nullptr, nullptr, FAILED_BOX_SECONDS, true, kShopOneButton, nullptr, nullptr, false);
}

// The code is not looked at: each refusal shows the same text.
void ShopUIImp::ShowErrorCode(uint16_t)
{
    MessageBoxUI::ShowMessageBox(this, nullptr, GetTranslation(TEXT_REFUSED_TITLE), GetTranslation(TEXT_REFUSED),
                                 nullptr, nullptr, -1.0f, false, kShopOneButton, nullptr, nullptr, false);
}

void ShopUIImp::OnClickMessageBox(void* userData, int result, void*)
{
    if (userData != nullptr && result == MessageBoxUI::RESULT_CONFIRM)
        static_cast<ShopUIImp*>(userData)->ChangeToShopUI(TYPE_DIAMOND);
}

void ShopUIImp::OnEventButtonClick(NPGUIEventArgs& args)
{
    ShopUIDesign::OnEventButtonClick(args);
    NPGUIControl* sender = args.sender;
    if (sender == nullptr)
        return;
    if (sender == m_pPInfoCoin_Button) {
        ChangeToShopUI(TYPE_COIN);
    } else if (sender == m_pPInfoDiamond_Button) {
        ChangeToShopUI(TYPE_DIAMOND);
    } else if (sender == m_pCancel_Button) {
        // Disabled so that the closing sequence is not started twice. The page does not exit here
        // but in OnEventAnimStop, once the animations have ended.
        if (m_pCancel_Button->m_bEnable)
            m_pCancel_Button->SetEnable(false);
        // The body's hide animation (key frames, not a fire animation):
        // its end, event 336, is what closes the page.
        if (m_pPanel != nullptr)
            m_pPanel->SetHideAnimPlay();
        m_RabbitBear.SetShow(false);
        m_bExitPending = false;
    } else if (sender == m_pGift_Button) {
        if (RateManager::self != nullptr)
            RateManager::self->PopRateWnd(RATE_WND_TWO_BUTTONS);
    }
}

// Remembers how far the current list is scrolled, so that a rebuild after a bonus change can
// return to that position. Events from the other lists are ignored, as they would overwrite it.
void ShopUIImp::OnEventVScrollChanged(NPGUIEventArgs& args)
{
    ShopUIDesign::OnEventVScrollChanged(args);
    NPGUIListBoxCol* list = ListOf(ShopSelectedType());
    if (list != nullptr && args.sender == list)
        m_iListScroll = int32_t(list->GetVScrollValue());
}

// Closes the page once both the panel's hide animation and m_RabbitBear are done, in either order.
// If the panel ends first, m_bExitPending is set and the later stop event exits; if m_RabbitBear
// has finished already, the panel's own event exits directly.
void ShopUIImp::OnEventAnimStop(NPGUIEventArgs& args)
{
    if (m_RabbitBear.OnEventAnimStop(args) && m_bExitPending) {
        m_bExitPending = false;
        if (m_pComponent != nullptr)
            m_pComponent->Exit();
        return;
    }
    if (m_pBackground)
        m_pBackground->OnEventAnimStop(args);
    // Only the end of the panel's hide animation counts; its show animation ends here too and must
    // not close the page.
    if (args.sender == nullptr || args.sender != m_pPanel || args.fireEvent != NPGUIEvent::Hide)
        return;
    if (m_RabbitBear.IsFinish()) {
        if (m_pComponent != nullptr)
            m_pComponent->Exit();
    } else {
        m_bExitPending = true;
    }
}

} // namespace Lumora
