#pragma once

#include "FenwickCallbackProtocol.h"
#include "FenwickLoginLog.h"
#include "FenwickProtocol.h"
#include "MemSig.h"
#include "SdkRunLoop.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The login in progress between FenwickSdk and the protocol engine: the
// account, password and ticket of the running login, the engine (owned),
// and the login-process log. It is the engine's delegate and passes the
// outcomes on to the SDK unchanged; network steps go to the log.
class UserLoginProcess : public FenwickProtocolDelegate
{
public:
    UserLoginProcess(SdkRunLoop& runLoop, uint16_t clientVer, const std::string& appVer, uint32_t pubNo,
                     uint32_t clientType, FenwickCallbackProtocol* delegate);
    UserLoginProcess(const UserLoginProcess&) = delete;
    UserLoginProcess& operator=(const UserLoginProcess&) = delete;

    void resetLoginProcess();

    int32_t loginWithPasswd(MemSig* passwdSig) { return m_fenwickProtocol->loginWithPasswd(passwdSig); }
    int32_t checkPic() { return m_fenwickProtocol->checkPic(); }
    int32_t refreshPic() { return m_fenwickProtocol->refreshPic(); }
    int32_t nameToUin() { return m_fenwickProtocol->nameToUin(); }
    int32_t exchangeSig(MemSig* tgt) { return m_fenwickProtocol->exchangeSig(tgt); }
    int32_t pingServer() { return m_fenwickProtocol->pingServer(); }
    bool setServerIp(const std::string* host, uint16_t port) { return m_fenwickProtocol->setServerIp(host, port); }
    uint32_t pkgHeadUin() const { return m_fenwickProtocol->pkgHeadUin(); }
    int32_t connectToRemortServer() { return m_fenwickProtocol->connectToRemortServer(); }
    void disconnect() { m_fenwickProtocol->disconnect(); }
    bool genTGTGTbyPasswd(const uint8_t* digest, uint32_t uin, int32_t flag, MemSig* out)
    {
        return m_fenwickProtocol->genTGTGTbyPasswd(digest, uin, flag, out);
    }
    bool addBasicTlv(std::shared_ptr<FenwickTlv> tlv) { return m_fenwickProtocol->addBasicTlv(std::move(tlv)); }
    std::shared_ptr<FenwickTlv> basicTlvByTag(uint16_t tag) const { return m_fenwickProtocol->basicTlvByTag(tag); }
    const FenwickProtocol::TlvMap* sigTlvDictByTag(uint16_t tag) const
    {
        return m_fenwickProtocol->sigTlvDictByTag(tag);
    }
    bool hasPingServer() const { return m_fenwickProtocol->hasPingServer(); }
    const FenwickProtocol::SigTlvMap& reslutSigTlvList() const { return m_fenwickProtocol->reslutSigTlvList(); }
    uint32_t serverTime() const { return m_fenwickProtocol->serverTime(); }

    // These also write the ids into the current log entry.
    void setPkgHeadUin(uint32_t uin);
    void setLoginAppid(uint32_t appid, uint32_t subAppid);
    void setOtherAppidList(const uint32_t* appids, uint32_t count, uint32_t bitmap);

    // FenwickProtocolDelegate: forwarded to the SDK; network steps to the log.
    void loginSuccessSig(const FenwickSigList* sigs, const FenwickUserInfo* info,
                         const std::vector<uint8_t>* passwdSig) override;
    void loginFailed(int32_t code, const std::string* msg) override;
    void showPicture(const std::vector<uint8_t>* picture) override;
    void networkInfo(const stNetworkInfo* info) override;

    FenwickProtocol& fenwickProtocol() { return *m_fenwickProtocol; }
    FenwickLoginLog& loginLog() { return m_loginLog; }

    uint32_t dwTmpAppid = 0;
    uint32_t tmpflag = 0;
    uint32_t dwTmpBitmap = 0;
    std::string tmpUserAccount;
    // Text (UTF-8) or bytes, by login flag.
    std::vector<uint8_t> tmpUserPasswd;
    MemSig tmpTGTGT;

private:
    FenwickLoginLog m_loginLog;
    std::unique_ptr<FenwickProtocol> m_fenwickProtocol;
    FenwickCallbackProtocol* m_theDelegate; // the SDK, which owns this object
    std::string m_sAppVer;
};
