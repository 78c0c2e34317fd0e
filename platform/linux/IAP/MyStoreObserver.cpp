/*
 * Links the store's payment queue and product requests to the current IIapControl. initIap
 * registers the single observer with the queue. A product request ends in a response or in a
 * time-out, and a payment started by startOnePayment comes back through
 * PaymentQueueUpdatedTransactions. The control may be destroyed before the observer, so the
 * handlers test the pointer before they use it. The free functions at the end are the control's
 * way into the store.
 */
#include "MyStoreObserver.h"

#include "Debug.h"
#include "IIapControl.h"

std::unique_ptr<MyStoreObserver> MyStoreObserver::s_instance;
// True from a product request until its answer or time-out, whichever comes first.
bool MyStoreObserver::s_productListWaiting = false;
bool MyStoreObserver::s_paymentWaiting = false;
bool MyStoreObserver::s_storeInitialised = false;
// 0 means that no timer has been started.
StoreMainLoop::TimerId MyStoreObserver::s_productListTimer = 0;

MyStoreObserver* MyStoreObserver::sGetInstance()
{
    if (!s_instance) {
        s_instance = std::make_unique<MyStoreObserver>();
        // The control is looked up only when the observer is made. One created later has to be
        // passed to setMyIapControl.
        s_instance->setMyIapControl(IIapControl::GetGameControl());
    }
    return s_instance.get();
}

void MyStoreObserver::sDestroyInstance()
{
    // The observer leaves the queue before it is destroyed, so the queue is not left with a
    // pointer to a freed object.
    if (StorePaymentQueue* queue = StorePaymentQueue::PeekDefault())
        queue->RemoveTransactionObserver(s_instance.get());
    // A timer left running could otherwise report a time-out to an observer made later.
    if (s_productListTimer != 0)
        StoreMainLoop::Get().CancelTimer(s_productListTimer);
    s_instance.reset();
    s_productListWaiting = false;
    s_paymentWaiting = false;
    s_storeInitialised = false;
    s_productListTimer = 0;
}

void MyStoreObserver::initIap()
{
    if (s_storeInitialised)
        return;
    s_storeInitialised = true;
    StorePaymentQueue& queue = StorePaymentQueue::Default();
    // Registered even when payments are disabled; startOnePayment asks the queue again for each
    // purchase.
    queue.AddTransactionObserver(sGetInstance());
    Debug::Trace(queue.CanMakePayments() ? "SkpaymentQueue canMakePayments\n" : "SkpaymentQueue close makePayments\n");
}

// Creates the observer if there is none yet, and returns null when no control is attached.
IIapControl* MyStoreObserver::getS_pIapControlObject()
{
    return sGetInstance()->m_pIapControlObject;
}

void MyStoreObserver::ForgetControl(IIapControl* control)
{
    // Tests s_instance directly, because sGetInstance would create an observer while a control is
    // being destroyed. An observer that serves another control keeps it.
    if (s_instance && s_instance->m_pIapControlObject == control)
        s_instance->m_pIapControlObject = nullptr;
}

void MyStoreObserver::setMyIapControl(IIapControl* control)
{
    // Null is refused and the current control stays; ForgetControl is the way to detach one.
    if (control == nullptr) {
        Debug::Trace("setMyIapControl have error pIapControlObject == NULL\n");
        return;
    }
    m_pIapControlObject = control;
}

void MyStoreObserver::requestProductData(const std::set<std::string>& productIds)
{
    // Replaces, and so destroys, the request object of an earlier call.
    m_request = std::make_unique<StoreProductsRequest>(productIds, this);
    m_request->Start();
    // One shot; an answer does not cancel it, the cleared flag makes it
    // harmless.
    s_productListTimer =
        StoreMainLoop::Get().AddTimer(PRODUCT_LIST_TIMEOUT, [] {
            // The callback goes through s_instance instead of capturing this, so it does nothing
            // once the observer is gone.
            if (s_instance)
                s_instance->handleProductListTimerOut();
        });
    s_productListWaiting = true;
}

void MyStoreObserver::handleProductListTimerOut()
{
    if (!s_productListWaiting)
        return;
    s_productListWaiting = false;
    if (m_pIapControlObject == nullptr)
        return;
    m_pIapControlObject->RequestProductListFailure();
    m_pIapControlObject->MessageBoxShow(IIapControl::MESSAGE_PRODUCT_LIST_FAILED);
}

