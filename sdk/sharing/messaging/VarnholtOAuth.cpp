/*
 * Runs a user's sign-in session: it obtains an access token and an open id, keeps them with their
 * expiry, and attaches them to API requests. A sign-in first goes through OpenApi and falls back
 * to the web page of VarnholtLoginViewKit, whose result returns under a serial number that
 * m_loginDict maps to the waiting delegate. When the page brings no open id, a second request asks
 * for it under the same serial. For plain sign-ins the session is its own login delegate and
 * passes the outcome to the host's session delegate. A network watch covers the time the page is
 * open.
 */
#include "VarnholtOAuth.h"

#include "ConfigManager.h"
#include "DeploySettings.h"
#include "MivoApi.h"
#include "OpenApi.h"
#include "SdkClock.h"
#include "VarnholtAlertView.h"
#include "VarnholtApiTool.h"
#include "VarnholtAppidConvert.h"
#include "VarnholtDataReport.h"
#include "VarnholtIncrAuthLogic.h"
#include "VarnholtLog.h"
#include "VarnholtTextCoding.h"
#include "VarnholtWebViewLoadJs.h"

#include <cstdlib>

// Permission names for the lists that authorize, incrAuthWithPermissions and
// reauthorizeWithPermissions take. The strings go out as data with the sign-in, so changing a
// value changes what is asked for, not just a label.
const char* const kOPEN_PERMISSION_GET_USER_INFO = "get_user_info";
const char* const kOPEN_PERMISSION_GET_SIMPLE_USER_INFO = "get_simple_userinfo";
const char* const kOPEN_PERMISSION_ADD_ALBUM = "add_album";
const char* const kOPEN_PERMISSION_ADD_IDOL = "add_idol";
const char* const kOPEN_PERMISSION_ADD_ONE_BLOG = "add_one_blog";
const char* const kOPEN_PERMISSION_ADD_PIC_T = "add_pic_t";
const char* const kOPEN_PERMISSION_ADD_SHARE = "add_share";
const char* const kOPEN_PERMISSION_ADD_TOPIC = "add_topic";
const char* const kOPEN_PERMISSION_CHECK_PAGE_FANS = "check_page_fans";
const char* const kOPEN_PERMISSION_DEL_IDOL = "del_idol";
const char* const kOPEN_PERMISSION_DEL_T = "del_t";
const char* const kOPEN_PERMISSION_GET_FANSLIST = "get_fanslist";
const char* const kOPEN_PERMISSION_GET_IDOLLIST = "get_idollist";
const char* const kOPEN_PERMISSION_GET_INFO = "get_info";
const char* const kOPEN_PERMISSION_GET_OTHER_INFO = "get_other_info";
const char* const kOPEN_PERMISSION_GET_REPOST_LIST = "get_repost_list";
const char* const kOPEN_PERMISSION_LIST_ALBUM = "list_album";
const char* const kOPEN_PERMISSION_UPLOAD_PIC = "upload_pic";
const char* const kOPEN_PERMISSION_GET_VIP_INFO = "get_vip_info";
const char* const kOPEN_PERMISSION_GET_VIP_RICH_INFO = "get_vip_rich_info";
const char* const kOPEN_PERMISSION_GET_INTIMATE_FRIENDS_TATTLER = "get_intimate_friends_tattler";
const char* const kOPEN_PERMISSION_MATCH_NICK_TIPS_TATTLER = "match_nick_tips_tattler";

