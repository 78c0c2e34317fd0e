/*
 * Runs the ocry tool through the shell and checks it against the library's own encoder and
 * decoder. One test encodes a file, decodes it with the library and then with the tool, and
 * expects the same bytes back. The other expects a failure status for bad input and bad arguments.
 */
#include "EncryptFile.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

int RunTool(const std::string& arguments)
{
    // std::system returns a wait status and not the plain exit code, so callers only compare it
    // with 0. The shell splits the arguments at spaces.
    const std::string command = std::string(OCRY_TOOL) + " " + arguments + " 2>/dev/null";
    return std::system(command.c_str());
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

TEST(OcryTool, EncodesWhatTheReaderAcceptsAndDecodesItBack)
{
    TempDir dir;
    // Mixed line ends and an empty line show that the text comes back byte for byte.
    const std::string plain = "Stage,Rows\r\n1,7\n\n2,8\n";
    dir.WriteFile("Stage.csv", plain);
    ASSERT_EQ(RunTool("encode " + dir.File("Stage.csv") + " " + dir.File("Stage.ocry")), 0);
    std::string decoded, digest;
    ASSERT_TRUE(Lumora::DecodeEncryptedFile(ReadAll(dir.File("Stage.ocry")), decoded, digest));
    EXPECT_EQ(decoded, plain);

    ASSERT_EQ(RunTool("decode " + dir.File("Stage.ocry") + " " + dir.File("back.csv")), 0);
    EXPECT_EQ(ReadAll(dir.File("back.csv")), plain);
}

TEST(OcryTool, RefusesEmptyDamagedAndMissingInput)
{
    TempDir dir;
    dir.WriteFile("empty.csv", "");
    std::string damaged = Lumora::EncodeEncryptedFile("a,b\n");
    // Flips a single bit of the last byte; the rest stays a valid encoding.
    damaged.back() = static_cast<char>(damaged.back() ^ 0x40);
    dir.WriteFile("damaged.ocry", damaged);
    EXPECT_NE(RunTool("encode " + dir.File("empty.csv") + " " + dir.File("empty.ocry")), 0);
    EXPECT_NE(RunTool("decode " + dir.File("damaged.ocry") + " " + dir.File("out.csv")), 0);
    EXPECT_NE(RunTool("decode " + dir.File("missing.ocry") + " " + dir.File("out.csv")), 0);
    EXPECT_NE(RunTool("unknown " + dir.File("empty.csv") + " " + dir.File("out.csv")), 0);
    EXPECT_NE(RunTool(""), 0);
}
