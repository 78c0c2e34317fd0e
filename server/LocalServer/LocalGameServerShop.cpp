// The shop answers of the local game server: the shop lists (164), coins
// and hearts bought with diamonds (160), the diamond balance (192), the
// check of a store receipt (194) and the social-space share (146), whose
// daily allowance the player data carries.

#include "LocalGameServer.h"

#include "LocalServerExchange.h"

#include <algorithm>
#include <cstring>

using namespace CSProto;

namespace {

constexpr int64_t kShopSecondsPerDay = 86400;
// DiamondToGoldReq: the id of the kind not bought.
constexpr uint16_t kShopNoItem = 0xFFFF;
// What the store stand-in writes into a receipt: this prefix, then the
// transaction id and the product id, separated by ';'.
constexpr const char kShopReceiptPrefix[] = "lumora-store-receipt;";

void ShopFillList(const std::vector<LocalServerSettings::ShopItem>& items, int16_t& count,
                  DiamondExchangeInfo (&out)[16])
{
    count = int16_t(std::min(items.size(), std::size(out)));
    for (size_t i = 0; i < size_t(count); ++i) {
        out[i].wItemID = items[i].id;
        out[i].wValue = items[i].price;
        out[i].dwPrice = items[i].count;
    }
}

} // namespace

int64_t LocalGameServer::DayOf(int64_t now)
{
    return now >= 0 ? now / kShopSecondsPerDay : 0;
}

uint32_t LocalGameServer::ArborSharesLeft(const PlayerRecord& record, int64_t now) const
{
    uint32_t used = record.arborDay == DayOf(now) ? record.arborUsed : 0;
    return m_settings.arborShares > used ? m_settings.arborShares - used : 0;
}

bool LocalGameServer::AnswerShopList(Exchange& x)
{
    DiamondExchangeMartRes& reply = x.reply->stDiamondExchangeMartRes;
    reply.nResult = GsResult_Success;
    // The client files the first list under hearts and the second under coins.
    ShopFillList(m_settings.shopHearts, reply.shCount1, reply.astList1);
    ShopFillList(m_settings.shopCoins, reply.shCount2, reply.astList2);
    const auto& products = m_settings.storeProducts;
    reply.shProductCount = int16_t(std::min(products.size(), std::size(reply.astProduct)));
    for (size_t i = 0; i < size_t(reply.shProductCount); ++i) {
        CopyCut(reply.astProduct[i].szProductID, products[i].id);
        reply.astProduct[i].dwValue = products[i].diamonds;
    }
    return true;
}

bool LocalGameServer::AnswerDiamondToGold(Exchange& x)
{
    const DiamondToGoldReq& request = x.request->stDiamondToGoldReq;
    DiamondToGoldRes& reply = x.reply->stDiamondToGoldRes;
    PlayerRecord record;
    if (!LoadPlayer(*x.session, &record)) {
        reply.nResult = kRefused;
        return true;
    }
    RecoverHearts(record, x.now, m_settings);
    // Exactly one of the two ids names an item: the heart id first.
    const bool hearts = request.wItemID != kShopNoItem;
    const LocalServerSettings::ShopItem* item = nullptr;
    if (hearts && request.wValue == kShopNoItem)
        item = LocalServerSettings::FindShopItem(m_settings.shopHearts, request.wItemID);
    else if (!hearts && request.wValue != kShopNoItem)
        item = LocalServerSettings::FindShopItem(m_settings.shopCoins, request.wValue);
    uint16_t result = GsResult_Success;
    PlayerRecord after = record;
    if (!item) {
        result = kRefused;
    } else if (record.diamonds < item->price) {
        result = kTooFewDiamonds;
    } else if (hearts ? uint64_t(record.hearts) + item->count > m_settings.heartCeiling
                      : uint64_t(record.coins) + item->count > m_settings.maxCoins) {
        // Goods that would not fit are not sold: the ceiling would eat what
        // the player paid for.
        result = kRefused;
    } else {
        after.diamonds -= item->price;
        if (hearts)
            GainHearts(after, item->count, x.now);
        else
            after.coins += item->count;
        // Diamonds, goods and hearts' clock in one transaction.
        if (Commit(after))
            x.applied = true;
        else
            result = kRefused;
    }
    const PlayerRecord& shown = x.applied ? after : record;
    reply.nResult = result;
    FillHeartInfo(shown, x.now, m_settings, reply.stHeartInfo);
    reply.dwValue1 = shown.coins;
    reply.dwValue2 = shown.diamonds;
    return true;
}

