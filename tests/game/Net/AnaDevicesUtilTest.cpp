/*
 * Checks the network name, the optional report keys, the parsing of channel and access point
 * texts, and the delayed device report of AnaDevicesUtil. Inputs come from forced network values,
 * hand-filled facts or a manual clock, so the results do not depend on the machine, except in the
 * last test, which reads real values. The network state, main run loop and clock are shared by the
 * whole process, so the fixture resets them after each test.
 */
#include "AnaDevicesUtil.h"
#include "NetworkState.h"
#include "SdkClock.h"
#include "SdkRunLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class AnaDevicesUtilTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        AnaDevicesUtil::Reset();
        NetworkState::Reset();
        SdkRunLoop::ResetMain();
        SdkClock::SetShared(nullptr);
    }
};

// Asks with count, because a map's operator[] would insert the missing key and make it present.
bool Has(const AnaEventParams& params, const char* key)
{
    return params.count(key) != 0;
}

} // namespace

TEST_F(AnaDevicesUtilTest, ApnByNetwork)
{
    struct Case
    {
        const char* name;
        int type;
        int generation;
        const char* carrier;
        const char* address;
        // Wi-Fi is named only when there is a local address. A mobile name joins the escaped
        // carrier and the generation: "Tel Co" with 2 becomes "Tel%20Co;2G". An empty carrier gets
        // a placeholder but keeps the generation.
        const char* apn;
    } cases[] = {
        {"no network", NetworkState::kNone, 3, "", "", "unknown"},
        {"wifi", NetworkState::kWifi, 3, "", "10.0.0.2", "WiFi"},
        {"wifi without address", NetworkState::kWifi, 3, "", "", "unknown"},
        {"cellular 2G", NetworkState::kMobile, 2, "Tel Co", "", "Tel%20Co;2G"},
        {"cellular 3G", NetworkState::kMobile, 3, "Tel Co", "", "Tel%20Co;3G"},
        {"no carrier", NetworkState::kMobile, 3, "", "", "unkown;3G"},
    };
    for (const Case& c : cases) {
        NetworkState::ForceType(c.type);
        NetworkState::SetMobileGeneration(c.generation);
        NetworkState::SetCarrierName(c.carrier);
        NetworkState::SetLocalAddress(c.address);
        EXPECT_EQ(c.apn, AnaDevicesUtil::getAPN()) << c.name;
    }
}

TEST_F(AnaDevicesUtilTest, ReportKeysPresentOnlyWhenKnown)
{
    AnaDevicesUtil::Facts facts;
    facts.model = "x86_64";
    facts.apn = "WiFi";
    // The six hex pairs are packed into one number, so the leading 00 vanishes and A20 reads
    // 0x1a2b3c4d5e.
    facts.accessPointMac = AnaDevicesUtil::ParseBssid("00:1a:2b:3c:4d:5e");
    facts.bundleVersion = "1.0.0.1";
    AnaEventParams params = AnaDevicesUtil::createAppLaunchEventParam(facts, "P1");
    EXPECT_EQ("0x1a2b3c4d5e", params["A20"].text());
    EXPECT_EQ("P1", params["A8"].text());
    EXPECT_EQ("Apple", params["A9"].text());
    EXPECT_EQ("1.0.0.1", params["A24"].text());
    EXPECT_FALSE(Has(params, "A6")) << "no en0 address";
    EXPECT_FALSE(Has(params, "A23")) << "empty channel";
    EXPECT_FALSE(Has(params, "A17")) << "no screen";
    EXPECT_TRUE(Has(params, "A14"));
    EXPECT_TRUE(Has(params, "A15"));

    // Zero means no known access point, which is also what ParseBssid returns for bad text, so the
    // key is left out instead of reporting a zero address.
    facts.accessPointMac = 0;
    params = AnaDevicesUtil::createAppLaunchEventParam(facts, "");
    EXPECT_FALSE(Has(params, "A20"));
    EXPECT_FALSE(Has(params, "A8"));
}

TEST_F(AnaDevicesUtilTest, ChannelIdAndBssidParsing)
{
    EXPECT_EQ(0, AnaDevicesUtil::GetChannelID(""));
    EXPECT_EQ(0, AnaDevicesUtil::GetChannelID("abc"));
    // 70000 is a valid number but above 65535, the most that 16 bits hold, so it counts as no
    // channel.
    EXPECT_EQ(0, AnaDevicesUtil::GetChannelID("70000"));
    EXPECT_EQ(1203, AnaDevicesUtil::GetChannelID("1203"));
    EXPECT_EQ(0u, AnaDevicesUtil::ParseBssid(""));
    EXPECT_EQ(0u, AnaDevicesUtil::ParseBssid("zz:11"));
    // Nine pairs need 72 bits, more than a 64-bit number holds; the result is 0, not a truncated
    // address.
    EXPECT_EQ(0u, AnaDevicesUtil::ParseBssid("11:22:33:44:55:66:77:88:99"));
}

TEST_F(AnaDevicesUtilTest, DeviceReportFiveSecondsAfterTheOpenId)
{
    // The manual clock is installed before the report is scheduled, so the delay is counted in its
    // time and the test need not wait.
    auto clock = std::make_shared<SdkManualClock>(1000.0);
    SdkClock::SetShared(clock);
    std::vector<std::string> reported;
    std::string openId;
    // The sink captures locals by reference, so it must not be called once this test has returned.
    AnaDevicesUtil::SetReportSink([&](const std::string& name, const AnaEventParams& params) {
        reported.push_back(name);
        auto it = params.find("A8");
        openId = it != params.end() ? it->second.text() : "";
    });

    AnaDevicesUtil::UploadDeviceInfo("P7");
    // At 4.9 seconds nothing may be due yet; the further 0.1 reaches the five seconds, and RunDue
    // then delivers the report.
    clock->Advance(4.9);
    SdkRunLoop::Main().RunDue();
    EXPECT_TRUE(reported.empty());
    clock->Advance(0.1);
    SdkRunLoop::Main().RunDue();
    EXPECT_EQ((std::vector<std::string>{"vireo_applaunched"}), reported);
    EXPECT_EQ("P7", openId);
}

TEST_F(AnaDevicesUtilTest, MachineFactsAreReadable)
{
    // The values differ between machines, so only non-empty and positive results can be expected.
    EXPECT_FALSE(AnaDevicesUtil::model().empty());
    EXPECT_GT(AnaDevicesUtil::getRamSize(), 0);
    EXPECT_GT(AnaDevicesUtil::getTotalSpace(), 0.0);
}
