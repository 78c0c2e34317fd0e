/*
 * Runs the login kit against a local fake server through both of its ways to sign in: a page in
 * the kit's own web window, and a hand-over to the browser whose result comes back through
 * handleOpenURL. A test scripts the server, opens the kit, pumps the main run loop until some
 * state holds, then reads the recorder, the kit and the requests the server saw. Time comes from a
 * manual clock, which has to be advanced before a closing window goes away. Settings, clock,
 * dispatcher and log are process-wide, so the fixture resets them for each test.
 */
#include "DeploySettings.h"
#include "FakeVarnholtServer.h"
#include "MessagingPump.h"
#include "SdkClock.h"
#include "SharingAppInfo.h"
#include "SharingUrlDispatcher.h"
#include "TempDir.h"
#include "URLExtend.h"
#include "VarnholtApiTool.h"
#include "VarnholtApplication.h"
#include "VarnholtLog.h"
#include "VarnholtLoginViewKit.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Keeps outcomes in order of arrival without reacting to them, so a test can check that one
// callback came and that the other kind stayed away. Tokens are not recorded; tests read them from
// the kit.
class LoginRecorder : public VarnholtLoginViewDelegate
{
public:
    void loginViewKitDidSucceedLogin(VarnholtLoginViewKit&, const std::string& serial) override
    {
        successes.push_back(serial);
    }
    void loginViewKitDidFailuredWithError(VarnholtLoginViewKit&, const VarnholtError* error,
                                          const std::string& serial) override
    {
        // The error pointer may be null. Copying into an optional keeps "no error object" distinct
        // from an error with a code, and leaves no pointer to the kit's object behind.
        failures.push_back({error ? std::optional<VarnholtError>(*error) : std::nullopt, serial});
    }
    struct Failure
    {
        // Empty after a cancel or a denied sign-in, set for failures that carry a code.
        std::optional<VarnholtError> error;
        std::string serial;
    };
    std::vector<std::string> successes;
    std::vector<Failure> failures;
};

class VarnholtLoginViewKitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SdkRunLoop::ResetMain();
        SdkClock::SetShared(clock);
        VarnholtApplication::Reset();
        VarnholtWebView::ClearInjectedErrors();
        SharingUrlDispatcher::Reset();
        VarnholtLog::Reset();
        // A fatal failure here skips the test body but TearDown still runs, so TearDown has to
        // cope with a kit and window that were never made; reset() on an empty unique_ptr does
        // nothing.
        ASSERT_TRUE(server.IsListening());
        server.UseForSettings();
        DeploySettings::Set("varnholt.oauthRedirectHost", "oauth");
        // The scheme is "varnholt" plus the app id 42 given to the kit below. Browser login
        // depends on the match: with id 43 openWithSafari returns false.
        info.WriteFile("info.json", R"({"CFBundleURLTypes":[{"CFBundleURLSchemes":["varnholt42"]}]})");
        SharingAppInfo::UseInfoFile(info.File("info.json"));
        appWindow = std::make_unique<VarnholtWindow>(VarnholtApplication::screenBounds());
        appWindow->makeKeyAndVisible();
        // The kit gets the recorder's address, so the recorder must outlive it; `login` is
        // declared before `kit` and is therefore destroyed after it.
        kit = std::make_unique<VarnholtLoginViewKit>("42", "http://www.site.example/cb",
                                                     std::vector<std::string>{"get_user_info", "add_share"}, &login);
        kit->setSerial("1001");
    }
    void TearDown() override
    {
        // The kit goes first, while the window, clock and dispatcher it worked with are still in
        // place.
        kit.reset();
        appWindow.reset();
        SdkRunLoop::ResetMain();
        SdkClock::SetShared(nullptr);
        SharingAppInfo::UseInfoFile("");
        SharingUrlDispatcher::Reset();
        VarnholtWebView::ClearInjectedErrors();
        DeploySettings::Clear();
    }

    // Pumps until the web window has gone, moving the clock past the slide.
    bool WaitForClose()
    {
        // The predicate has a side effect: each call moves the clock by 0.05 s, so a slide of 0.3
        // s would take six polls. How far the clock ends up depends on the number of polls, so
        // tests must not expect an exact time afterwards.
        return PumpMainUntil([&] {
            clock->Advance(0.05);
            return kit->window() == nullptr;
        });
    }

    // Requests pile up over the whole test, oldest first; a second attempt adds to the list and
    // does not replace it.
    std::vector<FakeVarnholtRequest> PageRequests() const
    {
        return server.Requests(FakeVarnholtServer::kAuthorizePath);
    }

    std::shared_ptr<SdkManualClock> clock = std::make_shared<SdkManualClock>(1000.0);
    FakeVarnholtServer server;
    TempDir info;
    std::unique_ptr<VarnholtWindow> appWindow;
    LoginRecorder login;
    std::unique_ptr<VarnholtLoginViewKit> kit;
};

} // namespace

