/*
 * Runs FileStream over small files in a temporary folder, over the build's bundle and over a
 * downloaded copy, and compares VezazMD5 digests with known values. Each stream test opens its own
 * file. The downloaded-copy test also changes the process's update list and user folder, so it
 * ends by shutting the v3oFile layer down and deleting what it wrote.
 */
#include "FileStream.h"
#include "VezazMD5.h"
#include "TempDir.h"
#include "v3oFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using Vezaz::FileStream;

TEST(FileStream, GetSizeMidFileReturnsSizeAndRewinds)
{
    TempDir dir;
    dir.WriteFile("a.txt", "0123456789");
    FileStream file(dir.File("a.txt"), "rb");
    ASSERT_TRUE(file.IsOpen());
    char two[2];
    ASSERT_TRUE(file.Read(two, 2));
    EXPECT_EQ(file.GetOffset(), 2);
    // GetSize moves the offset: the next read starts at 0 rather than at 2, so a caller that needs
    // its place has to save it first.
    EXPECT_EQ(file.GetSize(), 10u);
    EXPECT_EQ(file.GetOffset(), 0);
}

TEST(FileStream, ReadLineTrimsCrLfAndSplitsLongLines)
{
    TempDir dir;
    const std::string longLine(1500, 'x');
    dir.WriteFile("lines.txt", "first\r\nsecond\n" + longLine + "\n");
    FileStream file(dir.File("lines.txt"), "rb");
    std::string line;
    ASSERT_TRUE(file.ReadLine(line, true));
    EXPECT_EQ(line, "first");
    ASSERT_TRUE(file.ReadLine(line, false));
    EXPECT_EQ(line, "second\n");
    // The 1500 characters come back as 1023 and then 477; the first piece has no line end to trim.
    ASSERT_TRUE(file.ReadLine(line, true));
    EXPECT_EQ(line.size(), 1023u); // the line buffer's capacity
    ASSERT_TRUE(file.ReadLine(line, true));
    EXPECT_EQ(line, std::string(1500 - 1023, 'x'));
    // After the final newline one more call still succeeds, with an empty line.
    ASSERT_TRUE(file.ReadLine(line, true));
    EXPECT_EQ(line, "");
    EXPECT_TRUE(file.IsEnd());
}

TEST(FileStream, ReadStringEndsAtFirstZeroByte)
{
    TempDir dir;
    // The explicit length keeps the bytes after the zero, which a plain literal would lose.
    dir.WriteFile("z.bin", std::string("a\0bc", 4));
    FileStream file(dir.File("z.bin"), "rb");
    std::string text = "old";
    // All four bytes are consumed, so the offset becomes 4 although the text stops at one
    // character.
    ASSERT_TRUE(file.Read(text, 4));
    EXPECT_EQ(text, "a");
    EXPECT_EQ(file.GetOffset(), 4);
}

TEST(FileStream, ClosedStreamFailsQuietly)
{
    TempDir dir;
    FileStream file(dir.File("missing.txt"), "rb");
    EXPECT_FALSE(file.IsOpen());
    char buffer[4];
    std::string text;
    EXPECT_FALSE(file.Read(buffer, 4));
    EXPECT_FALSE(file.Write(buffer, 4));
    EXPECT_FALSE(file.Read(text, 4));
    EXPECT_FALSE(file.ReadLine(text, true));
    EXPECT_FALSE(file.SetOffset(0, Vezaz::SeekStart));
    EXPECT_EQ(file.GetOffset(), -1);
    // A size of 0 alone does not tell a missing file from an empty one.
    EXPECT_EQ(file.GetSize(), 0u);
    EXPECT_FALSE(file.IsEnd());
    EXPECT_FALSE(file.IsError());
}

TEST(FileStream, RelativePathOpensFromTheBundle)
{
    // The build's bundle always holds the deployment settings.
    FileStream file("Settings/deploy.json", "rb");
    EXPECT_TRUE(file.IsOpen());
    EXPECT_GT(file.GetSize(), 0u);
}

TEST(FileStream, ListedDownloadedCopyIsPreferred)
{
    // A downloaded copy of a bundle file, listed in the update list of the
    // test's own user folder.
    const std::string upgrade = TestUserDir() + "/Library/Caches/Upgrade/";
    std::filesystem::create_directories(upgrade + "Settings");
    {
        // These temporary streams close at the end of their statements, so both files are complete
        // before the list is reloaded.
        std::ofstream(upgrade + "Upgrade.list") << "Settings/deploy.json\n";
        std::ofstream(upgrade + "Settings/deploy.json") << "downloaded";
    }
    v3oFileReloadUpdateList();
    FileStream file("Settings/deploy.json", "rb");
    std::string text;
    // Asks for 100 bytes of a 10-byte file: a short read still succeeds.
    ASSERT_TRUE(file.Read(text, 100));
    EXPECT_EQ(text, "downloaded");
    v3oFileShutDown();
    std::filesystem::remove_all(TestUserDir() + "/Library");
}

TEST(VezazMD5, KnownDigestsInLowerCase)
{
    struct Case
    {
        std::string input;
        const char* digest;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
        {std::string(1000, 'a'), "cabe45dcc9ae5b66ba86600cca6b8ba8"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Vezaz::VezazMD5(c.input.data(), c.input.size()).GetMD5(), c.digest) << c.input.size();
}

TEST(VezazMD5, UpdateInPiecesEqualsWholeAndIgnoresUpdatesAfterFinalize)
{
    Vezaz::VezazMD5 md5;
    md5.Update("a", 1);
    md5.Update("bc", 2);
    md5.Finalize();
    md5.Update("more", 4);
    md5.Finalize();
    EXPECT_EQ(md5.GetMD5(), "900150983cd24fb0d6963f7d28e17f72");
}
