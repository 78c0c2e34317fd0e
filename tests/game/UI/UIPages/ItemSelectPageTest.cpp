#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../BoundCount.h"
#include "AchieveManager.h"
#include "ActivityListData.h"
#include "GameHelper.h"
#include "ItemSelectUI.h"
#include "ItemSelectUIImp.h"
#include "ItemSelectControl.h"
#include "ItemVisual.h"
#include "StringHelper.h"
#include "TextFormat.h"
#include "MenuPageFixture.h"
#include "NPGUIButton.h"
#include "NPGUILabel.h"
#include "NPGUIListBoxCol.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "NPGUIPictureCondition.h"
#include "NPGUIWindow.h"
#include "PanelCenter.h"
#include "TutorialManager.h"
#include "TutorialUIImp.h"

namespace {

using Lumora::ItemData;
using Lumora::ItemSelectUIImp;

// Coin prices of the six catalogue items; every item opens at level 1 and
// the combo item (3) has the five values the table gives.
constexpr int kItemPrices[6] = {50, 60, 100, 70, 80, 90};

// The item selection page over the fake game server, for a level-10 player
// in quick mode (or endless), bound to an entity-less wrapper so that Start
// spends; the activity list answers with the price factor the test sets.
class ItemSelectPage : public MenuPageFixture
{
protected:
    void SetUp() override
    {
        MenuPageFixture::SetUp();
        Lumora::ActivityListData::Create();
        Lumora::TutorialManager::Create();
        CSProto::ItemConfigInfo config{};
        config.wCount = 6;
        for (int i = 0; i < 6; ++i) {
            config.astItem[i].wItemType = uint16_t(i);
            config.astItem[i].wUnlockLevel = 1;
            config.astItem[i].wGoldPrice = uint16_t(kItemPrices[i]);
        }
        std::snprintf(config.astItem[3].szEffectIndex, sizeof(config.astItem[3].szEffectIndex), "1,20,3,4,5");
        ItemData::self->DealItemConfig(config);
        Lumora::PlayerData::self->SetLogin(true);
        Lumora::PlayerData::self->SetLevel(10);
        Lumora::PlayerData::self->UpdateHeartNumFromReward(5);
        Lumora::PlayerData::self->UpdateCoinNumFromReward(1000);
        Lumora::GameData::self->SetGameMode(1);
        server.SetScript(Lumora::ActivityListData::CMD_GET_ACTIVITY_LIST,
                         [this](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
                             auto& res = reply.body->stGetActivityListRes;
                             res.wValue = 120;
                             res.bCount = factor != 0 ? 1 : 0;
                             CSProto::ActivityEntry& entry = res.astActivity[0];
                             entry.bType = 0;
                             entry.dwBeginDate = 19700101;
                             entry.dwEndDate = 29991231;
                             entry.wBeginTime = 0;
                             entry.wEndTime = 2359;
                             entry.stSpecial.bValue = factor;
                         });
    }
    void TearDown() override
    {
        BoxProbe::CloseAll();
        if (page != nullptr)
            page->SetComponent(nullptr);
        Lumora::TutorialManager::Destroy();
        Lumora::ActivityListData::Destroy();
        MenuPageFixture::TearDown();
    }
    // Asks the server for the activity list once, so that the factor holds.
    void LoadActivities()
    {
        const int before = RequestCount(Lumora::ActivityListData::CMD_GET_ACTIVITY_LIST);
        Lumora::ActivityListData::self->RequestGetActivityList();
        const size_t expected = factor != 0 ? 1 : 0;
        ASSERT_TRUE(Pump([&] {
            return RequestCount(Lumora::ActivityListData::CMD_GET_ACTIVITY_LIST) > before &&
                   Lumora::ActivityListData::self->GetActivities().size() == expected &&
                   Lumora::ActivityListData::self->IsInitialized();
        }));
    }
    // Opens the page as its wrapper does and lets its panel come in.
    ItemSelectUIImp* OpenPage(bool bound = true)
    {
        page = Open<ItemSelectUIImp>(Lumora::PT_ITEM_SELECT);
        if (page == nullptr)
            return nullptr;
        page->SetComponent(bound ? &wrapper : nullptr);
        page->InitItemSelectUI();
        intro.assign(5, Lumora::ItemSelectUI::ItemIntroData());
        for (int i = 0; i < 5; ++i)
            intro[size_t(i)].index = i;
        page->SetItemIntroData(&intro);
        NPGUIDesktop::sInstance->ProcGUIMsg();
        Frames(10);
        return page;
    }
    static void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            NPGUIDesktop::sInstance->Update(0.1f);
    }
    void TapSlot(int slot) { Tap(page->m_ItemControls[slot].m_pItem_Button); }
    std::vector<FakeGameServer::Request> Spends() const
    {
        std::vector<FakeGameServer::Request> found;
        std::vector<FakeGameServer::Request> requests = server.Requests();
        for (size_t i = requestBase; i < requests.size(); ++i)
            if (requests[i].head.wCmd == 130)
                found.push_back(requests[i]);
        return found;
    }

