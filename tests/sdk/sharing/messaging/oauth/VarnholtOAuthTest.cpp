/*
 * Drives a session from start to end against a scripted fake server and a recording host, then
 * checks the host's events, the tokens the session holds and the requests the server saw. Most
 * tests follow one path: script the replies, call the session, pump the main loop until the host
 * has an event, then compare. Replies have to be scripted before the call that leads to them.
 * Network state, injected load errors, alerts, the configuration and the datastore are shared by
 * the whole process, so loops clear what a later case could otherwise see.
 */
#include "OAuthFixture.h"

#include "MivoApiDatastore.h"
#include "OpenApi.h"
#include "StatisticsProbe.h"
#include "VarnholtAppidConvert.h"
#include "VarnholtIncrAuthLogic.h"

#include <gtest/gtest.h>

// Here the redirect carries the open id along with the token, so the sign-in completes from the
// page alone and the open id path must stay unvisited.
TEST_F(VarnholtOAuthTest, WebRedirectGivesTokensAndLoginAfterTheClose)
{
    server.ScriptSignIn({{"access_token", "T"}, {"expires_in", "60"}, {"openid", "O"}});
    const double start = SdkClock::SharedNow();
    ASSERT_TRUE(session->authorize({"get_user_info"}, false));
    // The network watch runs from the start of the sign-in and must have ended by the time the
    // login is told, which the same call checks again further down.
    EXPECT_TRUE(session->isWatchingNetwork());
    ASSERT_TRUE(PumpWithClock([&] { return !host.events.empty(); }));
    // The pump moves the shared clock while the fake server answers, as far
    // as the machine's pace takes it: the token expires 60 s after some
    // moment of the sign-in, no sooner than its start and no later than now.
    const double end = SdkClock::SharedNow();

    EXPECT_EQ(std::vector<std::string>{"login"}, host.events);
    EXPECT_TRUE(host.windowGoneAtLogin) << "the login is told once the page's window has gone";
    EXPECT_EQ("T", session->accessToken());
    EXPECT_EQ("O", session->openId());
    // An assertion that stops the test, because the next two lines dereference the optional.
    ASSERT_TRUE(session->expirationDate().has_value());
    EXPECT_GE(*session->expirationDate(), start + 60);
    EXPECT_LE(*session->expirationDate(), end + 60);
    EXPECT_TRUE(session->isSessionValid());
    EXPECT_FALSE(session->isWatchingNetwork());
    EXPECT_TRUE(server.Requests(FakeVarnholtServer::kOpenIdPath).empty());
    const auto pages = server.Requests(FakeVarnholtServer::kAuthorizePath);
    // The size is asserted before the element is read, as index 0 of an empty list would be
    // undefined behaviour.
    ASSERT_EQ(1u, pages.size());
    EXPECT_EQ("get_user_info", pages[0].params.at("scope"));
    EXPECT_EQ("auth://www.site.example", pages[0].params.at("redirect_uri"));
}

// Without an open id in the redirect the sign-in takes a second step: the token from the page is
// sent to the open id path, and the login is told after that reply. The pending count must then be
// back at zero.
TEST_F(VarnholtOAuthTest, RedirectWithoutOpenIdAsksTheServerForIt)
{
    server.ScriptSignIn({{"access_token", "T"}, {"expires_in", "60"}});
    server.ScriptOpenId("1", "O");
    ASSERT_TRUE(session->authorize({"get_user_info"}, false));
    ASSERT_TRUE(PumpWithClock([&] { return !host.events.empty(); }));

    EXPECT_EQ(std::vector<std::string>{"login"}, host.events);
    EXPECT_EQ("O", session->openId());
    EXPECT_EQ(0u, session->pendingWebSignIns());
    const auto asks = server.Requests(FakeVarnholtServer::kOpenIdPath);
    ASSERT_EQ(1u, asks.size());
    // The request identifies itself with the token just received, "T", and with the session's own
    // app id, 42. It must not send an open id parameter, since that is the very value being asked
    // for.
    EXPECT_EQ("T", asks[0].params.at("access_token"));
    EXPECT_EQ("42", asks[0].params.at("oauth_consumer_key"));
    EXPECT_EQ(0u, asks[0].params.count("openid"));
}