namespace {

// The open-id reply may come wrapped as "callback( <json> );".
constexpr const char* kJsonpMark = "callback";
// Lengths cut from a wrapped reply: 10 characters for "callback( " with its space, 3 for " );".
// They must match the wrapper shown above.
constexpr size_t kJsonpHead = 10;
constexpr size_t kJsonpTail = 3;

// The two forms of the id the host passed: the connection form the session
// keeps and the messaging-app form ("Mivo%08X") the share SDK registers as
// the host's scheme. Nothing when the id is in neither form.
struct AppIdForms
{
    std::string connection;
    std::string messagingApp;
};

// Both forms must come out of the conversion, because the constructor registers each of them; one
// form alone is treated like an unreadable id.
std::optional<AppIdForms> ConvertAppId(const std::string& appId)
{
    VarnholtAppidConvert convert;
    if (!convert.InitWithAppId(appId))
        return std::nullopt;
    const std::optional<std::string> connection = convert.GetConnectionAppId();
    const std::optional<std::string> messagingApp = convert.GetMMivoAppId();
    if (!connection || !messagingApp)
        return std::nullopt;
    return AppIdForms{*connection, *messagingApp};
}

// The settings must be loaded before they are read. The result ends in a slash, so callers append
// a path that starts without one.
std::string OAuthRootUrl()
{
    DeploySettings::EnsureLoaded();
    return DeploySettings::GetString("varnholt.oauthScheme", "https") + "://" +
           DeploySettings::GetString("varnholt.oauthHost") + "/";
}

// The JSON object of an open-id reply, unwrapping the JSONP form; an empty
// object when there is none.
nlohmann::json OpenIdReplyJson(const std::string& text)
{
    std::string body = text;
    // For a reply of 28 characters, callback( {"openid":"A1"} ); the cut starts at 10 and keeps 28
    // - 10 - 3 = 15, which is {"openid":"A1"}. The size test comes first because the subtraction
    // is unsigned and would wrap on a shorter text.
    if (body.compare(0, 8, kJsonpMark) == 0) {
        if (body.size() < kJsonpHead + kJsonpTail)
            return nlohmann::json::object();
        body = body.substr(kJsonpHead, body.size() - kJsonpHead - kJsonpTail);
    }
    // With exceptions turned off, bad or empty text yields a discarded value instead of a throw.
    // It is not an object, so it ends up as the empty object, as do arrays and plain numbers.
    nlohmann::json parsed = nlohmann::json::parse(body, nullptr, false);
    return parsed.is_object() ? parsed : nlohmann::json::object();
}

} // namespace

VarnholtOAuth::VarnholtOAuth(const std::string& appId, VarnholtSessionDelegate* delegate)
{
    // A refused id returns before the delegate is stored or anything is registered, so the host
    // gets no callback about it; the log line is the trace it leaves.
    const std::optional<AppIdForms> forms = ConvertAppId(appId);
    if (!forms) {
        VarnholtLog::Write("the app id is refused: the session stays without app id");
        return;
    }
    m_appId = forms->connection;
    setSessionDelegate(delegate);
    m_redirectURI = VarnholtApiTool::webHostName();
    OpenApi::registerApp(m_appId, m_sessionDelegate, this);
    // The messaging app answers shares on the messaging-app form of the id.
    MivoApi::registerMivoConnectAppId(m_appId);
    MivoApi::registerPluginWithId(forms->messagingApp);
    // The configuration and the usage report know the id as the host gave it.
    ConfigManager& config = ConfigManager::GetInstance();
    config.setAppid(appId);
    config.requestConfig();
    VarnholtDataReport::orvikStart(appId);
}

// The order matters: m_alive goes first, so that an open-id reply arriving during teardown finds
// its weak pointer expired and does not touch the session. The watch is stopped because its
// callbacks hold a bare pointer to this object.
VarnholtOAuth::~VarnholtOAuth()
{
    m_alive.reset();
    stopNetworkWatch();
    // OpenApi holds one registered session. A newer session may have taken the place of this one,
    // and its registration must survive this destructor.
    if (OpenApi::registeredSession() == this)
        OpenApi::clearParam();
    if (m_request)
        m_request->cancel();
    m_apiRequests.clear();
    m_loginViewKit.reset();
    VarnholtWebViewLoadJs::clear();
}

// Registering again hands OpenApi the new delegate; storing the pointer alone would leave it with
// the earlier one. The session does not own the delegate, so the host must keep it alive or
// replace it here before it goes away.
void VarnholtOAuth::setSessionDelegate(VarnholtSessionDelegate* delegate)
{
    m_sessionDelegate = delegate;
    OpenApi::registerApp(m_appId, delegate, this);
}

bool VarnholtOAuth::authorize(const std::vector<std::string>& permissions, bool inSafari)
{
    return authorize(permissions, std::string(), inSafari);
}

// Starts a plain sign-in with the session itself as login delegate, so the outcome passes through
// varnholtDidLogin and its siblings below to the host's delegate. The remembered nickname is
// dropped because another user may sign in.
bool VarnholtOAuth::authorize(const std::vector<std::string>& permissions, const std::string& localAppId,
                              bool inSafari)
{
    m_localAppId = localAppId;
    m_permissions = permissions;
    m_userNick.clear();
    return authorizeWithPermissions(m_permissions, std::nullopt, this, inSafari);
}

