#include "DeploySettings.h"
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