    Lumora::ItemSelectUI wrapper;
    ItemSelectUIImp* page = nullptr;
    std::vector<Lumora::ItemSelectUI::ItemIntroData> intro;
    uint8_t factor = 0;
};

TEST_P(ItemSelectPage, LayoutBindsEveryControl)
{
    ASSERT_NE(OpenPage(), nullptr);
    BoundCount count;
    page->Members(count);
    EXPECT_EQ(count.bound, 32);
    for (int slot = 0; slot < ItemSelectUIImp::SLOT_COUNT; ++slot) {
        SCOPED_TRACE(slot);
        BoundCount slotCount;
        page->m_ItemControls[slot].Members(slotCount);
        EXPECT_EQ(slotCount.bound, 23);
        EXPECT_EQ(page->m_ItemControls[slot].GetIndex(), slot);
    }
    // The introduction list has a row per entry and shows entry e's panel.
    ASSERT_NE(page->m_pItemdec_ListBoxCol, nullptr);
    EXPECT_EQ(page->m_pItemdec_ListBoxCol->GetItemCount(), 5u);
}

TEST_P(ItemSelectPage, EndlessSecondSlotShowsStoresAndRestoresItemFive)
{
    Lumora::GameData::self->SetGameMode(2);
    ASSERT_NE(OpenPage(false), nullptr);
    EXPECT_EQ(page->GetPageItem(1).type, 5u);
    ASSERT_NE(page->m_ItemControls[1].m_pItem_PictureCondition, nullptr);
    EXPECT_EQ(page->m_ItemControls[1].m_pItem_PictureCondition->GetIndex(), 5u);
    TapSlot(1);
    EXPECT_TRUE(page->m_ItemControls[1].IsSelected());
    EXPECT_EQ(PageLabelText(page->m_pItemDesc_Label), Lumora::GetTranslation(ItemSelectUIImp::TEXT_MAGNET));
    // Without a wrapper the spend is refused, but the pick is kept for the game.
    Tap(page->m_pStart_Button);
    EXPECT_EQ(ItemData::self->GetSelectedItemID(0), 5);
    EXPECT_EQ(Lumora::GameSave::self->GetInt(ItemData::ENDLESS_SAVE_KEY, 0), 1 << 5);
    BoxProbe::CloseAll();
    page->InitItemSelectUI();
    EXPECT_TRUE(page->m_ItemControls[1].IsSelected());
    EXPECT_EQ(page->GetSelectedCount(), 1);
    EXPECT_EQ(page->GetCoinTotal(), kItemPrices[5]);
}

TEST_P(ItemSelectPage, FourthPickShowsTheFullBoxAndChangesNothing)
{
    ASSERT_NE(OpenPage(), nullptr);
    for (int slot : {0, 1, 2})
        TapSlot(slot);
    ASSERT_EQ(page->GetSelectedCount(), 3);
    const int total = page->GetCoinTotal();
    EXPECT_EQ(total, 50 + 60 + 100);
    EXPECT_EQ(PageLabelText(page->m_pCostN_Label), "210");
    TapSlot(3);
    Lumora::MessageBoxUI* box = BoxProbe::Only();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(BoxProbe::Title(box), Lumora::GetTranslation(ItemSelectUIImp::TEXT_FULL_TITLE));
    EXPECT_EQ(BoxProbe::Text(box), Lumora::GetTranslation(ItemSelectUIImp::TEXT_FULL));
    EXPECT_EQ(page->GetSelectedCount(), 3);
    EXPECT_FALSE(page->m_ItemControls[3].IsSelected());
    EXPECT_EQ(page->GetCoinTotal(), total);
    BoxProbe::CloseAll();
    // Deselecting one makes room again.
    TapSlot(1);
    TapSlot(3);
    EXPECT_EQ(page->GetSelectedCount(), 3);
    EXPECT_TRUE(page->m_ItemControls[3].IsSelected());
    EXPECT_EQ(page->GetCoinTotal(), 50 + 100 + 70);
    EXPECT_TRUE(BoxProbe::Open().empty());
}

