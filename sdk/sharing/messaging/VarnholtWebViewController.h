#pragma once

#include <memory>
#include <optional>
#include <string>

#include "VarnholtViewController.h"
#include "VarnholtWebView.h"

class VarnholtWebViewController;

// All optional.
class VarnholtWebViewControllerDelegate
{
public:
    virtual ~VarnholtWebViewControllerDelegate() = default;
    // `lastError` is null when no load failed.
    virtual void webViewControllerDidCloseWithLastError(VarnholtWebViewController&, const VarnholtError* /*lastError*/)
    {}
    virtual void webViewControllerDidFailLoadWithError(VarnholtWebViewController&, const VarnholtError&) {}
    virtual bool webViewControllerShouldStartLoadWithRequest(VarnholtWebViewController&, const std::string& /*url*/,
                                                             VarnholtWebViewNavigationType)
    {
        return true;
    }
    virtual bool webViewControllerShouldAutorotateToInterfaceOrientation(VarnholtWebViewController&,
                                                                         int /*orientation*/)
    {
        return true;
    }
};

// A full-size web view with a spinner: loads one URL and passes the web
// view's events on to its delegate. Its close is reported once, from
// `doClose` or when it leaves the screen, whichever comes first.
class VarnholtWebViewController : public VarnholtViewController, private VarnholtWebViewDelegate
{
public:
    static constexpr double kPageTimeOutSeconds = 30.0;

    VarnholtWebViewController(const std::string& url, const std::string& title,
                              VarnholtWebViewControllerDelegate* delegate);
    ~VarnholtWebViewController() override;

    // Builds the web view and the spinner, then loads the page; the window
    // calls it once the controller is shown.
    void viewDidLoad();
    bool isViewLoaded() const { return m_webview != nullptr; }
    void viewDidDisappear() override;

    void loadURL();
    void stopLoad();
    void doClose();
    bool shouldAutorotateToInterfaceOrientation(int orientation);

    VarnholtWebView* webview() const { return m_webview.get(); }
    bool activityIndicatorAnimating() const { return m_spinning; }
    // The bar title: the given one, else the page's document title.
    const std::string& title() const { return m_title; }
    const std::string& webTitle() const { return m_webTitle; }
    void setWebTitle(const std::string& title);
    const std::string& requestURLStr() const { return m_requestURLStr; }
    void setRequestURLStr(const std::string& url) { m_requestURLStr = url; }
    const std::optional<VarnholtError>& error() const { return m_error; }
    VarnholtWebViewControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(VarnholtWebViewControllerDelegate* delegate) { m_delegate = delegate; }

private:
    void report();

    bool webViewShouldStartLoadWithRequest(VarnholtWebView&, const std::string& url,
                                           VarnholtWebViewNavigationType type) override;
    void webViewDidStartLoad(VarnholtWebView&) override;
    void webViewDidFinishLoad(VarnholtWebView&) override;
    void webViewDidFailLoadWithError(VarnholtWebView&, const VarnholtError& error) override;

    std::unique_ptr<VarnholtWebView> m_webview;
    bool m_spinning = false;
    std::string m_webTitle;
    std::string m_title;
    std::string m_requestURLStr;
    std::optional<VarnholtError> m_error;
    VarnholtWebViewControllerDelegate* m_delegate = nullptr;
};
