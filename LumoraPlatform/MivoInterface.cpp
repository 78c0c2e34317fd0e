/*
 * Runs sign-in through a VarnholtOAuth session and sharing through MivoApi, and passes the
 * outcomes to the observer set on LumoraPlatform. doAuth and sendAppContent only start a request;
 * the answer comes later through the varnholtDid callbacks or onResp, with doHandleOpenURL
 * offering incoming URLs to both SDKs. Without an observer, login and share results are dropped,
 * while a share code is stored.
 */
#include "MivoInterface.h"

#include "LumoraAuthRecord.h"
#include "LumoraInterface.h"
#include "LumoraPlatform.h"
#include "MivoApi.h"

namespace {
struct PermissionBit
{
    uint32_t bit;
    const char* name;
};

// PermissionNames walks this table from top to bottom, so the order here is the order of its
// result. Bit 0x1 has no entry and yields no name.
const PermissionBit kPermissionBits[] = {
    {0x2, kOPEN_PERMISSION_GET_USER_INFO},
    {0x4, kOPEN_PERMISSION_GET_SIMPLE_USER_INFO},
    {0x8, kOPEN_PERMISSION_ADD_ALBUM},
    {0x10, kOPEN_PERMISSION_ADD_IDOL},
    {0x20, kOPEN_PERMISSION_ADD_ONE_BLOG},
    {0x40, kOPEN_PERMISSION_ADD_PIC_T},
    {0x80, kOPEN_PERMISSION_ADD_SHARE},
    {0x100, kOPEN_PERMISSION_ADD_TOPIC},
    {0x200, kOPEN_PERMISSION_CHECK_PAGE_FANS},
    {0x400, kOPEN_PERMISSION_DEL_IDOL},
    {0x800, kOPEN_PERMISSION_DEL_T},
    {0x1000, kOPEN_PERMISSION_GET_FANSLIST},
    {0x2000, kOPEN_PERMISSION_GET_IDOLLIST},
    {0x4000, kOPEN_PERMISSION_GET_INFO},
    {0x8000, kOPEN_PERMISSION_GET_OTHER_INFO},
    {0x10000, kOPEN_PERMISSION_GET_REPOST_LIST},
    {0x20000, kOPEN_PERMISSION_LIST_ALBUM},
    {0x40000, kOPEN_PERMISSION_UPLOAD_PIC},
    {0x80000, kOPEN_PERMISSION_GET_VIP_INFO},
    {0x100000, kOPEN_PERMISSION_GET_VIP_RICH_INFO},
    {0x200000, kOPEN_PERMISSION_GET_INTIMATE_FRIENDS_TATTLER},
    {0x400000, kOPEN_PERMISSION_MATCH_NICK_TIPS_TATTLER},
    {0x800000, "get_app_friends"},
};

constexpr const char* kShareCodeKey = "user_openid=";

void NotifyLogin(LoginRet& ret)
{
    if (LumoraPlatformObserver* observer = LumoraPlatform::GetInstance().GetObserver())
        observer->OnLoginNotify(ret);
}

void NotifyLoginFlag(int flag)
{
    LoginRet ret;
    ret.flag = flag;
    ret.platform = kPlatformMivo;
    NotifyLogin(ret);
}

void NotifyShare(int flag)
{
    if (LumoraPlatformObserver* observer = LumoraPlatform::GetInstance().GetObserver()) {
        ShareRet ret;
        ret.platform = kPlatformMivo;
        ret.flag = flag;
        observer->OnShareNotify(ret);
    }
}
} // namespace

MivoInterface::MivoInterface()
{
    m_appID = LumoraAppIds::Mivo();
    doInit();
}

MivoInterface::~MivoInterface() = default;

void MivoInterface::doInit()
{
    // The session gets this object as its delegate and is owned by it. m_appID must be set first,
    // as the constructor does.
    _varnholtOAuth = std::make_unique<VarnholtOAuth>(m_appID, this);
}

std::vector<std::string> MivoInterface::PermissionNames(uint32_t permissions)
{
    // Just the exact value 0xFFFFFF becomes "all"; another mask is spelled out bit by bit. 0x6
    // gives the names of 0x2 and 0x4, and 0 gives an empty list.
    if (permissions == kAllPermissions)
        return {"all"};
    std::vector<std::string> names;
    for (const PermissionBit& entry : kPermissionBits)
        if (permissions & entry.bit)
            names.emplace_back(entry.name);
    return names;
}

