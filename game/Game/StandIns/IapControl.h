#pragma once

#include <memory>
#include <string>
#include <vector>

// Stand-in of the platform store integration until it lands: a fake store
// whose answers the tests play (prices, payment success or failure, a
// completed payment's receipt) and which records what the game asks of it.
// Its callbacks arrive on the main thread, as the real store's do.

// What the store integration calls back on the game side.
class IIapGameDelegate
{
public:
    virtual ~IIapGameDelegate() = default;
    virtual void RequestProductListSuccess() = 0;
    virtual void RequestProductListFailure() = 0;
    virtual void SetProductPrice(const std::string& productId, const std::string& price) = 0;
    virtual void PayforSuccess(int code) = 0;
    virtual void PayforFailed() = 0;
    virtual void MessageBoxShow(int code) = 0;
    virtual void IapCheck(const std::string& receipt, const std::string& transactionId) = 0;
};

namespace IIapControl {
void initIapContext();
} // namespace IIapControl

class CIapControl
{
public:
    struct Price
    {
        std::string productId;
        std::string price;
    };

    static CIapControl* getInstance();
    static void destroyInstance();

    void setGameDelegate(IIapGameDelegate* delegate) { m_pDelegate = delegate; }
    IIapGameDelegate* getGameDelegate() const { return m_pDelegate; }
    void RequesetProductList(bool) { ++productListRequests; }
    void PayforOneTypeProduct(const std::string& productId) { payments.push_back(productId); }
    // Finishes the store transaction of the checked receipt; the text is the
    // check reply's id field.
    void processShipmentSuccess(const std::string& replyId, unsigned int value)
    {
        shipments.push_back(replyId);
        shippedValues.push_back(value);
    }

    // The fake store's answers.
    void AnswerProductList(const std::vector<Price>& prices);
    void FailProductList();
    void CompletePayment(const std::string& receipt, const std::string& transactionId);
    void FailPayment(int messageCode);

    int productListRequests = 0;
    std::vector<std::string> payments;
    std::vector<std::string> shipments;
    std::vector<unsigned int> shippedValues;
    static inline int contextInits = 0;

private:
    IIapGameDelegate* m_pDelegate = nullptr;
};
