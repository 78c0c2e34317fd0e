/*
 * Plays the session behind SetHeadImageViewController, the screen where a picture is moved and
 * zoomed under a square and then cropped and uploaded. A press on select starts a timer; when it
 * fires, the crop goes to the delegate, whose answer becomes the screen's sequence number, or -1
 * if the picture was refused. The server's reply is fed back by hand and shows a toast, after
 * which the screen closes or offers a retry. Time moves only through the manual clock, while usage
 * reports travel to a fake server and have to be waited for.
 */
#include "FakeVarnholtServer.h"
#include "MessagingPump.h"
#include "NetworkState.h"
#include "SdkClock.h"
#include "SetHeadImageViewController.h"
#include "VarnholtApplication.h"
#include "VarnholtDataReport.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>

namespace {

// The session as the screen sees it: records uploads and closes, answers
// the sequence numbers it is given (7 once they run out).
class RecordingSession : public VarnholtObject, public setHeadImageDelegate
{
public:
    // Holds a copy of the picture, because the tests look at it long after the call that passed
    // the pointer.
    struct Upload
    {
        VarnholtImage image;
        std::string fileName;
    };

    int didFinishedSetUserLocalPic(SetHeadImageViewController*, const VarnholtImage* image,
                                   const std::string& fileName) override
    {
        uploads.push_back({*image, fileName});
        if (answers.empty())
            return 7;
        // Answers are used up in order, so a test can refuse the first upload with -1 and accept
        // the second.
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    bool didCancelled(int seq) override
    {
        // Recorded before onCancel runs, since the callback may destroy the screen that is
        // calling.
        cancels.push_back(seq);
        if (onCancel)
            onCancel();
        return true;
    }

    std::deque<int> answers;
    std::vector<Upload> uploads;
    std::vector<int> cancels;
    std::function<void()> onCancel;
};

// Every pixel tells where it came from: red and green the low bytes of x
// and y, blue their high nibbles.
VarnholtImage Picture(int width, int height)
{
    // Widening before the multiplication keeps the byte count from being computed in int.
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
            p[0] = uint8_t(x & 0xFF);
            p[1] = uint8_t(y & 0xFF);
            // Four more bits for each axis make coordinates up to 4095 distinct. For x = 300,
            // which is 0x12C, red is 0x2C and the low half of blue is 1.
            p[2] = uint8_t(((x >> 8) & 0xF) | (((y >> 8) & 0xF) << 4));
            p[3] = 255;
        }
    }
    VarnholtImage image;
    image.Assign(width, height, std::move(rgba));
    return image;
}

VarnholtImage Plain(int width, int height)
{
    // One value everywhere, for tests that care about sizes and not about which part was cut.
    VarnholtImage image;
    image.Assign(width, height, std::vector<uint8_t>(size_t(width) * height * 4, 200));
    return image;
}

// Where the pixel at (0, 0) of `image` came from.
std::pair<int, int> Origin(const VarnholtImage& image)
{
    // Puts the nibbles of blue back above red and green: 0x2C with a 1 above it gives 300 again.
    // Works on a non-empty picture whose pixels were copied unchanged from Picture.
    const uint8_t* p = image.rgba().data();
    return {p[0] | ((p[2] & 0xF) << 8), p[1] | ((p[2] >> 4) << 8)};
}

class SetHeadImageViewControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SdkRunLoop::ResetMain();
        SdkClock::SetShared(clock);
        VarnholtApplication::Reset();
        // The crop asks the platform's network state.
        NetworkState::ForceType(NetworkState::kWifi);
        ASSERT_TRUE(server.IsListening());
        server.UseForSettings();
        // Created last, when clock, network state and server address are in place for it.
        screen = std::make_unique<SetHeadImageViewController>();
        screen->appId = "42";
        screen->delegate = &session;
    }
    // The screen goes first, while the clock and run loop it uses are still those of the test.
    void TearDown() override
    {
        screen.reset();
        NetworkState::Reset();
        SetHeadImageViewController::setStatusBarHidden(false);
        VarnholtDataReport::Reset();
        SdkRunLoop::ResetMain();
        SdkClock::SetShared(nullptr);
    }

    void Advance(double seconds)
    {
        // The extra microsecond keeps rounding from leaving a timer just short of its due time.
        // RunDue then fires what is due without any real waiting.
        clock->Advance(seconds + 1e-6);
        SdkRunLoop::Main().RunDue();
    }

    // Presses the select button and lets the crop timer run.
    void Select()
    {
        screen->selectBtnClick();
        Advance(SetHeadImageViewController::kCropDelay);
    }

    std::multiset<std::string> ReportedActions(size_t count)
    {
        // Reports arrive over a connection in real time, so this waits for at least count of them.
        // A timeout is not checked here and shows up in the caller's comparison. The multiset
        // ignores the order of arrival but keeps duplicates.
        PumpMainUntil([&] { return server.Reports().size() >= count; });
        return server.ReportedActions();
    }

    // 80: the shade above the square on the 320 x 480 screen.
    static constexpr double T = 80;
    std::shared_ptr<SdkManualClock> clock = std::make_shared<SdkManualClock>(1000.0);
    FakeVarnholtServer server;
    RecordingSession session;
    // Declared after the session it points to, so it is also destroyed before it.
    std::unique_ptr<SetHeadImageViewController> screen;
};

} // namespace

