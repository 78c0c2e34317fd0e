/*
 * Checks that PrivateFile leaves stored data open to its owner alone, with 0700 for folders and
 * 0600 for files. The cases build a folder with MakeFolder, pass a database path in it to
 * PrepareDatabase and compare the permission bits through ModeOf. They cover a new database, one
 * whose files had wider modes, and paths that are a link or a folder.
 */
#include "PrivateFile.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Permission bits of a path; -1 when it does not exist.
int ModeOf(const std::string& path)
{
    struct stat info;
    // lstat reports a link itself and not its target. The mask also keeps the setuid, setgid and
    // sticky bits, so a stray one fails the comparison.
    return lstat(path.c_str(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

void MakeFile(const std::string& path, mode_t mode)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    ASSERT_GE(fd, 0);
    close(fd);
    // The umask cuts the mode given to open: under 077 a 0644 file would start as 0600 and leave
    // nothing to narrow. chmod sets the mode exactly.
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
}

} // namespace

TEST(PrivateFile, NewDatabaseAndItsWriteAheadLogAreOwnerOnly)
{
    TempDir dir;
    const std::string db = dir.File("Documents/store.db");
    ASSERT_TRUE(PrivateFile::MakeFolder(dir.File("Documents")));
    ASSERT_TRUE(PrivateFile::PrepareDatabase(db));
    EXPECT_EQ(ModeOf(dir.File("Documents")), 0700);
    EXPECT_EQ(ModeOf(db), 0600);

    // The journals SQLite makes beside the file while it is open.
    sqlite3* raw = nullptr;
    // Opened without SQLITE_OPEN_CREATE, so this succeeds only because PrepareDatabase has already
    // made the file.
    ASSERT_EQ(sqlite3_open_v2(db.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> handle(raw, sqlite3_close_v2);
    ASSERT_EQ(sqlite3_exec(raw, "PRAGMA journal_mode=WAL; create table t(a); insert into t values(1)", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    // SQLite gives these two files the database's own mode. Closing the last connection normally
    // removes them, so they are looked at while handle is still open.
    EXPECT_EQ(ModeOf(db + "-wal"), 0600);
    EXPECT_EQ(ModeOf(db + "-shm"), 0600);
}

TEST(PrivateFile, WiderModesAnEarlierRunLeftAreNarrowed)
{
    TempDir dir;
    const std::string folder = dir.File("Documents");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    const std::string db = folder + "/store.db";
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        MakeFile(db + suffix, 0644);
    ASSERT_TRUE(PrivateFile::MakeFolder(folder));
    ASSERT_TRUE(PrivateFile::PrepareDatabase(db));
    EXPECT_EQ(ModeOf(folder), 0700);
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        EXPECT_EQ(ModeOf(db + suffix), 0600) << suffix;

    const std::string plain = folder + "/defaults.json";
    MakeFile(plain, 0664);
    EXPECT_TRUE(PrivateFile::Narrow(plain));
    EXPECT_EQ(ModeOf(plain), 0600);
    EXPECT_TRUE(PrivateFile::Narrow(folder + "/absent")) << "nothing to narrow";
}

TEST(PrivateFile, RefusesWhatIsNoRegularFile)
{
    TempDir dir;
    const std::string target = dir.File("elsewhere.db");
    MakeFile(target, 0644);
    ASSERT_TRUE(PrivateFile::MakeFolder(dir.File("Documents")));
    const std::string link = dir.File("Documents/store.db");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    // A chmod by path would follow the link and narrow its target, which is why the target's mode
    // is checked next.
    EXPECT_FALSE(PrivateFile::PrepareDatabase(link));
    EXPECT_EQ(ModeOf(target), 0644) << "a link's target is left alone";

    ASSERT_TRUE(PrivateFile::MakeFolder(dir.File("Documents/folder.db")));
    EXPECT_FALSE(PrivateFile::PrepareDatabase(dir.File("Documents/folder.db")));
}
