// The session's REST operations on the open API, the head-picture upload
// and the story share (declared in VarnholtOAuth.h).
#include "VarnholtOAuth.h"

#include "DeploySettings.h"
#include "SdkClock.h"
#include "URLExtend.h"
#include "URLTools.h"
#include "VarnholtAlertView.h"
#include "VarnholtDataReport.h"
#include "VarnholtOpenSDKErrorUtil.h"

// The header declares these names extern, so the const pointers defined here have external
// linkage. PARAM_SETUSERHEAD_PIC is the key under which the picture goes out to the service; the
// caller hands the picture in under a different key, kHeadPictureKey.
const char* const PARAM_SETUSERHEAD_PIC = "picture";
const char* const PARAM_SETUSERHEAD_FILENAME = "filename";
const char* const PARAM_SENDSTORY_TITLE = "title";
const char* const PARAM_SENDSTORY_COMMENT = "description";
const char* const PARAM_SENDSTORY_SUMMARY = "summary";
// Besides being the window title, this text is how webViewKitShouldStartLoadWithRequest recognises
// the story page, so the opening call and that check must use the same value.
const char* const PARAM_SENDSTORY_WEB_TITLE = "分享";
const char* const PARAM_SENDSTORY_KEY_TYPE = "keytype";
const char* const PARAM_SENDSTORY_SHARE_TYPE_VALUE = "21";
const char* const PARAM_SENDSTORY_PLATFORM = "platform";
const char* const PARAM_SENDSTORY_PLATFORM_VALUE = "iosarbor";
const char* const PARAM_SENDSTORY_OAUTH_CONSUMER_KEY = "oauth_consumer_key";
const char* const PARAM_SENDSTORY_RECIVER = "receiver";

// A function rather than a constant, because the address depends on deployment settings that must
// be loaded before they are read. The scheme falls back to "http"; the host is read without a
// fallback.
std::string PARAM_SENDSTORY_WEB_URL()
{
    DeploySettings::EnsureLoaded();
    return DeploySettings::GetString("varnholt.storyScheme", "http") + "://" +
           DeploySettings::GetString("varnholt.storyHost") + "/open/mobile/sendstory/sdk_sendstory_v1.3.html";
}

// One row of the operations table: where the call goes and where its reply
// ends up.
struct VarnholtOAuth::RestOperation
{
    // Appended to RestRootUrl, so it carries no leading slash. It is also the name under which a
    // reported call is counted, so changing it changes the usage report too.
    const char* path;
    const char* method;
    // The session hears the upload's progress.
    bool progress;
    // The reply's server code is mapped onto the SDK's codes before the host
    // sees it.
    bool converted;
    // Counted by the usage report under the path.
    bool reported;
    // Called through the session delegate. The members it points to are virtual, so the host's own
    // override runs, and the empty default runs when the host has none.
    void (VarnholtSessionDelegate::*callback)(const APIResponse&);
};

namespace {

using Op = VarnholtOAuth::RestOperation;

// The caller's picture and file name for the head picture.
constexpr const char* kHeadPictureKey = "pic";
constexpr const char* kHeadPictureFileKey = "filename";
constexpr const char* kDefaultPictureName = "mivoPic";
constexpr const char* kNicknameKey = "nickname";
// The service sends the nickname as "nickname", while the picking screen is given it as "nick";
// getUserInfoNotUserResponse translates between the two.
constexpr const char* kScreenNickKey = "nick";

constexpr const char* kStorySource = "4";
constexpr const char* kStoryMark = "sendStory";
constexpr const char* kStoryReport = "story";
constexpr const char* kStoryAlertTitle = "分享失败";
constexpr const char* kStoryAlertMessage = "标题不能为空";
constexpr const char* kStoryAlertButton = "我知道啦";

// The plain-http route of the account-key calls puts this before the path.
constexpr const char* kSkeyPrefix = "api/";

// Decides which pending call cancel() picks. Two empty values match, and two std::string values
// match when their text is equal. Values of another type do not match, even when equal: two ints
// of 5 give false, because any_cast yields null for both.
bool SameUserData(const std::any& a, const std::any& b)
{
    if (!a.has_value() || !b.has_value())
        return !a.has_value() && !b.has_value();
    const std::string* textA = std::any_cast<std::string>(&a);
    const std::string* textB = std::any_cast<std::string>(&b);
    return textA && textB && *textA == *textB;
}

// Replaces from left to right in one pass. The precondition is a non-empty `from`: an empty one is
// found at every position and the loop would not end.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        // Skips the text just inserted, so a replacement that contains the search text is not
        // replaced again without end.
        at += to.size();
    }
}

