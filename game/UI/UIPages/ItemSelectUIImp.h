#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "HeartPayEffect.h"
#include "ItemData.h"
#include "ItemSelectUIDesign.h"
#include "ItemVisual.h"
#include "RabbitBearBG.h"

namespace Vezaz {
class Entity;
}

namespace Lumora {

class PlayerInfoPanelUITemplate;
class RollingInfoPanelUITemplate;
class UIBackgroundAnime;

// The item selection page (type 9), before every game: five item slots of
// the chosen mode of which the player picks at most three, the pick priced
// in coins and diamonds with the repeat and activity discounts, last game's
// pick restored, and a scrolling list explaining the items. Start spends a
// heart and the coins, flies the heart to the button and enters the game;
// Back leaves through the page's hide animation.
class ItemSelectUIImp : public ItemSelectUIDesign
{
    NP_DECLARE_RTTI
public:
    using ConfirmCallback = void (*)(void* data);

    // Text ids.
    static constexpr int TEXT_PRICE_OFF = 69;
    static constexpr int TEXT_SLOT_FIRST = 108; // + slot
    static constexpr int TEXT_COMBO = 111;      // a format of the combo item's value
    static constexpr int TEXT_MAGNET = 113;     // endless mode's second slot
    static constexpr int TEXT_DEFAULT_LOCKED = 137;
    static constexpr int TEXT_DEFAULT_OPEN = 138;
    static constexpr int TEXT_FULL_TITLE = 139;
    static constexpr int TEXT_FULL = 140;
    // Sound effects.
    static constexpr int SOUND_SELECT = 53;
    static constexpr int SOUND_DESELECT = 54;
    // Most items one game takes.
    static constexpr int MAX_SELECTED = 3;
    // The repeat discount: the same paid pick as last game costs 8/10.
    static constexpr int REPEAT_NUMERATOR = 8;
    static constexpr int REPEAT_DENOMINATOR = 10;
    // The price-off badge holds this many bytes of text.
    static constexpr size_t PRICE_OFF_BYTES = 15;
    // Diamond prices are fixed: 10 for item 0, 20 for item 1 ...
    static constexpr int DIAMOND_PRICE_STEP = 10;
    static constexpr int COMBO_ITEM = 3;
    static constexpr int MAGNET_ITEM = 5;
    static constexpr int MAGNET_SLOT = 1;

    static NPGUIWindow* CreateInstance();
    static NPOwned<NPGUIWindow> Create();

    ItemSelectUIImp();
    ~ItemSelectUIImp() override;

    void InitItemSelectUI();
    void SetItemIntroData(std::vector<ItemSelectUI::ItemIntroData>* entries);
    void SetItemSelectOKFunc(ConfirmCallback callback, void* data);
    void ShowUnlock(int item);
    void UpdatePlayerInfoUI();
    void SetComponent(ItemSelectUI* component);
    Vezaz::Entity* GetEntity() const;
    void GotoBack();

    void OnLoadChildren(NPGUIEventArgs& args) override;
    void Update(float dt) override;
    void OnEventButtonClick(NPGUIEventArgs& args) override;
    void OnEventAnimStop(NPGUIEventArgs& args) override;
    void OnEventListBoxItemShow(NPGUIEventArgs& args) override;
    void OnEventMouseDrag(NPGUIEventArgs&) override {}
    void OnEventMouseRise(NPGUIEventArgs&) override {}

    // Selecting (or, when selected, deselecting) the slot as its button
    // does; fromUnlock leaves a selected slot selected.
    void ShowItemAfterClick(int slot, bool fromUnlock);

    int GetSelectedCount() const { return m_iSelectedCount; }
    int GetCoinTotal() const { return m_iCoinTotal; }
    int GetDiamondTotal() const { return m_iDiamondTotal; }
    int GetPayAmount() const { return m_iPayAmount; }
    int GetSavedAmount() const { return m_iSavedAmount; }
    int GetPriceFactor() const { return m_uPriceFactor; }
    int GetDescribedSlot() const { return m_iDescribedSlot; }
    const ItemInfo& GetPageItem(int slot) const { return m_PageItems[size_t(slot)]; }
    // The catalogue index shown by the slot in the current mode.
    static int SlotItem(int slot);
    // The slot that shows the catalogue item in the current mode.
    static int ItemSlot(int item);
    PlayerInfoPanelUITemplate* GetPlayerInfoPanel() const { return m_pPlayerInfo.get(); }
    HeartPayEffect& GetHeartPayEffect() { return m_HeartPayEffect; }

private:
    void Reset();
    void SetItemPriceOff();
    void InitModeItems();
    void InitItemsData();
    void LockJudge();
    void DealLastTimeSelect();
    void InitItemDesc();
    void UpdateItemDesc(int slot);
    void UpdatePriceInfo();
    void UpdatePriceDemonstration(bool show);
    void SetLineStateAndLength(bool show, int value);
    bool CheckSelectSame() const;
    void WriteTotals();
    void SetButtonsEnable(bool enable);
    void DealSelectedItems(bool enterGame);
    void OnStart();
    void OnCancel();
    void OnItemDesc();
    void OnCloseInformation();
    void DoBeforeEnterGame();
    void EnterGameAfterUseCoin();
    void ShowAfterUnlockAnim(int slot);
    bool IsIntroOpen() const;
    int PlayerLevel() const;

    ItemSelectUI* m_pComponent = nullptr; // not owned
    bool m_bClosing = false;
    uint8_t m_uPriceFactor = 0; // tenths; 0 without an activity
    int m_iPayAmount = 0;
    int m_iSavedAmount = 0;
    int m_iSelectedCount = 0;
    int m_iCoinTotal = 0;
    int m_iDiamondTotal = 0;
    std::vector<ItemInfo> m_PageItems; // slot order
    int m_iDescribedSlot = -1;
    int m_iRowHeight = 0;
    int m_iListHeight = 0;
    ConfirmCallback m_pConfirm = nullptr;
    void* m_pConfirmData = nullptr;
    std::unique_ptr<PlayerInfoPanelUITemplate> m_pPlayerInfo;
    std::unique_ptr<RollingInfoPanelUITemplate> m_pRollingInfo;
    std::unique_ptr<UIBackgroundAnime> m_pBackground;
    HeartPayEffect m_HeartPayEffect;
    RabbitBearBG m_RabbitBear;

    // The introduction list: the list box and one logic per entry.
    struct ItemIntroInfo
    {
        NPGUIListBoxCol* listBox = nullptr; // not owned
        std::vector<ItemLogic> items;
    } m_IntroInfo;
};

} // namespace Lumora