TEST_F(VarnholtLoginViewKitTest, WebRedirectWithTokenSucceedsOnceTheWindowHasClosed)
{
    // With the second argument left at its default the scripted result carries the attempt's
    // state; the tests that pass false leave it out.
    server.ScriptSignIn({{"access_token", "T0k"}, {"expires_in", "60"}, {"openid", "O1"}});
    ASSERT_TRUE(kit->open());
    // This pump leaves the clock alone, so the close has begun but cannot finish. That holds open
    // the moment in which the success must not have been reported yet.
    ASSERT_TRUE(PumpMainUntil([&] { return kit->isClosing(); }));
    EXPECT_TRUE(login.successes.empty()) << "success comes after the close";
    // The clock still stands at its starting 1000, so a lifetime of 60 should give an expiry near
    // 1060. The tolerance of 1.0 below leaves room for the steps WaitForClose adds.
    const double openedAt = SdkClock::SharedNow();
    ASSERT_TRUE(WaitForClose());
    ASSERT_EQ(std::vector<std::string>{"1001"}, login.successes);
    EXPECT_TRUE(login.failures.empty());
    EXPECT_EQ("T0k", kit->accessToken());
    EXPECT_EQ("O1", kit->openId());
    ASSERT_TRUE(kit->expirationDate().has_value());
    EXPECT_NEAR(openedAt + 60, *kit->expirationDate(), 1.0);

    const auto pages = PageRequests();
    ASSERT_EQ(1u, pages.size());
    const auto& q = pages[0].params;
    EXPECT_EQ("42", q.at("client_id"));
    EXPECT_EQ("token", q.at("response_type"));
    // The web flow keeps the host and path of the configured http address but swaps its scheme for
    // auth; the browser flow puts the app's own scheme there instead.
    EXPECT_EQ("auth://www.site.example/cb", q.at("redirect_uri"));
    EXPECT_EQ("mobile", q.at("display"));
    EXPECT_EQ("1", q.at("switch"));
    EXPECT_EQ("get_user_info,add_share", q.at("scope"));
    EXPECT_EQ("1.5", q.at("sdkv"));
    EXPECT_EQ(16u, q.at("state").size());
    EXPECT_EQ(0u, q.count("browser_error"));
}

