/*
 * Runs logins as a state machine over UserLoginProcess, which sends one request at a time and
 * answers through loginSuccessSig, loginFailed or showPicture. m_iLoginState decides what such an
 * answer means, and m_iInProcess is 1 while a started request awaits it. A password login keeps
 * its arguments, waits for the start-up ping, turns an account name into a uin if needed, and
 * re-enters itself through RestartLogin after each of these stages. Tickets from a successful
 * reply are stored per uin in m_sigDictionary, where later exchanges find them. The login log is
 * opened and closed alongside, and a finished password login sends it as a report.
 */
#include "FenwickSdk.h"

#include "AtomicFile.h"
#include "FenwickConfFolder.h"
#include "FenwickKeychainItem.h"
#include "FenwickLog.h"
#include "FenwickTranSdk.h"
#include "FenwickTlv_0x100.h"
#include "FenwickTlv_0x105.h"
#include "FenwickTlv_0x107.h"
#include "FenwickTlv_0x113.h"
#include "FenwickTlv_0x118.h"
#include "FenwickTlv_0x11a.h"
#include "FenwickTlv_0x11d.h"
#include "FenwickTlv_0x11f.h"
#include "FenwickTlv_0x2.h"
#include "FenwickTlv_0xa.h"
#include "FenwickTlv_Buff.h"
#include "FenwickTlv_String.h"
#include "Md5HashBuffer.h"

#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <cstdlib>
#include <unistd.h>

namespace {

const char* const kConfigFile = "fenwick_config_file";
const char* const kKsidItem = "Ksid";
const char* const kImeiKey = "IMEI";
const char* const kTypePing = "ping";
const char* const kTypeLogin = "login";
const char* const kTypeExchange = "exchg";
constexpr size_t kMaxConfigBytes = 64 * 1024;
// Counted in hex characters, so it covers seven and a half bytes of the ksid.
constexpr size_t kImeiLength = 15;
constexpr int32_t kPicRequest = 2;

// Engine failure codes and what the caller is told.
struct FailureText
{
    int32_t engineCode;
    // Written to the log entry as its "rst1"; the caller gets delegateCode instead, and the two
    // may differ.
    int16_t endResult;
    int32_t delegateCode;
    const char* message;
};
const FailureText kFailureTexts[] = {
    {1, 1, 1, "网络超时"},
    {3, 1, 1, "网络超时 本地代码：0x3"},
    {4, 17, 1, "登录失败 本地代码：0x4"},
    {6, 17, 1, "登录失败 本地代码：0x6"},
    {16, 17, 16, "登录失败 本地代码：0x10"},
};
// Used when no row of the table matches; its engineCode is not compared with anything.
const FailureText kOtherFailure = {0, 17, 1, "登录失败 本地代码：0xff"};
const char* const kRestartFailed = "登录失败 本地代码：0x9";
// For this engine code the text in the reply's 0xa field, when present, replaces the table's
// message.
constexpr int32_t kServerRefused = 16;
constexpr int16_t kServerTextEnd = 16;

// Ticket kinds of the success handling, by the tag that carries them.
enum class SigStore
{
    Bytes,
    Key,
};
struct SigKind
{
    uint16_t tag;
    const char* name;
    uint32_t bit; // 0: never put in the caller's list
    SigStore store;
};
// Two rows may share a name: 0x10a brings the bytes of a "TGT" and 0x10d its key. HandleTickets
// looks tickets up by app id and name, so both parts end up in one MemSig whichever arrives first.
const SigKind kSigKinds[] = {
    {0x101, "A4", 0x1, SigStore::Bytes},      {0x102, "A8", 0x10, SigStore::Bytes},
    {0x103, "ST_WEB", 0x20, SigStore::Bytes}, {0x10b, "A5", 0x2, SigStore::Bytes},
    {0x10a, "TGT", 0x40, SigStore::Bytes},    {0x114, "ST", 0x80, SigStore::Bytes},
    {0x115, "MINIA2", 0x4, SigStore::Bytes},  {0x11c, "LSKEY", 0x200, SigStore::Bytes},
    {0x120, "SKEY", 0x1000, SigStore::Bytes}, {0x121, "SIG64", 0x2000, SigStore::Bytes},
    {0x10d, "TGT", 0, SigStore::Key},         {0x10e, "ST", 0, SigStore::Key},
};

// An empty text gives false, so it cannot pass for a number.
bool AllDigits(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// Also used for app id texts. A text that does not start with a number gives 0.
uint32_t ParseUin(const std::string& text)
{
    return static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
}

// High half of the byte first: 0xA7 becomes "a7".
std::string Hex(const std::vector<uint8_t>& bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t b : bytes) {
        text.push_back(kDigits[b >> 4]);
        text.push_back(kDigits[b & 0xF]);
    }
    return text;
}

} // namespace

