/*
 * Exercises the kit that opens a web page in a window, slides the app's windows aside and tells a
 * delegate about loads and closing. Animations and delayed closing run on a manual clock stepped
 * by the tests, while page loads go to a local server and finish as the main loop is pumped. The
 * delegate is a recorder whose lists are compared afterwards. Windows, screen size, info file,
 * system version and injected load errors are process-wide, so the fixture or the test resets
 * them.
 */
#include "FakeVarnholtServer.h"
#include "MessagingPump.h"
#include "SdkClock.h"
#include "SharingAppInfo.h"
#include "SharingDevice.h"
#include "TempDir.h"
#include "VarnholtApplication.h"
#include "VarnholtWebViewKit.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Size given to the screen in SetUp. A window pushed aside moves by one kW, so the expected
// positions are written in terms of it.
constexpr double kW = 320;
constexpr double kH = 480;

class KitRecorder : public VarnholtWebViewKitDelegate
{
public:
    void webViewKitDidFinishedWithError(VarnholtWebViewKit&, const VarnholtError* error) override
    {
        // A close without an error is stored as an empty entry, so the number of entries still
        // equals the number of closes.
        finished.push_back(error ? std::optional<VarnholtError>(*error) : std::nullopt);
    }
    void webViewKitDidLoadWithContentError(VarnholtWebViewKit&, const VarnholtError& error) override
    {
        contentErrors.push_back(error);
    }
    void webViewKitDidLoadWithNetworkError(VarnholtWebViewKit&, const VarnholtError& error) override
    {
        networkErrors.push_back(error);
    }
    bool webViewKitShouldStartLoadWithRequest(VarnholtWebViewKit&, const std::string& url,
                                              VarnholtWebViewNavigationType) override
    {
        // Noted before the decision, so refused addresses appear in the list too.
        asked.push_back(url);
        // An empty search text is found at position 0 in any string, so without the second
        // condition an unset refusal would block every load.
        return url.find(refuse) == std::string::npos || refuse.empty();
    }

    std::vector<std::optional<VarnholtError>> finished;
    std::vector<VarnholtError> contentErrors;
    std::vector<VarnholtError> networkErrors;
    std::vector<std::string> asked;
    std::string refuse;
};

class VarnholtWebViewKitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SdkRunLoop::ResetMain();
        SdkClock::SetShared(clock);
        VarnholtApplication::Reset();
        VarnholtApplication::setScreenBounds({0, 0, kW, kH});
        VarnholtWebView::ClearInjectedErrors();
        appWindow = std::make_unique<VarnholtWindow>(VarnholtRect{0, 0, kW, kH}, "<UIWindow: app>");
        appWindow->makeKeyAndVisible();
        ASSERT_TRUE(server.IsListening());
        server.Route("/page", FakeVarnholtReply::Html("<html><head><title> Page one </title></head></html>"));
    }
    void TearDown() override
    {
        kit.reset();
        appWindow.reset();
        SdkRunLoop::ResetMain();
        SdkClock::SetShared(nullptr);
        VarnholtWebView::ClearInjectedErrors();
    }

    // Clock steps carry a microsecond more, so a due time that rounding puts
    // a hair late still falls inside the step.
    void Advance(double seconds)
    {
        seconds += 1e-6;
        clock->Advance(seconds);
        SdkRunLoop::Main().RunDue();
    }

    std::shared_ptr<SdkManualClock> clock = std::make_shared<SdkManualClock>(1000.0);
    FakeVarnholtServer server;
    std::unique_ptr<VarnholtWindow> appWindow;
    // Declared before the kit and so destroyed after it, as the kit is given this object's
    // address.
    KitRecorder recorder;
    std::unique_ptr<VarnholtWebViewKit> kit = std::make_unique<VarnholtWebViewKit>();
};

} // namespace

