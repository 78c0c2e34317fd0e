#include "PlayerStore.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <dirent.h>
#include <fstream>
#include <iterator>

namespace {

size_t OpenDescriptors()
{
    size_t count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir))
            ++count;
        closedir(dir);
    }
    return count;
}

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

// A sound SQLite file of another program (a newer schema version) is
// refused; the refusal closes its handle and file (the sanitizers' leak
// check and the descriptor count both see one left open) and writes nothing.
TEST(PlayerStore, ForeignDatabaseIsRefusedWithNothingLeftOpen)
{
    TempDir dir;
    const std::string path = dir.File("foreign.db");
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &db));
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, "CREATE TABLE notes(text); INSERT INTO notes VALUES('keep');"
                                          "PRAGMA user_version = 7;",
                                      nullptr, nullptr, nullptr));
    sqlite3_close(db);
    const std::string before = Bytes(path);
    const size_t descriptors = OpenDescriptors();
    for (int attempt = 0; attempt < 3; ++attempt) {
        PlayerStore store;
        std::string error;
        EXPECT_FALSE(store.Open(path, &error));
        EXPECT_FALSE(store.IsOpen());
        EXPECT_NE(std::string::npos, error.find("not a state file")) << error;
    }
    EXPECT_EQ(descriptors, OpenDescriptors());
    EXPECT_EQ(before, Bytes(path));
}
