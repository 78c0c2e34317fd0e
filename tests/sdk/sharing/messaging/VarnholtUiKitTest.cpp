/*
 * Drives the kit that shows the head-image screen and web pages, either in a window of its own or
 * as a controller handed to the caller. Opening a window pushes the app's window one screen width
 * aside and closing brings it back, so the tests read the app window's x to see which state holds.
 * Images reach the controller on a later turn of the main loop, which runs on a manual clock, and
 * usage reports go to a local server.
 */
#include "DeploySettings.h"
#include "FakeVarnholtServer.h"
#include "MessagingPump.h"
#include "SdkClock.h"
#include "VarnholtApplication.h"
#include "VarnholtDataReport.h"
#include "VarnholtUiKit.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

// Stands in for the picking screen of the messaging-app layers.
class TestHeadImageController : public SetHeadImageViewController
{
public:
    // Keeps just the width, so 0 means that no image has arrived yet.
    void setImage(const VarnholtImage& image) override { imageWidth = image.width(); }
    // The kit passes this result on to its own caller, and the recorded seq proves that the reply
    // got here.
    bool setViewControllerResponse(const APIResponse& response) override
    {
        lastSeq = response.seq;
        return true;
    }
    int imageWidth = 0;
    int lastSeq = 0;
};

class VarnholtUiKitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SdkRunLoop::ResetMain();
        SdkClock::SetShared(clock);
        VarnholtApplication::Reset();
        ASSERT_TRUE(server.IsListening());
        server.UseForSettings();
        VarnholtUiKit::setHeadImageControllerMaker([] { return std::make_unique<TestHeadImageController>(); });
        appWindow = std::make_unique<VarnholtWindow>(VarnholtApplication::screenBounds());
        appWindow->makeKeyAndVisible();
        // Four by two pixels at four bytes each make the 32 bytes; the width of 4 is what the
        // tests look for later.
        image.Assign(4, 2, std::vector<uint8_t>(32, 9));
    }
    void TearDown() override
    {
        // The kit goes first, while the window, run loop and clock it works with are still in
        // place.
        kit.reset();
        appWindow.reset();
        VarnholtUiKit::setHeadImageControllerMaker(nullptr);
        VarnholtDataReport::Reset();
        SdkRunLoop::ResetMain();
        SdkClock::SetShared(nullptr);
        DeploySettings::Clear();
    }

    void Advance(double seconds)
    {
        // The extra microsecond keeps rounding from leaving a timer just short of its due time at
        // the end of a step.
        clock->Advance(seconds + 1e-6);
        SdkRunLoop::Main().RunDue();
    }

    std::multiset<std::string> ReportedActions(size_t count)
    {
        // A timeout is not reported here; the caller's comparison fails on the missing actions
        // instead.
        PumpMainUntil([&] { return server.Reports().size() >= count; });
        return server.ReportedActions();
    }

    std::shared_ptr<SdkManualClock> clock = std::make_shared<SdkManualClock>(1000.0);
    FakeVarnholtServer server;
    std::unique_ptr<VarnholtWindow> appWindow;
    // Built before SetUp installs the maker, so the kit has to look the maker up when it opens a
    // screen.
    std::unique_ptr<VarnholtUiKit> kit = std::make_unique<VarnholtUiKit>("42");
    VarnholtImage image;
};

} // namespace

