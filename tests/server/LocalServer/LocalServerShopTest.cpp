#include "LocalServerFixture.h"
#include "PlayerStore.h"

#include <openssl/sha.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

using namespace CSProto;

namespace {

constexpr uint16_t kShopNone = 0xFFFF;

// The player, wallet and receipt rows: what a refused or failed purchase
// must leave as it was.
std::string ShopSnapshot(const std::string& path)
{
    return StateSnapshot(path, {"SELECT * FROM players ORDER BY open_id", "SELECT * FROM wallet ORDER BY open_id",
                                "SELECT * FROM receipts ORDER BY 1, 2"});
}

bool ShopExec(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
              sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

class LocalServerShop : public LocalServerFixture
{
protected:
    void SetUp() override
    {
        // Our own shop, so that prices and balances are the test's.
        LocalServerFixture::SetUp();
        settings.startDiamonds = 50;
        settings.maxDiamonds = 1000;
        settings.heartCeiling = 20;
        settings.shopHearts = {{1, 6, 1}, {2, 25, 5}, {3, 20, 30}};
        settings.loginReward.clear();
        settings.shopCoins = {{1, 10, 1000}, {2, 45, 5000}, {7, 60, 1}};
        settings.storeProducts = {{"lumora.diamonds.60", 60}, {"lumora.diamonds.980", 980}};
        settings.arborShares = 1;
        RestartServer();
    }

    static std::unique_ptr<GsPack> Buy(RawGameClient& client, uint16_t heartId, uint16_t coinId)
    {
        auto request = NewBody(160);
        request->stDiamondToGoldReq.wItemID = heartId;
        request->stDiamondToGoldReq.wValue = coinId;
        return client.Call(160, request.get());
    }

    static std::unique_ptr<GsPack> Check(RawGameClient& client, const std::string& transactionId,
                                         const std::string& receipt)
    {
        auto request = NewBody(194);
        IapRechargeReq& r = request->stIapRechargeReq;
        std::snprintf(r.szID, sizeof(r.szID), "%s", transactionId.c_str());
        std::snprintf(r.szReceipt, sizeof(r.szReceipt), "%s", receipt.c_str());
        std::snprintf(r.szText2, sizeof(r.szText2), "%s", "appstore");
        std::snprintf(r.szText3, sizeof(r.szText3), "%s", "1");
        return client.Call(194, request.get());
    }

    static std::string Receipt(const std::string& transactionId, const std::string& product)
    {
        return "lumora-store-receipt;" + transactionId + ";" + product;
    }

    static uint32_t Balance(RawGameClient& client)
    {
        auto reply = client.Call(192);
        EXPECT_TRUE(reply && reply->stBody.stBalanceQueryRes.nResult == 0);
        return reply ? reply->stBody.stBalanceQueryRes.dwBalance : 0xDEAD;
    }

    static int32_t Share(RawGameClient& client)
    {
        auto request = NewBody(146);
        request->stArborShareReq.wValue = 6;
        std::snprintf(request->stArborShareReq.szText, sizeof(request->stArborShareReq.szText), "%s", "A crown!");
        auto reply = client.Call(146, request.get());
        return reply ? int32_t(reply->stBody.stArborShareRes.value) : -1;
    }
};

// The lists and products come from the settings, hearts first: the client
// files list 1 under hearts and list 2 under coins.
TEST_F(LocalServerShop, ShopListHoldsTheSettingsItemsAndProducts)
{
    auto player = Player();
    auto reply = player->Call(164);
    ASSERT_TRUE(reply);
    const DiamondExchangeMartRes& list = reply->stBody.stDiamondExchangeMartRes;
    EXPECT_EQ(0, list.nResult);
    ASSERT_EQ(3, list.shCount1);
    ASSERT_EQ(3, list.shCount2);
    ASSERT_EQ(2, list.shProductCount);
    EXPECT_EQ(2, list.astList1[1].wItemID);
    EXPECT_EQ(25, list.astList1[1].wValue); // price in diamonds
    EXPECT_EQ(5u, list.astList1[1].dwPrice); // hearts
    EXPECT_EQ(7, list.astList2[2].wItemID);
    EXPECT_EQ(60, list.astList2[2].wValue);
    EXPECT_EQ(1u, list.astList2[2].dwPrice);
    EXPECT_STREQ("lumora.diamonds.980", list.astProduct[1].szProductID);
    EXPECT_EQ(980u, list.astProduct[1].dwValue);
}

// Each purchase on a new account (50 diamonds, 1000 coins, 5 hearts): the
// reply's balances are the stored ones; a refused one changes no row.
TEST_F(LocalServerShop, BuyingWithDiamondsCreditsOrChangesNothing)
{
    struct Case
    {
        const char* name;
        uint16_t heartId, coinId;
        uint16_t result;
        uint32_t diamonds, coins, hearts; // after
    };
    const Case cases[] = {
        {"coins", kShopNone, 1, 0, 40, 2000, 5},
        {"hearts past the recovered maximum", 2, kShopNone, 0, 25, 1000, 10},
        {"too few diamonds", kShopNone, 7, LocalGameServer::kTooFewDiamonds, 50, 1000, 5},
        {"an unknown coin item", kShopNone, 9, LocalGameServer::kRefused, 50, 1000, 5},
        {"an unknown heart item", 9, kShopNone, LocalGameServer::kRefused, 50, 1000, 5},
        {"neither kind", kShopNone, kShopNone, LocalGameServer::kRefused, 50, 1000, 5},
        {"both kinds", 1, 1, LocalGameServer::kRefused, 50, 1000, 5},
    };
    int n = 0;
    for (const Case& c : cases) {
        auto player = Player("TOKEN", "BUYER" + std::to_string(n++));
        const std::string before = ShopSnapshot(StatePath());
        auto reply = Buy(*player, c.heartId, c.coinId);
        ASSERT_TRUE(reply) << c.name;
        const DiamondToGoldRes& r = reply->stBody.stDiamondToGoldRes;
        EXPECT_EQ(c.result, r.nResult) << c.name;
        EXPECT_EQ(c.diamonds, r.dwValue2) << c.name;
        EXPECT_EQ(c.coins, r.dwValue1) << c.name;
        EXPECT_EQ(c.hearts, r.stHeartInfo.dwHeartNum) << c.name;
        EXPECT_EQ(c.diamonds, Balance(*player)) << c.name;
        if (c.result != 0)
            EXPECT_EQ(before, ShopSnapshot(StatePath())) << c.name;
    }
}

// 30 more hearts would pass the ceiling of 20: not sold, so
// that the ceiling never eats what was paid for.
TEST_F(LocalServerShop, GoodsThatWouldPassTheirCeilingAreNotSold)
{
    auto player = Player();
    ASSERT_EQ(0, Buy(*player, 2, kShopNone)->stBody.stDiamondToGoldRes.nResult); // 10 hearts, 25 left
    const std::string before = ShopSnapshot(StatePath());
    auto reply = Buy(*player, 3, kShopNone);
    ASSERT_TRUE(reply);
    EXPECT_EQ(LocalGameServer::kRefused, reply->stBody.stDiamondToGoldRes.nResult);
    EXPECT_EQ(25u, reply->stBody.stDiamondToGoldRes.dwValue2);
    EXPECT_EQ(before, ShopSnapshot(StatePath()));
}

// A write that fails half-way (a trigger aborts the second table's write)
// leaves every table as it was: the price and the goods, and the credit
// and its receipt, are one transaction each. With the fault gone the same
// request is applied once.
TEST_F(LocalServerShop, APurchaseIsOneTransaction)
{
    struct Case
    {
        const char* name;
        const char* fault;
        std::function<int32_t(RawGameClient&)> request;
        uint32_t diamondsAfter;
    };
    const Case cases[] = {
        {"coins for diamonds: the wallet write fails after the coins",
         "CREATE TRIGGER fault BEFORE INSERT ON wallet BEGIN SELECT RAISE(ABORT, 'fault'); END;",
         [](RawGameClient& c) { return int32_t(Buy(c, kShopNone, 1)->stBody.stDiamondToGoldRes.nResult); }, 40},
        {"a store receipt: the receipt write fails",
         "CREATE TRIGGER fault BEFORE INSERT ON receipts BEGIN SELECT RAISE(ABORT, 'fault'); END;",
         [](RawGameClient& c) {
             return Check(c, "lumora-store.1", Receipt("lumora-store.1", "lumora.diamonds.60"))
                 ->stBody.stIapRechargeRes.iResult;
         },
         110},
        {"a store receipt: the wallet write fails after the receipt",
         "CREATE TRIGGER fault BEFORE INSERT ON wallet BEGIN SELECT RAISE(ABORT, 'fault'); END;",
         [](RawGameClient& c) {
             return Check(c, "lumora-store.1", Receipt("lumora-store.1", "lumora.diamonds.60"))
                 ->stBody.stIapRechargeRes.iResult;
         },
         110},
    };
    int n = 0;
    for (const Case& c : cases) {
        auto player = Player("TOKEN", "ATOMIC" + std::to_string(n++));
        ASSERT_TRUE(ShopExec(StatePath(), c.fault)) << c.name;
        const std::string before = ShopSnapshot(StatePath());
        EXPECT_EQ(int32_t(LocalGameServer::kRefused), c.request(*player)) << c.name;
        EXPECT_EQ(before, ShopSnapshot(StatePath())) << c.name;
        EXPECT_EQ(50u, Balance(*player)) << c.name;
        ASSERT_TRUE(ShopExec(StatePath(), "DROP TRIGGER fault")) << c.name;
        EXPECT_EQ(0, c.request(*player)) << c.name;
        EXPECT_EQ(c.diamondsAfter, Balance(*player)) << c.name;
    }
}

// Our store's receipts name their transaction and product; anything else
// is refused with the invalid code and never credited. A receipt credited
// once answers "already used" ever after, across a restart too.
TEST_F(LocalServerShop, ReceiptsAreVerifiedAndCreditedOnce)
{
    struct Case
    {
        const char* name;
        std::string id, receipt;
        int32_t result;
        uint32_t balance; // after, starting at 50
    };
    const Case cases[] = {
        {"a purchase of ours", "lumora-store.4", Receipt("lumora-store.4", "lumora.diamonds.60"), 0, 110},
        {"the same again", "lumora-store.4", Receipt("lumora-store.4", "lumora.diamonds.60"),
         LocalGameServer::kReceiptUsed, 110},
        {"another transaction's receipt", "lumora-store.5", Receipt("lumora-store.4", "lumora.diamonds.60"),
         LocalGameServer::kReceiptInvalid, 110},
        {"a product we do not sell", "lumora-store.6", Receipt("lumora-store.6", "lumora.diamonds.99999"),
         LocalGameServer::kReceiptInvalid, 110},
        {"a product id cut short", "lumora-store.6", Receipt("lumora-store.6", "lumora.diamonds."),
         LocalGameServer::kReceiptInvalid, 110},
        {"no transaction id", "", Receipt("", "lumora.diamonds.60"), LocalGameServer::kReceiptInvalid, 110},
        {"another store's receipt", "lumora-store.7", "ewoJInNpZ25hdHVyZSIgPSAiQXBk", LocalGameServer::kReceiptInvalid,
         110},
        {"an empty receipt", "lumora-store.7", "", LocalGameServer::kReceiptInvalid, 110},
        {"a balance past the most a player holds", "lumora-store.8", Receipt("lumora-store.8", "lumora.diamonds.980"),
         LocalGameServer::kReceiptRefused, 110},
    };
    auto player = Player();
    for (const Case& c : cases) {
        const size_t lines = LogLines();
        auto reply = Check(*player, c.id, c.receipt);
        ASSERT_TRUE(reply) << c.name;
        const IapRechargeRes& r = reply->stBody.stIapRechargeRes;
        EXPECT_EQ(c.result, r.iResult) << c.name;
        EXPECT_EQ(c.id, std::string(r.szID)) << c.name;
        EXPECT_EQ(c.balance, r.dwValue) << c.name;
        EXPECT_EQ(c.balance, Balance(*player)) << c.name;
        // A receipt is a purchase's credential: never in the log.
        std::lock_guard<std::mutex> lock(logMutex);
        for (size_t i = lines; i < log.size() && !c.receipt.empty(); ++i)
            EXPECT_EQ(std::string::npos, log[i].find(c.receipt)) << c.name << ": " << log[i];
    }
    RestartServer();
    player = Player();
    EXPECT_EQ(LocalGameServer::kReceiptUsed,
              Check(*player, "lumora-store.4", Receipt("lumora-store.4", "lumora.diamonds.60"))->stBody.stIapRechargeRes.iResult);
    // Another player's store numbers its transactions from 1 too (a second
    // user folder): his transaction of the same id is his own purchase.
    auto other = Player("TOKEN-B", "P2");
    EXPECT_EQ(0, Check(*other, "lumora-store.4", Receipt("lumora-store.4", "lumora.diamonds.60"))->stBody.stIapRechargeRes.iResult);
    EXPECT_EQ(110u, Balance(*other));
    EXPECT_EQ(110u, Balance(*player));
}

// The allowance reaches the client with the player (CltPlayer's byte) and
// is spent by 146; it comes back the next day.
TEST_F(LocalServerShop, SocialSpaceSharesFollowTheDailyAllowance)
{
    auto player = Player();
    auto enter = player->EnterGame();
    ASSERT_TRUE(enter);
    EXPECT_EQ(1, enter->stBody.stEnterGameRes.stPlayer.bValue);
    EXPECT_EQ(0, Share(*player));
    EXPECT_EQ(int32_t(LocalGameServer::kRefused), Share(*player));
    enter = player->EnterGame();
    ASSERT_TRUE(enter);
    EXPECT_EQ(0, enter->stBody.stEnterGameRes.stPlayer.bValue);
    now += 86400;
    enter = player->EnterGame();
    ASSERT_TRUE(enter);
    EXPECT_EQ(1, enter->stBody.stEnterGameRes.stPlayer.bValue);
    EXPECT_EQ(0, Share(*player));

    settings.arborShares = 0;
    RestartServer();
    auto none = Player("TOKEN-B", "P2");
    EXPECT_EQ(int32_t(LocalGameServer::kRefused), Share(*none));
}

// A state file of the first version: its player keeps what he had and gets
// the starting diamonds, which his first purchase then spends.
TEST_F(LocalServerShop, AnOlderStateFileGainsTheWalletAndKeepsItsPlayers)
{
    server.reset();
    for (const char* suffix : {"", "-wal", "-shm"})
        std::remove((StatePath() + suffix).c_str());
    unsigned char digest[SHA256_DIGEST_LENGTH];
    const std::string token = "TOKEN-A";
    SHA256(reinterpret_cast<const unsigned char*>(token.data()), token.size(), digest);
    std::string hex;
    for (unsigned char byte : digest) {
        char two[3];
        std::snprintf(two, sizeof(two), "%02x", byte);
        hex += two;
    }
    ASSERT_TRUE(ShopExec(StatePath(), std::string(kFirstVersionStateTables) + "INSERT INTO players VALUES('P1', x'" +
                                          hex + "', 3, 5, 700, 4, 0, 0, 0, 0, -1, 0);PRAGMA user_version = 1;"));
    StartServer();
    auto player = Player();
    EXPECT_EQ(50u, Balance(*player));
    auto reply = Buy(*player, kShopNone, 1);
    ASSERT_TRUE(reply);
    EXPECT_EQ(0, reply->stBody.stDiamondToGoldRes.nResult);
    EXPECT_EQ(700u + 1000u, reply->stBody.stDiamondToGoldRes.dwValue1);
    RestartServer();
    player = Player();
    EXPECT_EQ(40u, Balance(*player));
}

} // namespace
