#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "NPGUIListBoxAdvItem.h"
#include "RabbitBearBG.h"
#include "ShopUIDesign.h"

class NPGUIPictureCondition;

namespace CSProto {
struct DiamondToGoldRes;
}

namespace Lumora {

class ShopUI;
class UIBackgroundAnime;

// A row of one of the shop's three lists: a store product (diamonds, paid
// through the platform store) or a coin or heart item paid in diamonds.
// The row keeps only its id; everything it shows comes from the stores.
class ShopItemVisual : public NPGUIListBoxAdvItem
{
    NP_DECLARE_RTTI
public:
    static NPOwned<NPGUIListBoxAdvItem> CreateItem();

    void OnLoadChildren(NPGUIEventArgs& args) override;
    void OnEventButtonClick(NPGUIEventArgs& args) override;
    // Fills the row from its id and bonus percent, for the selected type.
    void Flush();
    // The confirmation box's answer: 0 (confirm) buys.
    static void MessageBoxCall(void* userData, int result, void* owner);
    void AcceptButton();

    int8_t m_iBonusPercent = 0;
    int16_t m_iRowID = -1;
    NPGUIButton* m_pBuy2_Button = nullptr;
    NPGUIButton* m_pBuy_Button = nullptr;
    NPGUIControl* m_pPrice_Panel = nullptr;
    NPGUIPictureCondition* m_pItem_PictureCondition = nullptr;
    NPGUIPictureCondition* m_pPrice_PictureCondition = nullptr;
    NPGUILabel* m_pPrice_Label = nullptr;
    NPGUILabel* m_pPrice1_Label = nullptr;
    NPGUILabel* m_pItemCount_Label = nullptr;
    NPGUIControl* m_pPriceBenifit_Panel = nullptr;
    NPGUILabel* m_pPriceBefore_Label = nullptr;
    NPGUILabel* m_pPriceAfter_Label = nullptr;
};

// The shop (page type 8): diamonds from the platform store, coins and
// hearts bought with diamonds from the game server (request 160), one tab
// each, with the coin bonus of the running shop activity.
class ShopUIImp : public ShopUIDesign
{
    NP_DECLARE_RTTI
public:
    // Item types (tabs).
    static constexpr int16_t TYPE_DIAMOND = 0;
    static constexpr int16_t TYPE_COIN = 1;
    static constexpr int16_t TYPE_HEART = 2;
    static constexpr unsigned int CMD_DIAMOND_TO_GOLD = 160;
    // The id a buy request carries for the kind it does not buy.
    static constexpr uint16_t NO_ITEM = 0xFFFF;
    // The shop activity's type in the activity list.
    static constexpr uint8_t SHOP_ACTIVITY_TYPE = 3;
    // Balances from these values on show as "9999999+" and "99999+".
    static constexpr int COIN_DISPLAY_LIMIT = 10000000;
    static constexpr int DIAMOND_DISPLAY_LIMIT = 100000;
    // Display texts.
    static constexpr unsigned long TEXT_BOUGHT_TITLE = 18;
    static constexpr unsigned long TEXT_BOUGHT = 19;
    static constexpr unsigned long TEXT_FAILED_TITLE = 174;
    static constexpr unsigned long TEXT_FAILED = 175;
    static constexpr unsigned long TEXT_REFUSED_TITLE = 202;
    static constexpr unsigned long TEXT_REFUSED = 207;
    // The failure box closes itself after this many seconds.
    static constexpr float FAILED_BOX_SECONDS = 2.0f;

    static NPGUIWindow* CreateInstance();
    static NPOwned<NPGUIWindow> Create();
    ShopUIImp();
    ~ShopUIImp() override;

    void OnLoadChildren(NPGUIEventArgs& args) override;
    void Update(float dt) override;
    void OnEventShow(NPGUIEventArgs& args) override;
    void OnEventAnimStop(NPGUIEventArgs& args) override;
    void OnEventButtonClick(NPGUIEventArgs& args) override;
    void OnEventVScrollChanged(NPGUIEventArgs& args) override;
    void OnEventListBoxItemShow(NPGUIEventArgs& args) override;

    void SetComponent(ShopUI* component) { m_pComponent = component; }
    void InitShopUI(int16_t itemType);
    void ChangeToShopUI(int16_t itemType);
    void SetGiftVisible(bool visible);
    void BuyItem(int16_t itemID);
    void SetShopData();
    // The lack box's answer: confirming leads to the diamond tab.
    static void OnClickMessageBox(void* userData, int result, void* owner);

    // What the labels show for a balance.
    static std::string CoinText(int coins);
    static std::string DiamondText(int diamonds);
    // A coin item's count with the bonus, as shown and as bought.
    static uint32_t BonusCount(uint32_t count, int8_t percent);

    int8_t GetBonusPercent() const { return m_iBonusPercent; }
    unsigned int GetPendingRequest() const { return m_uPendingRequest; }
    const std::vector<int16_t>& GetRowIDs() const { return m_RowIDs; }
    NPGUIListBoxCol* ListOf(int16_t itemType) const;

    // The buy reply after the player data took it, for the page that sent
    // the request; the failure likewise.
    void ResponsePrivilegeBuySuccess(const CSProto::DiamondToGoldRes& reply, unsigned int sequenceId);
    void ResponsePrivilegeBuyFailure(int code, unsigned int sequenceId);

private:
    static void DoAfterSyncShopItemList(void* context);
    static void DoAfterSyncIAPItemList(void* context);
    void ShowShopItem();
    void ShowDiamondItem();
    void ShowLoading(bool loading);
    void HideBuying();
    void SetPriceOff();
    void RefreshPInfoPanel();
    void ShowErrorCode(uint16_t code);
    void ShowFailedBox();

    ShopUI* m_pComponent = nullptr; // not owned
    std::unique_ptr<UIBackgroundAnime> m_pBackground;
    std::vector<int16_t> m_RowIDs;
    RabbitBearBG m_RabbitBear;
    bool m_bRebuild = false;
    bool m_bExitPending = false;
    int8_t m_iBonusPercent = 0;
    unsigned int m_uPendingRequest = 0;
    int32_t m_iListScroll = 0;
};

} // namespace Lumora
