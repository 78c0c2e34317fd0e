/*
 * Shows one web page at a time in a window that the kit builds just off the left edge and slides
 * in. Opening saves the app's key window, creates the controllers, moves the app's windows aside
 * and starts the page last. A close returns those windows and ends in closeWindow, which restores
 * the key window and lets the controller report. Delegates may destroy the kit from a callback, so
 * code that goes on afterwards first tests a weak reference to m_alive or uses only locals.
 */
#include "VarnholtWebViewKit.h"

#include "SdkRunLoop.h"
#include "VarnholtApiTool.h"
#include "VarnholtApplication.h"

#include <algorithm>

VarnholtWebViewKit::VarnholtWebViewKit(const std::string& url, const std::string& title,
                                       VarnholtWebViewKitDelegate* delegate)
    : m_requestUrl(url), m_webTitle(title), m_delegate(delegate)
{}

VarnholtWebViewKit::~VarnholtWebViewKit()
{
    // Expires the weak references first, so that a close reported from closeWindow below does not
    // call doClose on a kit being destroyed.
    m_alive.reset();
    m_requestUrl.clear();
    m_webTitle.clear();
    m_delegate = nullptr;
    closeWindow();
    // A controller from getViewControllerWithUrl has no window, and closeWindow returns early
    // without one, so it is let go here.
    retireControllers();
    m_windowsArray.clear();
}

bool VarnholtWebViewKit::open()
{
    // The windows pushed aside for a window still up come back first: pushed
    // again from off the screen they would count as off the screen for good.
    if (m_window)
        MoveOhterWindowIntoFrame(false);
    closeWindow();
    // The order matters on both sides: closeWindow has just made the app's window key again, and
    // MoveWindowIntoFrame makes the new window key. Read at another point, this could be one of
    // the kit's own windows.
    m_keywindow = VarnholtApplication::keyWindow();
    MoveWindowIntoFrame();

    retireControllers();
    m_webViewController = std::make_unique<VarnholtWebViewController>(
        m_requestUrl, m_webTitle, static_cast<VarnholtWebViewControllerDelegate*>(this));
    m_navigationController = std::make_unique<VarnholtWebNavigationController>(m_webViewController.get());
    m_navigationController->setLeftBarButton(kCloseButtonTitle, true, [this] { onClickClose(); });
    m_window->setRootViewController(m_navigationController.get());

    // The new window's model frame is already the full screen, so its entry in the list, not its
    // position, keeps it out of the shift that follows.
    m_windowsArray.push_back(m_window.get());
    MoveOtherWindowOutOfFrame();
    // Comes last so that callbacks from the page load find the window and both controllers in
    // place.
    m_navigationController->viewDidLoad();
    return true;
}

bool VarnholtWebViewKit::openWithUrl(const std::string& url, const std::string& title,
                                     VarnholtWebViewKitDelegate* delegate)
{
    m_requestUrl = url;
    m_webTitle = title;
    m_delegate = delegate;
    return open();
}

void VarnholtWebViewKit::loadURL(const std::string& url, const std::string& title, VarnholtWebViewKitDelegate* delegate)
{
    m_requestUrl = url;
    m_webTitle = title;
    m_delegate = delegate;
    // There is no controller before the first open and after a finished close; an existing one is
    // reused and only loads the new page.
    if (!m_webViewController) {
        open();
        return;
    }
    m_webViewController->setWebTitle(title);
    m_webViewController->setDelegate(static_cast<VarnholtWebViewControllerDelegate*>(this));
    m_webViewController->setRequestURLStr(url);
    m_webViewController->loadURL();
}