FenwickSdk::FenwickSdk(SdkRunLoop& runLoop, const std::string& appVer, uint32_t clientType,
                       FenwickCallbackProtocol* delegate)
    : m_runLoop(runLoop), m_sdkDelegate(delegate)
{
    m_filePath = dataSafeFilePathWithName(kConfigFile);
    std::string bytes;
    if (!m_filePath.empty() && access(m_filePath.c_str(), F_OK) == 0) {
        FENWICK_LOG(3, "Has fenwick_config file");
        if (AtomicFile::Read(m_filePath, bytes, kMaxConfigBytes)) {
            // A damaged file gives a discarded value rather than an exception, and then no setting
            // is loaded. Values that are not strings are skipped.
            nlohmann::json config = nlohmann::json::parse(bytes, nullptr, false);
            if (config.is_object())
                for (auto it = config.begin(); it != config.end(); ++it)
                    if (it.value().is_string())
                        m_fenwickConfigDic[it.key()] = it.value().get<std::string>();
        }
    } else {
        FENWICK_LOG(3, "Can not find fenwick_config file");
    }

    m_dwMyVer = static_cast<uint32_t>(inet_network(appVer.c_str()));
    m_dwMyPubNo = m_dwMyVer;
    m_dwMyClientType = clientType;

    // The login process always says client type 1, whatever the caller gave.
    m_userLoginProcess = std::make_unique<UserLoginProcess>(m_runLoop, kClientVer, appVer, m_dwMyVer, 1, this);

    FenwickLoginLog& log = m_userLoginProcess->loginLog();
    // The ping entry is begun before the request starts, so a login begun while the ping runs is
    // queued behind it in the log.
    log.setProcessBegin(kTypePing);
    int32_t pinged = m_userLoginProcess->pingServer();
    // The low 16 bits decide, and the same 16 bits are logged. A ping that did not start has its
    // entry closed here; left open, it would keep later log entries waiting.
    if ((pinged & 0xFFFF) != 0) {
        const std::string ping = kTypePing;
        log.setProcessEnd(&ping, static_cast<int16_t>(pinged));
    }

    m_ksidWrapper = std::make_unique<SafeSingleItemWrapper>(kKsidItem, "");
    std::optional<std::vector<uint8_t>> ksid = m_ksidWrapper->safeObjectForKey(FenwickKeychainItem::kSecValueData);
    // Without a stored ksid the 0x108 and 0x109 fields are not set here. HandleTickets stores the
    // ksid and derives the 0x109 text once a reply brings one.
    if (ksid && !ksid->empty()) {
        auto tlv108 = std::make_shared<FenwickTlv_Buff>(0x108);
        tlv108->acSigBuff = *ksid;
        m_userLoginProcess->addBasicTlv(tlv108);
        FENWICK_LOG(3, "Get Ksid from keychain,  %d", int(ksid->size()));
        log.setKsidForReport(*ksid);
        genIMEIByKsid(*ksid);
    }

    // This object stays among the basic fields for later requests; SetGetSig finds it by its tag
    // and changes dwGetSig in place.
    auto tlv100 = std::make_shared<FenwickTlv_0x100>();
    tlv100->dwAppClientVer = m_dwMyVer;
    tlv100->dwSSOVer = 1;
    tlv100->dwGetSig = kAlwaysAskedSigs;
    tlv100->dwSubAppID = 1;
    m_userLoginProcess->addBasicTlv(tlv100);
    setClientPicInfo(1, 1, 1);
    m_iLoginState = kStateNone;
    m_iInProcess = 0;
}

FenwickSdk::~FenwickSdk() = default;

std::string FenwickSdk::dataSafeFilePathWithName(const std::string& name) const
{
    return FenwickConfFolder::DataSafeFilePathWithName(name);
}

const std::shared_ptr<RemortServerList>& FenwickSdk::sdkServerInfo() const
{
    return m_userLoginProcess->fenwickProtocol().sharedServerinfo();
}

// Five to ten digits make a uin, with ten-digit texts accepted only below 3000000000. "12345" and
// "2999999999" are uins; "1234", "3000000000" and "12a45" are names. The limit also means that an
// accepted uin fits 32 bits when ParseUin converts it.
bool FenwickSdk::isNameAccount(const std::string& account)
{
    bool name;
    if (account.size() > 10)
        name = true;
    else if (account.size() == 10 && static_cast<unsigned char>(account[0]) >= '3')
        name = true; // above the largest uin
    else
        name = !(account.size() >= 5 && AllDigits(account));
    if (name)
        FENWICK_LOG(3, "%s is Name account", account.c_str());
    else
        FENWICK_LOG(3, "%s is uin account", account.c_str());
    return name;
}

// Returns a pointer owned by m_sigDictionary, or null. A name is found only after an earlier name
// lookup in this object has stored its uin in m_nameDictionary.
MemUserAppidSig* FenwickSdk::FindUser(const std::string& account) const
{
    std::string uinText = account;
    if (isNameAccount(account)) {
        auto name = m_nameDictionary.find(account);
        if (name == m_nameDictionary.end())
            return nullptr;
        uinText = name->second;
    }
    auto user = m_sigDictionary.find(uinText);
    return user == m_sigDictionary.end() ? nullptr : user->second.get();
}

std::unique_ptr<MemUserAppidSig> FenwickSdk::initMemUserAppidSig() const
{
    return std::make_unique<MemUserAppidSig>(m_dwMyVer, m_dwMyPubNo, m_dwMyClientType);
}

