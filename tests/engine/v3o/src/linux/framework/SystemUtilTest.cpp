/*
 * Checks SystemUtil's location events, its web address filter and its creation of font files.
 * Hooks, location and main-thread queue are shared by the whole process, so the fixture resets
 * them on both sides of each test. Location results come back through the sendAppEvent hook. A
 * missing font is written in the background, so the tests call ShutDown before they look at the
 * final ready flag.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "LinuxPaths.h"
#include "SystemFont.h"
#include "SystemUtil.h"
#include "TempDir.h"
#include "v3oFrameWorkHooks.h"
#include "v3oLocation.h"
#include "v3oMainThreadQueue.h"

using Lumora::SystemUtil;

namespace {

struct SystemUtilFixture : testing::Test
{
    void SetUp() override
    {
        v3oFrameWorkResetHooks();
        v3oLocationReset();
        v3oMainThreadQueue::Clear();
    }
    void TearDown() override
    {
        // ShutDown waits for the font writer, so it runs before the state below is cleared.
        SystemUtil::ShutDown();
        unsetenv("LUMORA_LOCATION");
        v3oFrameWorkResetHooks();
        v3oLocationReset();
        v3oMainThreadQueue::Clear();
    }
};
using SystemUtilTest = SystemUtilFixture;

} // namespace

TEST_F(SystemUtilTest, LocatingSendsFoundOrFailedEvents)
{
    std::vector<std::pair<int, int>> events;
    v3oFrameWorkGetHooks().sendAppEvent = [&](int type, void* data) {
        // An event without data is stored as -1, which keeps it apart from the 0 expected on
        // failure.
        events.emplace_back(type, data ? *static_cast<int*>(data) : -1);
    };
    setenv("LUMORA_LOCATION", "10.5,20.25", 1);
    SystemUtil::Locating();
    v3oMainThreadQueue::Drain();
    unsetenv("LUMORA_LOCATION");
    // No Drain follows this call, so the failure event has to arrive before Locating returns.
    SystemUtil::Locating();
    EXPECT_EQ(events, (std::vector<std::pair<int, int>>{{49, 1}, {50, 0}}));
    // The failed second attempt keeps the first one's coordinates.
    double lon = 0, lat = 0;
    SystemUtil::GetLocation(lon, lat);
    EXPECT_DOUBLE_EQ(lon, 10.5);
    EXPECT_DOUBLE_EQ(lat, 20.25);
}

TEST_F(SystemUtilTest, OnlyWebAddressesAreHandedToTheDesktop)
{
    // The scheme matches in either case, but something must follow the slashes, and a line feed
    // inside the address refuses it.
    struct
    {
        const char* url;
        bool ok;
    } rows[] = {
        {"http://example.com/a", true},
        {"HTTPS://example.com", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"http://", false},
        {"https://x\n--help", false},
        {"", false},
        {"-http://x", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(SystemUtil::IsWebAddress(row.url), row.ok) << row.url;
    EXPECT_FALSE(SystemUtil::OpenWebView("file:///etc/passwd"));
}

TEST_F(SystemUtilTest, AnExistingFontFileIsReadyAtOnce)
{
    std::string path;
    std::string expected = LinuxPaths::Join(TestUserDir(), "Library/Caches/MyFont");
    LinuxPaths::MakeDirs(LinuxPaths::Join(TestUserDir(), "Library/Caches"));
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // call below.
    std::ofstream(expected) << "font";
    EXPECT_TRUE(SystemUtil::CreateSystemFont("MyFont", path));
    EXPECT_EQ(path, expected);
    EXPECT_TRUE(SystemUtil::IsSystemFontReady());
}

TEST_F(SystemUtilTest, AMissingFontIsMadeInTheBackgroundFromTheInstalledOne)
{
    if (SystemFont::FindPlatformFont("DejaVuSans").empty())
        GTEST_SKIP() << "no DejaVuSans installed";
    std::string path;
    // False means not ready yet; the path is filled in all the same and is read back below.
    EXPECT_FALSE(SystemUtil::CreateSystemFont("DejaVuSans", path));
    SystemUtil::ShutDown(); // waits for the writer
    EXPECT_TRUE(SystemUtil::IsSystemFontReady());
    std::ifstream in(path, std::ios::binary);
    char head[4] = {};
    in.read(head, 4);
    // The length is given because the expected bytes contain zeros, where a plain C string would
    // end.
    EXPECT_EQ(std::string(head, 4), std::string("\x00\x01\x00\x00", 4));
}

TEST_F(SystemUtilTest, UnknownOrUnsafeFontNamesStayNotReady)
{
    std::string path;
    EXPECT_FALSE(SystemUtil::CreateSystemFont("NoSuchFontAnywhere", path));
    SystemUtil::ShutDown();
    EXPECT_FALSE(SystemUtil::IsSystemFontReady());
    EXPECT_FALSE(SystemUtil::CreateSystemFont("../escape", path));
    EXPECT_FALSE(SystemUtil::IsSystemFontReady());
}