// The pointer is good only while the kit keeps this controller: a later open or another call here
// replaces it, and the old one is destroyed at the next loop pass.
VarnholtWebViewController* VarnholtWebViewKit::getViewControllerWithUrl(const std::string& url,
                                                                        const std::string& title,
                                                                        VarnholtWebViewKitDelegate* delegate)
{
    m_requestUrl = url;
    m_webTitle = title;
    m_delegate = delegate;
    retireControllers();
    m_webViewController =
        std::make_unique<VarnholtWebViewController>(url, title, static_cast<VarnholtWebViewControllerDelegate*>(this));
    return m_webViewController.get();
}

void VarnholtWebViewKit::doClose()
{
    close(true);
}

// The window is destroyed before this returns, while doClose leaves it up for the 0.3 second
// slide.
void VarnholtWebViewKit::doCloseWithNotAnimation()
{
    close(false);
}

void VarnholtWebViewKit::close(bool animated)
{
    // A second request during the slide is ignored. onClickClose relies on this, since the
    // controller's report may already have started the close.
    if (!m_window || m_isClosing)
        return;
    m_isClosing = true;
    // The other windows go first: without animation the next call runs closeWindow at once, which
    // empties the m_windowsArray needed here.
    MoveOhterWindowIntoFrame(animated);
    MoveWindowOutOfFrame(animated);
}

void VarnholtWebViewKit::onClickClose()
{
    std::weak_ptr<int> alive = m_alive;
    if (m_webViewController)
        m_webViewController->doClose();
    // The controller reports only once, so this call closes the window when its report was already
    // spent; the test covers a delegate that destroyed the kit.
    if (!alive.expired())
        doClose();
}

void VarnholtWebViewKit::MoveOtherWindowOutOfFrame()
{
    const VarnholtRect screen = VarnholtApplication::screenBounds();
    for (VarnholtWindow* window : VarnholtApiTool::ordinaryWindows()) {
        if (std::find(m_windowsArray.begin(), m_windowsArray.end(), window) != m_windowsArray.end())
            continue;
        // A window the app had already placed off the screen is listed as staying, so that it is
        // not shifted along with the visible ones.
        if (!VarnholtApiTool::isWindowOnScreen(*window, screen))
            m_windowsArray.push_back(window);
    }
    VarnholtApiTool::MoveAllWindowOutOfScreen(m_windowsArray, true);
}

void VarnholtWebViewKit::MoveOhterWindowIntoFrame(bool animated)
{
    VarnholtApiTool::MoveAllWindowIntoScreen(m_windowsArray, animated);
    m_windowsArray.clear();
}

void VarnholtWebViewKit::MoveWindowIntoFrame()
{
    const VarnholtRect screen = VarnholtApplication::screenBounds();
    // On a screen 320 points wide at x 0, the window starts at x -320 and slides to 0.
    m_window = std::make_unique<VarnholtWindow>(
        VarnholtRect{screen.x - screen.width, screen.y, screen.width, screen.height}, "<UIWindow: VarnholtWebViewKit>");
    m_window->setWindowLevel(0);
    m_window->makeKeyAndVisible();
    m_window->animateFrame(screen, kMoveIntoFrameSeconds, kMoveIntoFrame, nullptr);
}

void VarnholtWebViewKit::MoveWindowOutOfFrame(bool animated)
{
    if (!m_window)
        return;
    const VarnholtRect screen = VarnholtApplication::screenBounds();
    const VarnholtRect out{screen.x - screen.width, screen.y, screen.width, screen.height};
    if (!animated) {
        m_window->setFrame(out);
        closeWindow();
        return;
    }
    std::weak_ptr<int> alive = m_alive;
    // m_isClosing stays set until this callback reaches closeWindow, which clears it.
    m_window->animateFrame(out, kMoveOutOfFrameSeconds, kMoveOutOfFrame, [this, alive](bool finished) {
        if (!alive.expired())
            animationFinished(kMoveOutOfFrame, finished);
    });
}

void VarnholtWebViewKit::animationFinished(const std::string& animationId, bool finished)
{
    if (animationId == kMoveOutOfFrame && finished)
        closeWindow();
}