// Translates the low byte of an engine start result into the SDK's code. It also has a side
// effect: 0 marks a request as running. Start results 1 and 3 become kCannotStart, and 4 falls to
// kNoTicket. Call it once for each start attempt.
int32_t FenwickSdk::returnValue(int32_t result)
{
    switch (static_cast<uint8_t>(result)) {
    case 0: m_iInProcess = 1; return kOk;
    case 1:
    case 3: return kCannotStart;
    case 2: return kStartTwo;
    default: return kNoTicket;
    }
}

// Leaves the log alone, so callers close the entry themselves. The exchange ticket is released
// after the engine's reset, because the protocol keeps a plain pointer to the ticket it sends and
// does not own it.
bool FenwickSdk::__resetLoginProcess__()
{
    m_userLoginProcess->resetLoginProcess();
    m_iLoginState = kStateNone;
    m_iInProcess = 0;
    m_exchangeTgt.reset();
    return true;
}

// The caller's bits are added to the fixed set, so a bitmap of 0 still asks for kAlwaysAskedSigs.
// If the 0x100 field is absent, nothing changes.
void FenwickSdk::SetGetSig(uint32_t bitmap)
{
    if (auto tlv100 = std::dynamic_pointer_cast<FenwickTlv_0x100>(m_userLoginProcess->basicTlvByTag(0x100)))
        tlv100->dwGetSig = bitmap | kAlwaysAskedSigs;
}

// The key shares the keychain item with the ksid: the ksid is the item's data and the key its
// account attribute. HandleTickets writes both. Nothing is returned when no key is available.
std::optional<std::vector<uint8_t>> FenwickSdk::PwdSigKey()
{
    return m_ksidWrapper->safeObjectForKey(FenwickKeychainItem::kSecAttrAccount);
}

int32_t FenwickSdk::loginWithPasswd(const std::string& account, uint32_t appid, const std::vector<uint8_t>& passwd,
                                    uint32_t bitmap, int32_t flag)
{
    return __loginWithPasswd(account, appid, passwd, bitmap, flag, 0);
}

int32_t FenwickSdk::loginWithPasswd(const std::string& account, uint32_t appid, const std::vector<uint8_t>& passwd,
                                    uint32_t bitmap, uint32_t otherAppidNum, const uint32_t* otherAppidList,
                                    int32_t flag)
{
    // The entry is begun before the app id list is handed over. Passing 1 as the last argument
    // stops the shared path from beginning a second one.
    m_userLoginProcess->loginLog().setProcessBegin(kTypeLogin);
    m_userLoginProcess->setOtherAppidList(otherAppidList, otherAppidNum, kOtherAppidBitmap);
    return __loginWithPasswd(account, appid, passwd, bitmap, flag, 1);
}

