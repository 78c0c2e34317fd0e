/*
 * Checks how opened URLs are matched to scheme handlers and when they arrive: openURL answers at
 * once, but a handler runs only when the main SdkRunLoop is pumped with RunDue. Web addresses take
 * another path, straight into the list of URLs given to the browser. The dispatcher and the run
 * loop are static state shared between tests, so the fixture resets both before and after each
 * one, and handlers made by Hold append to its delivered list. The last test covers the settable
 * version text of SharingDevice.
 */
#include "SdkRunLoop.h"
#include "SharingDevice.h"
#include "SharingUrlDispatcher.h"

#include <gtest/gtest.h>

namespace {

class SharingUrlDispatcherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SdkRunLoop::ResetMain();
        SharingUrlDispatcher::Reset();
    }
    void TearDown() override
    {
        // Handlers made by Hold capture this fixture, so they have to be gone before it is
        // destroyed.
        SharingUrlDispatcher::Reset();
        SdkRunLoop::ResetMain();
    }

    void Hold(const std::string& scheme)
    {
        SharingUrlDispatcher::SetHandler(scheme, [this](const std::string& url) { delivered.push_back(url); });
    }

    std::vector<std::string> delivered;
};

} // namespace

TEST_F(SharingUrlDispatcherTest, CanOpenOnlyWhatAHandlerHolds)
{
    Hold("vellum");
    // A scheme matches whatever its case, but must not be empty, start with a digit or contain a
    // space. Without "://" the bare word "vellum" is no URL, and mailto is refused because nothing
    // holds it.
    struct Case
    {
        const char* url;
        bool canOpen;
    } cases[] = {
        {"vellum://app/A/", true},
        {"VELLUM://app/A/", true},
        {"tessel://", false},
        {"vellum", false},
        {"", false},
        {"://x", false},
        {"1vellum://x", false},
        {"http://127.0.0.1/", true},
        {"https://a/", true},
        {"mailto:x@y", false},
        {"vel lum://x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.canOpen, SharingUrlDispatcher::canOpenURL(c.url)) << c.url;
}

TEST_F(SharingUrlDispatcherTest, DeliversAtTheNextPumpNotInsideOpen)
{
    Hold("a1");
    ASSERT_TRUE(SharingUrlDispatcher::openURL("a1://oauth?code=x"));
    EXPECT_TRUE(delivered.empty());
    SdkRunLoop::Main().RunDue();
    ASSERT_EQ(1u, delivered.size());
    EXPECT_EQ("a1://oauth?code=x", delivered[0]);
    // A second pump must not repeat the delivery.
    SdkRunLoop::Main().RunDue();
    EXPECT_EQ(1u, delivered.size());
}

TEST_F(SharingUrlDispatcherTest, UnheldSchemeIsNotOpenedNorRecorded)
{
    EXPECT_FALSE(SharingUrlDispatcher::openURL("tessel://"));
    EXPECT_TRUE(SharingUrlDispatcher::OpenedURLs().empty());
}

TEST_F(SharingUrlDispatcherTest, HandlerRemovedBeforeThePumpGetsNothing)
{
    Hold("a1");
    ASSERT_TRUE(SharingUrlDispatcher::openURL("a1://x"));
    // Removal ignores case too: "A1" removes the handler held as "a1".
    SharingUrlDispatcher::RemoveHandler("A1");
    SdkRunLoop::Main().RunDue();
    EXPECT_TRUE(delivered.empty());
}

TEST_F(SharingUrlDispatcherTest, ResetDropsPendingDeliveries)
{
    Hold("a1");
    ASSERT_TRUE(SharingUrlDispatcher::openURL("a1://x"));
    SharingUrlDispatcher::Reset();
    // Without a handler the list would stay empty anyway; holding the scheme again proves that
    // Reset dropped the queued URL itself.
    Hold("a1");
    SdkRunLoop::Main().RunDue();
    EXPECT_TRUE(delivered.empty());
}

TEST_F(SharingUrlDispatcherTest, HttpGoesToTheBrowserRecorderAtOnce)
{
    EXPECT_FALSE(SharingUrlDispatcher::SetHandler("https", [](const std::string&) {}));
    ASSERT_TRUE(SharingUrlDispatcher::openURL("https://127.0.0.1/page"));
    ASSERT_EQ(1u, SharingUrlDispatcher::BrowserOpened().size());
    EXPECT_EQ("https://127.0.0.1/page", SharingUrlDispatcher::BrowserOpened()[0]);

    SharingUrlDispatcher::SetBrowserAvailable(false);
    EXPECT_FALSE(SharingUrlDispatcher::canOpenURL("http://127.0.0.1/"));
    EXPECT_FALSE(SharingUrlDispatcher::openURL("http://127.0.0.1/"));
    EXPECT_EQ(1u, SharingUrlDispatcher::BrowserOpened().size());
}

TEST_F(SharingUrlDispatcherTest, HandlerMayOpenAnotherUrlWhileDelivered)
{
    Hold("back");
    SharingUrlDispatcher::SetHandler("app", [](const std::string&) { SharingUrlDispatcher::openURL("back://done"); });
    ASSERT_TRUE(SharingUrlDispatcher::openURL("app://go"));
    // Two pumps, since the URL opened inside the "app" handler may have to wait for the pump after
    // the one that runs it.
    SdkRunLoop::Main().RunDue();
    SdkRunLoop::Main().RunDue();
    ASSERT_EQ(1u, delivered.size());
    EXPECT_EQ("back://done", delivered[0]);
}

TEST(SharingDevice, SystemVersionDefaultsToSevenAndIsSettable)
{
    SharingDevice::Reset();
    EXPECT_EQ("7.0", SharingDevice::systemVersion());
    SharingDevice::SetSystemVersion("6.9.1");
    EXPECT_EQ("6.9.1", SharingDevice::systemVersion());
    SharingDevice::Reset();
    EXPECT_EQ("7.0", SharingDevice::systemVersion());
}
