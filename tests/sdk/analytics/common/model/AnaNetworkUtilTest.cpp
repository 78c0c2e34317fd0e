/*
 * Forces the process-wide network state into chosen combinations of type, generation, carrier and
 * local address, then checks what the network helpers derive from them. The fixture resets that
 * state after each test so that none leaks into the next. The host lookup test needs no forced
 * state and works from URLs alone.
 */
#include "AnaNetworkUtil.h"
#include "NetworkState.h"

#include <gtest/gtest.h>

namespace {

class AnaNetworkUtilTest : public ::testing::Test
{
protected:
    void TearDown() override { NetworkState::Reset(); }
};

} // namespace

TEST_F(AnaNetworkUtilTest, ApnNamesTheNetwork)
{
    struct Case
    {
        int type;
        int generation;
        const char* carrier;
        const char* address;
        const char* apn;
        bool wwan;
        bool twoG;
    };
    // The carrier is percent-encoded byte by byte, then joined to the generation: "a b" becomes
    // a%20b;3G, and each two-byte UTF-8 letter becomes %C3%A9. A slash stays as it is. An empty
    // carrier gives the text "unkown", spelled exactly so.
    const Case cases[] = {
        {NetworkState::kNone, 3, "a b", "", "unknown", false, false},
        {NetworkState::kWifi, 3, "a b", "192.168.1.4", "WiFi", false, false},
        {NetworkState::kMobile, 3, "a b", "", "a%20b;3G", true, false},
        {NetworkState::kMobile, 2, "Tel/Co", "", "Tel/Co;2G", true, true},
        {NetworkState::kMobile, 3, "", "", "unkown;3G", true, false},
        {NetworkState::kMobile, 3, "\xC3\xA9t\xC3\xA9", "", "%C3%A9t%C3%A9;3G", true, false},
        // An "en0" address on mobile data counts as Wi-Fi, as on the phone.
        {NetworkState::kMobile, 3, "x", "10.0.0.2", "WiFi", true, false},
    };
    for (const Case& c : cases) {
        NetworkState::ForceType(c.type);
        NetworkState::SetMobileGeneration(c.generation);
        NetworkState::SetCarrierName(c.carrier);
        NetworkState::SetLocalAddress(c.address);
        EXPECT_EQ(AnaNetworkUtil::getAPN(), c.apn) << c.apn;
        EXPECT_EQ(AnaNetworkUtil::networkAvaliable(), c.type != NetworkState::kNone) << c.apn;
        // This follows the connection type alone: in the last row the address turns the APN into
        // WiFi, yet mobile data still counts as active.
        EXPECT_EQ(AnaNetworkUtil::activeWWAN(), c.wwan) << c.apn;
        EXPECT_EQ(AnaNetworkUtil::is2G(), c.twoG) << c.apn;
    }
}

TEST_F(AnaNetworkUtilTest, WiFiAddressIsNilWithoutOne)
{
    NetworkState::ForceType(NetworkState::kWifi);
    NetworkState::SetLocalAddress("");
    EXPECT_FALSE(AnaNetworkUtil::localWiFiIPAddress().has_value());
    // The Wi-Fi type is not enough; without a local address the WLAN counts as inactive.
    EXPECT_FALSE(AnaNetworkUtil::activeWLAN());
    NetworkState::SetLocalAddress("192.168.0.7");
    EXPECT_EQ(AnaNetworkUtil::localWiFiIPAddress().value_or(""), "192.168.0.7");
    EXPECT_TRUE(AnaNetworkUtil::activeWLAN());
}

TEST_F(AnaNetworkUtilTest, IpForHostResolvesTheUrlsHost)
{
    // Port, user part, path and query must all be stripped before the lookup. Numeric hosts keep
    // the test independent of a name server.
    EXPECT_EQ(AnaNetworkUtil::ipForHost("http://127.0.0.1:8080/analytics/upload").value_or(""), "127.0.0.1");
    EXPECT_EQ(AnaNetworkUtil::ipForHost("http://user@127.0.0.1/x?y").value_or(""), "127.0.0.1");
    EXPECT_FALSE(AnaNetworkUtil::ipForHost("not a url").has_value());
    // The scheme is fine here but the host between the slashes is empty, so there is nothing to
    // resolve.
    EXPECT_FALSE(AnaNetworkUtil::ipForHost("http:///path").has_value());
    EXPECT_EQ(AnaNetworkUtil::getDNSServerIP(), "0.0.0.0");
}
