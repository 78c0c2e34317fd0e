#include "PlayerStore.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

// Reads under a Reading see the file as their first read found it, while
// another connection commits; once it ends, reads see that commit and the
// store writes again.
TEST(PlayerStore, ReadsUnderAReadingShareOneStateOfTheFileUntilItEnds)
{
    TempDir dir;
    const std::string path = dir.File("state.db");
    PlayerStore store;
    std::string error;
    ASSERT_TRUE(store.Open(path, &error)) << error;
    PlayerRecord player;
    player.openId = "P1";
    player.coins = 1;
    ASSERT_EQ(PlayerStore::TokenCheck::Registered, store.CheckToken(player, "hash"));

    sqlite3* other = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(path.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr));
    PlayerRecord read;
    {
        PlayerStore::Reading reading(store);
        ASSERT_TRUE(store.Load("P1", &read));
        EXPECT_EQ(1u, read.coins);
        ASSERT_EQ(SQLITE_OK,
                  sqlite3_exec(other, "UPDATE players SET coins = 2 WHERE open_id = 'P1'", nullptr, nullptr, nullptr));
        ASSERT_TRUE(store.Load("P1", &read));
        EXPECT_EQ(1u, read.coins);
    }
    sqlite3_close(other);
    ASSERT_TRUE(store.Load("P1", &read));
    EXPECT_EQ(2u, read.coins);
    read.coins = 3;
    ASSERT_TRUE(store.Save(read)) << store.LastError();
    ASSERT_TRUE(store.Load("P1", &read));
    EXPECT_EQ(3u, read.coins);
}

// A file with tables, views or triggers the server did not make is another
// program's, whatever its version says: it is refused with a message naming
// them, and left as it is. An administrator's index on the server's tables
// is no reason to refuse a state file.
TEST(PlayerStore, AFileWithWhatTheServerDidNotMakeIsRefusedAndLeftAsItIs)
{
    const std::string players = "CREATE TABLE players(open_id TEXT PRIMARY KEY, token_hash BLOB NOT NULL,"
                                " level INTEGER NOT NULL, exp INTEGER NOT NULL, coins INTEGER NOT NULL,"
                                " hearts INTEGER NOT NULL, heart_time INTEGER NOT NULL, toggles INTEGER NOT NULL,"
                                " language INTEGER NOT NULL, reward_day INTEGER NOT NULL,"
                                " last_login_day INTEGER NOT NULL, last_ticket INTEGER NOT NULL);";
    struct Case
    {
        const char* what;
        std::string sql;
        const char* named; // in the message; null: the file is the server's
    } cases[] = {
        {"another program's table", "CREATE TABLE notes(text); INSERT INTO notes VALUES('keep');", "table notes"},
        {"a view beside the players", players + "CREATE VIEW rich AS SELECT open_id FROM players;", "view rich"},
        {"a trigger on the players",
         players + "CREATE TABLE audit(id); CREATE TRIGGER watch AFTER UPDATE ON players BEGIN"
                   " INSERT INTO audit VALUES(new.open_id); END;",
         "trigger watch"},
        {"a view named as a table of the server's", "CREATE VIEW names AS SELECT 1 AS open_id, 'x' AS name;",
         "view names"},
        {"an index on the players", players + "CREATE INDEX by_coins ON players(coins);", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.File("state.db");
        sqlite3* db = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &db));
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, (c.sql + "PRAGMA user_version = 1;").c_str(), nullptr, nullptr, nullptr));
        sqlite3_close(db);
        const std::string before = Bytes(path);
        PlayerStore store;
        std::string error;
        const bool opened = store.Open(path, &error);
        if (!c.named) {
            EXPECT_TRUE(opened) << error;
            continue;
        }
        EXPECT_FALSE(opened);
        EXPECT_NE(std::string::npos, error.find(c.named)) << error;
        EXPECT_EQ(before, Bytes(path)) << "the file is left as it is";
    }
}

// A state file of each older version opens, gains the tables that came
// after it and keeps what it held: made here at the current version, then
// taken back to an older one by dropping the later tables.
TEST(PlayerStore, AStateFileOfEachOlderVersionOpensAndKeepsItsPlayers)
{
    struct Version
    {
        int number;
        std::vector<const char*> later; // tables that came after it
    } versions[] = {
        {1, {"weekly", "social", "follows", "mails", "hearts", "gifts", "wallet", "receipts", "free_games", "honours",
             "names", "greetings"}},
        {2, {"wallet", "receipts", "free_games", "honours", "names", "greetings"}},
        {3, {"free_games", "honours", "names", "greetings"}},
        {4, {"honours", "names", "greetings"}},
        {5, {"greetings"}},
    };
    for (const Version& v : versions) {
        SCOPED_TRACE("version " + std::to_string(v.number));
        TempDir dir;
        const std::string path = dir.File("state.db");
        {
            PlayerStore store;
            std::string error;
            ASSERT_TRUE(store.Open(path, &error)) << error;
            PlayerRecord player;
            player.openId = "OLD";
            player.coins = 700;
            player.modes[0].bestScore = 20;
            player.modes[0].plays = 1;
            ASSERT_EQ(PlayerStore::TokenCheck::Registered, store.CheckToken(player, "hash"));
        }
        sqlite3* db = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &db));
        std::string older = "PRAGMA journal_mode=DELETE; PRAGMA user_version = " + std::to_string(v.number) + ";";
        for (const char* table : v.later)
            older += std::string("DROP TABLE ") + table + ";";
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, older.c_str(), nullptr, nullptr, nullptr));
        sqlite3_close(db);

        PlayerStore store;
        std::string error;
        ASSERT_TRUE(store.Open(path, &error)) << error;
        PlayerRecord old;
        ASSERT_TRUE(store.Load("OLD", &old)) << store.LastError();
        EXPECT_EQ(700u, old.coins);
        EXPECT_EQ(20u, old.modes[0].bestScore);
        EXPECT_EQ(PlayerRecord::kNoCrown, old.greeted[0]) << "no greeting before there were any";
        old.greetedWeek = 2900;
        old.greeted = {1, PlayerRecord::kNoCrown};
        old.name = "Ann";
        ASSERT_TRUE(store.Save(old)) << store.LastError();
        store.Close();
        ASSERT_TRUE(store.Open(path, &error)) << error;
        PlayerRecord again;
        ASSERT_TRUE(store.Load("OLD", &again));
        EXPECT_EQ(1, again.greeted[0]);
        EXPECT_EQ(2900, again.greetedWeek);
        EXPECT_EQ("Ann", again.name);
        store.Close();
        EXPECT_EQ("6|\n", [&] {
            sqlite3* check = nullptr;
            sqlite3_open(path.c_str(), &check);
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(check, "PRAGMA user_version", -1, &stmt, nullptr);
            std::string text = sqlite3_step(stmt) == SQLITE_ROW ? std::to_string(sqlite3_column_int(stmt, 0)) + "|\n" : "";
            sqlite3_finalize(stmt);
            sqlite3_close(check);
            return text;
        }()) << "upgraded to the current version";
    }
}