TEST_P(ItemSelectPage, LastGamesPickIsRestoredAndDiscounted)
{
    const struct
    {
        uint8_t factor;
        int pay;
        int saved;
    } cases[] = {
        {0, 120, 0}, // 150 at 8/10
        {8, 96, 24}, // and 80 % of that
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.factor));
        factor = c.factor;
        LoadActivities();
        ItemData::self->ClearSelectedItems();
        ItemData::self->SetSelectedItem(0);
        ItemData::self->SetSelectedItem(2);
        ItemData::self->SetItemSelectEnterGame(true);
        ASSERT_NE(OpenPage(), nullptr);
        EXPECT_EQ(page->GetPriceFactor(), c.factor);
        EXPECT_TRUE(page->m_ItemControls[0].IsSelected());
        EXPECT_TRUE(page->m_ItemControls[2].IsSelected());
        EXPECT_EQ(page->GetCoinTotal(), 150);
        EXPECT_EQ(page->GetPayAmount(), c.pay);
        EXPECT_EQ(page->GetSavedAmount(), c.saved);
        EXPECT_EQ(ItemData::self->GetActivityPriceCount(), c.saved);
        EXPECT_TRUE(ItemData::self->GetSameAsLastTime());
        EXPECT_EQ(PageLabelText(page->m_pCostAc_Label), std::to_string(c.pay));
        EXPECT_TRUE(PageVisible(page->m_pCostAc_Label));
        EXPECT_EQ(PageLabelText(page->m_pLines_Label), "____");
        EXPECT_TRUE(PageVisible(page->m_pLines_Label));
        // A running activity puts its badge on every open slot.
        EXPECT_EQ(PageVisible(page->m_ItemControls[4].m_pPriceoff_Panel), c.factor != 0);
    }
}

// An item the last game took from its free uses is not picked again when
// the page opens; the time after, it is.
TEST_P(ItemSelectPage, ItemTakenFromItsFreeUsesIsPickedAgainOnlyTheTimeAfter)
{
    CSProto::ItemInfoWire owned{};
    owned.shCount = 1;
    owned.astItem[0] = {2, 3};
    ItemData::self->DealItemRemaining(owned);
    ItemData::self->ClearSelectedItems();
    ItemData::self->SetSelectedItem(2);
    ItemData::self->SetItemSelectEnterGame(true);
    ASSERT_NE(OpenPage(), nullptr);
    EXPECT_FALSE(page->m_ItemControls[2].IsSelected());
    ASSERT_NE(OpenPage(), nullptr);
    EXPECT_TRUE(page->m_ItemControls[2].IsSelected());
}

TEST_P(ItemSelectPage, NothingPickedHidesTheDiscounts)
{
    ASSERT_NE(OpenPage(), nullptr);
    EXPECT_EQ(page->GetCoinTotal(), 0);
    EXPECT_EQ(PageLabelText(page->m_pCostN_Label), "0");
    EXPECT_FALSE(PageVisible(page->m_pCostAc_Label));
    EXPECT_FALSE(PageVisible(page->m_pLines_Label));
    EXPECT_FALSE(PageVisible(page->m_pDiamondDiscountN_Label));
    // Every item is open: the highest one carries the new badge alone.
    for (int slot = 0; slot < ItemSelectUIImp::SLOT_COUNT; ++slot)
        EXPECT_EQ(PageVisible(page->m_ItemControls[slot].m_pNew_Picture), slot == 4) << slot;
}

TEST_P(ItemSelectPage, ARefusedSpendNamesWhatIsLacking)
{
    const struct
    {
        int hearts;
        int coins;
        unsigned long picture; // the lack box's picture: 0 hearts, 1 coins
    } cases[] = {
        {0, 1000, 0},
        {3, 10, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hearts);
        Lumora::PlayerData::self->UpdateHeartNumFromReward(c.hearts);
        Lumora::PlayerData::self->UpdateCoinNumFromReward(c.coins);
        // No pick of a previous round is restored.
        ItemData::self->ClearSelectedItems();
        ItemData::self->SetItemSelectEnterGame(false);
        ASSERT_NE(OpenPage(), nullptr);
        TapSlot(0);
        Tap(page->m_pStart_Button);
        Lumora::MessageBoxUI* box = BoxProbe::Only();
        ASSERT_NE(box, nullptr);
        ASSERT_NE(box->m_pPicCondition31, nullptr);
        EXPECT_EQ(box->m_pPicCondition31->GetIndex(), c.picture);
        EXPECT_TRUE(page->m_pStart_Button->m_bEnable);
        EXPECT_TRUE(page->m_pbtnCancel->m_bEnable);
        EXPECT_TRUE(Spends().empty());
        BoxProbe::CloseAll();
    }
}

