/*
 * Keeps the product ids the store offers and the paid transactions that await confirmation, and
 * reaches the store through free functions such as requestOnePayment. A payment arrives in
 * processPaymentSuccess, which passes it to the game's hook and records it by transaction id.
 * processShipmentSuccess later finds that record, finishes the transaction with the store and
 * erases it. RecheckTransactionInfo sends pending records down the first path again.
 */
#include "IIapControl.h"

#include <algorithm>

#include "Debug.h"
#include "MyStoreObserver.h"

namespace {
IIapControl* s_gameControl = nullptr;
} // namespace

IIapControl::IIapControl()
{
    s_gameControl = this;
}

IIapControl::~IIapControl()
{
    // Destroying an older control must not clear the pointer to a newer one.
    if (s_gameControl == this)
        s_gameControl = nullptr;
    // The observer holds a plain pointer to its control, which would dangle after this.
    MyStoreObserver::ForgetControl(this);
}

IIapControl* IIapControl::GetGameControl()
{
    return s_gameControl;
}

void IIapControl::initIapContext()
{
    g_initIap();
}

const char* IIapControl::getGameServerProductInfo(int index) const
{
    if (index < 0 || size_t(index) >= m_GameServerProducts.size())
        return nullptr;
    // The text belongs to the list's string, so the pointer is valid only until the list changes.
    return m_GameServerProducts[size_t(index)].c_str();
}

// The result of 1 does not mean that products have arrived: the store's answer comes later,
// through the success or failure hook.
int IIapControl::RequesetProductList(bool force)
{
    SetProductNameList();
    if (!m_AppStoreProductIds.empty() && !force)
        return 1;
    // insertAppStoreProductInfo only appends, so without this a forced request would list the ids
    // twice.
    m_AppStoreProductIds.clear();
    getRequestProducts();
    return 1;
}

// The price is not kept here; the observer also passes it to SetProductPrice.
void IIapControl::insertAppStoreProductInfo(const std::string& productId, const std::string&)
{
    m_AppStoreProductIds.push_back(productId);
}

void IIapControl::PayforOneTypeProduct(const std::string& productId)
{
    if (std::find(m_AppStoreProductIds.begin(), m_AppStoreProductIds.end(), productId) != m_AppStoreProductIds.end()) {
        Debug::Trace("this product exist at appstore \n");
        requestOnePayment(productId.c_str());
    } else {
        // Null makes the observer report a failed payment. This also happens for a valid product
        // while the store's list is still empty.
        requestOnePayment(nullptr);
    }
}

int IIapControl::CheckIsVaildTransaction(const std::string& transactionId, const std::string& userId)
{
    auto pending = m_PendingTransactions.find(transactionId);
    if (pending == m_PendingTransactions.end())
        return 1;
    return pending->second->userId == userId ? 1 : 0;
}

void IIapControl::insertOneTransactionInfo(const std::string& transactionId, std::unique_ptr<TransactionInfo> info)
{
    if (!info)
        return;
    auto pending = m_PendingTransactions.find(transactionId);
    if (pending == m_PendingTransactions.end())
        m_PendingTransactions.emplace(transactionId, std::move(info));
    else
        pending->second->transaction = info->transaction;
}

void IIapControl::cleanTransactionInfo()
{
    // Only the records go; the transactions are not finished with the store.
    m_PendingTransactions.clear();
}

void IIapControl::processPaymentSuccess(const std::string& receipt, const std::string& transactionId,
                                        StoreTransaction* transaction, bool store)
{
    const std::string userId = getCurrentGameUserID();
    // A one-character user id such as "7" is refused, and so is a transaction pending for another
    // user. The transaction then stays unfinished in the store.
    if (userId.size() < MIN_USER_ID_LENGTH || CheckIsVaildTransaction(transactionId, userId) == 0) {
        Debug::Trace("processPaymentSuccess userid is NULL\n");
        return;
    }
    processPaymentSuccess_forGame(receipt, transactionId, transaction);
    if (store) {
        auto info = std::make_unique<TransactionInfo>();
        info->userId = userId;
        info->transaction = transaction;
        info->receipt = receipt;
        insertOneTransactionInfo(transactionId, std::move(info));
    }
    WriteTransactionToFile(TRANSACTION_FILE);
    Debug::Trace("CIapControl::processPaymentSuccess \n");
}

void IIapControl::processShipmentSuccess(const std::string& transactionId)
{
    auto pending = m_PendingTransactions.find(transactionId);
    // A second confirmation of the same id also ends here, since the first erased the record, so
    // the delivery hook does not run twice.
    if (pending == m_PendingTransactions.end()) {
        PayforFailed();
        MessageBoxShow(MESSAGE_UNKNOWN_TRANSACTION);
        return;
    }
    processShipmentSuccess_forGame();
    if (pending->second->transaction == nullptr)
        return;
    // The store object is read from the record, so the erase must follow.
    FinishOnTransaction(pending->second->transaction);
    m_PendingTransactions.erase(pending);
    MessageBoxShow(MESSAGE_DELIVERED);
}

void IIapControl::RecheckTransactionInfo()
{
    if (m_PendingTransactions.empty())
        return;
    const std::string userId = getCurrentGameUserID();
    // Copied first: a check may change the table.
    std::vector<std::pair<std::string, TransactionInfo>> checks;
    for (const auto& entry : m_PendingTransactions) {
        const TransactionInfo& info = *entry.second;
        // Only records of the current player that still have a store object and a receipt are sent
        // again; the others stay pending untouched.
        if (info.transaction != nullptr && !info.receipt.empty() && info.userId == userId)
            checks.emplace_back(entry.first, info);
    }
    // Passes false for store because these transactions are already in the table.
    for (const auto& check : checks)
        processPaymentSuccess(check.second.receipt, check.first, check.second.transaction, false);
}