TEST_F(SetHeadImageViewControllerTest, LargePicturesAreReducedToTheLongerSide2048)
{
    struct Case
    {
        int width, height, shownWidth, shownHeight;
    };
    // The shorter side follows the scale and its fraction is cut off: 2448 * 2048 / 3265 is about
    // 1535.5 and gives 1535. A picture of exactly 2048 stays as it is.
    const Case cases[] = {
        {4000, 3000, 2048, 1536}, {3000, 4000, 1536, 2048}, {2048, 2048, 2048, 2048}, {3265, 2448, 2048, 1535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        screen->setImage(Plain(c.width, c.height));
        EXPECT_EQ(c.shownWidth, screen->image().width());
        EXPECT_EQ(c.shownHeight, screen->image().height());
        // Scaling must not change a plain colour; this is the red value of pixel 1000.
        EXPECT_EQ(200, screen->image().rgba()[4 * 1000]);
        EXPECT_FALSE(screen->spinnerRunning());
    }
}

TEST_F(SetHeadImageViewControllerTest, ThePictureFitsTheSquareWithItsShorterSide)
{
    struct Case
    {
        int width, height;
        double shownWidth, shownHeight, minimum, maximum;
    };
    // The minimum zoom makes the shorter side fill the 320 square, so 640 gives 0.5. The expected
    // maximum is the larger of 1.0 and twice the minimum: 480 gives 2/3 and 4/3, while 1280 gives
    // 0.25 and stays at 1.0.
    const Case cases[] = {
        {640, 960, 320, 480, 0.5, 1.0},
        {1280, 1920, 320, 480, 0.25, 1.0},
        {480, 480, 320, 320, 2.0 / 3, 4.0 / 3},
        {960, 640, 480, 320, 0.5, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        screen->setImage(Plain(c.width, c.height));
        auto& scroll = screen->scrollView();
        EXPECT_EQ((VarnholtRect{0, 0, c.shownWidth, c.shownHeight}), screen->headImageViewFrame());
        EXPECT_EQ(c.shownWidth, scroll.contentWidth);
        EXPECT_NEAR(c.minimum, scroll.minimumZoomScale, 1e-9);
        EXPECT_NEAR(c.maximum, scroll.maximumZoomScale, 1e-9);
        EXPECT_NEAR(c.minimum, scroll.zoomScale, 1e-9);
        // The picture starts centred: 960 x 640 is shown 480 wide, so it is scrolled by (480 -
        // 320) / 2 = 80.
        EXPECT_EQ((c.shownWidth - 320) / 2, scroll.contentOffsetX);
        // The square begins T below the top, so T is taken off the centring offset: a height of
        // 480 gives 80 - 80 = 0, and a height of 320 gives -80.
        EXPECT_EQ((c.shownHeight - 320) / 2 - T, scroll.contentOffsetY);
        // The inset is what allows an offset of -T, where the picture's top edge meets the top of
        // the square.
        EXPECT_EQ(T, scroll.insetTop);
        EXPECT_EQ(T + 1, scroll.insetBottom);
        EXPECT_EQ(1, scroll.insetRight);
    }
}

TEST_F(SetHeadImageViewControllerTest, LayoutOfTheScreen)
{
    // Set to visible first, so the hidden bar found below is the work of loading the view.
    SetHeadImageViewController::setStatusBarHidden(false);
    screen->loadViewIfNeeded();
    EXPECT_TRUE(SetHeadImageViewController::isStatusBarHidden());
    EXPECT_EQ((VarnholtRect{0, 0, 320, T}), screen->topBar());
    EXPECT_EQ((VarnholtRect{0, 320 + T, 320, T}), screen->bottomBar());
    EXPECT_EQ((VarnholtRect{0, T, 320, 320}), screen->cropFrame().frame);
    EXPECT_EQ((VarnholtRect{0, 0, 320, 320}), screen->cropFrame().strokeRect());
    EXPECT_EQ((VarnholtRect{0, T - 55, 320, 55}), screen->toolbar());
    EXPECT_EQ("取消", screen->cancelButton().title);
    EXPECT_EQ("选取", screen->selectButton().title);
    EXPECT_EQ("移动和缩放", screen->titleLabel().text);
    // Centred within the toolbar, not the screen: (320 - 90) / 2 = 115 and (55 - 30) / 2 = 12.5.
    EXPECT_EQ((VarnholtRect{115, 12.5, 90, 30}), screen->titleLabel().frame);
    EXPECT_TRUE(screen->hasIcon());
    // No picture has been set yet, so the spinner is still turning.
    EXPECT_TRUE(screen->spinnerRunning());
    // -1 is the value for no upload under way.
    EXPECT_EQ(-1, screen->seq());
    EXPECT_EQ(clock->Now(), screen->enterTime());
    screen->viewWillDisappear();
    EXPECT_FALSE(SetHeadImageViewController::isStatusBarHidden());
}

TEST_F(SetHeadImageViewControllerTest, NicknamesAreShortenedToTheirBudget)
{
    const std::string wide = "名";
    std::string thirteenWide;
    for (int i = 0; i < 13; ++i)
        thirteenWide += wide;
    struct Case
    {
        std::optional<std::string> name;
        std::optional<std::string> shown;
    };
    // The limit of 24 counts a wide character as two and "é" as one, whatever their bytes. 25
    // letters keep 23 and the ellipsis; 13 wide ones count 26 and keep 11, since 12 of them would
    // leave no room for the ellipsis.
    const Case cases[] = {
        {std::string(24, 'a'), std::string(24, 'a')},
        {std::string(25, 'a'), std::string(23, 'a') + "…"},
        {thirteenWide, thirteenWide.substr(0, 11 * wide.size()) + "…"},
        {std::string("é") + std::string(23, 'a'), std::string("é") + std::string(23, 'a')},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.value_or("(none)"));
        EXPECT_EQ(c.shown, SetHeadImageViewController::stringByVarnholtOSDKTruncateWithDotAtLimit(24, c.name));
    }

    // An empty name and a value that is no text are both refused.
    EXPECT_FALSE(screen->setViewControllerData(nlohmann::json{{"nick", ""}}));
    EXPECT_FALSE(screen->setViewControllerData(nlohmann::json{{"nick", 5}}));
    EXPECT_TRUE(screen->setViewControllerData(nlohmann::json{{"nick", "Bob"}}));
    EXPECT_EQ("Bob", screen->nick.value_or(""));
    EXPECT_EQ("Bob", screen->nickLabel().text);
    // Icon and name are centred together, 3.5 apart.
    const double textWidth = UINotifyView::TextWidth("Bob", 18);
    EXPECT_EQ((320 - textWidth - 18) / 2, screen->iconView().x);
    EXPECT_EQ(screen->iconView().x + 18 + 3.5, screen->nickLabel().frame.x);
}

TEST_F(SetHeadImageViewControllerTest, TheCropIsTheSquareUnderTheFrame)
{
    screen->setImage(Picture(640, 960));
    auto& scroll = screen->scrollView();
    // At zoom 1.0 one picture pixel covers one point, and the offsets below put the picture's
    // corner on the square's corner. Crop coordinates can then be read directly as picture
    // coordinates.
    scroll.setZoomScale(1.0);
    scroll.contentOffsetX = 0;
    scroll.contentOffsetY = -T;
    Select();
    ASSERT_EQ(1u, session.uploads.size());
    const VarnholtImage& crop = session.uploads[0].image;
    // The crop lies one point inside the 320 square on each side: it starts at (1, 1) and 1 + 318
    // + 1 = 320.
    EXPECT_EQ(318, crop.width());
    EXPECT_EQ(318, crop.height());
    EXPECT_EQ((std::pair<int, int>{1, 1}), Origin(crop));
    // The name used when the test sets none.
    EXPECT_EQ("mivoPic", session.uploads[0].fileName);
    // 7 is the session's answer when its queue is empty. While that upload is open the spinner
    // turns and the button is off.
    EXPECT_EQ(7, screen->seq());
    EXPECT_TRUE(screen->uploadFlag());
    EXPECT_TRUE(screen->spinnerRunning());
    EXPECT_FALSE(screen->selectButton().enabled);
}

TEST_F(SetHeadImageViewControllerTest, LargeCropsAreSentAt640)
{
    screen->setImage(Plain(1400, 2100));
    auto& scroll = screen->scrollView();
    // Makes the 318 points inside the frame cover 700 picture pixels, more than the 640 that are
    // sent. The offsets of -1 and -T - 1 make up for the one point inset, so the crop starts at
    // the picture's corner.
    scroll.setZoomScale(318.0 / 700);
    scroll.contentOffsetX = -1;
    scroll.contentOffsetY = -T - 1;
    screen->fileName = "me.jpg";
    Select();
    ASSERT_EQ(1u, session.uploads.size());
    EXPECT_EQ(640, session.uploads[0].image.width());
    EXPECT_EQ(640, session.uploads[0].image.height());
    EXPECT_EQ("me.jpg", session.uploads[0].fileName);
}

TEST_F(SetHeadImageViewControllerTest, APictureTheSessionCannotTakeIsTriedOnceFromTheMiddle)
{
    struct Case
    {
        std::deque<int> answers;
        int seq;
        bool selectEnabled;
    };
    // The first answer refuses the crop under the frame, the second goes to the picture cut from
    // the middle. If that is refused as well, the screen stops trying, enables the button and
    // shows no toast.
    const Case cases[] = {{{-1, 9}, 9, false}, {{-1, -1}, -1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seq);
        screen = std::make_unique<SetHeadImageViewController>();
        screen->delegate = &session;
        // The session outlives the screens of both cases, so its records are cleared by hand.
        session.uploads.clear();
        session.answers = c.answers;
        screen->setImage(Picture(640, 960));
        Select();
        ASSERT_EQ(2u, session.uploads.size());
        const VarnholtImage& middle = session.uploads[1].image;
        EXPECT_EQ(320, middle.width());
        EXPECT_EQ(320, middle.height());
        // The fallback starts at a quarter of each side, 640 / 4 and 960 / 4, and its 320 pixels
        // are half the width.
        EXPECT_EQ((std::pair<int, int>{160, 240}), Origin(middle));
        EXPECT_EQ(c.seq, screen->seq());
        EXPECT_EQ(c.selectEnabled, screen->selectButton().enabled);
        EXPECT_EQ(nullptr, screen->toast());
    }
}

TEST_F(SetHeadImageViewControllerTest, HeadPicturesOfAnySizeReachTheSessionAsSmallCrops)
{
    // The session's upload refuses pictures above 3264 x 2448; what the
    // screen hands it is always a crop of at most 640 x 640.
    for (int width : {3264, 3265}) {
        SCOPED_TRACE(width);
        session.uploads.clear();
        // 3264 x 2448 is shown as 2048 x 1536, whose minimum zoom is 320 / 1536. The 318 points
        // then cover about 1526 pixels, so the crop has to be reduced to meet the bound.
        screen->setImage(Plain(width, 2448));
        Select();
        ASSERT_EQ(1u, session.uploads.size());
        EXPECT_LE(session.uploads[0].image.width(), 640);
        EXPECT_LE(session.uploads[0].image.height(), 640);
    }
}

TEST_F(SetHeadImageViewControllerTest, WithoutNetworkTheSelectButtonOffersARetry)
{
    // The state is looked at when the crop timer fires, so the press itself is accepted and the
    // failure appears after it.
    NetworkState::ForceType(NetworkState::kNone);
    screen->setImage(Picture(640, 960));
    Select();
    EXPECT_TRUE(session.uploads.empty());
    EXPECT_EQ("重试", screen->selectButton().title);
    EXPECT_TRUE(screen->selectButton().enabled);
    EXPECT_FALSE(screen->uploadFlag());
    ASSERT_NE(nullptr, screen->toast());
    EXPECT_EQ("网络有问题，检查一下网络再重试:)", screen->toast()->text());
    EXPECT_TRUE(screen->toast()->image().has_value());

    // The same button and handler start the new attempt; only its title had changed.
    NetworkState::ForceType(NetworkState::kWifi);
    Select();
    EXPECT_EQ(1u, session.uploads.size());
    EXPECT_EQ((std::multiset<std::string>{"10655", "10657"}), ReportedActions(2));
}

TEST_F(SetHeadImageViewControllerTest, UploadRepliesShowTheirToast)
{
    struct Case
    {
        const char* name;
        int retCode;
        const char* json;
        const char* text;
        bool image;
        bool retry;
        bool closes;
        const char* action;
    };
    // A reply counts as a success only with retCode 0 and a numeric ret of 0. If ret is text, the
    // toast stays empty, no result is reported and the screen still closes. Failures keep the
    // screen open with the retry title.
    const Case cases[] = {
        {"success", 0, R"({"ret":0})", "设置成功", true, false, true, "10658"},
        {"server refused", 0, R"({"ret":5})", "设置出错了，请重新登录再尝试下呢:)", true, true, false, "10660"},
        {"transport failed", 1, "null", "网络有问题，检查一下网络再重试:)", true, true, false, "10660"},
        {"ret no number", 0, R"({"ret":"0"})", "", false, false, true, nullptr},
    };
    // The server keeps its reports across the cases, so the expected total grows: 2, 4, 6 and then
    // 7, because the last case adds only the report of the press.
    size_t reports = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen = std::make_unique<SetHeadImageViewController>();
        screen->delegate = &session;
        session.cancels.clear();
        screen->setImage(Picture(640, 960));
        Select();
        APIResponse reply;
        reply.retCode = c.retCode;
        reply.jsonResponse = nlohmann::json::parse(c.json);
        EXPECT_TRUE(screen->setViewControllerResponse(reply));
        // Reset by any reply, so the next press can start a fresh upload.
        EXPECT_EQ(-1, screen->seq());
        EXPECT_TRUE(screen->selectButton().enabled);
        EXPECT_FALSE(screen->spinnerRunning());
        ASSERT_NE(nullptr, screen->toast());
        EXPECT_EQ(c.text, screen->toast()->text());
        EXPECT_EQ(c.image, screen->toast()->image().has_value());
        EXPECT_EQ(c.retry ? "重试" : "选取", screen->selectButton().title);

        // The screen takes the toast away after 1.1 s, while it still shows.
        Advance(1.0);
        ASSERT_NE(nullptr, screen->toast());
        EXPECT_NEAR(0.75, screen->toast()->currentOpacity(), 1e-9);
        Advance(0.1);
        EXPECT_EQ(nullptr, screen->toast());
        // Closing after the toast uses the same delegate call as the cancel button. It passes -1,
        // since the reply has already cleared the sequence number.
        EXPECT_EQ(c.closes ? std::vector<int>{-1} : std::vector<int>{}, session.cancels);
        reports += 1 + (c.action ? 1 : 0);
        EXPECT_EQ(reports, ReportedActions(reports).size());
    }
    // The previous toast is gone by now, so one found here would come from the null reply.
    screen->setUserHeadPicResponse(nullptr);
    EXPECT_EQ(nullptr, screen->toast());
}