// The story page's result word: the path segment right after "sendStory"
// ("varnholt42://sendStory/success?..."). Words elsewhere in the address
// (its parameters, the app's own name) do not count.
std::string StoryResultWord(const std::string& url)
{
    const size_t mark = url.find(kStoryMark);
    if (mark == std::string::npos)
        return std::string();
    std::string rest = url.substr(mark + std::char_traits<char>::length(kStoryMark));
    rest = rest.substr(0, rest.find_first_of("?#"));
    size_t start = rest.find_first_not_of('/');
    if (start == std::string::npos)
        return std::string();
    // With no further slash, find gives npos and the huge count is clamped by substr to the end of
    // the text. "/fail/x" has its next slash at 5 and start at 1, so 4 characters, "fail", are
    // taken.
    return rest.substr(start, rest.find('/', start) - start);
}

} // namespace

// The REST operations of the open API. A row's index is fixed by the names
// below.
enum RestOperationIndex
{
    // These values index kRestOperations directly. A new operation must be inserted at the same
    // position in both lists, or calls after it would use the wrong path and answer the wrong
    // delegate method.
    kOpGetUserInfo,
    kOpGetListAlbum,
    kOpGetListPhoto,
    kOpAddShare,
    kOpUploadPic,
    kOpAddAlbum,
    kOpAddOneBlog,
    kOpCheckPageFans,
    kOpAddTopic,
    kOpGetVipInfo,
    kOpGetVipRichInfo,
    kOpMatchNickTips,
    kOpGetIntimateFriends,
    kOpSetUserFace,
};

// Column order is path, HTTP method, progress, converted, reported, callback. The rows have static
// lifetime and are told apart by address, so reply handlers can hold references to them; a copied
// row would not be recognised by the special cases in openRestCall and restCallResponse.
static const Op kRestOperations[] = {
    {"user/get_simple_userinfo", "GET", false, false, false, &VarnholtSessionDelegate::getUserInfoResponse},
    {"photo/list_album", "GET", false, false, false, &VarnholtSessionDelegate::getListAlbumResponse},
    {"photo/list_photo", "GET", false, false, false, &VarnholtSessionDelegate::getListPhotoResponse},
    {"share/add_share", "POST", false, false, true, &VarnholtSessionDelegate::addShareResponse},
    {"photo/upload_pic", "POST", true, false, true, &VarnholtSessionDelegate::uploadPicResponse},
    {"photo/add_album", "POST", false, false, false, &VarnholtSessionDelegate::addAlbumResponse},
    {"blog/add_one_blog", "POST", false, false, false, &VarnholtSessionDelegate::addOneBlogResponse},
    {"user/check_page_fans", "GET", false, false, false, &VarnholtSessionDelegate::checkPageFansResponse},
    {"songbird/add_topic", "POST", false, false, true, &VarnholtSessionDelegate::addTopicResponse},
    {"user/get_vip_info", "GET", false, true, false, &VarnholtSessionDelegate::getVipInfoResponse},
    {"user/get_vip_rich_info", "GET", false, true, false, &VarnholtSessionDelegate::getVipRichInfoResponse},
    {"friends/match_nick_tips_tattler", "GET", false, true, false, &VarnholtSessionDelegate::matchNickTipsResponse},
    {"friends/get_intimate_friends_tattler", "GET", false, true, false,
     &VarnholtSessionDelegate::getIntimateFriendsResponse},
    {"user/set_user_face", "POST", true, true, true, &VarnholtSessionDelegate::setUserHeadpicResponse},
};

// ---- opening calls and their replies

