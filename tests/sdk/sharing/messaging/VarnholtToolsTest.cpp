/*
 * Checks the helpers beneath the messaging SDK: token ciphering, lookups of the device and info
 * dictionary, error-code mapping, report requests, statistics and the delayed block. The tests up
 * to the error mapping call static functions and compare results, putting back any process-wide
 * override they set. The data-report tests share a fixture that points the settings at a local
 * server, and they read the outcome from the requests it received or from the stored statistics
 * events. Both statistics users share one process-wide configuration, so whichever starts first
 * decides whose key and settings hold.
 */
#include "ConfigManager.h"
#include "DeploySettings.h"
#include "FakeVarnholtServer.h"
#include "MessagingPump.h"
#include "NetworkState.h"
#include "Orvik.h"
#include "OrvikClient.h"
#include "PerformBlockAfterDelay.h"
#include "SdkClock.h"
#include "SharingAppInfo.h"
#include "SharingDevice.h"
#include "StatisticsProbe.h"
#include "TempDir.h"
#include "VarnholtApiTool.h"
#include "VarnholtDataReport.h"
#include "VarnholtOpenSDKErrorUtil.h"

#include <gtest/gtest.h>

#include <set>

TEST(VarnholtApiTool, OneTimeKeyIsAlwaysSixteenFreshLowercaseDigits)
{
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string key = VarnholtApiTool::random16Str();
        ASSERT_EQ(16u, key.size());
        EXPECT_EQ(std::string::npos, key.find_first_not_of("0123456789abcdef")) << key;
        seen.insert(key);
    }
    // The set drops repeats, so its size is the count of distinct keys. The bound sits below 200
    // so that a chance repeat does not fail the test, while a constant or slowly changing key
    // does.
    EXPECT_GT(seen.size(), 190u);
}

// The token is read two hex digits at a time, in either case, and XORed with the key: 0x0a ^ 0x61
// is 0x6b, 'k', and 0x0b ^ 0x61 is 0x6a, 'j'. An odd digit count or an empty key gives no value,
// whereas an empty token is valid and gives an empty string, so callers must keep the two apart.
TEST(VarnholtApiTool, TokenDecipheringByPairsAgainstTheKey)
{
    struct Case
    {
        std::string token;
        std::string key;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"0a0B", "a", std::string("kj")}, // 0x0a ^ 'a', 0x0b ^ 'a'
        {"0A0b", "a", std::string("kj")}, {"abc", "a", std::nullopt},
        {"0a0b", "", std::nullopt},       {"", "k", std::string("")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, VarnholtApiTool::decodeAccessToken(c.token, c.key)) << c.token << "/" << c.key;

    // The token has 33 characters and the key 16, so the round trip runs past the key's end twice.
    // Sealing writes two digits for one byte, here 66.
    const std::string key = VarnholtApiTool::random16Str();
    const std::string token = "TOKEN-1234567890-abcdefghijklmnop";
    const std::string sealed = VarnholtApiTool::encryAccessToken(token, key);
    EXPECT_EQ(token.size() * 2, sealed.size());
    EXPECT_EQ(token, VarnholtApiTool::decodeAccessToken(sealed, key));

    // A pair is read as high digit times 16 plus low digit: "ff" is 15 * 16 + 15 = 255. A lone
    // digit is not a pair and gives 0, the same result as "00" would, so the caller has to check
    // the length first.
    EXPECT_EQ(255, VarnholtApiTool::NSString16toNSNumber("ff"));
    EXPECT_EQ(0x1A, VarnholtApiTool::NSString16toNSNumber("1A"));
    EXPECT_EQ(0, VarnholtApiTool::NSString16toNSNumber("f"));
}

TEST(VarnholtApiTool, SdkInfoCarriesVersionPlatformAndSystem)
{
    SharingDevice::SetSystemVersion("6.9.1");
    const VarnholtParams info = VarnholtApiTool::SDKInfo();
    // The expected order is not alphabetical, as sdkv stands before sdkp, so the parameters have
    // to come out in the order the SDK lays them down and not in that of a sorted map.
    std::vector<std::string> keys;
    for (const auto& entry : info)
        keys.push_back(entry.first);
    EXPECT_EQ((std::vector<std::string>{"sdkv", "sdkp", "status_os", "status_machine", "status_version"}), keys);
    EXPECT_EQ("1.5", *info.string("sdkv"));
    EXPECT_EQ("i", *info.string("sdkp"));
    EXPECT_EQ("6.9.1", *info.string("status_os"));
    // status_version is the part of the system version before the first dot: "6.9.1" gives "6".
    EXPECT_EQ("6", *info.string("status_version"));
    EXPECT_FALSE(info.string("status_machine")->empty());
    // Dropping the override keeps it from leaking into later tests, and the next line then shows
    // the major version reported without one.
    SharingDevice::Reset();
    EXPECT_EQ("7", *VarnholtApiTool::SDKInfo().string("status_version"));
}

