/*
 * Checks how OrvikDataConfig is read from a JSON object with content "c", version "v" and digest
 * "m", and how the version alone is written back. A refused object leaves the version at 0.
 */
#include "OrvikDataConfig.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

TEST(OrvikDataConfig, DecodeTakesObjectVersionAndDigest)
{
    nlohmann::json object = nlohmann::json::parse(R"({"c":{"a":1},"v":3,"m":"abc"})");
    OrvikDataConfig config;
    ASSERT_TRUE(config.decode(&object));
    EXPECT_EQ(config.version, 3u);
    EXPECT_EQ(config.md5, "abc");
    // The content is kept as text, so it is parsed again to compare it whatever its spacing.
    EXPECT_EQ(nlohmann::json::parse(config.content), object["c"]);
}

TEST(OrvikDataConfig, DecodeRefusesMissingOrMistypedEntries)
{
    // Each text is missing an entry, gives one the wrong type or holds a version that does not
    // fit: 4294967296 is 2^32, one more than 32 bits hold.
    const char* cases[] = {
        R"({"v":3,"m":"abc"})",
        R"({"c":{},"m":"abc"})",
        R"({"c":{},"v":3})",
        R"({"c":[1],"v":3,"m":"abc"})",
        R"({"c":{},"v":"3","m":"abc"})",
        R"({"c":{},"v":3,"m":7})",
        R"({"c":{},"v":-1,"m":"abc"})",
        R"({"c":{},"v":4294967296,"m":"x"})",
        R"({"c":{},"v":1.5,"m":"x"})",
        R"([1,2])",
    };
    for (const char* text : cases) {
        nlohmann::json object = nlohmann::json::parse(text);
        OrvikDataConfig config;
        EXPECT_FALSE(config.decode(&object)) << text;
        EXPECT_EQ(config.version, 0u) << text;
    }
    OrvikDataConfig config;
    EXPECT_FALSE(config.decode(nullptr));
}

TEST(OrvikDataConfig, EncodeWithNoContentSetsOnlyTheVersion)
{
    OrvikDataConfig config;
    config.version = 7;
    config.content = R"({"big":true})";
    nlohmann::json object = nlohmann::json::object();
    config.encodeWithNoContent(&object);
    EXPECT_EQ(object, nlohmann::json::parse(R"({"v":7})"));
    // A null target is allowed and does nothing.
    config.encodeWithNoContent(nullptr);
}
