/*
 * Plays a fake store: one control, made on first use, turns each scripted answer into delegate
 * calls and drops the answer when no delegate is set.
 */
#include "IapControl.h"

namespace {
std::unique_ptr<CIapControl> s_control;
} // namespace

void IIapControl::initIapContext()
{
    ++CIapControl::contextInits;
}

CIapControl* CIapControl::getInstance()
{
    if (!s_control)
        s_control = std::make_unique<CIapControl>();
    return s_control.get();
}

void CIapControl::destroyInstance()
{
    s_control.reset();
    // The count is static and outlives the control, so it is zeroed separately.
    contextInits = 0;
}

void CIapControl::AnswerProductList(const std::vector<Price>& prices)
{
    if (m_pDelegate == nullptr)
        return;
    // Prices go first, so the delegate has been given each one before success is reported.
    for (const Price& price : prices)
        m_pDelegate->SetProductPrice(price.productId, price.price);
    m_pDelegate->RequestProductListSuccess();
}

void CIapControl::FailProductList()
{
    if (m_pDelegate != nullptr)
        m_pDelegate->RequestProductListFailure();
}

void CIapControl::CompletePayment(const std::string& receipt, const std::string& transactionId)
{
    if (m_pDelegate == nullptr)
        return;
    m_pDelegate->PayforSuccess(0);
    m_pDelegate->IapCheck(receipt, transactionId);
}

void CIapControl::FailPayment(int messageCode)
{
    if (m_pDelegate == nullptr)
        return;
    m_pDelegate->MessageBoxShow(messageCode);
    m_pDelegate->PayforFailed();
}