// The first attempt gets a result with no state and must fail without leaving a token; the second,
// on the same kit, succeeds, so a refused result does not block later attempts.
TEST_F(VarnholtLoginViewKitTest, StateIsFreshPerAttemptAndAResultWithoutItFails)
{
    server.ScriptSignIn({{"access_token", "T0k"}, {"expires_in", "60"}, {"openid", "O1"}}, false);
    ASSERT_TRUE(kit->open());
    ASSERT_TRUE(PumpMainUntil([&] { return kit->isClosing(); }));
    ASSERT_TRUE(WaitForClose());
    EXPECT_TRUE(login.successes.empty());
    ASSERT_EQ(1u, login.failures.size());
    ASSERT_TRUE(login.failures[0].error.has_value());
    EXPECT_EQ("1001", login.failures[0].serial);
    EXPECT_TRUE(kit->accessToken().empty());

    // This result names no openid and still counts as a success.
    server.ScriptSignIn({{"access_token", "T0k"}, {"expires_in", "60"}});
    kit->open();
    ASSERT_TRUE(WaitForClose());
    const auto pages = PageRequests();
    ASSERT_EQ(2u, pages.size());
    EXPECT_NE(pages[0].params.at("state"), pages[1].params.at("state"));
    EXPECT_EQ(1u, login.successes.size());
}

// The page's result counts only with the state of the attempt it answers: a
// result with another state (forged, or replayed from an earlier attempt)
// is refused whatever token it carries.
TEST_F(VarnholtLoginViewKitTest, WebResultWithAnotherAttemptsStateFails)
{
    // The first attempt ends well; its state is what a replay would carry.
    server.ScriptSignIn({{"access_token", "T0k"}, {"expires_in", "60"}, {"openid", "O1"}});
    ASSERT_TRUE(kit->open());
    // Waiting straight after open() works because the window already exists when open() returns;
    // otherwise the predicate would hold at once and the checks below would find nothing.
    ASSERT_TRUE(WaitForClose());
    ASSERT_EQ(1u, login.successes.size());
    ASSERT_EQ(1u, PageRequests().size());
    const std::string earlier = PageRequests()[0].params.at("state");

    // The empty case differs from a result without state: here the entry is present but has no
    // value.
    struct Case
    {
        const char* what;
        std::string state;
    } cases[] = {
        {"forged", "0000000000000000"},
        {"replayed from the earlier attempt", earlier},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        login.successes.clear();
        login.failures.clear();
        kit->clearData(); // as the session does before each attempt
        // The state is given as an ordinary entry, and false keeps the genuine one from being
        // added, so the kit sees exactly the value of the case.
        server.ScriptSignIn({{"access_token", "F0rged"}, {"expires_in", "60"}, {"openid", "O2"}, {"state", c.state}},
                            false);
        ASSERT_TRUE(kit->open()) << c.what;
        ASSERT_TRUE(WaitForClose()) << c.what;
        EXPECT_TRUE(login.successes.empty()) << c.what;
        ASSERT_EQ(1u, login.failures.size()) << c.what;
        EXPECT_TRUE(login.failures[0].error.has_value()) << c.what;
        EXPECT_TRUE(kit->accessToken().empty()) << c.what;
        EXPECT_TRUE(kit->openId().empty()) << c.what;
    }
}

// The page gives up by redirecting to the app's scheme with "cancel". The kit closes the window
// and then reports a failure with a null error, which lets a caller tell giving up from a real
// fault.
TEST_F(VarnholtLoginViewKitTest, CancelPageReportsFailureWithoutError)
{
    server.Route(FakeVarnholtServer::kAuthorizePath, FakeVarnholtReply::Redirect("varnholt42://cancel"));
    kit->open();
    ASSERT_TRUE(PumpMainUntil([&] { return kit->isClosing(); }));
    ASSERT_TRUE(WaitForClose());
    ASSERT_EQ(1u, login.failures.size());
    EXPECT_FALSE(login.failures[0].error.has_value());
}

TEST_F(VarnholtLoginViewKitTest, PageLoadingItselfIsRefusedAfter21Loads)
{
    server.Route(FakeVarnholtServer::kAuthorizePath, [this](const FakeVarnholtRequest& request) {
        // Redirects to the same path and query, a loop that would never end by itself. The kit
        // lets 21 loads through, the first and 20 repeats, and refuses the next.
        return FakeVarnholtReply::Redirect(server.Url(request.path + "?" + request.query));
    });
    kit->open();
    ASSERT_TRUE(PumpMainUntil([&] { return !kit->webViewController()->webview()->isLoading(); }));
    EXPECT_EQ(21u, PageRequests().size());
    EXPECT_EQ(0u, kit->loginCount());
    EXPECT_TRUE(login.failures.empty()) << "a refused load is no network error";
    EXPECT_NE(nullptr, kit->window());
}