TEST_F(VarnholtWebViewKitTest, WebWindowSlidesInAsTheAppWindowMovesRight)
{
    ASSERT_TRUE(kit->openWithUrl(server.Url("/page"), "Title", &recorder));
    VarnholtWindow* web = kit->window();
    ASSERT_NE(nullptr, web);
    EXPECT_TRUE(web->isKeyWindow());
    EXPECT_EQ(0, web->windowLevel());
    EXPECT_EQ("moveIntoFrame", web->animationName());
    EXPECT_DOUBLE_EQ(0.2, web->animationDuration());
    EXPECT_DOUBLE_EQ(0.3, appWindow->animationDuration());
    EXPECT_EQ((VarnholtRect{0, 0, kW, kH}), web->frame());
    // frame() already holds the end position when the animation starts; presentationFrame() gives
    // the place on the way there.
    EXPECT_EQ((VarnholtRect{kW, 0, kW, kH}), appWindow->frame());

    EXPECT_DOUBLE_EQ(-kW, web->presentationFrame().x);
    EXPECT_DOUBLE_EQ(0, appWindow->presentationFrame().x);
    // Movement is linear. After 0.1 s the web window has done half of its 0.2 s and stands at
    // -160, while the app's window has done a third of its 0.3 s and stands near 106.7. The
    // tolerance covers the extra microsecond in Advance, which moves the web window by about
    // 0.0016.
    Advance(0.1);
    EXPECT_NEAR(-kW / 2, web->presentationFrame().x, 1e-2);
    EXPECT_NEAR(kW / 3, appWindow->presentationFrame().x, 1e-2);
    Advance(0.1);
    EXPECT_FALSE(web->isAnimating());
    EXPECT_TRUE(appWindow->isAnimating());
    Advance(0.1);
    EXPECT_FALSE(appWindow->isAnimating());
    EXPECT_DOUBLE_EQ(kW, appWindow->presentationFrame().x);

    // The second call arrives while the first is still closing and must neither restart the
    // animation nor report again.
    kit->doClose();
    kit->doClose();
    EXPECT_TRUE(kit->isClosing());
    EXPECT_EQ("moveOutOfFrame", web->animationName());
    EXPECT_DOUBLE_EQ(0.3, web->animationDuration());
    EXPECT_EQ(-kW, web->frame().x);
    EXPECT_EQ(0, appWindow->frame().x);
    // Closing takes 0.3 s for both windows, so at 0.15 s they are halfway, at -160 and 160. The
    // web window itself lives on until the end of the animation.
    Advance(0.15);
    EXPECT_NEAR(-kW / 2, web->presentationFrame().x, 1e-2);
    EXPECT_NEAR(kW / 2, appWindow->presentationFrame().x, 1e-2);
    Advance(0.15);
    EXPECT_EQ(nullptr, kit->window());
    EXPECT_FALSE(kit->isClosing());
    EXPECT_TRUE(appWindow->isKeyWindow());
    EXPECT_EQ(1u, VarnholtApplication::windows().size());
    EXPECT_EQ(1u, recorder.finished.size()) << "the controller reports its close once";
}

TEST_F(VarnholtWebViewKitTest, WindowsOffTheScreenOrExceptedStayWhereTheyAre)
{
    // Constructing a window is enough to make the application know it. An x equal to the width or
    // a y equal to the height counts as off the screen, so the first two stay put. The third fills
    // the screen but is excepted by its description. The last spans -100 to 0 and touches the left
    // edge, so it moves by 320 to 220.
    VarnholtWindow offRight(VarnholtRect{kW, 0, 100, 100});
    VarnholtWindow offBelow(VarnholtRect{0, kH, 100, 100});
    VarnholtWindow textEffects(VarnholtRect{0, 0, kW, kH}, "<UITextEffectsWindow: 0x1>");
    VarnholtWindow leftEdgeIn(VarnholtRect{-100, 0, 100, 100});
    kit->openWithUrl(server.Url("/page"), "", &recorder);
    EXPECT_EQ(kW, offRight.frame().x);
    EXPECT_EQ(0, offBelow.frame().x);
    EXPECT_EQ(0, textEffects.frame().x);
    EXPECT_EQ(kW - 100, leftEdgeIn.frame().x) << "a corner on the left edge is on the screen";
    // Closing without animation puts the moved windows back within the call, so no clock step is
    // needed before the checks.
    kit->doCloseWithNotAnimation();
    EXPECT_EQ(nullptr, kit->window());
    EXPECT_EQ(kW, offRight.frame().x);
    EXPECT_EQ(0, offBelow.frame().x);
    EXPECT_EQ(-100, leftEdgeIn.frame().x);
    EXPECT_EQ(0, appWindow->frame().x);
    EXPECT_FALSE(appWindow->isAnimating());
}