TEST(VarnholtApiTool, SchemesAndResourceEntryOfTheInfoDictionary)
{
    TempDir dir;
    struct Case
    {
        const char* name;
        std::string info;
        bool registered; // "varnholt42"
        bool hasResource;
    };
    // A scheme counts as registered on an exact, case-sensitive match inside the nested lists. A
    // wrong container type or unreadable JSON is treated as an absent entry rather than an error,
    // and a resource entry counts when it is an object, so the plain string "a.png" does not.
    const Case cases[] = {
        {"listed", R"({"CFBundleURLTypes":[{"CFBundleURLSchemes":["x","varnholt42"]}],
                       "varnholtSDKResource":{"NavigationBar":"a.png"}})",
         true, true},
        {"case differs", R"({"CFBundleURLTypes":[{"CFBundleURLSchemes":["Varnholt42"]}]})", false, false},
        {"schemes not a list", R"({"CFBundleURLTypes":[{"CFBundleURLSchemes":"varnholt42"}],
                                   "varnholtSDKResource":"a.png"})",
         false, false},
        {"types not a list", R"({"CFBundleURLTypes":{"CFBundleURLSchemes":["varnholt42"]}})", false, false},
        {"damaged file", "{not json", false, false},
    };
    for (const Case& c : cases) {
        // The same path is rewritten for each case, so the file is handed over again after the
        // write and before the lookups.
        dir.WriteFile("info.json", c.info);
        SharingAppInfo::UseInfoFile(dir.File("info.json"));
        EXPECT_EQ(c.registered, VarnholtApiTool::isRegistSchemeInfoPlistFile("varnholt42")) << c.name;
        EXPECT_FALSE(VarnholtApiTool::isRegistSchemeInfoPlistFile("")) << c.name;
        EXPECT_EQ(c.hasResource, VarnholtApiTool::getAppDefinePath().is_object()) << c.name;
    }
    // Without this, later tests would still be pointed at the last case's damaged file in a
    // directory that belongs to this test.
    SharingAppInfo::UseInfoFile("");
}

TEST(VarnholtOpenSDKErrorUtil, ServerCodesMapOntoSdkCodes)
{
    // The mapping cannot be a simple range: 100014 and 100015 ask for a new login (3), 100016
    // between its neighbours does not (8), and 100031 has a code of its own (4). Codes the table
    // does not know, such as 99999 or -5, fall to 8, and 0 stays 0.
    const std::pair<long, long> cases[] = {
        {0, 0},      {100000, 8}, {100014, 3}, {100015, 3}, {100016, 8}, {100023, 3}, {100027, 3},
        {100028, 8}, {100030, 3}, {100031, 4}, {100032, 8}, {99999, 8},  {-5, 8},
    };
    for (const auto& c : cases) {
        const nlohmann::json error = VarnholtOpenSDKErrorUtil::openSDKErrorWithCommonServerCode(c.first, std::nullopt);
        EXPECT_EQ(c.second, error["ret"].get<long>()) << c.first;
        EXPECT_EQ(VarnholtOpenSDKErrorUtil::openSDKErrorMsgForErrorCode(c.second), error["msg"].get<std::string>());
    }
}

