/*
 * Tests in-app purchases from the product list to the confirmed shipment, with a control that
 * records its hooks. A payment leads to a receipt check for the server, and the transaction stays
 * in the queue and its file until processShipmentSuccess confirms its id. Start and Stop play a
 * process beginning and ending, so tests can restart between these steps. Clock, loop, catalogue
 * and queue are shared by the whole process, and store callbacks arrive while Run turns the loop.
 * The last test checks price formatting by itself.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "AtomicFile.h"
#include "IIapControl.h"
#include "LinuxPaths.h"
#include "MyStoreObserver.h"
#include "SdkClock.h"
#include "SdkRunLoop.h"
#include "SdkStoreMainLoop.h"
#include "StorePaymentQueue.h"
#include "StoreProductsRequest.h"

namespace {

// A game side that records every hook the control calls.
class RecordingControl : public IIapControl
{
public:
    void processPaymentSuccess_forGame(const std::string& receipt, const std::string& transactionId,
                                       StoreTransaction*) override
    {
        // Stored as id, space, receipt; tests cut the id back out at the first space, so an id
        // must not contain one.
        checks.push_back(transactionId + " " + receipt);
    }
    void processShipmentSuccess_forGame() override { calls.push_back("shipped"); }
    std::string getCurrentGameUserID() override { return userId; }
    void WriteTransactionToFile(const std::string&) override {}
    void ReadTransactionInfoFromFile(const std::string&) override {}
    void DynamicSetPrice() override {}
    void SetProductNameList() override
    {
        if (m_GameServerProducts.empty())
            m_GameServerProducts = serverProducts;
    }
    void SetProductPrice(const std::string& productId, const std::string& price) override
    {
        calls.push_back("price " + productId + " " + price);
    }
    void RequestProductListSuccess() override { calls.push_back("list ok"); }
    void RequestProductListFailure() override { calls.push_back("list failed"); }
    void PayforFailed() override { calls.push_back("pay failed"); }
    void MessageBoxShow(int code) override { calls.push_back("box " + std::to_string(code)); }

    std::string userId = "P1";
    // gone.1 is on the server's list but not in the store's catalogue, for the cases where a
    // product cannot be sold.
    std::vector<std::string> serverProducts = {"diamonds.60", "diamonds.300", "gone.1"};
    std::vector<std::string> calls;
    std::vector<std::string> checks;
};

class IapControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The manual clock goes in before anything can set a timer, and the old file is removed
        // before Start, which would deliver its transactions.
        SdkClock::SetShared(clock);
        SdkRunLoop::ResetMain();
        SdkStoreMainLoop::InstallForProcess();
        unlink(StorePaymentQueue::UnfinishedPath().c_str());
        StoreCatalogue::Default().AddProduct({"diamonds.60", 0.99, "en_US"});
        StoreCatalogue::Default().AddProduct({"diamonds.300", 500.0, "ja_JP"});
        Start();
    }
    void TearDown() override
    {
        // Stop comes first, while the loop, clock and catalogue are still in place; the file goes
        // last, when no queue is left to write it.
        Stop();
        StoreCatalogue::ResetDefault();
        SdkRunLoop::ResetMain();
        SdkClock::SetShared(nullptr);
        unlink(StorePaymentQueue::UnfinishedPath().c_str());
    }

    // A process of the game: its control and the store observer on the
    // store's queue.
    void Start()
    {
        // The control has to exist before the loop runs, as Run hands it transactions left from an
        // earlier process.
        control = std::make_unique<RecordingControl>();
        IIapControl::initIapContext();
        Run();
    }
    // The process ends; the store keeps what it keeps on disk.
    void Stop()
    {
        // The observer goes first, so it cannot report to a control that is gone. Resetting the
        // queue drops its memory, and the next one starts from the file.
        MyStoreObserver::sDestroyInstance();
        control.reset();
        StorePaymentQueue::ResetDefault();
    }
    static void Run()
    {
        // A call run in one pass can post another for a later one, so several passes let the chain
        // finish.
        for (int i = 0; i < 4; ++i)
            SdkRunLoop::Main().RunDue();
    }
    bool Called(const std::string& call) const
    {
        return std::find(control->calls.begin(), control->calls.end(), call) != control->calls.end();
    }
    // Products known, then a payment for diamonds.60 run to its end.
    void Buy()
    {
        control->RequesetProductList(true);
        Run();
        // Leaves the transaction paid but unconfirmed, with its check recorded, unless a payment
        // script or a short user id changes the outcome.
        control->PayforOneTypeProduct("diamonds.60");
        Run();
    }

    std::shared_ptr<SdkManualClock> clock = std::make_shared<SdkManualClock>();
    std::unique_ptr<RecordingControl> control;
};

TEST_F(IapControlTest, ProductListTakesTheStoresIdsAndTheirLocalPrices)
{
    EXPECT_EQ(control->RequesetProductList(true), 1);
    EXPECT_TRUE(MyStoreObserver::IsProductListWaiting());
    Run();
    EXPECT_FALSE(MyStoreObserver::IsProductListWaiting());
    // Prices come in id order as text, 300 before 60, and before the success hook, so the game has
    // them all when it hears of the list.
    EXPECT_EQ(control->calls, (std::vector<std::string>{"price diamonds.300 \xC2\xA5"
                                                        "500",
                                                        "price diamonds.60 $0.99", "list ok"}))
        << "the id the store does not sell is left out";
    EXPECT_EQ(control->GetAppStoreProductIds(), (std::vector<std::string>{"diamonds.300", "diamonds.60"}));
    // The server's list keeps all three names, sold or not; index 2 is the last, and 3 gives null.
    EXPECT_EQ(control->getGameServerProductCount(), 3);
    EXPECT_STREQ(control->getGameServerProductInfo(2), "gone.1");
    EXPECT_EQ(control->getGameServerProductInfo(3), nullptr);

    control->calls.clear();
    EXPECT_EQ(control->RequesetProductList(false), 1);
    Run();
    EXPECT_TRUE(control->calls.empty()) << "known ids and no force: no request";
    // Past the timeout of the first request, whose timer must not report a failure now that its
    // answer has come.
    clock->Advance(MyStoreObserver::PRODUCT_LIST_TIMEOUT + 1);
    Run();
    EXPECT_TRUE(control->calls.empty()) << "the answered list's timer does nothing";
}

TEST_F(IapControlTest, NoProductOrNoAnswerInTimeFailsTheList)
{
    StoreCatalogue::Default().Clear();
    // An empty catalogue still answers, only without products, and that fails the list without
    // waiting for the timer.
    control->RequesetProductList(true);
    Run();
    EXPECT_EQ(control->calls, (std::vector<std::string>{"list failed", "box 3"}));

    // The store answers after the timer: the failure is shown, and the late
    // answer still brings the ids and prices.
    StoreCatalogue::Default().AddProduct({"diamonds.60", 0.99, "en_US"});
    StoreCatalogue::Default().HoldAnswers(true);
    control->calls.clear();
    control->RequesetProductList(true);
    Run();
    // One short of the timeout nothing is shown; the 2 added next bring the total to one past it.
    clock->Advance(MyStoreObserver::PRODUCT_LIST_TIMEOUT - 1);
    Run();
    EXPECT_TRUE(control->calls.empty());
    clock->Advance(2);
    Run();
    EXPECT_EQ(control->calls, (std::vector<std::string>{"list failed", "box 3"}));
    StoreCatalogue::Default().ReleaseAnswers();
    Run();
    EXPECT_EQ(control->calls, (std::vector<std::string>{"list failed", "box 3", "price diamonds.60 $0.99", "list ok"}));
    EXPECT_EQ(control->GetAppStoreProductIds(), (std::vector<std::string>{"diamonds.60"}));
}

TEST_F(IapControlTest, PaymentsOffAndProductsTheStoreDoesNotSellAreRefused)
{
    control->RequesetProductList(true);
    Run();
    struct Case
    {
        bool paymentsOn;
        std::string product;
        std::string box;
    };
    // Payments switched off give box 5 even for a product that is sold; with them on, an unsold or
    // empty id gives box 6.
    const Case cases[] = {{false, "diamonds.60", "box 5"}, {true, "gone.1", "box 6"}, {true, "", "box 6"}};
    for (const Case& c : cases) {
        StorePaymentQueue::Default().SetCanMakePayments(c.paymentsOn);
        control->calls.clear();
        control->PayforOneTypeProduct(c.product);
        Run();
        EXPECT_EQ(control->calls, (std::vector<std::string>{"pay failed", c.box})) << c.product;
        EXPECT_FALSE(MyStoreObserver::IsPaymentWaiting());
    }
    EXPECT_TRUE(control->checks.empty());
    EXPECT_TRUE(StorePaymentQueue::Default().UnfinishedTransactions().empty());
}

TEST_F(IapControlTest, PaidTransactionStaysUnfinishedUntilTheServerConfirmsIt)
{
    Buy();
    ASSERT_EQ(control->checks.size(), 1u) << "the receipt goes to the server";
    // These point at the queue's transactions, so what the test needs from them is read before the
    // confirmation below finishes them.
    const std::vector<const StoreTransaction*> unfinished = StorePaymentQueue::Default().UnfinishedTransactions();
    ASSERT_EQ(unfinished.size(), 1u);
    const std::string id = unfinished[0]->identifier;
    EXPECT_EQ(control->checks[0], id + " " + unfinished[0]->receipt);
    ASSERT_EQ(control->GetPendingTransactions().count(id), 1u);
    EXPECT_EQ(control->GetPendingTransactions().at(id)->userId, "P1");

    // The receipt is kept where only this user reads it.
    struct stat info;
    ASSERT_EQ(stat(StorePaymentQueue::UnfinishedPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::string stored;
    ASSERT_TRUE(AtomicFile::Read(StorePaymentQueue::UnfinishedPath(), stored));
    EXPECT_NE(stored.find(unfinished[0]->receipt), std::string::npos);

    control->calls.clear();
    // An unknown order is reported as a failure and must leave the real transaction alone, or a
    // paid purchase would be lost.
    control->processShipmentSuccess("some-other-order");
    EXPECT_EQ(control->calls, (std::vector<std::string>{"pay failed", "box 1"}));
    EXPECT_EQ(StorePaymentQueue::Default().UnfinishedTransactions().size(), 1u);

    control->calls.clear();
    control->processShipmentSuccess(id);
    EXPECT_EQ(control->calls, (std::vector<std::string>{"shipped", "box 0"}));
    EXPECT_TRUE(control->GetPendingTransactions().empty());
    EXPECT_TRUE(StorePaymentQueue::Default().UnfinishedTransactions().empty());
    ASSERT_TRUE(AtomicFile::Read(StorePaymentQueue::UnfinishedPath(), stored));
    EXPECT_EQ(stored.find("receipt"), stored.rfind("receipt")) << "no receipt left in the file";
}

TEST_F(IapControlTest, PurchaseSurvivesRestartsUntilTheServerConfirmsIt)
{
    Buy();
    ASSERT_EQ(control->checks.size(), 1u);
    const std::string check = control->checks[0];
    const std::string id = check.substr(0, check.find(' '));

    Stop();
    Start();
    // The new control began with an empty list, so this one check comes from the delivery after
    // the restart, with the same id and receipt.
    ASSERT_EQ(control->checks, std::vector<std::string>{check}) << "the store delivers it again, the check goes again";
    EXPECT_EQ(control->GetPendingTransactions().count(id), 1u);
    Stop();
    Start();
    ASSERT_EQ(control->checks, std::vector<std::string>{check}) << "and again, while unconfirmed";
    control->processShipmentSuccess(id);
    Stop();
    Start();
    EXPECT_TRUE(control->checks.empty()) << "confirmed: finished for good";
    control->RequesetProductList(true);
    Run();
    control->PayforOneTypeProduct("diamonds.60");
    Run();
    ASSERT_EQ(control->checks.size(), 1u);
    EXPECT_NE(control->checks[0].substr(0, control->checks[0].find(' ')), id) << "transaction ids are not reused";
}

// The server credits a transaction id once: a store that lost its file (or
// could not read it) must not give an id again, or the next purchase is
// paid and never credited.
TEST_F(IapControlTest, TransactionIdsNeverComeAgainAfterTheStoreFileIsLost)
{
    const std::string path = StorePaymentQueue::UnfinishedPath();
    std::vector<std::string> ids;
    auto buyAndConfirm = [&] {
        control->checks.clear();
        Buy();
        // gtest's fatal assertions need a function that returns nothing; a failure here leaves the
        // lambda, not the whole test.
        ASSERT_EQ(control->checks.size(), 1u);
        const std::string id = control->checks[0].substr(0, control->checks[0].find(' '));
        EXPECT_EQ(std::count(ids.begin(), ids.end(), id), 0) << id << " came again";
        ids.push_back(id);
        control->processShipmentSuccess(id);
    };
    buyAndConfirm();
    buyAndConfirm();
    const struct
    {
        const char* name;
        bool damaged; // else missing
    } losses[] = {{"missing", false}, {"damaged", true}, {"missing again", false}};
    for (const auto& loss : losses) {
        SCOPED_TRACE(loss.name);
        // The file is changed while no queue is running, so that nothing writes over the change
        // before the next Start.
        Stop();
        if (loss.damaged)
            ASSERT_TRUE(AtomicFile::Write(path, std::string("{not json"), 0600));
        else
            unlink(path.c_str());
        Start();
        buyAndConfirm();
    }
    // Two purchases before the losses and one after each of the three.
    ASSERT_EQ(ids.size(), 5u);
    for (const std::string& id : ids)
        EXPECT_LT(id.size(), 64u) << "the wire's transaction field holds it";
}

TEST_F(IapControlTest, ShortPlayerIdsAndOtherPlayersTransactionsSendNoCheck)
{
    control->userId = "P";
    Buy();
    EXPECT_TRUE(control->checks.empty()) << "a one-character id is nobody's";
    EXPECT_TRUE(control->GetPendingTransactions().empty());
    EXPECT_EQ(StorePaymentQueue::Default().UnfinishedTransactions().size(), 1u) << "the store keeps it";

    // Another player's pending transaction, delivered again, is not checked
    // for this one.
    control->userId = "P1";
    Stop();
    Start();
    // The new control starts as P1, so the transaction kept back for the one-character id is now
    // checked and pending for P1.
    ASSERT_EQ(control->checks.size(), 1u);
    const std::string id = control->checks[0].substr(0, control->checks[0].find(' '));
    control->checks.clear();
    control->userId = "P2";
    // 0 means the id is pending for a user other than the one asked about; 1 is the result for an
    // id with no pending entry.
    EXPECT_EQ(control->CheckIsVaildTransaction(id, "P2"), 0);
    EXPECT_EQ(control->CheckIsVaildTransaction("unknown", "P2"), 1);
    // Delivered by hand while the game's user is P2: the pending entry is P1's, so no check may go
    // out for P2.
    control->processPaymentSuccess("receipt", id, nullptr, true);
    EXPECT_TRUE(control->checks.empty());
}

TEST_F(IapControlTest, FailedPaymentChecksThePlayersPendingTransactionsAgain)
{
    Buy();
    ASSERT_EQ(control->checks.size(), 1u);
    const std::string pendingCheck = control->checks[0];
    struct Case
    {
        int errorCode;
        std::vector<std::string> calls;
    };
    // A failure with code 5 shows a box; a cancelled payment is reported as failed without one.
    const Case cases[] = {
        {5, {"pay failed", "box 2"}},
        {StoreTransaction::ERROR_CANCELLED, {"pay failed"}},
    };
    for (const Case& c : cases) {
        StorePaymentQueue::Default().SetPaymentScript("diamonds.60", {{StoreTransaction::FAILED, c.errorCode}});
        control->calls.clear();
        control->checks.clear();
        control->PayforOneTypeProduct("diamonds.60");
        Run();
        EXPECT_EQ(control->calls, c.calls) << c.errorCode;
        EXPECT_EQ(control->checks, std::vector<std::string>{pendingCheck}) << "the pending receipt goes again";
        EXPECT_EQ(StorePaymentQueue::Default().UnfinishedTransactions().size(), 1u)
            << "the failed one is finished, the pending one is not";
    }
}

TEST_F(IapControlTest, RestoredTransactionsAreFinishedWithoutACheck)
{
    StorePaymentQueue::Default().SetPaymentScript("diamonds.60", {{StoreTransaction::RESTORED, 0}});
    Buy();
    // The game is told of a failure although the store finished the transaction, as a restored one
    // brings no shipment.
    EXPECT_TRUE(Called("pay failed"));
    EXPECT_TRUE(control->checks.empty());
    EXPECT_TRUE(StorePaymentQueue::Default().UnfinishedTransactions().empty());
}

TEST_F(IapControlTest, SecondDeliveryOfATransactionKeepsOneEntryWithTheNewerObject)
{
    StoreTransaction first;
    StoreTransaction second;
    auto record = [](StoreTransaction* transaction) {
        auto info = std::make_unique<TransactionInfo>();
        info->userId = "P1";
        info->transaction = transaction;
        info->receipt = "r";
        return info;
    };
    control->insertOneTransactionInfo("tx", record(&first));
    control->insertOneTransactionInfo("tx", record(&second));
    ASSERT_EQ(control->GetPendingTransactions().size(), 1u);
    EXPECT_EQ(control->GetPendingTransactions().at("tx")->transaction, &second);
    // The records hold plain pointers to the two locals above, so they are cleared before the test
    // returns; the control itself lives on until TearDown.
    control->cleanTransactionInfo();
    EXPECT_TRUE(control->GetPendingTransactions().empty());
}

TEST_F(IapControlTest, DamagedStoreFileIsSetAside)
{
    // SetUp has already started a process; it is stopped so that the file can be written with no
    // queue running.
    Stop();
    const std::string path = StorePaymentQueue::UnfinishedPath();
    ASSERT_TRUE(LinuxPaths::MakeDirs(path.substr(0, path.rfind('/'))));
    // Three kinds of damage: text that is no JSON, JSON that is a list instead of an object, and
    // an object whose fields have wrong types, such as a number as id and a text as next.
    for (const std::string& bytes : {std::string("{not json"), std::string("[1,2]"),
                                     std::string("{\"unfinished\":[{\"id\":7},\"x\"],\"next\":\"n\"}")}) {
        ASSERT_TRUE(AtomicFile::Write(StorePaymentQueue::UnfinishedPath(), bytes, 0600));
        Start();
        EXPECT_TRUE(StorePaymentQueue::Default().UnfinishedTransactions().empty()) << bytes;
        Buy();
        EXPECT_EQ(control->checks.size(), 1u) << bytes;
        Stop();
        unlink(StorePaymentQueue::UnfinishedPath().c_str());
    }
    Start();
}

TEST(StorePrice, ShowsTheLocalesCurrency)
{
    struct Case
    {
        float price;
        const char* locale;
        std::string shown;
    };
    // Currency signs are written as UTF-8 bytes, with the literal split where digits would extend
    // a hex escape. Yen has no decimals, the German euro price puts the sign last and swaps point
    // and comma, an unknown locale gets two decimals and no sign, and a negative price is shown as
    // zero.
    const Case cases[] = {
        {0.99f, "en_US", "$0.99"},
        {1234.5f, "en_US", "$1,234.50"},
        {0.99f, "en_GB", "\xC2\xA3"
                         "0.99"},
        {1234.5f, "de_DE", "1.234,50 \xE2\x82\xAC"},
        {120.0f, "ja_JP", "\xC2\xA5"
                          "120"},
        {6.0f, "zh_CN", "\xEF\xBF\xA5"
                        "6.00"},
        {2.5f, "xx_YY", "2.50"},
        {-3.0f, "en_US", "$0.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatStorePrice(c.price, c.locale), c.shown) << c.price << " " << c.locale;
}

} // namespace
