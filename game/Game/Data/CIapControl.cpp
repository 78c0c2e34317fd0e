/*
 * Passes the purchase hooks of IIapControl on to the registered IAPProductData and holds the
 * single control instance. The product data registers itself through SetProductData and removes
 * itself in its destructor, so the raw pointer is tested before each use.
 */
#include "CIapControl.h"

#include <memory>

#include "IAPProductData.h"
#include "PlayerData.h"

namespace {
std::unique_ptr<CIapControl> s_control;
} // namespace

// Creates the control on first use. Code that only wants to detach from an existing control uses
// PeekInstance, which creates nothing.
CIapControl* CIapControl::getInstance()
{
    if (!s_control)
        s_control = std::make_unique<CIapControl>();
    return s_control.get();
}

CIapControl* CIapControl::PeekInstance()
{
    return s_control.get();
}

void CIapControl::destroyInstance()
{
    s_control.reset();
}

// The virtual call runs this class's own version, since a constructor does not dispatch to a
// further derived class.
CIapControl::CIapControl()
{
    ReadTransactionInfoFromFile(TRANSACTION_FILE);
}

CIapControl::~CIapControl() = default;

// Starts the receipt check with the server; the store's transaction object is not needed for it.
void CIapControl::processPaymentSuccess_forGame(const std::string& receipt, const std::string& transactionId,
                                                StoreTransaction*)
{
    if (m_pProductData != nullptr)
        m_pProductData->IapCheck(receipt, transactionId);
}

void CIapControl::processShipmentSuccess_forGame()
{
    if (m_pProductData != nullptr)
        m_pProductData->PayforSuccess(0);
}

// Without a player the id is an empty string.
std::string CIapControl::getCurrentGameUserID()
{
    return Lumora::PlayerData::self != nullptr ? Lumora::PlayerData::self->GetPlayerID() : std::string();
}

// The pending table lives in memory: the store delivers an unfinished
// transaction again at the next start.
void CIapControl::WriteTransactionToFile(const std::string&) {}

void CIapControl::ReadTransactionInfoFromFile(const std::string&) {}

void CIapControl::DynamicSetPrice() {}

// Fills the list of product ids once. A list that already has entries is kept, so repeated calls
// add no duplicates, while a call made before any product was added leaves it empty for the next
// one.
void CIapControl::SetProductNameList()
{
    if (m_pProductData == nullptr || !m_GameServerProducts.empty())
        return;
    for (size_t i = 0; i < m_pProductData->GetProductNum(); ++i)
        m_GameServerProducts.push_back(m_pProductData->GetProductInfo(i).productId.data());
}

void CIapControl::SetProductPrice(const std::string& productId, const std::string& price)
{
    if (m_pProductData != nullptr)
        m_pProductData->SetProductPrice(productId, price);
}

void CIapControl::RequestProductListSuccess()
{
    if (m_pProductData != nullptr)
        m_pProductData->RequestProductListSuccess();
}

void CIapControl::RequestProductListFailure()
{
    if (m_pProductData != nullptr)
        m_pProductData->RequestProductListFailure();
}

void CIapControl::PayforFailed()
{
    if (m_pProductData != nullptr)
        m_pProductData->PayforFailed();
}

void CIapControl::MessageBoxShow(int code)
{
    if (m_pProductData != nullptr)
        m_pProductData->MessageBoxShow(code);
}
