/*
 * Drives a purchase from the tap to the server's answer: IAPProductData starts the payment, the
 * store queue delivers a transaction, its receipt goes to a fake game server, and the reply
 * decides whether the transaction is finished, kept or checked again. StartShop and StopShop build
 * and drop the singletons around that path, so a test can act out a restart in the middle of a
 * purchase. Deliveries and replies move only while the store's run loop and the sockets are
 * pumped, so tests wait on the number of checks the server has received before they look at
 * balances, boxes or pending transactions.
 */
#include "CIapControl.h"
#include "DeploySettings.h"
#include "GameHelper.h"
#include "GameServiceLogin.h"
#include "GamePages.h"
#include "IAPProductData.h"
#include "BoxProbe.h"
#include "MyStoreObserver.h"
#include "NPGUIWindow.h"
#include "PanelCenter.h"
#include "PlayerData.h"
#include "SdkClock.h"
#include "SdkRunLoop.h"
#include "SdkStoreMainLoop.h"
#include "StorePaymentQueue.h"
#include "SocketPump.h"
#include "StoreProductsRequest.h"
#include "StoreServerFixture.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using Lumora::IAPProductData;
using Lumora::MessageBoxUI;

namespace {

constexpr uint16_t CHECK = IAPProductData::IAP_RECHARGE_CMD;

// The record starts zeroed and at most size - 1 bytes are copied, so the id stays terminated even
// when it is longer than the field.
CSProto::IapProductInfo Record(const char* id, uint32_t value)
{
    CSProto::IapProductInfo record{};
    std::strncpy(record.szProductID, id, sizeof(record.szProductID) - 1);
    record.dwValue = value;
    return record;
}

// The IAP product data over the purchase control and the store stand-in,
// sending its receipt checks to the fake game server, which answers with
// the checked transaction's id and the scripted result.
class IAPProductDataTest : public StoreServerFixture
{
protected:
    // StartShop comes last because it asks for prices at once and may send checks: the catalogue,
    // player, panels and server script must be in place by then.
    void SetUp() override
    {
        StoreServerFixture::SetUp();
        SdkClock::SetShared(clock);
        SdkRunLoop::ResetMain();
        SdkStoreMainLoop::InstallForProcess();
        // An unfinished transaction left by an earlier test would be delivered again at the start
        // of the shop and upset the check counts.
        unlink(StorePaymentQueue::UnfinishedPath().c_str());
        // The two locales give one price with a dollar sign and one with the store's fullwidth yen
        // sign, which the price test tells apart.
        StoreCatalogue::Default().AddProduct({"diamonds.60", 0.99, "en_US"});
        StoreCatalogue::Default().AddProduct({"diamonds.300", 6.0, "zh_CN"});
        DeploySettings::Set(IAPProductData::PAYMENT_PLATFORM_SETTING, "test-pay");
        DeploySettings::Set(IAPProductData::CHECK_TEXT_SETTING, "");
        Lumora::PlayerData::Create();
        // Two characters are enough for checks to be sent; with a one-character id the shop sends
        // none.
        Lumora::PlayerData::self->SetPlayerID("P1");
        Lumora::PanelCenter::Create();
        // The shop the boxes stand over is the game's page.
        Lumora::InstallGamePages(*Lumora::PanelCenter::self);
        BoxProbe::CloseAll();
        // The result is read anew for each request, so a test can change the outcome between two
        // checks without setting a new script.
        server.SetScript(CHECK, [this](const FakeGameServer::Request& request, FakeGameServer::Reply& reply) {
            reply.body->stIapRechargeRes.iResult = result.load();
            std::strcpy(reply.body->stIapRechargeRes.szID, request.body->stIapRechargeReq.szID);
            // Sent with every result, but it becomes the shown balance only after answer 0; the
            // other answers leave the balance as it was.
            reply.body->stIapRechargeRes.dwValue = 460;
        });
        StartShop();
    }
    // The shop goes first, while the panels and the player data it works with still exist. The
    // unfinished transactions are removed only after the queue has been reset.
    void TearDown() override
    {
        StopShop();
        StoreCatalogue::ResetDefault();
        Lumora::PanelCenter::Destroy();
        Lumora::PlayerData::Destroy();
        BoxProbe::CloseAll();
        SdkRunLoop::ResetMain();
        SdkClock::SetShared(nullptr);
        unlink(StorePaymentQueue::UnfinishedPath().c_str());
        StoreServerFixture::TearDown();
    }

