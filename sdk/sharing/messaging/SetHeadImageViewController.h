#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "APIResponse.h"
#include "SdkRunLoop.h"
#include "SetHeadImageDelegate.h"
#include "UINotifyView.h"
#include "VarnholtImage.h"
#include "VarnholtObject.h"
#include "VarnholtViewController.h"
#include "VarnholtWindow.h"

class SetHeadImageViewController;

// Screen controllers that VarnholtUiKit feeds; both optional (false: not
// taken).
class VarnholtUiViewControllerPro
{
public:
    virtual ~VarnholtUiViewControllerPro() = default;
    virtual bool setViewControllerData(const nlohmann::json&) { return false; }
    virtual bool setViewControllerResponse(const APIResponse&) { return false; }
};

// The white square frame over the picture: it strokes its own bounds in
// white, alpha 1, one point wide, and takes no touches.
struct DestRectView
{
    VarnholtRect frame;
    VarnholtRect strokeRect() const { return VarnholtRect{0, 0, frame.width, frame.height}; }
};

// The full-screen portrait screen on which the user moves and zooms a
// picture under a square of the screen's width and confirms the crop that
// becomes the new head picture. A headless model: the views are their
// frames and states, the scroll view its zoom and offset, timers and toasts
// run on the main loop and the shared clock. The view loads at the first
// call that needs it. Main thread only; the delegate may destroy the screen
// from `didCancelled`, after which the screen touches nothing of its own.
class SetHeadImageViewController : public VarnholtViewController, public VarnholtUiViewControllerPro
{
public:
    static constexpr int kMaxPixels = 2048 * 2048;
    static constexpr double kMaxSide = 2048;
    static constexpr double kDisplaySide = 320;
    static constexpr double kCropInset = 1;
    static constexpr double kCropSide = 318;
    static constexpr int kUploadSide = 640;
    static constexpr int kNickLimit = 24;
    static constexpr double kCropDelay = 0.01;
    static constexpr double kToastSeconds = 1.1;
    static constexpr double kToastHold = 1.0;
    static constexpr double kToastFade = 0.5;
    static constexpr double kToolbarHeight = 55;
    static constexpr double kSpinnerY = 240;
    static constexpr double kNickFontSize = 18;
    static constexpr const char* kDefaultFileName = "mivoPic";
    static constexpr const char* kRetryTitle = "重试";
    static constexpr const char* kSelectTitle = "选取";
    static constexpr const char* kCancelTitle = "取消";
    static constexpr const char* kTitle = "移动和缩放";
    static constexpr const char* kNetworkErrorText = "网络有问题，检查一下网络再重试:)";
    static constexpr const char* kServerErrorText = "设置出错了，请重新登录再尝试下呢:)";
    static constexpr const char* kSuccessText = "设置成功";
    // Usage report actions of the screen.
    static constexpr const char* kActionDragged = "10654";
    static constexpr const char* kActionSelected = "10655";
    static constexpr const char* kActionCancelled = "10656";
    static constexpr const char* kActionRetried = "10657";
    static constexpr const char* kActionSucceeded = "10658";
    static constexpr const char* kActionFailed = "10660";

    // A picture of the resource bundle "VarnholtOpenApi_IOS_Bundle.bundle"
    // ("mivoicon", "error", "success"; type "png"), or nothing.
    static std::optional<VarnholtImage> bundleImage(const std::string& name, const std::string& type);

    SetHeadImageViewController();
    ~SetHeadImageViewController() override;
    SetHeadImageViewController(const SetHeadImageViewController&) = delete;
    SetHeadImageViewController& operator=(const SetHeadImageViewController&) = delete;

    // Set by the window kit before the screen shows.
    std::string fileName;
    std::optional<std::string> nick;
    std::string appId;
    // The screen's delegate (the OAuth session); not owned.
    VarnholtObject* delegate = nullptr;

    void loadViewIfNeeded();
    void viewDidLoad();
    void viewWillDisappear();
    void viewDidUnload();

    virtual void setImage(const VarnholtImage& image);
    virtual void setNick(const std::string& text);
    bool setViewControllerData(const nlohmann::json& data) override;
    bool setViewControllerResponse(const APIResponse& response) override;
    void setUserHeadPicResponse(const APIResponse* response);

    void showNotify(const std::optional<VarnholtImage>& image, const std::string& text);
    void removeNotifyView();