// Tries the OpenApi route first and opens the web page when that one declines. True means that a
// sign-in was started, not that it succeeded; the outcome comes later through the delegate.
bool VarnholtOAuth::authorizeWithPermissions(const std::vector<std::string>& permissions,
                                             const std::optional<VarnholtParams>& extraParams,
                                             VarnholtLoginDelegate* delegate, bool inSafari)
{
    std::vector<std::string> wanted = permissions;
    // The delegate may replace the requested permissions. No answer keeps the caller's list, while
    // an empty list is an answer and is used as it is.
    if (delegate)
        if (std::optional<std::vector<std::string>> answer = delegate->getAuthorizedPermissions(wanted, extraParams))
            wanted = *answer;
    if (OpenApi::authorizeWithPermission(wanted, delegate, 0)) {
        VarnholtDataReport::reportData(0, VarnholtDataReport::kActionAuthorize, m_appId, std::nullopt);
        return true;
    }
    // The page carries it: an update report belongs to the app switch only.
    if (auto* logic = dynamic_cast<VarnholtIncrAuthLogic*>(delegate))
        logic->setReportAction(std::nullopt);
    return authorizeWithVarnholtAppAuthInSafari(inSafari, wanted, extraParams, delegate);
}

bool VarnholtOAuth::authorizeWithVarnholtAppAuthInSafari(bool inSafari, const std::vector<std::string>& permissions,
                                                         VarnholtLoginDelegate* delegate)
{
    return authorizeWithVarnholtAppAuthInSafari(inSafari, permissions, std::nullopt, delegate);
}

bool VarnholtOAuth::authorizeWithVarnholtAppAuthInSafari(bool /*inSafari*/,
                                                         const std::vector<std::string>& permissions,
                                                         const std::optional<VarnholtParams>& extraParams,
                                                         VarnholtLoginDelegate* delegate)
{
    if (!m_loginDict)
        m_loginDict.emplace();
    if (!startNetworkWatch()) {
        if (delegate)
            delegate->varnholtDidNotNetWork();
        return false;
    }
    // One kit serves all web sign-ins of the session. When it is reused, the earlier attempt's
    // data is cleared before the new app id, redirect and permissions go in.
    if (!m_loginViewKit) {
        m_loginViewKit = std::make_unique<VarnholtLoginViewKit>(m_appId, m_redirectURI, permissions,
                                                                static_cast<VarnholtLoginViewDelegate*>(this));
    } else {
        m_loginViewKit->clearData();
        m_loginViewKit->setAuthorData(m_appId, m_redirectURI, permissions);
    }
    // The serial ties this attempt to its delegate: the kit hands it back with the result and
    // rememberedDelegate looks it up. It is a decimal number as text, which getOpenId relies on
    // when it reads it back.
    const std::string serial = std::to_string(APIBase::getApiBaseSeq());
    m_loginViewKit->setSerial(serial);
    const bool opened = m_loginViewKit->openWithExtraParams(extraParams);
    if (!opened) {
        // No page, no result: nothing would ever stop the watch.
        stopNetworkWatch();
        return false;
    }
    // The entry is made once the page has opened, so a failed start leaves none behind. Without a
    // delegate no entry exists, and a result for that serial is dropped.
    if (delegate)
        (*m_loginDict)[serial] = delegate;
    return true;
}

// Asks for more permissions on top of a current sign-in, which is why an access token must be
// present already; the token travels with the request beside the "isadd" mark.
bool VarnholtOAuth::incrAuthWithPermissions(const std::vector<std::string>& permissions)
{
    if (permissions.empty() || m_accessToken.empty())
        return false;
    // The session owns the logic object, while the sign-in and m_loginDict hold a bare pointer to
    // it. It has to stay in m_incrAuthLogics until the result has been delivered.
    m_incrAuthLogics.push_back(
        std::make_unique<VarnholtIncrAuthLogic>(this, std::string(VarnholtDataReport::kActionIncrAuthorize)));
    VarnholtParams extra;
    extra.set("isadd", std::string("1"));
    extra.set("access_token", m_accessToken);
    return authorizeWithPermissions(permissions, extra, m_incrAuthLogics.back().get(), false);
}

