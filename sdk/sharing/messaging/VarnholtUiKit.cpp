/*
 * Puts up the head-image screen, either in a window of the kit's own or as a controller handed to
 * the caller, and keeps one web view kit for web pages. Both head-image ways build the controller
 * through makeController and give it the image later, by one shared timer whose callback asks
 * feedTarget which controller is current. Data and responses go by the same choice: the window's
 * controller first, else the handed-out one. doClose is the full way down: it moves the app's
 * windows back while m_windowsArray is still filled, then lets closeWindow empty it.
 */
#include "VarnholtUiKit.h"

#include "VarnholtApiTool.h"
#include "VarnholtApplication.h"
#include "VarnholtDataReport.h"

#include <algorithm>

namespace {

// Built on first use, so a maker may be installed at any point of start-up. While it is empty,
// makeController builds a plain SetHeadImageViewController.
VarnholtUiKit::HeadImageControllerMaker& Maker()
{
    static VarnholtUiKit::HeadImageControllerMaker maker;
    return maker;
}

// Compares the pointer's value and never looks through it, so it may be asked about a window
// destroyed since the pointer was stored. Null counts as not alive.
bool IsAlive(VarnholtWindow* window)
{
    const auto& windows = VarnholtApplication::windows();
    return window && std::find(windows.begin(), windows.end(), window) != windows.end();
}

} // namespace

void VarnholtUiKit::setHeadImageControllerMaker(HeadImageControllerMaker maker)
{
    Maker() = std::move(maker);
}

VarnholtUiKit::VarnholtUiKit(const std::string& appId) : m_appId(appId) {}

VarnholtUiKit::~VarnholtUiKit()
{
    closeWindow();
    // closeWindow returns at once when no window is up, yet a feed for a handed-out controller may
    // still be waiting, and its callback holds `this`.
    cancelFeed();
}

// Null when the installed maker returns null; both callers then give up. An absent nick leaves the
// controller's own value, while a present but empty one is stored as empty.
std::unique_ptr<SetHeadImageViewController> VarnholtUiKit::makeController(
    VarnholtObject* delegate, const std::string& fileName, const std::optional<std::string>& userNick) const
{
    std::unique_ptr<SetHeadImageViewController> controller =
        Maker() ? Maker()() : std::make_unique<SetHeadImageViewController>();
    if (!controller)
        return nullptr;
    controller->fileName = fileName.empty() ? kDefaultFileName : fileName;
    if (userNick)
        controller->nick = *userNick;
    controller->delegate = delegate;
    controller->appId = m_appId;
    return controller;
}

bool VarnholtUiKit::popSetHeadImageViewWnd(VarnholtObject* delegate, const std::optional<VarnholtImage>& image,
                                           const std::string& fileName, const std::optional<std::string>& userNick)
{
    if (!image || m_window)
        return false;
    // Built before any window is touched, so a null controller leaves the app's windows and the
    // kit's state as they were.
    std::unique_ptr<SetHeadImageViewController> controller = makeController(delegate, fileName, userNick);
    if (!controller)
        return false;
    // Must be read before makeKeyAndVisible below; closeWindow hands the key status back to this
    // window.
    m_keywindow = VarnholtApplication::keyWindow();
    const VarnholtRect screen = VarnholtApplication::screenBounds();
    // Notes the windows that lie off screen already. This has to happen before the move, after
    // which they could not be told from those moved aside.
    for (VarnholtWindow* window : VarnholtApiTool::ordinaryWindows())
        if (!VarnholtApiTool::isWindowOnScreen(*window, screen))
            m_windowsArray.push_back(window);
    VarnholtApiTool::MoveAllWindowOutOfScreen(m_windowsArray, false);

    m_window = std::make_unique<VarnholtWindow>(screen, "<UIWindow: VarnholtUiKit>");
    m_window->setWindowLevel(0);
    m_window->makeKeyAndVisible();
    m_windowController = std::move(controller);
    m_window->setRootViewController(m_windowController.get());
    m_windowController->loadViewIfNeeded();
    m_windowsArray.push_back(m_window.get());

    VarnholtDataReport::reportBonuliData(VarnholtDataReport::kActionHeadImageOpened, m_appId, std::nullopt);
    scheduleFeed(kWindowFeedDelay, *image, userNick);
    return true;
}

SetHeadImageViewController* VarnholtUiKit::getHeadImageViewController(VarnholtObject* delegate,
                                                                      const std::optional<VarnholtImage>& image,
                                                                      const std::string& fileName,
                                                                      const std::optional<std::string>& userNick)
{
    if (!image)
        return nullptr;
    // Replaces, and so destroys, a controller handed out earlier, even when the new one comes back
    // null. Callers must not use the older pointer after this.
    m_headImageViewController = makeController(delegate, fileName, userNick);
    if (!m_headImageViewController)
        return nullptr;
    VarnholtDataReport::reportBonuliData(VarnholtDataReport::kActionHeadImageOpened, m_appId, std::nullopt);
    scheduleFeed(kControllerFeedDelay, *image, userNick);
    return m_headImageViewController.get();
}

