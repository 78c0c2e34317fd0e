/*
 * Drives the single VarnholtWebViewLoadJs, which loads a page in a web view so that a script can
 * put a key into the page's local storage. loadJS creates the view at once; the load ends on the
 * main run loop, after which the view is gone whether it succeeded or failed. The tests read the
 * script and the view between these two moments, then pump the loop until the view has
 * disappeared.
 */
#include "FakeVarnholtServer.h"
#include "MessagingPump.h"
#include "SdkRunLoop.h"
#include "SharingDevice.h"
#include "VarnholtLog.h"
#include "VarnholtWebViewLoadJs.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

class VarnholtWebViewLoadJsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SdkRunLoop::ResetMain();
        ASSERT_TRUE(server.IsListening());
        server.UseForSettings();
        server.Route("/", FakeVarnholtReply::Html("<html><title>static</title></html>"));
    }
    // clear drops a view left by a test before the run loop is reset. The injected error and the
    // system version are global too and would reach the next test.
    void TearDown() override
    {
        VarnholtWebViewLoadJs::clear();
        VarnholtWebView::ClearInjectedErrors();
        SharingDevice::Reset();
        SdkRunLoop::ResetMain();
    }

    FakeVarnholtServer server;
};

} // namespace

TEST_F(VarnholtWebViewLoadJsTest, StoresTheKeyBeforeTheLoadAndGoesAwayAfterIt)
{
    VarnholtWebViewLoadJs& loader = VarnholtWebViewLoadJs::getInstance();
    loader.loadJS("42", "OPENID", "SEALED");
    VarnholtWebView* webView = loader.webView();
    ASSERT_NE(nullptr, webView);
    ASSERT_EQ(1u, webView->scripts().size());
    // The storage name is the open id, an underscore and the app id, and the key is URI-encoded by
    // the page itself. The script is already attached before the loop runs, so it is in place
    // ahead of the load.
    EXPECT_EQ(R"(if (window.localStorage) { try { document.domain = "127.0.0.1"; )"
              R"(window.localStorage.setItem("OPENID_42", encodeURIComponent("SEALED")); } catch (e) {} })",
              webView->scripts()[0]);
    ASSERT_TRUE(PumpMainUntil([&] { return loader.webView() == nullptr; }));
    ASSERT_EQ(1u, server.Requests("/").size());
    EXPECT_EQ("GET", server.Requests("/")[0].method);
    // The key must not appear in any log line, including those that tell about the load.
    for (const std::string& line : VarnholtLog::Lines())
        EXPECT_EQ(std::string::npos, line.find("SEALED")) << line;
}

TEST_F(VarnholtWebViewLoadJsTest, KeyNameAndKeyEnterTheScriptAsStringLiterals)
{
    // Both values would end a string literal early if they were pasted in as they are: the first
    // holds quotes, the second a quote, a backslash and U+2028 in UTF-8.
    const std::string openId = "O\"); steal(localStorage); (\"";
    const std::string key = "k'\\\xE2\x80\xA8</script>";
    VarnholtWebViewLoadJs& loader = VarnholtWebViewLoadJs::getInstance();
    loader.loadJS("42", openId, key);
    const std::string script = loader.script();
    EXPECT_NE(std::string::npos, script.find(R"(setItem("O\"); steal(localStorage); (\"_42", )")) << script;
    EXPECT_NE(std::string::npos, script.find(R"(encodeURIComponent("k'\\\u2028</script>"))")) << script;
    // Nothing outside ASCII: no line separator can end the literal.
    for (char c : script)
        EXPECT_EQ(0, c & 0x80);
}

TEST_F(VarnholtWebViewLoadJsTest, MissingValuesLoadNothing)
{
    struct Case
    {
        const char* appId;
        const char* openId;
        const char* key;
    };
    // Each case leaves out one of the three values; any gap is enough to create no view.
    for (const Case& c : {Case{"", "O", "K"}, Case{"42", "", "K"}, Case{"42", "O", ""}}) {
        VarnholtWebViewLoadJs::getInstance().loadJS(c.appId, c.openId, c.key);
        EXPECT_EQ(nullptr, VarnholtWebViewLoadJs::getInstance().webView());
    }
}

TEST_F(VarnholtWebViewLoadJsTest, OlderSystemsRunTheScriptAfterTheLoadAndAFailureRemovesTheView)
{
    // With this system version no script is attached up front, so the list stays empty after
    // loadJS.
    SharingDevice::SetSystemVersion("4.3");
    VarnholtWebViewLoadJs& loader = VarnholtWebViewLoadJs::getInstance();
    loader.loadJS("42", "O", "K");
    ASSERT_NE(nullptr, loader.webView());
    EXPECT_TRUE(loader.webView()->scripts().empty());
    ASSERT_TRUE(PumpMainUntil([&] { return loader.webView() == nullptr; }));

    // Makes the next load fail. The request count below stays at 1, from the first load, so the
    // failed one never reached the server.
    VarnholtWebView::InjectLoadError(VarnholtError(kVarnholtURLErrorDomain, -1009, {}, "offline"));
    loader.loadJS("42", "O", "K");
    ASSERT_TRUE(PumpMainUntil([&] { return loader.webView() == nullptr; }));
    EXPECT_EQ(1u, server.Requests("/").size());

    loader.loadJS("42", "O", "K");
    ASSERT_NE(nullptr, loader.webView());
    // Cleared while the load is under way; pumping on gives late callbacks the chance to run. The
    // loader reference is not used after this.
    VarnholtWebViewLoadJs::clear();
    PumpMainFor(20);
}