TEST_F(VarnholtLoginViewKitTest, NetworkErrorIsReportedAndTheWindowStays)
{
    // Injected before open() so that the first load meets it. The code must reach the delegate
    // unchanged, and the failure arrives without a close, so there is no WaitForClose here.
    VarnholtWebView::InjectLoadError(VarnholtError(kVarnholtURLErrorDomain, -1009));
    kit->open();
    ASSERT_TRUE(PumpMainUntil([&] { return !login.failures.empty(); }));
    ASSERT_TRUE(login.failures[0].error.has_value());
    EXPECT_EQ(-1009, login.failures[0].error->code);
    EXPECT_NE(nullptr, kit->window());
    EXPECT_FALSE(kit->isClosing());
}

TEST_F(VarnholtLoginViewKitTest, BrowserFallbackWithoutBrowserReopensThePageWithBrowserError)
{
    SharingUrlDispatcher::SetBrowserAvailable(false);
    server.Route(FakeVarnholtServer::kAuthorizePath, [](const FakeVarnholtRequest& request) {
        // The mark decides the answer: the first, unmarked request is sent to the browser, the
        // reopened one gets a plain page. Without this branch the page would keep asking for a
        // browser.
        if (request.params.count("browser_error"))
            return FakeVarnholtReply::Html("<html><title>again</title></html>");
        return FakeVarnholtReply::Redirect("auth://browser?fall_to_wv=1");
    });
    kit->open();
    // Both conditions are needed, since the server may have recorded the second request while the
    // web view is still loading its reply.
    ASSERT_TRUE(
        PumpMainUntil([&] { return PageRequests().size() == 2 && !kit->webViewController()->webview()->isLoading(); }));
    const auto pages = PageRequests();
    EXPECT_EQ(0u, pages[0].params.count("browser_error"));
    EXPECT_EQ("1", pages[1].params.at("browser_error"));
    EXPECT_FALSE(kit->isBrowserError()) << "the flag is spent on the page it marked";
    EXPECT_TRUE(SharingUrlDispatcher::BrowserOpened().empty());
    EXPECT_TRUE(login.failures.empty());
}

namespace {

struct BrowserAttempt
{
    std::string url;
    std::map<std::string, std::string> query;
};

// Takes the latest address handed to the browser. If there was none, the url stays empty and a
// caller's query.at() throws, so callers first assert that openWithSafari returned true.
BrowserAttempt LastBrowserAttempt()
{
    BrowserAttempt attempt;
    if (!SharingUrlDispatcher::BrowserOpened().empty())
        attempt.url = SharingUrlDispatcher::BrowserOpened().back();
    attempt.query = URLExtend::dictionaryByParseUrlFromSeparator(attempt.url, "?");
    return attempt;
}

} // namespace

TEST_F(VarnholtLoginViewKitTest, BrowserAttemptCarriesKeySerialAndOwnRedirect)
{
    ASSERT_TRUE(kit->openWithSafari());
    EXPECT_TRUE(kit->isUseSafari());
    const BrowserAttempt attempt = LastBrowserAttempt();
    // rfind with position 0 can match only at the start, so this is a "starts with" check.
    EXPECT_EQ(0u, attempt.url.rfind(server.Url(FakeVarnholtServer::kAuthorizePath) + "?", 0)) << attempt.url;
    EXPECT_EQ("varnholt42://www.site.example/cb", attempt.query.at("redirect_uri"));
    EXPECT_EQ("1", attempt.query.at("browser"));
    EXPECT_EQ("1001", attempt.query.at("serial"));
    EXPECT_EQ(16u, attempt.query.at("token_key").size());
    EXPECT_EQ(16u, attempt.query.at("state").size());

    // Each refusal is tested alone: multitasking is switched back on before the app id changes, so
    // the second false can come only from the missing scheme.
    VarnholtApplication::setMultitaskingSupported(false);
    EXPECT_FALSE(kit->openWithSafari());
    VarnholtApplication::setMultitaskingSupported(true);
    kit->setAuthorData("43", "cb", {});
    EXPECT_FALSE(kit->openWithSafari()) << "varnholt43 is not among the app's schemes";
}

