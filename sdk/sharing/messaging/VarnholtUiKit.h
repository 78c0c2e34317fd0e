#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SdkRunLoop.h"
#include "SetHeadImageViewController.h"
#include "VarnholtWebViewKit.h"
#include "VarnholtWindow.h"

class VarnholtLoginViewKit;

// The OAuth session's front for screens: the head-image screen in a window
// of its own (or its controller handed out) and web windows through a
// VarnholtWebViewKit. Its head-image window covers the screen at once; the
// app's windows move aside without animation. Main thread only.
class VarnholtUiKit
{
public:
    static constexpr const char* kDefaultFileName = "mivoPic";
    static constexpr double kWindowFeedDelay = 0.01;
    static constexpr double kControllerFeedDelay = 0.1;

    using HeadImageControllerMaker = std::function<std::unique_ptr<SetHeadImageViewController>()>;
    // Builds the head-image controllers instead of the kit (tests install
    // recording screens); null puts back the kit's own SetHeadImageViewController.
    static void setHeadImageControllerMaker(HeadImageControllerMaker maker);

    explicit VarnholtUiKit(const std::string& appId);
    ~VarnholtUiKit();
    VarnholtUiKit(const VarnholtUiKit&) = delete;
    VarnholtUiKit& operator=(const VarnholtUiKit&) = delete;

    // False without an image or while a window is up.
    bool popSetHeadImageViewWnd(VarnholtObject* delegate, const std::optional<VarnholtImage>& image,
                                const std::string& fileName, const std::optional<std::string>& userNick);
    // The controller stays the kit's; null without an image.
    SetHeadImageViewController* getHeadImageViewController(VarnholtObject* delegate,
                                                           const std::optional<VarnholtImage>& image,
                                                           const std::string& fileName,
                                                           const std::optional<std::string>& userNick);
    bool popWebViewWnd(const std::string& url, const std::string& title, VarnholtWebViewKitDelegate* delegate);
    VarnholtWebViewController* getWebViewController(const std::string& url, const std::string& title,
                                                    VarnholtWebViewKitDelegate* delegate);

    bool setViewControllerData(const std::optional<nlohmann::json>& data);
    bool setViewControllerResponse(const APIResponse* response);

    void doClose();
    void closeWindow();

    VarnholtWindow* window() const { return m_window.get(); }
    SetHeadImageViewController* windowController() const { return m_windowController.get(); }
    SetHeadImageViewController* headImageViewController() const { return m_headImageViewController.get(); }
    VarnholtWebViewKit* webViewKit() const { return m_webViewKit.get(); }
    const std::string& appId() const { return m_appId; }

private:
    std::unique_ptr<SetHeadImageViewController> makeController(VarnholtObject* delegate, const std::string& fileName,
                                                               const std::optional<std::string>& userNick) const;
    void scheduleFeed(double delay, const VarnholtImage& image, const std::optional<std::string>& nick);
    void cancelFeed();
    // The window's root when it is the head-image controller, else the
    // handed-out one.
    SetHeadImageViewController* feedTarget() const;

    std::unique_ptr<VarnholtWindow> m_window;
    VarnholtWindow* m_keywindow = nullptr;
    SdkRunLoop::TimerId m_timer = 0;
    std::vector<VarnholtWindow*> m_windowsArray;
    std::unique_ptr<SetHeadImageViewController> m_windowController;
    std::unique_ptr<SetHeadImageViewController> m_headImageViewController;
    std::unique_ptr<VarnholtWebViewKit> m_webViewKit;
    std::string m_appId;
};