    // The shop's products, their store prices and the store observer, as at
    // a start of the game.
    void StartShop()
    {
        IAPProductData::Create();
        Store().ClearProducts();
        Store().AddProduct(Record("diamonds.60", 60));
        Store().AddProduct(Record("diamonds.300", 300));
        // The prices arrive through the run loop, so the list is not synced until RunStore has
        // delivered them.
        Store().RequestIAPItemList();
        RunStore();
        // A failed ASSERT leaves only this helper, not the test that called it; the test goes on
        // with an unsynced shop.
        ASSERT_TRUE(Store().IsSynced());
    }
    // The game ends; the store keeps its unfinished transactions.
    void StopShop()
    {
        // Taken down from the shop inwards, so nothing that listens to the queue is left when the
        // queue itself is reset.
        IAPProductData::Destroy();
        CIapControl::destroyInstance();
        MyStoreObserver::sDestroyInstance();
        StorePaymentQueue::ResetDefault();
    }
    // Several turns, so that work queued by one turn is run by a later one. Four is a fixed bound
    // and not a wait: for anything that needs a server reply, use the WaitFor helpers.
    static void RunStore()
    {
        for (int i = 0; i < 4; ++i)
            SdkRunLoop::Main().RunDue();
    }

    static IAPProductData& Store() { return *IAPProductData::self; }
    // A panel that does not exist counts as hidden, so this can be asked before the waiting page
    // was ever opened.
    static bool WaitingShown()
    {
        NPGUIWindow* waiting = Lumora::PanelCenter::self->GetPanel(IAPProductData::WAITING_PANEL, false);
        return waiting != nullptr && waiting->m_bVisible;
    }
    // These are plain pointers to the queue's transactions. Copy the id or receipt before StopShop
    // or a confirming reply, as the tests below do.
    static std::vector<const StoreTransaction*> Unfinished()
    {
        return StorePaymentQueue::Default().UnfinishedTransactions();
    }
    // Store deliveries and check replies until the count of checks grew.
    // Until the server has `count` checks.
    void WaitForCheckRequests(size_t count)
    {
        // The store has to be run inside the loop, since a check goes out only after its
        // transaction is delivered. The count is the total since the test began, so a second check
        // is waited for with 2, not 1.
        ASSERT_TRUE(PumpUntil([&] {
            RunStore();
            return CountRequests(CHECK) >= count;
        }));
    }
    // Until the server has `count` checks and the game their answers.
    void WaitForChecks(size_t count)
    {
        // The request must be seen first: before anything is sent there is nothing unanswered, and
        // the second wait alone could end at once.
        WaitForCheckRequests(count);
        ASSERT_TRUE(PumpUntil(GameServiceLogin::AllAnswered)) << "the check's answer never came";
    }
    // Buys the first product in the store and waits for its check's reply.
    void PayAndWaitForCheck()
    {
        // Taken before the payment, so the helper can be used repeatedly: with 2 checks already
        // made it waits for the third.
        const size_t before = CountRequests(CHECK);
        Store().PayforOneTypeProduct(Store().GetProductInfo(0));
        WaitForChecks(before + 1);
    }

