#include <gtest/gtest.h>

#include <cstdlib>

#include "NPFile.h"
#include "TempDir.h"

TEST(NPFile, FlagsBuildTheModeTextInFixedOrder)
{
    struct
    {
        unsigned int flags;
        const char* mode;
    } rows[] = {
        {9, "rb"},      {10, "wb"},
        {0x11, "mhtr"}, {NPFile::kRead | NPFile::kWrite | NPFile::kAppend | NPFile::kBinary, "rwab"},
        {0, ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(NPFile::ModeText(row.flags), row.mode) << row.flags;
}

TEST(NPFile, ReadsSeeksAndReportsItsEnd)
{
    TempDir dir;
    dir.WriteFile("data.bin", "0123456789");
    NPFile file;
    ASSERT_TRUE(file.Open(dir.File("data.bin").c_str(), NPFile::kRead | NPFile::kBinary, nullptr));
    EXPECT_EQ(file.Size(), 10u);
    EXPECT_FALSE(file.End());

    char buffer[4] = {};
    file.Skip(2);
    EXPECT_EQ(file.Read(buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), "234");
    file.Seek(-2, NPFile::SeekEnd);
    EXPECT_EQ(file.Read(buffer, 4), 2u);
    EXPECT_EQ(std::string(buffer, 2), "89");
    EXPECT_TRUE(file.End());
    file.Seek(1, NPFile::SeekStart);
    EXPECT_EQ(file.Read(buffer, 1), 1u);
    EXPECT_EQ(buffer[0], '1');

    file.Close();
    EXPECT_TRUE(file.End());
    EXPECT_EQ(file.Size(), 0u);
    EXPECT_EQ(file.Read(buffer, 1), 0u);
}

TEST(NPFile, FailedOpenLeavesNoHandle)
{
    TempDir dir;
    NPFile file;
    EXPECT_FALSE(file.Open(dir.File("missing").c_str(), NPFile::kRead, nullptr));
    EXPECT_FALSE(file.IsOpen());
}

TEST(NPFile, WritesThroughTheStreamLineOperations)
{
    TempDir dir;
    std::string path = dir.File("lines.txt");
    {
        NPFile out;
        ASSERT_TRUE(out.Open(path.c_str(), NPFile::kWrite | NPFile::kBinary, nullptr));
        out.WriteLine("first");
        out.WriteLine("second");
    }
    NPFile in;
    ASSERT_TRUE(in.Open(path.c_str(), NPFile::kRead | NPFile::kBinary, nullptr));
    std::string line;
    EXPECT_EQ(in.ReadLine(line), '\n');
    EXPECT_EQ(line, "first");
    EXPECT_EQ(in.ReadLine(line), '\n');
    EXPECT_EQ(line, "second");
    EXPECT_EQ(in.ReadLine(line), 0);
}
