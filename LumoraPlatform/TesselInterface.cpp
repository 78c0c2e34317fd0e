/*
 * Signs the player in by authorisation code and sends cards and photos through TesselApi, telling
 * the observer set on LumoraPlatform how it went. A request first passes Availability; if that
 * fails, the observer hears at once and nothing is sent. A granted sign-in and a refused one come
 * back by different routes: doHandleOpenURL takes the code out of the URL, while onResp reports
 * the refusal. doHandleOpenURL also gives the SDK the URL with this object as delegate for onReq
 * and onResp. Without an observer, notifications are dropped.
 */
#include "TesselInterface.h"

#include "LumoraAuthRecord.h"
#include "LumoraInterface.h"
#include "LumoraPlatform.h"
#include "SharingImage.h"

namespace {
// The errCode values of a sign-in response that have flags of their own; other non-zero codes
// become kFlagTesselOtherError.
constexpr int kAuthRefused = -2;
constexpr int kAuthDenied = -4;
const char* const kDeniedCode = "authdeny";

void NotifyLogin(int flag)
{
    if (LumoraPlatformObserver* observer = LumoraPlatform::GetInstance().GetObserver()) {
        LoginRet ret;
        ret.flag = flag;
        ret.platform = kPlatformTessel;
        observer->OnLoginNotify(ret);
    }
}

void NotifyTesselShare(int flag)
{
    if (LumoraPlatformObserver* observer = LumoraPlatform::GetInstance().GetObserver()) {
        ShareRet ret;
        ret.platform = kPlatformTessel;
        ret.flag = flag;
        observer->OnShareNotify(ret);
    }
}

void NotifyWakeup(const std::string& tag, const std::string& openId)
{
    if (LumoraPlatformObserver* observer = LumoraPlatform::GetInstance().GetObserver()) {
        WakeupRet ret;
        ret.platform = kPlatformTessel;
        ret.message_ext = tag;
        ret.open_id = openId;
        observer->OnWakeupNotify(ret);
    }
}
} // namespace

TesselInterface::TesselInterface()
{
    m_appID = LumoraAppIds::Tessel();
    doInit();
}

TesselInterface::~TesselInterface() = default;

void TesselInterface::doInit()
{
    // Needs m_appID, so the constructor sets that first; requests follow only after the
    // registration.
    TesselApi::registerApp(m_appID);
}

int TesselInterface::Availability()
{
    // Asked first, so that a missing app is reported as not installed and not as unsupported.
    if (!TesselApi::isTesselAppInstalled())
        return kFlagTesselNotInstalled;
    if (!TesselApi::isTesselAppSupportApi())
        return kFlagTesselNotSupported;
    return kFlagSuccess;
}

// The permission mask is ignored, as the scope asked for is the fixed kAuthScope.
void TesselInterface::doAuth(uint32_t)
{
    const int availability = Availability();
    if (availability != kFlagSuccess) {
        NotifyLogin(availability);
        return;
    }
    auto req = std::make_unique<SendAuthReq>();
    req->scope = kAuthScope;
    req->state = kAuthState;
    TesselApi::sendReq(std::move(req));
}

bool TesselInterface::ExtractCode(const std::string& url, std::string& code)
{
    static const std::string kCodeKey = "code=";
    static const std::string kStateKey = std::string("&state=") + kAuthState;
    const size_t codeAt = url.find(kCodeKey);
    if (codeAt == std::string::npos)
        return false;
    const size_t begin = codeAt + kCodeKey.size();
    // Searching from the end of "code=" keeps a state that stands before the code from matching.
    // When the result is false, `code` keeps what it held.
    const size_t stateAt = url.find(kStateKey, begin);
    if (stateAt == std::string::npos)
        return false;
    // The state has to end where the match ends, or a longer one would pass. In
    // "code=A1&state=vellum" the code begins at 5 and the state at 7; the match ends at 20, the
    // URL's length, so the code is "A1". In "code=A1&state=vellumX" an 'X' follows, and the URL is
    // refused.
    const size_t stateEnd = stateAt + kStateKey.size();
    if (stateEnd != url.size() && url[stateEnd] != '&' && url[stateEnd] != '#')
        return false;
    code = url.substr(begin, stateAt - begin);
    return true;
}

