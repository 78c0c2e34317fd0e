/*
 * Checks the session's REST calls against the loopback server: the path and method used, the
 * callback that gets the reply, and what keeps a call from going out. The table in RestCases()
 * drives the first two tests, so a row added there is checked both with a good session and with
 * spoilt ones. The tests after them mostly take getVipInfo as a sample to look at account keys,
 * HTTPS, missing permissions and cancelling. They open a call, pump the main loop until the host
 * has its reply, and then compare the reply with what the server received. The text tests at the
 * end call static helpers and need no session.
 */
#include "ApiFixture.h"

#include "TestTlsServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

// One operation with what is expected of it. The open function starts the call and tells whether
// the session accepted it.
struct RestCase
{
    const char* name;
    std::function<bool(VarnholtOAuth&)> open;
    // Written without the leading slash, which is how the usage report names the call. The tests
    // add the slash when they ask the server.
    const char* path;
    const char* method;
    const char* callback;
    // The server's code reaches the host mapped onto the SDK's codes.
    bool converted;
    // The usage report counts the call.
    bool reported;
};

VarnholtParams Caller()
{
    return VarnholtParams{{"q", "v"}};
}

const std::vector<RestCase>& RestCases()
{
    // Built on the first call and then shared by reference. The paths must stay distinct, because
    // the server's requests are counted by path and are not cleared between rows.
    static const std::vector<RestCase> cases = {
        {"getUserInfo", [](VarnholtOAuth& s) { return s.getUserInfo(); }, "user/get_simple_userinfo", "GET",
         "getUserInfoResponse", false, false},
        {"getListAlbum", [](VarnholtOAuth& s) { return s.getListAlbum(); }, "photo/list_album", "GET",
         "getListAlbumResponse", false, false},
        {"getListPhotoWithParams", [](VarnholtOAuth& s) { return s.getListPhotoWithParams(Caller()); },
         "photo/list_photo", "GET", "getListPhotoResponse", false, false},
        {"addShareWithParams", [](VarnholtOAuth& s) { return s.addShareWithParams(Caller()); }, "share/add_share",
         "POST", "addShareResponse", false, true},
        {"uploadPicWithParams", [](VarnholtOAuth& s) { return s.uploadPicWithParams(Caller()); },
         "photo/upload_pic", "POST", "uploadPicResponse", false, true},
        {"addAlbumWithParams", [](VarnholtOAuth& s) { return s.addAlbumWithParams(Caller()); }, "photo/add_album",
         "POST", "addAlbumResponse", false, false},
        {"addOneBlogWithParams", [](VarnholtOAuth& s) { return s.addOneBlogWithParams(Caller()); },
         "blog/add_one_blog", "POST", "addOneBlogResponse", false, false},
        {"checkPageFansWithParams", [](VarnholtOAuth& s) { return s.checkPageFansWithParams(Caller()); },
         "user/check_page_fans", "GET", "checkPageFansResponse", false, false},
        {"addTopicWithParams", [](VarnholtOAuth& s) { return s.addTopicWithParams(Caller()); },
         "songbird/add_topic", "POST", "addTopicResponse", false, true},
        {"getVipInfo", [](VarnholtOAuth& s) { return s.getVipInfo(); }, "user/get_vip_info", "GET",
         "getVipInfoResponse", true, false},
        {"getVipRichInfo", [](VarnholtOAuth& s) { return s.getVipRichInfo(); }, "user/get_vip_rich_info", "GET",
         "getVipRichInfoResponse", true, false},
        {"matchNickTips", [](VarnholtOAuth& s) { return s.matchNickTips(Caller()); },
         "friends/match_nick_tips_tattler", "GET", "matchNickTipsResponse", true, false},
        {"getIntimateFriends", [](VarnholtOAuth& s) { return s.getIntimateFriends(Caller()); },
         "friends/get_intimate_friends_tattler", "GET", "getIntimateFriendsResponse", true, false},
        {"didFinishedSetUserLocalPic",
         [](VarnholtOAuth& s) {
             VarnholtImage image;
             image.Assign(2, 2, std::vector<uint8_t>(16, 7));
             // This operation returns a sequence number, not a bool: above 0 means started, -1
             // means refused. The picture dies with this lambda, so the call must have taken what
             // it needs by the time it returns.
             return s.didFinishedSetUserLocalPic(nullptr, &image, "me.png") > 0;
         },
         "user/set_user_face", "POST", "setUserHeadpicResponse", true, true},
    };
    return cases;
}