// The host defaults to the OAuth service's.
std::string VarnholtOAuth::RestRootUrl(bool accountKey)
{
    DeploySettings::EnsureLoaded();
    // "varnholt.apiHost" wins when it is set; otherwise the sign-in host serves the REST calls as
    // well.
    const std::string host =
        DeploySettings::GetString("varnholt.apiHost", DeploySettings::GetString("varnholt.oauthHost"));
    if (accountKey)
        return DeploySettings::GetString("varnholt.apiPlainScheme", "http") + "://" + host + "/" + kSkeyPrefix;
    // The scheme is looked up in three steps: the API's own setting, then the OAuth service's,
    // then "https".
    const std::string oauthScheme = DeploySettings::GetString("varnholt.oauthScheme", "https");
    return DeploySettings::GetString("varnholt.apiScheme", oauthScheme) + "://" + host + "/";
}

// The common path of the REST operations: it checks the session, binds the reply handler, sends
// the call and keeps it in m_apiRequests until its reply or a cancel. False means that nothing was
// sent and no reply will follow. `seq`, when given, receives the call's number and is left
// untouched on false.
bool VarnholtOAuth::openRestCall(const RestOperation& operation, const VarnholtParams& params, int* seq)
{
    if (!isSessionValid() || !isOpenIdValid())
        return false;
    // The handler captures a raw `this`. The weak pointer expires together with the session's
    // m_alive, so a reply that comes after the session is gone returns without touching its
    // members.
    std::weak_ptr<int> alive = m_alive;
    APIBase::Selector handler = [this, alive, &operation](APIResponse& reply) {
        if (!alive.expired())
            restCallResponse(operation, reply);
    };
    // The flag is cleared by startHeadPicture just before it asks for the user info. It is set
    // again here, so it diverts exactly one call, and later getUserInfo calls answer the host as
    // usual.
    if (&operation == &kRestOperations[kOpGetUserInfo] && !m_userInfoFlag) {
        // This reply only feeds the picking screen its nickname.
        m_userInfoFlag = true;
        handler = [this, alive](APIResponse& reply) {
            if (!alive.expired())
                getUserInfoNotUserResponse(reply);
        };
    }
    // Only rows with the progress column set name the session as delegate; for the others
    // apiBaseDidSendBodyData is not wired up.
    auto call = std::make_unique<APIBase>(this, std::move(handler), operation.method,
                                          operation.progress ? static_cast<APIBaseDelegate*>(this) : nullptr);
    // The call gets a copy, so whatever it adds to the parameters does not show in the caller's
    // object.
    VarnholtParams sent = params;
    // The account-key route needs both the number and its key. If either is empty, the call is
    // authorised with the access token and open id instead.
    if (!m_uin.empty() && !m_skey.empty())
        call->openUrlBySkey(RestRootUrl(true) + operation.path, m_skey, m_uin, m_appId, sent);
    else
        call->openUrl(RestRootUrl(false) + operation.path, m_accessToken, m_openId, m_appId, sent);
    if (seq)
        *seq = call->seq();
    // The map takes ownership and keeps the call alive while it waits. std::move is only a cast,
    // so the sequence number is still read from a valid call before ownership passes.
    m_apiRequests[std::to_string(call->seq())] = std::move(call);
    if (operation.reported)
        VarnholtDataReport::orvikReportApi(operation.path);
    return true;
}

// Handles the reply of a table operation: retires the call, updates the nickname or the picking
// screen where the operation concerns them, maps the code if the row asks for it and passes the
// reply to the host last.
void VarnholtOAuth::restCallResponse(const RestOperation& operation, APIResponse& reply)
{
    // Removing the entry first means that cancel() can no longer find this call while the host
    // handles its reply. The call object itself lives on until the next loop pass.
    deleteAPIRequestBySeq(std::to_string(reply.seq));
    if (&operation == &kRestOperations[kOpGetUserInfo] && reply.retCode == 0 && reply.jsonResponse.is_object()) {
        auto nick = reply.jsonResponse.find(kNicknameKey);
        // The type is checked before reading, since get<std::string>() throws on a value that is
        // not text. The unescape answers nullopt only for absent input, so dereferencing its
        // result here is valid.
        if (nick != reply.jsonResponse.end() && nick->is_string())
            m_userNick = *stringByVarnholtOSDKReplacingHtmlEscapes(nick->get<std::string>());
    }
    // The picking screen reads the server's own code.
    if (&operation == &kRestOperations[kOpSetUserFace] && m_varnholtUiKit)
        m_varnholtUiKit->setViewControllerResponse(&reply);
    // Only a reply with retCode 0 has its server code mapped; a reply that already failed reaches
    // the host with the codes it has.
    if (operation.converted && reply.retCode == 0)
        VarnholtOpenSDKErrorUtil::apiResponseConvert(reply);
    if (m_sessionDelegate)
        (m_sessionDelegate->*operation.callback)(reply);
}