void MivoInterface::doAuth(uint32_t permissions)
{
    _varnholtOAuth->authorize(PermissionNames(permissions), false);
}

bool MivoInterface::doHandleOpenURL(const std::string& url)
{
    const size_t at = url.find(kShareCodeKey);
    if (at != std::string::npos) {
        // The share code is the whole rest of the URL after the key: "user_openid=AB12" gives
        // "AB12".
        const std::string shareCode = url.substr(at + std::string(kShareCodeKey).size());
        if (LumoraPlatformObserver* observer = LumoraPlatform::GetInstance().GetObserver()) {
            WakeupRet ret;
            ret.platform = kPlatformMivo;
            ret.open_id = shareCode;
            observer->OnWakeupNotify(ret);
        } else {
            // With nobody to tell yet, the code is kept instead of being lost.
            LumoraShareCode::Store(shareCode);
        }
    }
    // Finding a share code does not end the handling. The share API is asked first, and the
    // sign-in session gets the URL only if that API does not claim it.
    if (MivoApiInterface::handleOpenURL(url, this))
        return true;
    return VarnholtOAuth::HandleOpenURL(url);
}

void MivoInterface::varnholtDidLogin()
{
    LoginRet ret;
    ret.platform = kPlatformMivo;
    // A login without an access token counts as failed: nothing is saved, and the observer gets
    // kFlagMivoNoToken. The pay token is optional. A good login is saved before the notification,
    // so an observer that loads the record finds this one.
    if (!_varnholtOAuth->accessToken().empty()) {
        ret.open_id = _varnholtOAuth->openId();
        ret.token.push_back(TokenRet{kTokenMivoAccess, _varnholtOAuth->accessToken(), 0});
        if (!_varnholtOAuth->payToken().empty())
            ret.token.push_back(TokenRet{kTokenMivoPay, _varnholtOAuth->payToken(), 0});
        LumoraAuthRecord::SaveLoginRecord(ret);
    } else {
        ret.flag = kFlagMivoNoToken;
    }
    NotifyLogin(ret);
}

void MivoInterface::varnholtDidNotLogin(bool cancelled)
{
    NotifyLoginFlag(cancelled ? kFlagMivoCancelled : kFlagMivoFailed);
}

void MivoInterface::varnholtDidNotNetWork()
{
    NotifyLoginFlag(kFlagMivoNoNetwork);
}

void MivoInterface::varnholtDidLogout() {}

void MivoInterface::onReq(MivoBaseReq&) {}

void MivoInterface::onResp(MivoBaseResp& resp)
{
    // Both the class and the type must fit before `result` is read; other responses are ignored.
    auto* share = dynamic_cast<SendMessageToMivoResp*>(&resp);
    if (!share || resp.type != kShareResponseType)
        return;
    // The result is text, so it is compared as text. Whatever is neither "0" nor "-4", an empty
    // result included, is reported as a network failure.
    if (share->result == "0")
        NotifyShare(kFlagSuccess);
    else if (share->result == "-4")
        NotifyShare(kFlagMivoCancelled);
    else
        NotifyShare(kFlagMivoNoNetwork);
}

void MivoInterface::sendAppContent(int, const std::string& title, const std::string& desc, const std::string& url,
                                   const unsigned char* imgData, int imgDataLen)
{
    if (!MivoApi::isMivoInstalled()) {
        NotifyShare(kFlagMivoNotInstalled);
        return;
    }
    if (!MivoApi::isMivoSupportApi()) {
        NotifyShare(kFlagMivoNotSupported);
        return;
    }
    MivoData preview;
    // A null pointer or a length below 1 leaves the preview empty, and the share goes out without
    // a picture.
    if (imgData && imgDataLen >= 1)
        preview = SharingBytes(imgData, imgData + imgDataLen);
    // The outcome arrives through onResp; a refused send has no answer.
    const std::shared_ptr<SendMessageToMivoReq> req =
        SendMessageToMivoReq::reqWithContent(MivoApiNewsObject::objectWithURL(url, title, desc, preview));
    MivoApiInterface::sendReq(req.get());
}