TEST_F(SetHeadImageViewControllerTest, TheSessionMayCloseTheScreenWhenTheToastGoes)
{
    // Destroys the screen from inside its own call to the delegate; the toast's timer must not
    // touch the screen once that call returns.
    session.onCancel = [&] { screen.reset(); };
    screen->setImage(Picture(640, 960));
    Select();
    APIResponse reply;
    reply.jsonResponse = nlohmann::json{{"ret", 0}};
    screen->setUserHeadPicResponse(&reply);
    Advance(1.1);
    EXPECT_EQ(nullptr, screen);
    EXPECT_EQ(std::vector<int>{-1}, session.cancels);
    // Runs the loop on, so a timer left behind by the destroyed screen would fire here.
    Advance(5);
}

TEST_F(SetHeadImageViewControllerTest, CancelDraggingAndComingBack)
{
    screen->setImage(Picture(640, 960));
    screen->scrollViewWillBeginDragging();
    // Becomes the "elt" of the cancel report below, in whole seconds since the screen was entered.
    Advance(2);
    screen->cancelBtnClick();
    // Nothing has been uploaded yet, hence -1. The session merely records the call, so the screen
    // lives on for the steps that follow.
    EXPECT_EQ(std::vector<int>{-1}, session.cancels);
    const auto actions = ReportedActions(2);
    EXPECT_EQ((std::multiset<std::string>{"10654", "10656"}), actions);
    for (const auto& report : server.Reports()) {
        if (report.params.at("nValue") == "10656")
            EXPECT_EQ("2", report.params.at("elt"));
    }

    // Back in the app during an upload: the crop starts over.
    Select();
    ASSERT_EQ(1u, session.uploads.size());
    // The first upload is still unanswered; coming back starts the crop timer again and a second
    // upload follows.
    VarnholtApplication::postDidBecomeActive();
    Advance(SetHeadImageViewController::kCropDelay);
    EXPECT_EQ(2u, session.uploads.size());
    // An unloaded view hears no more of it.
    screen->viewDidUnload();
    Select();
    ASSERT_EQ(3u, session.uploads.size());
    // An upload is open here too, so a view still listening would send a fourth picture.
    VarnholtApplication::postDidBecomeActive();
    Advance(SetHeadImageViewController::kCropDelay);
    EXPECT_EQ(3u, session.uploads.size());

    // A memory warning acts as the cancel button.
    screen->didReceiveMemoryWarning();
    EXPECT_EQ(2u, session.cancels.size());
}

