/*
 * Ties the data of one login to the engine that runs it. The id setters write to the log and then
 * to the engine, and the engine calls back into this object as its delegate. Results and pictures
 * go on to the outer delegate when there is one, while network steps end in the log.
 */
#include "UserLoginProcess.h"

// The engine receives this object before m_theDelegate is initialised, so the engine's constructor
// must not call back into it.
UserLoginProcess::UserLoginProcess(SdkRunLoop& runLoop, uint16_t clientVer, const std::string& appVer, uint32_t pubNo,
                                   uint32_t clientType, FenwickCallbackProtocol* delegate)
    : m_loginLog(appVer),
      m_fenwickProtocol(std::make_unique<FenwickProtocol>(runLoop, clientVer, pubNo, clientType, this)),
      m_theDelegate(delegate), m_sAppVer(appVer)
{}

// Drops the account, password and ticket, but dwTmpAppid, tmpflag and dwTmpBitmap keep their
// values.
void UserLoginProcess::resetLoginProcess()
{
    m_fenwickProtocol->resetProtocol();
    tmpUserAccount.clear();
    tmpUserPasswd.clear();
    tmpTGTGT = MemSig();
}

void UserLoginProcess::setPkgHeadUin(uint32_t uin)
{
    m_loginLog.setUin(uin);
    m_fenwickProtocol->setPkgHeadUin(uin);
}

void UserLoginProcess::setLoginAppid(uint32_t appid, uint32_t subAppid)
{
    m_loginLog.setAppid(appid);
    m_fenwickProtocol->setLoginAppid(appid, subAppid);
}

void UserLoginProcess::setOtherAppidList(const uint32_t* appids, uint32_t count, uint32_t bitmap)
{
    m_loginLog.setAppidList(appids, count);
    m_fenwickProtocol->setOtherAppidList(appids, count, bitmap);
}

void UserLoginProcess::loginSuccessSig(const FenwickSigList* sigs, const FenwickUserInfo* info,
                                       const std::vector<uint8_t>* passwdSig)
{
    if (m_theDelegate)
        m_theDelegate->loginSuccessSig(sigs, info, passwdSig);
}

void UserLoginProcess::loginFailed(int32_t code, const std::string* msg)
{
    if (m_theDelegate)
        m_theDelegate->loginFailed(code, msg);
}

void UserLoginProcess::showPicture(const std::vector<uint8_t>* picture)
{
    if (m_theDelegate)
        m_theDelegate->showPicture(picture);
}

void UserLoginProcess::networkInfo(const stNetworkInfo* info)
{
    m_loginLog.networkInfo(info);
}
