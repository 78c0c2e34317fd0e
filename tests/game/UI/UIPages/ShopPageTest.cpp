#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../BoundCount.h"
#include "ActivityListData.h"
#include "GameHelper.h"
#include "IAPProductData.h"
#include "MenuPageFixture.h"
#include "NPGUIButton.h"
#include "NPGUILabel.h"
#include "NPGUILanguage.h"
#include "NPGUIListBoxCol.h"
#include "NPGUIPictureCondition.h"
#include "NPGUITabPage.h"
#include "ShopUIImp.h"

namespace {

using Lumora::ShopItemVisual;
using Lumora::ShopUIImp;

// The coin item the tests buy: id 4, 50 diamonds for 1000 coins; the heart
// item: id 7, 30 diamonds for 5 hearts.
constexpr uint16_t kShopCoinItem = 4;
constexpr uint16_t kShopCoinPrice = 50;
constexpr uint32_t kShopCoinCount = 1000;
constexpr uint16_t kShopHeartItem = 7;

// The shop over the fake game server: the shop list answers with one coin
// and one heart item, the activity list with the shop bonus the test sets,
// and 160 credits the coins the test sets (or nothing when held).
class ShopPage : public MenuPageFixture
{
protected:
    void SetUp() override
    {
        MenuPageFixture::SetUp();
        Lumora::ActivityListData::Create();
        Lumora::IAPProductData::Create();
        Lumora::PlayerData::self->SetLogin(true);
        Lumora::PlayerData::self->SetBalance(200);
        Lumora::PlayerData::self->UpdateCoinNumFromReward(10);
        server.SetScript(Lumora::GameData::CMD_SHOP_LIST, [](const FakeGameServer::Request&, FakeGameServer::Reply& r) {
            auto& res = r.body->stDiamondExchangeMartRes;
            res.shCount2 = 1;
            res.astList2[0] = {kShopCoinItem, kShopCoinPrice, kShopCoinCount};
            res.shCount1 = 1;
            res.astList1[0] = {kShopHeartItem, 30, 5};
        });
        server.SetScript(Lumora::ActivityListData::CMD_GET_ACTIVITY_LIST,
                         [this](const FakeGameServer::Request&, FakeGameServer::Reply& r) {
                             auto& res = r.body->stGetActivityListRes;
                             res.wValue = 120;
                             res.bCount = bonus != 0 ? 1 : 0;
                             CSProto::ActivityEntry& entry = res.astActivity[0];
                             entry.bType = ShopUIImp::SHOP_ACTIVITY_TYPE;
                             entry.dwBeginDate = 19700101;
                             entry.dwEndDate = 29991231;
                             entry.wBeginTime = 0;
                             entry.wEndTime = 2359;
                             entry.stSpecial.bValue = uint8_t(bonus);
                         });
        server.SetScript(ShopUIImp::CMD_DIAMOND_TO_GOLD,
                         [this](const FakeGameServer::Request&, FakeGameServer::Reply& r) {
                             r.send = answerBuys;
                             auto& res = r.body->stDiamondToGoldRes;
                             res.nResult = buyResult;
                             res.stHeartInfo.dwHeartNum = 5;
                             res.dwValue1 = 1210; // coins after
                             res.dwValue2 = 150;  // diamonds after
                         });
    }
    void TearDown() override
    {
        BoxProbe::CloseAll();
        Lumora::IAPProductData::Destroy();
        Lumora::ActivityListData::Destroy();
        MenuPageFixture::TearDown();
    }
    void LoadBonus()
    {
        Lumora::ActivityListData::self->RequestGetActivityList();
        ASSERT_TRUE(Pump([&] {
            return Lumora::ActivityListData::self->IsInitialized() &&
                   Lumora::ActivityListData::self->GetActivities().size() == (bonus != 0 ? 1u : 0u);
        }));
    }
    // Opens the shop on a tab as its wrapper does, waits for the list and
    // lets the body fade in.
    ShopUIImp* OpenShop(int16_t tab)
    {
        page = Open<ShopUIImp>(Lumora::PT_SHOP);
        if (page == nullptr)
            return nullptr;
        page->InitShopUI(tab);
        NPGUIDesktop::sInstance->ProcGUIMsg();
        NPGUIListBoxCol* list = page->ListOf(tab);
        Pump([&] { return list != nullptr && list->GetItemCount() > 0; }, 3000);
        Frames(10);
        return page;
    }
    static void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            NPGUIDesktop::sInstance->Update(0.1f);
            NPGUIDesktop::sInstance->ProcGUIMsg();
        }
    }
    ShopItemVisual* Row(int16_t tab, uint32_t index) const
    {
        NPGUIListBoxCol* list = page->ListOf(tab);
        return list != nullptr ? dynamic_cast<ShopItemVisual*>(list->GetItem(index)) : nullptr;
    }
    std::vector<CSProto::DiamondToGoldReq> Buys() const
    {
        std::vector<CSProto::DiamondToGoldReq> found;
        std::vector<FakeGameServer::Request> requests = server.Requests();
        for (size_t i = requestBase; i < requests.size(); ++i)
            if (requests[i].head.wCmd == ShopUIImp::CMD_DIAMOND_TO_GOLD && requests[i].body)
                found.push_back(requests[i].body->stDiamondToGoldReq);
        return found;
    }

    ShopUIImp* page = nullptr;
    int bonus = 0;
    bool answerBuys = true;
    uint16_t buyResult = 0;
};