TEST_P(ItemSelectPage, APaidStartSpendsFliesTheHeartAndStartsWhenItLands)
{
    ASSERT_NE(OpenPage(), nullptr);
    TapSlot(2);
    Tap(page->m_pStart_Button);
    EXPECT_TRUE(BoxProbe::Open().empty());
    EXPECT_FALSE(page->m_pStart_Button->m_bEnable);
    EXPECT_TRUE(PageVisible(page->m_pPaying_Panel));
    EXPECT_TRUE(page->GetHeartPayEffect().IsAnimating());

    ASSERT_TRUE(Pump([&] { return !Spends().empty(); }));
    const std::vector<FakeGameServer::Request> spends = Spends();
    ASSERT_EQ(spends.size(), 1u);
    const CSProto::GoldCostOrder& order = spends[0].body->stGoldCostOrder;
    ASSERT_EQ(order.bCount, 2);
    // One heart of the quick mode's category, then the picked item's coins.
    EXPECT_EQ(order.astEvent[0].wCostType, Lumora::PlayerData::COST_HEARTS);
    EXPECT_EQ(order.astEvent[0].wValue, 1);
    EXPECT_EQ(order.astEvent[0].bValue1, 0);
    EXPECT_EQ(order.astEvent[1].wCostType, Lumora::PlayerData::COST_ITEM_COINS);
    EXPECT_EQ(order.astEvent[1].wValue, kItemPrices[2]);
    EXPECT_EQ(order.astEvent[1].dwTime, 2u);
    EXPECT_EQ(ItemData::self->GetSelectedItemID(0), 2);

    // The heart lands on the button and the coin picture shows there; the
    // end of the coin picture's own key-frame show (329) ends the flight.
    Frames(30);
    NPGUIControl* heart = page->RecChildByName("Heart_Picture");
    NPGUIControl* coin = page->RecChildByName("CoinPay_Picture");
    ASSERT_NE(heart, nullptr);
    ASSERT_NE(coin, nullptr);
    EXPECT_FALSE(heart->m_bVisible);
    EXPECT_TRUE(coin->m_bVisible);
    EXPECT_FALSE(page->GetHeartPayEffect().IsAnimating()) << "the coin picture's show never reported its end";
}

// Each row of the description list, opened at the described item's row,
// shows its own item's panel and no other, the first row too; in endless
// mode the second row shows the magnet's. The combo item's row says how
// much longer combos last: the catalogue's second value for it.
TEST_P(ItemSelectPage, DescriptionRowsShowTheirItemsPanel)
{
    for (int mode : {1, 2}) {
        Lumora::GameData::self->SetGameMode(mode);
        ASSERT_NE(OpenPage(), nullptr);
        NPGUIListBoxCol* list = page->m_pItemdec_ListBoxCol;
        ASSERT_NE(list, nullptr);
        for (int slot = 0; slot < ItemSelectUIImp::SLOT_COUNT; ++slot) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", slot " << slot);
            TapSlot(slot);
            ASSERT_EQ(page->GetDescribedSlot(), slot);
            Tap(page->m_pItemDesc_Button);
            Frames(3);
            auto* visual = dynamic_cast<Lumora::ItemVisual*>(list->GetItem(uint32_t(slot)));
            ASSERT_NE(visual, nullptr) << "the described item's row is drawn";
            const int shown = slot == 1 && mode == 2 ? 5 : slot;
            for (int panel = 0; panel < Lumora::ItemVisual::PANEL_COUNT; ++panel)
                EXPECT_EQ(PageVisible(visual->m_pItem_Panel[panel]), panel == shown) << "panel " << panel;
            if (slot == 3) {
                const std::string lasts = Lumora::GetTranslation("item_desc_combo");
                ASSERT_FALSE(lasts.empty()) << "the language table is loaded";
                EXPECT_EQ(PageLabelText(visual->m_pEasyCombo_Label), Lumora::FormatText(lasts, {20}, 256));
            }
            Tap(page->m_pbtnCancel); // closes the list
            TapSlot(slot);
        }
        // The other mode's page is a new one.
        page->SetComponent(nullptr);
        page = nullptr;
        Lumora::PanelCenter::self->DelPanel(Lumora::PT_ITEM_SELECT);
        NPGUIDesktop::sInstance->ProcGUIMsg();
    }
}