TEST_F(VarnholtWebViewKitTest, LoadErrorsAreSortedForTheDelegate)
{
    struct Case
    {
        VarnholtError error;
        size_t content;
        size_t network;
    };
    // Lost connection (-1009) and timeout (-1001) count as network errors and a cancelled load
    // (-999) as a content error. WebKit's 102, a load stopped by a policy decision, is reported to
    // neither callback.
    const Case cases[] = {
        {VarnholtError(kVarnholtURLErrorDomain, -1009), 0, 1},
        {VarnholtError(kVarnholtURLErrorDomain, -999), 1, 0},
        {VarnholtError(kVarnholtWebKitErrorDomain, 102), 0, 0},
        {VarnholtError(kVarnholtURLErrorDomain, -1001), 0, 1},
    };
    for (const Case& c : cases) {
        // Assigned in place, because the kit is given the address of this same object.
        recorder = KitRecorder();
        // Opening the window starts the load, so the error has to be injected beforehand.
        VarnholtWebView::InjectLoadError(c.error);
        kit->openWithUrl(server.Url("/page"), "", &recorder);
        ASSERT_TRUE(PumpMainUntil([&] { return !kit->webViewController()->webview()->isLoading(); }));
        EXPECT_EQ(c.content, recorder.contentErrors.size()) << c.error.code;
        EXPECT_EQ(c.network, recorder.networkErrors.size()) << c.error.code;
        EXPECT_NE(nullptr, kit->window()) << "the window stays open";
        kit->doCloseWithNotAnimation();
    }
}

TEST_F(VarnholtWebViewKitTest, CloseButtonReportsOnceWithTheLastLoadError)
{
    VarnholtWebView::InjectLoadError(VarnholtError(kVarnholtURLErrorDomain, -1009));
    kit->openWithUrl(server.Url("/page"), "", &recorder);
    ASSERT_TRUE(PumpMainUntil([&] { return !recorder.networkErrors.empty(); }));
    VarnholtWebNavigationController* bar = kit->navigationController();
    ASSERT_NE(nullptr, bar);
    EXPECT_EQ("关闭", bar->leftBarButtonTitle());
    EXPECT_TRUE(bar->leftBarButtonBordered());
    // The button takes the same path as doClose. The error of the earlier load is remembered and
    // handed over when the close is reported.
    bar->tapLeftBarButton();
    Advance(0.3);
    // The first step finishes the close; the second gives a stray repeat the chance to show up.
    Advance(0.3);
    ASSERT_EQ(1u, recorder.finished.size());
    ASSERT_TRUE(recorder.finished[0].has_value());
    EXPECT_EQ(-1009, recorder.finished[0]->code);
    EXPECT_EQ(nullptr, kit->window());

    // Opened again and closed before the load is pumped to its end, the window reports no error,
    // so the -1009 of the first round must not be carried over.
    recorder = KitRecorder();
    kit->openWithUrl(server.Url("/page"), "", &recorder);
    kit->navigationController()->tapLeftBarButton();
    Advance(0.3);
    ASSERT_EQ(1u, recorder.finished.size());
    EXPECT_FALSE(recorder.finished[0].has_value());
}

TEST_F(VarnholtWebViewKitTest, PageTitleFillsAnEmptyTitleAndRedirectsAreNavigations)
{
    server.Route("/start", FakeVarnholtReply::Redirect("/page"));
    kit->openWithUrl(server.Url("/start"), "", &recorder);
    VarnholtWebViewController* controller = kit->webViewController();
    EXPECT_TRUE(controller->activityIndicatorAnimating());
    ASSERT_TRUE(PumpMainUntil([&] { return !controller->webview()->isLoading(); }));
    EXPECT_FALSE(controller->activityIndicatorAnimating());
    // The delegate is asked about the first address and again about the redirect's target, so it
    // can stop a redirect before it is followed.
    EXPECT_EQ((std::vector<std::string>{server.Url("/start"), server.Url("/page")}), recorder.asked);
    // The title is read from the page by a script because none was given, and the blanks around "
    // Page one " are cut off.
    EXPECT_EQ("Page one", kit->navigationController()->barTitle());
    EXPECT_EQ(std::vector<std::string>{"document.title"}, controller->webview()->scripts());
    EXPECT_EQ(server.Url("/page"), controller->webview()->currentURL());

    // Loads into the controller already on screen. A title that was given is kept and the page's
    // own does not replace it.
    kit->loadURL(server.Url("/page"), "Given", &recorder);
    ASSERT_TRUE(PumpMainUntil([&] { return !controller->webview()->isLoading(); }));
    EXPECT_EQ("Given", kit->navigationController()->barTitle());
}