TEST_F(SetHeadImageViewControllerTest, ADelegateThatIsNoSessionGetsNothing)
{
    // Has the common base class but not the delegate interface, so the screen must find out what
    // its delegate can do before calling it.
    VarnholtObject stranger;
    screen->delegate = &stranger;
    screen->setImage(Picture(640, 960));
    Select();
    // No session took the picture, so there is no sequence number.
    EXPECT_EQ(-1, screen->seq());
    screen->cancelBtnClick();
    EXPECT_TRUE(session.uploads.empty());
    EXPECT_TRUE(session.cancels.empty());
}

TEST(SetHeadImageViewControllerImages, BundlePicturesAndBitmapHelpers)
{
    for (const char* name : {"mivoicon", "error", "success"}) {
        SCOPED_TRACE(name);
        auto image = SetHeadImageViewController::bundleImage(name, "png");
        ASSERT_TRUE(image.has_value());
        EXPECT_FALSE(image->empty());
    }
    EXPECT_FALSE(SetHeadImageViewController::bundleImage("missing", "png").has_value());
    EXPECT_EQ(36, SetHeadImageViewController::bundleImage("mivoicon", "png")->width());

    const VarnholtImage picture = Picture(100, 50);
    struct Case
    {
        VarnholtRect rect;
        int width, height;
    };
    // Fractional edges grow to whole pixels: 0.5 to 10.5 touches pixels 0 to 10, which makes 11.
    // The rectangle is then clipped to the 100 x 50 picture, so 90 + 30 leaves 10 and -5 + 10
    // leaves 5. Nothing in common, or no width, gives an empty picture.
    const Case cases[] = {
        {{1, 1, 10, 10}, 10, 10},
        {{0.5, 0.5, 10, 10}, 11, 11},
        {{90, 40, 30, 30}, 10, 10},
        {{-5, -5, 10, 10}, 5, 5},
        {{200, 0, 10, 10}, 0, 0},
        {{0, 0, 0, 10}, 0, 0},
    };
    for (const Case& c : cases) {
        const VarnholtImage part = SetHeadImageViewController::getSubImage(picture, c.rect);
        EXPECT_EQ(c.width, part.width());
        EXPECT_EQ(c.height, part.height());
    }
    const VarnholtImage bigger = SetHeadImageViewController::imageWithImage(picture, 300, 100);
    EXPECT_EQ(300, bigger.width());
    // The corner pixel keeps its place when the picture is enlarged.
    EXPECT_EQ((std::pair<int, int>{0, 0}), Origin(bigger));
    EXPECT_TRUE(SetHeadImageViewController::imageWithImage(VarnholtImage(), 10, 10).empty());
}