// The first paid endless game ends the endless tutorial's step and stores
// its bit on the server in the setting bit that the next login reads back.
TEST_P(ItemSelectPage, FirstPaidEndlessGameStoresTheTutorialBitWhereTheNextLoginReadsIt)
{
    using Lumora::TutorialManager;
    Lumora::GameData::self->SetGameMode(2);
    const int setting = TutorialManager::SettingBitOf(TutorialManager::TSB_EndlessToggle);
    Lumora::PlayerData::self->ModifyToggleSetting(setting, false);
    TutorialManager::self->SetTutorialBits();
    ASSERT_FALSE(TutorialManager::self->GetTutorialSingleBit(TutorialManager::TSB_EndlessToggle));
    TutorialManager::self->SetEndlessTutorialState(TutorialManager::TES_Started);
    ASSERT_NE(OpenPage(), nullptr);
    Tap(page->m_pStart_Button);
    EXPECT_EQ(TutorialManager::self->GetEndlessTutorialState(), TutorialManager::TES_Started + 1);
    EXPECT_TRUE(TutorialManager::self->GetTutorialSingleBit(TutorialManager::TSB_EndlessToggle));
    ASSERT_TRUE(Pump([&] { return !RequestsOf(134).empty(); }));
    const std::vector<FakeGameServer::Request> toggles = RequestsOf(134);
    ASSERT_EQ(toggles.size(), 1u);
    const CSProto::SetToggleBitReq& request = toggles[0].body->stSetToggleBitReq;
    EXPECT_EQ(request.bBit, setting);
    // The server keeps the bit as sent; the next login's record reads done.
    uint32_t word = Lumora::PlayerData::self->GetToggleSetting();
    word = request.bValue != 0 ? word | (1u << request.bBit) : word & ~(1u << request.bBit);
    Lumora::PlayerData::self->SetToggleSetting(word, true);
    TutorialManager::self->SetTutorialBits();
    EXPECT_TRUE(TutorialManager::self->GetTutorialSingleBit(TutorialManager::TSB_EndlessToggle));
}

// The description button opens the list of the items' descriptions at the
// described item's row, in place of the picks, the selection and the costs.
TEST_P(ItemSelectPage, DescriptionButtonOpensTheListInPlaceOfThePicks)
{
    ASSERT_NE(OpenPage(), nullptr);
    TapSlot(2);
    ASSERT_EQ(page->GetDescribedSlot(), 2);
    NPGUIListBoxCol* list = page->m_pItemdec_ListBoxCol;
    ASSERT_NE(list, nullptr);
    list->SetVisible(false);
    list->SetVScrollValue(0);
    Tap(page->m_pItemDesc_Button);
    EXPECT_TRUE(PageVisible(list));
    EXPECT_TRUE(PageVisible(page->m_pItemInfo_Picture));
    EXPECT_FALSE(PageVisible(page->m_pTitle_Pic));
    EXPECT_FALSE(PageVisible(page->m_pItemAll_Panel));
    EXPECT_FALSE(PageVisible(page->m_pSelectedN_Panel));
    EXPECT_FALSE(PageVisible(page->m_pItemDesc_Panel));
    EXPECT_FALSE(PageVisible(page->m_pCost_Panel));
    EXPECT_GT(list->GetVScrollValue(), 0) << "the described item's row, not the first";
}

// A newly unlocked item's tutorial step ends on its OK: item select plays
// that slot's unlock, and the unlock's end describes the item but picks
// nothing, so the next Start spends nothing the player did not choose.
TEST_P(ItemSelectPage, UnlockStepsOkPlaysTheUnlockThatDescribesTheNewItemAndPicksNothing)
{
    ASSERT_NE(OpenPage(), nullptr);
    Lumora::AchieveManager::Create();
    auto* tutorial = Open<Lumora::TutorialUIImp>(Lumora::PT_TUTORIAL);
    ASSERT_NE(tutorial, nullptr);
    // The first slot (a new player's first unlock) and one further on.
    for (int slot : {0, 2}) {
        SCOPED_TRACE(slot);
        Lumora::TutorialManager::self->SetTutorialClickCond(Lumora::TutorialManager::TCC_ItemUnlock);
        tutorial->TutorialInItemSelectUnlock(slot);
        tutorial->m_bAcceptHits = true; // as the manager leaves it while the step shows
        tutorial->BringToFront();
        ASSERT_FALSE(page->m_ItemControls[slot].IsSelected());
        Tap(tutorial->m_pClick_Button);
        for (int i = 0; i < 100 && page->GetDescribedSlot() != slot; ++i) {
            NPGUIDesktop::sInstance->ProcGUIMsg();
            NPGUIDesktop::sInstance->Update(0.1f);
        }
        EXPECT_EQ(page->GetDescribedSlot(), slot) << "the unlock's end describes the new item";
        EXPECT_FALSE(page->m_ItemControls[slot].IsSelected());
        EXPECT_EQ(page->GetSelectedCount(), 0);
        EXPECT_EQ(PageLabelText(page->m_pCostN_Label), "0");
        EXPECT_EQ(Lumora::TutorialManager::self->GetTutorialClickCond(), Lumora::TutorialManager::TCC_None);
    }
    Lumora::AchieveManager::Destroy();
}