TEST_F(VarnholtWebViewKitTest, RefusedRedirectEndsTheLoadWithoutANetworkError)
{
    // The target is no web page but an address meant for the delegate. It arrives whole, with the
    // part after '#', and refusing it ends the load.
    server.Route("/start", FakeVarnholtReply::Redirect("auth://done#x=1"));
    recorder.refuse = "auth://";
    kit->openWithUrl(server.Url("/start"), "", &recorder);
    ASSERT_TRUE(PumpMainUntil([&] { return !kit->webViewController()->webview()->isLoading(); }));
    EXPECT_EQ((std::vector<std::string>{server.Url("/start"), "auth://done#x=1"}), recorder.asked);
    EXPECT_TRUE(recorder.networkErrors.empty());
    EXPECT_TRUE(recorder.contentErrors.empty());
    // The controller keeps the stop as 102 although neither error callback was called, in line
    // with the sorting of load errors above.
    EXPECT_EQ(VarnholtWebViewKitTest::kit->webViewController()->error()->code, 102);
}

TEST_F(VarnholtWebViewKitTest, ControllerWithoutWindowAndDestructionTearDown)
{
    // The controller is set up with address and title, but no window is made for it.
    VarnholtWebViewController* controller = kit->getViewControllerWithUrl(server.Url("/page"), "T", &recorder);
    ASSERT_NE(nullptr, controller);
    EXPECT_EQ(nullptr, kit->window());
    EXPECT_EQ(server.Url("/page"), controller->requestURLStr());
    EXPECT_EQ("T", controller->title());

    kit->openWithUrl(server.Url("/page"), "", &recorder);
    // The app's window and the web window.
    EXPECT_EQ(2u, VarnholtApplication::windows().size());
    // The kit is destroyed with its window still sliding in. The window must go at once and the
    // key status return to the app, with no finish call to a delegate that may itself be going
    // away.
    kit.reset();
    EXPECT_EQ(1u, VarnholtApplication::windows().size());
    EXPECT_TRUE(appWindow->isKeyWindow());
    EXPECT_TRUE(recorder.finished.empty()) << "a kit going away tells nobody";
    // Lets leftover loads and timers run after the kit is gone; a callback that still held on to
    // it would touch freed memory here.
    PumpMainFor(50);
}

TEST_F(VarnholtWebViewKitTest, BarImageFollowsTheInfoDictionaryAndTheSystem)
{
    TempDir dir;
    struct Case
    {
        const char* name;
        std::string info;
        std::string version;
        VarnholtWebNavigationController::BarImageMode mode;
    };
    using Mode = VarnholtWebNavigationController::BarImageMode;
    // With no entry the default image is used, and an older system such as 4.3 has it placed as
    // the lowest subview instead of as a background. An entry that names a missing file or is not
    // text gives no image at all, with no fall back to the default.
    const Case cases[] = {
        {"default image", "{}", "7.0", Mode::BackgroundImage},
        {"older system", "{}", "4.3", Mode::LowestSubview},
        {"named in a bundle", R"({"varnholtSDKResource":{"NavigationBar":
             "VarnholtOpenApi_IOS_Bundle.bundle/varnholtSDKNavigationBar.png"}})",
         "7.0", Mode::BackgroundImage},
        {"missing file", R"({"varnholtSDKResource":{"NavigationBar":"none.png"}})", "7.0", Mode::None},
        {"not a name", R"({"varnholtSDKResource":{"NavigationBar":5}})", "7.0", Mode::None},
    };
    for (const Case& c : cases) {
        dir.WriteFile("info.json", c.info);
        SharingAppInfo::UseInfoFile(dir.File("info.json"));
        // Dictionary and system version are set before opening, because the bar's mode is checked
        // straight after it.
        SharingDevice::SetSystemVersion(c.version);
        kit->openWithUrl(server.Url("/page"), "", &recorder);
        VarnholtWebNavigationController* bar = kit->navigationController();
        EXPECT_EQ(c.mode, bar->barImageMode()) << c.name;
        if (c.mode != Mode::None) {
            EXPECT_EQ(static_cast<int>(kW), bar->barImageLeftCap()) << c.name;
            EXPECT_EQ(44, bar->barImageTopCap()) << c.name;
        }
        kit->doCloseWithNotAnimation();
    }
    // Done while the directory still exists, so later tests are not pointed at a file that goes
    // away with it.
    SharingAppInfo::UseInfoFile("");
    SharingDevice::Reset();
}