TEST(VarnholtOpenSDKErrorUtil, PlatformUrlErrorsMapOntoSdkCodes)
{
    // Several platform codes share one SDK code, for example -1009 and -1005 both give 5. A code
    // that fits no group, like 42, gives 1, which is also what the cancelled load -999 gives.
    const std::pair<long, long> cases[] = {
        {-1009, 5},  {-1001, 9}, {-999, 1},   {-1005, 5},  {-1202, 10}, {-2000, 10}, {-3004, 11},
        {-1103, 11}, {-1016, 7}, {-1011, 12}, {-1007, 12}, {-1002, 6},  {-1000, 6},  {42, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, VarnholtOpenSDKErrorUtil::filterURLErrorCode(c.first)) << c.first;

    const VarnholtError offline(kVarnholtURLErrorDomain, -1009, {{"why", "offline"}});
    const nlohmann::json mapped = VarnholtOpenSDKErrorUtil::openSDKErrorFromOSError(offline);
    EXPECT_EQ(5, mapped["ret"].get<int>());
    EXPECT_EQ("offline", mapped[VarnholtOpenSDKErrorKeyExtraInfo]["why"].get<std::string>());
    // The domain counts as well as the number: -1009 gives 5 in the URL domain but 1 in another
    // one, where the same number may mean something else.
    EXPECT_EQ(1, VarnholtOpenSDKErrorUtil::openSDKErrorFromOSError(VarnholtError("other", -1009))["ret"].get<int>());
}

TEST(VarnholtOpenSDKErrorUtil, ErrorDictionariesAndReplies)
{
    // An unknown code is replaced, not passed on: 99 comes back as 1 with the matching text.
    // Comparing the whole object also shows that no extra-info entry is added when none was given.
    const nlohmann::json unknown = VarnholtOpenSDKErrorUtil::openSDKErrorWithCode(99, std::nullopt);
    EXPECT_EQ(nlohmann::json({{"ret", 1}, {"msg", "未知错误"}}), unknown);
    const nlohmann::json withExtra = VarnholtOpenSDKErrorUtil::openSDKErrorWithCode(65536, nlohmann::json("x"));
    EXPECT_EQ("设置头像图片过大, 需要小于(3264 * 2448)", withExtra["msg"].get<std::string>());
    // The key is spelled out instead of using the constant, so a change of its text shows up here.
    EXPECT_EQ("x", withExtra["VarnholtOpenSDKErrorExtraInfoKey"].get<std::string>());
    EXPECT_STREQ("不支持的接口", VarnholtOpenSDKErrorUtil::openSDKErrorMsgForErrorCode(-2));

    // Something that is not a dictionary gives no reply at all, while a dictionary with a text
    // "ret" gives a reply for the unknown error. In that case its own message "m" is dropped
    // together with the code.
    EXPECT_EQ(nullptr, VarnholtOpenSDKErrorUtil::apiResponse(nlohmann::json::array()));
    auto notNumber = VarnholtOpenSDKErrorUtil::apiResponse({{"ret", "3"}, {"msg", "m"}});
    ASSERT_NE(nullptr, notNumber);
    EXPECT_EQ(1, notNumber->detailRetCode);
    EXPECT_EQ("未知错误", notNumber->errorMsg);
    auto cancel = VarnholtOpenSDKErrorUtil::apiResponseFromErrorCode(2);
    EXPECT_EQ(2, cancel->detailRetCode);
    EXPECT_EQ("用户取消", cancel->errorMsg);

    // Conversion reads the server code in the JSON and fills the detail code and message: 100030
    // becomes 3. retCode is left alone, and a "ret" that is text changes nothing.
    APIResponse reply;
    reply.retCode = 0;
    reply.jsonResponse = {{"ret", 100030}};
    VarnholtOpenSDKErrorUtil::apiResponseConvert(reply);
    EXPECT_EQ(0, reply.retCode);
    EXPECT_EQ(3, reply.detailRetCode);
    EXPECT_EQ("请重新登录", reply.errorMsg);
    APIResponse textRet;
    textRet.jsonResponse = {{"ret", "100030"}};
    VarnholtOpenSDKErrorUtil::apiResponseConvert(textRet);
    EXPECT_EQ(0, textRet.detailRetCode);
}

namespace {

// The server is a member, so it is already listening when SetUp runs and outlives TearDown, which
// clears the settings that point to it.
class VarnholtDataReportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SdkRunLoop::ResetMain();
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs against a
        // server that is not there.
        ASSERT_TRUE(server.IsListening());
        server.UseForSettings();
        StatisticsProbe::Reset();
        // Off the Wi-Fi: the statistics keep their events in the store.
        NetworkState::ForceType(NetworkState::kMobile);
        // A later test expects an exact number of update asks, which needs a fresh count.
        ConfigManager::GetInstance().resetForTests();
    }
    void TearDown() override
    {
        StatisticsProbe::Reset();
        NetworkState::Reset();
        DeploySettings::Clear();
    }

    // The events of one kind ("et") among the stored statistics.
    static std::vector<nlohmann::json> EventsOfType(int type)
    {
        std::vector<nlohmann::json> found;
        // An event without "et" counts as kind 0 instead of throwing.
        for (const nlohmann::json& event : StatisticsProbe::Events())
            if (event.value("et", 0) == type)
                found.push_back(event);
        return found;
    }

    std::vector<FakeVarnholtRequest> WaitForReports(size_t count)
    {
        // Two waits are needed because the server sees a request before the sender has finished
        // with it. A timeout is recorded without stopping the test, so callers must check the size
        // before they index the result.
        EXPECT_TRUE(PumpMainUntil([&] { return server.Reports().size() >= count; }));
        PumpMainUntil([] { return VarnholtDataReport::PendingReports() == 0; });
        return server.Reports();
    }

    FakeVarnholtServer server;
};

} // namespace