TEST_P(ShopPage, LayoutBindsEveryControlAndItsRows)
{
    ASSERT_NE(OpenShop(ShopUIImp::TYPE_COIN), nullptr);
    BoundCount count;
    page->Members(count);
    EXPECT_EQ(count.bound, 20);
    ShopItemVisual* row = Row(ShopUIImp::TYPE_COIN, 0);
    ASSERT_NE(row, nullptr);
    const std::vector<const NPGUIControl*> controls = {
        row->m_pBuy2_Button,     row->m_pBuy_Button,      row->m_pPrice_Panel,
        row->m_pItem_PictureCondition, row->m_pPrice_PictureCondition, row->m_pPrice_Label,
        row->m_pPrice1_Label,    row->m_pItemCount_Label, row->m_pPriceBenifit_Panel,
        row->m_pPriceBefore_Label, row->m_pPriceAfter_Label};
    for (size_t i = 0; i < controls.size(); ++i)
        EXPECT_NE(controls[i], nullptr) << i;
}

// The bonus of the shop activity shows before and after on the coin row and
// is what the confirmation box offers; without one only the count shows.
TEST_P(ShopPage, CoinBonusShowsBeforeAndAfterAndInTheConfirmation)
{
    struct Case
    {
        int bonus;
        bool benefitShown;
        const char* count;
        const char* after;
        const char* boxAfter; // the buy box writes "X %d"
    } const cases[] = {{20, true, "X1000", "X1200", "X 1200"}, {0, false, "X1000", "X1000", "X 1000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bonus);
        bonus = c.bonus;
        LoadBonus();
        ASSERT_NE(OpenShop(ShopUIImp::TYPE_COIN), nullptr);
        EXPECT_EQ(page->GetBonusPercent(), c.bonus);
        ShopItemVisual* row = Row(ShopUIImp::TYPE_COIN, 0);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(PageVisible(row->m_pPriceBenifit_Panel), c.benefitShown);
        EXPECT_EQ(PageVisible(row->m_pItemCount_Label), !c.benefitShown);
        if (c.benefitShown) {
            EXPECT_EQ(PageLabelText(row->m_pPriceBefore_Label), c.count);
            EXPECT_EQ(PageLabelText(row->m_pPriceAfter_Label), c.after);
        } else {
            EXPECT_EQ(PageLabelText(row->m_pItemCount_Label), c.count);
        }
        EXPECT_EQ(PageLabelText(row->m_pPrice_Label), std::to_string(kShopCoinPrice));

        Tap(row->m_pBuy_Button);
        Lumora::MessageBoxUI* box = BoxProbe::Only();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(BoxProbe::LabelText(box->m_pContent21_Label), "X " + std::to_string(kShopCoinPrice));
        EXPECT_EQ(BoxProbe::LabelText(box->m_pContent22_Label), std::string(c.boxAfter));
        BoxProbe::CloseAll();
        Lumora::PanelCenter::self->DelPanel(Lumora::PT_SHOP);
        NPGUIDesktop::sInstance->ProcGUIMsg();
    }
}

TEST_P(ShopPage, BalancesAboveTheLabelsShowWithAPlus)
{
    struct Case
    {
        int value;
        const char* coins;
        const char* diamonds;
    } const cases[] = {{10000000, "9,999,999+", "99,999+"},
                       {9999999, "9,999,999", "99,999+"},
                       {100000, "100,000", "99,999+"},
                       {99999, "99,999", "99,999"},
                       {2111, "2,111", "2,111"}};
    for (const Case& c : cases) {
        EXPECT_EQ(ShopUIImp::CoinText(c.value), c.coins) << c.value;
        EXPECT_EQ(ShopUIImp::DiamondText(c.value), c.diamonds) << c.value;
    }
    Lumora::PlayerData::self->UpdateCoinNumFromReward(10000000);
    Lumora::PlayerData::self->SetBalance(99999);
    ASSERT_NE(OpenShop(ShopUIImp::TYPE_HEART), nullptr);
    EXPECT_EQ(PageLabelText(page->m_pPInfoCoinNum_Label), "9,999,999+");
    EXPECT_EQ(PageLabelText(page->m_pLabDiamond), "99,999");
}

// Confirming a coin row sends 160 with no heart item, the player data takes
// the reply and the page says so; a second confirmation while the first is
// in flight sends nothing.
TEST_P(ShopPage, BuyingCoinsSendsOneRequestAndCreditsThePlayer)
{
    ASSERT_NE(OpenShop(ShopUIImp::TYPE_COIN), nullptr);
    ShopItemVisual* row = Row(ShopUIImp::TYPE_COIN, 0);
    ASSERT_NE(row, nullptr);
    Tap(row->m_pBuy_Button);
    ASSERT_TRUE(BoxProbe::Press(Lumora::MessageBoxUI::RESULT_CONFIRM));
    EXPECT_NE(page->GetPendingRequest(), 0u);
    EXPECT_TRUE(PageVisible(page->m_pBuying_Label));
    page->BuyItem(int16_t(kShopCoinItem));

    ASSERT_TRUE(Pump([&] { return page->GetPendingRequest() == 0; }));
    std::vector<CSProto::DiamondToGoldReq> buys = Buys();
    ASSERT_EQ(buys.size(), 1u);
    EXPECT_EQ(buys[0].wItemID, ShopUIImp::NO_ITEM);
    EXPECT_EQ(buys[0].wValue, kShopCoinItem);
    EXPECT_EQ(Lumora::PlayerData::self->GetCoins(), 1210u);
    EXPECT_EQ(Lumora::PlayerData::self->GetDisplayDiamondNumber(), 150);
    EXPECT_EQ(Lumora::PlayerData::self->GetHearts(), 5);
    Lumora::MessageBoxUI* box = BoxProbe::Only();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(BoxProbe::Title(box), Lumora::GetTranslation("shop_bought_title"));
    EXPECT_EQ(BoxProbe::Text(box), Lumora::GetTranslation("shop_bought"));
    EXPECT_FALSE(BoxProbe::Text(box).empty());
    EXPECT_FALSE(PageVisible(page->m_pBuying_Label));
}

TEST_P(ShopPage, HeartsCarryTheirItemAndARefusalShowsTheErrorBox)
{
    buyResult = 3;
    ASSERT_NE(OpenShop(ShopUIImp::TYPE_HEART), nullptr);
    ShopItemVisual* row = Row(ShopUIImp::TYPE_HEART, 0);
    ASSERT_NE(row, nullptr);
    Tap(row->m_pBuy_Button);
    ASSERT_TRUE(BoxProbe::Press(Lumora::MessageBoxUI::RESULT_CONFIRM));
    ASSERT_TRUE(Pump([&] { return page->GetPendingRequest() == 0; }));
    std::vector<CSProto::DiamondToGoldReq> buys = Buys();
    ASSERT_EQ(buys.size(), 1u);
    EXPECT_EQ(buys[0].wItemID, kShopHeartItem);
    EXPECT_EQ(buys[0].wValue, ShopUIImp::NO_ITEM);
    EXPECT_EQ(Lumora::PlayerData::self->GetDisplayDiamondNumber(), 200);
    Lumora::MessageBoxUI* box = BoxProbe::Only();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(BoxProbe::Title(box), Lumora::GetTranslation(ShopUIImp::TEXT_REFUSED_TITLE));
}

TEST_P(ShopPage, TooFewDiamondsOpenTheLackBoxWhoseConfirmLeadsToTheDiamondTab)
{
    Lumora::PlayerData::self->SetBalance(kShopCoinPrice - 1);
    ASSERT_NE(OpenShop(ShopUIImp::TYPE_COIN), nullptr);
    ShopItemVisual* row = Row(ShopUIImp::TYPE_COIN, 0);
    ASSERT_NE(row, nullptr);
    Tap(row->m_pBuy_Button);
    ASSERT_NE(BoxProbe::Only(), nullptr);
    ASSERT_TRUE(BoxProbe::Press(Lumora::MessageBoxUI::RESULT_CONFIRM));
    NPGUIDesktop::sInstance->ProcGUIMsg();
    EXPECT_EQ(Lumora::GameData::self->GetSelectedShopItemType(), ShopUIImp::TYPE_DIAMOND);
    EXPECT_TRUE(PageVisible(page->m_pPrice_TabPage3));
    EXPECT_TRUE(Buys().empty());
}

// The frame a picture condition draws at its index; none past its entries.
uint32_t ShopShownFrame(const NPGUIPictureCondition* picture)
{
    if (picture == nullptr || picture->GetIndex() >= picture->m_RenderDataList.size())
        return NPGUIFrameRef::kNone;
    return picture->m_RenderDataList[picture->GetIndex()].m_Frame.m_uFrameID;
}

// Each tab's confirmation names the goods being bought in its one visible
// title, and shows the row's own pictures: the row's price (diamonds) beside
// the price and the row's goods beside the count.
TEST_P(ShopPage, ConfirmationIsTitledAndPicturedByTheTabsGoods)
{
    struct Case
    {
        int16_t tab;
        const char* titleKey;
        bool hearts; // the hearts title shown, else the coins title
    } const cases[] = {{ShopUIImp::TYPE_COIN, "buy_title_coins", false},
                       {ShopUIImp::TYPE_HEART, "buy_title_hearts", true}};
    NPGUILanguage* language = NPGUILanguage::GetInstance();
    ASSERT_NE(language, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.titleKey);
        ASSERT_NE(OpenShop(c.tab), nullptr);
        ShopItemVisual* row = Row(c.tab, 0);
        ASSERT_NE(row, nullptr);
        Tap(row->m_pBuy_Button);
        Lumora::MessageBoxUI* box = BoxProbe::Only();
        ASSERT_NE(box, nullptr);
        NPGUILabel* title = c.hearts ? box->m_pTitle21_Label : box->m_pTitle22_Label;
        NPGUILabel* other = c.hearts ? box->m_pTitle22_Label : box->m_pTitle21_Label;
        EXPECT_TRUE(BoxProbe::Shown(title, box));
        EXPECT_FALSE(BoxProbe::Shown(other, box));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->m_strTextKey, c.titleKey);
        const std::wstring& wanted = language->GetText(c.titleKey);
        EXPECT_FALSE(wanted.empty());
        EXPECT_EQ(title->m_strText, wanted);

        const uint32_t goods = ShopShownFrame(row->m_pItem_PictureCondition);
        const uint32_t price = ShopShownFrame(row->m_pPrice_PictureCondition);
        ASSERT_NE(goods, NPGUIFrameRef::kNone);
        ASSERT_NE(price, NPGUIFrameRef::kNone);
        EXPECT_NE(goods, price);
        EXPECT_EQ(ShopShownFrame(box->m_pPicCondition21), price);
        EXPECT_EQ(ShopShownFrame(box->m_pPicCondition22), goods);
        BoxProbe::CloseAll();
        Lumora::PanelCenter::self->DelPanel(Lumora::PT_SHOP);
        NPGUIDesktop::sInstance->ProcGUIMsg();
    }
}

