/*
 * Checks a file stream against real files in a temporary directory: opening, reading, seeking,
 * line text and the count of bytes still to read. Tests that use the disk make their own TempDir
 * and stream, so no state passes between them. Within a test the position carries over, so the
 * order of seeks and reads decides the expected bytes.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "NPFile.h"
#include "TempDir.h"

TEST(NPFile, FlagsBuildTheModeTextInFixedOrder)
{
    struct
    {
        // The values are sums of bits: 9 is 8 + 1 and 10 is 8 + 2, so the shared 8 gives the b. No
        // flags give an empty text, not a default mode.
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
    // The position is now 8 of 10, so a request for 4 bytes yields "89" and a count of 2.
    file.Seek(-2, NPFile::SeekEnd);
    EXPECT_EQ(file.Read(buffer, 4), 2u);
    EXPECT_EQ(std::string(buffer, 2), "89");
    EXPECT_TRUE(file.End());
    file.Seek(1, NPFile::SeekStart);
    EXPECT_EQ(file.Read(buffer, 1), 1u);
    EXPECT_EQ(buffer[0], '1');

    // A closed file answers like an empty one, so a loop reading until End() stops.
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

TEST(NPFile, BytesLeftCountsFromThePositionToTheEnd)
{
    TempDir dir;
    dir.WriteFile("data.bin", "0123456789");
    NPFile file;
    // 99 shows whether a failed call leaves the output untouched.
    uint64_t left = 99;
    EXPECT_FALSE(file.BytesLeft(left)); // no file: it cannot tell
    EXPECT_EQ(left, 99u);

    ASSERT_TRUE(file.Open(dir.File("data.bin").c_str(), NPFile::kRead | NPFile::kBinary, nullptr));
    const struct
    {
        // Rows share one open file, so SeekCurrent 3 counts from the first row's 0 and leaves 7.
        // The last row stands at 15, where an unsigned 10 - 15 would wrap; 0 is expected.
        long offset;
        NPFile::SeekFlag from;
        uint64_t left;
    } rows[] = {
        {0, NPFile::SeekStart, 10}, {3, NPFile::SeekCurrent, 7}, {-1, NPFile::SeekEnd, 1},
        {0, NPFile::SeekEnd, 0},    {5, NPFile::SeekEnd, 0}, // past the end
    };
    for (const auto& row : rows) {
        file.Seek(row.offset, row.from);
        ASSERT_TRUE(file.BytesLeft(left));
        EXPECT_EQ(left, row.left) << row.offset;
    }
    NPStream& stream = file; // through the stream interface too
    file.Seek(4, NPFile::SeekStart);
    ASSERT_TRUE(stream.BytesLeft(left));
    EXPECT_EQ(left, 6u);
}
