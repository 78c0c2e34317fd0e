/*
 * Checks the two flows that put something on screen: choosing a head picture and sending a story.
 * For the picture, setUserHeadpic opens the kit's controller, didFinishedSetUserLocalPic uploads
 * the chosen image, and the reply goes to the screen and to the host. For the story, sendStory
 * opens a web page and the session reads the outcome from the address the page tries to load.
 * Tests that loop over one session close the screen, or wait for its window to go, before the next
 * pass opens another. Timed steps need the clock moved and the main loop run, since moving the
 * clock alone triggers nothing.
 */
#include "ApiFixture.h"

#include "VarnholtOpenSDKErrorUtil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

RecordingHeadImageController* WindowScreen(VarnholtOAuth& session)
{
    VarnholtUiKit* kit = session.varnholtUiKit();
    // Null means there is no kit yet or the window holds no recording controller. The cast relies
    // on the maker set in SetUp.
    return kit ? dynamic_cast<RecordingHeadImageController*>(kit->windowController()) : nullptr;
}

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

TEST_F(VarnholtApiTest, HeadPictureUpToTheLimitOpensTheScreenLargerIsRefused)
{
    struct Case
    {
        int width;
        int height;
        bool accepted;
    };
    // The first size is the largest accepted, 7,990,272 pixels. The other two add one pixel to the
    // long side, once lying and once upright, and both come to 7,992,720.
    for (const Case c : {Case{3264, 2448, true}, Case{3265, 2448, false}, Case{2448, 3265, false}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        api.replies.clear();
        VarnholtParams params;
        params.set("pic", Picture(c.width, c.height));
        // True even for a picture that is refused: the refusal travels as a reply, while false is
        // kept for a session that cannot be used.
        ASSERT_TRUE(session->setUserHeadpic(params));
        if (c.accepted) {
            ASSERT_NE(nullptr, WindowScreen(*session));
            EXPECT_TRUE(api.replies.empty());
            // Without this the screen would still be up in the next pass, which expects none.
            session->varnholtUiKit()->doClose();
            continue;
        }
        // Nothing is pumped first, because the refusal reaches the host before setUserHeadpic
        // returns.
        ASSERT_EQ(1u, api.replies.size());
        EXPECT_EQ("setUserHeadpicResponse", api.replies[0].first);
        EXPECT_EQ(1, api.replies[0].second.retCode);
        EXPECT_EQ(65536, api.replies[0].second.detailRetCode);
        EXPECT_EQ(std::string(VarnholtOpenSDKErrorMsgUserHeadPicLarge), api.replies[0].second.errorMsg);
        EXPECT_EQ(nullptr, WindowScreen(*session));
    }
}

TEST_F(VarnholtApiTest, HeadPictureWithoutPictureIsRefusedLikeATooLargeOne)
{
    ASSERT_TRUE(session->setUserHeadpic(VarnholtParams{{"filename", "x"}}));
    ASSERT_EQ(1u, api.replies.size());
    // The same code as for a picture that is too large, so the host cannot tell the two apart by
    // it.
    EXPECT_EQ(65536, api.replies[0].second.detailRetCode);
}

TEST_F(VarnholtApiTest, ScreenGetsTheNicknameFromAUserInfoTheHostNeverHears)
{
    // The empty nickname is what makes the screen ask for user information. With a known one no
    // request goes out, as the next test shows.
    ASSERT_TRUE(session->userNick().empty());
    VarnholtParams params;
    params.set("pic", Picture(8, 8));
    ASSERT_TRUE(session->setUserHeadpic(params));
    RecordingHeadImageController* screen = WindowScreen(*session);
    ASSERT_NE(nullptr, screen);
    // The screen opens at once without a name, and the name follows when the reply arrives.
    ASSERT_TRUE(PumpWithClock([&] { return !screen->data.empty(); }));

    EXPECT_EQ(nlohmann::json({{"nick", "Ann <3 \"B\""}}), screen->data[0]);
    EXPECT_EQ("Ann <3 \"B\"", session->userNick());
    // Gives a reply that was wrongly passed to the host time to appear.
    PumpMainFor(20);
    EXPECT_TRUE(api.replies.empty()) << "the screen's user information is not the host's";
    EXPECT_TRUE(session->apiRequests().empty());

    // The next user information is the host's again.
    ASSERT_TRUE(session->getUserInfo());
    ASSERT_TRUE(WaitForReplies(1));
    EXPECT_EQ("getUserInfoResponse", api.replies[0].first);
}

TEST_F(VarnholtApiTest, HandedOutScreenIsTheKitsController)
{
    session->setUserNick("Known");
    VarnholtParams params;
    params.set("pic", Picture(8, 8));
    SetHeadImageViewController* screen = nullptr;
    // This overload fills in the caller's pointer. It is the kit's own controller and not a second
    // one, so the caller does not own it.
    ASSERT_TRUE(session->setUserHeadpic(params, screen));
    ASSERT_NE(nullptr, screen);
    EXPECT_EQ(session->varnholtUiKit()->headImageViewController(), screen);
    // The session is the screen's delegate. The cast brings both pointers to the same type before
    // they are compared.
    EXPECT_EQ(static_cast<VarnholtObject*>(session.get()), screen->delegate);
    EXPECT_EQ(std::optional<std::string>("Known"), screen->nick);
    EXPECT_TRUE(session->apiRequests().empty()) << "a known nickname needs no user information";
}

TEST_F(VarnholtApiTest, UploadSendsPngUpToItsLimitThenJpeg)
{
    struct Case
    {
        const char* name;
        VarnholtImage image;
        std::string fileName;
        // The first bytes of the encoded file: 89 50 4E 47 for PNG and FF D8 FF for JPEG.
        std::string magic;
        // An empty file name is replaced by "mivoPic" on the way out.
        std::string sentName;
    };
    // Noise does not compress: 256 x 256 of it is far past 100 KB as PNG.
    const Case cases[] = {
        {"small", Picture(16, 16), "me.png", "\x89PNG", "me.png"},
        {"noisy", Picture(256, 256, true), "", "\xFF\xD8\xFF", "mivoPic"},
    };
    // Guards the premise of the second case: if the noise fitted the limit as PNG, the change to
    // JPEG would never be tried.
    ASSERT_GT(cases[1].image.PNGRepresentation().size(), VarnholtOAuth::kMaxPngUploadBytes);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        api.replies.clear();
        const int seq = session->didFinishedSetUserLocalPic(nullptr, &c.image, c.fileName);
        ASSERT_GT(seq, 0);
        // The pending calls are keyed by the sequence number written as decimal text.
        EXPECT_EQ(1u, session->apiRequests().count(std::to_string(seq)));
        ASSERT_TRUE(WaitForReplies(1));
        // The server keeps the uploads of earlier passes too, so the last one belongs to this
        // case.
        const auto uploads = server.Requests("/user/set_user_face");
        ASSERT_FALSE(uploads.empty());
        const std::string& body = uploads.back().body;
        // The picture goes as a file part named after the file.
        EXPECT_TRUE(Has(body, "name=\"picture\"; filename=\"" + c.sentName + "\""));
        // The blank line ends the part's headers, so the magic must stand at the very start of the
        // content.
        EXPECT_TRUE(Has(body, "\r\n\r\n" + c.magic));
    }
}

