#pragma once

#include <memory>
#include <string>
#include <vector>

#include "VarnholtWebNavigationController.h"
#include "VarnholtWebViewController.h"
#include "VarnholtWindow.h"

class VarnholtWebViewKit;

// All optional.
class VarnholtWebViewKitDelegate
{
public:
    virtual ~VarnholtWebViewKitDelegate() = default;
    // `error` is the last load error, null when none.
    virtual void webViewKitDidFinishedWithError(VarnholtWebViewKit&, const VarnholtError* /*error*/) {}
    virtual void webViewKitDidLoadWithContentError(VarnholtWebViewKit&, const VarnholtError&) {}
    virtual void webViewKitDidLoadWithNetworkError(VarnholtWebViewKit&, const VarnholtError&) {}
    virtual bool webViewKitShouldStartLoadWithRequest(VarnholtWebViewKit&, const std::string& /*url*/,
                                                      VarnholtWebViewNavigationType)
    {
        return true;
    }
    virtual bool webViewKitShouldAutorotateToInterfaceOrientation(VarnholtWebViewKit&, int /*orientation*/)
    {
        return true;
    }
};

// The SDK's web window: it slides in from the left over the app while the
// app's windows move one screen width to the right, and both move back when
// it closes. The kit owns its window and controllers and reduces the web
// view's events to its delegate's operations. At most one window at a time.
class VarnholtWebViewKit : protected VarnholtWebViewControllerDelegate
{
public:
    static constexpr double kMoveIntoFrameSeconds = 0.2;
    static constexpr double kMoveOutOfFrameSeconds = 0.3;
    static constexpr const char* kMoveIntoFrame = "moveIntoFrame";
    static constexpr const char* kMoveOutOfFrame = "moveOutOfFrame";
    static constexpr const char* kCloseButtonTitle = "关闭";

    VarnholtWebViewKit() = default;
    // initWithUrl:webTitle:delegate:
    VarnholtWebViewKit(const std::string& url, const std::string& title, VarnholtWebViewKitDelegate* delegate);
    ~VarnholtWebViewKit() override;
    VarnholtWebViewKit(const VarnholtWebViewKit&) = delete;
    VarnholtWebViewKit& operator=(const VarnholtWebViewKit&) = delete;

    bool open();
    bool openWithUrl(const std::string& url, const std::string& title, VarnholtWebViewKitDelegate* delegate);
    void loadURL(const std::string& url, const std::string& title, VarnholtWebViewKitDelegate* delegate);
    // A new controller without a window, for the caller to show; the kit
    // keeps it.
    VarnholtWebViewController* getViewControllerWithUrl(const std::string& url, const std::string& title,
                                                        VarnholtWebViewKitDelegate* delegate);

    void doClose();
    void doCloseWithNotAnimation();
    void onClickClose();

    void MoveOtherWindowOutOfFrame();
    void MoveOhterWindowIntoFrame(bool animated);
    void MoveWindowIntoFrame();
    void MoveWindowOutOfFrame(bool animated);
    void animationFinished(const std::string& animationId, bool finished);
    void closeWindow();

    VarnholtWindow* window() const { return m_window.get(); }
    VarnholtWebViewController* webViewController() const { return m_webViewController.get(); }
    VarnholtWebNavigationController* navigationController() const { return m_navigationController.get(); }
    bool isClosing() const { return m_isClosing; }
    const std::string& requestUrl() const { return m_requestUrl; }
    const std::string& webTitle() const { return m_webTitle; }
    VarnholtWebViewKitDelegate* delegate() const { return m_delegate; }
    void setDelegate(VarnholtWebViewKitDelegate* delegate) { m_delegate = delegate; }
    const std::vector<VarnholtWindow*>& windowsArray() const { return m_windowsArray; }

protected:
    void webViewControllerDidCloseWithLastError(VarnholtWebViewController&, const VarnholtError* lastError) override;
    void webViewControllerDidFailLoadWithError(VarnholtWebViewController&, const VarnholtError& error) override;
    bool webViewControllerShouldStartLoadWithRequest(VarnholtWebViewController&, const std::string& url,
                                                     VarnholtWebViewNavigationType type) override;
    bool webViewControllerShouldAutorotateToInterfaceOrientation(VarnholtWebViewController&, int orientation) override;

private:
    void close(bool animated);
    // Controllers may be in the middle of a callback when the window goes:
    // they are detached now and destroyed at the next loop pass.
    void retireControllers();

    std::unique_ptr<VarnholtWebViewController> m_webViewController;
    std::unique_ptr<VarnholtWebNavigationController> m_navigationController;
    bool m_isClosing = false;
    std::string m_requestUrl;
    std::string m_webTitle;
    VarnholtWebViewKitDelegate* m_delegate = nullptr;
    std::unique_ptr<VarnholtWindow> m_window;
    // Windows that stay where they are (the kit's own and those already off
    // the screen); not owned.
    std::vector<VarnholtWindow*> m_windowsArray;
    VarnholtWindow* m_keywindow = nullptr;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
