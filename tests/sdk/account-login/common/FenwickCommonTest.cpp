/*
 * Checks the small helpers under the login code: the private folder, the key-value file and the
 * log. The file tests work in a TempDir, while the folder test uses the real path rule under
 * LinuxPaths::UserDir(). The log test changes a global level and sink and puts both back.
 */
#include "FenwickConfFolder.h"
#include "FenwickKeyValueFile.h"
#include "FenwickLog.h"
#include "LinuxPaths.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Gives 0 when stat fails, so a missing path also fails the comparison with 0700 or 0600.
unsigned int ModeOf(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

} // namespace

TEST(FenwickConfFolder, CreatesPrivateFolderUnderUserDir)
{
    std::string path = FenwickConfFolder::DataSafeFilePathWithName("Ksid");
    std::string folder = LinuxPaths::Join(LinuxPaths::UserDir(), "Library/FenwickConf");
    EXPECT_EQ(path, LinuxPaths::Join(folder, "Ksid"));
    EXPECT_EQ(ModeOf(folder), 0700u);
    for (const char* bad : {"", "..", "a/b"})
        EXPECT_EQ(FenwickConfFolder::DataSafeFilePathWithName(bad), "") << bad;
}

TEST(FenwickKeyValueFile, KeepsBytesAndIsWrittenPrivately)
{
    TempDir dir;
    // The explicit length 3 keeps the leading zero byte, which would otherwise end the string at
    // once.
    FenwickKeyValueFile::Dict dict = {{"IP1", "10.0.0.1"}, {"kSecValueData", std::string("\0\x01\xFF", 3)}};
    std::string path = dir.File("kv");
    ASSERT_TRUE(FenwickKeyValueFile::Save(path, dict));
    EXPECT_EQ(ModeOf(path), 0600u);
    FenwickKeyValueFile::Dict back;
    ASSERT_TRUE(FenwickKeyValueFile::Load(path, back));
    EXPECT_EQ(back, dict);
}

TEST(FenwickKeyValueFile, DamagedFilesAndEntriesAreRefused)
{
    TempDir dir;
    FenwickKeyValueFile::Dict back;
    struct Case
    {
        const char* text;
        bool loads;
        size_t entries;
    };
    // Values are stored as hex text. In the last case "0g" has a bad digit, "414" an odd length
    // and 5 is no string, so these entries are dropped and only "d" is kept, while the file still
    // loads.
    for (Case c : {Case{"{\"a\": \"", false, 0}, Case{"[1, 2]", false, 0}, Case{"", false, 0},
                   Case{"{\"a\": \"0g\", \"b\": \"414\", \"c\": 5, \"d\": \"4142\"}", true, 1}}) {
        SCOPED_TRACE(c.text);
        dir.WriteFile("kv", c.text);
        EXPECT_EQ(FenwickKeyValueFile::Load(dir.File("kv"), back), c.loads);
        EXPECT_EQ(back.size(), c.entries);
    }
    EXPECT_EQ(back["d"], "AB");
    EXPECT_FALSE(FenwickKeyValueFile::Load(dir.File("missing"), back));
    dir.WriteFile("huge", std::string(FenwickKeyValueFile::kMaxFileBytes + 1, ' '));
    EXPECT_FALSE(FenwickKeyValueFile::Load(dir.File("huge"), back));
}

TEST(FenwickLog, PrintsOnlyAboveThreshold)
{
    std::vector<std::string> lines;
    FenwickLog::SetSink([&lines](const std::string& line) { lines.push_back(line); });
    FENWICK_LOG(3, "hidden %d", 1);
    fenwick_login_level = 4;
    FENWICK_LOG(3, "shown %d", 2);
    fenwick_login_level = 0;
    // The sink refers to the local lines vector, so it is removed before the ASSERT below can
    // leave the test early.
    FenwickLog::SetSink(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("TestBody(", 0), 0u);
    EXPECT_NE(lines[0].find(")shown 2"), std::string::npos);
}