// Can run up to three times for one login: the first call may stop at the ping, a second may send
// the name lookup, and a third sends the password ticket. The from argument is 0 only when this
// call has to begin the log entry; restarts pass 1. A result of kOk means the login is under way,
// not that it has succeeded.
int32_t FenwickSdk::__loginWithPasswd(const std::string& account, uint32_t appid, const std::vector<uint8_t>& passwd,
                                      uint32_t bitmap, int32_t flag, uint32_t from)
{
    FenwickLoginLog& log = m_userLoginProcess->loginLog();
    if (from == 0)
        log.setProcessBegin(kTypeLogin);
    if (Busy()) {
        FENWICK_LOG(1, "Has in Login Process, return error");
        return kBusy;
    }

    // Copies first: a restart passes the kept values themselves.
    const std::string keptAccount = account;
    const std::vector<uint8_t> keptPasswd = passwd;
    m_iLoginState = kStatePasswd;
    // RestartLogin reads these five values back, so they must be complete before the ping check
    // can return early.
    m_userLoginProcess->tmpUserAccount = keptAccount;
    m_userLoginProcess->tmpUserPasswd = keptPasswd;
    m_userLoginProcess->dwTmpAppid = appid;
    m_userLoginProcess->tmpflag = static_cast<uint32_t>(flag);
    m_userLoginProcess->dwTmpBitmap = bitmap;
    // Set before the check so that, if the ping is still running, its outcome finds this state and
    // restarts the login.
    m_iLoginState = kStateWaitPing;
    // True as soon as no ping is running, whether it was answered, failed or was never started, so
    // a failed ping does not block the login.
    if (!m_userLoginProcess->hasPingServer())
        return kOk; // starts by itself when the ping ends

    m_iLoginState = kStateNone;
    int32_t result = kOk;
    const bool isName = isNameAccount(keptAccount);
    // An unknown name needs its uin first. The reply adds it to m_nameDictionary and restarts the
    // login, which then takes the other branch.
    if (isName && m_nameDictionary.count(keptAccount) == 0) {
        auto tlv112 = std::make_shared<FenwickTlv_String>(0x112);
        tlv112->sString = keptAccount;
        m_userLoginProcess->addBasicTlv(tlv112);
        m_iLoginState = kStateNameToUin;
        // No uin is known yet, so the request head carries 0.
        m_userLoginProcess->setPkgHeadUin(0);
        m_userLoginProcess->setLoginAppid(appid, 1);
        SetGetSig(bitmap);
        result = returnValue(m_userLoginProcess->nameToUin());
    } else {
        const std::string uinText = isName ? m_nameDictionary[keptAccount] : keptAccount;
        // Indexing creates an empty slot for a new uin. The reference lets the new user object be
        // stored without a second lookup.
        auto& slot = m_sigDictionary[uinText];
        if (!slot) {
            FENWICK_LOG(3, "Allac new UserSigBuff for %s", uinText.c_str());
            slot = initMemUserAppidSig();
        }
        MemUserAppidSig& user = *slot;
        user.setUserUin(ParseUin(uinText));

        m_userLoginProcess->setPkgHeadUin(user.userUin());
        m_userLoginProcess->setLoginAppid(appid, 1);
        SetGetSig(bitmap);
        m_iLoginState = kStatePasswd;

        // For flags 0 and 1 the password is plain and is hashed here; for 2 and 3 it is already
        // the digest and is copied. At most 16 bytes are taken, and a shorter input leaves the
        // rest zero. Other flags do not use the digest.
        uint8_t digest[16] = {};
        if (flag == 0 || flag == 1)
            Md5HashBuffer(digest, keptPasswd.data(), int32_t(keptPasswd.size()));
        else
            std::copy_n(keptPasswd.begin(), std::min<size_t>(16, keptPasswd.size()), digest);

        // The ticket lives in UserLoginProcess rather than on this stack frame, because it must
        // outlast the call: the protocol keeps a pointer to it for retries, and HandleTickets
        // reads and updates it afterwards.
        MemSig& ticket = m_userLoginProcess->tmpTGTGT;
        bool ready = true;
        // The flags pair up: 0 and 2 make a ticket for a single login, 1 and 3 one that is to be
        // remembered. They differ in the third argument of genTGTGTbyPasswd.
        if (flag == 0 || flag == 2) {
            FENWICK_LOG(3, "Normal Login not Remember Pwd");
            ready = m_userLoginProcess->genTGTGTbyPasswd(digest, user.userUin(), 0, &ticket);
        } else if (flag == 1 || flag == 3) {
            FENWICK_LOG(3, "Gen SIG Login Remember Pwd");
            ready = m_userLoginProcess->genTGTGTbyPasswd(digest, user.userUin(), 1, &ticket);
        } else {
            FENWICK_LOG(3, "Login with pwd SIG");
            std::optional<std::vector<uint8_t>> key = PwdSigKey();
            FENWICK_LOG(3, "============KEY descript +++++++  <redacted> (%d bytes)", key ? int(key->size()) : 0);
            // Here the passwd bytes are a record handed out by an earlier remembered login, and
            // the keychain key opens it. Any result but 0 ends the login with kBadPwdSig.
            if (user.decodeUserPwdSigData(keptPasswd, appid, key ? &*key : nullptr, ticket) != 0) {
                FENWICK_LOG(0, "decode ERROR");
                result = kBadPwdSig;
                ready = false;
            }
        }
        if (ready) {
            FENWICK_LOG(3, "SIG <redacted> (%d bytes)", int(ticket.sig.size()));
            // Also moves m_iInProcess to 1 when the request has started.
            result = returnValue(m_userLoginProcess->loginWithPasswd(&ticket));
        } else if (result == kOk) {
            result = kNoTicket; // no ticket could be made to send
        }
    }

    // A login that did not start gets no callback from here: the return value is the answer. The
    // entry is ended by name so that the login's entry is closed even if another one is current.
    if (result != kOk) {
        __resetLoginProcess__();
        const std::string login = kTypeLogin;
        log.setProcessEnd(&login, static_cast<int16_t>(result));
    }
    return result;
}

int32_t FenwickSdk::loginByExchangeSig(const std::string& account, uint32_t byAppid, uint32_t forAppid, uint32_t bitmap)
{
    return __loginByExchangeSig(account, byAppid, forAppid, bitmap, 0);
}

int32_t FenwickSdk::loginByExchangeSig(const std::string& account, uint32_t byAppid, uint32_t forAppid, uint32_t bitmap,
                                       uint32_t otherAppidNum, const uint32_t* otherAppidList)
{
    m_userLoginProcess->loginLog().setProcessBegin(kTypeExchange);
    m_userLoginProcess->setOtherAppidList(otherAppidList, otherAppidNum, kOtherAppidBitmap);
    return __loginByExchangeSig(account, byAppid, forAppid, bitmap, 1);
}

