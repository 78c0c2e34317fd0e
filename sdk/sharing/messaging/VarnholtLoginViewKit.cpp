/*
 * Runs an OAuth sign-in in an embedded web view or in the browser and tells the login delegate how
 * it ended. For the web view, openWithExtraParams loads the authorize page, the navigation hook
 * picks the result out of the redirect, and webViewKitDidFinishedWithError reports what the hook
 * left in the members. For the browser, openWithSafariAndExtraParams files an attempt under
 * m_serial, and handleOpenURL matches the returning URL to it and reports directly. Both compare
 * the state before they take a token. Posted tasks hold a weak m_loginAlive, so they do nothing
 * once the object is gone.
 */
#include "VarnholtLoginViewKit.h"

#include "DeploySettings.h"
#include "SdkClock.h"
#include "SdkRunLoop.h"
#include "SharingUrlDispatcher.h"
#include "URLExtend.h"
#include "VarnholtApiTool.h"
#include "VarnholtApplication.h"
#include "VarnholtLog.h"
#include "VarnholtOpenSDKErrorUtil.h"
#include "VarnholtRequest.h"
#include "VarnholtTextCoding.h"

#include <cctype>
#include <cstdlib>

namespace {

// Followed by the app id it forms the app's own URL scheme, such as "varnholt123".
constexpr const char* kSchemePrefix = "varnholt";
constexpr const char* kWebRedirectScheme = "auth://";
constexpr const char* kBrowserFallbackMark = "auth://browser";

// Entries of a result that are never written to the log.
const char* const kSecretKeys[] = {"access_token", "openid", "pay_token", "token_key", "encrytoken"};

// Decides whether a name from a URL may be pasted into a script as a function name: "onLogin" and
// "$cb_1" pass, "a.b" and "f(1)" do not.
bool IsPlainIdentifier(const std::string& text)
{
    if (text.empty() || std::isdigit(static_cast<unsigned char>(text[0])))
        return false;
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '$')
            return false;
    return true;
}

// "expires_in" as whole seconds; nullopt when it is no number.
std::optional<long long> Seconds(const std::string& text)
{
    // strtoll would read empty text as 0 without complaint. "7200" gives 7200, while "7200s" stops
    // at the "s" and gives nullopt.
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (!end || *end != '\0')
        return std::nullopt;
    return value;
}

VarnholtError ResultError(const std::string& why, nlohmann::json info = nlohmann::json::object())
{
    // The reason goes into the user information as well as the description, so either can be read
    // alone.
    info["reason"] = why;
    return VarnholtError(kVarnholtErrDomain, kVarnholtOpenSDKErrorSecurity, std::move(info), why);
}

} // namespace

VarnholtLoginViewKit::VarnholtLoginViewKit()
{
    // The kit is its own web view delegate, which brings the navigation and finish hooks below
    // into play.
    setDelegate(this);
}

VarnholtLoginViewKit::VarnholtLoginViewKit(const std::string& appId, const std::string& redirectURI,
                                           const std::vector<std::string>& permissions,
                                           VarnholtLoginViewDelegate* loginDelegate)
    : m_appId(appId), m_redirectURI(redirectURI), m_permissions(permissions), m_loginDelegate(loginDelegate)
{
    setDelegate(this);
}

VarnholtLoginViewKit::~VarnholtLoginViewKit()
{
    // Expires the weak pointers of tasks still in the run loop; the delegates are then cleared so
    // that closing the view calls nobody back.
    m_loginAlive.reset();
    m_loginDelegate = nullptr;
    setDelegate(nullptr);
}

void VarnholtLoginViewKit::setAuthorData(const std::string& appId, const std::string& redirectURI,
                                         const std::vector<std::string>& permissions)
{
    m_appId = appId;
    m_redirectURI = redirectURI;
    m_permissions = permissions;
}

bool VarnholtLoginViewKit::openWithAppId(const std::string& appId, const std::string& redirectURI,
                                         const std::vector<std::string>& permissions,
                                         VarnholtLoginViewDelegate* loginDelegate)
{
    setAuthorData(appId, redirectURI, permissions);
    m_loginDelegate = loginDelegate;
    return open();
}