void VarnholtWebViewKit::closeWindow()
{
    if (!m_window)
        return;
    // The saved window is not owned and may have been destroyed since open. Windows leave the
    // application's list in their destructor, so being listed shows that the pointer can still be
    // used.
    if (m_keywindow && std::find(VarnholtApplication::windows().begin(), VarnholtApplication::windows().end(),
                                 m_keywindow) != VarnholtApplication::windows().end())
        m_keywindow->makeKeyWindow();
    m_keywindow = nullptr;
    m_window->setRootViewController(nullptr);
    m_window.reset();
    m_windowsArray.clear();
    // Window state is reset before the report below, so its receiver sees a closed kit: no window
    // and no close in progress.
    m_isClosing = false;
    // The controller leaves the screen with its window and reports its close
    // (once) from there; the report may reopen or destroy this kit.
    VarnholtWebNavigationController* leaving = m_navigationController.get();
    std::shared_ptr<VarnholtWebNavigationController> keep = std::move(m_navigationController);
    std::shared_ptr<VarnholtWebViewController> keepController = std::move(m_webViewController);
    if (leaving)
        leaving->viewDidDisappear();
    if (keepController) {
        // The delegate stays set until the report is out and is cleared before stopLoad, so that a
        // cancelled load is not passed on. Only locals are used from here, as the kit may be gone.
        keepController->setDelegate(nullptr);
        keepController->stopLoad();
    }
    SdkRunLoop::Main().Post([keep, keepController] {});
}

void VarnholtWebViewKit::retireControllers()
{
    if (!m_webViewController && !m_navigationController)
        return;
    if (m_webViewController) {
        // Unlike closeWindow, this detaches the controller without letting it report a close.
        m_webViewController->setDelegate(nullptr);
        m_webViewController->stopLoad();
    }
    std::shared_ptr<VarnholtWebViewController> controller = std::move(m_webViewController);
    std::shared_ptr<VarnholtWebNavigationController> navigation = std::move(m_navigationController);
    SdkRunLoop::Main().Post([controller, navigation] {});
}

void VarnholtWebViewKit::webViewControllerDidCloseWithLastError(VarnholtWebViewController&,
                                                                const VarnholtError* lastError)
{
    std::weak_ptr<int> alive = m_alive;
    if (m_delegate)
        m_delegate->webViewKitDidFinishedWithError(*this, lastError);
    if (!alive.expired())
        doClose();
}

void VarnholtWebViewKit::webViewControllerDidFailLoadWithError(VarnholtWebViewController&, const VarnholtError& error)
{
    if (!m_delegate)
        return;
    // Domain and code must both match. A cancelled load counts as a content error, and an
    // interrupted frame load, which WebKit reports when a policy decision stops a load, is
    // dropped. The rest, such as a timeout, are network errors.
    if (error.domain == kVarnholtURLErrorDomain && error.code == kVarnholtURLErrorCancelled)
        m_delegate->webViewKitDidLoadWithContentError(*this, error);
    else if (error.domain == kVarnholtWebKitErrorDomain && error.code == kVarnholtWebKitErrorFrameLoadInterrupted)
        return;
    else
        m_delegate->webViewKitDidLoadWithNetworkError(*this, error);
}

bool VarnholtWebViewKit::webViewControllerShouldStartLoadWithRequest(VarnholtWebViewController&, const std::string& url,
                                                                     VarnholtWebViewNavigationType type)
{
    // Without a delegate the load is allowed; the rotation method below has the same default.
    return !m_delegate || m_delegate->webViewKitShouldStartLoadWithRequest(*this, url, type);
}

bool VarnholtWebViewKit::webViewControllerShouldAutorotateToInterfaceOrientation(VarnholtWebViewController&,
                                                                                 int orientation)
{
    return !m_delegate || m_delegate->webViewKitShouldAutorotateToInterfaceOrientation(*this, orientation);
}