bool LocalGameServer::AnswerBalance(Exchange& x)
{
    BalanceQueryRes& reply = x.reply->stBalanceQueryRes;
    PlayerRecord record;
    if (!LoadPlayer(*x.session, &record)) {
        reply.nResult = kRefused;
        return true;
    }
    reply.nResult = GsResult_Success;
    reply.dwBalance = record.diamonds;
    return true;
}

bool LocalGameServer::ReadReceipt(const std::string& receipt, const std::string& transactionId,
                                  const LocalServerSettings::DiamondProduct** product) const
{
    // Our store's receipt names its transaction and product; one for
    // another transaction than the one checked, or for a product we do not
    // sell, is no purchase of this player's.
    const size_t prefix = sizeof(kShopReceiptPrefix) - 1;
    if (transactionId.empty() || receipt.compare(0, prefix, kShopReceiptPrefix) != 0)
        return false;
    const size_t split = receipt.find(';', prefix);
    if (split == std::string::npos || receipt.compare(prefix, split - prefix, transactionId) != 0)
        return false;
    *product = m_settings.FindDiamondProduct(receipt.substr(split + 1));
    return *product != nullptr;
}

bool LocalGameServer::AnswerIapRecharge(Exchange& x)
{
    const IapRechargeReq& request = x.request->stIapRechargeReq;
    IapRechargeRes& reply = x.reply->stIapRechargeRes;
    const std::string transactionId = FieldText(request.szID);
    CopyCut(reply.szID, transactionId);
    PlayerRecord record;
    if (!LoadPlayer(*x.session, &record)) {
        // Neither credited nor refused: the client asks again.
        reply.iResult = kRefused;
        return true;
    }
    reply.dwValue = record.diamonds;
    const LocalServerSettings::DiamondProduct* product = nullptr;
    if (!ReadReceipt(FieldText(request.szReceipt), transactionId, &product)) {
        // Never credited, and never logged: a receipt is a purchase's credential.
        reply.iResult = kReceiptInvalid;
        return true;
    }
    if (uint64_t(record.diamonds) + product->diamonds > m_settings.maxDiamonds) {
        // Kept by the client's store for a later check.
        reply.iResult = kReceiptRefused;
        return true;
    }
    PlayerRecord after = record;
    after.diamonds += product->diamonds;
    switch (m_store.CreditReceipt(after, transactionId, product->id, x.now)) {
    case PlayerStore::ReceiptCredit::Credited:
        x.applied = true;
        reply.iResult = GsResult_Success;
        reply.dwValue = after.diamonds;
        break;
    case PlayerStore::ReceiptCredit::AlreadyUsed: reply.iResult = kReceiptUsed; break;
    case PlayerStore::ReceiptCredit::Failed:
        m_log("receipt not credited: " + m_store.LastError());
        reply.iResult = kRefused;
        break;
    }
    return true;
}

bool LocalGameServer::AnswerArborShare(Exchange& x)
{
    uint32_t& result = x.reply->stArborShareRes.value;
    PlayerRecord record;
    if (!LoadPlayer(*x.session, &record) || ArborSharesLeft(record, x.now) == 0) {
        result = kRefused;
        return true;
    }
    const int64_t today = DayOf(x.now);
    if (record.arborDay != today) {
        record.arborDay = today;
        record.arborUsed = 0;
    }
    ++record.arborUsed;
    if (!Commit(record)) {
        result = kRefused;
        return true;
    }
    x.applied = true;
    result = GsResult_Success;
    return true;
}