TEST_F(VarnholtDataReportTest, TimedReportCarriesWholeSeconds)
{
    EXPECT_TRUE(VarnholtDataReport::reportDataWithTime(0, "10786", "A", 2.9, std::nullopt));
    auto reports = WaitForReports(1);
    ASSERT_EQ(1u, reports.size());
    EXPECT_EQ("GET", reports[0].method);
    // 2.9 seconds are cut to 2, not rounded to 3, and a missing version gives the SDK's own
    // "ios.SDK.1.5".
    EXPECT_EQ("strValue=A&nValue=10786&qver=ios.SDK.1.5&elt=2&tag=0", reports[0].query);
}

TEST_F(VarnholtDataReportTest, ReportFormsAndTheSwitch)
{
    // A first argument of 1 switches the report off: the call still returns true but queues
    // nothing, so true does not mean that something was sent.
    EXPECT_TRUE(VarnholtDataReport::reportData(1, "10653", "A", std::nullopt));
    EXPECT_EQ(0u, VarnholtDataReport::PendingReports());
    EXPECT_TRUE(VarnholtDataReport::reportData(0, "10653", "A", std::string("android.9")));
    EXPECT_TRUE(VarnholtDataReport::reportBonuliData("10653", "", std::nullopt));
    auto reports = WaitForReports(2);
    ASSERT_EQ(2u, reports.size());
    // The two requests may arrive in either order, hence a multiset. The empty query belongs to
    // the second form, which was given no action or version.
    std::multiset<std::string> queries{reports[0].query, reports[1].query};
    EXPECT_EQ((std::multiset<std::string>{"strValue=A&nValue=10653&qver=android.9&tag=0", ""}), queries);
}

// Alone in its process the messaging SDK starts the statistics SDK itself,
// with its own settings and key, and its switch is the master switch.
TEST_F(VarnholtDataReportTest, StatisticsStartTheStatisticsSdkWhenNothingElseHas)
{
    const std::string key = DeploySettings::GetString("varnholt.statKeyPrefix") + "42";
    EXPECT_EQ(3u, DeploySettings::GetString("varnholt.statKeyPrefix").size());
    VarnholtDataReport::orvikStart("42");
    ASSERT_TRUE(VarnholtDataReport::statisticsClient());
    EXPECT_FALSE(VarnholtDataReport::statisticsClient()->guest());
    const OrvikConfigValues config = OrvikConfig::getInstance().get();
    EXPECT_EQ(1440u, config.sendPeriodMinutes);
    EXPECT_EQ(5, config.reportStrategy);
    EXPECT_EQ("MivoConnect", config.channel);
    EXPECT_EQ(key, config.appkey.value_or(""));

    VarnholtDataReport::orvikReportApi("get_user_info");
    EXPECT_EQ(1, ConfigManager::GetInstance().updateAsks());
    VarnholtDataReport::orvikSetAccount("10001");
    EXPECT_EQ(std::vector<std::string>{"get_user_info"}, StatisticsProbe::ReportedApis());
    const std::vector<nlohmann::json> additions = EventsOfType(1001);
    // The latest event of this kind is the one read, as earlier ones may have been stored before
    // the account was set.
    ASSERT_FALSE(additions.empty());
    EXPECT_EQ("10001", additions.back().value("mivo", ""));
    for (const nlohmann::json& event : StatisticsProbe::Events())
        EXPECT_EQ(key, event.value("ky", "")) << event.dump();

    VarnholtDataReport::orvikSetEnable(false);
    EXPECT_FALSE(OrvikConfig::getInstance().get().statEnable);
}

