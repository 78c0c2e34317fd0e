#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VarnholtError.h"
#include "VarnholtRequest.h"

class VarnholtWebView;

enum VarnholtWebViewNavigationType
{
    VarnholtWebViewNavigationTypeLinkClicked = 0,
    VarnholtWebViewNavigationTypeFormSubmitted = 1,
    VarnholtWebViewNavigationTypeBackForward = 2,
    VarnholtWebViewNavigationTypeReload = 3,
    VarnholtWebViewNavigationTypeFormResubmitted = 4,
    VarnholtWebViewNavigationTypeOther = 5,
};

class VarnholtWebViewDelegate
{
public:
    virtual ~VarnholtWebViewDelegate() = default;
    virtual bool webViewShouldStartLoadWithRequest(VarnholtWebView&, const std::string& /*url*/,
                                                   VarnholtWebViewNavigationType)
    {
        return true;
    }
    virtual void webViewDidStartLoad(VarnholtWebView&) {}
    virtual void webViewDidFinishLoad(VarnholtWebView&) {}
    virtual void webViewDidFailLoadWithError(VarnholtWebView&, const VarnholtError&) {}
};

// The SDK's web view without a screen. Every navigation, the first and each
// redirect alike, is first put to the delegate's should-start hook. http(s)
// pages are fetched (from the tests' loopback fakes) by a page request on
// the main loop; a page's body is kept and its <title> is its
// "document.title". A page of another scheme that the hook lets through
// ends the load with WebKit's "frame load interrupted", as does a
// redirect the hook refuses; a new load replaces a running one, which fails as cancelled.
// Scripts are recorded, not run. Tests may queue the error the next load
// fails with. Main thread only; all callbacks come from the main loop.
class VarnholtWebView : private VarnholtRequestDelegate
{
public:
    // Above the sign-in page's own loop guard of 20 loads.
    static constexpr int kMaxRedirects = 32;

    VarnholtWebView() = default;
    ~VarnholtWebView() override;
    VarnholtWebView(const VarnholtWebView&) = delete;
    VarnholtWebView& operator=(const VarnholtWebView&) = delete;

    // Not owned.
    void setDelegate(VarnholtWebViewDelegate* delegate) { m_delegate = delegate; }
    VarnholtWebViewDelegate* delegate() const { return m_delegate; }

    void loadRequest(const std::string& url, double timeOut);
    // Stops the running load without reporting it.
    void stopLoading();
    bool isLoading() const { return m_loading; }

    // "document.title" answers the page's title; every script is recorded
    // and anything else answers "".
    std::string stringByEvaluatingJavaScriptFromString(const std::string& script);
    const std::vector<std::string>& scripts() const { return m_scripts; }

    // The URL of the page shown (after its redirects) and its body.
    const std::string& currentURL() const { return m_currentURL; }
    const std::string& pageBody() const { return m_body; }
    const std::string& documentTitle() const { return m_title; }
    int navigationCount() const { return m_navigations; }

    // The next load of any web view fails with this error instead of
    // reaching the network (tests: -1009, -999, WebKit 102 ...).
    static void InjectLoadError(const VarnholtError& error);
    static void ClearInjectedErrors();

private:
    // True when the navigation was let through.
    bool navigate(const std::string& url, VarnholtWebViewNavigationType type, bool isRedirect);
    void finishWithError(const VarnholtError& error);

    void requestDidReceiveResponse(VarnholtRequest&, const VarnholtURLResponse& response) override;
    void requestDidLoadRawResponse(VarnholtRequest&, const std::string& data) override;
    void requestDidFailWithError(VarnholtRequest&, const VarnholtError& error) override;

    VarnholtWebViewDelegate* m_delegate = nullptr;
    std::unique_ptr<VarnholtRequest> m_request;
    VarnholtURLResponse m_response;
    std::string m_pendingURL;
    std::string m_currentURL;
    std::string m_body;
    std::string m_title;
    std::vector<std::string> m_scripts;
    double m_timeOut = 30;
    int m_redirects = 0;
    int m_navigations = 0;
    bool m_loading = false;
    // Each load's number, so a posted failure of a replaced load is dropped.
    unsigned m_loadSerial = 0;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
