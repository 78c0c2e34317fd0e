/*
 * Checks how OrvikDataConfigHolder takes configuration from a server reply: an entry with a newer
 * version is accepted, acted on through the hooks and stored for a later start. Entry "1" is the
 * SDK's own configuration, entry "2" holds the app's properties. The hooks write into fixture
 * fields, where the tests read the outcome. OrvikStore is a singleton backed by a file, so the
 * fixture destroys it and removes the file around each test.
 */
#include "OrvikDataConfigHolder.h"
#include "OrvikStore.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

class OrvikDataConfigHolderTest : public ::testing::Test
{
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset()
    {
        OrvikStore::destroyInstance();
        unlink((TestUserDir() + "/Documents/" + OrvikStore::kFileName).c_str());
    }

    OrvikConfigHooks Hooks()
    {
        return {[this](int32_t s) { strategy = s; }, [this] { disabled = true; },
                [this](const std::string& text) { errors.push_back(text); }};
    }
    static nlohmann::json Reply(const std::string& sdkContent, int version)
    {
        nlohmann::json reply;
        // The content goes in as a JSON object, not as text, so sdkContent has to be valid JSON or
        // parse throws.
        reply["cfg"]["1"] = {{"c", nlohmann::json::parse(sdkContent)}, {"v", version}, {"m", "d"}};
        return reply;
    }

    int32_t strategy = 0;
    bool disabled = false;
    std::vector<std::string> errors;
};

} // namespace

TEST_F(OrvikDataConfigHolderTest, HigherVersionAppliesStrategyAndIsStored)
{
    OrvikDataConfigHolder holder(Hooks());
    nlohmann::json reply = Reply(R"({"rs":2})", 5);
    holder.updateOnlineConfig(&reply);
    EXPECT_EQ(strategy, 2);
    // The entry must have reached the store before another holder can load it.
    OrvikStore::getInstance().waitUntilIdle();

    // Equal version: nothing changes.
    strategy = 0;
    reply = Reply(R"({"rs":4})", 5);
    holder.updateOnlineConfig(&reply);
    EXPECT_EQ(strategy, 0);

    // A second holder plays the next start. strategy is 0 at this point, so the 2 can come only
    // from the stored entry.
    OrvikDataConfigHolder later(Hooks());
    later.loadStored();
    EXPECT_EQ(strategy, 2);
    ASSERT_TRUE(later.getConfig(kOrvikConfigSdk));
    EXPECT_EQ(later.getConfig(kOrvikConfigSdk)->version, 5u);
    nlohmann::json event = nlohmann::json::object();
    later.encode(event);
    EXPECT_EQ(event, nlohmann::json::parse(R"({"cfg":{"1":{"v":5},"2":{}}})"));
}

TEST_F(OrvikDataConfigHolderTest, StrategyOutsideOneToSevenIsIgnored)
{
    const char* contents[] = {R"({"rs":0})", R"({"rs":-1})", R"({"rs":"2"})", R"({"rs":8})", R"({"rs":1e12})"};
    int version = 1;
    OrvikDataConfigHolder holder(Hooks());
    for (const char* content : contents) {
        // The version rises with each reply; a repeated one would be dropped as not newer, and the
        // strategy value would never be looked at.
        nlohmann::json reply = Reply(content, version++);
        holder.updateOnlineConfig(&reply);
        EXPECT_EQ(strategy, 0) << content;
    }
    nlohmann::json reply = Reply(R"({"rs":7})", version);
    holder.updateOnlineConfig(&reply);
    EXPECT_EQ(strategy, 7);
}

TEST_F(OrvikDataConfigHolderTest, HibernateSwitchesOffUpToThisVersion)
{
    // The named version is compared with the SDK's own 1.0.0, and an equal or higher one switches
    // off. "1.0" counts as equal despite its missing third part; 0.10.5 stays below because the
    // first part decides.
    struct Case
    {
        const char* version;
        bool off;
    } cases[] = {{"1.0.0", true}, {"2.1", true}, {"1.0", true}, {"0.9", false}, {"0.10.5", false}};
    for (const auto& c : cases) {
        disabled = false;
        // A new holder has no version yet, so version 1 is accepted in every round.
        OrvikDataConfigHolder holder(Hooks());
        nlohmann::json reply = Reply(std::string(R"({"__HIBERNATE__":")") + c.version + "\"}", 1);
        holder.updateOnlineConfig(&reply);
        EXPECT_EQ(disabled, c.off) << c.version;
    }
}

TEST_F(OrvikDataConfigHolderTest, AppPropertiesAndUnreadableContent)
{
    OrvikDataConfigHolder holder(Hooks());
    nlohmann::json reply;
    reply["cfg"]["2"] = {{"c", {{"color", "blue"}}}, {"v", 1}, {"m", "d"}};
    holder.updateOnlineConfig(&reply);
    ASSERT_TRUE(holder.getAppProperty("color"));
    EXPECT_EQ(*holder.getAppProperty("color"), "blue");
    EXPECT_FALSE(holder.getAppProperty("size"));

    // Version 9 is newer than the held 1, so only the content can cause the refusal: the first
    // text does not parse, the second is an array. Both reach the error hook and version 1 stays.
    holder.setConfig({9, "{not json", kOrvikConfigApp, "d"});
    holder.setConfig({9, "[1]", kOrvikConfigApp, "d"});
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_EQ(holder.getConfig(kOrvikConfigApp)->version, 1u);

    for (const char* text : {"[]", R"({"cfg":1})", R"({"cfg":{"1":"x"}})", "{}"}) {
        nlohmann::json odd = nlohmann::json::parse(text);
        holder.updateOnlineConfig(&odd);
    }
    holder.updateOnlineConfig(nullptr);
    EXPECT_FALSE(holder.getConfig(kOrvikConfigSdk));
}
