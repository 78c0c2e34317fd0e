#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "StoreMainLoop.h"
#include "StorePaymentQueue.h"
#include "StoreProductsRequest.h"

class IIapControl;

// The store's products-request delegate and payment-queue observer: it
// asks the store for the game's products and their prices, starts
// payments, and hands each transaction to the control by its state.
// Main thread: the store calls on the main run loop, where the
// product-list timer also runs.
class MyStoreObserver : public StoreTransactionObserver, public StoreProductsRequestDelegate
{
public:
    // Seconds a product list may take before the shop is told it failed.
    static constexpr double PRODUCT_LIST_TIMEOUT = 20.0;

    // Made on first use and given the game's control.
    static MyStoreObserver* sGetInstance();
    // Leaves the payment queue and goes (tests, and what a restart does).
    static void sDestroyInstance();
    // Once: observes the default payment queue.
    static void initIap();
    static IIapControl* getS_pIapControlObject();
    // A control that goes away is no longer called.
    static void ForgetControl(IIapControl* control);

    // A null control is refused.
    void setMyIapControl(IIapControl* control);
    void requestProductData(const std::set<std::string>& productIds);
    // Null: the product is not sold by the store.
    void startOnePayment(const char* productId);
    void handleProductListTimerOut();

    void ProductsRequestDidReceiveResponse(StoreProductsRequest& request, const StoreProductsResponse& response) override;
    void PaymentQueueUpdatedTransactions(StorePaymentQueue& queue,
                                         const std::vector<StoreTransaction*>& transactions) override;
    void completeTransaction(StoreTransaction* transaction);
    void failedTransaction(StoreTransaction* transaction);
    void restoreTransaction(StoreTransaction* transaction);

    static bool IsProductListWaiting() { return s_productListWaiting; }
    static bool IsPaymentWaiting() { return s_paymentWaiting; }

private:
    IIapControl* m_pIapControlObject = nullptr;
    std::unique_ptr<StoreProductsRequest> m_request;

    static std::unique_ptr<MyStoreObserver> s_instance;
    static bool s_productListWaiting;
    static bool s_paymentWaiting;
    static bool s_storeInitialised;
    static StoreMainLoop::TimerId s_productListTimer;
};

// What the control calls of the store side.
void g_initIap();
// Asks the store for every game-server product of the control.
void getRequestProducts();
void requestOnePayment(const char* productId);
void FinishOnTransaction(StoreTransaction* transaction);
