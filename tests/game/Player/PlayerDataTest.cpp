/*
 * Runs the player data against a fake game server, covering spend orders, the login and
 * configuration records, server notices and logouts, and finally the table of daily traffic. In
 * the server tests a spend is queued, the network is pumped until a request count or an idle state
 * shows progress, and then the orders the server received are compared with the balances on
 * display. The fixture's scripted reply keeps balances of its own, so a spend that is lost or
 * counted twice shows up as a difference. The data objects are process-wide singletons, so
 * whatever a test creates has to be destroyed by the fixture or by the test itself.
 */
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <unistd.h>

#include "ActivityListData.h"
#include "DataServerFixture.h"
#include "AccountSdkOffline.h"
#include "DeploySettings.h"
#include "FakeQueries.h"
#include "Game.h"
#include "GameData.h"
#include "GameHelper.h"
#include "GameSocketService.h"
#include "GameSocialPages.h"
#include "ScopedAnswer.h"
#include "GameStoreShell.h"
#include "IAPProductData.h"
#include "CIapControl.h"
#include "MyStoreObserver.h"
#include "SdkRunLoop.h"
#include "SdkStoreMainLoop.h"
#include "StorePaymentQueue.h"
#include "StoreProductsRequest.h"
#include "ItemData.h"
#include "KestrelPlatformUtil.h"
#include "LumoraAuthRecord.h"
#include "LumoraLoader.h"
#include "LoginGUIImpl.h"
#include "LoginNM.h"
#include "NP2DSTextureCache.h"
#include "NPIOSLoginService.h"
#include "NPGUIWindow.h"
#include "PairlinkConfig.h"
#include "PairlinkModeConfig.h"
#include "PanelCenter.h"
#include "PanelType.h"
#include "AchieveManager.h"
#include "FocusListData.h"
#include "FriendListData.h"
#include "LBSFriendListData.h"
#include "PlayerData.h"
#include "RecordingSocialPages.h"
#include "TestLanguage.h"
#include "TextureManager.h"
#include "TimeWraper.h"

namespace {

using Lumora::ItemData;
using Lumora::PlayerData;

// Makes the body for one command. construct(cmd) comes before the caller fills in any field, since
// it prepares the body for that command.
std::unique_ptr<CSProto::GsBody> Body(uint16_t cmd)
{
    auto body = std::make_unique<CSProto::GsBody>();
    body->construct(cmd);
    return body;
}

// A player record with hearts and coins.
std::unique_ptr<CSProto::GsBody> PlayerRecord(uint32_t hearts, uint32_t coins, uint32_t toggles = 0)
{
    auto body = Body(PlayerData::CMD_PLAYER);
    CSProto::CltPlayer& player = body->stCltPlayer;
    // The level and the score of 321 are fixed because the login feed test reads them back from
    // the record that SetUp deals.
    player.wLevel = 4;
    player.dwCoin = coins;
    player.dwToggleSetting = toggles;
    player.stHeartInfo.dwHeartNum = hearts;
    player.stQuickPlayInfo.dwScore = 321;
    return body;
}

// The player data, the game data, the item stand-in and the activity list,
// logged in through the fake server with 5 hearts and 1000 coins.
class PlayerDataServer : public DataServerFixture
{
protected:
    void SetUp() override
    {
        DataServerFixture::SetUp();
        Lumora::GameData::Create();
        Lumora::PanelCenter::Create();
        Lumora::ActivityListData::Create();
        ItemData::Create();
        // Order values that only a rebuilt catalogue loses.
        ItemData::self->DealItemConfig(CSProto::ItemConfigInfo{});
        PlayerData::Create();
        // The tests that push a player record or a leave notice from the server rely on the
        // handlers registered here.
        Player().CreateNotification();
        Player().SetLogin(true);
        // The last argument marks a login record, which replaces the whole toggle word. A pushed
        // record leaves the rank bits alone.
        Player().DealCltPlayer(PlayerRecord(5, 1000)->stCltPlayer, true);
        // This decides what happens to a lost order: in a game it is resent automatically, out of
        // a game the error box appears at once.
        Player().SetOutOfGame(false);
        // Spend replies hand back what the order asked for: one heart off
        // per heart event, the coins of coin events.
        server.SetScript(PlayerData::CMD_COST_ORDER,
                         [this](const FakeGameServer::Request& request, FakeGameServer::Reply& reply) {
                             const CSProto::GoldCostOrder& order = request.body->stGoldCostOrder;
                             auto& res = reply.body->stCostGoldOrderRes;
                             // Read through the captured fixture when a request arrives, so a test
                             // can refuse one order and accept its resend.
                             res.nResult = rejectWith;
                             // The client hands this value out as the game ticket.
                             res.stHeartInfo.ullHeartTime = 0xABCD;
                             // A refusal leaves the server's balances untouched, so the same order
                             // can still be charged once when it is sent again.
                             if (rejectWith != 0)
                                 return;
                             for (int i = 0; i < order.bCount; ++i) {
                                 if (order.astEvent[i].wCostType == PlayerData::COST_HEARTS)
                                     serverHearts -= order.astEvent[i].wValue;
                                 if (order.astEvent[i].wCostType == PlayerData::COST_ITEM_COINS)
                                     serverCoins -= order.astEvent[i].wValue;
                             }
                             // The reply carries the new totals, not the differences, so the
                             // client can replace its balances with them.
                             res.stHeartInfo.dwHeartNum = uint32_t(serverHearts);
                             res.dwCoin = uint32_t(serverCoins);
                         });
    }
    // This also destroys singletons that just some tests create, such as the game and the friend
    // list, so a test that stops at a failed assertion does not leave them to the next one. The
    // base fixture is taken down last, as it was set up first.
    void TearDown() override
    {
        PlayerData::Destroy();
        ItemData::Destroy();
        Lumora::ActivityListData::Destroy();
        Lumora::PanelCenter::Destroy();
        Lumora::GameData::Destroy();
        Lumora::PairlinkConfig::Destroy();
        Lumora::FriendListData::Destroy();
        Lumora::LoginNM::Destroy();
        Lumora::Game::Destroy();
        Lumora::PairlinkModeConfig::ResetDynamicGameplayData();
        DataServerFixture::TearDown();
    }
    static PlayerData& Player() { return *PlayerData::self; }
    // id must be 0 to 5, because the configuration dealt here counts six items. Call this before
    // StartGame, which spends on whatever item is selected at that time.
    static void SelectCoinItem(int id, int price)
    {
        // The catalogue's prices so far, with this item's price, and the item
        // selected in the current mode (the quick one unless a mode is set).
        if (Lumora::GameData::self->GetGameMode() != 1 && Lumora::GameData::self->GetGameMode() != 2)
            Lumora::GameData::self->SetGameMode(1);
        // The configuration replaces the catalogue's prices as a whole, so the other five are
        // copied in rather than left at zero.
        CSProto::ItemConfigInfo config{};
        config.wCount = 6;
        for (int i = 0; i < 6; ++i)
            config.astItem[i].wGoldPrice = uint16_t(ItemData::self->GetItemByTypeIndex(i).goldPrice);
        config.astItem[id].wGoldPrice = uint16_t(price);
        ItemData::self->DealItemConfig(config);
        ItemData::self->SetSelectedItem(id);
    }
    // Collects the spend orders the server has received, resends included, so a test can compare
    // the ids of an order and its repeat.
    std::vector<CSProto::GoldCostOrder> Orders() const
    {
        std::vector<CSProto::GoldCostOrder> orders;
        for (const FakeGameServer::Request& request : server.Requests())
            if (request.head.wCmd == PlayerData::CMD_COST_ORDER)
                orders.push_back(request.body->stGoldCostOrder);
        return orders;
    }
    // Spends one heart together with the selected item. The true adds the item as a second event
    // of the same order; the calls with false in the seventeen-event test queue one event each.
    bool StartGame() { return Player().UseCoin(1, 0, 0, true, 0, 0); }
    // A request id of 0 means that no order is in flight. It does not tell how many orders went
    // out, so tests that expect several wait for the request count first.
    bool WaitIdle()
    {
        return Pump([] { return PlayerData::self->GetSpendRequestID() == 0; });
    }