    std::shared_ptr<SdkManualClock> clock = std::make_shared<SdkManualClock>();
    // Atomic, so a test may set it while the server's script reads it, whichever thread that
    // script runs on.
    std::atomic<int> result{0};
};

TEST_F(IAPProductDataTest, PriceTextsAreWidenedBoundedAndShowTheYenSign)
{
    EXPECT_EQ(std::wstring(Store().GetProductInfo(0).price.data()), L"$0.99") << "the store's price in its locale";
    EXPECT_EQ(std::wstring(Store().GetProductInfo(1).price.data()),
              L"\u00A5"
              L"6.00")
        << "the fullwidth sign of the store shows as the yen sign";
    struct Case
    {
        std::string price;
        std::wstring shown;
    };
    // A euro sign of three UTF-8 bytes becomes one wide character, 20 digits are cut to 15 plus
    // the terminator, and the byte FF, which is never valid UTF-8, becomes the replacement
    // character. The narrow literals are split after the hex escape because a following digit
    // would be read as part of it.
    const Case cases[] = {
        {"\xEF\xBF\xA5"
         "6",
         L"\u00A5"
         L"6"},
        {"$0.99", L"$0.99"},
        {"\xE2\x82\xAC"
         "1,09",
         L"\u20AC"
         L"1,09"},
        {"12345678901234567890", L"123456789012345"},
        {"\xFF"
         "1",
         L"\uFFFD"
         L"1"},
        {"", L""},
    };
    for (const Case& c : cases) {
        // Set by product id but read back by list index, so this also shows that the price lands
        // on the right entry and leaves its value alone.
        Store().SetProductPrice("diamonds.300", c.price);
        const Lumora::IAPProductInfo product = Store().GetProductInfo(1);
        EXPECT_EQ(std::wstring(product.price.data()), c.shown) << c.price;
        EXPECT_EQ(product.price.back(), L'\0');
        EXPECT_EQ(product.value, 300u);
    }
    EXPECT_EQ(std::wstring(Store().GetProductInfo(0).price.data()), L"$0.99") << "another product's price stays";
    EXPECT_EQ(Store().GetProductInfo(7).value, 0u) << "an index outside the list gives a zeroed product";
}

// Covers three states of the list: already synced, waiting for an answer, and answered with
// nothing to sell.
TEST_F(IAPProductDataTest, NewShopListAsksTheStoreAgainBeforeCallingBack)
{
    int calls = 0;
    // It captures nothing, so it converts to a plain function pointer; the counter travels through
    // the context pointer instead.
    auto count = [](void* context) { ++*static_cast<int*>(context); };
    Store().WaitUntilSyncIAPItemDataFinish(count, &calls);
    EXPECT_EQ(calls, 1) << "synced: at once";

    // With answers held back, the call stays in the waiting state for as long as the test needs to
    // look at it.
    StoreCatalogue::Default().HoldAnswers(true);
    Store().ClearProducts();
    Store().AddProduct(Record("diamonds.60", 60));
    Store().WaitUntilSyncIAPItemDataFinish(count, &calls);
    RunStore();
    EXPECT_EQ(calls, 1) << "a price request is in progress";
    StoreCatalogue::Default().ReleaseAnswers();
    RunStore();
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(Store().IsSynced());

    // The callback tells that the asking is over, not that it worked: with an empty catalogue it
    // is still called, and IsSynced has to be asked for the outcome.
    StoreCatalogue::Default().Clear();
    Store().ClearProducts();
    Store().AddProduct(Record("diamonds.60", 60));
    Store().WaitUntilSyncIAPItemDataFinish(count, &calls);
    RunStore();
    EXPECT_EQ(calls, 3) << "no product the store sells";
    EXPECT_FALSE(Store().IsSynced());
}

// The shop reply's product ids are kept up to 95 bytes, always ended.
TEST_F(IAPProductDataTest, ProductIdsAreKeptUpTo95Bytes)
{
    // 95 just fits, 96 is one byte too long and 127 is far over; all three must read back as 95
    // characters.
    for (size_t length : {95u, 96u, 127u}) {
        Store().ClearProducts();
        Store().AddProduct(Record(std::string(length, 'p').c_str(), 60));
        const Lumora::IAPProductInfo product = Store().GetProductInfo(0);
        // Bounded by the array's size, so a missing terminator fails the comparison instead of
        // reading past the end.
        EXPECT_EQ(std::string(product.productId.data(), strnlen(product.productId.data(), product.productId.size())),
                  std::string(95, 'p'))
            << length;
        EXPECT_EQ(product.productId.back(), '\0') << length;
    }
}

// The game server's products are named to the store once, however often
// the store is asked for its prices.
TEST_F(IAPProductDataTest, TheServersProductsAreNamedOnceHoweverOftenTheStoreIsAsked)
{
    // StartShop has asked once already, so this is the second time. Were the ids appended again,
    // index 2 would hold one instead of null.
    Store().RequestIAPItemList();
    RunStore();
    const CIapControl* control = CIapControl::getInstance();
    EXPECT_STREQ(control->getGameServerProductInfo(0), "diamonds.60");
    EXPECT_STREQ(control->getGameServerProductInfo(1), "diamonds.300");
    EXPECT_EQ(control->getGameServerProductInfo(2), nullptr);
}

TEST_F(IAPProductDataTest, CheckCarriesTheReceiptAndTheDeploymentStrings)
{
    // A refused transaction stays in the queue, so its id and receipt can still be read after the
    // check and compared with what was sent.
    result = IAPProductData::RESULT_REFUSED;
    PayAndWaitForCheck();
    ASSERT_EQ(Unfinished().size(), 1u);
    const std::string id = Unfinished()[0]->identifier;
    const std::string storeReceipt = Unfinished()[0]->receipt;
    // A long receipt passed straight to IapCheck, with no payment behind it, shows that the text
    // reaches the server uncut.
    const std::string receipt(3000, 'r');
    Store().IapCheck(receipt, "tx-42");
    WaitForChecks(2);
    const auto checks = RequestsOf(CHECK);
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_EQ(std::string(checks[0].body->stIapRechargeReq.szID), id);
    EXPECT_EQ(std::string(checks[0].body->stIapRechargeReq.szReceipt), storeReceipt) << "the store's receipt";
    const CSProto::IapRechargeReq& sent = checks[1].body->stIapRechargeReq;
    EXPECT_STREQ(sent.szID, "tx-42");
    EXPECT_EQ(std::string(sent.szReceipt), receipt);
    EXPECT_STREQ(sent.szText1, "");
    EXPECT_STREQ(sent.szText2, "test-pay");
    EXPECT_STREQ(sent.szText3, "1");
}

// Kept transactions pile up over the cases: the queue holds 0 after each of the first two, 1 after
// the refusal and 2 after the invalid receipt. Hence each case compares with the size it started
// from.
TEST_F(IAPProductDataTest, CheckRepliesFinishTheTransactionOrKeepItPending)
{
    struct Case
    {
        int result;
        bool finished;
        int balance; // -1: unchanged
        int boxText; // 0: no box
    };
    const Case cases[] = {
        {0, true, 460, 0},
        {IAPProductData::RESULT_SHIPPED_ALREADY, true, -1, 0},
        {IAPProductData::RESULT_REFUSED, false, -1, 211},
        {IAPProductData::RESULT_INVALID, false, -1, 212},
    };
    for (const Case& c : cases) {
        // A balance other than 460, so that a reply which must not touch it can be told from one
        // that sets it.
        Lumora::PlayerData::self->SetBalance(7);
        BoxProbe::CloseAll();
        result = c.result;
        const size_t before = Unfinished().size();
        PayAndWaitForCheck();
        EXPECT_EQ(Unfinished().size(), before + (c.finished ? 0 : 1)) << c.result;
        // The purchase control keeps its own list of pending transactions, which must stay in step
        // with the store's queue.
        EXPECT_EQ(CIapControl::getInstance()->GetPendingTransactions().size(), Unfinished().size()) << c.result;
        EXPECT_EQ(Lumora::PlayerData::self->GetDisplayDiamondNumber(), c.balance < 0 ? 7 : c.balance) << c.result;
        EXPECT_EQ(Store().HasReceipt(), !c.finished) << c.result;
        EXPECT_FALSE(WaitingShown());
        if (c.boxText == 0) {
            EXPECT_TRUE(BoxProbe::Open().empty()) << c.result;
        } else {
            MessageBoxUI* box = BoxProbe::Only();
            ASSERT_NE(box, nullptr) << c.result;
            EXPECT_EQ(BoxProbe::Title(box), Lumora::GetTranslation(202));
            EXPECT_EQ(BoxProbe::Text(box), Lumora::GetTranslation(unsigned(c.boxText)));
            // One button only: these answers are final for now, unlike the two-button box that
            // offers a retry.
            EXPECT_EQ(BoxProbe::Buttons(box), 1);
        }
    }
}

// Runs four starts of the game: the purchase is refused in the first two, confirmed in the third
// and gone in the fourth.
TEST_F(IAPProductDataTest, PurchaseSurvivesRestartsUntilTheServerConfirmsIt)
{
    result = IAPProductData::RESULT_REFUSED;
    PayAndWaitForCheck();
    ASSERT_EQ(Unfinished().size(), 1u);
    const std::string id = Unfinished()[0]->identifier;

    StopShop();
    StartShop();
    WaitForChecks(2);
    EXPECT_EQ(std::string(RequestsOf(CHECK).back().body->stIapRechargeReq.szID), id) << "checked again at start";
    ASSERT_EQ(Unfinished().size(), 1u);

    // Set before the restart, because the check goes out as part of starting and must already meet
    // the new answer.
    result = 0;
    StopShop();
    StartShop();
    WaitForChecks(3);
    EXPECT_EQ(std::string(RequestsOf(CHECK).back().body->stIapRechargeReq.szID), id);
    EXPECT_TRUE(Unfinished().empty()) << "answer 0 finishes it";
    EXPECT_EQ(Lumora::PlayerData::self->GetDisplayDiamondNumber(), 460);

    StopShop();
    StartShop();
    // There is no event to wait for when nothing should happen, so time is given for a stray check
    // to reach the server.
    PumpFor(100);
    RunStore();
    EXPECT_EQ(CountRequests(CHECK), 3u) << "nothing left to check";
}

TEST_F(IAPProductDataTest, OneCharacterPlayerIdSendsNoCheck)
{
    Lumora::PlayerData::self->SetPlayerID("P");
    Store().PayforOneTypeProduct(Store().GetProductInfo(0));
    RunStore();
    PumpFor(100);
    EXPECT_EQ(CountRequests(CHECK), 0u);
    EXPECT_EQ(Unfinished().size(), 1u) << "the store keeps the paid transaction";
}

TEST_F(IAPProductDataTest, FailedPaymentShowsItsBoxAndSendsThePendingCheckAgain)
{
    result = IAPProductData::RESULT_REFUSED;
    PayAndWaitForCheck();
    ASSERT_EQ(Unfinished().size(), 1u);
    const std::string pending = Unfinished()[0]->identifier;
    // Without the shop page the store's messages show no box, and the failure box below would
    // never appear.
    Lumora::PanelCenter::self->GetPanel(IAPProductData::SHOP_PANEL, true);
    BoxProbe::CloseAll();
    StorePaymentQueue::Default().SetPaymentScript("diamonds.60", {{StoreTransaction::FAILED, 5}});
    Store().PayforOneTypeProduct(Store().GetProductInfo(0));
    // The failed payment has no check of its own; the second one is the earlier refused purchase
    // being sent again.
    WaitForChecks(2);
    EXPECT_EQ(std::string(RequestsOf(CHECK).back().body->stIapRechargeReq.szID), pending);
    // The refused check answers with a box of its own beside it.
    const std::vector<MessageBoxUI*> open = BoxProbe::Open();
    // Two boxes are open and their order is not relied on, so the right one is found by its title.
    const auto failed = std::find_if(open.begin(), open.end(), [](MessageBoxUI* box) {
        return BoxProbe::Title(box) == Lumora::GetTranslation(80);
    });
    ASSERT_NE(failed, open.end()) << open.size() << " boxes open";
    EXPECT_EQ(BoxProbe::Text(*failed), Lumora::GetTranslation(83)) << "payment failed";
    EXPECT_EQ(Unfinished().size(), 1u) << "the failed payment is finished, the pending one is not";
}

// The payment makes check 1, and pressing the box of failure n sends check n + 1. Failures 1 to 5
// offer a retry, failure 6 shows the purchase-failed panel, and its button sends check 7.
TEST_F(IAPProductDataTest, SixFailedChecksGiveFiveRetryBoxesThenThePurchaseFailedBox)
{
    // Pins the wording once, since the comparisons below only set one lookup against another and
    // would also pass with a wrong text.
    ASSERT_EQ(Lumora::GetTranslation(208), "Your purchase could not be checked. Try again?");
    result = -1;
    PayAndWaitForCheck();
    ASSERT_EQ(Unfinished().size(), 1u);
    const std::string receipt = Unfinished()[0]->receipt;
    const std::string id = Unfinished()[0]->identifier;
    for (int failure = 1; failure <= 6; ++failure) {
        MessageBoxUI* box = BoxProbe::Only();
        ASSERT_NE(box, nullptr) << failure;
        if (failure <= IAPProductData::RETRY_BOXES) {
            EXPECT_EQ(BoxProbe::Title(box), Lumora::GetTranslation(202)) << failure;
            EXPECT_EQ(BoxProbe::Text(box), Lumora::GetTranslation(208)) << failure;
            EXPECT_EQ(BoxProbe::Buttons(box), 2);
        } else {
            EXPECT_TRUE(BoxProbe::Shown(box->m_pPanel[6], box)) << "the purchase-failed panel";
        }
        ASSERT_TRUE(BoxProbe::Press(box, 0));
        EXPECT_TRUE(WaitingShown());
        ASSERT_TRUE(PumpUntil([&] { return CountRequests(CHECK) == size_t(failure) + 1; }));
        // The next box comes with the next failed reply, so it has to be waited for. After the
        // sixth press the test ends without looking for another.
        if (failure < 6)
            ASSERT_TRUE(PumpUntil([&] { return BoxProbe::Only() != nullptr; }));
    }
    for (const auto& check : RequestsOf(CHECK)) {
        EXPECT_EQ(std::string(check.body->stIapRechargeReq.szReceipt), receipt);
        EXPECT_EQ(std::string(check.body->stIapRechargeReq.szID), id);
    }
    EXPECT_EQ(Unfinished().size(), 1u) << "never confirmed, never finished";
    EXPECT_TRUE(Store().HasReceipt());
}

TEST_F(IAPProductDataTest, CancelledRetryKeepsTheReceiptAndSendsNothing)
{
    result = -1;
    PayAndWaitForCheck();
    // Button 1 declines the retry, where button 0 sends the check again.
    ASSERT_TRUE(BoxProbe::Press(1));
    PumpFor(50);
    EXPECT_EQ(CountRequests(CHECK), 1u);
    EXPECT_TRUE(Store().HasReceipt());
    // Declining keeps the receipt; it is Reset that drops it.
    Store().Reset();
    EXPECT_FALSE(Store().HasReceipt());
}

TEST_F(IAPProductDataTest, CheckTimeOutOffersTheRetryBox)
{
    // The server takes the request and stays silent. The test therefore waits for the request
    // alone, as WaitForChecks would wait for an answer that is not coming.
    server.SetScript(CHECK, [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) { reply.send = false; });
    Store().PayforOneTypeProduct(Store().GetProductInfo(0));
    WaitForCheckRequests(1);
    EXPECT_TRUE(BoxProbe::Open().empty());
    // Moves the fixture's time past the limit instead of waiting it out.
    now += 30.0;
    ASSERT_TRUE(PumpUntil([&] { return BoxProbe::Only() != nullptr; }));
    EXPECT_EQ(BoxProbe::Text(BoxProbe::Only()), Lumora::GetTranslation(208));
    // A time-out counts as a failed check, just like a bad answer, and so uses up one of the
    // retries.
    EXPECT_EQ(Store().GetRetryCount(), 1);
}

TEST_F(IAPProductDataTest, StoreMessagesShowTheirTextsOverTheShop)
{
    Store().MessageBoxShow(0);
    EXPECT_TRUE(BoxProbe::Open().empty()) << "no shop page, no box";
    Lumora::PanelCenter::self->GetPanel(IAPProductData::SHOP_PANEL, true);
    struct Case
    {
        int code;
        int title; // 0: no box
        int text;
    };
    // The text number is the code plus 81, so code 3 gives 84 and code 7 gives 88. Code 0 has the
    // title 79 and the others 80. Codes 8 and -1 lie just outside the range and show nothing.
    const Case cases[] = {{0, 79, 81}, {3, 80, 84}, {7, 80, 88}, {8, 0, 0}, {-1, 0, 0}};
    for (const Case& c : cases) {
        BoxProbe::CloseAll();
        Store().MessageBoxShow(c.code);
        if (c.title == 0) {
            EXPECT_TRUE(BoxProbe::Open().empty()) << c.code;
            continue;
        }
        MessageBoxUI* box = BoxProbe::Only();
        ASSERT_NE(box, nullptr) << c.code;
        EXPECT_EQ(box->GetParent(), Lumora::PanelCenter::self->GetPanel(IAPProductData::SHOP_PANEL, false))
            << "over the shop";
        EXPECT_EQ(BoxProbe::Title(box), Lumora::GetTranslation(unsigned(c.title)));
        EXPECT_EQ(BoxProbe::Text(box), Lumora::GetTranslation(unsigned(c.text)));
    }
}

// Each code the store sends reads as what happened: a delivered purchase
// is never told as a refusal, and each refusal names its own cause.
TEST_F(IAPProductDataTest, EachStoreMessageSaysWhatItsCodeMeans)
{
    Lumora::PanelCenter::self->GetPanel(IAPProductData::SHOP_PANEL, true);
    struct Case
    {
        int code;
        const char* title;
        const char* text;
    };
    // Written out as words instead of translation numbers, so a code paired with the wrong text is
    // caught even when the numbers agree.
    const Case cases[] = {
        {IIapControl::MESSAGE_DELIVERED, "Purchase complete", "Your diamonds have been added."},
        {IIapControl::MESSAGE_UNKNOWN_TRANSACTION, "Purchase Failed", "This purchase is not known to the store."},
        {IIapControl::MESSAGE_PAYMENT_FAILED, "Purchase Failed", "The payment was not accepted."},
        {IIapControl::MESSAGE_PRODUCT_LIST_FAILED, "Purchase Failed", "The store's products could not be loaded."},
        {IIapControl::MESSAGE_PAYMENTS_DISABLED, "Purchase Failed", "Purchases are switched off on this device."},
        {IIapControl::MESSAGE_UNKNOWN_PRODUCT, "Purchase Failed", "This product is not available."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        BoxProbe::CloseAll();
        Store().MessageBoxShow(c.code);
        MessageBoxUI* box = BoxProbe::Only();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(BoxProbe::Title(box), c.title);
        EXPECT_EQ(BoxProbe::Text(box), c.text);
    }
}

TEST_F(IAPProductDataTest, StoreRefusalsHideTheWaitingPageAndShowTheirBox)
{
    Lumora::PanelCenter::self->GetPanel(IAPProductData::SHOP_PANEL, true);
    struct Case
    {
        const char* what;
        bool paymentsOn;
        std::string product;
        StorePaymentQueue::Step outcome;
        int text; // 0: no box
    };
    // The first two cases script a successful payment on purpose: if the refusal did not come
    // first, a check would be sent and a transaction left over, and the totals at the end would
    // fail.
    const Case cases[] = {
        {"payments off", false, "diamonds.60", {StoreTransaction::PURCHASED, 0}, 86},
        {"not sold by the store", true, "gone.1", {StoreTransaction::PURCHASED, 0}, 87},
        {"payment failed", true, "diamonds.60", {StoreTransaction::FAILED, 5}, 83},
        {"payment cancelled", true, "diamonds.60", {StoreTransaction::FAILED, StoreTransaction::ERROR_CANCELLED}, 0},
    };
    for (const Case& c : cases) {
        BoxProbe::CloseAll();
        // Set on every round, because the first case switches payments off and the later ones need
        // them on.
        StorePaymentQueue::Default().SetCanMakePayments(c.paymentsOn);
        StorePaymentQueue::Default().SetPaymentScript(c.product, {c.outcome});
        // Built by hand, since the product the store does not sell is not in the shop's list
        // either.
        Lumora::IAPProductInfo product{};
        std::strncpy(product.productId.data(), c.product.c_str(), product.productId.size() - 1);
        Store().PayforOneTypeProduct(product);
        RunStore();
        EXPECT_FALSE(WaitingShown()) << c.what;
        // A cancelled payment is the player's own choice and gets no box, though the waiting page
        // must still go away.
        if (c.text == 0) {
            EXPECT_TRUE(BoxProbe::Open().empty()) << c.what;
            continue;
        }
        MessageBoxUI* box = BoxProbe::Only();
        ASSERT_NE(box, nullptr) << c.what;
        EXPECT_EQ(BoxProbe::Title(box), Lumora::GetTranslation(80)) << c.what;
        EXPECT_EQ(BoxProbe::Text(box), Lumora::GetTranslation(unsigned(c.text))) << c.what;
    }
    // Counted over all four cases: no refused, failed or cancelled payment reaches the game server
    // or stays in the queue.
    EXPECT_EQ(CountRequests(CHECK), 0u);
    EXPECT_TRUE(Unfinished().empty());
}

} // namespace
