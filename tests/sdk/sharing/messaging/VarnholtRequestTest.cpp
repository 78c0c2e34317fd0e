/*
 * Checks how VarnholtRequest builds addresses and bodies, reads replies and reports to its
 * delegate. The plain tests call the building and parsing functions directly and never connect;
 * the fixture tests send real requests to a local server and read what a recording delegate
 * collected. Callbacks arrive while the main run loop is pumped, so the fixture's Run connects and
 * pumps until a failure or a load is recorded. Tests that act in the middle of a transfer connect
 * and pump by themselves.
 */
#include "DeploySettings.h"
#include "MessagingPump.h"
#include "SdkClock.h"
#include "SdkRunLoop.h"
#include "TestHttpServer.h"
#include "TestTlsServer.h"
#include "VarnholtRequest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// `calls` keeps the order across the different callbacks, while the other fields keep what each
// one delivered.
class RecordingDelegate : public VarnholtRequestDelegate
{
public:
    void requestLoading(VarnholtRequest&) override { calls.push_back("loading"); }
    void requestDidReceiveResponse(VarnholtRequest&, const VarnholtURLResponse& response) override
    {
        calls.push_back("response");
        // Overwritten by each response, so after a redirect it describes the last one.
        lastResponse = response;
    }
    void requestDidFailWithError(VarnholtRequest&, const VarnholtError& error) override
    {
        calls.push_back("fail");
        errors.push_back(error);
    }
    void requestDidLoad(VarnholtRequest&, const VarnholtLoadResult& result, const std::string& data) override
    {
        calls.push_back("load");
        loaded.push_back(result);
        loadedData = data;
    }
    void requestDidLoadRawResponse(VarnholtRequest&, const std::string& data) override
    {
        calls.push_back("raw");
        raw = data;
    }
    void requestDidSendBodyData(VarnholtRequest&, int32_t bytes, int32_t total, int32_t expected) override
    {
        calls.push_back("progress");
        ticks.push_back({bytes, total, expected});
    }

    // Only a failure or a load ends a request; "response" and "raw" come earlier and do not count.
    // Leftovers from a previous request make this true at once, so a reused delegate must be
    // cleared first.
    bool Done() const { return !errors.empty() || !loaded.empty(); }

    std::vector<std::string> calls;
    VarnholtURLResponse lastResponse;
    std::vector<VarnholtError> errors;
    std::vector<VarnholtLoadResult> loaded;
    std::string loadedData;
    std::string raw;
    // One entry per tick, in the order bytes since the last tick, total so far, total expected.
    std::vector<std::vector<int32_t>> ticks;
};

class VarnholtRequestTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SdkRunLoop::ResetMain();
        ASSERT_TRUE(server.IsListening());
    }
    void TearDown() override
    {
        // Undoes what single tests install, the manual clock and the reply cap, so that neither
        // carries over.
        SdkClock::SetShared(nullptr);
        DeploySettings::Clear();
    }

    // Returns the request so that it stays alive while the loop is pumped; callers that ignore the
    // result destroy it only after the outcome is in.
    std::unique_ptr<VarnholtRequest> Run(VarnholtParams params, const std::string& method, const std::string& url)
    {
        auto request = VarnholtRequest::getRequestWithParams(std::move(params), method, &delegate, url);
        request->connect();
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. After a timeout the caller's own checks on the delegate fail as well.
        EXPECT_TRUE(PumpMainUntil([this] { return delegate.Done(); }));
        return request;
    }

    // An empty string when nothing was received, so a search in it simply finds nothing.
    std::string LastHead() const
    {
        auto heads = server.Requests();
        return heads.empty() ? std::string() : heads.back();
    }

    TestHttpServer server;
    RecordingDelegate delegate;
};

VarnholtImage SmallImage()
{
    VarnholtImage image;
    // Two by two pixels at four bytes each make the 16 bytes, all with the value 200.
    image.Assign(2, 2, std::vector<uint8_t>(16, 200));
    return image;
}

} // namespace