TEST_F(VarnholtApiTest, UploadProgressReachesTheHost)
{
    // The service takes its time to answer, so the upload is seen in flight.
    server.Route("/user/set_user_face", [](const FakeVarnholtRequest&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return FakeVarnholtReply::Json(R"({"ret":0})");
    });
    const VarnholtImage picture = Picture(256, 256, true);
    const int seq = session->didFinishedSetUserLocalPic(nullptr, &picture, "");
    ASSERT_GT(seq, 0);
    // A plain pointer into the pending call, valid only while that call is still listed. The slow
    // answer keeps it there during the checks.
    VarnholtRequest* request = session->apiRequests().at(std::to_string(seq))->request();
    ASSERT_TRUE(PumpMainUntil([&] { return request->upTotalBytesWritten() > 0; }));
    // Written bytes do not reach the host by themselves: the progress is passed on by work that
    // falls due on the clock.
    clock->Advance(0.25);
    SdkRunLoop::Main().RunDue();
    EXPECT_GT(api.lastBytesWritten, 0);
    // Lets the upload finish inside the test, so it is not left in flight at the end.
    ASSERT_TRUE(WaitForReplies(1));
}

TEST_F(VarnholtApiTest, UploadThatCannotBeTakenAnswersMinusOne)
{
    const VarnholtImage empty;
    EXPECT_EQ(-1, session->didFinishedSetUserLocalPic(nullptr, nullptr, "x"));
    // A picture without pixels is turned away just like a missing one.
    EXPECT_EQ(-1, session->didFinishedSetUserLocalPic(nullptr, &empty, "x"));
    session->setAccessToken("");
    // A usable picture this time, so the emptied token is the one reason for the refusal.
    const VarnholtImage picture = Picture(4, 4);
    EXPECT_EQ(-1, session->didFinishedSetUserLocalPic(nullptr, &picture, "x")) << "no session, no upload";
    EXPECT_TRUE(session->apiRequests().empty());
}

