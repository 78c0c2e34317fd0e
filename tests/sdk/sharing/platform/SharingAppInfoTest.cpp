/*
 * Checks how the application's info dictionary is read from the JSON file that UseInfoFile
 * selects. That choice is static state which outlives a case, so each test selects its own file
 * before reading and the fixture resets the choice afterwards.
 */
#include "SharingAppInfo.h"
#include "TempDir.h"

#include <gtest/gtest.h>

namespace {

class SharingAppInfoTest : public ::testing::Test
{
protected:
    void TearDown() override { SharingAppInfo::UseInfoFile(""); }
    TempDir dir;
};

} // namespace

TEST_F(SharingAppInfoTest, ReadsKeysAndUrlSchemes)
{
    // The second URL type has a number where a scheme belongs, and the third entry is no object at
    // all. Both are passed over without losing a1 and varnholt9.
    dir.WriteFile("info.json", R"({"CFBundleName":"Quarl","CFBundleIconFiles":["Icon.png"],
        "CFBundleURLTypes":[{"CFBundleURLSchemes":["a1","varnholt9"]},{"CFBundleURLSchemes":[3]},7]})");
    SharingAppInfo::UseInfoFile(dir.File("info.json"));
    ASSERT_TRUE(SharingAppInfo::HasInfoDictionary());
    EXPECT_EQ("Quarl", SharingAppInfo::StringForKey("CFBundleName"));
    EXPECT_TRUE(SharingAppInfo::objectForInfoDictionaryKey("CFBundleIconFiles").is_array());
    EXPECT_TRUE(SharingAppInfo::objectForInfoDictionaryKey("Missing").is_null());
    EXPECT_EQ((std::vector<std::string>{"a1", "varnholt9"}), SharingAppInfo::URLSchemes());
}

TEST_F(SharingAppInfoTest, MissingOrDamagedFileIsAnAbsentDictionary)
{
    // An empty file, JSON that breaks off and JSON whose top level is a list all count as no
    // dictionary. The getters then return empty results.
    for (const char* content : {"", "{\"CFBundleName\":", "[1,2]"}) {
        dir.WriteFile("info.json", content);
        SharingAppInfo::UseInfoFile(dir.File("info.json"));
        EXPECT_FALSE(SharingAppInfo::HasInfoDictionary()) << content;
        EXPECT_EQ("", SharingAppInfo::StringForKey("CFBundleName"));
        EXPECT_TRUE(SharingAppInfo::URLSchemes().empty());
    }
    SharingAppInfo::UseInfoFile(dir.File("absent.json"));
    EXPECT_FALSE(SharingAppInfo::HasInfoDictionary());
}

TEST_F(SharingAppInfoTest, BundleFileHasTheRegistrationKeys)
{
    SharingAppInfo::UseInfoFile("");
    ASSERT_TRUE(SharingAppInfo::HasInfoDictionary());
    EXPECT_FALSE(SharingAppInfo::StringForKey("CFBundleIdentifier").empty());
    EXPECT_FALSE(SharingAppInfo::StringForKey("CFBundleName").empty());
}