bool VarnholtOAuth::reauthorizeWithPermissions(const std::vector<std::string>& permissions)
{
    m_permissions = permissions;
    m_userNick.clear();
    m_incrAuthLogics.push_back(std::make_unique<VarnholtIncrAuthLogic>(this, std::nullopt));
    return authorizeWithPermissions(permissions, std::nullopt, m_incrAuthLogics.back().get(), false);
}

// Takes over a token obtained elsewhere and asks for the open id that belongs to it. Token and
// expiry are stored before the request because openUrl reads them. The answer lands in
// requestDidLoad, not in getOpenIdResponse.
void VarnholtOAuth::varnholtDialogLogin(const std::string& accessToken, double expirationDate)
{
    m_accessToken = accessToken;
    m_expirationDate = expirationDate;
    VarnholtParams params;
    params.set("access_token", accessToken);
    requestWithGraphPath(kOpenIdPath, params, this);
}

void VarnholtOAuth::logout(VarnholtSessionDelegate* delegate)
{
    m_accessToken.clear();
    m_openId.clear();
    m_expirationDate.reset();
    m_permissions.clear();
    // Until the delegate is set again, no app switch and no reply.
    if (OpenApi::registeredSession() == this)
        OpenApi::clearParam();
    // One delegate is told, not both: the argument serves as a stand-by for a session that has no
    // delegate of its own.
    if (m_sessionDelegate)
        m_sessionDelegate->varnholtDidLogout();
    else if (delegate)
        delegate->varnholtDidLogout();
}

// Either of two sign-in forms is enough. The skey and uin pair is accepted without an expiry
// check; a token needs an expiry strictly later than the shared clock, so a token that expires at
// this very second no longer counts.
bool VarnholtOAuth::isSessionValid() const
{
    if (!m_skey.empty() && !m_uin.empty())
        return true;
    return !m_accessToken.empty() && m_expirationDate && *m_expirationDate > SdkClock::SharedNow();
}

bool VarnholtOAuth::isOpenIdValid() const
{
    return (!m_skey.empty() && !m_uin.empty()) || !m_openId.empty();
}

// Differs from HandleOpenURL below by one capital letter: this one gives the URL to the web
// sign-in kit and returns false when no web sign-in has created one, while the other gives it to
// OpenApi.
bool VarnholtOAuth::handleOpenURL(const std::string& url)
{
    return m_loginViewKit ? m_loginViewKit->handleOpenURL(url) : false;
}

bool VarnholtOAuth::HandleOpenURL(const std::string& url)
{
    return OpenApi::handleOpenURL(url);
}

std::string VarnholtOAuth::getOwnBaseUrl() const
{
    return "varnholt" + m_appId + "://" + m_redirectURI;
}

// Adds the format, the app id and the available credentials to the caller's own params object,
// which is changed by the call. The session keeps one such request at a time: a new call cancels
// the one before it. The returned pointer stays owned by the session and should not be kept past
// the next call.
VarnholtRequest* VarnholtOAuth::openUrl(const std::string& url, VarnholtParams& params, const std::string& httpMethod,
                                        VarnholtRequestDelegate* delegate)
{
    params.set("format", std::string("json"));
    params.set("oauth_consumer_key", m_appId);
    if (isSessionValid())
        params.set("access_token", m_accessToken);
    if (isOpenIdValid())
        params.set("openid", m_openId);
    if (m_request)
        m_request->cancel();
    m_request = VarnholtRequest::getRequestWithParams(params, httpMethod, delegate, url);
    m_request->connect();
    return m_request.get();
}

VarnholtRequest* VarnholtOAuth::requestWithMethodName(const std::string& methodName, VarnholtParams& params,
                                                      const std::string& httpMethod,
                                                      VarnholtRequestDelegate* delegate)
{
    return openUrl(RestRootUrl(false) + methodName, params, httpMethod, delegate);
}

VarnholtRequest* VarnholtOAuth::requestWithParams(VarnholtParams& params, VarnholtRequestDelegate* delegate)
{
    const std::string* method = params.string("method");
    if (!method)
        return nullptr;
    // The name is copied before the erase, since the pointer refers to the entry about to be
    // removed. "method" is taken out because it becomes part of the URL path instead of a
    // parameter.
    const std::string name = *method;
    params.erase("method");
    return requestWithMethodName(name, params, "GET", delegate);
}