TEST_F(VarnholtApiTest, UploadReplyReachesTheScreenUnconvertedAndTheHostConverted)
{
    server.ScriptRestApi(R"({"ret":100014,"msg":"expired"})");
    // A known nickname keeps the screen from asking for user information, which would get this
    // same expired reply. Only the upload is left to answer.
    session->setUserNick("N");
    VarnholtParams params;
    params.set("pic", Picture(8, 8));
    ASSERT_TRUE(session->setUserHeadpic(params));
    RecordingHeadImageController* screen = WindowScreen(*session);
    ASSERT_NE(nullptr, screen);
    const VarnholtImage crop = Picture(4, 4);
    ASSERT_GT(session->didFinishedSetUserLocalPic(screen, &crop, "f"), 0);
    ASSERT_TRUE(WaitForReplies(1));

    ASSERT_EQ(1u, screen->responses.size());
    // One reply seen at two stages: for the screen 100014 leaves the SDK's code at 0, for the host
    // it has become 3.
    EXPECT_EQ(0, screen->responses[0].detailRetCode);
    EXPECT_EQ(3, api.replies[0].second.detailRetCode);
}

TEST_F(VarnholtApiTest, ClosingTheScreenWaitsATenthOfASecond)
{
    session->setUserNick("N");
    VarnholtParams params;
    params.set("pic", Picture(8, 8));
    ASSERT_TRUE(session->setUserHeadpic(params));
    ASSERT_NE(nullptr, session->varnholtUiKit()->window());

    EXPECT_TRUE(session->didCancelled(-1));
    // 0.05 s falls short of the tenth, and the further 0.06 s makes 0.11 s, just past it. The two
    // steps show both that the close waits and that it then happens.
    clock->Advance(0.05);
    SdkRunLoop::Main().RunDue();
    EXPECT_TRUE(api.events.empty());
    clock->Advance(0.06);
    SdkRunLoop::Main().RunDue();
    EXPECT_EQ(std::vector<std::string>{"doClose"}, api.events);
    EXPECT_EQ(nullptr, session->varnholtUiKit()->window());
}

TEST_F(VarnholtApiTest, StoryWithoutTitleAlertsAndOpensNothing)
{
    // A title of nothing but spaces, tabs and line breaks counts as empty.
    for (const char* title : {"", "  \n\t "}) {
        SCOPED_TRACE(std::string("title '") + title + "'");
        // Clears the alert of the pass before, so exactly one is expected each time.
        VarnholtAlertView::Reset();
        EXPECT_FALSE(session->sendStory(VarnholtParams{{"title", title}}, {"F1"}));
        ASSERT_EQ(1u, VarnholtAlertView::shown().size());
        // The texts say "Sharing failed", "The title cannot be empty" and "Got it".
        EXPECT_EQ("分享失败", VarnholtAlertView::shown()[0].title);
        EXPECT_EQ("标题不能为空", VarnholtAlertView::shown()[0].message);
        EXPECT_EQ("我知道啦", VarnholtAlertView::shown()[0].cancelButton);
    }
    // Leaving the title out altogether is refused as well.
    EXPECT_FALSE(session->sendStory(VarnholtParams{{"summary", "s"}}, {}));
    // The refusal comes before a kit is made, so there is none to hold a screen.
    EXPECT_EQ(nullptr, session->varnholtUiKit());
}

TEST_F(VarnholtApiTest, StoryPageGetsTheShareAndItsResultClosesIt)
{
    server.ScriptStoryPage("varnholt42://sendStory/success?ret=0&id=7");
    // The title and summary carry white space at their ends, which must be gone from the page's
    // parameters below.
    ASSERT_TRUE(session->sendStory(VarnholtParams{{"title", " Hi "}, {"summary", "S\n"}, {"x", "y"}}, {"F1", "F2"}));
    ASSERT_NE(nullptr, session->varnholtUiKit());
    ASSERT_TRUE(WaitForReplies(1));

    const auto pages = server.Requests(FakeVarnholtServer::kStoryPagePath);
    ASSERT_EQ(1u, pages.size());
    // Whole maps are compared, so an extra parameter fails the test as surely as a missing one.
    // The receivers are joined by a comma, and source, platform and keytype are added by the SDK.
    const std::map<std::string, std::string> expected = {
        {"title", "Hi"},        {"summary", "S"},   {"x", "y"},      {"source", "4"},
        {"platform", "iosarbor"}, {"access_token", "T"}, {"keytype", "21"}, {"openid", "O"},
        {"oauth_consumer_key", "42"}, {"receiver", "F1,F2"},
    };
    EXPECT_EQ(expected, pages[0].params);
    EXPECT_EQ("分享", session->varnholtUiKit()->webViewKit()->webTitle());

    EXPECT_EQ("sendStoryResponse", api.replies[0].first);
    EXPECT_EQ(0, api.replies[0].second.retCode);
    EXPECT_EQ(0, api.replies[0].second.detailRetCode);
    // Values taken from an address stay text: "0" and "7", not numbers.
    EXPECT_EQ(nlohmann::json({{"ret", "0"}, {"id", "7"}}), api.replies[0].second.jsonResponse);
    // The answer can reach the host while the page is still closing, so the window is waited for
    // separately.
    ASSERT_TRUE(PumpWithClock([&] { return !session->varnholtUiKit()->webViewKit()->window(); }));

    // The report goes out on a request of its own, after the page closed.
    const auto friendsNamed = [&] {
        // Not each report needs to carry the key, and at() throws on a missing one, so count() is
        // asked first.
        for (const FakeVarnholtRequest& report : server.Reports())
            if (report.params.count("nValue") != 0 && report.params.at("nValue") == "10784")
                return true;
        return false;
    };
    EXPECT_TRUE(PumpWithClock(friendsNamed)) << "friends were named";
    EXPECT_EQ(std::vector<std::string>{"story"}, ReportedApis());
}

