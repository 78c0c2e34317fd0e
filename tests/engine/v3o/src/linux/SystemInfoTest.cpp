/*
 * Checks the system queries that fill a caller's buffer, the stored device id, the choice of
 * language and the timers. Network state and screen size are set by the tests and shared by the
 * process, so the network tests reset theirs at the end. The device id lives in Library/DeviceId
 * under the test user's folder, and two tests write that file themselves to see what a later call
 * makes of it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <string>

#include "LinuxPaths.h"
#include "NPSystem.h"
#include "NPSystemInfo.h"
#include "NetworkState.h"
#include "TempDir.h"
#include "v3oTimer.h"

// The length counts the terminator: 4 leaves room for WIF, 5 for the whole word, and 1 for the
// terminator alone. With 0 there is no room even for that, so the buffer must not be touched.
TEST(NPSystemInfo, CopiesAreAlwaysTerminated)
{
    struct
    {
        size_t length;
        const char* expected;
    } rows[] = {
        {0, "untouched"}, {1, ""}, {4, "WIF"}, {5, "WIFI"}, {32, "WIFI"},
    };
    for (const auto& row : rows) {
        char buffer[32];
        std::strcpy(buffer, "untouched");
        NPSystemInfo::CopyText(buffer, row.length, "WIFI");
        EXPECT_STREQ(buffer, row.expected) << row.length;
    }
    NPSystemInfo::CopyText(nullptr, 10, "x"); // must not crash
}

TEST(NPSystemInfo, CopiesZeroFillTheRestOfTheGivenLength)
{
    char buffer[12];
    std::memset(buffer, 'x', sizeof(buffer));
    NPSystemInfo::CopyText(buffer, 8, "WIFI");
    // Compared as 8 raw bytes, because a string comparison would stop at the first zero and miss
    // leftover x characters behind it.
    EXPECT_EQ(std::string(buffer, 8), std::string("WIFI\0\0\0\0", 8));
    EXPECT_EQ(std::string(buffer + 8, 4), "xxxx"); // nothing past the length
}

TEST(NPSystemInfo, NetworkTypeFollowsReachability)
{
    struct
    {
        int type;
        int generation;
        const char* expected;
    } rows[] = {
        {NetworkState::kWifi, 0, "WIFI"},
        {NetworkState::kMobile, 2, "2G"},
        {NetworkState::kMobile, 3, "3G"},
    };
    for (const auto& row : rows) {
        NetworkState::ForceType(row.type);
        NetworkState::SetMobileGeneration(row.generation);
        // Filled with other text first, so a call that writes nothing cannot pass by chance.
        char buffer[8] = "xxxxxxx";
        NPSystemInfo::GetNetworkType(buffer, sizeof(buffer));
        EXPECT_STREQ(buffer, row.expected);
    }
    // Without a network the whole buffer of the given length is cleared.
    NetworkState::ForceType(NetworkState::kNone);
    char buffer[8] = "xxxxxxx";
    NPSystemInfo::GetNetworkType(buffer, sizeof(buffer));
    for (char c : buffer)
        EXPECT_EQ(c, '\0');
    // Not reached if a fatal failure or exception ends the test sooner, so the checks above are
    // all of the kind that lets the test go on.
    NetworkState::Reset();
}

// Unlike the network type, which clears the buffer when there is no network, a missing carrier
// leaves the caller's text in place. With a length of 8 the name is cut to 7 characters and a
// terminator.
TEST(NPSystemInfo, CarrierIsLeftUntouchedWithoutOne)
{
    NetworkState::SetCarrierName("");
    char buffer[16] = "keep";
    NPSystemInfo::GetTelecomOper(buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "keep");
    NetworkState::SetCarrierName("Carrier One");
    NPSystemInfo::GetTelecomOper(buffer, 8);
    EXPECT_STREQ(buffer, "Carrier");
    NetworkState::Reset();
}

TEST(NPSystemInfo, DeviceIdIsRandomStoredAndPrintedAsTwelveUpperHexDigits)
{
    std::string first = NPSystemInfo::DeviceId();
    ASSERT_EQ(first.size(), 12u);
    for (char c : first)
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << first;
    EXPECT_EQ(NPSystemInfo::DeviceId(), first);

    // Twelve digits and the terminator; a smaller buffer would cut the id.
    char buffer[13];
    NPSystemInfo::GetUUID(buffer, sizeof(buffer));
    EXPECT_EQ(std::string(buffer), first);

    // A damaged stored id is replaced by a fresh one.
    std::string path = LinuxPaths::Join(TestUserDir(), "Library/DeviceId");
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("not-an-id", file);
    std::fclose(file);
    std::string fresh = NPSystemInfo::DeviceId();
    EXPECT_EQ(fresh.size(), 12u);
    // The second call must give the same id, so the replacement has to be kept and not made anew
    // each time.
    EXPECT_EQ(NPSystemInfo::DeviceId(), fresh);
}

TEST(NPSystemInfo, DeviceFiguresHaveTheirForms)
{
    char cpu[32];
    NPSystemInfo::GetCpuHardware(cpu, sizeof(cpu));
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the rest of the text open.
    EXPECT_EQ(std::string(cpu).rfind("null,0,", 0), 0u) << cpu;
    EXPECT_GT(NPSystemInfo::GetMemory(), 0);
    char gl[8] = "x";
    NPSystemInfo::GetGLRender(gl, sizeof(gl));
    EXPECT_STREQ(gl, "");
    EXPECT_EQ(NPSystemInfo::GetDensity(), 0);
    NPSystemInfo::SetScreenSize(960, 640);
    EXPECT_EQ(NPSystemInfo::GetScreenWidth(), 960);
    EXPECT_EQ(NPSystemInfo::GetScreenHeight(), 640);
}

// 0 stands for Chinese and 1 for any other language. Only the first locale of a list counts, so
// en:zh gives 1, and the code must end after zh, so zhx gives 1 as well.
TEST(NPSystem, ChineseByLanguageCodeWhateverItsScriptOrRegion)
{
    struct
    {
        const char* locale;
        int type;
    } rows[] = {
        {"zh_CN.UTF-8", 0}, {"zh-Hant-TW", 0}, {"zh", 0},    {"zh_TW:en", 0}, {"en_US.UTF-8", 1},
        {"zhx", 1},         {"C", 1},          {"en:zh", 1}, {"", 1},
    };
    for (const auto& row : rows)
        EXPECT_EQ(NPSystem::LanguageTypeOf(row.locale), row.type) << row.locale;
}

// The tag ends before the first colon, dot or at sign, and an underscore becomes a hyphen:
// sr_RS@latin gives sr-RS. C, POSIX and an empty locale name no language and fall back to en.
TEST(NPSystem, PreferredLanguageIsTheFirstLocaleAsATag)
{
    struct
    {
        const char* locale;
        const char* tag;
    } rows[] = {
        {"en_US.UTF-8", "en-US"}, {"zh_TW:en", "zh-TW"}, {"zh-Hant", "zh-Hant"}, {"de", "de"},
        {"sr_RS@latin", "sr-RS"}, {"C", "en"},           {"POSIX", "en"},        {"", "en"},
        {"C.UTF-8", "en"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(NPSystem::LanguageTagOf(row.locale), row.tag) << row.locale;
}

TEST(v3oTimer, MonotonicClockNeverStepsBack)
{
    uint64_t previous = v3oTimerGetMonotonic();
    for (int i = 0; i < 1000; ++i) {
        uint64_t now = v3oTimerGetMonotonic();
        // Equal readings are allowed, since two calls may fall within one tick of the clock.
        EXPECT_GE(now, previous);
        previous = now;
    }
    EXPECT_GT(v3oTimerGetUST(), 1500000000000ull); // after 2017, in milliseconds
}

// A stored id that is valid must survive while the modes of the file and its folder are tightened
// to 0600 and 0700, whatever they were before.
TEST(NPSystemInfo, DeviceIdFileAndFolderAreReadableByTheUserOnly)
{
    const std::string folder = LinuxPaths::Join(TestUserDir(), "Library");
    const std::string path = LinuxPaths::Join(folder, "DeviceId");
    struct Case
    {
        const char* name;
        const char* stored; // nullptr: no file yet
        unsigned int fileMode, folderMode;
    } cases[] = {
        {"made fresh", nullptr, 0, 0755},
        {"stored readable by all", "0123456789AB", 0644, 0755},
        {"stored writable by the group", "0123456789AB", 0660, 0775},
    };
    for (const Case& c : cases) {
        // Removes what the previous case left, so that the first case really has no file and each
        // folder starts with the mode given.
        std::filesystem::remove_all(folder);
        ASSERT_TRUE(LinuxPaths::MakeDirs(folder, c.folderMode)) << c.name;
        // The mode used at creation is reduced by the process's umask, for example 0775 to 0755
        // under 022, so it is set again explicitly. The file below gets its mode the same way.
        chmod(folder.c_str(), c.folderMode);
        if (c.stored != nullptr) {
            FILE* file = std::fopen(path.c_str(), "wb");
            ASSERT_NE(file, nullptr);
            std::fputs(c.stored, file);
            std::fclose(file);
            chmod(path.c_str(), c.fileMode);
        }
        const std::string id = NPSystemInfo::DeviceId();
        ASSERT_EQ(id.size(), 12u) << c.name;
        if (c.stored != nullptr) {
            EXPECT_EQ(id, c.stored) << c.name;
        }
        struct stat info;
        ASSERT_EQ(stat(path.c_str(), &info), 0) << c.name;
        // The mask keeps the permission bits and drops the file type that st_mode also holds.
        EXPECT_EQ(info.st_mode & 0777, 0600u) << c.name;
        ASSERT_EQ(stat(folder.c_str(), &info), 0) << c.name;
        EXPECT_EQ(info.st_mode & 0777, 0700u) << c.name;
    }
}