// The lack box pictures the currency the player lacks: the shop's asks for
// diamonds, which is the diamond row's own picture.
TEST_P(ShopPage, LackBoxPicturesTheDiamondsLacking)
{
    Lumora::PlayerData::self->SetBalance(kShopCoinPrice - 1);
    ASSERT_NE(OpenShop(ShopUIImp::TYPE_COIN), nullptr);
    ShopItemVisual* row = Row(ShopUIImp::TYPE_COIN, 0);
    ASSERT_NE(row, nullptr);
    const uint32_t diamond = ShopShownFrame(row->m_pPrice_PictureCondition);
    ASSERT_NE(diamond, NPGUIFrameRef::kNone);
    Tap(row->m_pBuy_Button);
    Lumora::MessageBoxUI* box = BoxProbe::Only();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(BoxProbe::Shown(box->m_pPicCondition31, box));
    EXPECT_EQ(ShopShownFrame(box->m_pPicCondition31), diamond);
}

// The diamonds are spent on the server whether or not the page is still
// open: a reply arriving after the shop closed still reaches the player.
TEST_P(ShopPage, AReplyAfterThePageClosedStillCreditsThePlayer)
{
    ASSERT_NE(OpenShop(ShopUIImp::TYPE_COIN), nullptr);
    page->BuyItem(int16_t(kShopCoinItem));
    ASSERT_NE(page->GetPendingRequest(), 0u);
    Lumora::PanelCenter::self->DelPanel(Lumora::PT_SHOP);
    NPGUIDesktop::sInstance->ProcGUIMsg();
    page = nullptr;
    ASSERT_TRUE(Pump([] { return Lumora::PlayerData::self->GetCoins() == 1210u; }));
    EXPECT_EQ(Lumora::PlayerData::self->GetDisplayDiamondNumber(), 150);
    EXPECT_EQ(Buys().size(), 1u);
}