void VarnholtLoginViewKit::clearData()
{
    // Also forgets the redirect and the permissions, so setAuthorData is needed before another
    // sign-in that uses them; the app id stays.
    m_accessToken.clear();
    m_openId.clear();
    m_errorUrl.clear();
    m_expirationDate.reset();
    m_appDelegate = nullptr;
    m_permissions.clear();
    m_redirectURI.clear();
}

void VarnholtLoginViewKit::cleanUp()
{
    // Drops just the last result and keeps what the caller configured, so a page can be loaded
    // again.
    m_accessToken.clear();
    m_openId.clear();
    m_expirationDate.reset();
}

std::string VarnholtLoginViewKit::redirectWithoutScheme() const
{
    std::string redirect = m_redirectURI;
    if (redirect.empty()) {
        DeploySettings::EnsureLoaded();
        redirect = DeploySettings::GetString("varnholt.defaultRedirectURI");
    }
    const size_t mark = redirect.find("://");
    return mark == std::string::npos ? redirect : redirect.substr(mark + 3);
}

std::string VarnholtLoginViewKit::getOwnBaseUrl() const
{
    return std::string(kSchemePrefix) + m_appId + "://" + redirectWithoutScheme();
}

std::string VarnholtLoginViewKit::authorizeURL() const
{
    DeploySettings::EnsureLoaded();
    return DeploySettings::GetString("varnholt.oauthScheme", "https") + "://" +
           DeploySettings::GetString("varnholt.oauthHost") + kAuthorizePath;
}

VarnholtParams VarnholtLoginViewKit::commonQuery(const std::string& state) const
{
    VarnholtParams query;
    query.set("client_id", m_appId);
    query.set("response_type", std::string("token"));
    // The web view hook looks for this same address; the browser path sets another one.
    query.set("redirect_uri", kWebRedirectScheme + redirectWithoutScheme());
    query.set("display", std::string("mobile"));
    // The service is expected to send this back, which ties a result to the attempt that asked for
    // it.
    query.set("state", state);
    query.set("switch", std::string("1"));
    return query;
}

void VarnholtLoginViewKit::addExtrasAndScope(VarnholtParams& query,
                                             const std::optional<VarnholtParams>& extraParams) const
{
    // The SDK's entries go in first, then the caller's extras, then the scope.
    for (const auto& entry : VarnholtApiTool::SDKInfo())
        query.set(entry.first, entry.second);
    if (extraParams)
        for (const auto& entry : *extraParams)
            query.set(entry.first, entry.second);
    if (!m_permissions.empty()) {
        std::string scope;
        // Permissions "a" and "b" become "a,b"; an empty list sends no scope at all.
        for (const std::string& permission : m_permissions)
            scope += (scope.empty() ? "" : ",") + permission;
        query.set("scope", scope);
    }
}

std::string VarnholtLoginViewKit::generateUrlString(const std::string& url, const std::optional<VarnholtParams>& params)
{
    if (!params)
        return url;
    std::string pairs;
    for (const auto& entry : *params) {
        const std::string* text = std::get_if<std::string>(&entry.second);
        // Values that are not text, such as images, and text that cannot be encoded are left out
        // of the URL.
        const std::optional<std::string> escaped = text ? URLExtend::stringByEncodeUrl(*text) : std::nullopt;
        if (!escaped)
            continue;
        pairs += (pairs.empty() ? "" : "&") + entry.first + "=" + *escaped;
    }
    return url + "?" + pairs;
}