// Handles the user-info reply that startHeadPicture asked for. The host did not make this request,
// so it is not told: a failure or a missing nickname simply leaves the screen without one, and a
// success is kept in m_userNick for the next time.
void VarnholtOAuth::getUserInfoNotUserResponse(APIResponse& reply)
{
    deleteAPIRequestBySeq(std::to_string(reply.seq));
    if (reply.retCode != 0 || !reply.jsonResponse.is_object())
        return;
    auto nick = reply.jsonResponse.find(kNicknameKey);
    if (nick == reply.jsonResponse.end() || !nick->is_string())
        return;
    m_userNick = *stringByVarnholtOSDKReplacingHtmlEscapes(nick->get<std::string>());
    if (m_varnholtUiKit)
        m_varnholtUiKit->setViewControllerData(nlohmann::json{{kScreenNickKey, m_userNick}});
}

// Whether the host hears the reply depends on m_userInfoFlag, which openRestCall reads and resets.
// With the flag true, as it normally is, the reply goes to getUserInfoResponse.
bool VarnholtOAuth::getUserInfo()
{
    return openRestCall(kRestOperations[kOpGetUserInfo], VarnholtParams());
}

bool VarnholtOAuth::getListAlbum()
{
    return openRestCall(kRestOperations[kOpGetListAlbum], VarnholtParams());
}

bool VarnholtOAuth::getListPhotoWithParams(const VarnholtParams& params)
{
    return openRestCall(kRestOperations[kOpGetListPhoto], params);
}

bool VarnholtOAuth::addShareWithParams(const VarnholtParams& params)
{
    return openRestCall(kRestOperations[kOpAddShare], params);
}

bool VarnholtOAuth::uploadPicWithParams(const VarnholtParams& params)
{
    return openRestCall(kRestOperations[kOpUploadPic], params);
}

bool VarnholtOAuth::addAlbumWithParams(const VarnholtParams& params)
{
    return openRestCall(kRestOperations[kOpAddAlbum], params);
}

bool VarnholtOAuth::addOneBlogWithParams(const VarnholtParams& params)
{
    return openRestCall(kRestOperations[kOpAddOneBlog], params);
}

bool VarnholtOAuth::checkPageFansWithParams(const VarnholtParams& params)
{
    return openRestCall(kRestOperations[kOpCheckPageFans], params);
}

bool VarnholtOAuth::addTopicWithParams(const VarnholtParams& params)
{
    return openRestCall(kRestOperations[kOpAddTopic], params);
}

bool VarnholtOAuth::getVipInfo()
{
    return openRestCall(kRestOperations[kOpGetVipInfo], VarnholtParams());
}

bool VarnholtOAuth::getVipRichInfo()
{
    return openRestCall(kRestOperations[kOpGetVipRichInfo], VarnholtParams());
}

bool VarnholtOAuth::matchNickTips(const VarnholtParams& params)
{
    return openRestCall(kRestOperations[kOpMatchNickTips], params);
}

bool VarnholtOAuth::getIntimateFriends(const VarnholtParams& params)
{
    return openRestCall(kRestOperations[kOpGetIntimateFriends], params);
}

// ---- pending calls

bool VarnholtOAuth::cancel(const std::any& userData)
{
    // The map is ordered by the text of the sequence number, so the first match is not necessarily
    // the oldest call: "10" comes before "9".
    for (auto entry = m_apiRequests.begin(); entry != m_apiRequests.end(); ++entry) {
        if (!SameUserData(entry->second->userData(), userData))
            continue;
        // Must come before the erase, which destroys the call and would leave nothing to cancel.
        entry->second->cancel();
        m_apiRequests.erase(entry);
        return true;
    }
    return false;
}

