#pragma once

#include <functional>
#include <string>

#include "VarnholtViewController.h"

class VarnholtWebViewController;

// The bar around the web view: its title is the web view controller's, its
// left button closes, and its background image may come from the app's
// information dictionary ("varnholtSDKResource" / "NavigationBar").
class VarnholtWebNavigationController : public VarnholtViewController
{
public:
    static constexpr const char* kDefaultBarImage = "VarnholtOpenApi_IOS_Bundle.bundle/varnholtSDKNavigationBar.png";
    static constexpr double kBarHeight = 44.0;

    enum class BarImageMode
    {
        None,
        // The bar's background image for the default metrics (5.0 and later).
        BackgroundImage,
        // An image view below the bar's other views (older systems).
        LowestSubview,
    };

    // The root is not owned.
    explicit VarnholtWebNavigationController(VarnholtWebViewController* root);

    // Sets the bar image, then shows the root.
    void viewDidLoad();
    void viewDidDisappear() override;

    VarnholtWebViewController* topViewController() const { return m_root; }
    std::string barTitle() const;

    void setLeftBarButton(const std::string& title, bool bordered, std::function<void()> action);
    const std::string& leftBarButtonTitle() const { return m_leftTitle; }
    bool leftBarButtonBordered() const { return m_leftBordered; }
    // The user taps the left bar button.
    void tapLeftBarButton();

    BarImageMode barImageMode() const { return m_barImageMode; }
    const std::string& barImagePath() const { return m_barImagePath; }
    // The stretchable image's caps, in whole points.
    int barImageLeftCap() const { return m_leftCap; }
    int barImageTopCap() const { return m_topCap; }

    bool shouldAutorotate() const { return true; }

private:
    void loadBarImage();

    VarnholtWebViewController* m_root;
    std::string m_leftTitle;
    bool m_leftBordered = false;
    std::function<void()> m_leftAction;
    BarImageMode m_barImageMode = BarImageMode::None;
    std::string m_barImagePath;
    int m_leftCap = 0;
    int m_topCap = 0;
};
