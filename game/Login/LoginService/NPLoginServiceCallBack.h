#pragma once

// What the login component hears from the account-password login service.
class NPLoginServiceCallBack
{
public:
    virtual ~NPLoginServiceCallBack() = default;
    virtual void LoginSuccess(unsigned int account, unsigned char* passwordSig, int length) = 0;
    // text may be null.
    virtual void LoginFailed(int code, char const* text) = 0;
    // PNG bytes of a verification picture.
    virtual void ShowVerifyCodeImage(unsigned char* png, int length) = 0;
};