// A buy that fails on its way (the connection closes on it): the
// connection box (174/175), the balances as they were, the page free to buy
// again.
TEST_P(ShopPage, ABuyLostOnTheWayShowsTheConnectionBoxAndChangesNothing)
{
    ASSERT_NE(OpenShop(ShopUIImp::TYPE_COIN), nullptr);
    server.CloseOnRequest(ShopUIImp::CMD_DIAMOND_TO_GOLD);
    page->BuyItem(int16_t(kShopCoinItem));
    ASSERT_NE(page->GetPendingRequest(), 0u);
    ASSERT_TRUE(Pump([&] { return page->GetPendingRequest() == 0; }));
    server.CloseOnRequest(ShopUIImp::CMD_DIAMOND_TO_GOLD, false);
    Lumora::MessageBoxUI* box = BoxProbe::Only();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(BoxProbe::Title(box), Lumora::GetTranslation(ShopUIImp::TEXT_FAILED_TITLE));
    EXPECT_EQ(BoxProbe::Text(box), Lumora::GetTranslation(ShopUIImp::TEXT_FAILED));
    EXPECT_FALSE(PageVisible(page->m_pBuying_Label));
    EXPECT_FALSE(PageVisible(page->m_pLoading_Panel));
    EXPECT_EQ(Lumora::PlayerData::self->GetDisplayDiamondNumber(), 200);
    EXPECT_EQ(Lumora::PlayerData::self->GetCoins(), 10u);
}