    // These match the record that SetUp deals. A test that deals other balances and then reads
    // them after a reply must change these too, as the seventeen-event test does.
    int serverHearts = 5;
    int serverCoins = 1000;
    uint16_t rejectWith = 0;
    // The stores reach the registry's pages through the pages' answers.
    ScopedAnswer<Lumora::SocialPages, Lumora::GameSocialPages> pages;
};

TEST_F(PlayerDataServer, SecondGameWhileTheOrderIsInFlightQueuesUntilTheReply)
{
    SelectCoinItem(2, 99);
    ASSERT_TRUE(StartGame());
    // The display subtracts spends the server has not confirmed yet: 5 - 1 hearts and 1000 - 99
    // coins.
    EXPECT_EQ(Player().GetDisplayTotalHeartNumber(), 4);
    EXPECT_EQ(Player().GetDisplayItemCoinNumber(), 901);
    ASSERT_TRUE(StartGame());
    // The heart and the coins of the second game wait here, while the first game's two events are
    // in the order already on its way.
    EXPECT_EQ(Player().GetQueuedEventCount(), 2u);
    EXPECT_EQ(Player().GetDisplayTotalHeartNumber(), 3) << "the display drops at once";
    EXPECT_EQ(Player().GetDisplayItemCoinNumber(), 802);

    // The second order leaves after the first has been answered, so the count must reach 2 before
    // an idle state means that both are done.
    ASSERT_TRUE(Pump([&] { return RequestCount(PlayerData::CMD_COST_ORDER) == 2; }));
    ASSERT_TRUE(WaitIdle());
    std::vector<CSProto::GoldCostOrder> orders = Orders();
    ASSERT_EQ(orders.size(), 2u);
    for (const CSProto::GoldCostOrder& order : orders) {
        ASSERT_EQ(order.bCount, 2);
        EXPECT_EQ(order.astEvent[0].wCostType, PlayerData::COST_HEARTS);
        EXPECT_EQ(order.astEvent[1].wCostType, PlayerData::COST_ITEM_COINS);
        EXPECT_EQ(order.astEvent[1].wValue, 99);
        EXPECT_EQ(order.astEvent[1].dwTime, 2u) << "the item id";
        EXPECT_EQ(order.astEvent[1].bValue2, 1) << "item flag";
    }
    // No frame passed between the two orders: the second is number 1.
    EXPECT_EQ(orders[0].ullTime >> 32, 0u);
    EXPECT_EQ(orders[1].ullTime >> 32, 1u);
    // The replies now supply the totals, 5 - 2 and 1000 - 2 * 99. That they equal the earlier
    // display shows that no spend was dropped or subtracted twice.
    EXPECT_EQ(Player().GetDisplayTotalHeartNumber(), 3);
    EXPECT_EQ(Player().GetDisplayItemCoinNumber(), 802);
    EXPECT_EQ(Player().GetGameTicket(), 0xABCDu);
}

TEST_F(PlayerDataServer, OrderIdIsTheOrdersOfTheFrameAboveTheFrameCounter)
{
    // The frame counter in the order ids belongs to the game, so the game must exist. Three input
    // updates bring the counter to 3.
    Lumora::Game::Create();
    for (int frame = 0; frame < 3; ++frame)
        Lumora::Game::self->BeforeUpdateInput(0.016f);
    Player().Update(0.016f);
    ASSERT_TRUE(StartGame());
    // This spend waits for the first order's reply, but no frame passes meanwhile, so it goes out
    // as number 1 of frame 3.
    ASSERT_TRUE(StartGame());
    ASSERT_TRUE(Pump([&] { return RequestCount(PlayerData::CMD_COST_ORDER) == 2; }));
    ASSERT_TRUE(WaitIdle());
    // One more frame brings the counter to 4 and the number in the upper half back to 0, which
    // makes the whole id 4.
    Lumora::Game::self->BeforeUpdateInput(0.016f);
    Player().Update(0.016f);
    ASSERT_TRUE(StartGame());
    ASSERT_TRUE(Pump([&] { return RequestCount(PlayerData::CMD_COST_ORDER) == 3; }));
    std::vector<CSProto::GoldCostOrder> orders = Orders();
    ASSERT_EQ(orders.size(), 3u);
    EXPECT_EQ(orders[0].ullTime, 3u);
    EXPECT_EQ(orders[1].ullTime, (uint64_t(1) << 32) + 3) << "the second order of frame 3";
    EXPECT_EQ(orders[2].ullTime, 4u) << "a new frame counts from 0 again";
}

TEST_F(PlayerDataServer, SeventeenQueuedEventsGoAsOrdersOfSixteenAndOne)
{
    // The server's count and the dealt record are raised together; otherwise the first reply would
    // pull the hearts back to the fixture's 5.
    serverHearts = 30;
    Player().DealCltPlayer(PlayerRecord(30, 1000)->stCltPlayer, true);
    // This spend leaves at once as an order of its own. The 17 after it gather in the queue behind
    // it and split into 16 and 1, the most one order takes being 16.
    ASSERT_TRUE(Player().UseCoin(1, 0, 0, false, 0, 0));
    for (int i = 0; i < 17; ++i)
        ASSERT_TRUE(Player().UseCoin(1, 0, 0, false, 0, 0));
    EXPECT_EQ(Player().GetDisplayTotalHeartNumber(), 12);
    ASSERT_TRUE(Pump([&] { return RequestCount(PlayerData::CMD_COST_ORDER) == 3; }));
    ASSERT_TRUE(WaitIdle());
    std::vector<CSProto::GoldCostOrder> orders = Orders();
    ASSERT_EQ(orders.size(), 3u);
    EXPECT_EQ(orders[0].bCount, 1);
    EXPECT_EQ(orders[1].bCount, 16);
    EXPECT_EQ(orders[2].bCount, 1);
    // 18 hearts are spent in all, 30 - 18 = 12, and the display is the same before and after the
    // replies.
    EXPECT_EQ(Player().GetDisplayTotalHeartNumber(), 12);
}

TEST_F(PlayerDataServer, SameAsLastTimeChargesEightyPercentInTheCheckAndTheEvent)
{
    Player().DealCltPlayer(PlayerRecord(5, 78)->stCltPlayer, true);
    SelectCoinItem(1, 99);
    // The discount applies to the item as selected, so the item is chosen first and the flag set
    // afterwards.
    ItemData::self->SetSameAsLastTime(true);
    EXPECT_FALSE(Player().CanUseCoin(1, true)) << "99 * 8 / 10 = 79 > 78";
    // One coin more is exactly enough, which pins the rounding down: 792 / 10 gives 79, not 80.
    Player().DealCltPlayer(PlayerRecord(5, 79)->stCltPlayer, true);
    ASSERT_TRUE(StartGame());
    ASSERT_TRUE(Pump([&] { return RequestCount(PlayerData::CMD_COST_ORDER) == 1; }));
    // The event must carry the reduced price as well. With 99 in it the server would charge more
    // than the check had allowed.
    EXPECT_EQ(Orders()[0].astEvent[1].wValue, 79);
}

TEST_F(PlayerDataServer, RunningDiscountActivityLowersTheCoinsNeeded)
{
    // Noon on 10 June 2026, local time.
    std::tm noon{};
    noon.tm_year = 2026 - 1900;
    noon.tm_mon = 5;
    noon.tm_mday = 10;
    noon.tm_hour = 12;
    // A negative value lets mktime decide whether daylight saving time applies on that day.
    noon.tm_isdst = -1;
    const uint64_t serverTime = uint64_t(std::mktime(&noon));
    server.SetScript(Lumora::ActivityListData::CMD_GET_ACTIVITY_LIST,
                     [serverTime](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
                         auto& res = reply.body->stGetActivityListRes;
                         res.ullServerTime = serverTime;
                         res.wValue = 120;
                         res.bCount = 1;
                         CSProto::ActivityEntry& entry = res.astActivity[0];
                         // Dates are written as year, month and day in one number and times as
                         // hours and minutes, so this activity runs all day through June and
                         // includes the server's noon.
                         entry.dwBeginDate = 20260601;
                         entry.dwEndDate = 20260630;
                         entry.wBeginTime = 0;
                         entry.wEndTime = 2359;
                         entry.bType = 0;
                         // The discount is in tenths of the price: 100 * 8 / 10 = 80, so 79 coins
                         // are too few below and 80 are enough.
                         entry.stSpecial.bValue = 8;
                     });
    Lumora::ActivityListData::self->Update(0.016f);
    // The reply brings the server time along with the list, so once the time is set the activity
    // can be judged against it.
    ASSERT_TRUE(Pump([] { return Lumora::GameData::self->IsServerTimeInit(); }));
    SelectCoinItem(3, 100);
    Player().DealCltPlayer(PlayerRecord(5, 79)->stCltPlayer, true);
    EXPECT_FALSE(Player().CanUseCoin(1, true));
    Player().DealCltPlayer(PlayerRecord(5, 80)->stCltPlayer, true);
    EXPECT_TRUE(Player().CanUseCoin(1, true));
}

TEST_F(PlayerDataServer, OfflineShowsFullBalancesAndSpendsSendNothing)
{
    Lumora::PairlinkConfig::Create();
    Lumora::PairlinkConfig::self->SetOffline(true);
    Lumora::GameData::self->Reset();
    CSProto::CltConfig config{};
    config.bMaxHeart = 7;
    Player().DealCltConfig(config);
    // The dealt balances are zero, so the 7 hearts can come only from the configured maximum and
    // the coins and diamonds from the offline constant.
    Player().DealCltPlayer(PlayerRecord(0, 0)->stCltPlayer, true);
    EXPECT_EQ(Player().GetDisplayTotalHeartNumber(), 7);
    EXPECT_EQ(Player().GetDisplayItemCoinNumber(), PlayerData::OFFLINE_BALANCE);
    EXPECT_EQ(Player().GetDisplayDiamondNumber(), PlayerData::OFFLINE_BALANCE);
    SelectCoinItem(1, 500);
    EXPECT_TRUE(StartGame());
    int waited = 0;
    Player().WaitUntilUseCoinRequestFinish([&waited](void*) { ++waited; }, nullptr, true);
    // The callback has already run inside the call, before any pumping, because offline there is
    // no reply to wait for.
    EXPECT_EQ(waited, 1);
    // The pause gives an order sent by mistake the time to reach the server before the count is
    // taken.
    PumpFor(50);
    EXPECT_EQ(RequestCount(PlayerData::CMD_COST_ORDER), 0);
}

TEST_F(PlayerDataServer, RejectedOrderInAGameShowsTheErrorBoxInsteadOfResending)
{
    rejectWith = 9;
    // The delay keeps the order in flight while the waiter is registered, so the waiting page can
    // be seen before the refusal arrives.
    server.SetReplyDelay(std::chrono::milliseconds(50));
    ASSERT_TRUE(StartGame());
    int waited = 0;
    Player().WaitUntilUseCoinRequestFinish([&waited](void*) { ++waited; }, nullptr, true);
    EXPECT_TRUE(Player().IsSpendWaiterPending());
    const NPGUIWindow* shown = Lumora::PanelCenter::self->GetPanel(Lumora::PT_WAITING, false);
    EXPECT_TRUE(shown != nullptr && shown->m_bVisible) << "the player waits for the spend";
    ASSERT_TRUE(Pump([] { return !BoxProbe::Open().empty(); }));
    // Waits well beyond the reply delay, so an automatic resend would have been counted. A refusal
    // is not resent without the player's consent, unlike a lost order.
    PumpFor(150);
    EXPECT_EQ(RequestCount(PlayerData::CMD_COST_ORDER), 1);
    EXPECT_EQ(Player().GetDisplayTotalHeartNumber(), 4) << "the refused spend is still pending";
    EXPECT_EQ(waited, 0);

    // Confirming resends the same order; this time the server takes it.
    rejectWith = 0;
    ASSERT_TRUE(BoxProbe::Press(0));
    ASSERT_TRUE(Pump([&] { return waited == 1; }));
    std::vector<CSProto::GoldCostOrder> orders = Orders();
    ASSERT_EQ(orders.size(), 2u);
    // The resend keeps the order's id, so both requests stand for one and the same spend.
    EXPECT_EQ(orders[1].ullTime, orders[0].ullTime);
    // The refused attempt cost nothing on the server and the accepted one took a heart: 5 - 1 = 4.
    EXPECT_EQ(Player().GetHearts(), 4);
    const NPGUIWindow* waiting = Lumora::PanelCenter::self->GetPanel(Lumora::PT_WAITING, false);
    EXPECT_TRUE(waiting == nullptr || !waiting->m_bVisible) << "the spend done, nothing is waited for";
}

TEST_F(PlayerDataServer, LostOrderInAGameIsResentThreeTimesThenShowsTheErrorBox)
{
    // The server never answers; the request layer's clock runs each order
    // into its time-out.
    double now = 1000.0;
    // The test moves time itself, so the time-outs need no real waiting.
    service->SetClock([&now] { return now; });
    server.SetScript(PlayerData::CMD_COST_ORDER,
                     [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) { reply.send = false; });
    ASSERT_TRUE(StartGame());
    Player().WaitUntilUseCoinRequestFinish([](void*) {}, nullptr, false);
    // The first send and the automatic resends make 1 + MAX_AUTO_RESENDS rounds. In each of them
    // the order must arrive before the clock moves on, and no box may be open yet.
    for (int attempt = 1; attempt <= 1 + PlayerData::MAX_AUTO_RESENDS; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_TRUE(Pump([&] { return RequestCount(PlayerData::CMD_COST_ORDER) == attempt; }));
        EXPECT_TRUE(BoxProbe::Open().empty());
        // One second past the limit makes the request time out at the update that follows.
        now += NPSocketService::REQUEST_TIMEOUT + 1.0;
        NPSocketManager::Update(0.016f);
    }
    ASSERT_NE(BoxProbe::Only(), nullptr);
    // The player can confirm, which sends the order again, or cancel, which leads to the logout
    // question.
    EXPECT_EQ(BoxProbe::Buttons(BoxProbe::Only()), 2);
    PumpFor(50);
    // After the last automatic resend nothing more goes out until the player answers the box.
    EXPECT_EQ(RequestCount(PlayerData::CMD_COST_ORDER), 1 + PlayerData::MAX_AUTO_RESENDS);
    EXPECT_EQ(Player().GetDisplayTotalHeartNumber(), 4) << "the spend stays pending";
}

TEST_F(PlayerDataServer, CancellingTheErrorBoxTwiceOffersItAgainThenLogsOut)
{
    rejectWith = 9;
    ASSERT_TRUE(StartGame());
    // Here the refusal is in before anybody waits, unlike in the test where the waiter comes
    // first. The box then has to come from the waiting call itself.
    ASSERT_TRUE(WaitIdle());
    Player().WaitUntilUseCoinRequestFinish([](void*) {}, nullptr, true);
    ASSERT_NE(BoxProbe::Only(), nullptr) << "failed and idle: the box at once";
    const std::string errorTitle = BoxProbe::Title(BoxProbe::Only());
    // Button 1 cancels and button 0 confirms, in the error box and in the logout question alike.
    ASSERT_TRUE(BoxProbe::Press(1));
    ASSERT_NE(BoxProbe::Only(), nullptr);
    EXPECT_NE(BoxProbe::Title(BoxProbe::Only()), errorTitle) << "the logout question";
    // It warns that the server has not confirmed the spend (row 171, which
    // the options page's own log-out question does not share).
    const std::string question = BoxProbe::Text(BoxProbe::Only());
    ASSERT_FALSE(question.empty()) << "the language table is loaded";
    EXPECT_EQ(question, Lumora::GetTranslation(171));
    EXPECT_NE(question.find("not been confirmed"), std::string::npos) << question;
    ASSERT_TRUE(BoxProbe::Press(1));
    ASSERT_NE(BoxProbe::Only(), nullptr);
    EXPECT_EQ(BoxProbe::Title(BoxProbe::Only()), errorTitle) << "cancel on the logout question asks again";
    // The second round cancels the error box again but confirms the question, which finally drops
    // the unconfirmed order and logs out.
    ASSERT_TRUE(BoxProbe::Press(1));
    ASSERT_TRUE(BoxProbe::Press(0));
    EXPECT_EQ(Player().GetOrderInFlight().bCount, 0) << "logged out";
    EXPECT_EQ(ItemData::self->GetItemByTypeIndex(0).orderValue, 0) << "the catalogue was rebuilt";
}

TEST_F(PlayerDataServer, PlayerNotificationKeepsTheLocalRankBits)
{
    // The pushed record is also copied into the player's own row of the friend list, so the list
    // must exist before the push.
    Lumora::FriendListData::Create();
    // The rank bits are bits 20 to 23 of the toggle word. They belong to the client between
    // logins, while the other bits follow the server.
    const uint32_t rankBits = 0xFu << 20;
    Player().DealCltPlayer(PlayerRecord(5, 1000, (0x5u << 20) | 1u)->stCltPlayer, true);
    EXPECT_EQ(Player().GetToggleSetting(), (0x5u << 20) | 1u);
    // The coins serve as the sign that the push has been handled: 1234 differs from the 1000 dealt
    // before.
    ASSERT_TRUE(PushAndWait(PlayerData::CMD_PLAYER, *PlayerRecord(5, 1234, (0xAu << 20) | 8u),
                            [] { return PlayerData::self->GetCoins() == 1234; }));
    // The client had 5 in the rank bits and the server sent 0xA, so 5 stays. Below them the
    // server's 8 replaces the client's 1.
    EXPECT_EQ(Player().GetToggleSetting() & rankBits, 0x5u << 20);
    EXPECT_EQ(Player().GetToggleSetting() & ~rankBits, 8u);
    const Lumora::FriendListData::FriendInfo* own = Lumora::FriendListData::self->GetFriendInfo(Player().GetPlayerID());
    ASSERT_NE(own, nullptr) << "the notification copies the player into his own row";
    EXPECT_EQ(own->toggleSetting, Player().GetToggleSetting());
    Player().DealCltPlayer(PlayerRecord(5, 1000, 0xAu << 20)->stCltPlayer, true);
    EXPECT_EQ(Player().GetToggleSetting(), 0xAu << 20) << "the login record replaces them";
}

TEST_F(PlayerDataServer, OverOldRankStoresOnlyBetterValues)
{
    Player().SetOverOldRank(1, 1);
    EXPECT_EQ(Player().GetOverOldRank(1), 1);
    // Reading hands the value out and clears it to -1, yet what was stored still counts for later
    // comparisons.
    EXPECT_EQ(Player().GetOverOldRank(1), -1) << "read once";
    // A smaller value is better, so 2 does not beat the 1 stored before, even though that 1 has
    // been read. This and the next two calls send nothing either.
    Player().SetOverOldRank(1, 2);
    Player().SetOverOldRank(3, 0);
    Player().SetOverOldRank(2, 3);
    EXPECT_EQ(Player().GetOverOldRank(1), -1) << "nothing new";
    Player().SetOverOldRank(1, 0);
    EXPECT_EQ(Player().GetOverOldRank(1), 0);
    ASSERT_TRUE(Pump([&] { return RequestCount(PlayerData::CMD_TOGGLE_BIT) == 2; }));
    // The wait after the second request would let a third one arrive, so the exact count below
    // also covers the calls that stored nothing.
    PumpFor(50);
    std::vector<CSProto::SetToggleBitReq> sent;
    for (const FakeGameServer::Request& request : server.Requests())
        if (request.head.wCmd == PlayerData::CMD_TOGGLE_BIT)
            sent.push_back(request.body->stSetToggleBitReq);
    ASSERT_EQ(sent.size(), 2u);
    // Bit 20 is the lowest of the rank bits. The value sent is one more than the one stored: 1
    // goes out as 2, then 0 as 1.
    EXPECT_EQ(sent[0].bBit, 20);
    EXPECT_EQ(sent[0].bValue, 2);
    EXPECT_EQ(sent[1].bBit, 20);
    EXPECT_EQ(sent[1].bValue, 1);
}

TEST_F(PlayerDataServer, LeaveGameReasonsPickTheirTextsAndEndTheSignIn)
{
    // With an empty table the text of row 177 reads "text177", so the cases can name the row they
    // expect.
    TestLanguage language({});
    struct Case
    {
        uint8_t reason;
        const char* text;
    };
    // Reasons 3 to 7 have texts of their own. The 2 and the 8 on either side of them fall back to
    // row 175.
    const Case cases[] = {{3, "text177"}, {4, "text176"}, {5, "text180"}, {6, "text213"},
                          {7, "text209"}, {2, "text175"}, {8, "text175"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.reason));
        // The notice of the previous round ended the sign-in, so it has to be restored for the
        // check below to mean anything.
        Player().SetLogin(true);
        for (Lumora::MessageBoxUI* open : BoxProbe::Open())
            open->Close(); // unanswered: only the last one is confirmed
        auto note = Body(PlayerData::CMD_LEAVE_GAME);
        note->stLeaveGameNot.bReason = c.reason;
        ASSERT_TRUE(
            PushAndWait(PlayerData::CMD_LEAVE_GAME, *note, [] { return !BoxProbe::Open().empty(); }));
        Lumora::MessageBoxUI* box = BoxProbe::Only();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(BoxProbe::Text(box), c.text);
        // There is nothing to choose, just one button to confirm. The sign-in has ended by then,
        // before the player presses it.
        EXPECT_EQ(BoxProbe::Buttons(box), 1);
        EXPECT_FALSE(Player().IsLogin());
        EXPECT_EQ(Player().GetLeaveGameReason(), c.reason);
    }
    // Confirming the notice completes the logout, which the rebuilt catalogue shows.
    ASSERT_TRUE(BoxProbe::Press(0));
    EXPECT_EQ(ItemData::self->GetItemByTypeIndex(0).orderValue, 0) << "the catalogue was rebuilt";
}