void MyStoreObserver::ProductsRequestDidReceiveResponse(StoreProductsRequest&, const StoreProductsResponse& response)
{
    // Cleared before the control is tested, so the timer stays silent in either case. The flag is
    // not checked here, so an answer that comes after the time-out is still processed.
    s_productListWaiting = false;
    if (m_pIapControlObject == nullptr)
        return;
    for (const StoreProduct& product : response.products) {
        // The store's price is a double; the shop shows a float's worth.
        const std::string price = FormatStorePrice(static_cast<float>(product.price), product.priceLocale);
        m_pIapControlObject->insertAppStoreProductInfo(product.identifier, price);
        m_pIapControlObject->SetProductPrice(product.identifier, price);
    }
    for (const std::string& invalid : response.invalidIdentifiers)
        Debug::Trace("Invalid product id: %s\n", invalid.c_str());
    // One valid product is enough for success: four products and one invalid id count as success,
    // while an empty product list gives the failure hook and a message.
    if (!response.products.empty()) {
        m_pIapControlObject->RequestProductListSuccess();
    } else {
        m_pIapControlObject->RequestProductListFailure();
        m_pIapControlObject->MessageBoxShow(IIapControl::MESSAGE_PRODUCT_LIST_FAILED);
    }
}

// Refusals are checked in a fixed order, each calling PayforFailed before its message. With
// payments disabled, a null product id therefore gives message 5 and not 6.
void MyStoreObserver::startOnePayment(const char* productId)
{
    if (m_pIapControlObject == nullptr)
        return;
    StorePaymentQueue& queue = StorePaymentQueue::Default();
    if (!queue.CanMakePayments()) {
        m_pIapControlObject->PayforFailed();
        m_pIapControlObject->MessageBoxShow(IIapControl::MESSAGE_PAYMENTS_DISABLED);
        return;
    }
    if (productId == nullptr) {
        m_pIapControlObject->PayforFailed();
        m_pIapControlObject->MessageBoxShow(IIapControl::MESSAGE_UNKNOWN_PRODUCT);
        return;
    }
    // Only queues the payment; its outcome arrives later in PaymentQueueUpdatedTransactions.
    queue.AddPayment(productId);
    s_paymentWaiting = true;
}

void MyStoreObserver::PaymentQueueUpdatedTransactions(StorePaymentQueue&,
                                                      const std::vector<StoreTransaction*>& transactions)
{
    // One call can bring several transactions in different states, so each is handled by itself.
    for (StoreTransaction* transaction : transactions) {
        switch (transaction->state) {
        case StoreTransaction::PURCHASED:
            s_paymentWaiting = false;
            completeTransaction(transaction);
            break;
        case StoreTransaction::FAILED:
            s_paymentWaiting = false;
            failedTransaction(transaction);
            break;
        case StoreTransaction::RESTORED: restoreTransaction(transaction); break;
        default: break; // purchasing, or a state this store does not know
        }
    }
}

void MyStoreObserver::completeTransaction(StoreTransaction* transaction)
{
    // Unfinished until the game server confirms the receipt.
    if (m_pIapControlObject != nullptr)
        m_pIapControlObject->processPaymentSuccess(transaction->receipt, transaction->identifier, transaction, true);
}

void MyStoreObserver::failedTransaction(StoreTransaction* transaction)
{
    if (m_pIapControlObject != nullptr) {
        m_pIapControlObject->PayforFailed();
        // A player who cancelled gets no message; other errors show one.
        if (transaction->errorCode != StoreTransaction::ERROR_CANCELLED)
            m_pIapControlObject->MessageBoxShow(IIapControl::MESSAGE_PAYMENT_FAILED);
        // Uses the occasion to send the current player's earlier paid but unconfirmed transactions
        // to the game again.
        m_pIapControlObject->RecheckTransactionInfo();
    }
    // There is no receipt to confirm, so it is finished at once, with or without a control.
    FinishOnTransaction(transaction);
}

void MyStoreObserver::restoreTransaction(StoreTransaction* transaction)
{
    // Consumables are never restored.
    if (m_pIapControlObject != nullptr)
        m_pIapControlObject->PayforFailed();
    FinishOnTransaction(transaction);
}

void g_initIap()
{
    MyStoreObserver::initIap();
}

void getRequestProducts()
{
    IIapControl* control = MyStoreObserver::getS_pIapControlObject();
    if (control == nullptr)
        return;
    // The set drops duplicate ids, so each product is requested once.
    std::set<std::string> productIds;
    // The index stays inside the list, so the lookup does not return null, from which no
    // std::string may be built.
    for (int i = 0; i < control->getGameServerProductCount(); ++i)
        productIds.insert(control->getGameServerProductInfo(i));
    MyStoreObserver::sGetInstance()->requestProductData(productIds);
}

// Null is allowed and leads to the unknown-product message in startOnePayment.
void requestOnePayment(const char* productId)
{
    MyStoreObserver::sGetInstance()->startOnePayment(productId);
}

void FinishOnTransaction(StoreTransaction* transaction)
{
    StorePaymentQueue::Default().FinishTransaction(transaction);
}