// Whether the control is drawn: it and every panel above it are shown.
bool ItemSelectDrawn(const NPGUIControl* control)
{
    for (; control != nullptr; control = control->GetParent())
        if (!control->m_bVisible)
            return false;
    return true;
}

// The pictures of a slot that are drawn with the tick of a picked item.
int ItemSelectTicksDrawn(NPGUIControl& control, const NPGUIFrameRef& tick)
{
    int drawn = 0;
    if (dynamic_cast<NPGUIPicture*>(&control) != nullptr && control.GetBackFrame() == tick && ItemSelectDrawn(&control))
        ++drawn;
    for (size_t i = 0; i < control.GetChildCount(); ++i)
        drawn += ItemSelectTicksDrawn(*control.GetChild(i), tick);
    return drawn;
}

// The tick follows the pick: one tick on a picked slot, none once it is put
// back, on the slot with the new badge as on the others (a badge drawn as
// a tick looks like a pick that never went away).
TEST_P(ItemSelectPage, TheTickFollowsThePick)
{
    ASSERT_NE(OpenPage(), nullptr);
    const ItemSelectControl& first = page->m_ItemControls[0];
    ASSERT_NE(first.m_pCheck_Picture, nullptr);
    const NPGUIFrameRef tick = first.m_pCheck_Picture->GetBackFrame();
    for (const int slot : {4, 0}) {
        ItemSelectControl& control = page->m_ItemControls[slot];
        NPGUIControl* panel = page->RecChildByName("Item" + std::to_string(slot + 1) + "n_Panel");
        ASSERT_NE(panel, nullptr);
        const bool badged = slot == 4;
        SCOPED_TRACE(badged ? "the slot with the new badge" : "a slot without it");
        EXPECT_EQ(PageVisible(control.m_pNew_Picture), badged);
        // The badge is drawn in front of the picked look: it keeps off the tick.
        ASSERT_NE(control.m_pNew_Picture, nullptr);
        ASSERT_NE(control.m_pCheck_Picture, nullptr);
        const NPRect badge = control.m_pNew_Picture->GetRenderRealRTAbs();
        const NPRect mark = control.m_pCheck_Picture->GetRenderRealRTAbs();
        EXPECT_FALSE(badge.left < mark.right && mark.left < badge.right && badge.top < mark.bottom &&
                     mark.top < badge.bottom)
            << "the badge covers the tick";
        const struct
        {
            const char* step;
            bool picked;
        } steps[] = {{"opened", false}, {"picked", true}, {"put back", false}, {"picked again", true}};
        for (const auto& step : steps) {
            SCOPED_TRACE(step.step);
            if (step.picked != control.IsSelected())
                TapSlot(slot);
            ASSERT_EQ(control.IsSelected(), step.picked);
            EXPECT_EQ(ItemSelectTicksDrawn(*panel, tick), step.picked ? 1 : 0);
            EXPECT_EQ(PageVisible(control.m_pNew_Picture), badged) << "the badge stays whatever the pick";
        }
        TapSlot(slot);
    }
}