VarnholtRequest* VarnholtOAuth::requestWithGraphPath(const std::string& path, VarnholtParams& params,
                                                     const std::string& httpMethod, VarnholtRequestDelegate* delegate)
{
    return openUrl(OAuthRootUrl() + "oauth2.0/" + path, params, httpMethod, delegate);
}

VarnholtRequest* VarnholtOAuth::requestWithGraphPath(const std::string& path, VarnholtRequestDelegate* delegate)
{
    VarnholtParams params;
    return requestWithGraphPath(path, params, "GET", delegate);
}

VarnholtRequest* VarnholtOAuth::requestWithGraphPath(const std::string& path, VarnholtParams& params,
                                                     VarnholtRequestDelegate* delegate)
{
    return requestWithGraphPath(path, params, "GET", delegate);
}

std::map<std::string, std::string> VarnholtOAuth::parseURLParams(const std::string& query)
{
    return VarnholtLoginViewKit::parseURLParams(query);
}

// Turns a lifetime in seconds into a point on the shared clock. With the clock at 1000, "7200"
// gives 8200, "0" gives kDistantFuture and "-5" gives 995, which has already passed. A missing or
// empty text and one with trailing characters, such as "72x", get the default lifetime.
double VarnholtOAuth::expirationDateForLifetime(const std::string* expiresIn)
{
    const double now = SdkClock::SharedNow();
    if (!expiresIn || expiresIn->empty())
        return now + kDefaultLifetimeSeconds;
    char* end = nullptr;
    const long long seconds = std::strtoll(expiresIn->c_str(), &end, 10);
    // A lifetime that is no number would read as 0, an eternal token: it
    // counts as no lifetime given.
    if (!end || *end != '\0')
        return now + kDefaultLifetimeSeconds;
    if (seconds == 0)
        return kDistantFuture;
    return now + static_cast<double>(seconds);
}

// An empty id clears the stored value without registering it, so MivoApi is not handed an empty
// open id.
void VarnholtOAuth::setOpenId(const std::string& openId)
{
    m_openId = openId;
    if (!openId.empty())
        MivoApi::registerMivoConnectOpenId(openId);
}

void VarnholtOAuth::setUin(const std::string& uin)
{
    m_uin = uin;
    if (!uin.empty())
        MivoApi::registerMivoUin(uin);
}

// The page receives the token together with the open id held at this moment, so the open id has to
// be set before the token.
void VarnholtOAuth::setEncryToken(const std::string& token)
{
    m_encryToken = token;
    // The static host's page keeps the sealed token for the open id.
    if (!token.empty())
        VarnholtWebViewLoadJs::getInstance().loadJS(m_appId, m_openId, token);
}

// ---- as login delegate of its own sign-ins

void VarnholtOAuth::varnholtDidLogin()
{
    if (m_sessionDelegate)
        m_sessionDelegate->varnholtDidLogin();
    // The open id is read after the host's callback. If the host logs out inside that callback,
    // the id is empty by now and no account is reported.
    if (!m_openId.empty())
        VarnholtDataReport::orvikSetAccount(m_openId);
}

void VarnholtOAuth::varnholtDidNotLogin(bool cancelled)
{
    if (m_sessionDelegate)
        m_sessionDelegate->varnholtDidNotLogin(cancelled);
}

void VarnholtOAuth::varnholtDidNotNetWork()
{
    if (m_sessionDelegate)
        m_sessionDelegate->varnholtDidNotNetWork();
}

void VarnholtOAuth::varnholtDidUpdate(VarnholtOAuth& session)
{
    if (m_sessionDelegate)
        m_sessionDelegate->varnholtDidUpdate(session);
}

void VarnholtOAuth::varnholtFailedUpdate(int reason)
{
    if (m_sessionDelegate)
        m_sessionDelegate->varnholtFailedUpdate(reason);
}

// The host's delegate may leave the question open; no answer then counts as consent. An empty
// permission list is agreed to without asking the host.
std::optional<bool> VarnholtOAuth::varnholtNeedPerformIncrAuth(VarnholtOAuth& session,
                                                               const std::vector<std::string>& permissions)
{
    if (permissions.empty())
        return true;
    if (m_sessionDelegate)
        if (std::optional<bool> answer = m_sessionDelegate->varnholtNeedPerformIncrAuth(session, permissions))
            return answer;
    return true;
}