// The page step succeeds in every row and the open id step is what breaks. Whatever shape the bad
// reply has, the host must hear exactly one failure that is not a cancellation, and the pending
// sign-in must be dropped.
TEST_F(VarnholtOAuthTest, OpenIdRepliesWithoutAnOpenIdFailTheSignIn)
{
    const char* const bodies[] = {
        "",                                  // empty: used to call nobody
        "callback( {\"client_id\":\"1\"} );", // no open id
        "callback( {\"openid\":\"\"} );",     // an empty one
        "callback( {} );",
        "not json at all",
    };
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        // The wait below ends as soon as the list is not empty, so an event left from the previous
        // body would end it at once and hide the result of this one.
        host.events.clear();
        server.ScriptSignIn({{"access_token", "T"}, {"expires_in", "60"}});
        server.ScriptOpenIdBody(body);
        ASSERT_TRUE(session->authorize({"get_user_info"}, false));
        ASSERT_TRUE(PumpWithClock([&] { return !host.events.empty(); }));
        // Pumping a little longer after the first event gives a second, late event the chance to
        // arrive, so the comparison with a list of one also proves that the failure is not told
        // twice.
        PumpMainFor(20);
        EXPECT_EQ(std::vector<std::string>{"notLogin:NO"}, host.events);
        EXPECT_EQ(0u, session->pendingWebSignIns());
    }
}

