#include "AtomicFile.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <filesystem>

TEST(AtomicFile, WriteReplacesWholeFileWithMode)
{
    TempDir dir;
    std::string path = dir.File("secret.dat");
    ASSERT_TRUE(AtomicFile::Write(path, std::string("first version"), 0600));
    ASSERT_TRUE(AtomicFile::Write(path, std::string("two"), 0600));
    std::string back;
    ASSERT_TRUE(AtomicFile::Read(path, back));
    EXPECT_EQ(back, "two");
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // No temporary file is left behind.
    int files = 0;
    for (auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST(AtomicFile, WriteIntoMissingFolderFailsAndReadRespectsCap)
{
    TempDir dir;
    EXPECT_FALSE(AtomicFile::Write(dir.File("no/such/file"), std::string("x")));
    dir.WriteFile("big", std::string(100, 'a'));
    std::string out;
    EXPECT_FALSE(AtomicFile::Read(dir.File("big"), out, 99));
    EXPECT_TRUE(AtomicFile::Read(dir.File("big"), out, 100));
    EXPECT_FALSE(AtomicFile::Read(dir.File("missing"), out));
}