bool VarnholtLoginViewKit::openWithExtraParams(const std::optional<VarnholtParams>& extraParams)
{
    // Tells webViewKitDidFinishedWithError that the web view, not the browser, owes the outcome.
    m_isUseSafari = false;
    if (m_appId.empty()) {
        m_isBrowserError = false;
        return false;
    }
    m_extraParams = extraParams;
    // A failure recorded for an earlier attempt must not be reported for this one.
    m_resultError.reset();
    m_state = VarnholtApiTool::random16Str();
    VarnholtParams query = commonQuery(m_state);
    addExtrasAndScope(query, extraParams);
    if (m_isBrowserError) {
        // Sent for one load after the browser could not be opened; the flag is cleared so that
        // later sign-ins start without it.
        query.set("browser_error", std::string("1"));
        m_isBrowserError = false;
    }
    loadURL(generateUrlString(authorizeURL(), query), "", this);
    return true;
}

bool VarnholtLoginViewKit::openWithSafariAndExtraParams(const std::optional<VarnholtParams>& extraParams)
{
    // The serial is the key under which the answer is looked up, so an attempt without one could
    // not be matched.
    if (m_appId.empty() || m_serial.empty())
        return false;
    m_extraParams = extraParams;
    BrowserAttempt attempt;
    // Sent along as "token_key" and kept, because handleOpenURL deciphers the returned token with
    // it.
    attempt.tokenKey = VarnholtApiTool::random16Str();
    attempt.state = VarnholtApiTool::random16Str();
    attempt.appDelegate = m_appDelegate;
    // An empty key or state would leave handleOpenURL nothing to match the answer with.
    if (attempt.tokenKey.empty() || attempt.state.empty())
        return false;

    VarnholtParams query = commonQuery(attempt.state);
    query.set("browser", std::string("1"));
    query.set("token_key", attempt.tokenKey);
    query.set("serial", m_serial);
    addExtrasAndScope(query, extraParams);

    // The browser comes back through the app's own scheme, so without that registration the answer
    // could not arrive.
    if (!VarnholtApiTool::isRegistSchemeInfoPlistFile(kSchemePrefix + m_appId) ||
        !VarnholtApplication::isMultitaskingSupported())
        return false;
    query.set("redirect_uri", getOwnBaseUrl());
    const std::string url = VarnholtRequest::serializeURL(authorizeURL(), query);
    m_isUseSafari = SharingUrlDispatcher::canOpenURL(url) && SharingUrlDispatcher::openURL(url);
    // An attempt the browser never got can never be answered.
    if (m_isUseSafari)
        m_loginDict[m_serial] = attempt;
    return m_isUseSafari;
}

