/*
 * Runs ConfigManager against a fake server on this machine, a manually moved clock and a property
 * list file in the documents folder. Destroying the singleton makes the next GetInstance build its
 * state from whatever file is there, which is how the tests imitate a new process. Replies come in
 * two ways: through updateConfig, whose answer is handled on the main run loop, or handed straight
 * to requestConfigResponse. Results are then read in three places: the dictionary in memory, the
 * saved file and the switch passed to the usage statistics.
 */
#include "AtomicFile.h"
#include "ConfigManager.h"
#include "FakeVarnholtServer.h"
#include "LinuxPaths.h"
#include "MessagingPump.h"
#include "SdkClock.h"
#include "SdkRunLoop.h"
#include "SharingPropertyList.h"
#include "VarnholtDataReport.h"
#include "VarnholtLog.h"

#include <gtest/gtest.h>

#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A whole number that a double holds exactly, so time stamps read back from the file can be
// compared for equality without a tolerance.
constexpr double kStart = 1.7e9;
constexpr double kDay = 24 * 3600.0;

class ConfigManagerTest : public ::testing::Test
{
protected:
    // Ends by destroying the singleton, so the first GetInstance call in a test builds one that
    // sees this clock and this server.
    void SetUp() override
    {
        SdkRunLoop::ResetMain();
        SdkClock::SetShared(clock);
        ASSERT_TRUE(server.IsListening());
        server.UseForSettings();
        VarnholtDataReport::Reset();
        ConfigManager::DestroyInstance();
    }
    // The instance is destroyed first, while the manual clock is still the shared one.
    void TearDown() override
    {
        ConfigManager::DestroyInstance();
        SdkClock::SetShared(nullptr);
        VarnholtLog::Reset();
    }

    static std::string FilePath() { return LinuxPaths::Join(VarnholtLog::DocumentsDir(), ConfigManager::kFileName); }

    // Reads the file itself instead of asking the manager, so a test sees what was really
    // persisted. An unreadable file, bytes that do not parse and a value that is no dictionary all
    // give nullopt.
    static std::optional<SharingPlistValue::Dictionary> StoredConfig()
    {
        std::string bytes;
        if (!AtomicFile::Read(FilePath(), bytes))
            return std::nullopt;
        auto value = SharingPropertyList::Read(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        if (!value || !value->asDictionary())
            return std::nullopt;
        return *value->asDictionary();
    }

    // A failed ASSERT in here returns from this helper alone: the test is marked as failed, but
    // its body runs on.
    static void StoreRaw(const std::string& bytes)
    {
        ASSERT_TRUE(LinuxPaths::MakeDirs(VarnholtLog::DocumentsDir()));
        ASSERT_TRUE(AtomicFile::Write(FilePath(), bytes));
    }

    // What the configuration last told the usage statistics.
    static std::optional<bool> Switched() { return VarnholtDataReport::statisticsSwitch(); }

    // retCode is the outcome of the call, separate from any "ret" inside the JSON; the cases below
    // vary them independently. A malformed literal makes parse throw.
    static APIResponse Reply(const std::string& json, int retCode = 0)
    {
        APIResponse reply;
        reply.retCode = retCode;
        reply.jsonResponse = nlohmann::json::parse(json);
        return reply;
    }

    std::shared_ptr<SdkManualClock> clock = std::make_shared<SdkManualClock>(kStart);
    FakeVarnholtServer server;
};

} // namespace