TEST_F(PlayerDataServer, LoginFeedFillsIdentityRecordsAndConfiguration)
{
    CSProto::CltStaticPlayer identity{};
    std::strcpy(identity.szPlayerID, "P77");
    std::strcpy(identity.szName, "Ada");
    Player().DealStaticCltPlayer(identity);
    CSProto::CltConfig config{};
    config.bMaxHeart = 5;
    // The value comes back as 3 below: the hundred is left out and the part above it remains.
    config.bVipAdd = 103;
    config.wHeartRecoverTime = 300;
    // Index 6 is the last of the seven days, so the whole week must have been copied for it to
    // read back.
    config.stLoginReward.awDayReward[6] = 70;
    Player().DealCltConfig(config);
    EXPECT_EQ(Player().GetPlayerID(), "P77");
    EXPECT_EQ(Player().GetPlayerName(), "Ada");
    EXPECT_EQ(Player().GetHeartMax(), 5);
    EXPECT_EQ(Player().GetVIPAddNumber(), 3);
    EXPECT_EQ(Player().GetHeartRecoverTotalTime(), 300);
    ASSERT_NE(Lumora::GameData::self->GetLoginRewardByIndex(6), nullptr);
    EXPECT_EQ(*Lumora::GameData::self->GetLoginRewardByIndex(6), 70);
    // Level and score come from the record SetUp dealt; neither the identity nor the configuration
    // may disturb them.
    EXPECT_EQ(Player().GetLevel(), 4);
    EXPECT_EQ(Player().GetScoreByMode(1), 321);
}