// An unknown number is ignored, so a call that has already been cancelled does no harm here.
void VarnholtOAuth::deleteAPIRequestBySeq(const std::string& seq)
{
    auto entry = m_apiRequests.find(seq);
    if (entry == m_apiRequests.end())
        return;
    // Ownership leaves the map before the erase, so erasing does not destroy the call. A
    // shared_ptr is used because it keeps the posted lambda copyable, which a captured unique_ptr
    // would not.
    std::shared_ptr<APIBase> retired(entry->second.release());
    m_apiRequests.erase(entry);
    // The empty lambda exists only to hold the last reference; the call dies when the loop drops
    // the lambda.
    SdkRunLoop::Main().Post([retired] {});
}

std::optional<nlohmann::json> VarnholtOAuth::JSONValue(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    // The false argument turns off exceptions, so malformed text comes back as a discarded value
    // and is answered with nullopt. The text "null" is valid and gives a JSON null, which is not
    // the same as nullopt.
    nlohmann::json parsed = nlohmann::json::parse(*text, nullptr, false);
    if (parsed.is_discarded())
        return std::nullopt;
    return parsed;
}

std::optional<std::string> VarnholtOAuth::stringByVarnholtOSDKReplacingHtmlEscapes(
    const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    std::string out = *text;
    // Escaped line breaks go before "&#92;" on purpose of order: "&#92;n" becomes a backslash
    // followed by n and stays so. With the two steps swapped it would turn into a line break.
    ReplaceAll(out, "\\n", "\n");
    ReplaceAll(out, "&#92;", "\\");
    ReplaceAll(out, "&#39;", "'");
    ReplaceAll(out, "&quot;", "\"");
    ReplaceAll(out, "&lt;", "<");
    ReplaceAll(out, "&gt;", ">");
    return out;
}

// ---- head picture

bool VarnholtOAuth::setUserHeadpic(const VarnholtParams& params)
{
    return startHeadPicture(params, nullptr);
}

bool VarnholtOAuth::setUserHeadpic(const VarnholtParams& params, SetHeadImageViewController*& viewController)
{
    return startHeadPicture(params, &viewController);
}

// Shared by both public forms. It validates the picture, asks for the nickname if none is known,
// then shows the screen or hands its controller out. The upload starts later, when the screen
// calls didFinishedSetUserLocalPic.
bool VarnholtOAuth::startHeadPicture(const VarnholtParams& params, SetHeadImageViewController** viewController)
{
    if (!isSessionValid() || !isOpenIdValid())
        return false;
    const VarnholtValue* value = params.find(kHeadPictureKey);
    const VarnholtImage* picture = value ? std::get_if<VarnholtImage>(value) : nullptr;
    const std::string* fileName = params.string(kHeadPictureFileKey);
    // The product is computed as long long so that large sides cannot overflow int. The limit
    // itself is accepted: 3264 x 2448 gives exactly 7990272 and passes, while 3265 x 2448 is
    // refused.
    if (!picture || picture->empty() ||
        static_cast<long long>(picture->width()) * picture->height() > kMaxHeadPicturePoints) {
        APIResponse refused;
        refused.retCode = 1;
        refused.errorMsg = VarnholtOpenSDKErrorMsgUserHeadPicLarge;
        refused.detailRetCode = kVarnholtOpenSDKErrorUserHeadPicLarge;
        if (m_sessionDelegate)
            m_sessionDelegate->setUserHeadpicResponse(refused);
        // True because the host has already had its answer through setUserHeadpicResponse. In this
        // case `viewController` is not written, so the caller must initialise it.
        return true;
    }
    if (!m_varnholtUiKit)
        m_varnholtUiKit = std::make_unique<VarnholtUiKit>(m_appId);
    if (m_userNick.empty()) {
        // Its reply gives the screen the nickname later.
        m_userInfoFlag = false;
        // The session was checked above, so openRestCall gets past its own check and resets the
        // flag. Without that earlier check the flag could stay false and divert the host's next
        // getUserInfo reply.
        getUserInfo();
    }
    // An unknown nickname is passed as nullopt, not as empty text, so the screen can tell the two
    // apart.
    const std::optional<std::string> nick =
        m_userNick.empty() ? std::nullopt : std::optional<std::string>(m_userNick);
    const std::string name = fileName ? *fileName : std::string();
    if (viewController)
        *viewController = m_varnholtUiKit->getHeadImageViewController(this, *picture, name, nick);
    else
        m_varnholtUiKit->popSetHeadImageViewWnd(this, *picture, name, nick);
    return true;
}

