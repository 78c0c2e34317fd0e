#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <vector>

#include "ShopMessages.h"
#include "Singleton.h"

namespace Lumora {

// One purchasable product: the id as the server names it, the store's
// localised price and the value that follows the id in the server's record.
struct IAPProductInfo
{
    static constexpr size_t ID_SIZE = 96;    // bytes, terminator included
    static constexpr size_t PRICE_SIZE = 16; // wide characters, terminator included

    std::array<char, ID_SIZE> productId{};
    std::array<wchar_t, PRICE_SIZE> price{};
    uint32_t value = 0;
};

// The game side of buying diamonds through the platform store: the products
// of the shop reply, their store prices, and the server check of every
// purchase receipt (request 194). One receipt is handled at a time; a check
// that fails keeps it and offers the player to send it again. The purchase
// control (CIapControl) calls it back.
class IAPProductData : public Vezaz::Singleton<IAPProductData>
{
public:
    using SyncCallback = void (*)(void* context);

    static constexpr int IAP_RECHARGE_CMD = 194;
    static constexpr int RESULT_SHIPPED_ALREADY = -104;
    static constexpr int RESULT_REFUSED = -107;
    static constexpr int RESULT_INVALID = -102;
    // Failed checks answered with the retry box; later ones get the
    // purchase-failed box.
    static constexpr int RETRY_BOXES = 5;
    static constexpr int SHOP_PANEL = 8;
    static constexpr int WAITING_PANEL = 15;
    static constexpr const char* PAYMENT_PLATFORM_SETTING = "store.paymentPlatformId";
    static constexpr const char* CHECK_TEXT_SETTING = "store.rechargeCheckText";

    IAPProductData() = default;
    virtual ~IAPProductData();

    void ClearProducts();
    void AddProduct(const CSProto::IapProductInfo& record);
    void WaitUntilSyncIAPItemDataFinish(SyncCallback callback, void* context);
    void RequestIAPItemList();

    void RequestProductListSuccess();
    void RequestProductListFailure();
    void SetProductPrice(const std::string& productId, const std::string& price);
    void PayforSuccess(int code);
    void PayforFailed();
    void MessageBoxShow(int code);
    void IapCheck(const std::string& receipt, const std::string& transactionId);

    size_t GetProductNum() const { return m_Products.size(); }
    IAPProductInfo GetProductInfo(size_t index) const;
    void PayforOneTypeProduct(const IAPProductInfo& product);
    void Reset();

    bool IsSynced() const { return m_bSynced; }
    int GetRetryCount() const { return m_iRetryCount; }
    bool HasReceipt() const { return !m_strReceipt.empty(); }

private:
    void IapCheckReq();
    void OnIapCheck(const CSProto::IapRechargeRes& reply, unsigned int sequenceId);
    void OnIapCheckFailed(int code, unsigned int sequenceId);
    void RetryIapCheck();
    void ShowOneButtonBox(int titleId, int textId);
    void OnRetryAnswer(int code);
    void CallBack();
    void FinishReceipt();

    bool m_bSynced = false;
    bool m_bRequesting = false;
    bool m_bStoreInitialised = false;
    bool m_bReserved1 = false;
    bool m_bReserved2 = false;
    SyncCallback m_pCallback = nullptr;
    void* m_pContext = nullptr;
    int m_iRetryCount = 0;
    std::string m_strReceipt;
    std::string m_strTransactionId;
    std::vector<IAPProductInfo> m_Products;
};

} // namespace Lumora