// A buy that fails on its way after the shop closed still takes the
// waiting page away: nothing is left covering the screen.
TEST_P(ShopPage, ABuyLostAfterThePageClosedTakesTheWaitingPageAway)
{
    ASSERT_NE(OpenShop(ShopUIImp::TYPE_COIN), nullptr);
    server.CloseOnRequest(ShopUIImp::CMD_DIAMOND_TO_GOLD);
    page->BuyItem(int16_t(kShopCoinItem));
    ASSERT_NE(page->GetPendingRequest(), 0u);
    auto waitingShows = [] {
        const NPGUIWindow* waiting = Lumora::PanelCenter::self->GetPanel(Lumora::PT_WAITING, false);
        return waiting != nullptr && waiting->m_bVisible;
    };
    ASSERT_TRUE(waitingShows());
    Lumora::PanelCenter::self->DelPanel(Lumora::PT_SHOP);
    NPGUIDesktop::sInstance->ProcGUIMsg();
    page = nullptr;
    EXPECT_TRUE(Pump([&] { return !waitingShows(); }, 3000)) << "the waiting page stays";
    server.CloseOnRequest(ShopUIImp::CMD_DIAMOND_TO_GOLD, false);
    EXPECT_EQ(Lumora::PlayerData::self->GetCoins(), 10u);
}