TEST_F(PlayerDataServer, ConfigurationReachesNearbyAchievementsStatisticsAndGameplay)
{
    // The configuration is handed on to these objects while it is dealt, so they have to exist
    // before DealCltConfig.
    Lumora::PairlinkConfig::Create();
    Lumora::LBSFriendListData::Create();
    Lumora::FocusListData::Create();
    Lumora::AchieveManager::Create();
    CSProto::CltConfig config{};
    config.wMaxNoResponseSend = 6;
    config.wPaperMaxSize = 3;
    config.bBombKillCount = 12;
    // The count says how many of the values are thresholds, and the histogram gets one zero for
    // each of the three.
    config.stSafeCheck.wCount = 3;
    config.stSafeCheck.awValue[0] = 500;
    config.stSafeCheck.awValue[1] = 1000;
    config.stSafeCheck.awValue[2] = 2000;
    // The leading 0 is not among the data read back: the four data values are 7, 8, 9 and 10, so
    // index 3 gives 10.
    config.astAchieve[1] = {0, 7, 8, 9, 10};
    config.dwValue1 = 999999;
    config.bInviteReward = 1;
    config.bFocusMinNum = 4;
    // The 7 must be gone afterwards, because the thresholds of a new configuration replace the old
    // ones instead of being added to them.
    Lumora::GameData::self->GetSafeCheckInfo().AddThreshold(7); // from an earlier configuration
    Player().DealCltConfig(config);

    EXPECT_EQ(Lumora::LBSFriendListData::self->GetMaxNoResponseSendNum(), 6);
    EXPECT_EQ(Lumora::LBSFriendListData::self->GetPaperMaxSize(), 3);
    EXPECT_EQ(Lumora::PairlinkConfig::self->GetQuickBombInterval(), 12);
    EXPECT_EQ(Lumora::GameData::self->GetSafeCheckInfo().m_Thresholds, (std::vector<int32_t>{500, 1000, 2000}));
    EXPECT_EQ(Lumora::GameData::self->GetSafeCheckInfo().m_Histogram, (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(Lumora::AchieveManager::self->GetAchieveConfigData(1, 3), 10);
    EXPECT_EQ(Lumora::PairlinkConfig::self->GetScoreCap(), 999999u);
    EXPECT_TRUE(Lumora::PairlinkConfig::self->IsUsingInviteReward());
    EXPECT_EQ(Lumora::FocusListData::self->GetFocusDataMinNum(), 4);

    // The zeroes of an older server's record keep the client's own values.
    config.bBombKillCount = 0;
    config.dwValue1 = 0;
    Player().DealCltConfig(config);
    EXPECT_EQ(Lumora::PairlinkConfig::self->GetQuickBombInterval(), 12);
    EXPECT_EQ(Lumora::PairlinkConfig::self->GetScoreCap(), 999999u);

    // The fixture's TearDown does not destroy these three, so the test does it, in the reverse
    // order of creation.
    Lumora::AchieveManager::Destroy();
    Lumora::FocusListData::Destroy();
    Lumora::LBSFriendListData::Destroy();
}

TEST_F(PlayerDataServer, HeartTimerAsksForHeartsOnceTheWaitIsOver)
{
    server.SetScript(PlayerData::CMD_QUERY_GOLD, [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
        reply.body->stQueryGoldInfoRes.stHeartInfo.dwHeartNum = 2;
        reply.body->stQueryGoldInfoRes.stHeartInfo.dwRecoverTime = 600;
    });
    CSProto::CltConfig config{};
    // The maximum lies above the single heart dealt below, so there is a heart left to recover and
    // the timer has something to wait for.
    config.bMaxHeart = 5;
    Player().DealCltConfig(config);
    auto record = PlayerRecord(1, 0);
    // The wait is one second, yet the query must not go out in the first two updates of a second
    // each; it has to be out by the fourth.
    record->stCltPlayer.stHeartInfo.dwRecoverTime = 1;
    Player().DealCltPlayer(record->stCltPlayer, true);
    Player().Update(1.0f);
    Player().Update(1.0f);
    EXPECT_EQ(RequestCount(PlayerData::CMD_QUERY_GOLD), 0);
    Player().Update(1.0f);
    Player().Update(1.0f);
    ASSERT_TRUE(Pump([] { return PlayerData::self->GetHearts() == 2; }));
    // The updates after the wait must not repeat the question. The reply also starts the next
    // wait, with 600 in place of the finished one.
    EXPECT_EQ(RequestCount(PlayerData::CMD_QUERY_GOLD), 1);
    EXPECT_EQ(Player().GetAutoHeartRecoverTime(), 600);
}

TEST_F(PlayerDataServer, EnterGameReplyFeedsThePlayerInOrder)
{
    // The heartbeat times of the reply are stored in this object, so it must exist before the
    // player enters the game.
    Lumora::LoginNM::Create();
    server.SetScript(100, [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
        CSProto::EnterGameRes& res = reply.body->stEnterGameRes;
        res.chHasData = 1;
        std::strcpy(res.stStaticPlayer.szPlayerID, "P9");
        std::strcpy(res.stStaticPlayer.szName, "Bo");
        res.stPlayer.wLevel = 12;
        res.stPlayer.dwCoin = 640;
        res.stPlayer.stHeartInfo.dwHeartNum = 3;
        // The extra hearts are kept apart from the ordinary ones and added for the display: 3 + 2
        // = 5.
        res.stPlayer.stHeartInfo.dwHeartValue = 2;
        res.stPlayer.stEndlessInfo.dwScore = 900;
        res.stPlayer.stEndlessInfo.wBestRank = 0;
        res.stPlayer.stQuickPlayInfo.wSeasonRank = 7;
        // These two bits are what IsVIP and CanShare read back below.
        res.stPlayer.dwValue = 2 | 4;
        res.stLoginReward.wRewardDay = 3;
        res.stConfig.bMaxHeart = 5;
        // The first time is sent as 4 and reads back as HEART_BEAT_TIME_LIMIT, while the second is
        // taken as sent.
        res.stConfig.bHeartBeatTime = 4;
        res.stConfig.bHeartBeatTime2 = 30;
        res.stConfig.stLoginReward.awDayReward[0] = 10;
    });
    Lumora::GameData::self->Reset();
    ASSERT_TRUE(EnterGame());
    EXPECT_EQ(Player().GetPlayerID(), "P9");
    EXPECT_EQ(Player().GetPlayerName(), "Bo");
    EXPECT_EQ(Player().GetLevel(), 12);
    EXPECT_EQ(Player().GetDisplayItemCoinNumber(), 640);
    EXPECT_EQ(Player().GetDisplayTotalHeartNumber(), 5) << "hearts and extra hearts";
    EXPECT_EQ(Player().GetScoreByMode(2), 900);
    EXPECT_FLOAT_EQ(Player().GetQuickRecord().seasonRank, 7.0f);
    EXPECT_FLOAT_EQ(Player().GetEndlessRecord().bestRank, 0.0f);
    EXPECT_TRUE(Player().IsVIP());
    EXPECT_TRUE(Player().CanShare());
    EXPECT_EQ(Lumora::GameData::self->GetLoginRewardDay(), 3);
    // One day was given a reward, but the whole week of seven entries is stored, zeroes included.
    EXPECT_EQ(Lumora::GameData::self->GetLoginRewardCount(), 7u);
    EXPECT_FLOAT_EQ(Lumora::LoginNM::self->m_fHeartBeatTime, PlayerData::HEART_BEAT_TIME_LIMIT);
    EXPECT_FLOAT_EQ(Lumora::LoginNM::self->m_fHeartBeatTime2, 30.0f);
}

TEST_F(PlayerDataServer, BalanceQueryNamesThePaymentPlatformAndSetsTheDiamonds)
{
    // The platform name is taken from the deploy settings when the query is made and goes out as
    // the second text, so it must be set before RequestBalance.
    DeploySettings::Set(PlayerData::PAYMENT_PLATFORM_SETTING, "pf-test");
    server.SetScript(PlayerData::CMD_BALANCE_QUERY, [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
        reply.body->stBalanceQueryRes.dwBalance = 55;
    });
    int calls = 0;
    int context = 0;
    // The context pointer comes back to the callback unchanged. The callback runs while the
    // network is pumped, not inside this call.
    Player().RequestBalance(&context, [&](void* passed, int result, bool failed) {
        ++calls;
        EXPECT_EQ(passed, &context);
        EXPECT_EQ(result, 0);
        EXPECT_FALSE(failed);
    });
    FakeGameServer::Request request;
    ASSERT_TRUE(server.WaitForRequest(PlayerData::CMD_BALANCE_QUERY, &request));
    EXPECT_STREQ(request.body->stBalanceQueryReq.szText1, "sss");
    EXPECT_STREQ(request.body->stBalanceQueryReq.szText2, "pf-test");
    EXPECT_STREQ(request.body->stBalanceQueryReq.szText3, "1");
    ASSERT_TRUE(Pump([&] { return calls == 1; }));
    EXPECT_EQ(Player().GetDisplayDiamondNumber(), 55);
    // The settings are process-wide, so the test's platform name would otherwise be seen by later
    // tests.
    DeploySettings::Clear();
}

TEST_F(PlayerDataServer, TodayFlowCountsOnlyTheMobileConnection)
{
    EXPECT_EQ(Player().GetTodayFlow(), 0.0f) << "the test connection is Wi-Fi";
}

TEST_F(PlayerDataServer, LogoutResetsTheStores)
{
    const int16_t week[Lumora::GameData::LOGIN_REWARD_DAYS] = {};
    // A week of zeroes still counts as seven entries, so the count of 0 after the logout shows a
    // real reset.
    Lumora::GameData::self->SetLoginReward(week);
    Lumora::GameData::self->SetSyncServerTime(5);
    // This leaves an order in flight on purpose: its reply would arrive after the logout.
    ASSERT_TRUE(StartGame());
    // The platform login the next start would reuse.
    LoginRet record;
    record.platform = 1;
    record.open_id = "me";
    ASSERT_EQ(1, LumoraAuthRecord::SaveLoginRecord(record));
    Player().Logout();
    EXPECT_FALSE(Player().IsLogin());
    LoginRet left;
    // Loading gives 0 when no record is stored, which is how the next start would find it.
    EXPECT_EQ(LumoraAuthRecord::LoadLoginRecord(left), 0) << "the stored login outlived the logout";
    EXPECT_EQ(Player().GetCoins(), 0u);
    EXPECT_EQ(Player().GetSpendRequestID(), 0u);
    EXPECT_EQ(Lumora::GameData::self->GetLoginRewardCount(), 0u);
    EXPECT_FALSE(Lumora::GameData::self->IsServerTimeInit());
    EXPECT_EQ(ItemData::self->GetItemByTypeIndex(0).orderValue, 0) << "the catalogue was rebuilt";
    // The scripted reply carries the server's coin total, so handling it late would make the
    // cleared balance non-zero.
    PumpFor(100);
    EXPECT_EQ(Player().GetCoins(), 0u) << "the withdrawn order's reply changes nothing";
}

// Both sign-outs end the account session (whose logout closes the game
// connection it is linked to) and the platform login; only the full one
// lets the game's textures go and re-arms the login page's update check.
TEST_F(PlayerDataServer, SignOutsEndTheAccountAndPlatformSessions)
{
    // With nothing listening on the port, the account logout cannot reach a server.
    PointAccountSdkAtClosedPort();
    // The texture phases queue slots of the 2D cache; no picture is loaded.
    const bool ownCache = NP2DSTextureCache::sInstance == nullptr;
    NP2DSTextureCache::Init();
    struct Case
    {
        const char* name;
        void (PlayerData::*signOut)();
        bool full;
    };
    // The two sign-outs share the checks on both sessions. The last field selects the expected
    // texture and login page results.
    const Case cases[] = {{"wait for confirmation", &PlayerData::LogoutButWaitConfirm, false},
                          {"logout", &PlayerData::Logout, true}};
    // The shell's answers re-arm the login page, with no game running.
    ScopedAnswer<Lumora::StoreShell, Lumora::GameStoreShell> shell;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sign-out of the first case closes the account session, so the second case has to log
        // in again before it has anything to close.
        if (service->GetLoginState() != NPSocketService::LOGIN_AUTHENTICATED) {
            service->StartLogin();
            ASSERT_TRUE(Pump([this] { return service->GetLoginState() == NPSocketService::LOGIN_AUTHENTICATED; }));
        }
        Player().SetLogin(true);
        // A new texture manager for each case starts with an empty delete queue, so the count
        // below belongs to this sign-out alone.
        Lumora::TextureManager::Create();
        // Both flags start opposite to what a full logout leaves, so a change is visible, and so
        // is the lack of one after the other sign-out.
        Lumora::LoginGUIImpl::s_Updated = true;
        Lumora::LoginGUIImpl::s_DisableResourceDownload = false;
        LoginRet record;
        record.platform = 2;
        record.open_id = "me";
        ASSERT_EQ(1, LumoraAuthRecord::SaveLoginRecord(record));
        // Remembered before the login service is linked to the connection, so that the fixture's
        // own callback can be put back afterwards.
        NPPortwaySocketServiceCallBack* serviceCallBack = service->GetCallBack();
        NPIOSLoginService::GetInstance()->SetPortwayService(service);

        (Player().*c.signOut)();

        EXPECT_FALSE(Player().IsLogin()) << "no heartbeat goes out any more";
        EXPECT_EQ(service->GetLoginState(), NPSocketService::LOGIN_NONE) << "the account session was left open";
        EXPECT_EQ(service->GetSocketState(), NPSocketService::SOCKET_NONE);
        LoginRet left;
        EXPECT_EQ(LumoraAuthRecord::LoadLoginRecord(left), 0) << "the platform login outlived the sign-out";
        EXPECT_EQ(Lumora::TextureManager::self->GetDeleteQueue().size(), c.full ? 11u : 0u);
        EXPECT_EQ(Lumora::LoginGUIImpl::s_Updated, !c.full) << "the next login page checks for updates";
        EXPECT_EQ(Lumora::LoginGUIImpl::s_DisableResourceDownload, c.full);

        // The callback is restored before the login service is destroyed, so the connection does
        // not go on pointing at an object that is gone.
        service->SetCallBack(serviceCallBack);
        NPIOSLoginService::DestroyInstance();
        Lumora::TextureManager::Destroy();
    }
    Lumora::LoginGUIImpl::ResetStatics();
    if (ownCache)
        NP2DSTextureCache::ShutDown();
}

TEST_F(PlayerDataServer, GameResultSetsBalancesAndDiamondsOnlyWhenItHasThem)
{
    // This is the balance that must survive the first result, whose 9 diamonds are not marked as
    // present.
    Player().SetBalance(40);
    auto result = std::make_unique<CSProto::SeasonScoreRes>();
    result->construct();
    result->wLevel = 5;
    result->dwValue8 = 77;  // experience
    result->dwValue9 = 200; // level-up experience
    result->dwValue10 = 9;  // diamonds
    result->dwValue11 = 333;
    result->stHeartInfo.dwHeartNum = 2;
    result->stQuickPlayInfo.dwBestScore = 4444;
    Player().DealSeasonScore(*result);
    EXPECT_EQ(Player().GetLevel(), 5);
    EXPECT_EQ(Player().GetLevelCurrentExp(), 77);
    EXPECT_EQ(Player().GetLevelUpExp(), 200);
    EXPECT_EQ(Player().GetDisplayItemCoinNumber(), 333);
    EXPECT_EQ(Player().GetDisplayDiamondNumber(), 40) << "no diamonds in this reply";
    EXPECT_EQ(Player().GetHearts(), 2);
    EXPECT_EQ(Player().GetScoreBestByMode(1), 4444);
    // With this flag set the same 9 diamonds are taken. The other balances were taken without it.
    result->bValue5 = 1;
    Player().DealSeasonScore(*result);
    EXPECT_EQ(Player().GetDisplayDiamondNumber(), 9);
}

// A game's result names the achievements it reached (the unlock word, bit
// i for achievement i) and the player's levels in them; each result
// replaces the last one's.
TEST_F(PlayerDataServer, GameResultHandsTheAchievementsWhatTheGameReached)
{
    Lumora::AchieveManager::Create();
    auto result = std::make_unique<CSProto::SeasonScoreRes>();
    result->construct();
    // Bits 0 and 3 are set, so achievements 0 and 3 are reported, in that order. The levels are
    // indexed by the same numbers.
    result->wValue13 = 0b001001;
    result->abValue[0] = 2;
    result->abValue[3] = 1;
    Player().DealSeasonScore(*result);
    EXPECT_EQ(Lumora::AchieveManager::self->GetUnlockAchieveVec(), (std::vector<CSProto::AchieveID>{CSProto::AchieveID(0), CSProto::AchieveID(3)}));
    EXPECT_EQ(Lumora::AchieveManager::self->GetMyselfAchieveAdditionByInex(3), 1);
    // With no bit set the list must become empty, not keep the last game's two achievements.
    result->wValue13 = 0;
    Player().DealSeasonScore(*result);
    EXPECT_TRUE(Lumora::AchieveManager::self->GetUnlockAchieveVec().empty());
    Lumora::AchieveManager::Destroy();
}

TEST_F(PlayerDataServer, InviteRewardIsAskedOnlyWhileTheSwitchIsOn)
{
    Lumora::PairlinkConfig::Create();
    server.SetScript(PlayerData::CMD_INVITE_REWARD, [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
        CSProto::InviteFriendSuccRes& res = reply.body->stInviteFriendSuccRes;
        res.bValue = 4;
        res.bHasReward = 1;
        res.dwValue3 = 12;  // diamonds
        res.dwValue5 = 700; // coins
        res.stHeartInfo.dwHeartNum = 9;
        res.wValue1 = 1; // the counts the main menu's box tells
        res.wValue2 = 2;
        res.wValue4 = 3;
    });
    // Declared before any reply can arrive, so that it records the call in place of the fixture's
    // pages.
    RecordingSocialPages menu; // the main menu's reward box
    Player().SetCurrentInviteInfo(2);
    // A negative count is ignored, so the 2 set before stays.
    Player().SetCurrentInviteInfo(-1);
    EXPECT_EQ(Player().GetCurrentInviteInfo(), 2);
    // The count drops locally from 2 to 1 even while the switch is off; what the switch controls
    // is the question to the server.
    Player().DeductInviteCount();
    EXPECT_EQ(Player().GetCurrentInviteInfo(), 1);
    PumpFor(50);
    EXPECT_EQ(RequestCount(PlayerData::CMD_INVITE_REWARD), 0) << "switch off";

    CSProto::CltConfig config{};
    config.bInviteReward = 1;
    Player().DealCltConfig(config);
    Player().DeductInviteCount();
    // The local count is lowered first, and then the reply's count of 4 replaces it, which shows
    // that the reply has been handled.
    ASSERT_TRUE(Pump([] { return PlayerData::self->GetCurrentInviteInfo() == 4; }));
    EXPECT_EQ(Player().GetDisplayDiamondNumber(), 12);
    EXPECT_EQ(Player().GetDisplayItemCoinNumber(), 700);
    EXPECT_EQ(Player().GetHearts(), 9);
    // The box gets wValue2, wValue4 and wValue1, in that order, and is told once for the one
    // reply.
    EXPECT_EQ(menu.calls, std::vector<std::string>{"MainMenuInviteReward 2 3 1"})
        << "after the heart record, after the diamonds, before the heart record";
}

TEST_F(PlayerDataServer, LostOrderAfterTheGameShowsTheErrorBoxAtOnce)
{
    double now = 1000.0;
    service->SetClock([&now] { return now; });
    server.SetScript(PlayerData::CMD_COST_ORDER,
                     [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) { reply.send = false; });
    ASSERT_TRUE(StartGame());
    // The game has ended before the order is lost. In a game the same loss would first be resent
    // automatically.
    Player().SetOutOfGame(true);
    Player().WaitUntilUseCoinRequestFinish([](void*) {}, nullptr, true);
    ASSERT_TRUE(Pump([&] { return RequestCount(PlayerData::CMD_COST_ORDER) == 1; }));
    now += NPSocketService::REQUEST_TIMEOUT + 1.0;
    ASSERT_TRUE(Pump([] { return !BoxProbe::Open().empty(); }));
    PumpFor(50);
    // One request in total: the box came instead of an automatic resend, not after one.
    EXPECT_EQ(RequestCount(PlayerData::CMD_COST_ORDER), 1);
}

TEST_F(PlayerDataServer, SessionFromTheLoginThroughTwoGamesAndAPurchaseToTheLoginScreen)
{
    Lumora::Game::Create();
    server.SetScript(100, [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
        CSProto::EnterGameRes& res = reply.body->stEnterGameRes;
        res.chHasData = 1;
        std::strcpy(res.stStaticPlayer.szPlayerID, "P1");
        res.stPlayer.dwCoin = 1000;
        res.stPlayer.stHeartInfo.dwHeartNum = 5;
        res.stConfig.bMaxHeart = 5;
    });
    ASSERT_TRUE(EnterGame());
    CSProto::ItemInfoWire owned{};
    owned.shCount = 1;
    // The player owns two of item 4, one for each of the games started below, so neither game
    // costs coins.
    owned.astItem[0] = {4, 2};
    ItemData::self->DealItemRemaining(owned);
    Lumora::GameData::self->SetGameMode(1);
    ItemData::self->SetSelectedItem(4);
    ASSERT_TRUE(StartGame());
    ASSERT_TRUE(StartGame());
    EXPECT_EQ(Player().GetDisplayTotalHeartNumber(), 3);
    // Owned items stay pending like the hearts until the orders are answered, and the count
    // returns to 0 afterwards.
    EXPECT_EQ(ItemData::self->GetItemByTypeIndex(4).pendingUse, 2) << "both games' item is pending";
    ASSERT_TRUE(Pump([&] { return RequestCount(PlayerData::CMD_COST_ORDER) == 2; }));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Orders()[1].astEvent[1].wCostType, PlayerData::COST_OWNED_ITEM);
    EXPECT_EQ(Orders()[1].astEvent[1].dwTime, 4u);
    EXPECT_EQ(ItemData::self->GetItemByTypeIndex(4).pendingUse, 0);

    // Diamonds bought in the store, shipped once the server checks the receipt.
    DeploySettings::Set(Lumora::IAPProductData::PAYMENT_PLATFORM_SETTING, "test-pay");
    DeploySettings::Set(Lumora::IAPProductData::CHECK_TEXT_SETTING, "");
    SdkStoreMainLoop::InstallForProcess();
    Lumora::IAPProductData::Create();
    Lumora::IAPProductData::self->ClearProducts();
    CSProto::IapProductInfo product{};
    std::strcpy(product.szProductID, "diamonds.60");
    product.dwValue = 60;
    Lumora::IAPProductData::self->AddProduct(product);
    // Unfinished purchases are kept in a file, and one left by an earlier run would be delivered
    // again and spoil the counts.
    unlink(StorePaymentQueue::UnfinishedPath().c_str());
    // The store must know the product under the same id as the game's own list, since the two are
    // matched by it.
    StoreCatalogue::Default().AddProduct({"diamonds.60", 0.99, "en_US"});
    Lumora::IAPProductData::self->RequestIAPItemList();
    server.SetScript(Lumora::IAPProductData::IAP_RECHARGE_CMD,
                     [](const FakeGameServer::Request& request, FakeGameServer::Reply& reply) {
                         // The reply repeats the id from the request, so the client can tell which
                         // purchase was confirmed and finish it.
                         std::strcpy(reply.body->stIapRechargeRes.szID, request.body->stIapRechargeReq.szID);
                         reply.body->stIapRechargeRes.dwValue = 60;
                     });
    ASSERT_TRUE(Pump([] {
        // The store's answers wait on the SDK's own run loop, so that loop is run here each time
        // the condition is checked.
        SdkRunLoop::Main().RunDue();
        return Lumora::IAPProductData::self->IsSynced();
    }));
    Lumora::IAPProductData::self->PayforOneTypeProduct(Lumora::IAPProductData::self->GetProductInfo(0));
    ASSERT_TRUE(Pump([] {
        SdkRunLoop::Main().RunDue();
        return PlayerData::self->GetDisplayDiamondNumber() == 60;
    }));
    EXPECT_EQ(RequestCount(Lumora::IAPProductData::IAP_RECHARGE_CMD), 1);
    EXPECT_TRUE(StorePaymentQueue::Default().UnfinishedTransactions().empty()) << "confirmed and finished";
    EXPECT_FALSE(Lumora::IAPProductData::self->HasReceipt());

    Player().Logout();
    EXPECT_EQ(Player().GetPlayerID(), "");
    EXPECT_EQ(Player().GetDisplayDiamondNumber(), 0);
    EXPECT_EQ(Player().GetDisplayItemCoinNumber(), 0);
    EXPECT_FALSE(Lumora::ActivityListData::self->IsInitialized());
    EXPECT_EQ(Lumora::GameData::self->GetLoginRewardCount(), 0u);
    EXPECT_EQ(ItemData::self->GetItemByTypeIndex(0).orderValue, 0) << "the catalogue was rebuilt";
    // After the logout the game is set to load the login screen next.
    EXPECT_EQ(Lumora::Game::self->GetLoader().GetPendingScreen(), Lumora::LumoraLoader::LT_LoginAfter);
    // The store objects outlive the fixture's TearDown, so they are reset here, and the file of
    // unfinished purchases is removed again for the next run.
    Lumora::IAPProductData::Destroy();
    CIapControl::destroyInstance();
    MyStoreObserver::sDestroyInstance();
    StorePaymentQueue::ResetDefault();
    StoreCatalogue::ResetDefault();
    SdkRunLoop::ResetMain();
    unlink(StorePaymentQueue::UnfinishedPath().c_str());
}

