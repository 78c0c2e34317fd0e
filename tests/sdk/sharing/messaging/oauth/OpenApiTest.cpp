/*
 * Tests sign-on through another app, where request and reply travel as records on pasteboards and
 * URLs carry the switch between apps. A fake messaging app answers the session's request and opens
 * the varnholt42 scheme; the handler set in SetUp passes that URL to VarnholtOAuth::HandleOpenURL,
 * which leads to the host's events. Other tests cover the fallback to the web page, sharing
 * through the social-space app, and which report traffic leaves the process. Replies arrive only
 * while the main loop is pumped, so a test scripts the answer, starts the sign-on and then pumps.
 */
#include "OAuthFixture.h"

#include "APIResponse.h"
#include "FakeMivoSignOnApp.h"
#include "OpenApi.h"
#include "Orvik.h"
#include "RecordingListener.h"
#include "ReportSwitch.h"
#include "SharingDevice.h"
#include "SharingPasteboard.h"
#include "VarnholtWebViewLoadJs.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The last path segment repeats kGeneralType, the pasteboard type the record is stored under. The
// spelling "generalpastboard" is part of the URL as it is matched here, so it must not be
// corrected on one side only.
constexpr const char* kGeneralSignOnUrl =
    "mmivoOpensdkSSoLogin://SSoLogin/varnholt42/com.varnholt.varnholt42?generalpastboard=1";
constexpr const char* kGeneralType = "com.varnholt.varnholt42";

class OpenApiTest : public VarnholtOAuthTest
{
protected:
    void SetUp() override
    {
        OpenApi::Reset();
        SharingDevice::Reset();
        VarnholtOAuthTest::SetUp();
        // An assertion that fails in the base SetUp returns only from that function; without this
        // check the rest would run with no session.
        if (HasFatalFailure())
            return;
        mivo.Install();
        // The game holds its own scheme and hands what opens it to the SDK.
        SharingUrlDispatcher::SetHandler("varnholt42", [this](const std::string& url) {
            handled.push_back(VarnholtOAuth::HandleOpenURL(url));
        });
    }
    void TearDown() override
    {
        mivo.Uninstall();
        VarnholtOAuthTest::TearDown();
        SharingDevice::Reset();
        OpenApi::Reset();
    }

    bool SignIn()
    {
        if (!session->authorize({"get_user_info", "add_share"}, false))
            return false;
        // Any event ends the wait, a refusal as well as a login, so callers check which one came.
        // A test that signs in repeatedly must clear host.events before each call, or the wait
        // ends at once on the previous round's event.
        return PumpMainUntil([&] { return !host.events.empty(); });
    }

    std::optional<SharingBytes> GeneralItem() const
    {
        return SharingPasteboard::generalPasteboard().dataForPasteboardType(kGeneralType);
    }

    FakeMivoSignOnApp mivo;
    std::vector<bool> handled;
};

} // namespace

