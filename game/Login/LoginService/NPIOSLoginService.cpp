/*
 * Logs in with account and password through FenwickSdk and turns the SDK's callbacks into the base
 * class's steps. Login remembers the account and app id, which the verification picture calls and
 * LoginByTGT send again later, so those make sense only after a Login. A success answer is
 * searched for the game's ticket, which is stored and passed on through OnLoginSuccess; a missing
 * or oversized ticket ends in OnLoginFailed instead. One lazily made instance serves the process.
 */
#include "NPIOSLoginService.h"

#include "DeploySettings.h"
#include "FenwickSdk.h"
#include "NPSystemInfo.h"
#include "SdkRunLoop.h"

#include <strings.h>

namespace {
constexpr const char* kBasicInfo = "0.0.6.1";
constexpr uint32_t kClientType = 1;
constexpr uint16_t kPicType = 1;
constexpr uint8_t kCapType = 1;
constexpr uint8_t kPicReturnType = 1;

// The holder starts out empty, so PeekInstance can look without making a service; only GetInstance
// fills it.
std::unique_ptr<NPIOSLoginService>& Instance()
{
    static std::unique_ptr<NPIOSLoginService> instance;
    return instance;
}
} // namespace

NPIOSLoginService* NPIOSLoginService::GetInstance()
{
    // After DestroyInstance the next call builds a new service, with no callback, account or app
    // id carried over.
    if (!Instance())
        Instance() = std::make_unique<NPIOSLoginService>(SdkRunLoop::Main());
    return Instance().get();
}

NPIOSLoginService* NPIOSLoginService::PeekInstance()
{
    return Instance().get();
}

void NPIOSLoginService::DestroyInstance()
{
    Instance().reset();
}

NPIOSLoginService::NPIOSLoginService(SdkRunLoop& runLoop)
    : m_sdk(std::make_unique<FenwickSdk>(runLoop, kBasicInfo, kClientType, this))
{
    m_sdk->setClientPicInfo(kPicType, kCapType, kPicReturnType);
    // The fixed device id is a deployment setting; by default this
    // machine's stored one.
    DeploySettings::EnsureLoaded();
    m_sdk->setDeviceIMEI(DeploySettings::GetString("accountLogin.deviceId", NPSystemInfo::DeviceId()));
}

NPIOSLoginService::~NPIOSLoginService() = default;

void NPIOSLoginService::Login(char const* account, char const* password, unsigned int appId)
{
    // Cut at 100 bytes, not characters; a null account becomes an empty string.
    m_account = std::string(account ? account : "").substr(0, kMaxAccountBytes);
    m_uAppId = appId;
    const std::string text = password ? password : "";
    m_sdk->loginWithPasswd(m_account, appId, std::vector<uint8_t>(text.begin(), text.end()), kTicketBitmap,
                           kFlagTextPassword);
}

void NPIOSLoginService::Login(char const* account, unsigned char* password, unsigned int length, unsigned int appId)
{
    m_account = std::string(account ? account : "").substr(0, kMaxAccountBytes);
    m_uAppId = appId;
    std::vector<uint8_t> bytes;
    // The bytes go by length, not up to a terminator, so zero bytes inside the password survive;
    // null gives an empty password whatever the length.
    if (password)
        bytes.assign(password, password + length);
    m_sdk->loginWithPasswd(m_account, appId, bytes, kTicketBitmap, kFlagBytePassword);
}

void NPIOSLoginService::CommitVerifyCode(char const* code)
{
    m_sdk->checkPictureAndLogin(m_account, code ? code : "");
}

void NPIOSLoginService::RefreshVerifyCodeImage()
{
    m_sdk->refreshPictureData(m_account);
}

bool NPIOSLoginService::LoginByTGT()
{
    return m_sdk->loginByExchangeSig(m_account, m_uAppId, m_uAppId, kExchangeBitmap) == FenwickSdk::kOk;
}

void NPIOSLoginService::loginSuccessSig(const FenwickSigList* sigs, const FenwickUserInfo* info,
                                        const std::vector<uint8_t>* passwdSig)
{
    if (info)
        m_uAccount = info->dwUserUin;
    const MemSig* ticket = nullptr;
    if (sigs) {
        for (const auto& sig : *sigs) {
            // The name matches without regard to case, but the app id must equal the one given to
            // Login, so a ticket issued for another app is passed over.
            if (sig && strcasecmp(sig->sigName.c_str(), kTicketName) == 0 && sig->dwAppid == m_uAppId) {
                ticket = sig.get();
                break;
            }
        }
    }
    if (!ticket) {
        OnLoginFailed(kFailureCode, kNoTicketText);
        return;
    }
    static const std::vector<uint8_t> kNoSig;
    const std::vector<uint8_t>& sig = passwdSig ? *passwdSig : kNoSig;
    // A 512-byte ticket still fits and a 513-byte one fails the login here, as does a password
    // signature over 256 bytes. A missing signature counts as length 0.
    if (!StoreTicket(ticket->sig.data(), ticket->sig.size(), sig.data(), sig.size())) {
        OnLoginFailed(kFailureCode, nullptr);
        return;
    }
    OnLoginSuccess();
}

void NPIOSLoginService::loginFailed(int32_t code, const std::string* msg)
{
    OnLoginFailed(code, msg ? msg->c_str() : nullptr);
}

void NPIOSLoginService::showPicture(const std::vector<uint8_t>* picture)
{
    // The picture is handed on as the PNG bytes the server sent; the page
    // decodes it and a picture that is no image shows as empty.
    std::vector<uint8_t> bytes = picture ? *picture : std::vector<uint8_t>();
    OnShowVerifyCodeImage(bytes.data(), static_cast<int>(bytes.size()));
}
