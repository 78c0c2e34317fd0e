/*
 * Checks how the user type kept for the device follows the calendar day and the app version. A
 * case starts from a user row written at noon of day 0 under version 1.0, asks OrvikHelper for the
 * user under another clock and version, and then reads the row back from OrvikStore. Both
 * singletons and the database file are dropped between cases, so no row carries over.
 */
#include "OrvikHelper.h"
#include "OrvikStore.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Noon local time of 2026-06-15, and days after it.
time_t Noon(int daysLater)
{
    struct tm local = {};
    local.tm_year = 126;
    local.tm_mon = 5;
    // mktime carries a day past the end of the month over: 15 + 20 = 35 becomes July 5.
    local.tm_mday = 15 + daysLater;
    local.tm_hour = 12;
    local.tm_isdst = -1;
    return mktime(&local);
}

class OrvikHelperTest : public ::testing::Test
{
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset()
    {
        OrvikHelper::destroyInstance();
        OrvikStore::destroyInstance();
        unlink((TestUserDir() + "/Documents/" + OrvikStore::kFileName).c_str());
    }

    // A user row made at noon of day 0 by version 1.0.
    static void MakeUser()
    {
        OrvikStore& store = OrvikStore::getInstance();
        store.setEnv({"dev", "1.0", [] { return uint32_t(Noon(0)); }});
        store.waitUntilIdle();
        ASSERT_TRUE(store.loadUser());
    }
};

} // namespace

TEST_F(OrvikHelperTest, UserTypeFollowsDayAndVersion)
{
    struct Case
    {
        int day;
        const char* version;
        // A later day adds 1 and another version adds 2, so day 1 with "2.0" gives 3.
        int32_t type;
    } cases[] = {{0, "1.0", 0}, {1, "1.0", 1}, {0, "2.0", 2}, {1, "2.0", 3}};
    for (const auto& c : cases) {
        Reset();
        MakeUser();
        OrvikHelper& helper = OrvikHelper::getInstance();
        Env env;
        env.app_version = c.version;
        helper.setEnv(env);
        helper.setClock([&c] { return Noon(c.day); });
        std::optional<User> user = helper.getUser();
        ASSERT_TRUE(user);
        EXPECT_EQ(user->userType, c.type) << c.day << " " << c.version;
        EXPECT_EQ(user->appVer, c.version);

        // A change is written back with the time of the change.
        OrvikStore::getInstance().waitUntilIdle();
        std::optional<User> stored = OrvikStore::getInstance().loadUser();
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->userType, c.type);
        // Type 0 means that nothing changed, so the row keeps the time it was made.
        EXPECT_EQ(stored->tagTime, uint32_t(Noon(c.type ? c.day : 0)));
    }
}
