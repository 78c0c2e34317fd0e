#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

struct StoreTransaction;

// A paid transaction waiting for the game server's confirmation.
struct TransactionInfo
{
    std::string userId;                      // the player who paid
    StoreTransaction* transaction = nullptr; // the store's; not owned
    std::string receipt;
};

// The store-independent side of in-app purchases: the product ids of the
// store and of the game server, and the transactions that were paid and
// are not yet confirmed by the game server. A transaction is finished with
// the store only once the server confirmed its receipt, so a purchase the
// server never heard of is delivered again by the store.
//
// The game derives its control from this one and answers the hooks that
// reach the game (receipt check, prices, message boxes). Main thread only.
class IIapControl
{
public:
    // Message codes of MessageBoxShow.
    enum MessageCode
    {
        MESSAGE_DELIVERED = 0,
        MESSAGE_UNKNOWN_TRANSACTION = 1,
        MESSAGE_PAYMENT_FAILED = 2,
        MESSAGE_PRODUCT_LIST_FAILED = 3,
        MESSAGE_PAYMENTS_DISABLED = 5,
        MESSAGE_UNKNOWN_PRODUCT = 6,
    };
    // User ids shorter than this are no player's.
    static constexpr size_t MIN_USER_ID_LENGTH = 2;
    // Reserved for keeping the pending table on disk; nothing reads it.
    static constexpr const char* TRANSACTION_FILE = "allTransactionInfo.txt";

    IIapControl();
    virtual ~IIapControl();
    IIapControl(const IIapControl&) = delete;
    IIapControl& operator=(const IIapControl&) = delete;

    // The control the store observer serves: the one made last and alive.
    static IIapControl* GetGameControl();
    // Starts the store observer once.
    static void initIapContext();

    virtual int RequesetProductList(bool force);
    virtual void PayforOneTypeProduct(const std::string& productId);
    virtual void insertAppStoreProductInfo(const std::string& productId, const std::string& price);
    virtual void processPaymentSuccess(const std::string& receipt, const std::string& transactionId,
                                       StoreTransaction* transaction, bool store);
    virtual void processShipmentSuccess(const std::string& transactionId);
    virtual void RecheckTransactionInfo();

    virtual void processPaymentSuccess_forGame(const std::string& receipt, const std::string& transactionId,
                                               StoreTransaction* transaction) = 0;
    virtual void processShipmentSuccess_forGame() = 0;
    virtual std::string getCurrentGameUserID() = 0;
    virtual void WriteTransactionToFile(const std::string& fileName) = 0;
    virtual void ReadTransactionInfoFromFile(const std::string& fileName) = 0;
    virtual void DynamicSetPrice() = 0;
    virtual void SetProductNameList() = 0;
    virtual void SetProductPrice(const std::string& productId, const std::string& price) = 0;
    virtual void RequestProductListSuccess() = 0;
    virtual void RequestProductListFailure() = 0;
    virtual void PayforFailed() = 0;
    virtual void MessageBoxShow(int code) = 0;

    // 1 when the id is not pending or is pending for this user, else 0.
    virtual int CheckIsVaildTransaction(const std::string& transactionId, const std::string& userId);
    // A new id is added; a pending id takes the new transaction object and
    // the record is dropped.
    virtual void insertOneTransactionInfo(const std::string& transactionId, std::unique_ptr<TransactionInfo> info);
    virtual void cleanTransactionInfo();

    int getGameServerProductCount() const { return int(m_GameServerProducts.size()); }
    // The id, or null for an index outside the list.
    const char* getGameServerProductInfo(int index) const;
    const std::vector<std::string>& GetAppStoreProductIds() const { return m_AppStoreProductIds; }
    const std::map<std::string, std::unique_ptr<TransactionInfo>>& GetPendingTransactions() const
    {
        return m_PendingTransactions;
    }

protected:
    std::vector<std::string> m_AppStoreProductIds;
    std::vector<std::string> m_GameServerProducts;
    std::map<std::string, std::unique_ptr<TransactionInfo>> m_PendingTransactions;
};
