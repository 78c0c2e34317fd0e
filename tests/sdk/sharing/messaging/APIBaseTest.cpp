/*
 * Runs APIBase calls over HTTP against a local fake server and checks the helpers that build and
 * split URLs. A test routes a path to a fixed body, opens a call and pumps the main loop until the
 * selector has stored a reply, then compares the reply with the request the server logged. When a
 * session is given as the target, it can be asked for a missing permission and decides whether the
 * reply is delivered.
 */
#include "APIBase.h"
#include "DeploySettings.h"
#include "FakeVarnholtServer.h"
#include "MessagingPump.h"
#include "URLExtend.h"
#include "URLTools.h"
#include "VarnholtApiTool.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Plays the session a call turns to when a permission is missing: it logs the permissions asked
// for and returns a preset answer, false unless a test changes it.
class SessionDouble : public VarnholtOAuthSurface
{
public:
    bool varnholtNeedPerformIncrAuth(VarnholtOAuthSurface* session,
                                     const std::vector<std::string>& permissions) override
    {
        EXPECT_EQ(nullptr, session);
        asked.push_back(permissions);
        return answer;
    }
    bool answer = false;
    std::vector<std::vector<std::string>> asked;
};

class APIBaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SdkRunLoop::ResetMain();
        // The sequence counter is shared by all calls in the process, so without this reset the
        // numbers would depend on which tests ran before.
        APIBase::resetApiBaseSeq();
        ASSERT_TRUE(server.IsListening());
    }

    // The reply is copied because the selector only gets a reference to it. The lambda holds this
    // fixture's address, so calls must not outlive the fixture.
    APIBase::Selector Collect()
    {
        return [this](APIResponse& reply) { replies.push_back(reply); };
    }

    // Sends a token call to `path` answered with `body` and waits for it.
    void RunCall(VarnholtObject* target, const std::string& path, const std::string& body)
    {
        server.Route(path, FakeVarnholtReply::Json(body));
        APIBase call(target, Collect(), "GET");
        VarnholtParams params;
        call.openUrl(server.Url(path), std::string("T"), std::string("O"), std::string("A"), params);
        // A reply withheld by the session never reaches the list, so the wait also ends once the
        // request has stopped loading. The short pump afterwards lets a reply that is still queued
        // arrive before the call is destroyed.
        PumpMainUntil([&] { return !replies.empty() || !call.request()->loading(); });
        PumpMainFor(20);
    }

    FakeVarnholtServer server;
    std::vector<APIResponse> replies;
};

} // namespace

TEST_F(APIBaseTest, SequenceStartsAt1001)
{
    APIBase first(nullptr, nullptr, "GET");
    APIBase second(nullptr, nullptr, "GET");
    EXPECT_EQ(1001, first.seq());
    EXPECT_EQ(1002, second.seq());
    // The two objects took 1001 and 1002, so the counter now stands at the next number.
    EXPECT_EQ(1003, APIBase::getApiBaseSeq());
}

TEST_F(APIBaseTest, TokenCallAddsCommonParametersAndReturnsUserData)
{
    server.Route("/user/get_user_info", FakeVarnholtReply::Json(R"({"ret":0,"nickname":"n"})"));
    APIBase call(nullptr, Collect(), "GET");
    // The caller's "xml" is there to be overruled: the server must see "json", which shows that
    // the common parameters win over the caller's.
    VarnholtParams params{{"format", "xml"}, {"a", "1"}};
    params.set(PARAM_USER_DATA, std::any(42));
    call.openUrl(server.Url("/user/get_user_info"), std::string("T"), std::nullopt, std::string("A"), params);
    // The user data is taken out of the caller's own map, kept by the call and handed back in the
    // reply; it never goes to the server. Reusing the same map for another call would no longer
    // pass it on.
    EXPECT_FALSE(params.has("userData"));
    ASSERT_TRUE(PumpMainUntil([&] { return !replies.empty(); }));

    const auto requests = server.Requests("/user/get_user_info");
    ASSERT_EQ(1u, requests.size());
    const auto& sent = requests[0].params;
    EXPECT_EQ("json", sent.at("format"));
    EXPECT_EQ("A", sent.at("oauth_consumer_key"));
    EXPECT_EQ("T", sent.at("access_token"));
    EXPECT_EQ("1", sent.at("a"));
    EXPECT_EQ("1.5", sent.at("sdkv"));
    for (const char* key : {"sdkp", "status_os", "status_machine", "status_version"})
        EXPECT_EQ(1u, sent.count(key)) << key;
    // An absent open id leaves the parameter out altogether instead of sending it empty.
    EXPECT_EQ(0u, sent.count("openid"));
    EXPECT_EQ(0u, sent.count("userData"));

    ASSERT_EQ(1u, replies.size());
    EXPECT_EQ(0, replies[0].retCode);
    EXPECT_EQ(1001, replies[0].seq);
    EXPECT_EQ("n", replies[0].jsonResponse["nickname"].get<std::string>());
    EXPECT_EQ(R"({"ret":0,"nickname":"n"})", replies[0].message);
    EXPECT_EQ(42, std::any_cast<int>(replies[0].userData));
}

