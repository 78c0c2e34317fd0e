/*
 * Checks the small conversions the chat SDK builds on: reading the OS version as a number, forming
 * and recognising the URLs of both apps, escaping and unescaping strings, and choosing the record
 * kind for a share. The cases need no chat app; the fixture resets the device so that a version
 * set here does not reach another test.
 */
#include "ChatFixture.h"
#include "AppCommunicateData.h"
#include "DeviceInfo.h"
#include "TesselApi.h"
#include "TesselApiUtil.h"

using TesselApiUtilTest = ChatFixture;

TEST_F(TesselApiUtilTest, OsVersionIsTheLeadingDecimalNumber)
{
    // Only the leading decimal number counts, so 7.0.4 reads as 7.0 and 6.9.1 as 6.9. Text without
    // one reads as 0 and thus falls below both version checks.
    struct Case
    {
        const char* text;
        double version;
        bool ios7;
        bool ios5_1;
    } cases[] = {
        {"7.0.4", 7.0, true, true},  {"7", 7.0, true, true},     {"6.9.1", 6.9, false, true}, {"6.9", 6.9, false, true},
        {"5.1.1", 5.1, false, true}, {"5.0", 5.0, false, false}, {"", 0, false, false},       {"beta", 0, false, false},
    };
    for (const Case& c : cases) {
        SharingDevice::SetSystemVersion(c.text);
        EXPECT_DOUBLE_EQ(c.version, getiOSVersion()) << c.text;
        EXPECT_EQ(c.ios7, DeviceInfo::isiOS7plus()) << c.text;
        EXPECT_EQ(c.ios5_1, DeviceInfo::isiOS5_1plus()) << c.text;
    }
}

TEST_F(TesselApiUtilTest, UrlsOfBothApps)
{
    EXPECT_EQ("vellum://app/A/", TesselApiUtil::getTesselUrl(std::string("A")).value_or(""));
    EXPECT_EQ("vellum://app/A/", TesselApiUtil::getTesselUrl(std::string("A"), std::string()).value_or(""));
    EXPECT_EQ("vellum://app/A/sendreq/?",
              TesselApiUtil::getTesselUrl(std::string("A"), std::string("sendreq/?")).value_or(""));
    EXPECT_FALSE(TesselApiUtil::getTesselUrl(std::nullopt));
    EXPECT_EQ("A://platformId=tessel", TesselApiUtil::getAppUrlWithPlatformId(std::string("A")).value_or(""));
    EXPECT_TRUE(TesselApiUtil::isAppOpenUrl("A://x", std::string("A")));
    // The id has to be the whole scheme; a plain prefix comparison would wrongly accept "AB" for
    // the id "A".
    EXPECT_FALSE(TesselApiUtil::isAppOpenUrl("AB://x", std::string("A")));
    EXPECT_FALSE(TesselApiUtil::isAppOpenUrl("A://x", std::nullopt));
    EXPECT_EQ("https://apps.example.com/app/tessel/id400000000", TesselApi::getTesselAppInstallUrl());
}

TEST_F(TesselApiUtilTest, StringConversions)
{
    // Reserved characters and an existing %25 pass through unchanged; only the space and the two
    // UTF-8 bytes of é are escaped. A value containing & or = is therefore not kept apart from the
    // rest of a query by this function.
    EXPECT_EQ("a%20b;/?:@=&$-_.+!*'(),%25x%C3%A9",
              TesselApiUtil::stringByEscapingForURLArgumentOnly("a b;/?:@=&$-_.+!*'(),%25x\xC3\xA9"));
    // A plus becomes a space, and \x in either case is read like a percent sign before decoding.
    // The bytes must then form valid UTF-8: E4 B8 AD is one character, while E4 alone is an
    // unfinished sequence and gives nothing, as do bad or missing hex digits.
    struct Case
    {
        const char* in;
        TesselText out;
    } cases[] = {
        {"a+b", std::string("a b")},
        {"\\xe4\\xb8\\xad", std::string("\xE4\xB8\xAD")},
        {"\\XE4\\Xb8\\xAD", std::string("\xE4\xB8\xAD")},
        {"%zz", std::nullopt},
        {"\\xe4", std::nullopt},
        {"%4", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.out, TesselApiUtil::stringByEncodeByJsonAndUrlEncode(c.in)) << c.in;
}

TEST_F(TesselApiUtilTest, TextFlagChoosesTheRecordKind)
{
    // Both rows carry a text and a media object, so bText alone decides between command 1020 and
    // 1010.
    struct Case
    {
        bool bText;
        const char* command;
    } cases[] = {{true, "1020"}, {false, "1010"}};
    for (const Case& c : cases) {
        SendMessageToTesselReq req;
        req.bText = c.bText;
        req.text = "hello";
        auto extend = TesselAppExtendObject::object();
        extend->extInfo = "x";
        req.message.mediaObject = extend;
        AppCommunicateData data;
        ASSERT_TRUE(data.ReqToData(req));
        EXPECT_EQ(c.command, *data.propertList()->at("command").asString());
    }
    EXPECT_EQ(0, BaseResp().errCode);
}