// Exchanges the stored "TGT" of byAppid for tickets of forAppid, without a password. An account
// that is not in memory, or one without that ticket, gives kNoTicket, and the caller has to log in
// with the password.
int32_t FenwickSdk::__loginByExchangeSig(const std::string& account, uint32_t byAppid, uint32_t forAppid,
                                         uint32_t bitmap, uint32_t from)
{
    FenwickLoginLog& log = m_userLoginProcess->loginLog();
    if (from == 0)
        log.setProcessBegin(kTypeExchange);
    if (Busy()) {
        FENWICK_LOG(1, "Has in Login Process, return error");
        return kBusy;
    }
    m_userLoginProcess->tmpflag = 0;
    m_iLoginState = kStateExchange;
    m_userLoginProcess->tmpUserAccount = account;
    m_userLoginProcess->dwTmpAppid = forAppid;

    int32_t result = kNoTicket;
    if (MemUserAppidSig* user = FindUser(account)) {
        // An app id of 0 leaves the choice to the user's priorities, which HandleTickets records
        // as "TGT" tickets arrive.
        if (byAppid == 0)
            byAppid = user->topPriorityAppid();
        // Held in a member because the request gets only a plain pointer. The shared ownership
        // keeps the ticket alive until __resetLoginProcess__, even if the user's own copy is
        // removed meanwhile.
        m_exchangeTgt = user->sigByAppid(byAppid, "TGT");
        if (m_exchangeTgt) {
            FENWICK_LOG(3, "TGT is <redacted> (%d bytes)", int(m_exchangeTgt->sig.size()));
            m_userLoginProcess->setPkgHeadUin(user->userUin());
            m_userLoginProcess->setLoginAppid(forAppid, 1);
            SetGetSig(bitmap);
            result = returnValue(m_userLoginProcess->exchangeSig(m_exchangeTgt.get()));
        }
    }
    if (result != kOk) {
        __resetLoginProcess__();
        const std::string exchange = kTypeExchange;
        log.setProcessEnd(&exchange, static_cast<int16_t>(result));
    }
    return result;
}

int32_t FenwickSdk::refreshPictureData(const std::string&)
{
    // A picture request fits only between two requests of an open login. showPicture creates that
    // situation by clearing m_iInProcess while keeping the state; a successful start sets the flag
    // again, so a second call is turned away until the next outcome.
    if (m_iLoginState == kStateNone || m_iInProcess == 1) {
        FENWICK_LOG(1, "Not in Login Process, return error");
        return kBusy;
    }
    int32_t result = returnValue(m_userLoginProcess->refreshPic());
    m_userLoginProcess->loginLog().setProcessStep(nullptr, static_cast<int16_t>(result));
    return result;
}

int32_t FenwickSdk::checkPictureAndLogin(const std::string&, const std::string& code)
{
    if (m_iLoginState == kStateNone || m_iInProcess == 1) {
        FENWICK_LOG(1, "Not in Login Process, return error");
        return kBusy;
    }
    auto tlv2 = std::make_shared<FenwickTlv_0x2>();
    tlv2->wPicSigVer = 2;
    tlv2->sCode = code;
    // The answer is tied to its picture by the signature that came with it in 0x105. Without that
    // field the answer goes out with only the code.
    if (auto picture = std::dynamic_pointer_cast<FenwickTlv_0x105>(m_userLoginProcess->basicTlvByTag(0x105)))
        tlv2->acEncryptKey = picture->acSig;
    m_userLoginProcess->addBasicTlv(tlv2);
    int32_t result = returnValue(m_userLoginProcess->checkPic());
    m_userLoginProcess->loginLog().setProcessStep(nullptr, static_cast<int16_t>(result));
    return result;
}

// Does nothing when the SDK is idle; otherwise it gives up the login without telling the delegate.
bool FenwickSdk::resetLoginProcess()
{
    if (m_iLoginState == kStateNone && m_iInProcess == 0)
        return true;
    FenwickLoginLog& log = m_userLoginProcess->loginLog();
    // Ended twice because two entries may be open: ending a ping promotes the entry waiting behind
    // it, and the second call closes that one. With a single entry the second call finds nothing
    // and returns false.
    log.setProcessEnd(nullptr, kEndCancelled);
    log.setProcessEnd(nullptr, kEndCancelled);
    __resetLoginProcess__();
    return true;
}

// Tells whether loginByExchangeSig could find a ticket for this app. Only its presence in memory
// counts; its age is not looked at.
bool FenwickSdk::isNeedLoginWithPasswd(const std::string& account, uint32_t appid) const
{
    MemUserAppidSig* user = FindUser(account);
    return !(user && user->sigByAppid(appid, "TGT"));
}

bool FenwickSdk::clearUserLoginData(const std::string& account, uint32_t appid)
{
    if (MemUserAppidSig* user = FindUser(account))
        user->removeSigByAppid(appid);
    return true;
}

// Points into the stored user, not at a copy, so a later login of the same uin changes what the
// caller sees. Null if the account is unknown.
const FenwickUserInfo* FenwickSdk::getBasicUserInfo(const std::string& account) const
{
    MemUserAppidSig* user = FindUser(account);
    return user ? &user->userInfo() : nullptr;
}

// Groups the hex text in blocks of eight characters, that is four bytes: the bytes 01 02 03 04 05
// give "<01020304 05>". Without a stored ksid the result is "<>".
std::string FenwickSdk::ksidString()
{
    std::optional<std::vector<uint8_t>> ksid = m_ksidWrapper->safeObjectForKey(FenwickKeychainItem::kSecValueData);
    std::string hex = ksid ? Hex(*ksid) : std::string();
    std::string text = "<";
    for (size_t i = 0; i < hex.size(); ++i) {
        if (i != 0 && i % 8 == 0)
            text.push_back(' ');
        text.push_back(hex[i]);
    }
    return text + ">";
}

