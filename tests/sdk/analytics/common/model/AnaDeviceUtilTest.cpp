/*
 * Checks the static device queries against three kinds of expectation: a fixed table, a replaced
 * machine name, and the Linux host the tests run on. The table test passes its inputs straight to
 * the mapping functions. The other lookups read the machine name set by overrideMachine, which is
 * shared by the whole process, so each step sets it again before asking.
 */
#include "AnaDeviceUtil.h"

#include <gtest/gtest.h>

namespace {

struct ModelCase
{
    const char* machine;
    bool tablet;
    int code;
    const char* name;
};

} // namespace

TEST(AnaDeviceUtil, ModelTableMapsMachinesToCodesAndNames)
{
    // The tablet flag decides the two x86_64 rows: false gives 511, true gives 767. An unlisted
    // machine such as Pixel9,1 gets 65535 and its own machine string as the name.
    const ModelCase cases[] = {
        {"iPhone1,1", false, 257, "iPhone 1G"},     {"iPhone3,2", false, 260, "iPhone 4"},
        {"iPad3,2", true, 520, "iPad 3 (CDMA)"},    {"iPad3,3", true, 519, "iPad 3 (GSM)"},
        {"iPad2,5", true, 769, "iPad Mini (Wifi)"}, {"iPod5,1", false, 1029, "iPod Touch 5G"},
        {"x86_64", false, 511, "iPhone Simulator"}, {"x86_64", true, 767, "iPad Simulator"},
        {"i386", false, 511, "iPhone Simulator"},   {"Pixel9,1", false, 65535, "Pixel9,1"},
    };
    for (const ModelCase& c : cases) {
        int code = AnaDeviceUtil::typeForMachine(c.machine, c.tablet);
        EXPECT_EQ(code, c.code) << c.machine;
        EXPECT_EQ(AnaDeviceUtil::nameForType(code, c.machine), c.name) << c.machine;
    }
}

TEST(AnaDeviceUtil, KnownModelIsKeptUnknownIsLookedUpAgain)
{
    AnaDeviceUtil::overrideMachine("toaster9,9");
    EXPECT_EQ(AnaDeviceUtil::modelType(), 65535);
    EXPECT_EQ(AnaDeviceUtil::modelName(), "toaster9,9");
    EXPECT_FALSE(AnaDeviceUtil::isArmV6());

    AnaDeviceUtil::overrideMachine("iPhone1,2");
    EXPECT_EQ(AnaDeviceUtil::modelType(), 258);
    EXPECT_TRUE(AnaDeviceUtil::isArmV6());
    EXPECT_EQ(AnaDeviceUtil::modelName(), "iPhone 3G");

    // An empty override must still leave a usable model string, and two calls in a row must agree.
    AnaDeviceUtil::overrideMachine("");
    EXPECT_EQ(AnaDeviceUtil::model(), AnaDeviceUtil::model());
    EXPECT_FALSE(AnaDeviceUtil::model().empty());
}

TEST(AnaDeviceUtil, SystemFactsOfThisMachine)
{
    EXPECT_EQ(AnaDeviceUtil::getOSName(), "Linux");
    // No build version on Linux: the bare release.
    EXPECT_EQ(AnaDeviceUtil::get_sys_buildver(), "");
    EXPECT_EQ(AnaDeviceUtil::getOSVersion().find('('), std::string::npos);
    EXPECT_FALSE(AnaDeviceUtil::isOS3());
    EXPECT_GT(AnaDeviceUtil::getFreeSpace(), 0.0f);
    EXPECT_GT(AnaDeviceUtil::getFreeMemory(), 0.0f);
    float load = AnaDeviceUtil::getCpuUsage();
    EXPECT_GE(load, 0.0f);
    EXPECT_LE(load, 100.0f);
    EXPECT_GT(AnaDeviceUtil::getTime(), 1.6e9);
    std::string now = AnaDeviceUtil::getCurrentTime();
    // This has to stop the test on failure, because the indexing and substr below need the full 19
    // characters.
    ASSERT_EQ(now.size(), 19u);
    EXPECT_EQ(now[4], '-');
    EXPECT_EQ(now[10], ' ');
    int hour = std::stoi(now.substr(11, 2));
    // The hour is on a 12-hour clock, so midnight reads 12 and 13:00 reads 01; 0 and 13 are both
    // wrong.
    EXPECT_GE(hour, 1);
    EXPECT_LE(hour, 12);
}