TEST_F(VarnholtApiTest, StoryResultIsThePagesOwnWord)
{
    struct Case
    {
        const char* url;
        // -1: no answer.
        int detailRetCode;
        // Read only when an answer is expected; in the rows with -1 it has no effect.
        int retCode;
    };
    // The word in the path decides, not the query: "fail" gives 12 with ret=2 and also with no ret
    // at all. A doubled slash does no harm, and in the last row neither "successfully" nor
    // "failed" is taken for an outcome.
    const Case cases[] = {
        {"varnholt42://sendStory/success?ret=0", 0, 0},
        {"varnholt42://sendStory/cancel?ret=1", 2, 1},
        {"varnholt42://sendStory/fail?ret=2", 12, 1},
        {"varnholt42://sendStory/fail?msg=success", 12, 1},      // the word in a parameter does not count
        {"varnholt42://sendStory/success?why=fail", 0, 0},       // nor does a later one
        {"varnholt42://sendStory//cancel", 2, 1},
        {"varnholt42://sendStory/done?r=success&s=fail", -1, 0}, // none of the three: closed, no answer
        {"varnholt42://sendStory", -1, 0},
        {"varnholt42://successfully/sendStory/failed", -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        api.replies.clear();
        ASSERT_TRUE(session->sendStory(VarnholtParams{{"title", "t"}}, {}));
        VarnholtWebViewKit* kit = session->varnholtUiKit()->webViewKit();
        ASSERT_NE(nullptr, kit);
        // Called directly, as the web view would do before loading an address. False means do not
        // load it, and that holds even when the address names no outcome.
        EXPECT_FALSE(session->webViewKitShouldStartLoadWithRequest(*kit, c.url, VarnholtWebViewNavigationTypeOther));
        // Closing may take a while, so a page that is still on its way out is accepted too.
        EXPECT_TRUE(kit->isClosing() || !kit->window());
        if (c.detailRetCode < 0) {
            EXPECT_TRUE(api.replies.empty());
        } else {
            // The answer is given within the call above, with no pumping in between.
            ASSERT_EQ(1u, api.replies.size());
            EXPECT_EQ(c.detailRetCode, api.replies[0].second.detailRetCode);
            EXPECT_EQ(c.retCode, api.replies[0].second.retCode);
        }
        // The page must be gone before the next pass opens a story on the same session.
        ASSERT_TRUE(PumpWithClock([&] { return !kit->window(); }));
    }
}

TEST_F(VarnholtApiTest, StoryPageLoadsEverythingElse)
{
    ASSERT_TRUE(session->sendStory(VarnholtParams{{"title", "t"}}, {}));
    VarnholtWebViewKit* kit = session->varnholtUiKit()->webViewKit();
    const char* const urls[] = {
        "http://page.example/next?sendStory=success", // not this application's address
        "varnholt43://sendStory/success",             // another app id's
        "",
    };
    for (const char* url : urls) {
        SCOPED_TRACE(url);
        // True lets the web view go on loading. The scheme must be "varnholt" plus this session's
        // app id, so varnholt43 is left alone by app 42.
        EXPECT_TRUE(session->webViewKitShouldStartLoadWithRequest(*kit, url, VarnholtWebViewNavigationTypeOther));
    }
    EXPECT_TRUE(api.replies.empty());
    EXPECT_FALSE(kit->isClosing());

    // Another web window of the same kit is no story page.
    VarnholtWebViewKit other;
    // This address would end the story if it came from the story's own page. Here the web view it
    // comes from makes the difference.
    EXPECT_TRUE(session->webViewKitShouldStartLoadWithRequest(other, "varnholt42://sendStory/success",
                                                              VarnholtWebViewNavigationTypeOther));
}