// Parameters are joined with '?' or, when the address already has a query, with '&'. Values are
// escaped byte by byte in UTF-8, so 中 becomes %E4%B8%AD. With no string parameter a bare '?'
// remains, which is why later tests route "/err?" and the like.
TEST(VarnholtRequestSerialize, QueryFollowsTheBaseUrl)
{
    struct Case
    {
        const char* name;
        std::string url;
        VarnholtParams params;
        std::string expected;
    };
    // An image and raw data next to one string: a query cannot carry files, so only a=1 may
    // remain.
    VarnholtParams withImage{{"a", "1"}};
    withImage.set("pic", SmallImage());
    withImage.set("raw", VarnholtData{"xyz"});
    const Case cases[] = {
        {"escaped values", "https://h/user/me", VarnholtParams{{"a", "x y"}, {"b", "1&2"}},
         "https://h/user/me?a=x%20y&b=1%262"},
        {"existing query", "https://h/me?x=1", VarnholtParams{{"a", "2"}}, "https://h/me?x=1&a=2"},
        {"files left out", "https://h/me", withImage, "https://h/me?a=1"},
        {"no string parameter", "https://h/me", VarnholtParams{}, "https://h/me?"},
        {"escape set and UTF-8", "https://h/me", VarnholtParams{{"s", "!*'();:@&=+$,/?%#[]"}, {"t", "中"}},
         "https://h/me?s=%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D&t=%E4%B8%AD"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, VarnholtRequest::serializeURL(c.url, c.params)) << c.name;
}

TEST(VarnholtRequestBody, MultipartPutsTextFirstThenOneJpegPartWithTheFileName)
{
    // The file is set between the two strings on purpose: the body must still list a and b first.
    // "filename" gets no part of its own; its value names the file part.
    VarnholtParams params{{"a", "1"}};
    params.set("pic", VarnholtData{"JPEGBYTES"});
    params.set("filename", std::string("head.jpg"));
    params.set("b", std::string("2"));
    auto request = VarnholtRequest::getRequestWithParams(params, "POST", nullptr, "http://127.0.0.1:1/x");
    // Spelled out here, unlike in the next test, so that a changed boundary constant is noticed.
    const std::string b = "bm8BI7pjkwl098AM25qs3l69l6W6iSg4tD04FNL6";
    EXPECT_EQ("--" + b + "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--" + b +
                  "\r\nContent-Disposition: form-data; name=\"b\"\r\n\r\n2\r\n--" + b +
                  "\r\nContent-Disposition: form-data; name=\"pic\"; filename=\"head.jpg\"\r\n"
                  "Content-Type: image/jpeg\r\n\r\nJPEGBYTES\r\n--" +
                  b + "--\r\n",
              request->generatePostBody());
}

TEST(VarnholtRequestBody, MultipartEdgeForms)
{
    const std::string b = VarnholtRequest::kBoundary;
    VarnholtParams onlyFile;
    onlyFile.set("pic", VarnholtData{"X"});
    // An empty name counts as no name, and the part falls back to "picture".
    onlyFile.set("filename", std::string(""));
    auto fileOnly = VarnholtRequest::getRequestWithParams(onlyFile, "POST", nullptr, "http://h/x");
    EXPECT_EQ("--" + b + "\r\nContent-Disposition: form-data; name=\"pic\"; filename=\"picture\"\r\n" +
                  "Content-Type: image/jpeg\r\n\r\nX\r\n--" + b + "--\r\n",
              fileOnly->generatePostBody());

    // Without parameters the body is still framed: an opening boundary, an empty line and the
    // closing boundary.
    auto empty = VarnholtRequest::getRequestWithParams(VarnholtParams{}, "POST", nullptr, "http://h/x");
    EXPECT_EQ("--" + b + "\r\n\r\n--" + b + "--\r\n", empty->generatePostBody());

    VarnholtParams withImage;
    withImage.set("pic", SmallImage());
    auto image = VarnholtRequest::getRequestWithParams(withImage, "POST", nullptr, "http://h/x");
    const std::string body = image->generatePostBody();
    const std::string marker = "Content-Type: image/jpeg\r\n\r\n";
    const size_t at = body.find(marker);
    ASSERT_NE(std::string::npos, at);
    // Encoded bytes may vary with the encoder, so only the two bytes that start every JPEG stream,
    // FF D8, are compared.
    EXPECT_EQ("\xFF\xD8", body.substr(at + marker.size(), 2)) << "images go as JPEG";
}

TEST(VarnholtRequestParse, ReplyTextsAndTheirErrors)
{
    // Result and error are independent. error_msg and error_reason set code 10000 but keep the
    // parsed object, error and error_code drop it, and text that is not JSON gives neither, which
    // is how a raw reply is recognised.
    struct Case
    {
        const char* name;
        std::string reply;
        bool hasResult;
        long errorCode; // 0: no error
    };
    const Case cases[] = {
        {"true", "true", true, 0},
        {"false", "false", false, 10000},
        {"error_code", R"({"error_code":100030,"msg":"x"})", false, 100030},
        {"error_code as text", R"({"error_code":"100031"})", false, 100031},
        {"error", R"({"error":"denied"})", false, 10000},
        {"error_msg keeps the result", R"({"ret":0,"error_msg":"bad"})", true, 10000},
        {"error_reason keeps the result", R"({"error_reason":"bad"})", true, 10000},
        {"array", "[1,2]", true, 0},
        {"plain object", R"({"ret":0})", true, 0},
        {"not JSON", "<html>", false, 0},
        {"empty", "", false, 0},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that the code of one case cannot show up in the next.
        VarnholtError error;
        std::optional<nlohmann::json> result = VarnholtRequest::parseJsonResponse(c.reply, &error);
        EXPECT_EQ(c.hasResult, result.has_value()) << c.name;
        EXPECT_EQ(c.errorCode, error.code) << c.name;
        if (c.errorCode != 0)
            EXPECT_EQ("varnholtErrDomain", error.domain) << c.name;
    }

    VarnholtError falseError;
    VarnholtRequest::parseJsonResponse("false", &falseError);
    EXPECT_EQ(nlohmann::json({{"error_msg", "This operation can not be completed"}}), falseError.userInfo);
    VarnholtError codeError;
    VarnholtRequest::parseJsonResponse(R"({"error_code":100030,"msg":"x"})", &codeError);
    EXPECT_EQ("x", codeError.userInfo.value("msg", ""));
    // A bare true is wrapped in an object, with the text "true" and not a boolean.
    EXPECT_EQ(nlohmann::json({{"result", "true"}}), *VarnholtRequest::parseJsonResponse("true", nullptr));
    // The error pointer may be null; the failed reply then still shows as a missing result.
    EXPECT_FALSE(VarnholtRequest::parseJsonResponse(R"({"error":"x"})", nullptr).has_value());
}

TEST(VarnholtRequestParse, NonUtf8ReplyIsReadAsGb18030)
{
    // {"nick":"中文"} with the two characters in GB 18030.
    const std::string reply = "{\"nick\":\"\xD6\xD0\xCE\xC4\"}";
    // D6 would open a two-byte UTF-8 sequence, but D0 is no continuation byte, so the text is not
    // valid UTF-8. Read as GB 18030, D6 D0 is 中 and CE C4 is 文.
    auto result = VarnholtRequest::parseJsonResponse(reply, nullptr);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ("中文", (*result)["nick"].get<std::string>());
}

TEST_F(VarnholtRequestTest, GetSendsQueryUserAgentAndCookie)
{
    // The cookie needs uin and a skey that is not empty. With an empty skey the query still
    // carries both names, but no Cookie header is sent.
    struct Case
    {
        const char* name;
        VarnholtParams params;
        std::string query;
        std::string cookie; // empty: no Cookie header
    };
    const Case cases[] = {
        {"uin and skey", VarnholtParams{{"uin", "U"}, {"skey", "S"}}, "uin=U&skey=S",
         "Cookie: _uin=U;_oskey=S;uin=U;skey=S;"},
        {"empty skey", VarnholtParams{{"uin", "U"}, {"skey", ""}}, "uin=U&skey=", ""},
        {"no skey", VarnholtParams{{"a", "x y"}, {"b", "1&2"}}, "a=x%20y&b=1%262", ""},
    };
    for (const Case& c : cases) {
        // Without a fresh delegate Done() would hold from the previous case, and Run would return
        // before this reply came.
        delegate = RecordingDelegate();
        server.Route("/me?" + c.query, TestHttpReply::Ok(R"({"ret":0})", "application/json"));
        Run(c.params, "GET", server.Url("/me"));
        const std::string head = LastHead();
        // Position 0 ties the match to the request line, so the method, the path and the order of
        // the parameters are all checked.
        EXPECT_EQ(0u, head.find("GET /me?" + c.query + " HTTP/1.1")) << c.name << "\n" << head;
        EXPECT_NE(std::string::npos, head.find("User-Agent: VarnholtConnect")) << c.name;
        if (c.cookie.empty())
            EXPECT_EQ(std::string::npos, head.find("Cookie:")) << c.name;
        else
            EXPECT_NE(std::string::npos, head.find(c.cookie)) << c.name;
        ASSERT_EQ(1u, delegate.loaded.size()) << c.name;
        EXPECT_EQ(0, (*delegate.loaded[0].json)["ret"].get<int>()) << c.name;
    }
}

// Strings alone go as a form, escaped the same way as in a query; the multipart form is kept for
// requests with a file.
TEST_F(VarnholtRequestTest, PostWithStringsSendsAFormBodyWithoutBoundary)
{
    server.Route("/form", TestHttpReply::Ok(R"({"ret":0})"));
    Run(VarnholtParams{{"a", "x y"}, {"b", "1&2"}}, "POST", server.Url("/form"));
    ASSERT_EQ(1u, server.Bodies("/form").size());
    EXPECT_EQ("a=x%20y&b=1%262", server.Bodies("/form")[0]);
    const std::string head = LastHead();
    EXPECT_NE(std::string::npos, head.find("Content-Type: application/x-www-form-urlencoded"));
    EXPECT_EQ(std::string::npos, head.find("boundary"));
}

TEST_F(VarnholtRequestTest, PostWithAFileSendsTheMultipartBody)
{
    server.Route("/pic", TestHttpReply::Ok(R"({"ret":0})"));
    VarnholtParams params{{"filename", "me.jpg"}, {"a", "1"}};
    params.set("pic", SmallImage());
    auto request = VarnholtRequest::getRequestWithParams(params, "POST", &delegate, server.Url("/pic"));
    // Built separately from the body that connect() sends. The two can be compared because the
    // boundary is fixed and the same image encodes to the same bytes.
    const std::string expected = request->generatePostBody();
    request->connect();
    ASSERT_TRUE(PumpMainUntil([this] { return delegate.Done(); }));
    ASSERT_EQ(1u, server.Bodies("/pic").size());
    EXPECT_EQ(expected, server.Bodies("/pic")[0]);
    EXPECT_NE(std::string::npos,
              LastHead().find("Content-Type: multipart/form-data; boundary=bm8BI7pjkwl098AM25qs3l69l6W6iSg4tD04FNL6"));
}

TEST_F(VarnholtRequestTest, CallbacksComeInOrderAndAnErrorMessageFailsTheReply)
{
    server.Route("/err?", TestHttpReply::Ok(R"({"ret":0,"error_msg":"no"})"));
    Run(VarnholtParams{}, "GET", server.Url("/err"));
    // The raw text is handed over before it is judged, so a delegate sees "raw" even for a reply
    // that then fails. No "load" follows a "fail".
    EXPECT_EQ((std::vector<std::string>{"loading", "response", "raw", "fail"}), delegate.calls);
    ASSERT_EQ(1u, delegate.errors.size());
    EXPECT_EQ(10000, delegate.errors[0].code);
    EXPECT_EQ("no", delegate.errors[0].userInfo.value("error_msg", ""));
}

TEST_F(VarnholtRequestTest, NonJsonReplyLoadsAsRawBytesWhateverTheStatus)
{
    // A status of 500 is no failure by itself: the delegate learns it from the response, and a
    // body that is not JSON loads as bytes.
    server.Route("/page?", TestHttpReply::Status(500, "Server Error", "<html>oops</html>"));
    Run(VarnholtParams{}, "GET", server.Url("/page"));
    ASSERT_EQ(1u, delegate.loaded.size());
    EXPECT_FALSE(delegate.loaded[0].json.has_value());
    EXPECT_EQ("<html>oops</html>", delegate.loaded[0].raw);
    EXPECT_EQ("<html>oops</html>", delegate.loadedData);
    EXPECT_EQ(500, delegate.lastResponse.statusCode);
}

TEST_F(VarnholtRequestTest, RedirectDeliversTheFinalReplyOnly)
{
    server.Route("/old?", TestHttpReply::Redirect("/new"));
    // Routed without '?', since the redirect target is requested as given and does not pass
    // through the query building.
    server.Route("/new", TestHttpReply::Ok("true"));
    Run(VarnholtParams{}, "GET", server.Url("/old"));
    ASSERT_EQ(1u, delegate.loaded.size());
    EXPECT_EQ(nlohmann::json({{"result", "true"}}), *delegate.loaded[0].json);
    EXPECT_EQ(server.Url("/new"), delegate.lastResponse.url);
}

TEST_F(VarnholtRequestTest, ReplyAboveTheCapFails)
{
    // The reply of 100 bytes exceeds this cap of 16. The failure comes in the URL loading domain
    // and not in the service's own, and nothing of the body is loaded.
    DeploySettings::Set("varnholt.maxReplyBytes", 16);
    server.Route("/big?", TestHttpReply::Ok(std::string(100, 'x')));
    Run(VarnholtParams{}, "GET", server.Url("/big"));
    ASSERT_EQ(1u, delegate.errors.size());
    EXPECT_EQ("NSURLErrorDomain", delegate.errors[0].domain);
    EXPECT_EQ(-1103, delegate.errors[0].code);
    EXPECT_TRUE(delegate.loaded.empty());
}

TEST_F(VarnholtRequestTest, UntrustedTlsPeerFails)
{
    TestTlsServer tls;
    ASSERT_TRUE(tls.IsListening());
    Run(VarnholtParams{}, "GET", tls.Url("/me"));
    ASSERT_EQ(1u, delegate.errors.size());
    EXPECT_EQ("NSURLErrorDomain", delegate.errors[0].domain);
    // Either code will do; what matters is that the connection is refused before the server has
    // served a request, as the zero below shows.
    EXPECT_TRUE(delegate.errors[0].code == -1202 || delegate.errors[0].code == -1200) << delegate.errors[0].code;
    EXPECT_EQ(0, tls.Served());
}

TEST_F(VarnholtRequestTest, RefusedConnectionFailsWithThePlatformError)
{
    std::string url;
    {
        // This server lives just long enough to yield an address with a real port. Once the block
        // ends nothing listens there, so the connection is refused.
        TestHttpServer gone;
        url = gone.Url("/me");
    }
    Run(VarnholtParams{}, "GET", url);
    ASSERT_EQ(1u, delegate.errors.size());
    EXPECT_EQ(-1004, delegate.errors[0].code);
}

TEST_F(VarnholtRequestTest, NothingArrivesAfterCancel)
{
    // 64 bytes in chunks of 8 make eight chunks 20 ms apart, about 160 ms in all. That leaves time
    // to cancel midway, and the 300 ms pumped afterwards outlast the rest.
    TestHttpReply slow = TestHttpReply::Ok(std::string(64, 'x'));
    slow.chunkBytes = 8;
    slow.chunkDelayMs = 20;
    server.Route("/slow?", slow);
    auto request = VarnholtRequest::getRequestWithParams(VarnholtParams{}, "GET", &delegate, server.Url("/slow"));
    request->connect();
    // Waits until part of the body is on its way, so that the cancel hits a running transfer and
    // not one yet to start.
    ASSERT_TRUE(PumpMainUntil([&] { return server.BodyBytesSent("/slow?") > 0; }));
    EXPECT_TRUE(request->loading());
    request->cancel();
    EXPECT_FALSE(request->loading());
    EXPECT_EQ(nullptr, request->delegate());
    // Taken after the cancel, because "loading" and perhaps "response" were recorded before it.
    const size_t before = delegate.calls.size();
    PumpMainFor(300);
    EXPECT_EQ(before, delegate.calls.size());
}

TEST_F(VarnholtRequestTest, ProgressTicksEveryQuarterSecondOfTheInjectedClock)
{
    auto clock = std::make_shared<SdkManualClock>();
    SdkClock::SetShared(clock);
    // The server never answers, so the request stays open and its ticks can be watched without a
    // reply ending it.
    server.Route("/upload", TestHttpReply::Silence());
    VarnholtParams params;
    params.set("pic", VarnholtData{std::string(256 * 1024, 'p')});
    auto request = VarnholtRequest::getRequestWithParams(params, "POST", &delegate, server.Url("/upload"));
    request->connect();
    ASSERT_TRUE(PumpMainUntil([&] { return request->upTotalBytesWritten() > 0; }));
    // Bytes have gone out, but the manual clock has not moved, so no tick is due yet.
    EXPECT_TRUE(delegate.ticks.empty());

    // One step of 0.25 s and a single pass of the loop must give exactly one tick.
    clock->Advance(0.25);
    SdkRunLoop::Main().RunDue();
    ASSERT_EQ(1u, delegate.ticks.size());
    const int32_t written = delegate.ticks[0][1];
    // On the first tick the bytes since the last tick equal the total, as no earlier tick took a
    // share.
    EXPECT_EQ(written, delegate.ticks[0][0]);
    EXPECT_EQ(request->upTotalBytesExpectedToWrite(), delegate.ticks[0][2]);
    // The expected total is larger than the 262144 bytes of the file because the multipart framing
    // counts too.
    EXPECT_GT(delegate.ticks[0][2], 256 * 1024);
    // Nothing else would end this request, as the server stays silent.
    request->cancel();
}
