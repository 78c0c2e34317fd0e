/*
 * Checks the path helpers of LinuxPaths: where the user folder lies, how two parts are joined, how
 * nested folders are made and which names may serve as a single path component.
 */
#include "LinuxPaths.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

TEST(LinuxPaths, UserDirFollowsTheEnvironment)
{
    EXPECT_EQ(LinuxPaths::UserDir(), TestUserDir());
}

TEST(LinuxPaths, JoinPutsOneSlashBetween)
{
    EXPECT_EQ(LinuxPaths::Join("/a", "b"), "/a/b");
    // Slashes on both sides of the joint become one; the one inside the second part stays.
    EXPECT_EQ(LinuxPaths::Join("/a/", "/b/c"), "/a/b/c");
    EXPECT_EQ(LinuxPaths::Join("", "b"), "b");
}

TEST(LinuxPaths, MakeDirsCreatesParents)
{
    TempDir dir;
    std::string deep = dir.File("x/y/z");
    ASSERT_TRUE(LinuxPaths::MakeDirs(deep, 0700));
    struct stat info;
    ASSERT_EQ(stat(deep.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // A folder that already exists counts as success.
    EXPECT_TRUE(LinuxPaths::MakeDirs(deep));
}

TEST(LinuxPaths, SafeComponentRefusesWaysOutOfTheFolder)
{
    struct Case
    {
        const char* name;
        bool safe;
    } cases[] = {
        {"12345", true}, {"player_1.dat", true}, {"", false},     {".", false},   {"..", false},
        {"../x", false}, {"a/b", false},         {"a\\b", false}, {"a b", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LinuxPaths::IsSafeComponent(c.name), c.safe) << c.name;
}