// True means the URL was dealt with, even when the sign-in failed; false means it is not for this
// kit or answers no open attempt.
bool VarnholtLoginViewKit::handleOpenURL(const std::string& url)
{
    DeploySettings::EnsureLoaded();
    const std::string hostPrefix =
        kSchemePrefix + m_appId + "://" + DeploySettings::GetString("varnholt.oauthRedirectHost");
    if (m_appId.empty() || (url.rfind(hostPrefix, 0) != 0 && url.rfind(getOwnBaseUrl(), 0) != 0))
        return false;
    // Nothing was asked of the browser, so an incoming result is ignored before it is even parsed.
    if (m_loginDict.empty())
        return false;
    const size_t fragment = url.find('#');
    const size_t query = url.find('?');
    std::string text;
    if (fragment != std::string::npos)
        text = url.substr(fragment + 1);
    else if (query != std::string::npos)
        text = url.substr(query + 1);
    else
        return false;
    const std::map<std::string, std::string> entries = parseURLParams(text);

    // Taken before the calls that may destroy this object.
    std::weak_ptr<int> alive = m_loginAlive;
    auto cb = entries.find("cb");
    if (cb != entries.end() && IsPlainIdentifier(cb->second)) {
        nlohmann::json all = nlohmann::json::object();
        // Two copies are built: the page gets the real values, the log gets the secret ones
        // hidden.
        nlohmann::json shown = nlohmann::json::object();
        for (const auto& entry : entries) {
            all[entry.first] = entry.second;
            bool secret = false;
            for (const char* key : kSecretKeys)
                secret = secret || entry.first == key;
            shown[entry.first] = secret ? "<hidden>" : entry.second;
        }
        // A value may hold bytes that are no UTF-8; they reach the page and
        // the log as replacement characters.
        constexpr auto kReplace = nlohmann::json::error_handler_t::replace;
        VarnholtLog::Write("browser result for the page: " + shown.dump(-1, ' ', false, kReplace));
        const std::string script = cb->second + "(" + all.dump(-1, ' ', false, kReplace) + ")";
        // Posted so that the script, and the closing that follows it, run after this function has
        // returned.
        SdkRunLoop::Main().Post([this, alive, script] {
            if (!alive.expired())
                doJsFun(script);
        });
    } else {
        if (cb != entries.end())
            VarnholtLog::Write("browser result: a callback that is no plain name is not run");
        doClose();
        // Closing may have destroyed the kit; its members must not be touched then.
        if (alive.expired())
            return true;
    }

    auto serialEntry = entries.find("serial");
    const std::string serial = serialEntry == entries.end() ? std::string() : serialEntry->second;
    auto attemptEntry = m_loginDict.find(serial);
    // A URL without a serial looks up the empty one, which openWithSafariAndExtraParams does not
    // store.
    if (attemptEntry == m_loginDict.end() || attemptEntry->second.tokenKey.empty())
        return false;
    // Copied because the erase ends the entry's life, and erased before the result is examined, so
    // a second answer with the same serial finds nothing.
    const BrowserAttempt attempt = attemptEntry->second;
    m_loginDict.erase(attemptEntry);

    // Null means the entry is absent, which differs from one that is present but empty.
    auto value = [&entries](const char* key) -> const std::string* {
        auto it = entries.find(key);
        return it == entries.end() ? nullptr : &it->second;
    };
    if (const std::string* token = value("access_token")) {
        const std::string* state = value("state");
        // A token with a missing or different state belongs to some other request and is not
        // taken.
        if (!state || *state != attempt.state) {
            const VarnholtError error = ResultError("the result does not carry this attempt's state");
            reportFailure(&error, serial);
            return true;
        }
        // In this path the token travels enciphered; the web view path takes it as it comes.
        const std::optional<std::string> plain = VarnholtApiTool::decodeAccessToken(*token, attempt.tokenKey);
        const std::string* expiresText = value("expires_in");
        const std::optional<long long> expires = expiresText ? Seconds(*expiresText) : std::nullopt;
        if (!plain || plain->empty() || !expires || *expires <= 0) {
            // Without a usable token or lifetime the session could not be
            // kept: the attempt fails rather than leaving the host waiting.
            const VarnholtError error =
                ResultError(!plain || plain->empty() ? "the token cannot be deciphered" : "the token has no lifetime");
            reportFailure(&error, serial);
            return true;
        }
        // Members are written just after the checks above have passed, so a refused result leaves
        // the earlier values alone.
        m_accessToken = *plain;
        if (const std::string* pay = value("pay_token"))
            m_payToken = *pay;
        if (const std::string* openid = value("openid"))
            m_openId = *openid;
        // Kept as a point in time: a clock of 1000 and a lifetime of 7200 give 8200.
        m_expirationDate = SdkClock::SharedNow() + static_cast<double>(*expires);
        if (m_loginDelegate)
            m_loginDelegate->loginViewKitDidSucceedLogin(*this, serial);
        return true;
    }

    const std::string* error = value("error");
    // The service asks for the browser, so this starts again there and reports no failure.
    if (error && *error == "service_disabled_use_browser") {
        openWithSafari();
        return true;
    }
    // Taken as the user's refusal and reported with a null error, as the web view path does for a
    // cancel.
    if (!value("error_code") && (!error || *error == "access_denied")) {
        reportFailure(nullptr, serial);
        return true;
    }
    nlohmann::json info = nlohmann::json::object();
    for (const char* key : {"error", "error_code", "error_description"})
        if (const std::string* text = value(key))
            info[key] = *text;
    const std::string* code = value("error_code");
    // An "error_code" of "110" gives 110, text that is no number gives 0, and a missing one gives
    // kVarnholtGenericErrorCode.
    const VarnholtError failure(kVarnholtErrDomain,
                                code ? std::strtol(code->c_str(), nullptr, 10) : kVarnholtGenericErrorCode, info,
                                error ? *error : std::string());
    reportFailure(&failure, serial);
    return true;
}