std::optional<bool> VarnholtOAuth::varnholtNeedPerformReAuth(VarnholtOAuth& session)
{
    if (m_sessionDelegate)
        if (std::optional<bool> answer = m_sessionDelegate->varnholtNeedPerformReAuth(session))
            return answer;
    return true;
}

bool VarnholtOAuth::varnholtNeedPerformIncrAuth(VarnholtOAuthSurface*, const std::vector<std::string>& permissions)
{
    return varnholtNeedPerformIncrAuth(*this, permissions).value_or(true);
}

// ---- network watch

bool VarnholtOAuth::startNetworkWatch()
{
    // Ending the earlier watch first keeps a second sign-in from leaving two timers running, of
    // which just the newer could still be cancelled through m_timer.
    stopNetworkWatch();
    m_reachHost = VarnholtReachability::reachabilityWithHostName(VarnholtApiTool::webHostName());
    // Offline at the start ends the attempt before a timer exists, so nothing is left to cancel on
    // this path.
    if (m_reachHost->currentReachabilityStatus() == VarnholtReachability::NotReachable) {
        if (m_sessionDelegate)
            m_sessionDelegate->varnholtDidNotNetWork();
        return false;
    }
    m_networkLossShown = false;
    m_timer = SdkRunLoop::Main().AddTimer(kNetworkWatchSeconds, true, [this] { checkNetwork(); });
    return m_reachHost->startNotifier([this](VarnholtReachability&) { checkNetwork(); });
}

// May be called repeatedly or before a watch was started: a timer id of 0 means that none is
// running. m_reachHost is kept, just without its notifier.
void VarnholtOAuth::stopNetworkWatch()
{
    if (m_timer)
        SdkRunLoop::Main().CancelTimer(m_timer);
    m_timer = 0;
    if (m_reachHost)
        m_reachHost->stopNotifier();
}

// The tick and the change notice both land here: one alert for each time the
// network goes away, however long it stays away.
void VarnholtOAuth::checkNetwork()
{
    if (!m_reachHost)
        return;
    // The flag is cleared as soon as the host is reachable again. The readings lost, lost, back,
    // lost therefore give two alerts, on the first and the fourth.
    if (m_reachHost->currentReachabilityStatus() != VarnholtReachability::NotReachable) {
        m_networkLossShown = false;
        return;
    }
    if (m_networkLossShown)
        return;
    m_networkLossShown = true;
    showNetworkAlert();
}

void VarnholtOAuth::showNetworkAlert()
{
    VarnholtAlertView::show(kNetworkAlertTitle, kNetworkAlertMessage, kNetworkAlertButton);
}

// ---- web sign-in results

VarnholtLoginDelegate* VarnholtOAuth::rememberedDelegate(const std::string& serial) const
{
    if (serial.empty() || !m_loginDict)
        return nullptr;
    auto entry = m_loginDict->find(serial);
    return entry == m_loginDict->end() ? nullptr : entry->second;
}

void VarnholtOAuth::loginViewKitDidSucceedLogin(VarnholtLoginViewKit& kit, const std::string& serial)
{
    stopNetworkWatch();
    // A result counts when its serial is still waiting and it comes from the session's current
    // kit; otherwise the stored token stays untouched.
    VarnholtLoginDelegate* delegate = rememberedDelegate(serial);
    if (!delegate || &kit != m_loginViewKit.get())
        return;
    m_accessToken = kit.accessToken();
    m_expirationDate = kit.expirationDate();
    m_payToken = kit.payToken();
    if (!kit.openId().empty()) {
        setOpenId(kit.openId());
        delegate->varnholtDidLogin();
        return;
    }
    // While this request runs, the entry stays in m_loginDict, because getOpenIdResponse finds the
    // delegate through the same serial.
    if (!getOpenId(serial)) {
        // Without a valid token the open id cannot be asked for, and no
        // answer would ever come: the sign-in has failed.
        m_loginDict->erase(serial);
        delegate->varnholtDidNotLogin(false);
    }
}