TEST_F(APIBaseTest, KeyCallSendsSkeyAndUinWithTheCookie)
{
    server.Route("/api/vip", FakeVarnholtReply::Json(R"({"ret":0})"));
    APIBase call(nullptr, Collect(), "GET");
    VarnholtParams params;
    call.openUrlBySkey(server.Url("/api/vip"), std::string("S"), std::string("U"), std::string("A"), params);
    ASSERT_TRUE(PumpMainUntil([&] { return !replies.empty(); }));
    const auto requests = server.Requests("/api/vip");
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("S", requests[0].params.at("skey"));
    EXPECT_EQ("U", requests[0].params.at("uin"));
    // The cookie repeats both values under prefixed and plain names. The string is compared whole,
    // so the order and the closing semicolon matter too.
    EXPECT_EQ("_uin=U;_oskey=S;uin=U;skey=S;", requests[0].headers.at("cookie"));
}

TEST_F(APIBaseTest, RepliesThatAreNoNonEmptyObjectFail)
{
    // The retCode says whether the body was a JSON object with at least one member, not what the
    // server answered: ret 100030 still gives 0, while {} and [1,2] give 1. The raw body is kept
    // in the message either way.
    struct Case
    {
        std::string body;
        int retCode;
    };
    const Case cases[] = {{"{}", 1}, {"[1,2]", 1}, {"hello", 1}, {R"({"ret":100030})", 0}};
    for (const Case& c : cases) {
        replies.clear();
        RunCall(nullptr, "/user/get_user_info", c.body);
        ASSERT_EQ(1u, replies.size()) << c.body;
        EXPECT_EQ(c.retCode, replies[0].retCode) << c.body;
        EXPECT_EQ(c.body, replies[0].message) << c.body;
        if (c.retCode == 1)
            EXPECT_EQ("服务器返回内容不正确", replies[0].errorMsg) << c.body;
    }
}

TEST_F(APIBaseTest, MissingPermissionAsksTheSessionFirst)
{
    // The code 100030 makes the call ask its target for the permission named by the last path
    // segment, here get_user_info. While the answer is false the reply is withheld; with true it
    // goes through to the selector.
    SessionDouble session;
    RunCall(&session, "/user/get_user_info", R"({"ret":100030,"msg":"no permission"})");
    ASSERT_EQ(1u, session.asked.size());
    EXPECT_EQ(std::vector<std::string>{"get_user_info"}, session.asked[0]);
    EXPECT_TRUE(replies.empty()) << "the answer NO withholds the reply";

    session.answer = true;
    RunCall(&session, "/user/get_user_info", R"({"ret":100030})");
    EXPECT_EQ(2u, session.asked.size());
    EXPECT_EQ(1u, replies.size());

    RunCall(&session, "/user/get_user_info", R"({"ret":0})");
    EXPECT_EQ(2u, session.asked.size()) << "other codes ask nothing";
}

TEST_F(APIBaseTest, TransportFailureIsAReplyWithCode1)
{
    std::string url;
    {
        // This server is destroyed at the end of the block, which leaves a well-formed URL with
        // nobody listening behind it.
        FakeVarnholtServer gone;
        url = gone.Url("/user/get_user_info");
    }
    APIBase call(nullptr, Collect(), "POST", std::any(std::string("mine")));
    VarnholtParams params;
    call.openUrl(url, std::string("T"), std::string("O"), std::string("A"), params);
    ASSERT_TRUE(PumpMainUntil([&] { return !replies.empty(); }));
    EXPECT_EQ(1, replies[0].retCode);
    EXPECT_FALSE(replies[0].errorMsg.empty());
    // User data given to the constructor comes back as well, even when the request never got an
    // answer.
    EXPECT_EQ("mine", std::any_cast<std::string>(replies[0].userData));
}