// A logout takes the waiting page down: nothing the player waited on is
// left to answer.
TEST(PlayerDataLogout, TakesTheWaitingPageDown)
{
    // The logout may bring up the socket service by itself, so the test remembers whether there
    // was one and destroys just what it added.
    const bool hadService = GameSocketService::GetExisting() != nullptr;
    PlayerData::Create();
    {
        // The recorder lives in a block of its own, so it is gone before the player data is
        // destroyed and sees the logout's calls alone.
        RecordingSocialPages pages;
        PlayerData::self->Logout();
        const std::string waiting = "SetPageVisible " + std::to_string(Lumora::PT_WAITING);
        int shownOrHidden = 0;
        // Adds 1 for a call that starts with the page command, whichever page it names. Together
        // with the check for the waiting page this rules out that another page was shown or
        // hidden.
        for (const std::string& call : pages.calls)
            shownOrHidden += call.rfind("SetPageVisible ", 0) == 0;
        EXPECT_EQ(shownOrHidden, 1) << ::testing::PrintToString(pages.calls);
        EXPECT_EQ(pages.Count(waiting + " 0"), 1) << ::testing::PrintToString(pages.calls);
    }
    PlayerData::Destroy();
    Lumora::KestrelPlatformUtil::DestroyIns();
    if (!hadService)
        GameSocketService::DestroyInstance();
}