// The twinkling stars of the background are seen: none lies under the
// player panel or the page's panel, which are drawn in front of them.
TEST_P(ItemSelectPage, BackgroundStarsAreClearOfThePanels)
{
    ASSERT_NE(OpenPage(), nullptr);
    NPGUIControl* player = page->RecChildByName("PInfo_Panel");
    NPGUIControl* panel = page->RecChildByName("Panel");
    ASSERT_NE(player, nullptr);
    ASSERT_NE(panel, nullptr);
    const auto overlaps = [](const NPRect& a, const NPRect& b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    const NPRect screen{0, 0, 960, 640};
    for (const char* name : {"Star1_Picture", "Star2_Picture", "Star3_Picture"}) {
        SCOPED_TRACE(name);
        NPGUIControl* star = page->RecChildByName(name);
        ASSERT_NE(star, nullptr);
        const NPRect at = star->GetRenderRealRTAbs();
        EXPECT_FALSE(overlaps(at, player->GetRenderRealRTAbs())) << "under the player panel";
        EXPECT_FALSE(overlaps(at, panel->GetRenderRealRTAbs())) << "under the page's panel";
        EXPECT_TRUE(at.left >= screen.left && at.top >= screen.top && at.right <= screen.right &&
                    at.bottom <= screen.bottom)
            << "off the screen";
    }
}

// Prices and totals past a thousand are grouped as scores are: each slot's
// price, the coins of the picks, last game's pick at the activity's price
// with the old total struck out by one underscore more than it has
// characters; the diamonds of the picks and the diamonds the repeat saves
// are written too (a diamond price stays under a thousand).
TEST_P(ItemSelectPage, PricesAndTotalsAreGroupedAsScoresAre)
{
    CSProto::ItemConfigInfo config{};
    config.wCount = 6;
    const int prices[6] = {1200, 1300, 1500, 70, 80, 90};
    for (int i = 0; i < 6; ++i) {
        config.astItem[i].wItemType = uint16_t(i);
        config.astItem[i].wUnlockLevel = 1;
        config.astItem[i].wGoldPrice = uint16_t(prices[i]);
    }
    ItemData::self->DealItemConfig(config);
    ASSERT_TRUE(ItemData::self->SetItemMoneyType(1, ItemSelectControl::MONEY_DIAMOND));
    factor = 8;
    LoadActivities();
    ItemData::self->ClearSelectedItems();
    for (int item : {0, 1, 2})
        ItemData::self->SetSelectedItem(item);
    ItemData::self->SetItemSelectEnterGame(true);
    ASSERT_NE(OpenPage(), nullptr);
    for (int slot : {0, 1, 2}) {
        SCOPED_TRACE(slot);
        const std::string price = slot == 0 ? "1,200" : slot == 1 ? "20" : "1,500"; // the second in diamonds
        EXPECT_EQ(PageLabelText(page->m_ItemControls[slot].m_pPrice_Label), price);
        EXPECT_EQ(PageLabelText(page->m_ItemControls[slot].m_pPriceS_Label), price);
    }
    EXPECT_EQ(page->GetCoinTotal(), 2700);
    EXPECT_EQ(PageLabelText(page->m_pCostN_Label), "2,700");
    EXPECT_EQ(PageLabelText(page->m_pDiamondCostN_Label), "20");
    EXPECT_EQ(PageLabelText(page->m_pCostAc_Label), "1,728") << "2,700 at 8/10, and at 80 % of that";
    EXPECT_EQ(PageLabelText(page->m_pLines_Label), "______") << "\"2,700\" and one more";
    EXPECT_EQ(PageLabelText(page->m_pDiamondDiscountN_Label),
              std::to_string(ItemSelectUIImp::REPEAT_NUMERATOR * 20 / ItemSelectUIImp::REPEAT_DENOMINATOR));
    TapSlot(0); // no longer last game's pick: the activity's price alone
    EXPECT_EQ(PageLabelText(page->m_pCostN_Label), "1,500");
    EXPECT_EQ(PageLabelText(page->m_pCostAc_Label), "1,200");
}

// A pick of as many items as the last game's, but not the same ones, pays in
// full: no repeat discount is taken, kept or credited to the coin count.
TEST_P(ItemSelectPage, ADifferentPickOfAsManyItemsPaysInFull)
{
    LoadActivities();
    ItemData::self->ClearSelectedItems();
    ItemData::self->SetSelectedItem(0);
    ItemData::self->SetSelectedItem(2);
    ItemData::self->SetItemSelectEnterGame(true);
    ASSERT_NE(OpenPage(), nullptr);
    ASSERT_TRUE(ItemData::self->GetSameAsLastTime());
    TapSlot(2);
    TapSlot(1);
    ASSERT_EQ(page->GetSelectedCount(), 2);
    EXPECT_EQ(page->GetCoinTotal(), 50 + 60);
    EXPECT_EQ(page->GetPayAmount(), 50 + 60);
    EXPECT_EQ(page->GetSavedAmount(), 0);
    EXPECT_EQ(ItemData::self->GetActivityPriceCount(), 0);
    EXPECT_FALSE(ItemData::self->GetSameAsLastTime());
}

// Each row of the item introduction shows its entry's explanation alone:
// entry e its panel e, except endless mode's second entry, which shows the
// magnet's (the sixth).
TEST_P(ItemSelectPage, IntroductionRowsShowTheirEntrysPanelAlone)
{
    for (const int mode : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        Lumora::GameData::self->SetGameMode(mode);
        ASSERT_NE(OpenPage(), nullptr);
        NPGUIListBoxCol* list = page->m_pItemdec_ListBoxCol;
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetItemCount(), 5u);
        Tap(page->m_pItemDesc_Button);
        ASSERT_TRUE(PageVisible(list));
        NPGUIDesktop::sInstance->ProcGUIMsg();
        Frames(5);
        // The rows the list shows as it opens (three of its five).
        for (uint32_t row = 0; row < 3; ++row) {
            auto* visual = NPObjectRef::DynamicCast<Lumora::ItemVisual>(list->GetItem(row));
            ASSERT_NE(visual, nullptr) << row;
            const int shown = mode == 2 && row == 1 ? 5 : int(row);
            for (int panel = 0; panel < Lumora::ItemVisual::PANEL_COUNT; ++panel)
                EXPECT_EQ(PageVisible(visual->m_pItem_Panel[panel]), panel == shown) << row << "/" << panel;
        }
        Tap(page->m_pbtnCancel); // closes the introduction
    }
}