TEST_F(APIBaseTest, CancelledCallDeliversNothingAndASelectorMayDropItsCall)
{
    server.Route("/a", FakeVarnholtReply::Json(R"({"ret":0})"));
    {
        APIBase call(nullptr, Collect(), "GET");
        VarnholtParams params;
        call.openUrl(server.Url("/a"), std::nullopt, std::nullopt, std::nullopt, params);
        // The call is cancelled before the loop has run; the long pump then gives a reply that
        // slipped through time to show up.
        call.cancel();
        PumpMainFor(200);
        EXPECT_TRUE(replies.empty());
    }

    std::unique_ptr<APIBase> owned;
    int delivered = 0;
    owned = std::make_unique<APIBase>(
        nullptr,
        [&](APIResponse& reply) {
            ++delivered;
            EXPECT_EQ(0, reply.retCode);
            // The selector destroys the call that is just invoking it, so APIBase must not touch
            // its own members once the selector returns. The reset comes last here because the
            // lambda may go away together with the call.
            owned.reset();
        },
        "GET");
    VarnholtParams params;
    owned->openUrl(server.Url("/a"), std::nullopt, std::nullopt, std::nullopt, params);
    ASSERT_TRUE(PumpMainUntil([&] { return delivered > 0; }));
    EXPECT_EQ(nullptr, owned);
}

TEST(APIBasePermission, LastPathSegmentOfTheUrl)
{
    // White space and a closing slash are removed before the last segment is taken, so
    // "get_user_info/ \n" still gives the bare name. Without a slash, or with nothing between
    // slashes, there is no permission.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"https://h/user/get_simple_userinfo", std::string("get_simple_userinfo")},
        {"https://h/user/get_user_info/ \n", std::string("get_user_info")},
        {"//", std::nullopt},
        {"nopath", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, APIBase::parsePermissionFromURL(c.first)) << c.first;
}

TEST(URLTools, QueryIsAppendedWithTheRightJoiner)
{
    struct Case
    {
        const char* name;
        std::optional<std::string> url;
        VarnholtParams params;
        std::optional<std::string> expected;
    };
    // A value that is not valid UTF-8 is left out together with its key, and the other parameters
    // are still sent. In the third row & becomes %26 so that it cannot start a new parameter, and
    // the curly quote becomes its three UTF-8 bytes.
    const Case cases[] = {
        {"plain", std::string("http://h/p"), VarnholtParams{{"a", "x y"}, {"b", "1"}},
         std::string("http://h/p?a=x%20y&b=1")},
        {"existing query takes &", std::string("http://h/p?x=1"), VarnholtParams{{"a", "2"}},
         std::string("http://h/p?x=1&a=2")},
        {"apostrophe and @ stay", std::string("u"), VarnholtParams{{"m", "o'k@x&’"}},
         std::string("u?m=o'k@x%26%E2%80%99")},
        {"unescapable value dropped", std::string("u"), VarnholtParams{{"bad", "\xFF"}, {"a", "1"}},
         std::string("u?a=1")},
        {"no URL", std::nullopt, VarnholtParams{{"a", "1"}}, std::nullopt},
    };
    // Every row runs through both functions, so a change to one of them has to be made to the
    // other.
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, URLTools::GetURLWithParam(c.url, c.params)) << c.name;
        EXPECT_EQ(c.expected, VarnholtApiTool::GetURLWithParam(c.url, c.params)) << c.name;
    }
}

TEST(URLExtend, TrimEncodeAndSplit)
{
    EXPECT_EQ("a b", URLExtend::trim(" \n\ta b\r\n "));
    EXPECT_EQ("", URLExtend::trim(" \n"));
    // The input is decoded before it is encoded, which keeps an existing %20 from turning into
    // %2520: "a%20b c/" becomes "a b c/" and then "a%20b%20c%2F". %FF decodes to a byte that is
    // not valid UTF-8, so there is no result.
    EXPECT_EQ(std::optional<std::string>("a%20b%20c%2F"), URLExtend::stringByEncodeUrl("a%20b c/"));
    EXPECT_EQ(std::nullopt, URLExtend::stringByEncodeUrl("%FF"));

    // Values are decoded here, and a piece without an equals sign, with an empty key or with two
    // equals signs is dropped. TesselApi::parseURLParams is more lenient: it keeps the last two
    // kinds and does not decode.
    const auto entries =
        URLExtend::dictionaryByParseUrlFromSeparator("auth://x#access_token=T&nick=%E4%B8%AD&broken&=v&k=1=2", "#");
    EXPECT_EQ((std::map<std::string, std::string>{{"access_token", "T"}, {"nick", "中"}}), entries);
    // If the separator does not occur, the result is empty, even though the URL has a query after
    // a question mark.
    EXPECT_TRUE(URLExtend::dictionaryByParseUrlFromSeparator("auth://x?a=1", "#").empty());
    EXPECT_EQ("2", URLExtend::dictionaryByParseUrlFromSeparator("x?a=1&a=2", "?").at("a"));
}
