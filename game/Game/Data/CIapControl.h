#pragma once

#include <string>

#include "IIapControl.h"

namespace Lumora {
class IAPProductData;
}

// The game's purchase control: the store-independent logic of IIapControl
// with its hooks answered by the IAP product data (receipt check, prices,
// waiting page and message boxes) and the player's id. Until the product
// data makes itself known (its first product-list request) the hooks do
// nothing.
class CIapControl : public IIapControl
{
public:
    static CIapControl* getInstance();
    // The control, or null when none was made.
    static CIapControl* PeekInstance();
    static void destroyInstance();

    CIapControl();
    ~CIapControl() override;

    void SetProductData(Lumora::IAPProductData* data) { m_pProductData = data; }
    Lumora::IAPProductData* GetProductData() const { return m_pProductData; }

    void processPaymentSuccess_forGame(const std::string& receipt, const std::string& transactionId,
                                       StoreTransaction* transaction) override;
    void processShipmentSuccess_forGame() override;
    std::string getCurrentGameUserID() override;
    void WriteTransactionToFile(const std::string& fileName) override;
    void ReadTransactionInfoFromFile(const std::string& fileName) override;
    void DynamicSetPrice() override;
    void SetProductNameList() override;
    void SetProductPrice(const std::string& productId, const std::string& price) override;
    void RequestProductListSuccess() override;
    void RequestProductListFailure() override;
    void PayforFailed() override;
    void MessageBoxShow(int code) override;

private:
    Lumora::IAPProductData* m_pProductData = nullptr; // not owned
};