// The shop's background twinkles: one of its three stars shows at a time,
// frame after frame.
TEST_P(ShopPage, OneBackgroundStarShowsAtATime)
{
    ASSERT_NE(OpenShop(ShopUIImp::TYPE_COIN), nullptr);
    NPGUIControl* background = page->RecChildByName("UIActive_Panel");
    ASSERT_NE(background, nullptr);
    for (int step = 0; step < 12; ++step) {
        Frames(2);
        int shown = 0;
        for (const char* star : {"Star1_Picture", "Star2_Picture", "Star3_Picture"})
            shown += PageVisible(background->RecChildByName(star)) ? 1 : 0;
        EXPECT_EQ(shown, 1) << "after " << 2 * (step + 1) << " frames";
    }
}

// A shop bonus that starts while the coin tab is open: the next frames
// rebuild the coin list with the bonus, without reopening the page.
TEST_P(ShopPage, ABonusStartingWhileTheCoinTabShowsRebuildsItsRows)
{
    ASSERT_NE(OpenShop(ShopUIImp::TYPE_COIN), nullptr);
    ShopItemVisual* row = Row(ShopUIImp::TYPE_COIN, 0);
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(PageVisible(row->m_pPriceBenifit_Panel));
    bonus = 20;
    LoadBonus();
    Frames(3);
    EXPECT_EQ(page->GetBonusPercent(), 20);
    row = Row(ShopUIImp::TYPE_COIN, 0);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(PageVisible(row->m_pPriceBenifit_Panel));
    EXPECT_EQ(PageLabelText(row->m_pPriceAfter_Label), "X1200");
}

// A diamond row shows the store's product: its count, the store's price
// text in its price box (no diamond picture there), and the store's buy
// button.
TEST_P(ShopPage, DiamondRowShowsTheStoresPrice)
{
    CSProto::IapProductInfo product{};
    std::strcpy(product.szProductID, "diamonds.60");
    product.dwValue = 60;
    Lumora::IAPProductData::self->ClearProducts();
    Lumora::IAPProductData::self->AddProduct(product);
    Lumora::IAPProductData::self->SetProductPrice("diamonds.60", "$0.99");
    Lumora::IAPProductData::self->RequestProductListSuccess(); // the store's answer
    ASSERT_NE(OpenShop(ShopUIImp::TYPE_DIAMOND), nullptr);
    ShopItemVisual* row = Row(ShopUIImp::TYPE_DIAMOND, 0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(PageLabelText(row->m_pItemCount_Label), "X60");
    EXPECT_EQ(PageLabelText(row->m_pPrice1_Label), "$0.99");
    for (const NPGUIControl* shown : {static_cast<const NPGUIControl*>(row->m_pItemCount_Label),
                                      static_cast<const NPGUIControl*>(row->m_pPrice_Panel),
                                      static_cast<const NPGUIControl*>(row->m_pPrice1_Label),
                                      static_cast<const NPGUIControl*>(row->m_pBuy2_Button)})
        EXPECT_TRUE(PageVisible(shown)) << shown->GetName();
    for (const NPGUIControl* hidden : {static_cast<const NPGUIControl*>(row->m_pPrice_PictureCondition),
                                       static_cast<const NPGUIControl*>(row->m_pPrice_Label),
                                       static_cast<const NPGUIControl*>(row->m_pBuy_Button),
                                       static_cast<const NPGUIControl*>(row->m_pPriceBenifit_Panel)})
        EXPECT_FALSE(PageVisible(hidden)) << hidden->GetName();
}

INSTANTIATE_TEST_SUITE_P(Layout, ShopPage, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Bin" : "Xml"; });

} // namespace