void VarnholtUiKit::scheduleFeed(double delay, const VarnholtImage& image, const std::optional<std::string>& nick)
{
    cancelFeed();
    // The callback keeps its own copies of the image and nick. The target is looked up when the
    // timer fires, not captured, so a controller closed in the meantime is simply not fed.
    m_timer = SdkRunLoop::Main().AddTimer(delay, false, [this, image, nick] {
        // The timer has fired and does not repeat; with the id cleared first, a cancelFeed reached
        // from setNick or setImage has nothing to cancel.
        m_timer = 0;
        SetHeadImageViewController* target = feedTarget();
        if (!target)
            return;
        if (nick)
            target->setNick(*nick);
        target->setImage(image);
    });
}

void VarnholtUiKit::cancelFeed()
{
    if (m_timer)
        SdkRunLoop::Main().CancelTimer(m_timer);
    m_timer = 0;
}

SetHeadImageViewController* VarnholtUiKit::feedTarget() const
{
    if (m_window && m_window->rootViewController() == m_windowController.get() && m_windowController)
        return m_windowController.get();
    return m_headImageViewController.get();
}

bool VarnholtUiKit::popWebViewWnd(const std::string& url, const std::string& title,
                                  VarnholtWebViewKitDelegate* delegate)
{
    if (m_webViewKit) {
        m_webViewKit->openWithUrl(url, title, delegate);
    } else {
        m_webViewKit = std::make_unique<VarnholtWebViewKit>(url, title, delegate);
        m_webViewKit->open();
    }
    return true;
}

VarnholtWebViewController* VarnholtUiKit::getWebViewController(const std::string& url, const std::string& title,
                                                               VarnholtWebViewKitDelegate* delegate)
{
    // The old kit is closed and destroyed before the new one is made, so the two never exist side
    // by side.
    if (m_webViewKit) {
        m_webViewKit->doCloseWithNotAnimation();
        m_webViewKit.reset();
    }
    m_webViewKit = std::make_unique<VarnholtWebViewKit>();
    return m_webViewKit->getViewControllerWithUrl(url, title, delegate);
}

// False without data or without a controller to take it, else the controller's own answer. Nothing
// is queued, so data passed right after opening can arrive before the delayed image.
bool VarnholtUiKit::setViewControllerData(const std::optional<nlohmann::json>& data)
{
    if (!data)
        return false;
    if (m_window && m_windowController && m_window->rootViewController() == m_windowController.get())
        return m_windowController->setViewControllerData(*data);
    if (m_headImageViewController)
        return m_headImageViewController->setViewControllerData(*data);
    return false;
}

bool VarnholtUiKit::setViewControllerResponse(const APIResponse* response)
{
    if (!response)
        return false;
    if (m_window && m_windowController && m_window->rootViewController() == m_windowController.get())
        return m_windowController->setViewControllerResponse(*response);
    if (m_headImageViewController)
        return m_headImageViewController->setViewControllerResponse(*response);
    return false;
}

void VarnholtUiKit::doClose()
{
    if (m_window) {
        VarnholtApiTool::MoveAllWindowIntoScreen(m_windowsArray, false);
        closeWindow();
    }
    // Done whether or not a window was up. A feed still waiting for this controller then finds no
    // target and does nothing.
    m_headImageViewController.reset();
}

void VarnholtUiKit::closeWindow()
{
    if (!m_window)
        return;
    if (m_windowController && m_window->rootViewController() == m_windowController.get()) {
        // A nick that is set but empty is reported as no nick.
        const bool hasNick = m_windowController->nick && !m_windowController->nick->empty();
        VarnholtDataReport::reportBonuliData(hasNick ? VarnholtDataReport::kActionHeadImageClosedWithNick
                                                     : VarnholtDataReport::kActionHeadImageClosedWithoutNick,
                                             m_appId, std::nullopt);
    }
    if (m_windowController && m_windowController->isViewLoaded())
        m_windowController->viewWillDisappear();
    m_window->setRootViewController(nullptr);
    m_window->setHidden(true);
    // m_keywindow is a bare pointer, and its window may have been closed while this one was up.
    if (IsAlive(m_keywindow))
        m_keywindow->makeKeyWindow();
    m_window.reset();
    m_windowController.reset();
    m_keywindow = nullptr;
    cancelFeed();
    m_windowsArray.clear();
}