// Inside the game the statistics SDK runs under the game's key: the
// messaging SDK joins it, leaves its strategy, period and channel as the game
// set them, tags its own events with its key, and its switch silences only
// its own events.
TEST_F(VarnholtDataReportTest, StatisticsJoinTheGamesStatisticsUnderTheirOwnKey)
{
    const std::string gameKey = "Imc42";
    const std::string key = DeploySettings::GetString("varnholt.statKeyPrefix") + "42";
    Orvik::startWithAppkey(gameKey);
    // Taken between the two starts, so the comparison below shows just what joining changes.
    const OrvikConfigValues before = OrvikConfig::getInstance().get();
    VarnholtDataReport::orvikStart("42");
    ASSERT_TRUE(VarnholtDataReport::statisticsClient());
    EXPECT_TRUE(VarnholtDataReport::statisticsClient()->guest());
    const OrvikConfigValues after = OrvikConfig::getInstance().get();
    EXPECT_EQ(before.reportStrategy, after.reportStrategy);
    EXPECT_EQ(before.sendPeriodMinutes, after.sendPeriodMinutes);
    EXPECT_EQ(before.channel, after.channel);
    EXPECT_EQ(gameKey, after.appkey.value_or(""));

    Orvik::trackCustomEvent("game_event", nlohmann::json::array({"g"}));
    VarnholtDataReport::orvikReportApi("get_user_info");
    VarnholtDataReport::orvikSetAccount("10001");
    // Maps an event to the key it was stored under. A later event overwrites an earlier one, so a
    // second session under the messaging SDK's key would replace the game's and fail the check. An
    // event that was not stored reads as an empty key and fails as well.
    std::map<std::string, std::string> keyOf;
    for (const nlohmann::json& event : StatisticsProbe::Events()) {
        if (event.value("et", 0) == 1000)
            keyOf[event.value("ei", "")] = event.value("ky", "");
        if (event.value("et", 0) == 1001 && event.value("mivo", "") == "10001")
            keyOf["addition"] = event.value("ky", "");
        if (event.value("et", 0) == 2)
            keyOf["session"] = event.value("ky", "");
    }
    EXPECT_EQ(gameKey, keyOf["game_event"]);
    EXPECT_EQ(gameKey, keyOf["session"]) << "one session, the game's";
    EXPECT_EQ(key, keyOf[VarnholtDataReport::kApiEvent]);
    EXPECT_EQ(key, keyOf["addition"]);

    VarnholtDataReport::orvikSetEnable(false);
    EXPECT_TRUE(OrvikConfig::getInstance().get().statEnable) << "the game's statistics go on";
    // The muted call must leave this count as it is, and the game's own event must raise it by
    // exactly one.
    const size_t stored = StatisticsProbe::Events().size();
    VarnholtDataReport::orvikReportApi("add_share");
    EXPECT_EQ(stored, StatisticsProbe::Events().size());
    Orvik::trackCustomEvent("game_event_2", std::nullopt);
    EXPECT_EQ(stored + 1, StatisticsProbe::Events().size());
    VarnholtDataReport::orvikSetEnable(true);
    VarnholtDataReport::orvikReportApi("add_share");
    // "add_share" was called twice but appears once: a call made while the switch is off is
    // dropped, not kept for later.
    EXPECT_EQ((std::vector<std::string>{"get_user_info", "add_share"}), StatisticsProbe::ReportedApis());
}

TEST(PerformBlockAfterDelay, RunsOnceAfterTheDelayOfTheSharedClock)
{
    SdkRunLoop::ResetMain();
    auto clock = std::make_shared<SdkManualClock>();
    // The manual clock has to be in place before the block is scheduled. Advancing it runs nothing
    // by itself; a due block runs inside RunDue. At 0.4 s the block is not due, at 0.5 s it is,
    // and the further second shows that it does not repeat.
    SdkClock::SetShared(clock);
    int runs = 0;
    performBlockAfterDelay([&runs] { ++runs; }, 0.5);
    clock->Advance(0.4);
    SdkRunLoop::Main().RunDue();
    EXPECT_EQ(0, runs);
    clock->Advance(0.1);
    SdkRunLoop::Main().RunDue();
    clock->Advance(1.0);
    SdkRunLoop::Main().RunDue();
    EXPECT_EQ(1, runs);
    SdkClock::SetShared(nullptr);
}