// Whether a request carried the parameter, in its query, form body or
// multipart body.
bool Carries(const FakeVarnholtRequest& request, const std::string& key, const std::string& value)
{
    const std::string pair = key + "=" + value;
    // In a multipart body a blank line ends the part's headers and the value follows. A part with
    // anything after its name, such as a file name, does not match this form.
    const std::string part = "name=\"" + key + "\"\r\n\r\n" + value + "\r\n";
    // The "&" added to both sides lets the last pair match and stops a value from matching as a
    // mere beginning: "q=v&" is found in "a=1&q=v&" but not in "q=vw&". Nothing is decoded, so the
    // values looked for should need no escaping.
    return (request.query + "&").find(pair + "&") != std::string::npos ||
           (request.body + "&").find(pair + "&") != std::string::npos || request.body.find(part) != std::string::npos;
}

} // namespace

TEST_F(VarnholtApiTest, EachOperationCallsItsPathAndAnswersItsCallback)
{
    // "ret" 100014 is an expired token: the converted rows say so in the
    // SDK's code (3), the others pass the reply on as it came.
    server.ScriptRestApi(R"({"ret":100014,"msg":"token expired","nickname":"N"})");
    for (const RestCase& c : RestCases()) {
        SCOPED_TRACE(c.name);
        api.replies.clear();
        // The report is compared as a whole below, so calls counted for earlier rows must be gone.
        StatisticsProbe::ClearEvents();
        ASSERT_TRUE(c.open(*session));
        EXPECT_EQ(1u, session->apiRequests().size());
        ASSERT_TRUE(WaitForReplies(1));

        ASSERT_EQ(1u, api.replies.size());
        EXPECT_EQ(c.callback, api.replies[0].first);
        const APIResponse& reply = api.replies[0].second;
        // A reply that arrived gives 0 here even when the server refused the call. Compare the
        // HTTPS test, where the transport fails and this is 1.
        EXPECT_EQ(0, reply.retCode);
        EXPECT_EQ(c.converted ? 3 : 0, reply.detailRetCode);
        // The converted rows keep the server's own code in the JSON as well, so the host can read
        // both.
        EXPECT_EQ(100014, reply.jsonResponse.value("ret", 0));
        EXPECT_EQ(c.reported ? std::vector<std::string>{c.path} : std::vector<std::string>{}, ReportedApis());

        const auto requests = server.Requests(std::string("/") + c.path);
        ASSERT_EQ(1u, requests.size());
        EXPECT_EQ(c.method, requests[0].method);
        EXPECT_TRUE(Carries(requests[0], "access_token", "T"));
        EXPECT_TRUE(Carries(requests[0], "openid", "O"));
        EXPECT_TRUE(Carries(requests[0], "oauth_consumer_key", "42"));
        // The name decides whether q=v is looked for, so a new row that passes Caller() needs
        // "Params" in its name to get this check.
        if (std::string(c.name).find("Params") != std::string::npos)
            EXPECT_TRUE(Carries(requests[0], "q", "v")) << "the caller's parameters go along";
        // With a token the session sends no cookie. The cookie belongs to the account key sign-in,
        // tested further down.
        EXPECT_EQ(0u, requests[0].headers.count("cookie"));
        server.Route(std::string("/") + c.path, FakeVarnholtReply::Json("{}")); // answered once
        PumpMainFor(5);
        EXPECT_TRUE(session->apiRequests().empty()) << "the call is dropped with its reply";
    }
}

TEST_F(VarnholtApiTest, EveryOperationNeedsAValidSessionAndOpenId)
{
    struct Session
    {
        const char* name;
        std::function<void(VarnholtOAuth&)> spoil;
    };
    // Each entry spoils one thing in an otherwise good session. The middle one shows that an
    // expiry equal to the present moment already counts as expired.
    const Session sessions[] = {
        {"no token", [](VarnholtOAuth& s) { s.setAccessToken(""); }},
        {"expired now", [](VarnholtOAuth& s) { s.setExpirationDate(SdkClock::SharedNow()); }},
        {"no open id", [](VarnholtOAuth& s) { s.setOpenId(""); }},
    };
    for (const Session& spoilt : sessions) {
        // A new session for each entry keeps the faults from adding up. It shares the fixture's
        // host, so a stray reply would still show in api.replies.
        auto fresh = std::make_unique<VarnholtOAuth>("42", &api);
        fresh->setAccessToken("T");
        fresh->setExpirationDate(SdkClock::SharedNow() + 60);
        fresh->setOpenId("O");
        spoilt.spoil(*fresh);
        for (const RestCase& c : RestCases()) {
            SCOPED_TRACE(std::string(spoilt.name) + " " + c.name);
            EXPECT_FALSE(c.open(*fresh));
        }
        EXPECT_TRUE(fresh->apiRequests().empty());
        // These two open a screen first and so are not in the table. The title is given so that
        // the refusal can only come from the session, not from the check for an empty title.
        EXPECT_FALSE(fresh->sendStory(VarnholtParams{{"title", "t"}}, {}));
        EXPECT_FALSE(fresh->setUserHeadpic(VarnholtParams{}));
    }
    PumpMainFor(50);
    EXPECT_TRUE(api.replies.empty());
}

