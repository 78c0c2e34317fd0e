/*
 * Stores a key in a web page's local storage by loading that page out of sight and running a
 * script in it. loadJS keeps the values and starts the load; the web view's callbacks then choose
 * the moment to inject, and the script is built from the kept values at that time. A finished
 * load, a failed one, a new loadJS call and the destructor all go through removeWebView, so at
 * most one view is current.
 */
#include "VarnholtWebViewLoadJs.h"

#include "DeploySettings.h"
#include "SdkRunLoop.h"
#include "SharingDevice.h"

#include <cstdlib>

#include <nlohmann/json.hpp>

namespace {

// From this system version on the script runs before each load.
constexpr int kEarlyScriptMajorVersion = 5;

// Holds null until getInstance fills it and again after clear, so the next getInstance starts with
// a fresh object.
std::unique_ptr<VarnholtWebViewLoadJs>& LoadJsInstance()
{
    static std::unique_ptr<VarnholtWebViewLoadJs> instance;
    return instance;
}

// Reading stops at the first character that is not a digit: "4.3" gives 4 and "10.2" gives 10.
// Text without a leading number gives 0 and so selects the late injection.
int SystemMajorVersion()
{
    return std::atoi(SharingDevice::systemVersion().c_str());
}

std::string StaticHost()
{
    DeploySettings::EnsureLoaded();
    return DeploySettings::GetString("varnholt.staticHost");
}

// The host without its port: what document.domain takes.
std::string StaticDomain()
{
    // "host:8080" becomes "host"; without a colon rfind returns npos and substr keeps the whole
    // text.
    const std::string host = StaticHost();
    return host.substr(0, host.rfind(':'));
}

// A JavaScript string literal: JSON escaping, with everything outside ASCII
// escaped too so that line separators cannot end the literal.
std::string Literal(const std::string& text)
{
    // Invalid UTF-8 is replaced by U+FFFD here, where the default handler would throw.
    return nlohmann::json(text).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

} // namespace

VarnholtWebViewLoadJs& VarnholtWebViewLoadJs::getInstance()
{
    std::unique_ptr<VarnholtWebViewLoadJs>& instance = LoadJsInstance();
    // The constructor is private, which std::make_unique cannot reach.
    if (!instance)
        instance.reset(new VarnholtWebViewLoadJs());
    return *instance;
}

void VarnholtWebViewLoadJs::clear()
{
    LoadJsInstance().reset();
}

VarnholtWebViewLoadJs::~VarnholtWebViewLoadJs()
{
    removeWebView();
}

void VarnholtWebViewLoadJs::loadJS(const std::string& appId, const std::string& openId, const std::string& key)
{
    // A rejected call leaves the earlier values and a load under way untouched.
    if (appId.empty() || openId.empty() || key.empty())
        return;
    m_appId = appId;
    m_openId = openId;
    m_key = key;
    removeWebView();
    m_webView = std::make_unique<VarnholtWebView>();
    m_webView->setDelegate(this);
    const std::string scheme = DeploySettings::GetString("varnholt.staticScheme", "https");
    m_webView->loadRequest(scheme + "://" + StaticHost() + "/", kLoadTimeOut);
}

std::string VarnholtWebViewLoadJs::script() const
{
    const std::string keyName = m_openId + "_" + m_appId;
    // If setting document.domain throws, the catch also skips the store. The key is saved
    // percent-encoded, "a+b" as "a%2Bb", so whoever reads it has to decode it.
    return "if (window.localStorage) { try { document.domain = " + Literal(StaticDomain()) +
           "; window.localStorage.setItem(" + Literal(keyName) + ", encodeURIComponent(" + Literal(m_key) +
           ")); } catch (e) {} }";
}

void VarnholtWebViewLoadJs::inject(VarnholtWebView& webView)
{
    webView.stringByEvaluatingJavaScriptFromString(script());
}

bool VarnholtWebViewLoadJs::webViewShouldStartLoadWithRequest(VarnholtWebView& webView, const std::string&,
                                                              VarnholtWebViewNavigationType)
{
    if (SystemMajorVersion() >= kEarlyScriptMajorVersion)
        inject(webView);
    return true;
}

void VarnholtWebViewLoadJs::webViewDidFinishLoad(VarnholtWebView& webView)
{
    if (SystemMajorVersion() < kEarlyScriptMajorVersion)
        inject(webView);
    // The injection has to come first, because this stops the view and gives it up.
    removeWebView();
}

void VarnholtWebViewLoadJs::webViewDidFailLoadWithError(VarnholtWebView&, const VarnholtError&)
{
    removeWebView();
}

void VarnholtWebViewLoadJs::removeWebView()
{
    if (!m_webView)
        return;
    // Cleared before stopLoading, so that a failure reported for the stopped load cannot enter
    // this method again.
    m_webView->setDelegate(nullptr);
    m_webView->stopLoading();
    // The view may be inside one of its own callbacks: it goes at the next
    // pass of the main loop.
    std::shared_ptr<VarnholtWebView> leaving(std::move(m_webView));
    SdkRunLoop::Main().Post([leaving]() {});
}