TEST_F(ConfigManagerTest, FirstUpdateAsksAtOnceAndAReplyTurnsReportsOffForADay)
{
    // The route must stand before updateConfig sends the request.
    server.Route(ConfigManager::kPolicyPath, FakeVarnholtReply::Json(R"({"Common_ta_enable":0})"));
    ConfigManager& config = ConfigManager::GetInstance();
    config.setAppid("42");
    EXPECT_TRUE(config.isDataReportEnable());

    config.updateConfig();
    // Counted as soon as updateConfig returns, before the run loop has delivered any answer.
    EXPECT_EQ(1, config.requestsSent());
    // The reply is handled on the main run loop. Waiting for the switch to hold a value is the
    // sign that it was processed; the checks of memory and file rely on that.
    ASSERT_TRUE(PumpMainUntil([&] { return Switched().has_value(); }));
    const auto requests = server.Requests(ConfigManager::kPolicyPath);
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("GET", requests[0].method);
    EXPECT_EQ("42", requests[0].params.at("client_id"));
    EXPECT_EQ("42", requests[0].params.at("oauth_consumer_key"));
    EXPECT_EQ("i", requests[0].params.at("sdkp"));
    EXPECT_EQ("json", requests[0].params.at("format"));

    EXPECT_FALSE(config.isDataReportEnable());
    EXPECT_EQ(std::optional<bool>(false), Switched());
    auto stored = StoredConfig();
    ASSERT_TRUE(stored);
    // The reply named one entry, yet the whole dictionary is saved: untouched defaults, such as
    // the frequency of 24.0 hours, go to the file with the changed switch and the new time stamp.
    EXPECT_EQ(8u, stored->size());
    EXPECT_EQ(SharingPlistValue(false), stored->at(ConfigManager::kDataReportEnable));
    EXPECT_EQ(SharingPlistValue(kStart), stored->at(ConfigManager::kConfigTimeStamp));
    EXPECT_EQ(SharingPlistValue(24.0), stored->at(ConfigManager::kConfigTimeFrequency));
    EXPECT_EQ(SharingPlistValue("newarborsdk"), stored->at(ConfigManager::kCommonSSOArborSchema));
    struct stat info{};
    ASSERT_EQ(0, ::stat(FilePath().c_str(), &info));
    // The mask strips the file type bits from st_mode and leaves the permissions: read and write
    // for the owner, nothing for others.
    EXPECT_EQ(0600u, info.st_mode & 0777u);

    // The limit itself still counts as fresh: 86400 seconds after the reply nothing is asked, and
    // one second later the second request goes out.
    clock->Advance(kDay);
    config.updateConfig();
    EXPECT_EQ(1, config.requestsSent());
    clock->Advance(1);
    config.updateConfig();
    EXPECT_EQ(2, config.requestsSent());
}

TEST_F(ConfigManagerTest, TheSavedConfigurationIsWhatTheNextProcessStartsFrom)
{
    const APIResponse reply = Reply(R"({"Common_ta_enable":0,"Common_frequency":2})");
    ConfigManager::GetInstance().requestConfigResponse(&reply);
    // Stands for the end of the process; from here on only the file carries the reply's values.
    ConfigManager::DestroyInstance();
    ConfigManager& config = ConfigManager::GetInstance();
    EXPECT_FALSE(config.isDataReportEnable());
    // 7200 seconds is exactly the saved frequency of 2 hours, so the new instance stays quiet. Had
    // the saved time stamp been lost, the default of 0.0 would make it ask at once.
    clock->Advance(2 * 3600);
    config.updateConfig();
    EXPECT_EQ(0, config.requestsSent());
}

