/*
 * Stands between one web view and its delegate: it creates the view and starts the page in
 * viewDidLoad, passes on load decisions and failures, and keeps the title and the last error.
 * Closing is reported at most once per delegate, by doClose or viewDidDisappear, whichever comes
 * first.
 */
#include "VarnholtWebViewController.h"

VarnholtWebViewController::VarnholtWebViewController(const std::string& url, const std::string& title,
                                                     VarnholtWebViewControllerDelegate* delegate)
    : m_webTitle(title), m_title(title), m_requestURLStr(url), m_delegate(delegate)
{}

VarnholtWebViewController::~VarnholtWebViewController()
{
    if (m_webview) {
        // Detached first, so the view cannot call back into a controller that is being destroyed.
        m_webview->setDelegate(nullptr);
        m_webview->stopLoading();
    }
}

void VarnholtWebViewController::setWebTitle(const std::string& title)
{
    m_webTitle = title;
    m_title = title;
}

void VarnholtWebViewController::viewDidLoad()
{
    if (m_webview)
        return;
    m_webview = std::make_unique<VarnholtWebView>();
    m_webview->setDelegate(this);
    loadURL();
}

void VarnholtWebViewController::loadURL()
{
    if (m_webview)
        m_webview->loadRequest(m_requestURLStr, kPageTimeOutSeconds);
}

void VarnholtWebViewController::stopLoad()
{
    if (m_webview)
        m_webview->stopLoading();
}

void VarnholtWebViewController::report()
{
    VarnholtWebViewControllerDelegate* delegate = m_delegate;
    // Cleared before the call, so a disappearance set off by the close does not report twice. From
    // then on page loads and rotations are allowed without asking.
    m_delegate = nullptr;
    // The error pointer leads into this controller and is valid only while it lives; null means no
    // load has failed.
    if (delegate)
        delegate->webViewControllerDidCloseWithLastError(*this, m_error ? &*m_error : nullptr);
}

void VarnholtWebViewController::doClose()
{
    report();
}

void VarnholtWebViewController::viewDidDisappear()
{
    report();
}

bool VarnholtWebViewController::shouldAutorotateToInterfaceOrientation(int orientation)
{
    return !m_delegate || m_delegate->webViewControllerShouldAutorotateToInterfaceOrientation(*this, orientation);
}

bool VarnholtWebViewController::webViewShouldStartLoadWithRequest(VarnholtWebView&, const std::string& url,
                                                                  VarnholtWebViewNavigationType type)
{
    return !m_delegate || m_delegate->webViewControllerShouldStartLoadWithRequest(*this, url, type);
}

void VarnholtWebViewController::webViewDidStartLoad(VarnholtWebView&)
{
    m_spinning = true;
}

void VarnholtWebViewController::webViewDidFinishLoad(VarnholtWebView& webView)
{
    m_spinning = false;
    // A title given by the caller wins; only an empty one lets the page's <title> through.
    if (m_webTitle.empty())
        m_title = webView.stringByEvaluatingJavaScriptFromString("document.title");
}

void VarnholtWebViewController::webViewDidFailLoadWithError(VarnholtWebView&, const VarnholtError& error)
{
    m_spinning = false;
    // Stored before the delegate is told, because the delegate may close from that call and report
    // then hands this error on.
    m_error = error;
    if (m_delegate)
        m_delegate->webViewControllerDidFailLoadWithError(*this, error);
}