// Acts on the keychain item alone; the 0x108 field and the report's ksid set earlier stay in
// memory. The same item holds the key that PwdSigKey reads for remembered logins.
void FenwickSdk::clearKsid()
{
    m_ksidWrapper->resetSafeKeychainItem();
}

void FenwickSdk::setLogLevel(int32_t level)
{
    fenwick_login_level = level;
}

void FenwickSdk::setClientPicInfo(uint16_t picType, uint8_t capType, uint8_t picRetType)
{
    auto tlv107 = std::make_shared<FenwickTlv_0x107>();
    tlv107->wPicType = picType;
    tlv107->cCapType = capType;
    tlv107->cPicRetType = picRetType;
    m_userLoginProcess->addBasicTlv(tlv107);
}

void FenwickSdk::setRemortServer(const std::string& host, uint16_t port)
{
    FENWICK_LOG(3, "Set SDK Remote Server ip:%s  port %d", host.c_str(), int(port));
    m_userLoginProcess->setServerIp(&host, port);
}

void FenwickSdk::printAllMemsig() const
{
    for (const auto& entry : m_sigDictionary)
        entry.second->printUserAndSig();
}

// Takes the first 15 hex characters: the bytes 12 34 56 78 9a bc de f0 give "123456789abcdef". The
// same ksid gives the same text again, and a ksid shorter than eight bytes gives a shorter one.
void FenwickSdk::genIMEIByKsid(const std::vector<uint8_t>& ksid)
{
    std::string imei = Hex(ksid).substr(0, kImeiLength);
    m_fenwickConfigDic[kImeiKey] = imei;
    auto tlv109 = std::make_shared<FenwickTlv_String>(0x109);
    tlv109->sString = imei;
    m_userLoginProcess->addBasicTlv(tlv109);
    // Made from the ksid, a device secret: its length only.
    FENWICK_LOG(3, "IMEI from keychain,  <redacted> (%d chars)", int(imei.size()));
}

// Repeats the kept login after the ping or the name lookup. The original call has already returned
// kOk, so a failure to start can reach the caller only through the delegate. The log entry is
// already open, hence the final 1.
void FenwickSdk::RestartLogin()
{
    UserLoginProcess& process = *m_userLoginProcess;
    const std::string account = process.tmpUserAccount;
    const std::vector<uint8_t> passwd = process.tmpUserPasswd;
    int32_t result = __loginWithPasswd(account, process.dwTmpAppid, passwd, process.dwTmpBitmap,
                                       static_cast<int32_t>(process.tmpflag), 1);
    if (result == kOk)
        return;
    // The failed restart has already reset the login and closed its entry.
    const std::string message = kRestartFailed;
    if (m_sdkDelegate)
        m_sdkDelegate->loginFailed(result, &message);
}

// The arguments are not used; results are read from the engine's fields by tag. Every stage's
// success arrives here, and m_iLoginState tells which stage it was.
void FenwickSdk::loginSuccessSig(const FenwickSigList*, const FenwickUserInfo*, const std::vector<uint8_t>*)
{
    FenwickLoginLog& log = m_userLoginProcess->loginLog();
    const std::string ping = kTypePing;
    switch (m_iLoginState) {
    // The ping ended with no login waiting, so the connection is not needed and is closed.
    case kStateNone:
        FENWICK_LOG(3, "Ping finish, PROCESS_NONE");
        m_userLoginProcess->disconnect();
        log.setProcessEnd(&ping, 0);
        return;
    case kStateWaitPing:
        // Both marks return to idle before the restart, because that begins with the Busy() check.
        // Ending the ping's entry first also makes the waiting login entry current, so the login's
        // network steps are logged there.
        m_iLoginState = kStateNone;
        m_iInProcess = 0;
        log.setProcessEnd(&ping, 0);
        RestartLogin();
        return;
    case kStateNameToUin: {
        // 0x113 brings the uin and 0x112 is still the name that was asked for. Together they make
        // the dictionary entry that lets the restarted login skip the lookup.
        auto tlv113 = std::dynamic_pointer_cast<FenwickTlv_0x113>(m_userLoginProcess->basicTlvByTag(0x113));
        auto tlv112 = std::dynamic_pointer_cast<FenwickTlv_String>(m_userLoginProcess->basicTlvByTag(0x112));
        if (!tlv113 || !tlv112) {
            // An answer without the uin cannot continue the login.
            loginFailed(6, nullptr);
            return;
        }
        m_nameDictionary[tlv112->sString] = std::to_string(tlv113->dwUin);
        m_iLoginState = kStateNone;
        m_iInProcess = 0;
        RestartLogin();
        return;
    }
    case kStatePasswd:
    case kStateExchange: HandleTickets(); return;
    default: return;
    }
}

