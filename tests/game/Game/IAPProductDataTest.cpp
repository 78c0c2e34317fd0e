#include "DeploySettings.h"
#include "GameHelper.h"
#include "IAPProductData.h"
#include "IapControl.h"
#include "BoxProbe.h"
#include "NPGUIWindow.h"
#include "PanelCenter.h"
#include "PlayerData.h"
#include "StoreServerFixture.h"

#include <cstring>
#include <string>
#include <vector>

using Lumora::IAPProductData;
using Lumora::MessageBoxUI;

namespace {

constexpr uint16_t CHECK = IAPProductData::IAP_RECHARGE_CMD;

CSProto::IapProductInfo Record(const char* id, uint32_t value)
{
    CSProto::IapProductInfo record{};
    std::strncpy(record.szProductID, id, sizeof(record.szProductID) - 1);
    record.dwValue = value;
    return record;
}

class IAPProductDataTest : public StoreServerFixture
{
protected:
    void SetUp() override
    {
        StoreServerFixture::SetUp();
        DeploySettings::Set(IAPProductData::PAYMENT_PLATFORM_SETTING, "test-pay");
        DeploySettings::Set(IAPProductData::CHECK_TEXT_SETTING, "");
        Lumora::PlayerData::Create();
        Lumora::PanelCenter::Create();
        IAPProductData::Create();
        Store().ClearProducts();
        Store().AddProduct(Record("diamonds.60", 60));
        Store().AddProduct(Record("diamonds.300", 300));
        Store().RequestIAPItemList(); // registers with the fake store
        server.SetScript(CHECK, [this](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
            reply.body->stIapRechargeRes.iResult = result.load();
            std::strcpy(reply.body->stIapRechargeRes.szID, "order-1");
            reply.body->stIapRechargeRes.dwValue = 460;
        });
    }
    void TearDown() override
    {
        IAPProductData::Destroy();
        CIapControl::destroyInstance();
        Lumora::PanelCenter::Destroy();
        Lumora::PlayerData::Destroy();
        StoreServerFixture::TearDown();
    }

    static IAPProductData& Store() { return *IAPProductData::self; }
    static CIapControl& Fake() { return *CIapControl::getInstance(); }
    static bool WaitingShown()
    {
        NPGUIWindow* waiting = Lumora::PanelCenter::self->GetPanel(IAPProductData::WAITING_PANEL, false);
        return waiting != nullptr && waiting->m_bVisible;
    }
    // Closes the open boxes unanswered.
    static void CloseBoxes()
    {
        for (MessageBoxUI* box : BoxProbe::Open())
            box->Close();
    }
    // Completes a payment in the fake store and waits for the n-th check reply.
    void PayAndWaitForCheck(const std::string& receipt, const std::string& transactionId)
    {
        const size_t before = CountRequests(CHECK);
        Fake().CompletePayment(receipt, transactionId);
        ASSERT_TRUE(PumpUntil([&] { return CountRequests(CHECK) == before + 1; }));
        PumpFor(50);
    }

    std::atomic<int> result{0};
};

TEST_F(IAPProductDataTest, PriceTextsAreWidenedBoundedAndShowTheYenSign)
{
    struct Case
    {
        std::string price;
        std::wstring shown;
    };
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
        Fake().AnswerProductList({{"diamonds.300", c.price}});
        const Lumora::IAPProductInfo product = Store().GetProductInfo(1);
        EXPECT_EQ(std::wstring(product.price.data()), c.shown) << c.price;
        EXPECT_EQ(product.price.back(), L'\0');
        EXPECT_EQ(product.value, 300u);
    }
    EXPECT_EQ(std::wstring(Store().GetProductInfo(0).price.data()), L"") << "another product's price stays";
    EXPECT_EQ(Store().GetProductInfo(7).value, 0u) << "an index outside the list gives a zeroed product";
}

TEST_F(IAPProductDataTest, NewShopListAsksTheStoreAgainBeforeCallingBack)
{
    int calls = 0;
    auto count = [](void* context) { ++*static_cast<int*>(context); };
    Store().WaitUntilSyncIAPItemDataFinish(count, &calls);
    EXPECT_EQ(Fake().productListRequests, 1) << "a price request is in progress";
    EXPECT_EQ(calls, 0);
    Fake().AnswerProductList({{"diamonds.60", "$0.99"}});
    EXPECT_EQ(calls, 1);
    Store().WaitUntilSyncIAPItemDataFinish(count, &calls);
    EXPECT_EQ(calls, 2) << "synced: at once";
    EXPECT_EQ(Fake().productListRequests, 1);

    Store().ClearProducts();
    Store().AddProduct(Record("diamonds.60", 60));
    Store().WaitUntilSyncIAPItemDataFinish(count, &calls);
    EXPECT_EQ(Fake().productListRequests, 2);
    EXPECT_EQ(calls, 2);
    Fake().FailProductList();
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(Store().IsSynced());
    EXPECT_EQ(CIapControl::contextInits, 1);
}

