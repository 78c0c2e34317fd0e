/*
 * Moves a login from the issued ticket to an authenticated game connection and reports the
 * outcome. A subclass fills the account and app id and calls StoreTicket, then OnLoginSuccess
 * sends the ticket to the socket service, whose answer arrives in OnAuthSuccess or OnAuthFailed.
 * DoUpdateSig starts a ticket exchange, only from the authenticated state.
 */
#include "NPLoginServiceBase.h"

#include "NPPortwaySocketService.h"

#include <cstring>

void NPLoginServiceBase::SetPortwayService(NPPortwaySocketService* service)
{
    m_pPortwayService = service;
    if (service)
        service->SetCallBack(this);
}

void NPLoginServiceBase::Login(char const*, char const*, unsigned int)
{
    m_iLoginState = kStateRequested;
}

void NPLoginServiceBase::Login(char const*, unsigned char*, unsigned int, unsigned int) {}

bool NPLoginServiceBase::StoreTicket(const uint8_t* ticket, size_t ticketLength, const uint8_t* sig, size_t sigLength)
{
    // Both sizes are checked before either copy, so a refused pair cannot leave a new ticket
    // beside an old signature.
    if (ticketLength > sizeof(m_ticket) || sigLength > sizeof(m_sig))
        return false;
    if (ticketLength)
        std::memcpy(m_ticket, ticket, ticketLength);
    if (sigLength)
        std::memcpy(m_sig, sig, sigLength);
    m_iTicketLen = static_cast<int32_t>(ticketLength);
    m_iSigLen = static_cast<int32_t>(sigLength);
    return true;
}

void NPLoginServiceBase::OnLoginSuccess()
{
    m_iLoginState = kStateAuthenticating;
    if (m_pPortwayService)
        m_pPortwayService->ReqAuth(m_uAccount, m_uAppId, m_iTicketLen, reinterpret_cast<char*>(m_ticket), nullptr, 0);
}

void NPLoginServiceBase::OnLoginFailed(int code, char const* text)
{
    // The socket service hears of a failure only during an exchange, so this test must come before
    // the state is reset below.
    if (m_iLoginState == kStateExchanging && m_pPortwayService)
        m_pPortwayService->UpdateSTSigFailed(code);
    m_iLoginState = kStateIdle;
    if (m_pCallBack)
        m_pCallBack->LoginFailed(code, text);
}

void NPLoginServiceBase::OnShowVerifyCodeImage(unsigned char* png, int length)
{
    if (m_pCallBack)
        m_pCallBack->ShowVerifyCodeImage(png, length);
}

void NPLoginServiceBase::OnAuthSuccess()
{
    m_iLoginState = kStateAuthenticated;
    if (m_pCallBack)
        m_pCallBack->LoginSuccess(m_uAccount, m_sig, m_iSigLen);
}

void NPLoginServiceBase::OnAuthFailed(int)
{
    // Idle is set first, so OnLoginFailed does not take a refused authentication for a failed
    // exchange.
    m_iLoginState = kStateIdle;
    OnLoginFailed(kFailureCode, nullptr);
}

void NPLoginServiceBase::DoUpdateSig()
{
    if (m_iLoginState != kStateAuthenticated)
        return;
    m_iLoginState = kStateExchanging;
    LoginByTGT();
}

void NPLoginServiceBase::Logout()
{
    if (m_pPortwayService)
        m_pPortwayService->Close(true);
}