TEST_F(VarnholtApiTest, AccountKeyGoesOverPlainHttpUnderApiWithTheCookie)
{
    session->setUin("1234");
    session->setSkey("K");
    // Without its token the session would be refused, as the test above shows; here the uin and
    // skey take the token's place. The open id from SetUp stays.
    session->setAccessToken("");
    ASSERT_TRUE(session->getVipInfo());
    ASSERT_TRUE(WaitForReplies(1));

    // The same operation moves from /user/get_vip_info to /api/user/get_vip_info when the account
    // key is used.
    EXPECT_TRUE(server.Requests("/user/get_vip_info").empty());
    const auto requests = server.Requests("/api/user/get_vip_info");
    ASSERT_EQ(1u, requests.size());
    // The whole header is compared, so the order of the pairs and the closing semicolon count.
    // Both values appear twice, under two spellings of the name.
    EXPECT_EQ("_uin=1234;_oskey=K;uin=1234;skey=K;", requests[0].headers.at("cookie"));
    EXPECT_EQ("1234", requests[0].params.at("uin"));
    EXPECT_EQ("K", requests[0].params.at("skey"));
    // The parameter is left out altogether, not sent empty.
    EXPECT_EQ(0u, requests[0].params.count("access_token"));
    EXPECT_EQ("getVipInfoResponse", api.replies[0].first);
}

TEST_F(VarnholtApiTest, TokenGoesOverHttpsToTheApiHost)
{
    TestTlsServer tls;
    ASSERT_TRUE(tls.IsListening());
    // Scheme and host must be set before the call is opened, because the request already holds its
    // full address when it is read below.
    DeploySettings::Set("varnholt.apiScheme", "https");
    DeploySettings::Set("varnholt.apiHost", "127.0.0.1:" + std::to_string(tls.Port()));
    ASSERT_TRUE(session->getVipInfo());
    ASSERT_EQ(1u, session->apiRequests().size());
    const std::string url = session->apiRequests().begin()->second->request()->url();
    // Searching backwards from position 0 can only match at the start, so this is a prefix test
    // that leaves room for the query.
    EXPECT_EQ(0u, url.rfind(tls.Url("/user/get_vip_info"), 0)) << url;

    // The loopback peer's certificate is its own: the handshake happens and
    // the call fails as any transport failure does.
    ASSERT_TRUE(WaitForReplies(1));
    EXPECT_EQ("getVipInfoResponse", api.replies[0].first);
    EXPECT_EQ(1, api.replies[0].second.retCode);
    // The failed handshake means that no request was served, although the server was listening.
    EXPECT_EQ(0, tls.Served());
}

TEST_F(VarnholtApiTest, MissingPermissionReplyFollowsTheHostsAnswer)
{
    server.Route("/user/get_vip_info", FakeVarnholtReply::Json(R"({"ret":100030,"msg":"no permission"})"));
    struct Case
    {
        // No answer counts as YES: the reply is delivered. Only an explicit false holds it back.
        std::optional<bool> answer;
        bool delivered;
    };
    for (const Case c : {Case{std::nullopt, true}, Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.answer ? (*c.answer ? "YES" : "NO") : "no answer");
        api.replies.clear();
        api.askedPermissions.clear();
        api.incrAuthAnswer = c.answer;
        ASSERT_TRUE(session->getVipInfo());
        if (c.delivered) {
            ASSERT_TRUE(WaitForReplies(1));
            EXPECT_EQ("getVipInfoResponse", api.replies[0].first);
            EXPECT_EQ(3, api.replies[0].second.detailRetCode) << "100030 asks for a new sign-in";
        } else {
            // No reply will come to wait for, so the question to the host marks the moment the
            // server's answer was handled. The pumping after it gives a wrongly delivered reply
            // time to show up.
            ASSERT_TRUE(PumpWithClock([&] { return !api.askedPermissions.empty(); }));
            PumpMainFor(50);
            EXPECT_TRUE(api.replies.empty()) << "withheld so the host can add the permission";
        }
        ASSERT_EQ(1u, api.askedPermissions.size());
        // The permission asked for is the last part of the path: "user/get_vip_info" gives
        // "get_vip_info".
        EXPECT_EQ(std::vector<std::string>{"get_vip_info"}, api.askedPermissions[0]);
        // Clears a call this case may have left pending. The result is ignored because there may
        // be none.
        session->cancel(std::any());
    }
}