void VarnholtOAuth::loginViewKitDidFailuredWithError(VarnholtLoginViewKit& kit, const VarnholtError* error,
                                                     const std::string& serial)
{
    stopNetworkWatch();
    VarnholtLoginDelegate* delegate = rememberedDelegate(serial);
    if (!delegate)
        return;
    // Erased before the delegate is told, so a repeated failure for this serial finds no entry and
    // is not reported twice. The entry goes even when the result comes from a kit that is no
    // longer current.
    m_loginDict->erase(serial);
    if (&kit != m_loginViewKit.get())
        return;
    // A null error is the user's cancel and is passed on as true. A missing connection has its own
    // callback plus an alert, and other errors count as a failed sign-in that was not cancelled.
    if (!error) {
        delegate->varnholtDidNotLogin(true);
    } else if (error->code == kNotConnectedErrorCode) {
        delegate->varnholtDidNotNetWork();
        showNetworkAlert();
    } else {
        delegate->varnholtDidNotLogin(false);
    }
}

// Sends the open-id request for a web sign-in. False means that nothing was sent and no reply will
// come, so the caller has to end the attempt itself.
bool VarnholtOAuth::getOpenId(const std::string& serial)
{
    if (!isSessionValid())
        return false;
    // The atoi call gives 0 for text that does not begin with a number, so an unusable serial is
    // turned away here.
    const int seq = std::atoi(serial.c_str());
    if (seq == 0 || !m_userInfoFlag)
        return false;
    VarnholtParams params;
    params.set("format", std::string("json"));
    params.set("oauth_consumer_key", m_appId);
    if (isSessionValid())
        params.set("access_token", m_accessToken);
    if (isOpenIdValid())
        params.set("openid", m_openId);
    // The reply can arrive after the session is gone. The callback holds a weak pointer beside
    // this and tests it before it touches a member.
    std::weak_ptr<int> alive = m_alive;
    auto call = std::make_unique<APIBase>(
        this,
        [this, alive](APIResponse& reply) {
            if (!alive.expired())
                getOpenIdResponse(reply);
        },
        "GET", std::any(serial));
    call->openUrl(OAuthRootUrl() + "oauth2.0/" + kOpenIdPath, m_accessToken, std::nullopt, m_appId, params);
    // The session owns the call until its reply removes it by sequence number. Reading call->seq()
    // in the same statement works because std::move is just a cast; ownership passes in the
    // assignment, after the key has been built.
    m_apiRequests[std::to_string(call->seq())] = std::move(call);
    return true;
}

void VarnholtOAuth::getOpenIdResponse(APIResponse& reply)
{
    deleteAPIRequestBySeq(std::to_string(reply.seq));
    // A reply that was already parsed is preferred. Otherwise the raw message is read, which also
    // handles the callback wrapper.
    nlohmann::json json = reply.jsonResponse.is_object() ? reply.jsonResponse : nlohmann::json::object();
    if (json.empty())
        json = OpenIdReplyJson(reply.message);
    // The serial travelled as the request's user data and must be cast back to the std::string it
    // was stored as; with another type the cast gives null and no delegate is told.
    const std::string* serial = std::any_cast<std::string>(&reply.userData);
    VarnholtLoginDelegate* delegate = serial ? rememberedDelegate(*serial) : nullptr;
    // The attempt is settled whichever way the reply reads, so its entry goes before the delegate
    // is called.
    if (delegate)
        m_loginDict->erase(*serial);
    auto openid = json.find("openid");
    if (!json.empty() && openid != json.end() && openid->is_string() && !openid->get<std::string>().empty()) {
        m_openId = openid->get<std::string>();
        if (delegate)
            delegate->varnholtDidLogin();
        return;
    }
    // An empty or unreadable reply is no open id either: the sign-in the
    // host waits for has failed.
    if (delegate)
        delegate->varnholtDidNotLogin(false);
}

// Receives the open id asked for by varnholtDialogLogin. No serial is involved, so the outcome
// goes straight to the session delegate. Text that cannot be decoded becomes an empty string, then
// an empty object, and so a failed sign-in.
void VarnholtOAuth::requestDidLoad(VarnholtRequest&, const VarnholtLoadResult&, const std::string& data)
{
    const nlohmann::json json = OpenIdReplyJson(VarnholtTextCoding::DecodeReplyText(data).value_or(std::string()));
    auto openid = json.find("openid");
    if (!json.empty() && openid != json.end() && openid->is_string()) {
        m_openId = openid->get<std::string>();
        if (m_sessionDelegate)
            m_sessionDelegate->varnholtDidLogin();
    } else if (m_sessionDelegate) {
        m_sessionDelegate->varnholtDidNotLogin(false);
    }
}