TEST_F(OpenApiTest, SignOnThroughTheGeneralPasteboard)
{
    mivo.ScriptLogin("O", "T", "P");
    // Read before the request, so that the expiry can be compared exactly: this test never moves
    // the manual clock, and the scripted login is expected to last 3600 s from here.
    const double start = SdkClock::SharedNow();
    ASSERT_TRUE(session->authorize({"get_user_info", "add_share"}, false));
    EXPECT_TRUE(host.events.empty()) << "nothing until the reply URL";
    EXPECT_TRUE(OpenApi::isSignOnPending());
    ASSERT_TRUE(PumpMainUntil([&] { return !host.events.empty(); }));

    ASSERT_EQ(1u, mivo.received().size());
    const FakeMivoSignOnApp::Received& request = mivo.received()[0];
    EXPECT_EQ(kGeneralSignOnUrl, request.url);
    ASSERT_TRUE(request.request.has_value());
    const std::map<std::string, std::string> expected = {
        {"scope", "get_user_info,add_share"}, {"app_id", "42"},           {"client_id", "42"},
        {"app_name", "Game"},                 {"response_type", "token"},
    };
    // The whole map is compared, so an additional text in the request fails the test just as a
    // missing one does.
    EXPECT_EQ(expected, request.request->texts);

    EXPECT_EQ(std::vector<std::string>{"login"}, host.events);
    EXPECT_EQ(std::vector<bool>{true}, handled);
    EXPECT_EQ("O", session->openId());
    EXPECT_EQ("T", session->accessToken());
    EXPECT_EQ("P", session->payToken());
    ASSERT_TRUE(session->expirationDate().has_value());
    EXPECT_DOUBLE_EQ(start + 3600, *session->expirationDate());
    EXPECT_FALSE(OpenApi::isSignOnPending());
    const std::optional<SharingBytes> left = GeneralItem();
    EXPECT_TRUE(!left || left->empty()) << "the reply record is cleared once read";
    PumpMainFor(20);
    EXPECT_TRUE(server.Requests(FakeVarnholtServer::kAuthorizePath).empty()) << "no page";
}