// Called by the picking screen with the finished picture. Answers the sequence number of the
// upload, or -1 when the picture cannot be encoded or the session is no longer valid.
int VarnholtOAuth::didFinishedSetUserLocalPic(SetHeadImageViewController*, const VarnholtImage* image,
                                              const std::string& fileName)
{
    if (!image || image->empty())
        return -1;
    std::string data = image->PNGRepresentation();
    if (data.empty())
        return -1;
    // PNG data of exactly 102400 bytes is still sent as PNG; from 102401 bytes on the picture is
    // encoded again as JPEG. That second encoding can fail as well, hence the repeated check for
    // empty data.
    if (data.size() > kMaxPngUploadBytes)
        data = image->JPEGRepresentation(kJpegUploadQuality);
    if (data.empty())
        return -1;
    VarnholtParams params;
    params.set(PARAM_SETUSERHEAD_PIC, VarnholtData{std::move(data)});
    params.set(PARAM_SETUSERHEAD_FILENAME, fileName.empty() ? std::string(kDefaultPictureName) : fileName);
    int seq = -1;
    if (!openRestCall(kRestOperations[kOpSetUserFace], params, &seq))
        return -1;
    return seq;
}

bool VarnholtOAuth::didCancelled(int)
{
    // The close timer takes the session's one timer slot; a running upload
    // goes on.
    if (m_timer)
        SdkRunLoop::Main().CancelTimer(m_timer);
    std::weak_ptr<int> alive = m_alive;
    // A one-shot timer, so the screen is closed after this callback has returned. The weak pointer
    // guards against the session going away during the delay.
    m_timer = SdkRunLoop::Main().AddTimer(kCloseScreenDelaySeconds, false, [this, alive] {
        if (!alive.expired())
            closeHeadImageScreen();
    });
    return true;
}

void VarnholtOAuth::closeHeadImageScreen()
{
    // The one-shot timer has fired, so its id is stale. Left in place, it would make
    // isWatchingNetwork() report a running watch.
    m_timer = 0;
    // The host is told before doClose, while the kit still holds the screen, and gets null when
    // there is no kit.
    if (m_sessionDelegate)
        m_sessionDelegate->varnholtOAuthDoCloseViewController(
            *this, m_varnholtUiKit ? m_varnholtUiKit->headImageViewController() : nullptr);
    if (m_varnholtUiKit)
        m_varnholtUiKit->doClose();
}

// Reached by the two upload rows, photo/upload_pic and user/set_user_face. The call's user data
// goes along so the host can tell parallel uploads apart.
void VarnholtOAuth::apiBaseDidSendBodyData(APIBase& call, int32_t bytesWritten, int32_t totalBytesWritten,
                                           int32_t totalBytesExpectedToWrite)
{
    if (m_sessionDelegate)
        m_sessionDelegate->varnholtOAuthDidSendBodyData(*this, bytesWritten, totalBytesWritten,
                                                        totalBytesExpectedToWrite, call.userData());
}

// ---- story share

bool VarnholtOAuth::checkSendStoryParam(const VarnholtParams& params, const std::vector<std::string>&)
{
    const std::string* title = params.string(PARAM_SENDSTORY_TITLE);
    if (title && !URLExtend::trim(*title).empty())
        return true;
    VarnholtAlertView::show(kStoryAlertTitle, kStoryAlertMessage, kStoryAlertButton);
    return false;
}

