/*
 * Checks which copy of a file the file layer opens when an update folder, another user folder and
 * the bundle could each supply it, using real files on disk. The fixture's tests write copies with
 * different contents, load Upgrade.list through v3oFileInit or v3oFileReloadUpdateList, and tell
 * from the bytes read which copy was opened. The loaded list is shared state, so it has to be
 * loaded after the list file is written and dropped when a test ends. The plain tests cover the
 * list parser, the hash, the directory builders, and how the layer treats null handles and
 * folders.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "LinuxPaths.h"
#include "TempDir.h"
#include "v3oFile.h"
#include "v3oLiveUpdateConstraint.h"

namespace {

void WriteFileAt(const std::string& path, const std::string& bytes)
{
    // An ofstream creates the file but not its parent folders, so they are made first. The path
    // must hold a '/', since everything before the last one is taken as the folder.
    LinuxPaths::MakeDirs(path.substr(0, path.rfind('/')));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Points the bundle at a temporary folder and the update folder at the test
// user folder, and forgets the update list afterwards.
class UpdateFolder : public testing::Test
{
protected:
    void SetUp() override
    {
        // The value is copied into m_oldBundle before setenv runs, because setenv may invalidate
        // the pointer that getenv returned.
        const char* old = std::getenv("LUMORA_BUNDLE");
        m_oldBundle = old ? old : "";
        setenv("LUMORA_BUNDLE", m_bundle.Path().c_str(), 1);
        m_upgrade = TestUserDir() + "/Library/Caches/Upgrade/";
    }
    void TearDown() override
    {
        // A list left loaded would leak into the next test, and the test of opens before loading
        // relies on starting without one.
        v3oFileShutDown();
        setenv("LUMORA_BUNDLE", m_oldBundle.c_str(), 1);
        // A list file left on disk would be read by the next v3oFileInit. The update files stay
        // behind, but without an entry in a loaded list they are not opened.
        std::remove((m_upgrade + "Upgrade.list").c_str());
    }

    void WriteUpgrade(const std::string& relative, const std::string& bytes)
    {
        WriteFileAt(m_upgrade + relative, bytes);
    }

    // The whole content of a file opened through the layer ("" when none).
    static std::string ReadAll(const char* path, const char* directory)
    {
        v3oFile* file = v3oFileOpen(path, "rb", directory);
        if (!file)
            return "<none>";
        // The buffer is sized from the open handle and filled with zero bytes, so a short read
        // leaves zeros at the end and the comparison fails.
        std::string out(static_cast<size_t>(v3oFileGetSize(file)), '\0');
        v3oFileRead(out.data(), 1, out.size(), file);
        v3oFileClose(file);
        return out;
    }

    TempDir m_bundle;
    std::string m_oldBundle;
    std::string m_upgrade;
};

} // namespace

TEST_F(UpdateFolder, ListedPresentFilesComeFromTheFolderOthersFromTheBundle)
{
    for (const char* name : {"Config/a.csv", "Config/b.csv", "Config/c.csv"})
        m_bundle.WriteFile(name, "bundle");
    WriteUpgrade("Config/a.csv", "update");                     // listed and present
    WriteUpgrade("Config/c.csv", "update");                     // present but not listed
    WriteUpgrade("Upgrade.list", "Config/a.csv\nConfig/b.csv"); // b listed, absent
    v3oFileInit();

    EXPECT_EQ(ReadAll("Config/a.csv", V3O_UPGRADE_DIR), "update");
    EXPECT_EQ(ReadAll("Config/b.csv", V3O_UPGRADE_DIR), "bundle");
    EXPECT_EQ(ReadAll("Config/c.csv", V3O_UPGRADE_DIR), "bundle");
    // Without a folder the bundle copy is read even when listed.
    EXPECT_EQ(ReadAll("Config/a.csv", nullptr), "bundle");
    // The name exists in neither place, so the fallback to the bundle fails too and the open gives
    // null.
    EXPECT_EQ(ReadAll("Config/missing.csv", V3O_UPGRADE_DIR), "<none>");
}

TEST_F(UpdateFolder, NothingComesFromTheFolderBeforeTheListIsLoaded)
{
    m_bundle.WriteFile("x.txt", "bundle");
    WriteUpgrade("x.txt", "update");
    WriteUpgrade("Upgrade.list", "x.txt\n");
    // Upgrade.list is already on disk here, yet the bundle copy wins: an open consults the loaded
    // list, not the list file.
    EXPECT_EQ(ReadAll("x.txt", V3O_UPGRADE_DIR), "bundle");
    v3oFileInit();
    EXPECT_EQ(ReadAll("x.txt", V3O_UPGRADE_DIR), "update");
}

TEST_F(UpdateFolder, OtherFoldersAreTriedUnderTheUserFolderListedOrNot)
{
    m_bundle.WriteFile("y.txt", "bundle");
    WriteFileAt(TestUserDir() + "/Documents/y.txt", "documents");
    v3oFileInit();
    // No list names y.txt, and the copy in the user folder still wins. The list only restricts
    // V3O_UPGRADE_DIR.
    EXPECT_EQ(ReadAll("y.txt", "/Documents/"), "documents");
    EXPECT_EQ(ReadAll("y.txt", "/Elsewhere/"), "bundle");
}

TEST_F(UpdateFolder, ReloadSeesANewList)
{
    m_bundle.WriteFile("z.txt", "bundle");
    WriteUpgrade("z.txt", "update");
    v3oFileInit();
    // The update file is present but there was no list to load, so it counts as not listed.
    EXPECT_EQ(ReadAll("z.txt", V3O_UPGRADE_DIR), "bundle");
    WriteUpgrade("Upgrade.list", "z.txt\n");
    v3oFileReloadUpdateList();
    EXPECT_EQ(ReadAll("z.txt", V3O_UPGRADE_DIR), "update");
}

TEST(UpdateList, LinesAreSplitAtLineFeedsOnly)
{
    v3oLiveUpdateConstraint list("a\n\n\nb\r\nlast-without-feed");
    // The entries are "a", "b\r" and the last line, which needs no line feed to count. The empty
    // lines between a and b add nothing. The carriage return stays in its entry, so looking up
    // plain "b" fails.
    EXPECT_EQ(list.Count(), 3);
    EXPECT_GE(list.Index("a"), 0);
    EXPECT_GE(list.Index("b\r"), 0);
    EXPECT_EQ(list.Index("b"), -1);
    EXPECT_GE(list.Index("last-without-feed"), 0);
    EXPECT_EQ(list.Index(""), -1);
}

TEST(UpdateList, LongLinesAndManyEntriesAreKeptWhole)
{
    // Downloaded content: no line length or entry count may overflow.
    std::string longName(5000, 'p');
    std::string bytes = longName + "\n";
    for (int i = 0; i < 3000; ++i)
        bytes += "res/" + std::to_string(i) + ".png\n";
    v3oLiveUpdateConstraint list(bytes);
    // One long name plus 3000 numbered ones, res/0.png to res/2999.png.
    EXPECT_EQ(list.Count(), 3001);
    EXPECT_GE(list.Index(longName), 0);
    // The first 255 characters must not match, as they would if entries were cut to a fixed buffer
    // or compared by prefix.
    EXPECT_EQ(list.Index(longName.substr(0, 255)), -1);
    EXPECT_GE(list.Index("res/0.png"), 0);
    EXPECT_GE(list.Index("res/2999.png"), 0);
    EXPECT_EQ(list.Index("res/3000.png"), -1);
}

TEST(MurmurHash64, MatchesKnownValuesAndDependsOnSeedAndEveryByte)
{
    // Values from an independent implementation of the 32-bit variant.
    struct
    {
        const char* text;
        uint32_t seed;
        uint64_t hash;
    } rows[] = {
        {"", 0, 0x0000000000000000ull},
        {"a", 0, 0x716e41e3dff50b85ull},
        {"abcdefgh", 0xC0DE, 0x1966e20aabb97ddeull},
        {"Config/version.csv", 0xC0DE, 0xfa767a4b0c45c060ull},
        {"hello world", 1, 0x275f092ecfa61f75ull},
    };
    // The length is passed explicitly and the terminator is not hashed.
    for (const auto& row : rows)
        EXPECT_EQ(v3oMurmurHash64(row.text, std::strlen(row.text), row.seed), row.hash) << row.text;
    const char text[] = "Config/version.csv";
    uint64_t base = v3oMurmurHash64(text, sizeof(text) - 1, 0xC0DE);
    EXPECT_NE(base, v3oMurmurHash64(text, sizeof(text) - 1, 0xC0DF));
    // Prefixes of 0 to 17 of the 18 characters must all hash differently from the whole, which
    // covers every remainder a hash working in blocks of 4 or 8 bytes can leave.
    for (size_t length = 0; length < sizeof(text) - 1; ++length)
        EXPECT_NE(base, v3oMurmurHash64(text, length, 0xC0DE)) << length;
}

TEST(UserDirectory, CapacityMustLeaveRoomForTheTerminator)
{
    std::string home = TestUserDir();
    // The 64 spare bytes leave room for the 19 characters of "/Documents/save.dat". The 'x'
    // filling makes a missing terminator show up in the comparisons.
    std::string buffer(home.size() + 64, 'x');
    EXPECT_EQ(v3oGetUserDirectory(nullptr, buffer.data(), buffer.size()), 0);
    EXPECT_EQ(std::string(buffer.c_str()), home);
    EXPECT_EQ(v3oGetUserDirectory(nullptr, nullptr, 100), 1);
    EXPECT_EQ(v3oGetUserDirectory(nullptr, buffer.data(), home.size()), 1);

    std::string joined = home + "/Documents/" + "save.dat";
    // joined.size() + 1 is the smallest capacity that works. One byte less gives 2, because the
    // user folder fits but the joined path does not. When even the user folder and its terminator
    // do not fit, or the buffer is null, the result is 1.
    EXPECT_EQ(v3oGetAppDirectory("/Documents/", "save.dat", buffer.data(), joined.size() + 1), 0);
    EXPECT_EQ(std::string(buffer.c_str()), joined);
    EXPECT_EQ(v3oGetAppDirectory("/Documents/", "save.dat", buffer.data(), joined.size()), 2);
    EXPECT_EQ(v3oGetAppDirectory("/Documents/", "save.dat", buffer.data(), home.size()), 1);
    EXPECT_EQ(v3oGetAppDirectory("/Documents/", "save.dat", nullptr, 4096), 1);
}

TEST(FileLayer, NullHandlesGiveNeutralValues)
{
    char byte = 0;
    EXPECT_EQ(v3oFileClose(nullptr), 0);
    EXPECT_EQ(v3oFileRead(&byte, 1, 1, nullptr), 0u);
    EXPECT_EQ(v3oFileWrite(&byte, 1, 1, nullptr), 0u);
    // Seek is the one call here that reports a null handle with a nonzero code. v3oFileEOF gives
    // 0, so a loop that reads until end of file needs its own null check.
    EXPECT_EQ(v3oFileSeek(nullptr, 0, SEEK_SET), 1);
    EXPECT_EQ(v3oFileTell(nullptr), 0);
    EXPECT_EQ(v3oFileGetSize(nullptr), 0);
    EXPECT_EQ(v3oFileEOF(nullptr), 0);
    EXPECT_EQ(v3oFileFlush(nullptr), 0);
    EXPECT_EQ(v3oFilePutC('a', nullptr), 0);
    EXPECT_EQ(v3oFileGetS(&byte, 1, nullptr), nullptr);
    EXPECT_EQ(v3oFilePrintf(nullptr, "%d", 1), 0);
    EXPECT_EQ(v3oFileOpen(nullptr, "rb", nullptr), nullptr);
}

TEST(FileLayer, PrintfWritesAtMost511Characters)
{
    TempDir dir;
    std::string path = dir.File("out.txt");
    v3oFile* file = v3oFileOpen(path.c_str(), "wb", nullptr);
    ASSERT_NE(file, nullptr);
    std::string big(2000, 'q');
    // The cut is not reported: the call returns 0 as usual, and only the file position shows that
    // 511 of the 2000 characters were written.
    EXPECT_EQ(v3oFilePrintf(file, "%s", big.c_str()), 0);
    EXPECT_EQ(v3oFileTell(file), 511);
    v3oFileClose(file);
}

TEST(FileLayer, FoldersDoNotOpenAsFiles)
{
    TempDir dir;
    WriteFileAt(dir.File("sub/file.txt"), "x");
    // "" is the bundle folder itself, as an empty name in a resource file gives.
    const std::string folders[] = {dir.Path(), dir.File("sub"), dir.File("sub/"), ""};
    // On Linux fopen succeeds on a folder in read mode and only the later reads fail, so the layer
    // has to reject folders itself.
    for (const std::string& folder : folders)
        for (const char* mode : {"rb", "r"}) {
            v3oFileHandle file(v3oFileOpen(folder.c_str(), mode, V3O_UPGRADE_DIR));
            EXPECT_EQ(file, nullptr) << "'" << folder << "' " << mode;
        }
    // A file inside the same folder opens, so the nulls above come from the names being folders
    // and not from a bad path.
    v3oFileHandle file(v3oFileOpen(dir.File("sub/file.txt").c_str(), "rb", nullptr));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(v3oFileGetSize(file.get()), 1);
}