bool TesselInterface::doHandleOpenURL(const std::string& url)
{
    std::string code;
    LumoraPlatformObserver* observer = LumoraPlatform::GetInstance().GetObserver();
    // A refusal also arrives as a "code" ("authdeny"); it is no code and is
    // reported by the SDK's response alone.
    if (observer && ExtractCode(url, code) && code != kDeniedCode) {
        LoginRet ret;
        ret.platform = kPlatformTessel;
        ret.token.push_back(TokenRet{kTokenTesselCode, code, 0});
        observer->OnLoginNotify(ret);
        LumoraAuthRecord::SaveLoginRecord(ret);
    }
    // The SDK gets the URL even when a code was just taken from it, and its answer alone is the
    // return value.
    return TesselApi::handleOpenURL(url, this);
}

void TesselInterface::onReq(BaseReq& req)
{
    // Two kinds of request wake the game: a shown message, tagged with its extInfo, and a plain
    // launch, tagged kLaunchTag. A missing openID or extInfo, or a media object of another kind,
    // gives an empty string.
    if (auto* show = dynamic_cast<ShowMessageFromTesselReq*>(&req)) {
        std::string ext;
        if (auto* extend = dynamic_cast<TesselAppExtendObject*>(show->message.mediaObject.get()))
            ext = extend->extInfo.value_or("");
        NotifyWakeup(ext, show->openID.value_or(""));
    } else if (auto* launch = dynamic_cast<LaunchFromTesselReq*>(&req)) {
        NotifyWakeup(kLaunchTag, launch->openID.value_or(""));
    }
}

void TesselInterface::onResp(BaseResp& resp)
{
    if (dynamic_cast<SendMessageToTesselResp*>(&resp)) {
        NotifyTesselShare(resp.errCode == 0 ? kFlagSuccess : kFlagTesselRefused);
    } else if (dynamic_cast<SendAuthResp*>(&resp)) {
        // A granted authorisation answers by URL with the code.
        if (resp.errCode == 0)
            return;
        if (resp.errCode == kAuthRefused)
            NotifyLogin(kFlagTesselRefused);
        else if (resp.errCode == kAuthDenied)
            NotifyLogin(kFlagTesselDenied);
        else
            NotifyLogin(kFlagTesselOtherError);
    }
}

void TesselInterface::SendMessage(int scene, TesselMediaMessage message)
{
    auto req = std::make_unique<SendMessageToTesselReq>();
    req->bText = false;
    req->message = std::move(message);
    req->scene = scene;
    LoginRet record;
    // The open id is filled in only when the saved login is this platform's, since an id from
    // another platform would not name a player here.
    if (LumoraAuthRecord::LoadLoginRecord(record) == kPlatformTessel)
        req->openID = record.open_id;
    TesselApi::sendReq(std::move(req));
}

// The unnamed string, the url, is not used; the card carries the tag instead.
void TesselInterface::sendAppContent(int scene, const std::string& title, const std::string& desc, const std::string&,
                                     const std::string& mediaTagName, const unsigned char* imgData, int imgDataLen)
{
    const int availability = Availability();
    if (availability != kFlagSuccess) {
        NotifyTesselShare(availability);
        return;
    }
    TesselMediaMessage message;
    message.title = title;
    message.description = desc;
    // A thumbnail over the limit is left out, not shrunk, and the card still goes: 32767 bytes
    // pass, 32768 do not.
    if (imgData && imgDataLen >= 1 && imgDataLen <= kMaxThumbBytes)
        message.thumbData.assign(imgData, imgData + imgDataLen);
    auto extend = std::make_shared<TesselAppExtendObject>();
    // The tag goes into extInfo as well, because that is the field onReq reads when a message
    // wakes the game.
    extend->extInfo = mediaTagName;
    message.mediaObject = extend;
    message.mediaTagName = mediaTagName;
    SendMessage(scene, std::move(message));
}

void TesselInterface::sendPhotoContent(int scene, const std::string& mediaTagName, const unsigned char* imgData,
                                       int imgDataLen)
{
    const int availability = Availability();
    if (availability != kFlagSuccess) {
        NotifyTesselShare(availability);
        return;
    }
    TesselMediaMessage message;
    if (imgData && imgDataLen >= 1 && imgDataLen <= kMaxPhotoBytes) {
        const auto photo = SharingImage::Decode(imgData, static_cast<size_t>(imgDataLen));
        // A photo that cannot be decoded loses just its thumbnail; the image object below takes
        // the original bytes, not the decoded ones.
        if (photo) {
            const SharingImage thumb = photo->Scaled(kPhotoThumbScale);
            message.setThumbImage(&thumb);
        }
        auto image = std::make_shared<TesselImageObject>();
        image->imageData.assign(imgData, imgData + imgDataLen);
        message.mediaObject = image;
    }
    message.mediaTagName = mediaTagName;
    SendMessage(scene, std::move(message));
}