void VarnholtLoginViewKit::reportFailure(const VarnholtError* error, const std::string& serial)
{
    if (m_loginDelegate)
        m_loginDelegate->loginViewKitDidFailuredWithError(*this, error, serial);
}

void VarnholtLoginViewKit::loadURL(const std::string& url, const std::string& title,
                                   VarnholtWebViewKitDelegate* delegate)
{
    VarnholtWebViewKit::loadURL(url, title, delegate);
}

void VarnholtLoginViewKit::openWithUrl(const std::string& url, const std::string& title,
                                       VarnholtWebViewKitDelegate* /*delegate*/)
{
    // An old token left here would make webViewKitDidFinishedWithError report success for a page
    // that yielded none.
    cleanUp();
    // The caller's delegate is ignored, since the hooks of this class have to see the navigation.
    VarnholtWebViewKit::openWithUrl(url, title, this);
}

// "a=1&b&c=2=3" gives a = "1" and c = "2=3". A repeated name keeps its last value, and a value
// that cannot be decoded is dropped.
std::map<std::string, std::string> VarnholtLoginViewKit::parseURLParams(const std::string& query)
{
    std::map<std::string, std::string> entries;
    size_t start = 0;
    for (;;) {
        const size_t end = query.find('&', start);
        const std::string piece = query.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const size_t eq = piece.find('=');
        // A piece without "=" carries nothing to read.
        if (eq != std::string::npos) {
            const std::optional<std::string> value = VarnholtTextCoding::PercentDecode(piece.substr(eq + 1));
            if (value)
                entries[piece.substr(0, eq)] = *value;
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return entries;
}

void VarnholtLoginViewKit::doJsFun(const std::string& script)
{
    if (webViewController() && webViewController()->webview())
        webViewController()->webview()->stringByEvaluatingJavaScriptFromString(script);
    // Closes after the script, which needs the page, and also when there was no page to run it in.
    doClose();
}

bool VarnholtLoginViewKit::webViewKitShouldStartLoadWithRequest(VarnholtWebViewKit&, const std::string& url,
                                                                VarnholtWebViewNavigationType)
{
    // Guards against endless reloading: loads of the requested page and fallback reloads are
    // counted, and past the limit one navigation is refused and the count restarts.
    if (m_loginCount > kMaxLoginCount) {
        m_loginCount = 0;
        return false;
    }
    if (url.empty())
        return false;
    // The kit's own page is let through before the result patterns are looked for.
    if (url == requestUrl()) {
        ++m_loginCount;
        return true;
    }
    DeploySettings::EnsureLoaded();
    const std::string redirect = kWebRedirectScheme + redirectWithoutScheme();
    if (url.find(redirect) != std::string::npos) {
        if (url.find("access_token") != std::string::npos) {
            // The result is expected in the fragment; the query is tried when that yields nothing.
            std::map<std::string, std::string> entries = URLExtend::dictionaryByParseUrlFromSeparator(url, "#");
            if (entries.empty())
                entries = URLExtend::dictionaryByParseUrlFromSeparator(url, "?");
            auto state = entries.find("state");
            if (state == entries.end() || state->second != m_state) {
                // Stored rather than reported, because webViewKitDidFinishedWithError speaks for
                // the web view path.
                m_resultError = ResultError("the result does not carry this attempt's state");
            } else {
                m_accessToken = entries.count("access_token") ? entries["access_token"] : std::string();
                m_openId = entries.count("openid") ? entries["openid"] : std::string();
                const std::optional<long long> expires =
                    entries.count("expires_in") ? Seconds(entries["expires_in"]) : std::nullopt;
                m_expirationDate = SdkClock::SharedNow() + static_cast<double>(expires.value_or(0));
                if (entries.count("pay_token"))
                    m_payToken = entries["pay_token"];
            }
        }
        doClose();
        m_loginCount = 0;
        return false;
    }
    // A browser-style result that turns up inside the web view takes the same route as one from
    // outside, and the navigation is refused whatever comes of it.
    if (url.find(kSchemePrefix + m_appId + "://" + DeploySettings::GetString("varnholt.oauthRedirectHost") + "/") !=
        std::string::npos) {
        handleOpenURL(url);
        m_loginCount = 0;
        return false;
    }
    if (url == kSchemePrefix + m_appId + "://cancel") {
        // Both flags are set before closing, so a finish callback finds them ready and reports a
        // cancel rather than an error.
        m_isUseSafari = false;
        m_isUserCancel = true;
        m_loginCount = 0;
        doClose();
        return false;
    }
    // The page asks for the browser. If that cannot be opened, "fall_to_wv=1" reloads the sign-in
    // here, else a given "redir" address is shown, else the navigation goes on.
    if (url.find(kBrowserFallbackMark) != std::string::npos) {
        const std::map<std::string, std::string> entries = URLExtend::dictionaryByParseUrlFromSeparator(url, "?");
        if (url.find("redir") != std::string::npos) {
            auto redir = entries.find("redir");
            m_errorUrl = redir == entries.end() ? std::string() : redir->second;
        }
        if (openWithSafariAndExtraParams(m_extraParams)) {
            m_loginCount = 0;
            return true;
        }
        auto fallback = entries.find("fall_to_wv");
        if (fallback != entries.end() && fallback->second == "1") {
            // Read by the reload posted below, which passes it to the service as "browser_error".
            m_isBrowserError = true;
            ++m_loginCount;
            // Reloading replaces the page under this very navigation: do it
            // once the hook has answered.
            std::weak_ptr<int> alive = m_loginAlive;
            SdkRunLoop::Main().Post([this, alive] {
                if (!alive.expired())
                    openWithExtraParams(m_extraParams);
            });
            return false;
        }
        if (!m_errorUrl.empty()) {
            ++m_loginCount;
            std::weak_ptr<int> alive = m_loginAlive;
            // Copied because m_errorUrl may have changed by the time the task runs.
            const std::string errorUrl = m_errorUrl;
            SdkRunLoop::Main().Post([this, alive, errorUrl] {
                if (!alive.expired())
                    loadURL(errorUrl, kErrorPageTitle, this);
            });
            return false;
        }
        return true;
    }
    return true;
}

void VarnholtLoginViewKit::webViewKitDidFinishedWithError(VarnholtWebViewKit&, const VarnholtError* error)
{
    // The members are asked first, so a load error that arrives after a token was taken does not
    // undo the success.
    if (!m_accessToken.empty() && m_expirationDate) {
        // handleOpenURL has already told the delegate about a browser success; a second call here
        // would report it twice.
        if (m_isUseSafari) {
            m_isUseSafari = false;
            return;
        }
        if (m_loginDelegate)
            m_loginDelegate->loginViewKitDidSucceedLogin(*this, m_serial);
    } else if (!m_isUseSafari) {
        // A failure found by the kit outranks the web view's own, and a cancel by the user
        // overrides both with a null error.
        std::optional<VarnholtError> reported;
        if (m_resultError)
            reported = m_resultError;
        else if (error)
            reported = *error;
        if (m_isUserCancel) {
            m_isUserCancel = false;
            reported.reset();
        }
        // Cleared before the delegate runs, in case it starts a new attempt; the report uses the
        // local copy.
        m_resultError.reset();
        reportFailure(reported ? &*reported : nullptr, m_serial);
    }
    doClose();
}

void VarnholtLoginViewKit::webViewKitDidLoadWithNetworkError(VarnholtWebViewKit&, const VarnholtError& error)
{
    // While the browser holds the sign-in, trouble in the web view does not decide its outcome.
    if (!m_isUseSafari)
        reportFailure(&error, m_serial);
}
