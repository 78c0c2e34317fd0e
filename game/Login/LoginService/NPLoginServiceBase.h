#pragma once
#include "NPLoginServiceCallBack.h"
#include "NPPortwaySocketServiceCallBack.h"

#include <cstddef>
#include <cstdint>

class NPPortwaySocketService;

// The account-password login: hands the ticket the account servers issued
// to the game socket service, follows the authentication of that
// connection and tells the login component.
class NPLoginServiceBase : public NPPortwaySocketServiceCallBack
{
public:
    // Room for the ticket and the password signature; a larger one fails
    // the login.
    static constexpr int kMaxTicketBytes = 512;
    static constexpr int kMaxSigBytes = 256;
    static constexpr int kFailureCode = -1;

    enum LoginState : int32_t
    {
        kStateIdle = 0,
        kStateRequested = 1,
        kStateAuthenticating = 2,
        kStateExchanging = 3,
        kStateAuthenticated = 4,
    };

    NPLoginServiceBase() = default;
    ~NPLoginServiceBase() override = default;

    void OnAuthSuccess() override;
    void OnAuthFailed(int code) override;
    void DoUpdateSig() override;

    virtual void Login(char const* account, char const* password, unsigned int appId);
    virtual void Login(char const* account, unsigned char* password, unsigned int length, unsigned int appId);
    virtual void CommitVerifyCode(char const*) {}
    virtual void RefreshVerifyCodeImage() {}
    virtual bool LoginByTGT() { return false; }
    virtual void Update() {}

    void SetPortwayService(NPPortwaySocketService* service);
    // Not owned; the login component clears it when it goes away.
    void SetCallBack(NPLoginServiceCallBack* callback) { m_pCallBack = callback; }
    NPLoginServiceCallBack* GetCallBack() const { return m_pCallBack; }
    void SetLoginState() { m_iLoginState = kStateAuthenticated; }
    int32_t GetLoginState() const { return m_iLoginState; }
    void Logout();

    void OnLoginSuccess();
    void OnLoginFailed(int code, char const* text);
    void OnShowVerifyCodeImage(unsigned char* png, int length);

protected:
    // False, with the fields unchanged, when either does not fit.
    bool StoreTicket(const uint8_t* ticket, size_t ticketLength, const uint8_t* sig, size_t sigLength);

    int32_t m_iTicketLen = 0;
    unsigned char m_ticket[kMaxTicketBytes] = {};
    int32_t m_iSigLen = 0;
    unsigned char m_sig[kMaxSigBytes] = {};
    NPLoginServiceCallBack* m_pCallBack = nullptr;
    NPPortwaySocketService* m_pPortwayService = nullptr;
    uint32_t m_uAppId = 0;
    uint32_t m_uAccount = 0;
    int32_t m_iLoginState = kStateIdle;
};