TEST_F(VarnholtLoginViewKitTest, BrowserResultsAndTheirFailures)
{
    // One row per result address. A result can be taken and still be a failure: `taken` is what
    // handleOpenURL returns, `success` is which callback follows.
    struct Case
    {
        const char* name;
        // Fills the result's entries from the attempt's key and state.
        std::function<std::string(const std::string& key, const std::string& state)> fragment;
        bool taken;
        bool success;
        std::optional<long> errorCode; // of a failure; nullopt: no error object
    };
    const std::string token = "tok-ABC";
    const Case cases[] = {
        {"token and lifetime",
         [&](const std::string& k, const std::string& s) {
             return "access_token=" + VarnholtApiTool::encryAccessToken(token, k) +
                    "&expires_in=60&openid=O&pay_token=P&serial=1001&state=" + s;
         },
         true, true, std::nullopt},
        {"no lifetime",
         [&](const std::string& k, const std::string& s) {
             // Token, key and state are right, so the missing expires_in alone causes the failure.
             return "access_token=" + VarnholtApiTool::encryAccessToken(token, k) + "&serial=1001&state=" + s;
         },
         true, false, 10},
        {"odd-length token",
         [&](const std::string&, const std::string& s) {
             return "access_token=abc&expires_in=60&serial=1001&state=" + s;
         },
         true, false, 10},
        {"foreign state",
         [&](const std::string& k, const std::string&) {
             // Sixteen zeros have the length of a real state, so it is the value that gets
             // refused.
             return "access_token=" + VarnholtApiTool::encryAccessToken(token, k) +
                    "&expires_in=60&serial=1001&state=0000000000000000";
         },
         true, false, 10},
        {"denied",
         [](const std::string&, const std::string&) { return std::string("error=access_denied&serial=1001"); }, true,
         false, std::nullopt},
        {"service error",
         [](const std::string&, const std::string&) { return std::string("error=bad&error_code=7&serial=1001"); }, true,
         false, 7},
        {"unknown serial",
         [](const std::string&, const std::string&) { return std::string("error=access_denied&serial=999"); }, false,
         false, std::nullopt},
    };
    for (const Case& c : cases) {
        // Assigns into the same object, so the pointer the kit holds stays valid.
        login = LoginRecorder();
        kit->cleanUp();
        ASSERT_TRUE(kit->openWithSafari()) << c.name;
        const BrowserAttempt attempt = LastBrowserAttempt();
        // The result travels after '#', built from the key and state of this very attempt; values
        // from an earlier round would not match.
        const std::string url =
            "varnholt42://www.site.example/cb#" + c.fragment(attempt.query.at("token_key"), attempt.query.at("state"));
        EXPECT_EQ(c.taken, kit->handleOpenURL(url)) << c.name;
        // Nothing is pumped in between: with no web window to close, the callback must have come
        // before handleOpenURL returned.
        ASSERT_EQ(c.success ? 1u : 0u, login.successes.size()) << c.name;
        if (c.success) {
            EXPECT_EQ(token, kit->accessToken()) << c.name;
            EXPECT_EQ("O", kit->openId()) << c.name;
            EXPECT_EQ("P", kit->payToken()) << c.name;
            EXPECT_EQ("1001", login.successes[0]);
        } else if (c.taken) {
            ASSERT_EQ(1u, login.failures.size()) << c.name;
            EXPECT_EQ(c.errorCode.has_value(), login.failures[0].error.has_value()) << c.name;
            // The EXPECT above does not stop the test, so the error is checked again before it is
            // dereferenced.
            if (c.errorCode && login.failures[0].error)
                EXPECT_EQ(*c.errorCode, login.failures[0].error->code) << c.name;
        } else {
            EXPECT_TRUE(login.failures.empty()) << c.name;
        }
        if (c.taken) {
            EXPECT_EQ(0u, kit->pendingBrowserAttempts()) << c.name;
            EXPECT_FALSE(kit->handleOpenURL(url)) << c.name << ": a result is read once";
        } else {
            // A serial that matches no attempt leaves the pending one waiting for its real result.
            EXPECT_EQ(1u, kit->pendingBrowserAttempts()) << c.name;
        }
    }
    // The last row leaves an attempt pending, so this address is turned down for what it is and
    // not for lack of an attempt.
    EXPECT_FALSE(kit->handleOpenURL("other42://x#a=1"));
}