// Finishes a password login or an exchange. The order matters: user data and keychain first, then
// tickets, log and report, then the remembered-login record, and the reset and callback last,
// because the earlier steps need the state and values of the running login.
void FenwickSdk::HandleTickets()
{
    UserLoginProcess& process = *m_userLoginProcess;
    // The uin comes from the request head and not from the kept account text, which may be a name.
    const std::string uinText = std::to_string(process.pkgHeadUin());
    auto& slot = m_sigDictionary[uinText];
    if (!slot) {
        slot = initMemUserAppidSig();
        slot->setUserUin(process.pkgHeadUin());
    }
    MemUserAppidSig& user = *slot;
    FenwickUserInfo& info = user.userInfo();

    auto tlv118 = std::dynamic_pointer_cast<FenwickTlv_0x118>(process.basicTlvByTag(0x118));
    info.sUserMainAccount = tlv118 ? tlv118->sName : uinText;
    if (auto tlv11a = std::dynamic_pointer_cast<FenwickTlv_0x11a>(process.basicTlvByTag(0x11a))) {
        info.cAge = tlv11a->cAge;
        info.wFaceId = tlv11a->wFaceId;
        info.sNickName = tlv11a->sNickName;
        info.cGender = tlv11a->cGender;
    }

    // The key is stored only if the ksid could be stored. This runs before the ticket loop, where
    // 0x10c may replace sigKey, so the keychain gets the key as it was before the reply's
    // replacement. PwdSigKey returns the stored key below for encoding the record, and again in a
    // later login for decoding it.
    if (auto tlv108 = std::dynamic_pointer_cast<FenwickTlv_Buff>(process.basicTlvByTag(0x108))) {
        FENWICK_LOG(3, "Add Ksid to keychain,  %d", int(tlv108->acSigBuff.size()));
        if (m_ksidWrapper->setSafeObject(tlv108->acSigBuff, FenwickKeychainItem::kSecValueData)) {
            m_ksidWrapper->setSafeObject(process.tmpTGTGT.sigKey, FenwickKeychainItem::kSecAttrAccount);
            FENWICK_LOG(3, "============KEY gen +++++++  <redacted> (%d bytes)", int(process.tmpTGTGT.sigKey.size()));
            process.loginLog().setKsidForReport(tlv108->acSigBuff);
        }
        genIMEIByKsid(tlv108->acSigBuff);
    }
    info.dwUserUin = process.pkgHeadUin();

    FenwickSigList list;
    // Marks the kinds already in the caller's list. If two app ids bring the same kind, the first
    // in the map's text order is listed: "16" comes before "2". Both are still stored for the
    // user.
    uint32_t seen = 0;
    for (const auto& byTag : process.reslutSigTlvList()) {
        for (const auto& byApp : byTag.second) {
            const uint32_t appid = ParseUin(byApp.first);
            const std::shared_ptr<FenwickTlv>& tlv = byApp.second;
            const uint16_t tag = tlv->wTlvT();
            // This field names its own app id and carries both ticket and key, so it becomes a
            // complete "ST" at once. It joins the list without the check on kinds already seen.
            if (tag == 0x11d) {
                auto other = std::static_pointer_cast<FenwickTlv_0x11d>(tlv);
                auto st = std::make_shared<MemSig>();
                st->sigName = "ST";
                st->dwAppid = other->dwAppid;
                st->sigKey = other->acSigKey;
                st->sig = other->acSig;
                user.setSig(st);
                list.push_back(st);
                continue;
            }
            auto buff = std::dynamic_pointer_cast<FenwickTlv_Buff>(tlv);
            if (!buff)
                continue;
            // 0x106 and 0x10c are the two halves of the password ticket. They go back into
            // tmpTGTGT, from which the remembered-login record is encoded below, and are not
            // stored as an app's ticket.
            if (tag == 0x106) {
                process.tmpTGTGT.sig = buff->acSigBuff;
                continue;
            }
            if (tag == 0x10c) {
                process.tmpTGTGT.sigKey = buff->acSigBuff;
                continue;
            }
            const SigKind* kind = nullptr;
            for (const SigKind& k : kSigKinds)
                if (k.tag == tag)
                    kind = &k;
            if (!kind)
                continue;
            // An existing ticket is updated in place, so its other half, key or bytes, is kept
            // while the matching field is still to come.
            std::shared_ptr<MemSig> sig = user.sigByAppid(appid, kind->name);
            if (!sig) {
                sig = std::make_shared<MemSig>();
                sig->sigName = kind->name;
                sig->dwAppid = appid;
                (kind->store == SigStore::Bytes ? sig->sig : sig->sigKey) = buff->acSigBuff;
                user.setSig(sig);
            } else {
                (kind->store == SigStore::Bytes ? sig->sig : sig->sigKey) = buff->acSigBuff;
            }
            if (tag == 0x10a) {
                if (auto tlv11f = std::dynamic_pointer_cast<FenwickTlv_0x11f>(process.basicTlvByTag(0x11f)))
                    user.setPriority(tlv11f->dwPriority, tlv11f->dwExchangeTime, appid);
            }
            // Leaves out key rows and the "TGT". The latter has a bit in the table but is only
            // kept for exchanges and is not handed to the caller.
            if (kind->bit != 0 && kind->store == SigStore::Bytes && sig->sigName != "TGT" && !(seen & kind->bit)) {
                list.push_back(sig);
                seen |= kind->bit;
            }
        }
    }

    // Ending the entry takes the snapshot that jsonLoginData compresses below; called the other
    // way round, the report would lack this login.
    process.loginLog().setProcessEnd(nullptr, 0);
    process.loginLog().printLoginProcess();

    // The state must be read before the reset sets it to kStateNone. An exchange sends no report
    // of its own; its entry stays in the log for the next one. If no report could be made, null is
    // passed.
    if (m_iLoginState == kStatePasswd) {
        if (!m_transportSdk)
            m_transportSdk = std::make_unique<FenwickTranSdk>(m_runLoop, *this, this);
        std::optional<std::vector<uint8_t>> report = process.loginLog().jsonLoginData();
        m_transportSdk->sendToFenwickTran(process.tmpUserAccount, process.dwTmpAppid, kReportRole,
                                          report ? &*report : nullptr);
    }

    std::optional<std::vector<uint8_t>> record;
    const uint32_t flag = process.tmpflag;
    // Flags 1 and 3 ask for the login to be remembered, and 16 also gets a fresh record. In other
    // cases, or if encoding fails, the caller receives null.
    if (flag == 1 || flag == 3 || flag == 16) {
        std::optional<std::vector<uint8_t>> key = PwdSigKey();
        FENWICK_LOG(3, "============KEY encrypt +++++++  <redacted> (%d bytes)", key ? int(key->size()) : 0);
        std::vector<uint8_t> buffer;
        buffer.reserve(1000);
        if (user.encodeUserPwdSig(process.tmpTGTGT, key ? &*key : nullptr, buffer))
            record = std::move(buffer);
    }
    // Copied because a login started from inside the callback may change the stored user while the
    // caller is still reading.
    FenwickUserInfo infoCopy = info;

    // The login ends before the caller hears of it, so the caller may start
    // the next one from inside the callback.
    __resetLoginProcess__();
    // The list, the user info and the record are locals of this method, so the pointers are valid
    // only during the callback.
    if (m_sdkDelegate)
        m_sdkDelegate->loginSuccessSig(&list, &infoCopy, record ? &*record : nullptr);
    printAllMemsig();
}