    void cancelBtnClick();
    void selectBtnClick();
    void onTimer();
    void onTimerNotifyView();
    // The application became active again (observed from the view's load
    // until it unloads or the screen goes).
    void onClickApp();
    void scrollViewWillBeginDragging();
    void didReceiveMemoryWarning() { cancelBtnClick(); }
    bool shouldAutorotate() const { return false; }

    // Text helpers.
    static std::optional<std::string> stringByVarnholtOSDKTruncateWithDotAtLimit(int limit,
                                                                                const std::optional<std::string>& text);
    // Image helpers: the picture redrawn at a size (scale 1), the part of
    // the bitmap inside a rectangle (made integral and clipped to the
    // bitmap; empty when nothing is left), the shown size of a picture.
    static VarnholtImage imageWithImage(const VarnholtImage& image, int width, int height);
    static VarnholtImage getSubImage(const VarnholtImage& image, const VarnholtRect& rect);
    static std::pair<double, double> ajustDisplaySize(double width, double height);

    // The model's state.
    struct ScrollView
    {
        VarnholtRect frame;
        double zoomScale = 1;
        double minimumZoomScale = 1;
        double maximumZoomScale = 1;
        double contentOffsetX = 0;
        double contentOffsetY = 0;
        double contentWidth = 0;
        double contentHeight = 0;
        double insetTop = 0;
        double insetLeft = 0;
        double insetBottom = 0;
        double insetRight = 0;
        // Zoom stays within the minimum and maximum, as the platform's does.
        void setZoomScale(double zoom);
    };
    struct Button
    {
        std::string title;
        bool enabled = true;
    };
    struct Label
    {
        std::string text;
        VarnholtRect frame;
    };

    bool isViewLoaded() const { return m_viewLoaded; }
    VarnholtRect view() const { return m_view; }
    ScrollView& scrollView() { return m_scrollView; }
    const VarnholtImage& image() const { return m_image; }
    VarnholtRect headImageViewFrame() const { return m_headImageView; }
    VarnholtRect topBar() const { return m_topBar; }
    VarnholtRect bottomBar() const { return m_bottomBar; }
    const DestRectView& cropFrame() const { return m_cropFrame; }
    VarnholtRect toolbar() const { return m_toolbar; }
    const Button& cancelButton() const { return m_cancelButton; }
    const Button& selectButton() const { return m_selectButton; }
    const Label& titleLabel() const { return m_titleLabel; }
    const Label& nickLabel() const { return m_nickLabel; }
    VarnholtRect iconView() const { return m_iconView; }
    bool hasIcon() const { return m_icon.has_value(); }
    bool spinnerRunning() const { return m_spinner; }
    UINotifyView* toast() const { return m_toast.get(); }
    bool cancelledFlag() const { return m_cancelled; }
    bool uploadFlag() const { return m_upload; }
    int seq() const { return m_seq; }
    double enterTime() const { return m_enterTime; }
    double clickTime() const { return m_clickTime; }
    // The status bar the screen hides while it shows (tests set the state
    // found at load).
    static void setStatusBarHidden(bool hidden);
    static bool isStatusBarHidden();

private:
    void resetImage();
    void startSpinner();
    void stopSpinner() { m_spinner = false; }
    void scheduleTimer(double seconds, void (SetHeadImageViewController::*handler)());
    void cancelTimer();
    void stopObserving();
    setHeadImageDelegate* screenDelegate() const;
    // Crop of the square under the frame, at most kUploadSide each way.
    VarnholtImage cropUnderFrame() const;
    VarnholtImage cropFromMiddle() const;
    // Asks the delegate to upload; false when it does not answer.
    bool upload(const VarnholtImage& crop);

    bool m_viewLoaded = false;
    VarnholtRect m_view;
    ScrollView m_scrollView;
    VarnholtImage m_image;
    VarnholtRect m_headImageView;
    VarnholtRect m_topBar;
    VarnholtRect m_bottomBar;
    DestRectView m_cropFrame;
    VarnholtRect m_toolbar;
    Button m_cancelButton;
    Button m_selectButton;
    Label m_titleLabel;
    Label m_nickLabel;
    VarnholtRect m_iconView;
    std::optional<VarnholtImage> m_icon;
    bool m_spinner = false;
    std::unique_ptr<UINotifyView> m_toast;
    bool m_cancelled = false;
    bool m_upload = false;
    bool m_lastStatusBarHidden = false;
    int m_seq = -1;
    double m_enterTime = 0;
    double m_clickTime = 0;
    SdkRunLoop::TimerId m_timer = 0;
    unsigned m_activeObserver = 0;
    // Tells callbacks of the main loop whether the screen still exists.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