// The introduction opens on the row of the slot last described, at the
// list's top; when the slot after it is still locked, that row is the last
// open one and sits at the list's bottom instead (the list scrolls past its
// top when the rows above it are fewer than the list holds).
TEST_P(ItemSelectPage, IntroductionOpensOnTheDescribedSlotsRow)
{
    for (const bool nextLocked : {false, true}) {
        SCOPED_TRACE(nextLocked ? "the next slot locked" : "the next slot open");
        CSProto::ItemConfigInfo config{};
        config.wCount = 6;
        for (int i = 0; i < 6; ++i) {
            config.astItem[i].wItemType = uint16_t(i);
            config.astItem[i].wUnlockLevel = uint16_t(nextLocked && i >= 2 ? 20 : 1);
            config.astItem[i].wGoldPrice = uint16_t(kItemPrices[i]);
        }
        ItemData::self->DealItemConfig(config);
        ASSERT_NE(OpenPage(), nullptr);
        NPGUIListBoxCol* list = page->m_pItemdec_ListBoxCol;
        ASSERT_NE(list, nullptr);
        ASSERT_NE(list->GetItemTemplate(), nullptr);
        const NPRect rowBox = list->GetItemTemplate()->GetRenderRealRTAbs();
        const NPRect listBox = list->GetRenderRealRTAbs();
        const long row = (rowBox.bottom - rowBox.top) + list->m_iVertGrap;
        const long height = listBox.bottom - listBox.top;
        ASSERT_EQ(page->m_ItemControls[2].IsLocked(), nextLocked);
        TapSlot(1);
        Tap(page->m_pItemDesc_Button);
        ASSERT_TRUE(PageVisible(list));
        EXPECT_EQ(list->GetVScrollValue(), nextLocked ? 2 * row - height : row);
        Tap(page->m_pbtnCancel); // closes the introduction
        ASSERT_FALSE(PageVisible(list));
    }
}

// Backing out of the selection lets its mode's game page go (the game
// loads it afresh when it starts); the other mode's page is left alone.
TEST_P(ItemSelectPage, BackingOutLetsItsModesGamePageGo)
{
    Lumora::PanelCenter* center = Lumora::PanelCenter::self;
    for (const int mode : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        Lumora::GameData::self->SetGameMode(mode);
        for (const int game : {Lumora::PT_QUICK_GAME, Lumora::PT_ENDLESS_GAME}) {
            NPGUIWindow* window = center->GetPanel(game, true);
            ASSERT_NE(window, nullptr);
            window->SetVisible(false); // loaded, but not in front of the selection
        }
        ASSERT_NE(OpenPage(), nullptr);
        Tap(page->m_pbtnCancel);
        const int own = mode == 2 ? Lumora::PT_ENDLESS_GAME : Lumora::PT_QUICK_GAME;
        const int other = mode == 2 ? Lumora::PT_QUICK_GAME : Lumora::PT_ENDLESS_GAME;
        EXPECT_EQ(center->GetPanel(own, false), nullptr);
        EXPECT_NE(center->GetPanel(other, false), nullptr);
        NPGUIDesktop::sInstance->ProcGUIMsg();
    }
}

INSTANTIATE_TEST_SUITE_P(XmlAndBinary, ItemSelectPage, ::testing::Bool());

} // namespace