TEST_F(VarnholtLoginViewKitTest, CallbackScriptRunsOnlyForAPlainNameAndTheLogHidesSecrets)
{
    // The web window has to be open and loaded first, because the callback named by cb runs as a
    // script in its page.
    ASSERT_TRUE(kit->open());
    ASSERT_TRUE(PumpMainUntil([&] { return !kit->webViewController()->webview()->isLoading(); }));
    VarnholtWebView* webview = kit->webViewController()->webview();
    ASSERT_TRUE(kit->openWithSafari());
    BrowserAttempt attempt = LastBrowserAttempt();
    const std::string sealed = VarnholtApiTool::encryAccessToken("secret-token", attempt.query.at("token_key"));
    ASSERT_TRUE(kit->handleOpenURL("varnholt42://www.site.example/cb#cb=onDone&access_token=" + sealed +
                                   "&expires_in=60&openid=OPENID9&serial=1001&state=" + attempt.query.at("state")));
    // The callback is expected as the last of at least two scripts, hence the wait for a count
    // before back() is read.
    ASSERT_TRUE(PumpMainUntil([&] { return webview->scripts().size() >= 2; }));
    const std::string script = webview->scripts().back();
    EXPECT_EQ(0u, script.find("onDone({")) << script;
    EXPECT_NE(std::string::npos, script.find("\"openid\":\"OPENID9\""));
    EXPECT_EQ(1u, login.successes.size());
    EXPECT_TRUE(kit->isClosing());
    // Neither the sealed token nor the openid may appear in a log line, although both were part of
    // the address just handled.
    for (const std::string& line : VarnholtLog::Lines()) {
        EXPECT_EQ(std::string::npos, line.find(sealed)) << line;
        EXPECT_EQ(std::string::npos, line.find("OPENID9")) << line;
    }

    ASSERT_TRUE(WaitForClose());
    kit->open();
    ASSERT_TRUE(PumpMainUntil([&] { return !kit->webViewController()->webview()->isLoading(); }));
    // Fetched again because the earlier pointer belonged to the window that has closed.
    webview = kit->webViewController()->webview();
    const size_t scriptsBefore = webview->scripts().size();
    ASSERT_TRUE(kit->openWithSafari());
    attempt = LastBrowserAttempt();
    // "alert(document.cookie)" is an expression and not a plain name, so it must not reach the
    // page, while the denial itself is still handled.
    kit->handleOpenURL("varnholt42://www.site.example/cb#cb=alert(document.cookie)&error=access_denied&serial=1001");
    // An absence cannot be waited for, so this pumps for a fixed time. The manual clock stays put
    // meanwhile, which keeps the slide unfinished and isClosing() observable.
    PumpMainFor(30);
    EXPECT_EQ(scriptsBefore, webview->scripts().size());
    EXPECT_TRUE(kit->isClosing()) << "without a usable callback the window closes at once";
}
