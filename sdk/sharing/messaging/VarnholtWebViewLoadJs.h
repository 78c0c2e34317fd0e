#pragma once

#include <memory>
#include <string>

#include "VarnholtWebView.h"

// A hidden web view that puts the session's encrypted token into the local
// storage of the static web host's root page
// ("<varnholt.staticScheme>://<varnholt.staticHost>/"), under the key name
// "<open id>_<app id>". The script is injected after the load on systems
// below version 5 and before each load from version 5 on; the end of the
// load, or its failure, removes the web view. Key name and key enter the
// script as JSON string literals, so no value can end the string early.
// One instance per process; main thread only.
class VarnholtWebViewLoadJs : public VarnholtWebViewDelegate
{
public:
    static constexpr double kLoadTimeOut = 30;

    static VarnholtWebViewLoadJs& getInstance();
    // Drops the instance and its web view (the session calls it when it ends).
    static void clear();

    ~VarnholtWebViewLoadJs() override;

    // Does nothing unless all three are non-empty.
    void loadJS(const std::string& appId, const std::string& openId, const std::string& key);

    // The script for the values kept by loadJS.
    std::string script() const;

    // The web view while one is loading, else null (tests).
    VarnholtWebView* webView() const { return m_webView.get(); }

    bool webViewShouldStartLoadWithRequest(VarnholtWebView& webView, const std::string& url,
                                           VarnholtWebViewNavigationType type) override;
    void webViewDidStartLoad(VarnholtWebView&) override {}
    void webViewDidFinishLoad(VarnholtWebView& webView) override;
    void webViewDidFailLoadWithError(VarnholtWebView& webView, const VarnholtError& error) override;

private:
    VarnholtWebViewLoadJs() = default;
    void removeWebView();
    void inject(VarnholtWebView& webView);

    std::string m_key;
    std::string m_openId;
    std::string m_appId;
    std::unique_ptr<VarnholtWebView> m_webView;
};
