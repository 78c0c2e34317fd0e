#include "DeploySettings.h"
#include "LinuxPaths.h"
#include "TempDir.h"

#include <gtest/gtest.h>

TEST(DeploySettings, BundleFileLoads)
{
    DeploySettings::Clear();
    TempDir dir;
    dir.WriteFile("deploy.json", R"({"a": {"b": "text", "n": 443}})");
    ASSERT_TRUE(DeploySettings::LoadFile(dir.File("deploy.json")));
    EXPECT_EQ(DeploySettings::GetString("a.b"), "text");
    EXPECT_EQ(DeploySettings::GetInt("a.n"), 443);
    EXPECT_EQ(DeploySettings::GetString("a.n", "none"), "none");
    EXPECT_FALSE(DeploySettings::Has("a.c"));
    DeploySettings::Set("a.c.d", "set");
    EXPECT_EQ(DeploySettings::GetString("a.c.d"), "set");
    EXPECT_EQ(DeploySettings::GetJson("a.n"), nlohmann::json(443));
    EXPECT_EQ(DeploySettings::GetJson("a.c"), nlohmann::json({{"d", "set"}}));
    EXPECT_TRUE(DeploySettings::GetJson("a.missing").is_null());
}

TEST(DeploySettings, DamagedFileIsRefusedAndKeepsValues)
{
    DeploySettings::Clear();
    DeploySettings::Set("k", 1);
    TempDir dir;
    dir.WriteFile("bad.json", "{\"k\": ");
    EXPECT_FALSE(DeploySettings::LoadFile(dir.File("bad.json")));
    EXPECT_EQ(DeploySettings::GetInt("k"), 1);
}

TEST(DeploySettings, FilesThatCannotBeUsedAreRefusedWithTheirReason)
{
    const struct
    {
        const char* name;
        const char* text; // null: no such file
        const char* reason;
    } cases[] = {
        {"absent.json", nullptr, "cannot read"},
        {"list.json", "[1, 2]", "is not a JSON object"},
        {"twice.json", R"({"store": {"a": 1}, "http": {}, "store": {"a": 2}})", "names the key \"store\" twice"},
        {"nested.json", R"({"store": {"id": "x", "id": "y"}})", "names the key \"store.id\" twice"},
        {"inlist.json", R"({"l": [{"k": 1, "k": 2}]})", "names the key \"l.[].k\" twice"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        DeploySettings::Clear();
        DeploySettings::Set("kept", 1);
        if (c.text != nullptr)
            dir.WriteFile(c.name, c.text);
        EXPECT_FALSE(DeploySettings::LoadFile(dir.File(c.name))) << c.name;
        EXPECT_NE(DeploySettings::LoadError().find(c.reason), std::string::npos)
            << c.name << ": " << DeploySettings::LoadError();
        EXPECT_EQ(DeploySettings::GetInt("kept"), 1) << c.name;
    }
    dir.WriteFile("same.json", R"({"a": {"k": 1}, "b": {"k": 2}, "l": [{"k": 1}, {"k": 2}]})");
    EXPECT_TRUE(DeploySettings::LoadFile(dir.File("same.json"))) << "one key in different objects";
    EXPECT_EQ(DeploySettings::LoadError(), "");
}

TEST(DeploySettings, TheShippedFileNamesNoKeyTwice)
{
    DeploySettings::Clear();
    EXPECT_TRUE(DeploySettings::LoadFile(LinuxPaths::Join(LinuxPaths::BundleDir(), "Settings/deploy.json")))
        << DeploySettings::LoadError();
}