TEST(PlayerDataFlow, TableHoldsFourteenDaysAroundToday)
{
    PlayerData::Create();
    const std::map<int, float>& flow = PlayerData::self->GetFlowDataMap();
    EXPECT_EQ(flow.size(), size_t(PlayerData::FLOW_DAYS));
    std::string today = PlayerData::GetTodayTimeStr();
    // The text is "FLOW" and eight digits of the date. Without its first four characters it gives
    // the number that serves as the table's key.
    ASSERT_EQ(today.size(), 12u);
    EXPECT_EQ(flow.count(std::stoi(today.substr(4))), 1u);
    PlayerData::Destroy();
}

// Seconds since 1970 of a local date and time.
long LocalSeconds(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t{};
    // The tm structure counts years from 1900 and months from 0, so June 2023 becomes 123 and 5.
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return static_cast<long>(std::mktime(&t));
}

// With the server's clock synchronised, the day and its weekday both come
// from it: one second either side of midnight the window moves by a week
// from one Monday to the next, whatever day the machine's own clock (years
// later, and always more than an hour away) says.
TEST(PlayerDataFlow, WindowAndTodayComeFromTheServerClockAroundMidnight)
{
    struct Case
    {
        const char* name;
        long server;
        int first; // the window's first and last days
        int last;
        const char* today;
    };
    // The window is last week and this week, each Monday to Sunday, with Sunday already opening a
    // new week. It starts six days plus the weekday number before today: Saturday the 17th gives
    // 17 - 6 - 6 = 5, Sunday the 18th gives 18 - 0 - 6 = 12.
    const Case cases[] = {
        {"SaturdayLastSecond", LocalSeconds(2023, 6, 17, 23, 59, 59), 20230605, 20230618, "FLOW20230617"},
        {"SundayFirstSecond", LocalSeconds(2023, 6, 18, 0, 0, 0), 20230612, 20230625, "FLOW20230618"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The clock must be in place before Create, because the table is read straight after it,
        // with no further call to fill it.
        FakeStoreQueries clock;
        clock.serverTime = c.server;
        PlayerData::Create();
        const std::map<int, float>& flow = PlayerData::self->GetFlowDataMap();
        ASSERT_EQ(flow.size(), size_t(PlayerData::FLOW_DAYS));
        // The map is sorted by date number, so its first and last keys are the ends of the window.
        EXPECT_EQ(flow.begin()->first, c.first);
        EXPECT_EQ(flow.rbegin()->first, c.last);
        EXPECT_EQ(PlayerData::GetTodayTimeStr(), c.today);
        EXPECT_EQ(flow.count(std::stoi(std::string(c.today).substr(4))), 1u);
        PlayerData::Destroy();
    }
}

} // namespace