TEST_F(ConfigManagerTest, RepliesMergeOnlyEntriesOfTheRightType)
{
    struct Case
    {
        const char* name;
        const char* json;
        int retCode;
        bool saved;
        // Empty means the statistics were told nothing, which is not the same as being told true.
        std::optional<bool> switchedTo;
        std::map<std::string, SharingPlistValue> expected;
    };
    // A refused or failed reply changes nothing. An accepted one passes the switch on even when it
    // holds nothing usable, but the file is written only if an entry was merged: "12" as text
    // leaves the frequency at 24.0 and no file, while 12.5 as a number is merged and saved.
    const Case cases[] = {
        {"refused by ret", R"({"ret":1,"Common_ta_enable":0})", 0, false, {}, {}},
        {"failed call", R"({"Common_ta_enable":0})", 1, false, {}, {}},
        {"frequency as text", R"({"Common_frequency":"12"})", 0, false, {true}, {{"ConfigTimeFrequency", 24.0}}},
        {"ret 0 and nothing known", R"({"ret":0,"other":1})", 0, false, {true}, {}},
        {"every entry",
         R"({"ret":0,"Common_ta_enable":1,"Common_frequency":12.5,"Common_SSO":2,)"
         R"("Common_SSO_ArborVersion":"4.0","Common_SSO_ArborSchema":"arbor2"})",
         0,
         true,
         {true},
         {{"DataReportEnable", true},
          {"ConfigTimeFrequency", 12.5},
          {"CommonSSo", int64_t(2)},
          {"CommonSSoArborVersion", "4.0"},
          {"CommonSSOArborSchema", "arbor2"}}},
        {"texts where numbers belong", R"({"Common_SSO":"2","Common_SSO_ArborVersion":4})", 0, false, {true},
         {{"CommonSSo", int64_t(1)}, {"CommonSSoArborVersion", "3.5.0"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(FilePath().c_str());
        // With the file unlinked and the instance gone, each case starts from the defaults.
        // Otherwise the last case would find the 2 and "4.0" saved by "every entry" instead of 1
        // and "3.5.0".
        ConfigManager::DestroyInstance();
        VarnholtDataReport::Reset();
        ConfigManager& config = ConfigManager::GetInstance();
        const APIResponse reply = Reply(c.json, c.retCode);
        config.requestConfigResponse(&reply);
        EXPECT_EQ(c.saved, StoredConfig().has_value());
        EXPECT_EQ(c.switchedTo, Switched());
        for (const auto& [key, value] : c.expected)
            EXPECT_EQ(value, config.config().at(key)) << key;
        // A reply that merged nothing leaves the time stamp at its default, so it does not start a
        // new waiting period.
        if (!c.saved)
            EXPECT_EQ(SharingPlistValue(0.0), config.config().at(ConfigManager::kConfigTimeStamp));
    }
    // Clears the switch left by the last case, so a value found below could only come from the
    // null reply.
    VarnholtDataReport::Reset();
    ConfigManager::GetInstance().requestConfigResponse(nullptr);
    EXPECT_FALSE(Switched().has_value());
}

TEST_F(ConfigManagerTest, AFileThatIsNoDictionaryStartsFromTheDefaultsAndIsReplacedByTheNextReply)
{
    // A well-formed property list of the wrong top-level type; the other input of the loop does
    // not parse at all.
    const auto array = SharingPropertyList::WriteBinary(SharingPlistValue(SharingPlistValue::Array{1, 2}));
    ASSERT_TRUE(array);
    for (const std::string& bytes : {std::string("not a property list"), std::string(array->begin(), array->end())}) {
        // The old instance has to go before the file is swapped, since the new bytes are picked up
        // when the next instance is built.
        ConfigManager::DestroyInstance();
        StoreRaw(bytes);
        ConfigManager& config = ConfigManager::GetInstance();
        EXPECT_EQ(ConfigManager::Defaults(), config.config());
        EXPECT_TRUE(config.isDataReportEnable());
        config.updateConfig();
        // The default time stamp of 0.0 lies far more than 24 hours before kStart, so the first
        // update asks immediately.
        EXPECT_EQ(1, config.requestsSent());

        // The run loop is not pumped here, so the answer is handed in directly instead of waiting
        // for the request above.
        const APIResponse reply = Reply(R"({"Common_ta_enable":0})");
        config.requestConfigResponse(&reply);
        auto stored = StoredConfig();
        ASSERT_TRUE(stored);
        EXPECT_EQ(8u, stored->size());
        EXPECT_EQ(SharingPlistValue(false), stored->at(ConfigManager::kDataReportEnable));
    }
}

TEST_F(ConfigManagerTest, AStoredDictionaryReplacesTheDefaultsAsAWhole)
{
    // Two of the usual eight entries, with a frequency of one hour.
    const SharingPlistValue::Dictionary partial{{ConfigManager::kConfigTimeStamp, SharingPlistValue(kStart)},
                                                {ConfigManager::kConfigTimeFrequency, SharingPlistValue(1.0)}};
    const auto bytes = SharingPropertyList::WriteBinary(SharingPlistValue(partial));
    ASSERT_TRUE(bytes);
    StoreRaw(std::string(bytes->begin(), bytes->end()));
    ConfigManager& config = ConfigManager::GetInstance();
    EXPECT_EQ(partial, config.config());
    // The missing entry reads as false although its default is true: a stored dictionary is not
    // filled up from the defaults.
    EXPECT_FALSE(config.isDataReportEnable());
    config.updateConfig();
    EXPECT_EQ(0, config.requestsSent());
    // One second past the stored frequency of 1.0 hour, or 3600 seconds; with the default of 24
    // hours no request would follow.
    clock->Advance(3601);
    config.updateConfig();
    EXPECT_EQ(1, config.requestsSent());
}