bool VarnholtOAuth::sendStory(const VarnholtParams& params, const std::vector<std::string>& friendList)
{
    // The title check comes last because it shows an alert; without a valid session the method
    // fails silently.
    if (!isSessionValid() || !isOpenIdValid() || !checkSendStoryParam(params, friendList))
        return false;
    // Only a share with named friends is counted here; an empty list still opens the page.
    if (!friendList.empty())
        VarnholtDataReport::reportDataWithTime(0, VarnholtDataReport::kActionShareStory, m_appId,
                                               SdkClock::SharedNow(), std::nullopt);
    // Works on a copy. The keys set below are written after the caller's values and therefore
    // replace them where they clash, including the token, open id and app id.
    VarnholtParams story = params;
    story.set("source", std::string(kStorySource));
    // Trims only the fields that are present as text; an absent one is not added.
    for (const char* key : {PARAM_SENDSTORY_TITLE, PARAM_SENDSTORY_SUMMARY, PARAM_SENDSTORY_COMMENT})
        if (const std::string* text = story.string(key))
            story.set(key, URLExtend::trim(*text));
    story.set(PARAM_SENDSTORY_PLATFORM, std::string(PARAM_SENDSTORY_PLATFORM_VALUE));
    story.set("access_token", m_accessToken);
    story.set(PARAM_SENDSTORY_KEY_TYPE, std::string(PARAM_SENDSTORY_SHARE_TYPE_VALUE));
    story.set("openid", m_openId);
    story.set(PARAM_SENDSTORY_OAUTH_CONSUMER_KEY, m_appId);
    std::string receivers;
    // The ids "a" and "b" give "a,b", and an empty list gives an empty receiver.
    for (const std::string& id : friendList)
        receivers += (receivers.empty() ? "" : ",") + id;
    story.set(PARAM_SENDSTORY_RECIVER, receivers);

    const std::string url = URLTools::GetURLWithParam(PARAM_SENDSTORY_WEB_URL(), story).value_or(std::string());
    if (!m_varnholtUiKit)
        m_varnholtUiKit = std::make_unique<VarnholtUiKit>(m_appId);
    m_varnholtUiKit->popWebViewWnd(url, PARAM_SENDSTORY_WEB_TITLE, this);
    VarnholtDataReport::orvikReportApi(kStoryReport);
    return true;
}

// Watches every load of the story page. True lets the load go on; false stops it, which happens
// only for the result address.
bool VarnholtOAuth::webViewKitShouldStartLoadWithRequest(VarnholtWebViewKit& kit, const std::string& url,
                                                         VarnholtWebViewNavigationType)
{
    // For app id 42 the address must contain both "varnholt42" and "sendStory". A load from
    // another kit or page, or an ordinary address, passes through untouched.
    if (!m_varnholtUiKit || &kit != m_varnholtUiKit->webViewKit() || kit.webTitle() != PARAM_SENDSTORY_WEB_TITLE ||
        url.empty() || url.find("varnholt" + m_appId) == std::string::npos ||
        url.find(kStoryMark) == std::string::npos)
        return true;
    kit.doClose();

    // Only the page's own result word counts: "fail" is a failure, and a word
    // that only appears elsewhere in the address decides nothing.
    const std::string word = StoryResultWord(url);
    std::unique_ptr<APIResponse> result;
    if (word == "success") {
        result = VarnholtOpenSDKErrorUtil::apiResponseFromErrorCode(kVarnholtOpenSDKErrorSuccess);
        result->retCode = 0;
    } else if (word == "cancel") {
        result = VarnholtOpenSDKErrorUtil::apiResponseFromErrorCode(kVarnholtOpenSDKErrorUserCancel);
        result->retCode = 1;
    } else if (word == "fail") {
        result = VarnholtOpenSDKErrorUtil::apiResponseFromErrorCode(kVarnholtOpenSDKErrorServer);
        result->retCode = 1;
    }
    // The page is already closed at this point; with no recognised word the address is not loaded
    // and the host gets no reply.
    if (!result)
        return false;
    // The parameters after "?" become the reply's JSON object, so the host reads the page's result
    // there as it would a REST reply's body.
    nlohmann::json params = nlohmann::json::object();
    for (const auto& entry : URLExtend::dictionaryByParseUrlFromSeparator(url, "?"))
        params[entry.first] = entry.second;
    result->jsonResponse = std::move(params);
    if (m_sessionDelegate)
        m_sessionDelegate->sendStoryResponse(*result);
    return false;
}