// The same sign-in ends in three ways, and the host must be able to tell them apart: no network,
// failure, and cancellation by the user.
TEST_F(VarnholtOAuthTest, PageOutcomesReachTheDelegate)
{
    struct Case
    {
        // A row names the step that breaks the page, the events the host must get in order, and
        // how many alerts the user must see.
        const char* name;
        std::function<void(FakeVarnholtServer&)> script;
        std::vector<std::string> events;
        size_t alerts;
    };
    // The error code alone separates the first two rows: -1009 becomes the no-network event with
    // one alert, while -1001 in the same domain becomes an ordinary failure without one.
    const Case cases[] = {
        {"offline page",
         [](FakeVarnholtServer&) {
             VarnholtWebView::InjectLoadError(VarnholtError(kVarnholtURLErrorDomain, -1009));
         },
         {"noNetwork"},
         1},
        {"other load error",
         [](FakeVarnholtServer&) { VarnholtWebView::InjectLoadError(VarnholtError(kVarnholtURLErrorDomain, -1001)); },
         {"notLogin:NO"},
         0},
        {"user cancels",
         [](FakeVarnholtServer& s) {
             // Cancelling is a redirect to the app's own scheme, "varnholt" plus the app id 42,
             // with "cancel" as the host. It ends in the same event as a failure, but with YES as
             // its flag.
             s.Route(FakeVarnholtServer::kAuthorizePath, FakeVarnholtReply::Redirect("varnholt42://cancel"));
         },
         {"notLogin:YES"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.events.clear();
        // Alerts and injected errors outlive a sign-in, so both are cleared before the script
        // runs; clearing afterwards would remove the error the script has just injected.
        VarnholtAlertView::Reset();
        VarnholtWebView::ClearInjectedErrors();
        c.script(server);
        ASSERT_TRUE(session->authorize({"get_user_info"}, false));
        ASSERT_TRUE(PumpWithClock([&] { return !host.events.empty(); }));
        PumpMainFor(20);
        EXPECT_EQ(c.events, host.events);
        // The count is asserted first because the texts below are read from element 0.
        ASSERT_EQ(c.alerts, VarnholtAlertView::shown().size());
        if (c.alerts) {
            EXPECT_EQ("网络错误", VarnholtAlertView::shown()[0].title);
            EXPECT_EQ("网络连接不可用。", VarnholtAlertView::shown()[0].message);
            EXPECT_EQ("我知道啦", VarnholtAlertView::shown()[0].cancelButton);
        }
        EXPECT_FALSE(session->isWatchingNetwork());
        EXPECT_EQ(0u, session->pendingWebSignIns());
        // A page that still has a window after the failure is closed without animation, so that
        // the next case does not start on top of it.
        if (session->loginViewKit() && session->loginViewKit()->window())
            session->loginViewKit()->doCloseWithNotAnimation();
    }
}

// With no network at the start, the call itself returns false and both events are already there
// before anything is pumped.
TEST_F(VarnholtOAuthTest, NoNetworkAtTheStartOpensNoPage)
{
    NetworkState::ForceType(NetworkState::kNone);
    EXPECT_FALSE(session->authorize({"get_user_info"}, false));
    // The watch tells the host, and so does the sign-in, whose delegate is
    // the session itself.
    EXPECT_EQ((std::vector<std::string>{"noNetwork", "noNetwork"}), host.events);
    EXPECT_FALSE(session->isWatchingNetwork());
    // The main loop gets time to deliver a page request that should not exist; checking for none
    // straight away would prove little.
    PumpMainFor(20);
    EXPECT_TRUE(server.Requests(FakeVarnholtServer::kAuthorizePath).empty());
}

// An alert belongs to the change from online to offline, not to the state of being offline. The
// network has to come back before another loss counts.
TEST_F(VarnholtOAuthTest, NetworkLossWhileThePageIsOpenAlertsOncePerLoss)
{
    // This page neither redirects nor fails, so the sign-in stays open for the whole test and the
    // watch keeps running.
    server.Route(FakeVarnholtServer::kAuthorizePath, FakeVarnholtReply::Html("<html><title>sign in</title></html>"));
    ASSERT_TRUE(session->authorize({"get_user_info"}, false));
    // One step moves the shared clock by the watch's period and then really pumps for one
    // reachability period plus 30 ms, so that both the timed watch and the reachability check get
    // their turn. The factor 1000 turns seconds into milliseconds.
    auto tick = [&](int seconds) {
        for (int i = 0; i < seconds; ++i) {
            clock->Advance(VarnholtOAuth::kNetworkWatchSeconds);
            PumpMainFor(VarnholtReachability::kCheckSeconds * 1000 + 30);
        }
    };
    tick(2);
    EXPECT_TRUE(VarnholtAlertView::shown().empty());
    NetworkState::ForceType(NetworkState::kNone);
    // Five steps offline cover five periods of the watch and must still add up to one alert.
    tick(5);
    EXPECT_EQ(1u, VarnholtAlertView::shown().size()) << "not one a second";
    // Two steps online let the watch see the recovery. Without them the next loss would look like
    // a continuation of the first, and the count would stay at 1.
    NetworkState::ForceType(NetworkState::kWifi);
    tick(2);
    NetworkState::ForceType(NetworkState::kNone);
    tick(3);
    EXPECT_EQ(2u, VarnholtAlertView::shown().size()) << "a second loss alerts again";
    EXPECT_TRUE(session->isWatchingNetwork()) << "the page is still open";
    // The loss is shown to the user while the host hears nothing, because the sign-in has not
    // ended.
    EXPECT_TRUE(host.events.empty());
}

// Ids that fit neither accepted form leave the session with an empty app id, and such a session
// must refuse to start and must not leave a network watch behind.
TEST_F(VarnholtOAuthTest, RefusedAppIdStartsNothingAndLeavesNoWatch)
{
    // The rows fail for different reasons: letters without the prefix, ten digits where nine are
    // accepted elsewhere in these tests, too few digits after the prefix, a G that is no
    // hexadecimal digit, and a sign.
    for (const char* id : {"abc", "1234567890", "Mivo1234", "Mivo0000002G", "-42"}) {
        SCOPED_TRACE(id);
        VarnholtOAuth refused(id, &host);
        EXPECT_TRUE(refused.appId().empty());
        EXPECT_FALSE(refused.authorize({"get_user_info"}, false));
        EXPECT_FALSE(refused.isWatchingNetwork());
    }
    // The refused sessions are gone by now. Taking the network away and moving the clock on would
    // make a leftover watch raise an alert or an event, so silence shows that none survived.
    NetworkState::ForceType(NetworkState::kNone);
    clock->Advance(3);
    PumpMainFor(VarnholtReachability::kCheckSeconds * 1000 + 30);
    EXPECT_TRUE(VarnholtAlertView::shown().empty());
    EXPECT_TRUE(host.events.empty());
}

// Creating a session writes its app id to the datastore in two forms, decimal for the connection
// and "Mivo" plus eight hexadecimal digits for the scheme.
TEST_F(VarnholtOAuthTest, SessionRegistersTheHostWithTheShareSdk)
{
    MivoApiDatastore::destroy();
    struct Case
    {
        const char* appId;
        MivoText connection;
        MivoText scheme;
    };
    // 42 is 2A in hexadecimal, so "42" gives the scheme Mivo0000002A. The other way round,
    // Mivo0000002B gives 43.
    const Case cases[] = {
        {"42", std::string("42"), std::string("Mivo0000002A")},
        {"Mivo0000002B", std::string("43"), std::string("Mivo0000002B")},
        // Neither form: no registration at all.
        {"x42", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.appId);
        // The datastore is a singleton, so it is destroyed before each session is made. Otherwise
        // the x42 row would still see the values of the row before it and not the absence it
        // checks for.
        MivoApiDatastore::destroy();
        VarnholtOAuth fresh(c.appId, &host);
        EXPECT_EQ(c.connection, MivoApiDatastore::instance().appId());
        EXPECT_EQ(c.scheme, MivoApiDatastore::instance().scheme());
    }
    MivoApiDatastore::destroy();
    VarnholtOAuth fresh("42", &host);
    // Empty texts must arrive in the datastore as absent values, not as present but empty ones.
    fresh.setOpenId("");
    fresh.setUin("");
    EXPECT_FALSE(MivoApiDatastore::instance().openId().has_value());
    EXPECT_FALSE(MivoApiDatastore::instance().uin().has_value());
    fresh.setOpenId("O");
    fresh.setUin("10001");
    EXPECT_EQ(MivoText("O"), MivoApiDatastore::instance().openId());
    EXPECT_EQ(MivoText("10001"), MivoApiDatastore::instance().uin());
    // The values set above are dropped again so that they do not reach a later test through the
    // singleton.
    MivoApiDatastore::destroy();
}

// The lifetime comes as text. Absent, empty and non-numeric texts fall back to 2592000 seconds,
// which is 30 days; "0" means no practical end; a negative number is taken as it is, so "-5" gives
// a moment already past.
TEST_F(VarnholtOAuthTest, LifetimeTextGivesTheExpiry)
{
    // The comparison below tolerates just a few rounding steps of a double, so it relies on the
    // shared clock standing still between this reading and the calls.
    const double now = SdkClock::SharedNow();
    const std::string sixty = "60", zero = "0", abc = "abc", empty, negative = "-5";
    struct Case
    {
        // A pointer, because an absent lifetime (null) and an empty one are separate inputs.
        const std::string* text;
        double expected;
    };
    const Case cases[] = {
        {nullptr, now + 2592000},      {&sixty, now + 60}, {&zero, VarnholtOAuth::kDistantFuture},
        {&abc, now + 2592000},         {&empty, now + 2592000},
        {&negative, now - 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? *c.text : "(absent)");
        EXPECT_DOUBLE_EQ(c.expected, VarnholtOAuth::expirationDateForLifetime(c.text));
    }
}

// Two independent things make a session valid: a token whose expiry is still ahead, or a uin
// together with an skey, which hold even when the expiry has passed.
TEST_F(VarnholtOAuthTest, Validity)
{
    const double now = SdkClock::SharedNow();
    struct Case
    {
        const char* name;
        std::string token;
        std::optional<double> expiry;
        std::string uin, skey, openId;
        bool sessionValid, openIdValid;
    };
    // The edges matter here. An expiry equal to now is already over, a token without a matching
    // expiry is not enough, and a uin without an skey does not count. With uin and skey the open
    // id check passes although the open id itself is empty.
    const Case cases[] = {
        {"nothing", "", std::nullopt, "", "", "", false, false},
        {"token ahead", "T", now + 1, "", "", "O", true, true},
        {"expiry equal to now", "T", now, "", "", "", false, false},
        {"no token", "", now + 100, "", "", "", false, false},
        {"uin and skey", "", now - 100, "1", "k", "", true, true},
        {"uin alone", "T", now - 100, "1", "", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All five values are set in each round because the rows share one session and would
        // otherwise inherit what the previous row left.
        session->setAccessToken(c.token);
        session->setExpirationDate(c.expiry);
        session->setUin(c.uin);
        session->setSkey(c.skey);
        session->setOpenId(c.openId);
        EXPECT_EQ(c.sessionValid, session->isSessionValid());
        EXPECT_EQ(c.openIdValid, session->isOpenIdValid());
    }
}

// Adding permissions reuses the sign-in page, but tells the host "update" instead of "login" and
// replaces the token already held.
TEST_F(VarnholtOAuthTest, IncrementalAuthorisationThroughThePage)
{
    EXPECT_FALSE(session->incrAuthWithPermissions({"add_share"})) << "no token yet";
    session->setAccessToken("T0");
    session->setExpirationDate(SdkClock::SharedNow() + 100);
    // An empty list of permissions is refused even with a valid token, and the pump below shows
    // that neither refusal opened a page.
    EXPECT_FALSE(session->incrAuthWithPermissions({}));
    PumpMainFor(20);
    EXPECT_TRUE(server.Requests(FakeVarnholtServer::kAuthorizePath).empty());

    server.ScriptSignIn({{"access_token", "T1"}, {"expires_in", "60"}, {"openid", "O"}});
    ASSERT_TRUE(session->incrAuthWithPermissions({"add_share"}));
    ASSERT_TRUE(PumpWithClock([&] { return !host.events.empty(); }));
    EXPECT_EQ(std::vector<std::string>{"update"}, host.events);
    EXPECT_EQ("T1", session->accessToken());
    const auto pages = server.Requests(FakeVarnholtServer::kAuthorizePath);
    ASSERT_EQ(1u, pages.size());
    // The isadd flag and the old token T0 mark the request as an extension of an existing
    // authorisation. The scope names just the added permission.
    EXPECT_EQ("1", pages[0].params.at("isadd"));
    EXPECT_EQ("T0", pages[0].params.at("access_token"));
    EXPECT_EQ("add_share", pages[0].params.at("scope"));
    // Reports may still be on their way after the event, so they get time to arrive before the
    // loop checks them. A report without an action counts as empty text and passes.
    PumpMainFor(50);
    for (const auto& report : server.Reports())
        EXPECT_NE("10788", report.params.count("action") ? report.params.at("action") : "")
            << "the page route sends no update report";
}

// Failures of an incremental authorisation carry a reason number: 2 for the user's cancellation, 3
// for the -1009 load error and 1 for the other load error.
TEST_F(VarnholtOAuthTest, IncrementalAuthorisationFailuresGiveReasons)
{
    session->setAccessToken("T0");
    struct Case
    {
        std::function<void()> script;
        std::string event;
    };
    const Case cases[] = {
        {[&] { server.Route(FakeVarnholtServer::kAuthorizePath, FakeVarnholtReply::Redirect("varnholt42://cancel")); },
         "failedUpdate:2"},
        {[&] { VarnholtWebView::InjectLoadError(VarnholtError(kVarnholtURLErrorDomain, -1001)); }, "failedUpdate:1"},
        {[&] { VarnholtWebView::InjectLoadError(VarnholtError(kVarnholtURLErrorDomain, -1009)); }, "failedUpdate:3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        host.events.clear();
        // Injected errors are cleared but the route of the first row stays. The later rows must
        // therefore fail by their load error before the cancel redirect can answer, or they would
        // give reason 2.
        VarnholtWebView::ClearInjectedErrors();
        c.script();
        ASSERT_TRUE(session->incrAuthWithPermissions({"add_share"}));
        ASSERT_TRUE(PumpWithClock([&] { return !host.events.empty(); }));
        EXPECT_EQ(std::vector<std::string>{c.event}, host.events);
        if (session->loginViewKit() && session->loginViewKit()->window())
            session->loginViewKit()->doCloseWithNotAnimation();
    }
}

// The answer is true unless the host says no and there is something to add: a silent host means
// yes, and an empty list gives yes even while the host's answer is false.
TEST_F(VarnholtOAuthTest, MissingPermissionQuestionFollowsTheHost)
{
    VarnholtOAuthSurface* surface = session.get();
    EXPECT_TRUE(surface->varnholtNeedPerformIncrAuth(nullptr, {"add_share"})) << "the host does not answer";
    host.incrAuthAnswer = false;
    EXPECT_FALSE(surface->varnholtNeedPerformIncrAuth(nullptr, {"add_share"}));
    EXPECT_TRUE(surface->varnholtNeedPerformIncrAuth(nullptr, {})) << "nothing to add";
}

// The session is filled by a real sign-in first, so the checks after the logout compare against
// values that were present. The event list is not cleared, which also fixes the order of login and
// logout.
TEST_F(VarnholtOAuthTest, LogoutClearsTheTokensAndTellsTheHost)
{
    server.ScriptSignIn({{"access_token", "T"}, {"expires_in", "60"}, {"openid", "O"}});
    ASSERT_TRUE(session->authorize({"get_user_info"}, false));
    ASSERT_TRUE(PumpWithClock([&] { return !host.events.empty(); }));
    session->logout(nullptr);
    EXPECT_EQ((std::vector<std::string>{"login", "logout"}), host.events);
    EXPECT_TRUE(session->accessToken().empty());
    EXPECT_TRUE(session->openId().empty());
    EXPECT_FALSE(session->expirationDate().has_value());
    EXPECT_TRUE(session->permissions().empty());
    EXPECT_FALSE(session->isSessionValid());
}

// A dialog hands over a token and its expiry but no open id, so the session fetches the open id
// from the server and tells the login after the reply, as it does for a redirect without one.
TEST_F(VarnholtOAuthTest, DialogLoginAsksForTheOpenId)
{
    server.ScriptOpenId("1", "O");
    session->varnholtDialogLogin("T", SdkClock::SharedNow() + 100);
    ASSERT_TRUE(PumpWithClock([&] { return !host.events.empty(); }));
    EXPECT_EQ(std::vector<std::string>{"login"}, host.events);
    EXPECT_EQ("O", session->openId());
    const auto asks = server.Requests(FakeVarnholtServer::kOpenIdPath);
    ASSERT_EQ(1u, asks.size());
    EXPECT_EQ("T", asks[0].params.at("access_token"));
}

// Leaving the open id out of the redirect makes both secrets travel: the token comes in the
// redirect and goes out in the next request, and the open id comes in the reply. The log is read
// after the login, so it covers the whole exchange.
TEST_F(VarnholtOAuthTest, TokensNeverReachTheLog)
{
    server.ScriptSignIn({{"access_token", "SecretTok"}, {"expires_in", "60"}});
    server.ScriptOpenId("1", "SecretOid");
    ASSERT_TRUE(session->authorize({"get_user_info"}, false));
    ASSERT_TRUE(PumpWithClock([&] { return !host.events.empty(); }));
    const std::string log = VarnholtLogText();
    EXPECT_EQ(std::string::npos, log.find("SecretTok"));
    EXPECT_EQ(std::string::npos, log.find("SecretOid"));
}

// Both forms of an app id lead to the same pair, and a configured table can override the plain
// conversion between decimal and hexadecimal.
TEST_F(VarnholtOAuthTest, AppIdsInEitherFormGiveTheConnectionForm)
{
    // The pair links the messaging number 2863311530, which is AAAAAAAA in hexadecimal, to the
    // connection id 100000001. The third and fourth rows below use it in both directions.
    DeploySettings::Set("varnholt.arAppIdTable", nlohmann::json::parse("[[2863311530, 100000001]]"));
    struct Case
    {
        const char* given;
        const char* connection;
        const char* messaging;
    };
    // 123456789 is 075BCD15 in hexadecimal; lower-case digits are accepted and come out in upper
    // case. An empty id is not refused but becomes 0.
    const Case cases[] = {
        {"123456789", "123456789", "Mivo075BCD15"},
        {"Mivo075bcd15", "123456789", "Mivo075BCD15"},
        {"100000001", "100000001", "MivoAAAAAAAA"},
        {"MivoAAAAAAAA", "100000001", "MivoAAAAAAAA"},
        {"", "0", "Mivo00000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        VarnholtOAuth converted(c.given, &host);
        EXPECT_EQ(c.connection, converted.appId());
        // Creating the session also sets state outside it: the static scheme and the default-made
        // converter both answer for the session created last, so these checks belong inside the
        // loop.
        EXPECT_EQ(std::string("varnholt") + c.connection, OpenApi::appScheme());
        EXPECT_EQ(std::string("varnholt") + c.connection + "://www.site.example", converted.getOwnBaseUrl());
        EXPECT_EQ(std::optional<std::string>(c.messaging), VarnholtAppidConvert().GetMMivoAppId());
        // The configuration keeps the id as the host gave it.
        EXPECT_EQ(c.given, ConfigManager::GetInstance().appid());
    }
}

// Nothing here calls the configuration: the fixture's session has already sent the request by
// being created. The count is there at once, but the server sees the request after some pumping.
TEST_F(VarnholtOAuthTest, CreationAsksForTheConfigurationAtOnce)
{
    EXPECT_EQ(1, ConfigManager::GetInstance().requestsSent());
    ASSERT_TRUE(PumpMainUntil([&] { return !server.Requests(ConfigManager::kPolicyPath).empty(); }));
    const FakeVarnholtRequest ask = server.Requests(ConfigManager::kPolicyPath)[0];
    EXPECT_EQ("GET", ask.method);
    EXPECT_EQ("42", ask.params.at("client_id"));
}

TEST_F(VarnholtOAuthTest, ConfigurationReplySwitchesTheSessionsReportsOff)
{
    // The request of the fixture's own session has to be served before the route changes, so that
    // the new reply goes to the session made below.
    ASSERT_TRUE(PumpMainUntil([&] { return !server.Requests(ConfigManager::kPolicyPath).empty(); }));
    server.Route(ConfigManager::kPolicyPath, FakeVarnholtReply::Json(R"({"Common_ta_enable":0})"));
    session.reset();
    FreshConfiguration();
    StatisticsProbe::Reset();
    session = std::make_unique<VarnholtOAuth>("42", &host);
    ASSERT_TRUE(PumpMainUntil([&] { return !ConfigManager::GetInstance().isDataReportEnable(); }));

    EXPECT_EQ(std::optional<bool>(false), VarnholtDataReport::statisticsSwitch());
    // The reply names a single key, yet the configuration holds eight entries, so a partial reply
    // does not shrink it to what was sent.
    EXPECT_EQ(8u, ConfigManager::GetInstance().config().size());

    // A counted call asks for the configuration again, which is fresh, and
    // counts nothing now that reports are off.
    session->setAccessToken("T");
    session->setExpirationDate(SdkClock::SharedNow() + 3600);
    session->setOpenId("O");
    ASSERT_TRUE(session->addShareWithParams(VarnholtParams()));
    EXPECT_EQ(1, ConfigManager::GetInstance().updateAsks());
    EXPECT_EQ(1, ConfigManager::GetInstance().requestsSent());
    EXPECT_TRUE(StatisticsProbe::ReportedApis().empty());
}