// The text argument is not used; the message comes from the table or the server's 0xa field. With
// no login open, only the ping can have failed, so its entry is closed and the delegate hears
// nothing.
void FenwickSdk::loginFailed(int32_t code, const std::string*)
{
    FenwickLoginLog& log = m_userLoginProcess->loginLog();
    if (m_iLoginState == kStateNone) {
        log.setProcessEnd(nullptr, 1);
        return;
    }
    // A failed ping does not fail the waiting login, which goes ahead as after an answered one.
    if (m_iLoginState == kStateWaitPing) {
        m_iLoginState = kStateNone;
        m_iInProcess = 0;
        const std::string ping = kTypePing;
        log.setProcessEnd(&ping, 1);
        RestartLogin();
        return;
    }

    // Starts from the fallback and lets a matching row replace it: code 3 logs 1 and reports 1,
    // while code 99 logs 17 and reports 1.
    FailureText text = kOtherFailure;
    for (const FailureText& known : kFailureTexts)
        if (known.engineCode == code)
            text = known;
    std::string message = text.message;
    int16_t endResult = text.endResult;
    // Only the message and the logged result change; the caller still gets the table's delegate
    // code, 16.
    if (code == kServerRefused) {
        if (auto tlva = std::dynamic_pointer_cast<FenwickTlv_0xa>(m_userLoginProcess->basicTlvByTag(0xa))) {
            message = tlva->sErrorInfo;
            endResult = kServerTextEnd;
        }
    }
    log.setProcessEnd(nullptr, endResult);
    // The login ends before the caller hears of it, so the caller may start
    // the next one from inside the callback.
    __resetLoginProcess__();
    if (m_sdkDelegate)
        m_sdkDelegate->loginFailed(text.delegateCode, &message);
}

void FenwickSdk::showPicture(const std::vector<uint8_t>*)
{
    if (m_iLoginState == kStateNone || m_iLoginState == kStateWaitPing) {
        // Only the ping runs: a picture cannot be for it, and a login
        // waiting for the ping would wait for good. It counts as a failed
        // ping.
        loginFailed(kServerRefused, nullptr);
        return;
    }
    // A step and not an end: the login goes on after the user's answer, so its entry stays open.
    m_userLoginProcess->loginLog().setProcessStep(nullptr, kPicRequest);
    std::vector<uint8_t> picture;
    // Without a 0x105 field the delegate receives an empty picture, not null.
    if (auto tlv105 = std::dynamic_pointer_cast<FenwickTlv_0x105>(m_userLoginProcess->basicTlvByTag(0x105)))
        picture = tlv105->acPicData;
    m_userLoginProcess->disconnect();
    // Cleared while m_iLoginState is kept, which is the combination refreshPictureData and
    // checkPictureAndLogin require.
    m_iInProcess = 0;
    if (m_sdkDelegate)
        m_sdkDelegate->showPicture(&picture);
}

// The report has arrived, so the entries it contained can go; entries changed or begun since the
// snapshot stay.
void FenwickSdk::tranSuccessWithData(const std::vector<uint8_t>&)
{
    m_userLoginProcess->loginLog().clearLoginLog();
}

// Nothing is cleared, so the entries remain and go out with a later report unless the size limit
// drops them first.
void FenwickSdk::tranFailed(int32_t, const std::string*) {}