TEST_F(VarnholtUiKitTest, HeadImageWindowCoversTheScreenAndIsFedItsImage)
{
    // Without an image the call is refused and no window is left behind.
    EXPECT_FALSE(kit->popSetHeadImageViewWnd(nullptr, std::nullopt, "", std::string("nick")));
    EXPECT_EQ(nullptr, kit->window());

    ASSERT_TRUE(kit->popSetHeadImageViewWnd(nullptr, image, "", std::string("nick")));
    EXPECT_FALSE(kit->popSetHeadImageViewWnd(nullptr, image, "", std::nullopt)) << "one window at a time";
    ASSERT_NE(nullptr, kit->window());
    EXPECT_EQ(VarnholtApplication::screenBounds(), kit->window()->frame());
    EXPECT_TRUE(kit->window()->isKeyWindow());
    EXPECT_EQ(320, appWindow->frame().x);
    EXPECT_FALSE(appWindow->isAnimating());

    auto* controller = static_cast<TestHeadImageController*>(kit->windowController());
    // An empty file name is replaced by this default, while a given name such as "me.jpg" is kept.
    EXPECT_EQ("mivoPic", controller->fileName);
    EXPECT_EQ("42", controller->appId);
    // The image is not set during the opening call but shortly after it, so a controller must cope
    // with being shown without one.
    EXPECT_EQ(0, controller->imageWidth);
    Advance(0.01);
    EXPECT_EQ(4, controller->imageWidth);
    EXPECT_EQ("nick", controller->nick.value_or(""));

    APIResponse reply;
    reply.seq = 1005;
    EXPECT_TRUE(kit->setViewControllerResponse(&reply));
    EXPECT_EQ(1005, controller->lastSeq);
    EXPECT_FALSE(kit->setViewControllerResponse(nullptr));

    kit->doClose();
    EXPECT_EQ(nullptr, kit->window());
    EXPECT_EQ(0, appWindow->frame().x);
    EXPECT_TRUE(appWindow->isKeyWindow());
    EXPECT_EQ((std::multiset<std::string>{"10653", "10659"}), ReportedActions(2));
}

TEST_F(VarnholtUiKitTest, ClosingWithoutNickAndTheHandedOutController)
{
    ASSERT_TRUE(kit->popSetHeadImageViewWnd(nullptr, image, "me.jpg", std::nullopt));
    EXPECT_EQ("me.jpg", kit->windowController()->fileName);
    kit->doClose();

    // Handing out a controller follows the same rule as the window: no image, no controller.
    EXPECT_EQ(nullptr, kit->getHeadImageViewController(nullptr, std::nullopt, "", std::nullopt));
    auto* controller =
        static_cast<TestHeadImageController*>(kit->getHeadImageViewController(nullptr, image, "", std::nullopt));
    ASSERT_NE(nullptr, controller);
    EXPECT_EQ(nullptr, kit->window());
    // A handed-out controller gets its image later than one in a window: it is still missing after
    // 0.05 s and there by 0.1 s, against 0.01 s above.
    Advance(0.05);
    EXPECT_EQ(0, controller->imageWidth);
    Advance(0.05);
    EXPECT_EQ(4, controller->imageWidth);
    // The window and the handed-out controller account for the two 10653 entries. Closing without
    // a nick gives 10661 where the test with a nick saw 10659, and the refused request adds
    // nothing.
    EXPECT_EQ((std::multiset<std::string>{"10653", "10661", "10653"}), ReportedActions(3));

    // Without a maker the kit builds the real screen.
    VarnholtUiKit::setHeadImageControllerMaker(nullptr);
    EXPECT_TRUE(kit->popSetHeadImageViewWnd(nullptr, image, "", std::nullopt));
    // A null controller would also pass this cast check, so the next line is needed to show that a
    // screen exists.
    EXPECT_EQ(nullptr, dynamic_cast<TestHeadImageController*>(kit->windowController()));
    ASSERT_NE(nullptr, kit->windowController());
    Advance(0.01);
    EXPECT_EQ(4, kit->windowController()->image().width());
}

TEST_F(VarnholtUiKitTest, WebWindowsGoThroughOneWebKit)
{
    server.Route("/page", FakeVarnholtReply::Html("<title>p</title>"));
    EXPECT_TRUE(kit->popWebViewWnd(server.Url("/page"), "T", nullptr));
    VarnholtWebViewKit* web = kit->webViewKit();
    ASSERT_NE(nullptr, web);
    EXPECT_NE(nullptr, web->window());
    EXPECT_TRUE(kit->popWebViewWnd(server.Url("/page"), "U", nullptr));
    EXPECT_EQ(web, kit->webViewKit());
    EXPECT_EQ("U", web->webTitle());
    // A second push would have left the window at 640.
    EXPECT_EQ(320, appWindow->frame().x) << "reopening moves the app's window once";

    // Asking for a bare controller closes the open web window at once, so the app's window is back
    // at 0 without any clock step.
    VarnholtWebViewController* controller = kit->getWebViewController(server.Url("/page"), "V", nullptr);
    ASSERT_NE(nullptr, controller);
    EXPECT_EQ(nullptr, kit->webViewKit()->window());
    EXPECT_EQ(1u, VarnholtApplication::windows().size());
    EXPECT_EQ(0, appWindow->frame().x);
}