// A reply without a usable lifetime falls back to 2592000 s, which is 30 days, while an explicit
// "0" means no practical end. With the clock at 1000, "60" gives an expiry of 1060.
TEST_F(OpenApiTest, ReplyLifetimeGivesTheExpiry)
{
    struct Case
    {
        const char* name;
        std::optional<std::string> expiresIn;
        double lifetime; // 0: the distant future
    };
    const Case cases[] = {
        {"absent", std::nullopt, 2592000},
        {"zero", std::string("0"), 0},
        {"sixty", std::string("60"), 60},
        {"no number", std::string("abc"), 2592000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.events.clear();
        std::map<std::string, std::string> reply = {{"openid", "O"}, {"access_token", "T"}};
        if (c.expiresIn)
            reply["expires_in"] = *c.expiresIn;
        mivo.ScriptReply(reply);
        const double start = SdkClock::SharedNow();
        ASSERT_TRUE(SignIn());
        EXPECT_EQ(std::vector<std::string>{"login"}, host.events);
        ASSERT_TRUE(session->expirationDate().has_value());
        // The 0 in the table is only a marker for kDistantFuture; it is not added to the start
        // time.
        EXPECT_DOUBLE_EQ(c.lifetime ? start + c.lifetime : VarnholtOAuth::kDistantFuture,
                         *session->expirationDate());
    }
}

// Each reply is applied over a full set of old values, which shows what is replaced, cleared or
// kept. A missing open id or encrytoken clears the old value, a missing pay token keeps it, and a
// cancelled reply leaves all four alone. The reply with no open id still stores its access token,
// although the host is told the sign-in failed.
TEST_F(OpenApiTest, RepliesSetTokensAndTellTheSignIn)
{
    struct Case
    {
        const char* name;
        std::map<std::string, std::string> reply;
        std::string event;
        std::string openId, token, payToken, encryToken;
    };
    const Case cases[] = {
        {"cancelled keeps the tokens", {{"user_cancelled", "YES"}}, "notLogin:YES", "O0", "T0", "P0", "E0"},
        {"no open id", {{"access_token", "T"}}, "notLogin:NO", "", "T", "P0", ""},
        {"no pay token keeps the old one, no encrytoken clears it",
         {{"openid", "O"}, {"access_token", "T"}},
         "login",
         "O",
         "T",
         "P0",
         ""},
        {"everything",
         {{"openid", "O"}, {"access_token", "T"}, {"pay_token", "P"}, {"encrytoken", "E"}, {"nickname", "Ann Lee"}},
         "login",
         "O",
         "T",
         "P",
         "E"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.events.clear();
        // Set again in every round, because the session is shared and the previous case has
        // changed its tokens.
        session->setOpenId("O0");
        session->setAccessToken("T0");
        session->setPayToken("P0");
        session->setEncryToken("E0");
        session->setUserNick("N0");
        mivo.ScriptReply(c.reply);
        ASSERT_TRUE(SignIn());
        EXPECT_EQ(std::vector<std::string>{c.event}, host.events);
        EXPECT_EQ(c.openId, session->openId());
        EXPECT_EQ(c.token, session->accessToken());
        EXPECT_EQ(c.payToken, session->payToken());
        EXPECT_EQ(c.encryToken, session->encryToken());
        // A sign-in starts without a name, and the sign-on reply carries
        // none: a "nickname" in it is not read.
        EXPECT_EQ("", session->userNick());
    }
}

TEST_F(OpenApiTest, WithoutAUsableAppTheWebRouteSignsIn)
{
    struct Case
    {
        const char* name;
        std::function<void(FakeMivoSignOnApp&)> setUp;
    };
    const Case cases[] = {
        {"7.0 without the general-pasteboard scheme", [](FakeMivoSignOnApp& app) { app.Install(false); }},
        {"no messaging app", [](FakeMivoSignOnApp& app) { app.Uninstall(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.events.clear();
        c.setUp(mivo);
        server.ScriptSignIn({{"access_token", "T"}, {"expires_in", "60"}, {"openid", "O"}});
        // The server's request list carries over between rounds, so the check below is for one
        // more page than before.
        const size_t pagesBefore = server.Requests(FakeVarnholtServer::kAuthorizePath).size();
        // The direct call shows that the app switch itself refuses; the session's authorize then
        // succeeds by loading the page instead.
        EXPECT_FALSE(OpenApi::authorizeWithPermission({"get_user_info"}, session.get(), 0));
        ASSERT_TRUE(session->authorize({"get_user_info"}, false));
        // The web route opens a window whose slide runs on the manual clock, so the clock has to
        // advance while pumping. The app route needs only PumpMainUntil.
        ASSERT_TRUE(PumpWithClock([&] { return !host.events.empty(); }));
        EXPECT_EQ(std::vector<std::string>{"login"}, host.events);
        EXPECT_EQ(pagesBefore + 1, server.Requests(FakeVarnholtServer::kAuthorizePath).size());
        EXPECT_TRUE(mivo.received().empty());
    }
}

TEST_F(OpenApiTest, OlderSystemUsesANamedPasteboardRemovedOnceRead)
{
    SharingDevice::SetSystemVersion("6.1");
    // The same install without the general-pasteboard scheme that sends 7.0 to the web page is
    // enough on 6.1, where the request travels on a named pasteboard.
    mivo.Install(false);
    mivo.ScriptLogin("O", "T", "P");
    ASSERT_TRUE(SignIn());
    EXPECT_EQ(std::vector<std::string>{"login"}, host.events);
    ASSERT_EQ(1u, mivo.received().size());
    const FakeMivoSignOnApp::Received& request = mivo.received()[0];
    EXPECT_FALSE(request.general);
    EXPECT_NE(std::string::npos, request.url.find("?generalpastboard=0"));
    ASSERT_TRUE(request.request.has_value());
    EXPECT_EQ("42", *request.request->text("app_id"));
    // The request's place is the pasteboard's name. Finding nothing under it after the login shows
    // that the pasteboard itself is gone, not merely emptied.
    EXPECT_FALSE(SharingPasteboard::pasteboardWithName(request.place, false).has_value());
}

TEST_F(OpenApiTest, RepliesCountOnlyForAPendingSignOnOnTheRegisteredScheme)
{
    mivo.ScriptLogin("O", "T", "P");
    ASSERT_TRUE(SignIn());
    ASSERT_EQ(std::vector<std::string>{"login"}, host.events);
    // A value that differs from both replies, so an overwrite by either one would be noticed.
    session->setOpenId("kept");

    // The app answers again on its own: a reply nobody asked for.
    OpenApiRecord forged;
    forged.texts = {{"openid", "forged"}, {"access_token", "forged"}};
    SharingPasteboard::generalPasteboard().setData(*SharingKeyedArchiver::archivedDataWithRootObject(forged),
                                                   kGeneralType);
    // True means only that the URL was recognised as a sign-on reply. With no sign-on pending its
    // record changes nothing: the open id stays and no second event is sent.
    EXPECT_TRUE(OpenApi::handleOpenURL("varnholt42://arborapp/x/0?generalpastboard=1"));
    EXPECT_EQ("kept", session->openId());
    EXPECT_EQ(1u, host.events.size());

    // Another app's scheme is no reply.
    EXPECT_FALSE(OpenApi::processMessage("varnholt43://arborapp/x/0?generalpastboard=1"));
    // One path segment goes to the session (which has no browser sign-in).
    EXPECT_FALSE(OpenApi::handleOpenURL("varnholt42://arborapp/0"));
    EXPECT_EQ("kept", session->openId());
}

// Logging out detaches the session from the app switch, so both a new request and an incoming URL
// are refused. Setting the delegate, even to the same host, connects it again; the scheme is kept
// throughout.
TEST_F(OpenApiTest, LogoutStopsTheAppSwitchUntilTheDelegateIsSetAgain)
{
    session->logout(nullptr);
    host.events.clear();
    EXPECT_FALSE(OpenApi::authorizeWithPermission({"get_user_info"}, session.get(), 0));
    EXPECT_FALSE(OpenApi::handleOpenURL("varnholt42://arborapp/0"));
    EXPECT_EQ("varnholt42", OpenApi::appScheme()) << "the scheme stays";

    session->setSessionDelegate(&host);
    mivo.ScriptLogin("O", "T", "P");
    ASSERT_TRUE(SignIn());
    EXPECT_EQ(std::vector<std::string>{"login"}, host.events);
}

TEST_F(OpenApiTest, EmptyDisplayNameRefusesTheAppSwitch)
{
    // The scheme is still declared, so the absent display name is the only reason left for the
    // refusal. The refusal must come before anything is marked pending or sent.
    info.WriteFile("bare.json", R"({"CFBundleURLTypes":[{"CFBundleURLSchemes":["varnholt42"]}]})");
    SharingAppInfo::UseInfoFile(info.File("bare.json"));
    EXPECT_FALSE(OpenApi::authorizeWithPermission({"get_user_info"}, session.get(), 0));
    EXPECT_FALSE(OpenApi::isSignOnPending());
    PumpMainFor(20);
    EXPECT_TRUE(mivo.received().empty());
}

TEST_F(OpenApiTest, RecordsOnPasteboardsAreOwnerOnly)
{
    for (const char* version : {"7.0", "6.1"}) {
        SCOPED_TRACE(version);
        SharingDevice::SetSystemVersion(version);
        mivo.Install(std::string(version) == "7.0");
        mivo.ScriptLogin("O", "T", "P");
        // The main loop is not pumped yet, so the app has not consumed the request and its record
        // is still on disk for the walk below.
        ASSERT_TRUE(session->authorize({"get_user_info"}, false));
        size_t records = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(SharingPasteboard::RootFolder())) {
            if (!entry.is_regular_file() || entry.path().filename() == ".lock")
                continue;
            ++records;
            // Masking with perms::all keeps the special bits in the comparison too, so the mode
            // has to be exactly 0600.
            EXPECT_EQ(std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                      entry.status().permissions() & std::filesystem::perms::all)
                << entry.path();
        }
        // Without this the loop could pass by finding no record at all.
        EXPECT_GE(records, 1u);
        // Drops the login of the previous round, which would otherwise end the wait before this
        // round's reply.
        host.events.clear();
        ASSERT_TRUE(PumpMainUntil([&] { return !host.events.empty(); }));
    }
}

TEST_F(OpenApiTest, QueryParsing)
{
    // One pair for each rule: "a=b=c" has two equals signs and is dropped, as is "=x" with its
    // empty key; "e=" is kept with an empty value, "%20" becomes a space, and the later of two
    // "k2" wins.
    const auto parsed = OpenApi::dictionaryByParseUrlFromSeparator("x://h/p?a=b=c&=x&e=&k=v%20w&k2=1&k2=2", "?");
    const std::map<std::string, std::string> expected = {{"e", ""}, {"k", "v w"}, {"k2", "2"}};
    EXPECT_EQ(expected, parsed);
    EXPECT_TRUE(OpenApi::dictionaryByParseUrlFromSeparator("x://h/p", "?").empty());
}

TEST_F(OpenApiTest, SocialSpaceProbesAndOpen)
{
    // The probe goes by whether some handler holds the marboropensdk scheme: the version is 0 with
    // none and 1 once one is set.
    EXPECT_EQ(0, OpenApi::arborVersion());
    EXPECT_FALSE(OpenApi::openArbor());
    std::vector<std::string> opened;
    SharingUrlDispatcher::SetHandler("marboropensdk", [&](const std::string& url) { opened.push_back(url); });
    EXPECT_EQ(1, OpenApi::arborVersion());
    EXPECT_TRUE(OpenApi::isArborInstalled());
    EXPECT_TRUE(OpenApi::openArbor());
    // openArbor returns before the handler has run; the URL is delivered while the loop is pumped.
    ASSERT_TRUE(PumpMainUntil([&] { return !opened.empty(); }));
    EXPECT_EQ("marboropensdk://arborapp/varnholt42/", opened[0]);
    // The handler refers to the local vector, so it is removed before that goes out of scope.
    SharingUrlDispatcher::RemoveHandler("marboropensdk");
}

TEST_F(OpenApiTest, TokensOfTheReplyNeverReachTheLog)
{
    // Long distinctive values are needed here: a token such as "O" could match ordinary log text.
    mivo.ScriptLogin("SecretOid", "SecretTok", "SecretPay");
    ASSERT_TRUE(SignIn());
    const std::string log = VarnholtLogText();
    for (const char* secret : {"SecretOid", "SecretTok", "SecretPay"})
        EXPECT_EQ(std::string::npos, log.find(secret)) << secret;
}

TEST_F(OpenApiTest, MessagingAppFormOfTheAppIdSignsOnUnderItsConnectionForm)
{
    // The digits after the prefix are the app id in hexadecimal: 2a is 2 * 16 + 10 = 42, so the
    // request must look the same as for "42". The new session is built before the assignment
    // destroys the old one, so the old one's cleanup must not disturb it.
    session = std::make_unique<VarnholtOAuth>("Mivo0000002a", &host);
    host.session = session.get();
    mivo.ScriptLogin("O", "T", "P");
    ASSERT_TRUE(SignIn());
    ASSERT_EQ(1u, mivo.received().size());
    EXPECT_EQ(kGeneralSignOnUrl, mivo.received()[0].url);
    ASSERT_TRUE(mivo.received()[0].request.has_value());
    EXPECT_EQ("42", mivo.received()[0].request->texts.at("app_id"));
    EXPECT_EQ(std::vector<std::string>{"login"}, host.events);
}

TEST_F(OpenApiTest, SealedTokenOfTheReplyGoesToTheStaticPageAsALiteral)
{
    server.Route("/", FakeVarnholtReply::Html("<html><title>static</title></html>"));
    // Holds a double quote, a single quote, a closing bracket and a comment start, each of which
    // could end or cut short the script's call if the value were pasted in unescaped.
    const std::string sealed = "k\"');steal(//";
    mivo.ScriptReply({{"openid", "O"}, {"access_token", "T"}, {"encrytoken", sealed}});
    ASSERT_TRUE(SignIn());
    VarnholtWebViewLoadJs& loader = VarnholtWebViewLoadJs::getInstance();
    const std::string script = loader.script();
    // The storage key joins open id and app id, "O" and "42". Within the double-quoted literal
    // only the double quote needs a backslash; the rest stays as plain text.
    EXPECT_NE(std::string::npos, script.find(R"(setItem("O_42", encodeURIComponent("k\"');steal(//")))")) << script;
    // Waits for both the page request and the release of the web view, so the load has finished
    // before the log is searched and the session destroyed.
    ASSERT_TRUE(PumpMainUntil([&] { return !server.Requests("/").empty() && loader.webView() == nullptr; }));
    EXPECT_EQ(std::string::npos, VarnholtLogText().find(sealed));

    // The session's end takes the loader's state with it.
    session.reset();
    EXPECT_EQ(std::string::npos, VarnholtWebViewLoadJs::getInstance().script().find("steal"));
}

TEST_F(OpenApiTest, ShareResultsFromTheSocialSpaceReachTheSessionDelegate)
{
    // The social-space app: reads the command record from the named
    // pasteboard in the URL, writes its answer there and opens the game.
    std::optional<SharingBytes> answer;
    std::vector<std::string> commands;
    SharingUrlDispatcher::SetHandler("marboropensdkapi", [&](const std::string& url) {
        commands.push_back(url);
        const std::string prefix = "marboropensdkapi://arborapp/varnholt42/";
        // Takes the text between the prefix and the next slash: "<prefix>board/1" gives "board".
        const std::string name = url.substr(prefix.size(), url.find('/', prefix.size()) - prefix.size());
        OpenApiRecord reply;
        // The handler sees answer by reference, so each round's assignment decides what is sent.
        // Without one the reply record still goes out, only with no response_data.
        if (answer)
            reply.datas["response_data"] = *answer;
        std::optional<SharingBytes> bytes = SharingKeyedArchiver::archivedDataWithRootObject(reply);
        std::optional<SharingPasteboard> board = SharingPasteboard::pasteboardWithName(name, true);
        ASSERT_TRUE(bytes && board);
        board->setData(*bytes, OpenApi::kNamedPasteboardType);
        SharingUrlDispatcher::openURL("varnholt42://arborapp/x/1?generalpastboard=0");
    });

    // Takes retCode first, while the table below lists detailRetCode before it: archived(1, 2) is
    // expected back as 2, 1.
    const auto archived = [](int retCode, int detailRetCode) {
        APIResponse response;
        response.retCode = retCode;
        response.detailRetCode = detailRetCode;
        response.jsonResponse = {{"ret", detailRetCode}};
        return response.archivedData();
    };
    struct Case
    {
        const char* name;
        std::optional<SharingBytes> data;
        std::optional<int> detailRetCode; // none: no callback
        int retCode;
    };
    const Case cases[] = {
        {"success", archived(0, 0), 0, 0},
        {"cancelled", archived(1, 2), 2, 1},
        {"no reply in the data", SharingBytes{'n', 'o', 'p', 'e'}, std::nullopt, 0},
        {"no data", std::nullopt, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.stories.clear();
        handled.clear();
        answer = c.data;
        OpenApiRecord command;
        command.texts["app_id"] = "42";
        ASSERT_TRUE(OpenApi::shareWithArborWithData(command));
        // Waits for the URL rather than for a story, because two of the cases end with no
        // callback.
        ASSERT_TRUE(PumpMainUntil([&] { return !handled.empty(); }));
        // The URL counts as handled even when its data cannot be read; only the delegate call is
        // left out.
        EXPECT_EQ(std::vector<bool>{true}, handled);
        if (!c.detailRetCode) {
            EXPECT_TRUE(host.stories.empty());
            continue;
        }
        ASSERT_EQ(1u, host.stories.size());
        EXPECT_EQ(*c.detailRetCode, host.stories[0].detailRetCode);
        EXPECT_EQ(c.retCode, host.stories[0].retCode);
        // The default of -1 matches no case, so a lost "ret" fails instead of passing as 0.
        EXPECT_EQ(*c.detailRetCode, host.stories[0].jsonResponse.value("ret", -1));
    }
    EXPECT_EQ(4u, commands.size());
    SharingUrlDispatcher::RemoveHandler("marboropensdkapi");
}

// Every report service of the messaging SDK (the usage report, the policy
// question, the statistics) at one watching listener: with the deployment's
// reports off nothing reaches it; with them on, only TLS does, unless the
// address is the loopback address itself.
TEST_F(OpenApiTest, ReportsOffSendNothingAndOnLeaveOnlyOverHttps)
{
    struct Case
    {
        const char* what;
        int send;
        const char* scheme;
        bool byName; // "localhost:<port>" rather than "127.0.0.1:<port>"
        bool reaches;
        bool tls;
    } cases[] = {
        {"off", 0, "http", false, false, false},
        {"off, https", 0, "https", true, false, false},
        {"on, plain http to a named host", 1, "http", true, false, false},
        {"on, https to a named host", 1, "https", true, true, true},
        {"on, plain http to the loopback address", 1, "http", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new listener for each round, so the connection counts start from zero.
        RecordingListener reports;
        ASSERT_TRUE(reports.IsListening());
        const std::string address = c.byName ? "localhost:" + std::to_string(reports.Port()) : reports.Host();
        // The old session goes first, and the new one is made only after every setting is in
        // place, because creating a session may already ask the policy question. Signing in goes
        // through the fake app, so the listener sees report traffic only.
        session.reset();
        FreshConfiguration();
        StatisticsProbe::Reset();
        // On Wi-Fi the statistics go out at once.
        OrvikConfigValues statistics = OrvikConfig::getInstance().get();
        statistics.smartReporting = true;
        OrvikConfig::getInstance().set(statistics);
        DeploySettings::Set(ReportSwitch::kSetting, c.send);
        for (const char* service : {"report", "policy"}) {
            DeploySettings::Set(std::string("varnholt.") + service + "Scheme", c.scheme);
            DeploySettings::Set(std::string("varnholt.") + service + "Host", address);
        }
        DeploySettings::Set("statistics.reportUrl", std::string(c.scheme) + "://" + address + "/mstat/report");

        host.events.clear();
        session = std::make_unique<VarnholtOAuth>("42", &host);
        host.session = session.get();
        mivo.ScriptLogin("O", "T", "P");
        ASSERT_TRUE(session->authorize({"get_user_info"}, false));
        ASSERT_TRUE(PumpMainUntil([&] { return !host.events.empty(); }));
        EXPECT_EQ("login", host.events[0]);
        VarnholtDataReport::orvikReportApi("get_user_info");
        // Asked first because statistics are not started when reports are off, and then there is
        // nothing to wait for.
        if (Orvik::isStarted())
            Orvik::getInstance().waitUntilIdle();

        if (c.reaches) {
            // The policy question, the sign-in's report and the statistics.
            const auto began = [&] { return reports.TlsConnections() + reports.PlainConnections(); };
            // At least three connections, one for each service, must arrive. The two checks after
            // it then require all of them to be of the expected kind, TLS or plain.
            ASSERT_TRUE(PumpMainUntil([&] { return began() >= 3; })) << began();
            EXPECT_EQ(c.tls ? 0u : began(), reports.PlainConnections());
            EXPECT_EQ(c.tls ? began() : 0u, reports.TlsConnections());
        } else {
            EXPECT_EQ(0, ConfigManager::GetInstance().requestsSent());
            EXPECT_EQ(0u, VarnholtDataReport::PendingReports());
            // Nothing signals that no connection will come, so the loop is given time in which a
            // late one could still appear.
            PumpMainFor(500);
            EXPECT_TRUE(reports.Connections().empty()) << reports.Connections().size();
        }
        // Follows the switch, not the outcome: with plain http to a named host the statistics do
        // start, yet nothing reaches the listener.
        EXPECT_EQ(c.send != 0, Orvik::isStarted()) << "statistics start only with reports on";
    }
}
