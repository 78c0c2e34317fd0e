#pragma once
#include "FenwickCallbackProtocol.h"
#include "NPLoginServiceBase.h"

#include <memory>
#include <string>

class FenwickSdk;
class SdkRunLoop;

// The account-password login over the account-login SDK. One instance for
// the process; the SDK calls back on the main run loop.
class NPIOSLoginService : public NPLoginServiceBase, public FenwickCallbackProtocol
{
public:
    static constexpr const char* kTicketName = "ST";
    static constexpr const char* kNoTicketText = "无法获取票据";
    static constexpr uint32_t kTicketBitmap = 224;
    static constexpr uint32_t kExchangeBitmap = 192;
    static constexpr int32_t kFlagTextPassword = 1;
    static constexpr int32_t kFlagBytePassword = 16;
    static constexpr size_t kMaxAccountBytes = 100;

    static NPIOSLoginService* GetInstance();
    // The instance when one exists; never makes one (making one starts the
    // SDK, which reaches its servers).
    static NPIOSLoginService* PeekInstance();
    static void DestroyInstance();

    // runLoop: where the SDK calls back (the main run loop in the game).
    explicit NPIOSLoginService(SdkRunLoop& runLoop);
    ~NPIOSLoginService() override;

    void Login(char const* account, char const* password, unsigned int appId) override;
    void Login(char const* account, unsigned char* password, unsigned int length, unsigned int appId) override;
    void CommitVerifyCode(char const* code) override;
    void RefreshVerifyCodeImage() override;
    bool LoginByTGT() override;

    void loginSuccessSig(const FenwickSigList* sigs, const FenwickUserInfo* info,
                         const std::vector<uint8_t>* passwdSig) override;
    void loginFailed(int32_t code, const std::string* msg) override;
    void showPicture(const std::vector<uint8_t>* picture) override;

private:
    std::unique_ptr<FenwickSdk> m_sdk;
    std::string m_account;
};
