#pragma once

#include "FenwickCallbackProtocol.h"
#include "FenwickTranCallbackProtocol.h"
#include "MemUserAppidSig.h"
#include "RemortServerList.h"
#include "SafeSingleItemWrapper.h"
#include "SdkRunLoop.h"
#include "UserLoginProcess.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class FenwickTranSdk;

// The account-login SDK's public face. Created once by the login service,
// it pings a login server at once; it logs in by account and password (with
// picture verification when the server asks) or exchanges a held ticket,
// keeps every user's tickets for its life, and after a password login sends
// the login-process report. One login runs at a time; every outcome comes
// to the delegate from a turn of the run loop.
//
// The state the phone kept in process-wide globals lives in this object;
// the host keeps one.
class FenwickSdk : public FenwickCallbackProtocol, public FenwickTranCallbackProtocol
{
public:
    // Codes of the calls that start a request.
    static constexpr int32_t kOk = 0;
    static constexpr int32_t kCannotStart = 1;
    static constexpr int32_t kStartTwo = 2;
    static constexpr int32_t kBadPwdSig = 5;
    static constexpr int32_t kBusy = 6;
    static constexpr int32_t kNoTicket = 16;
    // Log end results beyond the codes.
    static constexpr int16_t kEndFailed = 17;
    static constexpr int16_t kEndCancelled = 18;

    enum LoginState : int32_t
    {
        kStateNone = 0,
        kStatePasswd = 1,
        kStateNameToUin = 2,
        kStateExchange = 3,
        kStateWaitPing = 4,
    };

    static constexpr uint32_t kAlwaysAskedSigs = 0xC0; // TGT and ST
    static constexpr uint32_t kOtherAppidBitmap = 0x400;
    static constexpr uint32_t kReportRole = 0x55;
    static constexpr uint16_t kClientVer = 8001;

    FenwickSdk(SdkRunLoop& runLoop, const std::string& appVer, uint32_t clientType, FenwickCallbackProtocol* delegate);
    ~FenwickSdk() override;
    FenwickSdk(const FenwickSdk&) = delete;
    FenwickSdk& operator=(const FenwickSdk&) = delete;

    // passwd: the password's UTF-8 text for flags 0 and 1, else bytes.
    int32_t loginWithPasswd(const std::string& account, uint32_t appid, const std::vector<uint8_t>& passwd,
                            uint32_t bitmap, int32_t flag);
    int32_t loginWithPasswd(const std::string& account, uint32_t appid, const std::vector<uint8_t>& passwd,
                            uint32_t bitmap, uint32_t otherAppidNum, const uint32_t* otherAppidList, int32_t flag);
    int32_t loginByExchangeSig(const std::string& account, uint32_t byAppid, uint32_t forAppid, uint32_t bitmap);
    int32_t loginByExchangeSig(const std::string& account, uint32_t byAppid, uint32_t forAppid, uint32_t bitmap,
                               uint32_t otherAppidNum, const uint32_t* otherAppidList);
    int32_t refreshPictureData(const std::string& account);
    int32_t checkPictureAndLogin(const std::string& account, const std::string& code);
    bool resetLoginProcess();
    bool isNeedLoginWithPasswd(const std::string& account, uint32_t appid) const;
    static bool isNameAccount(const std::string& account);
    bool clearUserLoginData(const std::string& account, uint32_t appid);
    const FenwickUserInfo* getBasicUserInfo(const std::string& account) const;
    std::string ksidString();
    void clearKsid();
    void setLogLevel(int32_t level);
    void setDeviceIMEI(const std::string&) {}
    void setClientPicInfo(uint16_t picType, uint8_t capType, uint8_t picRetType);
    void setRemortServer(const std::string& host, uint16_t port);
    uint32_t serverTime() const { return m_userLoginProcess->serverTime(); }
    uint32_t sdkVerForApp() const { return m_dwMyVer; }
    uint32_t sdkPubNoForApp() const { return m_dwMyPubNo; }
    uint32_t sdkClientTypeForApp() const { return m_dwMyClientType; }
    const std::map<std::string, std::string>& sdkNameDictionary() const { return m_nameDictionary; }
    const std::map<std::string, std::unique_ptr<MemUserAppidSig>>& sdkSigDictionary() const { return m_sigDictionary; }
    const std::shared_ptr<RemortServerList>& sdkServerInfo() const;
    void printAllMemsig() const;
    std::string dataSafeFilePathWithName(const std::string& name) const;

    // From the login process and the transfer object.
    void loginSuccessSig(const FenwickSigList* sigs, const FenwickUserInfo* info,
                         const std::vector<uint8_t>* passwdSig) override;
    void loginFailed(int32_t code, const std::string* msg) override;
    void showPicture(const std::vector<uint8_t>* picture) override;
    void tranSuccessWithData(const std::vector<uint8_t>& data) override;
    void tranFailed(int32_t code, const std::string* msg) override;

    int32_t iLoginState() const { return m_iLoginState; }
    int32_t iInProcess() const { return m_iInProcess; }
    UserLoginProcess& userLoginProcess() { return *m_userLoginProcess; }
    FenwickTranSdk* transportSdk() { return m_transportSdk.get(); }
    const std::map<std::string, std::string>& fenwickConfigDic() const { return m_fenwickConfigDic; }

private:
    int32_t __loginWithPasswd(const std::string& account, uint32_t appid, const std::vector<uint8_t>& passwd,
                              uint32_t bitmap, int32_t flag, uint32_t from);
    int32_t __loginByExchangeSig(const std::string& account, uint32_t byAppid, uint32_t forAppid, uint32_t bitmap,
                                 uint32_t from);
    bool __resetLoginProcess__();
    int32_t returnValue(int32_t result);
    std::unique_ptr<MemUserAppidSig> initMemUserAppidSig() const;
    void genIMEIByKsid(const std::vector<uint8_t>& ksid);
    MemUserAppidSig* FindUser(const std::string& account) const;
    bool Busy() const { return m_iLoginState != kStateNone || m_iInProcess == 1; }
    void SetGetSig(uint32_t bitmap);
    // The login kept in the login process, started again after the ping or
    // the name lookup answered.
    void RestartLogin();
    void HandleTickets();
    std::optional<std::vector<uint8_t>> PwdSigKey();

    SdkRunLoop& m_runLoop;
    uint32_t m_dwMyVer = 0;
    uint32_t m_dwMyPubNo = 0;
    uint32_t m_dwMyClientType = 0;
    FenwickCallbackProtocol* m_sdkDelegate;
    std::map<std::string, std::string> m_nameDictionary;
    std::map<std::string, std::unique_ptr<MemUserAppidSig>> m_sigDictionary;
    std::unique_ptr<SafeSingleItemWrapper> m_ksidWrapper;
    std::unique_ptr<UserLoginProcess> m_userLoginProcess;
    std::unique_ptr<FenwickTranSdk> m_transportSdk;
    std::map<std::string, std::string> m_fenwickConfigDic;
    std::string m_filePath;
    int32_t m_iLoginState = kStateNone;
    int32_t m_iInProcess = 0;
    // The TGT of the running exchange; the engine only points at it.
    std::shared_ptr<MemSig> m_exchangeTgt;
};