TEST_F(VarnholtApiTest, CancelDropsOnePendingCallByItsUserData)
{
    server.Route("/user/get_vip_info", [](const FakeVarnholtRequest&) {
        // The delay keeps the three calls pending while they are being cancelled.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return FakeVarnholtReply::Json(R"({"ret":0})");
    });
    ASSERT_TRUE(session->getVipInfo());
    ASSERT_TRUE(session->getVipInfo());
    VarnholtParams tagged;
    tagged.set(PARAM_USER_DATA, std::string("mine"));
    ASSERT_TRUE(session->matchNickTips(tagged));
    ASSERT_EQ(3u, session->apiRequests().size());

    // The count goes 3, 3, 2, 1, 0: unknown user data drops nothing, "mine" drops the tagged call,
    // empty user data drops one of the two untagged calls and not both, and the last goes by its
    // sequence number.
    EXPECT_FALSE(session->cancel(std::string("other")));
    EXPECT_TRUE(session->cancel(std::string("mine")));
    EXPECT_EQ(2u, session->apiRequests().size());
    EXPECT_TRUE(session->cancel(std::any()));
    ASSERT_EQ(1u, session->apiRequests().size());
    session->deleteAPIRequestBySeq(session->apiRequests().begin()->first);
    EXPECT_TRUE(session->apiRequests().empty());
    // Longer than the server's 200 ms delay, so a reply to a cancelled call would have time to
    // arrive.
    PumpMainFor(400);
    EXPECT_TRUE(api.replies.empty()) << "cancelled calls answer nobody";
}

TEST_F(VarnholtApiTest, UserInfoReplySetsTheNicknameWithEntitiesResolved)
{
    ASSERT_TRUE(session->getUserInfo());
    ASSERT_TRUE(WaitForReplies(1));
    // The session takes the name from the reply it also passes to the host, so it is set once that
    // reply is in.
    EXPECT_EQ("Ann <3 \"B\"", session->userNick());
}

TEST(VarnholtOAuthText, HtmlEscapesAreResolvedInTheirOrder)
{
    // In the first row the input holds a backslash and an "n", two characters that become one
    // newline. "&amp;lt;" stays whole because "&lt;" does not occur in it: "amp;" stands between
    // the "&" and the "lt;".
    const std::pair<const char*, const char*> cases[] = {
        {"a\\nb", "a\nb"},
        {"&#92;n", "\\n"}, // the backslash comes after the newline pass
        {"it&#39;s &quot;x&quot;", "it's \"x\""},
        {"&lt;b&gt;", "<b>"},
        {"&amp;lt;", "&amp;lt;"}, // "&amp;" is not among them
        {"&nbsp;", "&nbsp;"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(std::string(c.second), VarnholtOAuth::stringByVarnholtOSDKReplacingHtmlEscapes(std::string(c.first)));
    }
    // Absent text stays absent, unlike empty text, which comes back empty.
    EXPECT_EQ(std::nullopt, VarnholtOAuth::stringByVarnholtOSDKReplacingHtmlEscapes(std::nullopt));
}

TEST(VarnholtOAuthText, JsonValueParsesOrAnswersNothing)
{
    EXPECT_EQ(nlohmann::json({{"a", 1}}), VarnholtOAuth::JSONValue(std::string(R"({"a":1})")));
    // Malformed text gives an empty optional and no exception reaches the caller.
    EXPECT_EQ(std::nullopt, VarnholtOAuth::JSONValue(std::string("{bad")));
    EXPECT_EQ(std::nullopt, VarnholtOAuth::JSONValue(std::nullopt));
}
