#pragma once

#include <string>

class NPGUIButton;
class NPGUIControl;
class NPGUILabel;
class NPGUILabelCondition;
class NPGUIPanel;
class NPGUIPicture;
class NPGUIPictureCondition;

// One of the five item slots of the item selection page: its selected and
// locked state and its controls, found under the page by name with the
// slot number (index + 1). A missing control is null and left alone.
class ItemSelectControl
{
public:
    // Money types a slot prices in: coins or diamonds.
    static constexpr int MONEY_COIN = 0;
    static constexpr int MONEY_DIAMOND = 1;

    void InitControl(NPGUIControl* page, int index);
    // Deselects the slot and shows the item: its unlock level, name and
    // picture, and the price for money type 0 or 1.
    void InitItemsData(int itemType, int unlockLevel, int moneyType, int price);
    // Selecting a locked slot is ignored.
    void SetSelected(bool selected);
    bool IsSelected() const { return m_bSelected; }
    void SetLock(bool locked, bool showNew, bool free);
    bool IsLocked() const { return m_bLocked; }
    // The name as text (language 1) or as a picture (language 0).
    void SetItemName(int itemType);
    // The price-off badge with the text; hidden for a locked slot or no text.
    void SetPriceOff(const char* text);
    // Only an unlocked slot's button changes.
    void SetButtonsEnable(bool enable);
    // Plays the unlock shine from its start.
    void ShowUnlock();
    bool IsUnlockAnim(const NPGUIControl* control) const;
    void EndUnlockAnim();
    bool IsClick(const NPGUIControl* control) const;
    int GetIndex() const { return m_iIndex; }

    template <class V>
    void Members(V& v);

    NPGUIPanel* m_pItemn_Panel = nullptr;
    NPGUIPanel* m_pItemNormal_Panel = nullptr;
    NPGUILabel* m_pLv_Label = nullptr;
    NPGUIPanel* m_pItemSel_Panel = nullptr;
    NPGUIButton* m_pItem_Button = nullptr;
    NPGUILabel* m_pPrice_Label = nullptr;
    NPGUILabel* m_pPriceS_Label = nullptr;
    NPGUIPicture* m_pCheck_Picture = nullptr;
    NPGUIPictureCondition* m_pName_PictureCondition = nullptr;
    NPGUILabelCondition* m_pName_LabelCondition = nullptr;
    NPGUIPictureCondition* m_pNameS_PictureCondition = nullptr;
    NPGUILabelCondition* m_pNameS_LabelCondition = nullptr;
    NPGUIPicture* m_pNew_Picture = nullptr;
    NPGUIPicture* m_pLock_Picture = nullptr;
    NPGUIPicture* m_pLockBG_Picture = nullptr;
    NPGUIPicture* m_pActive_Picture = nullptr;
    NPGUIPanel* m_pPriceoff_Panel = nullptr;
    NPGUILabel* m_pPriceoff_Label = nullptr;
    NPGUILabel* m_pFree_Label = nullptr;
    NPGUIPicture* m_pCoin_Picture = nullptr;
    NPGUIPicture* m_pCoinS_Picture = nullptr;
    NPGUIPictureCondition* m_pItem_PictureCondition = nullptr;
    NPGUIPictureCondition* m_pItemS_PictureCondition = nullptr;

private:
    bool m_bSelected = false;
    bool m_bLocked = false;
    int m_iIndex = -1;
};

// The slot's controls as name formats; the binder puts the slot number in.
template <class V>
void ItemSelectControl::Members(V& v)
{
    v.Bind(m_pItemn_Panel, "Item%dn_Panel");
    v.Bind(m_pItemNormal_Panel, "Item%dNormal_Panel");
    v.Bind(m_pLv_Label, "Lv%d_Label");
    v.Bind(m_pItemSel_Panel, "Item%dSel_Panel");
    v.Bind(m_pItem_Button, "Item%d_Button");
    v.Bind(m_pPrice_Label, "Price%d_Label");
    v.Bind(m_pPriceS_Label, "PriceS%d_Label");
    v.Bind(m_pCheck_Picture, "Check%d_Picture");
    v.Bind(m_pName_PictureCondition, "Name%d_PictureCondition");
    v.Bind(m_pName_LabelCondition, "Name%d_LabelCondition");
    v.Bind(m_pNameS_PictureCondition, "NameS%d_PictureCondition");
    v.Bind(m_pNameS_LabelCondition, "NameS%d_LabelCondition");
    v.Bind(m_pNew_Picture, "New%d_Picture");
    v.Bind(m_pLock_Picture, "Lock%d_Picture");
    v.Bind(m_pLockBG_Picture, "LockBG%d_Picture");
    v.Bind(m_pActive_Picture, "Active%d_Picture");
    v.Bind(m_pPriceoff_Panel, "Priceoff%d_Panel");
    v.Bind(m_pPriceoff_Label, "Priceoff%d_Label");
    v.Bind(m_pFree_Label, "Free%d_Label");
    v.Bind(m_pCoin_Picture, "Coin%d_Picture");
    v.Bind(m_pCoinS_Picture, "CoinS%d_Picture");
    v.Bind(m_pItem_PictureCondition, "Item%d_PictureCondition");
    v.Bind(m_pItemS_PictureCondition, "ItemS%d_PictureCondition");
}
