/*
 * Runs one page load at a time and reports its course to the delegate. loadRequest enters
 * navigate, which asks the delegate, replaces a running load and starts a page request; the
 * request's callbacks then finish the page, fail it, or post a redirect that enters navigate
 * again. The should-start question, the start notice and the cancelled report come synchronously
 * from within navigate, while failures it finds itself are posted to the loop. Since a delegate
 * may stop, restart or destroy the view in a callback, m_alive and m_loadSerial are checked before
 * work goes on.
 */
#include "VarnholtWebView.h"

#include "SdkRunLoop.h"
#include "SharingUrlDispatcher.h"

#include <algorithm>
#include <cctype>
#include <deque>

namespace {

// One queue shared by all web views. navigate takes one error per navigation it lets through, so a
// redirect uses one up as well.
std::deque<VarnholtError>& InjectedErrors()
{
    static std::deque<VarnholtError> errors;
    return errors;
}

// Lowers byte by byte and keeps the length, so positions found in the result also fit the original
// text; TitleOf relies on this. The unsigned char parameter matters because tolower is undefined
// for negative values.
std::string LowerHtml(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The text of the first <title> element, without surrounding white space.
std::string TitleOf(const std::string& html)
{
    const std::string lower = LowerHtml(html);
    const size_t open = lower.find("<title");
    if (open == std::string::npos)
        return std::string();
    const size_t start = lower.find('>', open);
    const size_t end = start == std::string::npos ? std::string::npos : lower.find("</title", start);
    if (end == std::string::npos)
        return std::string();
    // Cut from the original to keep its case: "<TITLE> My Page </TITLE>" gives " My Page ",
    // trimmed below to "My Page".
    std::string title = html.substr(start + 1, end - start - 1);
    const size_t first = title.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    return title.substr(first, title.find_last_not_of(" \t\r\n") - first + 1);
}

// A Location value made absolute against the URL it came from.
std::string Resolve(const std::string& base, const std::string& location)
{
    if (!SharingUrlDispatcher::SchemeOf(location).empty())
        return location;
    const size_t schemeEnd = base.find("://");
    if (schemeEnd == std::string::npos)
        return location;
    if (location.compare(0, 2, "//") == 0)
        return base.substr(0, schemeEnd + 1) + location;
    const size_t pathStart = base.find('/', schemeEnd + 3);
    const std::string origin = pathStart == std::string::npos ? base : base.substr(0, pathStart);
    if (!location.empty() && location[0] == '/')
        return origin + location;
    std::string path = pathStart == std::string::npos ? "/" : base.substr(pathStart);
    path = path.substr(0, path.find_first_of("?#"));
    return origin + path.substr(0, path.rfind('/') + 1) + location;
}

} // namespace

VarnholtWebView::~VarnholtWebView()
{
    // Expires the weak pointers held by posted tasks, and the delegate is cleared before the
    // request goes, so nothing set off by its destruction reaches the delegate.
    m_alive.reset();
    m_delegate = nullptr;
    m_request.reset();
}

void VarnholtWebView::InjectLoadError(const VarnholtError& error)
{
    InjectedErrors().push_back(error);
}

void VarnholtWebView::ClearInjectedErrors()
{
    InjectedErrors().clear();
}

void VarnholtWebView::loadRequest(const std::string& url, double timeOut)
{
    m_timeOut = timeOut;
    m_redirects = 0;
    navigate(url, VarnholtWebViewNavigationTypeOther, false);
}

void VarnholtWebView::stopLoading()
{
    // The new number makes a posted failure or redirect of the stopped load drop itself.
    ++m_loadSerial;
    m_loading = false;
    if (m_request)
        m_request->cancel();
}

bool VarnholtWebView::navigate(const std::string& url, VarnholtWebViewNavigationType type, bool isRedirect)
{
    std::weak_ptr<int> alive = m_alive;
    ++m_navigations;
    // Asked before the running load is touched: refusing a new page leaves the current load going,
    // whereas refusing a redirect ends the load it belongs to.
    const bool allowed = !m_delegate || m_delegate->webViewShouldStartLoadWithRequest(*this, url, type);
    if (alive.expired())
        return false;
    if (!allowed) {
        if (isRedirect && m_loading)
            finishWithError(VarnholtError(kVarnholtWebKitErrorDomain, kVarnholtWebKitErrorFrameLoadInterrupted, {},
                                          "Frame load interrupted"));
        return false;
    }

    if (m_loading && !isRedirect) {
        stopLoading();
        if (m_delegate)
            m_delegate->webViewDidFailLoadWithError(
                *this, VarnholtError(kVarnholtURLErrorDomain, kVarnholtURLErrorCancelled, {}, "cancelled"));
        if (alive.expired())
            return false;
    }
    // With load 1 running, a new loadRequest takes the number to 2 in stopLoading and to 3 here,
    // so a failure posted for load 1 no longer matches.
    const unsigned serial = ++m_loadSerial;
    m_pendingURL = url;
    if (!isRedirect) {
        m_loading = true;
        if (m_delegate)
            m_delegate->webViewDidStartLoad(*this);
        // The start notice may have stopped this load or begun another; going on would then send a
        // request nobody waits for.
        if (alive.expired() || serial != m_loadSerial)
            return false;
    }

    std::optional<VarnholtError> failure;
    if (!InjectedErrors().empty()) {
        failure = InjectedErrors().front();
        InjectedErrors().pop_front();
    } else {
        const std::string scheme = SharingUrlDispatcher::SchemeOf(url);
        if (scheme != "http" && scheme != "https")
            failure = VarnholtError(kVarnholtWebKitErrorDomain, kVarnholtWebKitErrorFrameLoadInterrupted,
                                    {{"url", url}}, "Frame load interrupted");
    }
    if (failure) {
        // Failures arrive from the loop, as a network answer would.
        SdkRunLoop::Main().Post([this, alive, serial, error = *failure] {
            if (!alive.expired() && serial == m_loadSerial && m_loading)
                finishWithError(error);
        });
        return true;
    }
    m_response = VarnholtURLResponse();
    m_request = VarnholtRequest::getPageRequest(url, this, m_timeOut);
    m_request->connect();
    return true;
}

// The state is settled before the delegate hears of it, so it may start a new load from the
// callback. The call stays last because the delegate may also destroy the view.
void VarnholtWebView::finishWithError(const VarnholtError& error)
{
    ++m_loadSerial;
    m_loading = false;
    if (m_request)
        m_request->cancel();
    if (m_delegate)
        m_delegate->webViewDidFailLoadWithError(*this, error);
}

void VarnholtWebView::requestDidReceiveResponse(VarnholtRequest&, const VarnholtURLResponse& response)
{
    m_response = response;
}

void VarnholtWebView::requestDidLoadRawResponse(VarnholtRequest&, const std::string& data)
{
    // Relies on requestDidReceiveResponse having stored the status and headers of this same reply.
    auto location = m_response.headers.find("location");
    if (m_response.statusCode >= 300 && m_response.statusCode < 400 && location != m_response.headers.end()) {
        // Up to 32 redirects are followed; the 33rd fails the load. The count starts again only in
        // loadRequest.
        if (++m_redirects > kMaxRedirects) {
            finishWithError(VarnholtError(kVarnholtURLErrorDomain, kVarnholtURLErrorHTTPTooManyRedirects, {},
                                          "too many redirects"));
            return;
        }
        const std::string next = Resolve(m_pendingURL, location->second);
        // The request that delivered this reply may go away in navigate.
        SdkRunLoop::Main().Post([this, alive = std::weak_ptr<int>(m_alive), serial = m_loadSerial, next] {
            if (!alive.expired() && serial == m_loadSerial && m_loading)
                navigate(next, VarnholtWebViewNavigationTypeOther, true);
        });
        return;
    }
    // The page's URL, body and title change only here, so a failed load leaves those of the page
    // before. The status is not looked at again: an error page that arrives here counts as
    // finished.
    m_currentURL = m_pendingURL;
    m_body = data;
    m_title = TitleOf(data);
    m_loading = false;
    ++m_loadSerial;
    if (m_delegate)
        m_delegate->webViewDidFinishLoad(*this);
}

void VarnholtWebView::requestDidFailWithError(VarnholtRequest&, const VarnholtError& error)
{
    // A page is no API reply: errors its body would form as one are not
    // failures of the load, which has finished already.
    if (error.domain == kVarnholtErrDomain)
        return;
    finishWithError(error);
}

std::string VarnholtWebView::stringByEvaluatingJavaScriptFromString(const std::string& script)
{
    m_scripts.push_back(script);
    if (script == "document.title")
        return m_title;
    return std::string();
}