TEST_F(IAPProductDataTest, CheckCarriesTheReceiptAndTheDeploymentStrings)
{
    const std::string receipt(3000, 'r');
    PayAndWaitForCheck(receipt, "tx-42");
    const auto checks = RequestsOf(CHECK);
    ASSERT_EQ(checks.size(), 1u);
    const CSProto::IapRechargeReq& sent = checks[0].body->stIapRechargeReq;
    EXPECT_STREQ(sent.szID, "tx-42");
    EXPECT_EQ(std::string(sent.szReceipt), receipt);
    EXPECT_STREQ(sent.szText1, "");
    EXPECT_STREQ(sent.szText2, "test-pay");
    EXPECT_STREQ(sent.szText3, "1");
}

TEST_F(IAPProductDataTest, CheckRepliesFinishOrKeepTheReceipt)
{
    struct Case
    {
        int result;
        bool shipped;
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
        Lumora::PlayerData::self->SetBalance(7);
        Fake().shipments.clear();
        CloseBoxes();
        result = c.result;
        PayAndWaitForCheck("receipt", "tx");
        ASSERT_EQ(Fake().shipments.size(), c.shipped ? 1u : 0u) << c.result;
        if (c.shipped)
            EXPECT_EQ(Fake().shipments[0], "order-1");
        EXPECT_EQ(Lumora::PlayerData::self->GetDisplayDiamondNumber(), c.balance < 0 ? 7 : c.balance) << c.result;
        EXPECT_EQ(Store().HasReceipt(), !c.shipped) << c.result;
        EXPECT_FALSE(WaitingShown());
        if (c.boxText == 0) {
            EXPECT_TRUE(BoxProbe::Open().empty()) << c.result;
        } else {
            MessageBoxUI* box = BoxProbe::Only();
            ASSERT_NE(box, nullptr) << c.result;
            EXPECT_EQ(BoxProbe::Title(box), Lumora::GetTranslation(202));
            EXPECT_EQ(BoxProbe::Text(box), Lumora::GetTranslation(unsigned(c.boxText)));
            EXPECT_EQ(BoxProbe::Buttons(box), 1);
        }
    }
}

TEST_F(IAPProductDataTest, SixFailedChecksGiveFiveRetryBoxesThenThePurchaseFailedBox)
{
    ASSERT_EQ(Lumora::GetTranslation(208), "Your purchase could not be checked. Try again?");
    result = -1;
    const std::string receipt = "receipt-of-one-purchase";
    PayAndWaitForCheck(receipt, "tx-7");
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
        if (failure < 6)
            ASSERT_TRUE(PumpUntil([&] { return BoxProbe::Only() != nullptr; }));
    }
    for (const auto& check : RequestsOf(CHECK)) {
        EXPECT_EQ(std::string(check.body->stIapRechargeReq.szReceipt), receipt);
        EXPECT_STREQ(check.body->stIapRechargeReq.szID, "tx-7");
    }
    EXPECT_TRUE(Fake().shipments.empty());
    EXPECT_TRUE(Store().HasReceipt());
}

TEST_F(IAPProductDataTest, CancelledRetryKeepsTheReceiptAndSendsNothing)
{
    result = -1;
    PayAndWaitForCheck("receipt", "tx");
    ASSERT_TRUE(BoxProbe::Press(1));
    PumpFor(50);
    EXPECT_EQ(CountRequests(CHECK), 1u);
    EXPECT_TRUE(Store().HasReceipt());
    Store().Reset();
    EXPECT_FALSE(Store().HasReceipt());
}

TEST_F(IAPProductDataTest, CheckTimeOutOffersTheRetryBox)
{
    server.SetScript(CHECK, [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) { reply.send = false; });
    PayAndWaitForCheck("receipt", "tx");
    EXPECT_TRUE(BoxProbe::Open().empty());
    now += 30.0;
    ASSERT_TRUE(PumpUntil([&] { return BoxProbe::Only() != nullptr; }));
    EXPECT_EQ(BoxProbe::Text(BoxProbe::Only()), Lumora::GetTranslation(208));
    EXPECT_EQ(Store().GetRetryCount(), 1);
}

TEST_F(IAPProductDataTest, StorePaymentErrorsShowTheirTextsOverTheShop)
{
    Fake().FailPayment(0);
    EXPECT_TRUE(BoxProbe::Open().empty()) << "no shop page, no box";
    Lumora::PanelCenter::self->GetPanel(IAPProductData::SHOP_PANEL, true);
    struct Case
    {
        int code;
        int title; // 0: no box
        int text;
    };
    const Case cases[] = {{0, 79, 81}, {3, 80, 84}, {7, 80, 88}, {8, 0, 0}, {-1, 0, 0}};
    for (const Case& c : cases) {
        CloseBoxes();
        Store().PayforOneTypeProduct(Store().GetProductInfo(0));
        EXPECT_TRUE(WaitingShown());
        Fake().FailPayment(c.code);
        EXPECT_FALSE(WaitingShown()) << c.code;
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
    EXPECT_EQ(Fake().payments.back(), "diamonds.60");
}

} // namespace
