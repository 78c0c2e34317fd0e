#include "PlayerStore.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <unistd.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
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
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string bytes(in ? size_t(in.tellg()) : 0, '\0');
    in.seekg(0);
    in.read(bytes.data(), std::streamsize(bytes.size()));
    return bytes;
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

bool Exec(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
              sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// A state file the server made, with two players and a mail, its whole
// content in the one file as a server that stopped leaves it (in WAL mode),
// or switched back to the rollback journal.
void MakeStateFile(const std::string& path, bool wal = false)
{
    {
        PlayerStore store;
        std::string error;
        ASSERT_TRUE(store.Open(path, &error)) << error;
        for (const char* id : {"P1", "P2"}) {
            PlayerRecord player;
            player.openId = id;
            player.coins = 700;
            player.followed = {"NPC001"};
            player.located = true;
            player.latitude = 48856600;
            ASSERT_EQ(PlayerStore::TokenCheck::Registered, store.CheckToken(player, std::string("hash-") + id));
        }
        MailRecord mail;
        mail.owner = "P1";
        mail.senderId = "P2";
        mail.content = "hello";
        mail.type = 3;
        ASSERT_TRUE(store.AddMail(mail, 50));
    }
    if (!wal)
        ASSERT_TRUE(Exec(path, "PRAGMA journal_mode=DELETE;"));
}

// A gift of coins from the system, waiting in PR's box.
MailRecord CoinsWaiting(const std::string& content, uint32_t count)
{
    MailRecord gift;
    gift.owner = "PR";
    gift.senderId = "SYSTEM";
    gift.content = content;
    gift.attachType = 1;
    gift.attachCount = count;
    return gift;
}

// A paper (type 3) from PS into PR's box.
MailRecord PaperFromPS(const std::string& content)
{
    MailRecord paper;
    paper.owner = "PR";
    paper.senderId = "PS";
    paper.content = content;
    paper.type = 3;
    return paper;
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
                                          "PRAGMA user_version = 1000;",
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

// A state file whose players cannot all be read into the index (an id
// written as bytes, not text, by another program) is refused as it was,
// with the reason: the refusal closes its handle and file, and the store
// is not open.
TEST(PlayerStore, AFileWhosePlayersCannotBeIndexedIsRefusedWithNothingLeftOpen)
{
    TempDir dir;
    const std::string path = dir.File("state.db");
    MakeStateFile(path);
    ASSERT_TRUE(Exec(path, "INSERT INTO players VALUES(X'5033', X'00', 1, 0, 0, 0, 0, 0, 0, 0, 0, 0);"));
    const std::string before = Bytes(path);
    const size_t descriptors = OpenDescriptors();
    for (int attempt = 0; attempt < 3; ++attempt) {
        PlayerStore store;
        std::string error;
        EXPECT_FALSE(store.Open(path, &error));
        EXPECT_EQ(0u, error.find(path + ": no such player")) << error;
        EXPECT_FALSE(store.IsOpen()) << error;
        EXPECT_EQ(descriptors, OpenDescriptors()) << error;
    }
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
        const size_t descriptors = OpenDescriptors();
        PlayerStore store;
        std::string error;
        const bool opened = store.Open(path, &error);
        if (!c.named) {
            EXPECT_TRUE(opened) << error;
            continue;
        }
        EXPECT_FALSE(opened);
        EXPECT_NE(std::string::npos, error.find(c.named)) << error;
        EXPECT_FALSE(store.IsOpen()) << "a refused file is not kept open";
        EXPECT_EQ(descriptors, OpenDescriptors()) << "a refused file is not kept open";
        EXPECT_EQ(before, Bytes(path)) << "the file is left as it is";
    }
}

// A file whose tables bear the server's names but not its columns, or a
// table of a later version than the file's, is not the server's: it is
// refused before anything is written (no table added, no version set, the
// journal not switched), with the table named.
TEST(PlayerStore, AFileWhoseTablesAreNotTheServersIsRefusedBeforeAnyWrite)
{
    struct Case
    {
        const char* what;
        std::string sql;      // run on a state file the server made; empty: a file of that sql alone
        std::string alone;    // the foreign file's own sql
        const char* named;
    } cases[] = {
        {"another program's tables under the server's names", "",
         "CREATE TABLE players(a, b); CREATE TABLE items(id, title); CREATE TABLE mails(id, subject, body);"
         "INSERT INTO players VALUES(1, 2);",
         "table players"},
        {"the same at the first version", "",
         "CREATE TABLE players(a, b); CREATE TABLE items(id, title); PRAGMA user_version = 1;", "table players"},
        {"a column of the mails dropped", "ALTER TABLE mails DROP COLUMN attach_count;", "", "table mails"},
        {"a column added to the wallet", "ALTER TABLE wallet ADD COLUMN note TEXT;", "", "table wallet"},
        {"a column of another type",
         "DROP TABLE free_games; CREATE TABLE free_games(open_id TEXT PRIMARY KEY, time TEXT NOT NULL);", "",
         "table free_games"},
        {"a key of its own",
         "DROP TABLE names; CREATE TABLE names(open_id TEXT NOT NULL, name TEXT PRIMARY KEY);", "", "table names"},
        {"one column named as the server's two read in a row",
         "DROP TABLE names; CREATE TABLE names(\"open_id|TEXT|0|NULL|1|name\" TEXT NOT NULL);", "", "table names"},
        {"one column named as the server's two, a line apart",
         "DROP TABLE names; CREATE TABLE names(\"open_id|TEXT|0|NULL|1\nname\" TEXT NOT NULL);", "", "table names"},
        {"a table a later version brought", "PRAGMA user_version = 2;", "", "table greetings"},
        {"the weekly scores in a file of the first version", "PRAGMA user_version = 1;", "",
         "table weekly of version 2"},
        {"the followed lists in a file of the first version", "PRAGMA user_version = 1;", "",
         "table follows of version 2"},
        {"the accounts in a file of the version before them", "PRAGMA user_version = 6;", "",
         "table accounts of version 7"},
        {"the receipts in a file of the version before them", "PRAGMA user_version = 2;", "",
         "table receipts of version 3"},
        {"the honours in a file of the version before them", "PRAGMA user_version = 4;", "",
         "table honours of version 5"},
        {"the players in a file of no version yet", "PRAGMA user_version = 0;", "", "table players of version 1"},
        {"the wallet in a file of the version before it", "PRAGMA user_version = 2;", "", "table wallet of version 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.File("state.db");
        if (c.alone.empty()) {
            MakeStateFile(path);
            ASSERT_TRUE(Exec(path, c.sql));
        } else {
            ASSERT_TRUE(Exec(path, c.alone));
        }
        const std::string before = Bytes(path);
        PlayerStore store;
        std::string error;
        EXPECT_FALSE(store.Open(path, &error));
        EXPECT_NE(std::string::npos, error.find(c.named)) << error;
        EXPECT_EQ(before, Bytes(path)) << "written before it was refused";
        EXPECT_NE(0, access((path + "-wal").c_str(), F_OK)) << "the journal switched";
    }
}

// Each table is of the version that brought it (the social tables 2, the
// wallet and receipts 3, the free games 4, the honours and names 5, the
// greetings 6, the accounts and who wrote to whom 7): a state file of an
// earlier version that holds them is refused with each of them named, in
// the order of their names, and nothing else.
TEST(PlayerStore, AFileOfAnEarlierVersionIsRefusedNamingEachTableALaterOneBrought)
{
    const std::map<std::string, int> brought = {
        {"players", 1}, {"records", 1}, {"items", 1},
        {"weekly", 2},  {"social", 2},  {"follows", 2}, {"mails", 2}, {"hearts", 2}, {"gifts", 2},
        {"wallet", 3},  {"receipts", 3},
        {"free_games", 4},
        {"honours", 5}, {"names", 5},
        {"greetings", 6},
        {"accounts", 7}, {"written", 7},
    };
    for (int version = 0; version < 7; ++version) {
        SCOPED_TRACE("a file of version " + std::to_string(version));
        std::string named;
        for (const auto& [table, since] : brought)
            if (since > version)
                named += (named.empty() ? "table " : ", table ") + table + " of version " + std::to_string(since);
        TempDir dir;
        const std::string path = dir.File("state.db");
        MakeStateFile(path);
        ASSERT_TRUE(Exec(path, "PRAGMA user_version = " + std::to_string(version) + ";"));
        PlayerStore store;
        std::string error;
        EXPECT_FALSE(store.Open(path, &error));
        EXPECT_NE(std::string::npos, error.find("(" + named + ")")) << error;
    }
}

// A state file with one bit flipped at a sample of places (its header and
// its schema's page densely, the rest sparsely) is either a state file the
// server can use or refused as it is: nothing is written before a refusal.
TEST(PlayerStore, ABitFlippedStateFileIsUsedOrLeftAsItIs)
{
    TempDir dir;
    const std::string sound = dir.File("sound.db");
    MakeStateFile(sound, true);
    const std::string original = Bytes(sound);
    ASSERT_GT(original.size(), 4096u);
    const std::string path = dir.File("state.db");
    // The header whole, a byte in five of the rest of the first page (the
    // schema's text), a byte in 251 beyond.
    std::vector<size_t> places;
    for (size_t at = 0; at < 4096; at += at < 100 ? 1 : 5)
        places.push_back(at);
    for (size_t at = 4096; at < original.size(); at += 251)
        places.push_back(at);
    size_t refused = 0;
    for (size_t at : places) {
        std::string flipped = original;
        flipped[at] = char(uint8_t(flipped[at]) ^ uint8_t(1u << (at % 8)));
        WriteBytes(path, flipped);
        PlayerStore store;
        std::string error;
        if (store.Open(path, &error))
            continue;
        ++refused;
        ASSERT_EQ(flipped, Bytes(path)) << "byte " << at << " bit " << at % 8 << ": " << error;
        std::remove((path + "-wal").c_str());
        std::remove((path + "-shm").c_str());
    }
    EXPECT_GT(refused, 0u) << "no flip was refused: the check proves nothing";
}

// A state file whose header and schema read well but whose last page is
// damaged fails the integrity check: it is refused as no state file this
// server can use, and left as it is.
TEST(PlayerStore, AStateFileFailingItsIntegrityCheckIsRefusedAsItIs)
{
    TempDir dir;
    const std::string path = dir.File("state.db");
    MakeStateFile(path, true);
    std::string damaged = Bytes(path);
    ASSERT_GT(damaged.size(), 4096u);
    // The page's type byte: no kind of page SQLite knows.
    damaged[damaged.size() - 4096] = char(0x7f);
    WriteBytes(path, damaged);
    PlayerStore store;
    std::string error;
    EXPECT_FALSE(store.Open(path, &error));
    EXPECT_NE(std::string::npos, error.find("is not a state file this server can use")) << error;
    EXPECT_EQ(damaged, Bytes(path));
}

// An older file whose upgrade cannot be committed (another program keeps
// reading it all the while) is refused with the reason and left as it was,
// closed at once; once the reader is gone it opens.
TEST(PlayerStore, AnUpgradeThatCannotCommitIsRefusedWithItsReasonAndLeavesTheFile)
{
    TempDir dir;
    const std::string path = dir.File("state.db");
    MakeStateFile(path);
    ASSERT_TRUE(Exec(path, "PRAGMA user_version = 6; DROP TABLE accounts; DROP TABLE written;"));
    const std::string before = Bytes(path);
    sqlite3* reader = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &reader));
    sqlite3_stmt* reading = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(reader, "SELECT open_id FROM players", -1, &reading, nullptr));
    EXPECT_EQ(SQLITE_ROW, sqlite3_step(reading)) << "a read in progress";
    {
        PlayerStore store;
        std::string error;
        EXPECT_FALSE(store.Open(path, &error));
        EXPECT_EQ(0u, error.find(path)) << error;
        EXPECT_NE(std::string::npos, error.find("cannot write the schema")) << error;
        EXPECT_FALSE(store.IsOpen()) << "the refused file is left open";
    }
    sqlite3_finalize(reading);
    sqlite3_close(reader);
    EXPECT_EQ(before, Bytes(path)) << "the file is left as it was";
    PlayerStore store;
    std::string error;
    EXPECT_TRUE(store.Open(path, &error)) << error;
}

// An older file whose upgrade cannot make a table it lacks (an
// administrator's index holds the table's name) is refused with that
// reason, and left as it was.
TEST(PlayerStore, AnUpgradeThatCannotMakeATableIsRefusedWithItsReasonAndLeavesTheFile)
{
    TempDir dir;
    const std::string path = dir.File("state.db");
    MakeStateFile(path);
    ASSERT_TRUE(Exec(path, "PRAGMA user_version = 6; DROP TABLE accounts; DROP TABLE written;"
                           "CREATE INDEX accounts ON players(level);"));
    const std::string before = Bytes(path);
    PlayerStore store;
    std::string error;
    EXPECT_FALSE(store.Open(path, &error));
    EXPECT_EQ(0u, error.find(path + ": cannot write the schema")) << error;
    EXPECT_NE(std::string::npos, error.find("accounts")) << error;
    EXPECT_EQ(before, Bytes(path)) << "the file is left as it was";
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
             "names", "greetings", "accounts", "written"}},
        {2, {"wallet", "receipts", "free_games", "honours", "names", "greetings", "accounts", "written"}},
        {3, {"free_games", "honours", "names", "greetings", "accounts", "written"}},
        {4, {"honours", "names", "greetings", "accounts", "written"}},
        {5, {"greetings", "accounts", "written"}},
        {6, {"accounts", "written"}},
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
            // A paper OLD wrote to another player, in a file that has papers.
            MailRecord paper;
            paper.owner = "OTHER";
            paper.senderId = "OLD";
            paper.type = 3;
            ASSERT_TRUE(store.AddMail(paper, 50));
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
        bool wroteOnUpgrade = false;
        ASSERT_TRUE(store.Wrote("OLD", "OTHER", &wroteOnUpgrade)) << store.LastError();
        EXPECT_EQ(v.number >= 2, wroteOnUpgrade) << "who wrote to whom, read from the papers as the file is upgraded";
        EXPECT_EQ(700u, old.coins);
        EXPECT_EQ(20u, old.modes[0].bestScore);
        EXPECT_EQ(PlayerRecord::kNoCrown, old.greeted[0]) << "no greeting before there were any";
        old.greetedWeek = 2900;
        old.greeted = {1, PlayerRecord::kNoCrown};
        old.name = "Ann";
        ASSERT_TRUE(store.Save(old)) << store.LastError();
        store.Close();
        ASSERT_TRUE(store.Open(path, &error)) << error;
        bool wrote = false;
        ASSERT_TRUE(store.Wrote("OLD", "OTHER", &wrote)) << store.LastError();
        EXPECT_EQ(v.number >= 2, wrote) << "who wrote to whom, read from the papers of a file that had them";
        PlayerRecord again;
        ASSERT_TRUE(store.Load("OLD", &again));
        EXPECT_EQ(1, again.greeted[0]);
        EXPECT_EQ(2900, again.greetedWeek);
        EXPECT_EQ("Ann", again.name);
        store.Close();
        EXPECT_EQ("7|\n", [&] {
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

// A player's box is found by its owner through an index, in a new file and
// in one whose indexes were dropped (they are made again at Open): reading
// or trimming one box never reads every player's.
TEST(PlayerStore, EachBoxIsIndexedByItsOwner)
{
    for (const bool dropped : {false, true}) {
        SCOPED_TRACE(dropped ? "indexes dropped" : "new");
        TempDir dir;
        const std::string path = dir.File("state.db");
        MakeStateFile(path);
        if (dropped) {
            ASSERT_TRUE(Exec(path, "DROP INDEX mails_owner; DROP INDEX hearts_owner;"));
            PlayerStore store;
            std::string error;
            ASSERT_TRUE(store.Open(path, &error)) << error;
        }
        for (const char* box : {"mails", "hearts"}) {
            sqlite3* db = nullptr;
            ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr));
            sqlite3_stmt* stmt = nullptr;
            ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(db,
                                                    "SELECT COUNT(*) FROM pragma_index_list(?1) AS list,"
                                                    " pragma_index_info(list.name) AS info"
                                                    " WHERE info.seqno = 0 AND info.name = 'owner'",
                                                    -1, &stmt, nullptr));
            sqlite3_bind_text(stmt, 1, box, -1, SQLITE_STATIC);
            ASSERT_EQ(SQLITE_ROW, sqlite3_step(stmt));
            EXPECT_LE(1, sqlite3_column_int(stmt, 0)) << box;
            sqlite3_finalize(stmt);
            sqlite3_close(db);
        }
    }
}

// The refusal names what is not the server's in one order whatever order it
// was made in (by kind, then by name), so that the same file gives the same
// message.
TEST(PlayerStore, ARefusalNamesWhatIsNotTheServersInTheOrderOfItsNames)
{
    const char* const made[] = {
        "CREATE TABLE zeta(a); CREATE TABLE alpha(a); CREATE VIEW omega AS SELECT 1; CREATE VIEW beta AS SELECT 2;",
        "CREATE VIEW beta AS SELECT 2; CREATE TABLE alpha(a); CREATE VIEW omega AS SELECT 1; CREATE TABLE zeta(a);",
    };
    for (const char* sql : made) {
        SCOPED_TRACE(sql);
        TempDir dir;
        const std::string path = dir.File("state.db");
        ASSERT_TRUE(Exec(path, std::string(sql) + "PRAGMA user_version = 1;"));
        PlayerStore store;
        std::string error;
        EXPECT_FALSE(store.Open(path, &error));
        EXPECT_NE(std::string::npos, error.find("table alpha, table zeta, view beta, view omega")) << error;
    }
}

// A store that is not open answers no question: every read fails rather
// than answering with what it never read, and every write fails rather
// than telling of a mail it never kept.
TEST(PlayerStore, AStoreNotOpenAnswersNoQuestion)
{
    PlayerStore store;
    PlayerRecord record;
    std::vector<std::string> players;
    std::vector<MailRecord> mails;
    std::vector<HeartRecord> hearts;
    MailRecord mail;
    bool flag = false;
    size_t count = 0;
    int64_t time = 0;
    const struct
    {
        const char* what;
        std::function<bool()> ask;
    } questions[] = {
        {"Load", [&] { return store.Load("P1", &record); }},
        {"ListPlayers", [&] { return store.ListPlayers(&players); }},
        {"Wrote", [&] { return store.Wrote("P1", "P2", &flag); }},
        {"CountUnanswered", [&] { return store.CountUnanswered("P1", "P2", 3, &count); }},
        {"CountUnansweredOfAccount", [&] { return store.CountUnansweredOfAccount("P1", 1000, 3, &count); }},
        {"CountFromStrangers", [&] { return store.CountFromStrangers("P1", 3, &count); }},
        {"ListMails", [&] { return store.ListMails("P1", 10, &mails); }},
        {"FindMail", [&] { return store.FindMail("P1", 1, &mail, &flag); }},
        {"LastGift", [&] { return store.LastGift("P1", "P2", &time); }},
        {"ListHearts", [&] { return store.ListHearts("P1", 10, &hearts); }},
        {"AddMail", [&] { return store.AddMail(mail, 10); }},
        {"AddPaper", [&] { return store.AddPaper(mail, 1000, 10, true, &flag); }},
    };
    for (const auto& question : questions)
        EXPECT_FALSE(question.ask()) << question.what;
}

// A mail the store cannot write (another program holds the file's write
// lock past the store's wait for it, or refuses mails, the record of a
// paper's sender or the trimming of a full box by a trigger of its own) is
// not kept, the box is left as it was, and the store says why.
TEST(PlayerStore, AMailTheStoreCannotWriteFailsWithItsReason)
{
    auto paper = [](PlayerStore& store, MailRecord& mail) {
        bool stored = true;
        return store.AddPaper(mail, 1000, 10, true, &stored) || stored;
    };
    auto anyMail = [](PlayerStore& store, MailRecord& mail) { return store.AddMail(mail, 10); };
    const char* const noTrim = "CREATE TRIGGER no_trim BEFORE DELETE ON mails BEGIN SELECT RAISE(ABORT, 'kept'); END";
    const struct
    {
        const char* what;
        size_t before; // mails in the box, of a box of 10
        const char* sql; // another program's, left open while the store writes
        std::function<bool(PlayerStore&, MailRecord&)> write;
        const char* reason;
    } cases[] = {
        {"a paper, the file locked", 0, "BEGIN IMMEDIATE", paper, "cannot begin"},
        {"a mail, the file locked", 0, "BEGIN IMMEDIATE", anyMail, "cannot begin"},
        {"a paper, mails refused", 0,
         "CREATE TRIGGER no_mails BEFORE INSERT ON mails BEGIN SELECT RAISE(ABORT, 'no mails'); END", paper,
         "cannot write the paper"},
        {"a paper, its sender not recorded", 0,
         "CREATE TRIGGER no_writers BEFORE INSERT ON written BEGIN SELECT RAISE(ABORT, 'unknown'); END", paper,
         "cannot record the paper's sender"},
        {"a paper into a full box, no trimming", 10, noTrim, paper, "cannot trim the mails"},
        {"a mail into a full box, no trimming", 10, noTrim, anyMail, "cannot trim the mails"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.File("state.db");
        PlayerStore store;
        std::string error;
        ASSERT_TRUE(store.Open(path, &error)) << error;
        for (size_t i = 0; i < c.before; ++i) {
            MailRecord notice;
            notice.owner = "PR";
            notice.senderId = "SYSTEM";
            notice.content = "before";
            ASSERT_TRUE(store.AddMail(notice, 10)) << store.LastError();
        }
        sqlite3* other = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &other));
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(other, c.sql, nullptr, nullptr, nullptr));
        MailRecord mail;
        mail.owner = "PR";
        mail.senderId = "PS";
        mail.content = "not written";
        mail.type = 3;
        EXPECT_FALSE(c.write(store, mail));
        EXPECT_NE(std::string::npos, store.LastError().find(c.reason)) << store.LastError();
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        std::vector<MailRecord> box;
        ASSERT_TRUE(store.ListMails("PR", 20, &box)) << store.LastError();
        EXPECT_EQ(c.before, box.size());
        for (const MailRecord& kept : box)
            EXPECT_EQ("before", kept.content);
    }
}

// A question the file cannot answer (another program dropped the table it
// reads while the server runs) fails with its reason, as a write does.
TEST(PlayerStore, AQuestionTheFileCannotAnswerFailsWithItsReason)
{
    std::vector<MailRecord> mails;
    std::vector<HeartRecord> hearts;
    bool flag = false;
    size_t count = 0;
    int64_t time = 0;
    const struct
    {
        const char* table; // dropped by another program
        std::function<bool(PlayerStore&)> ask;
        const char* reason;
    } cases[] = {
        {"written", [&](PlayerStore& store) { return store.Wrote("PR", "PS", &flag); },
         "cannot read who wrote to whom"},
        {"written", [&](PlayerStore& store) { return store.CountFromStrangers("PR", 3, &count); },
         "cannot count the strangers' papers"},
        {"accounts", [&](PlayerStore& store) { return store.CountUnansweredOfAccount("PR", 1000, 3, &count); },
         "cannot count the unanswered papers"},
        {"mails", [&](PlayerStore& store) { return store.CountUnanswered("PR", "PS", 3, &count); },
         "cannot count the unanswered mails"},
        {"mails", [&](PlayerStore& store) { return store.ListMails("PR", 10, &mails); }, "cannot list the mails"},
        {"gifts", [&](PlayerStore& store) { return store.LastGift("PS", "PR", &time); }, "cannot read the gift"},
        {"hearts", [&](PlayerStore& store) { return store.ListHearts("PR", 10, &hearts); }, "cannot list the hearts"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        TempDir dir;
        const std::string path = dir.File("state.db");
        PlayerStore store;
        std::string error;
        ASSERT_TRUE(store.Open(path, &error)) << error;
        ASSERT_TRUE(Exec(path, std::string("DROP TABLE ") + c.table + ";"));
        EXPECT_FALSE(c.ask(store));
        EXPECT_NE(std::string::npos, store.LastError().find(c.reason)) << store.LastError();
    }
}

// With room in the box, to spare or just for the paper, a paper trims
// nothing, whatever the mails before it carry: a mail with a count but no
// attachment's type carries nothing, is kept as any other and takes one
// place of the box, no more.
TEST(PlayerStore, APaperIntoABoxWithRoomTrimsNothing)
{
    const struct
    {
        size_t keep; // the box's size: the three mails and the paper fill 4
        bool fromStranger;
    } cases[] = {{10, false}, {10, true}, {4, false}, {4, true}};
    for (const auto& c : cases) {
        const bool fromStranger = c.fromStranger;
        SCOPED_TRACE(fromStranger ? "a stranger's paper" : "a paper of a player the owner wrote to");
        SCOPED_TRACE("a box of " + std::to_string(c.keep));
        TempDir dir;
        PlayerStore store;
        std::string error;
        ASSERT_TRUE(store.Open(dir.File("state.db"), &error)) << error;
        const struct
        {
            const char* content;
            uint8_t attachType;
            uint32_t attachCount;
            uint8_t flag;
        } mails[] = {
            {"plain", 0, 0, 0},
            {"a count, no attachment", 0, 5, 0},
            {"coins taken", 1, 250, MailRecord::kAttachmentTaken},
        };
        for (const auto& m : mails) {
            MailRecord mail;
            mail.owner = "PR";
            mail.senderId = "SYSTEM";
            mail.content = m.content;
            mail.attachType = m.attachType;
            mail.attachCount = m.attachCount;
            mail.flag = m.flag;
            ASSERT_TRUE(store.AddMail(mail, c.keep)) << store.LastError();
        }
        MailRecord paper = PaperFromPS("paper");
        bool stored = false;
        ASSERT_TRUE(store.AddPaper(paper, 1000, c.keep, fromStranger, &stored)) << store.LastError();
        EXPECT_TRUE(stored);
        std::vector<MailRecord> box;
        ASSERT_TRUE(store.ListMails("PR", 10, &box));
        std::vector<std::string> contents;
        for (const MailRecord& mail : box)
            contents.push_back(mail.content);
        EXPECT_EQ((std::vector<std::string>{"paper", "coins taken", "a count, no attachment", "plain"}), contents);
    }
}

// A stranger's paper into a box that keeps only what cannot go (a gift
// waiting) trims itself: it is not stored, which is no failure of the
// store, and the box is left as it was.
TEST(PlayerStore, AStrangersPaperFindingNoRoomIsNotStoredAndNoFailure)
{
    TempDir dir;
    PlayerStore store;
    std::string error;
    ASSERT_TRUE(store.Open(dir.File("state.db"), &error)) << error;
    MailRecord gift = CoinsWaiting("coins waiting", 250);
    ASSERT_TRUE(store.AddMail(gift, 1));
    MailRecord paper = PaperFromPS("no room");
    bool stored = true;
    EXPECT_TRUE(store.AddPaper(paper, 1000, 1, true, &stored)) << store.LastError();
    EXPECT_FALSE(stored);
    std::vector<MailRecord> box;
    ASSERT_TRUE(store.ListMails("PR", 10, &box));
    ASSERT_EQ(1u, box.size());
    EXPECT_EQ("coins waiting", box[0].content);
}

// A gift of a single coin waits as one of many does: papers past the box's
// size, a stranger's or not, trim the older papers and never the gift,
// which takes one place of the box wherever it stands among them.
TEST(PlayerStore, AGiftOfASingleCoinWaitingIsNeverTrimmed)
{
    using Texts = std::vector<std::string>;
    const struct
    {
        const char* what;
        size_t keep;
        Texts before, after; // the papers before the gift and after it
        Texts box;           // newest first
    } cases[] = {
        {"the gift the oldest", 2, {}, {"paper 1", "paper 2", "paper 3"}, {"paper 3", "a coin waiting"}},
        {"the gift among the papers", 3, {"paper 1", "paper 2"}, {"paper 3"},
         {"paper 3", "a coin waiting", "paper 2"}},
    };
    for (const auto& c : cases) {
        for (bool fromStranger : {false, true}) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(fromStranger ? "a stranger's papers" : "papers of a player the owner wrote to");
            TempDir dir;
            PlayerStore store;
            std::string error;
            ASSERT_TRUE(store.Open(dir.File("state.db"), &error)) << error;
            auto papers = [&](const Texts& texts) {
                for (const std::string& text : texts) {
                    MailRecord paper = PaperFromPS(text);
                    bool stored = false;
                    ASSERT_TRUE(store.AddPaper(paper, 1000, c.keep, fromStranger, &stored)) << store.LastError();
                    EXPECT_TRUE(stored) << text;
                }
            };
            papers(c.before);
            MailRecord gift = CoinsWaiting("a coin waiting", 1);
            ASSERT_TRUE(store.AddMail(gift, c.keep));
            papers(c.after);
            std::vector<MailRecord> box;
            ASSERT_TRUE(store.ListMails("PR", 10, &box));
            Texts contents;
            for (const MailRecord& mail : box)
                contents.push_back(mail.content);
            EXPECT_EQ(c.box, contents);
        }
    }
}

// The first mail of a file is a paper like any other: unanswered, of its
// sender's system account and a stranger's, it is counted by each bound,
// which counted none before it.
TEST(PlayerStore, TheFilesFirstPaperCountsTowardEachBoundOfPapers)
{
    TempDir dir;
    PlayerStore store;
    std::string error;
    ASSERT_TRUE(store.Open(dir.File("state.db"), &error)) << error;
    size_t count = 0;
    const struct
    {
        const char* what;
        std::function<bool()> count;
    } bounds[] = {
        {"the sender's unanswered papers", [&] { return store.CountUnanswered("PR", "PS", 3, &count); }},
        {"his account's unanswered papers", [&] { return store.CountUnansweredOfAccount("PR", 1000, 3, &count); }},
        {"the strangers' papers", [&] { return store.CountFromStrangers("PR", 3, &count); }},
    };
    for (const auto& bound : bounds) {
        count = 99;
        ASSERT_TRUE(bound.count()) << bound.what << ": " << store.LastError();
        EXPECT_EQ(0u, count) << bound.what << ", an empty box";
    }
    MailRecord paper = PaperFromPS("the first");
    bool stored = false;
    ASSERT_TRUE(store.AddPaper(paper, 1000, 10, true, &stored)) << store.LastError();
    ASSERT_TRUE(stored);
    ASSERT_EQ(1u, paper.id) << "not the file's first mail";
    for (const auto& bound : bounds) {
        count = 0;
        ASSERT_TRUE(bound.count()) << bound.what << ": " << store.LastError();
        EXPECT_EQ(1u, count) << bound.what;
    }
}

// A sender's unanswered papers are those after the owner's last paper to
// him, not his first: answered twice, the sender has one paper waiting, as
// one sender and among his system account's. A paper the sender gets from
// another player, or one the owner writes to another, answers nothing.
TEST(PlayerStore, UnansweredPapersAreThoseAfterTheOwnersLastAnswer)
{
    TempDir dir;
    PlayerStore store;
    std::string error;
    ASSERT_TRUE(store.Open(dir.File("state.db"), &error)) << error;
    const struct
    {
        const char* owner;
        const char* sender;
        int64_t account;
    } papers[] = {
        {"PR", "PS", 1000}, {"PS", "PR", 2000}, // a paper and its answer
        {"PR", "PS", 1000}, {"PR", "PS", 1000}, {"PS", "PR", 2000}, // two and their answer
        {"PR", "PS", 1000}, // waiting
        {"PS", "PT", 3000}, {"PU", "PR", 2000}, // no answers
    };
    for (const auto& p : papers) {
        MailRecord paper;
        paper.owner = p.owner;
        paper.senderId = p.sender;
        paper.content = "hello";
        paper.type = 3;
        bool stored = false;
        ASSERT_TRUE(store.AddPaper(paper, p.account, 50, false, &stored)) << store.LastError();
        ASSERT_TRUE(stored);
    }
    size_t count = 0;
    ASSERT_TRUE(store.CountUnanswered("PR", "PS", 3, &count)) << store.LastError();
    EXPECT_EQ(1u, count) << "the sender's unanswered papers";
    count = 0;
    ASSERT_TRUE(store.CountUnansweredOfAccount("PR", 1000, 3, &count)) << store.LastError();
    EXPECT_EQ(1u, count) << "his account's unanswered papers";
}

// A paper of a player the owner wrote to, newer than the strangers' papers,
// stays and takes one place of the box: a stranger's paper into a full box
// trims only the oldest stranger's paper, and the box keeps its size.
TEST(PlayerStore, AStrangersPaperTrimsOnlyWhatAFriendsNewerPaperLeavesNoRoomFor)
{
    TempDir dir;
    PlayerStore store;
    std::string error;
    ASSERT_TRUE(store.Open(dir.File("state.db"), &error)) << error;
    auto add = [&](const char* owner, const char* sender, const char* text, bool fromStranger) {
        MailRecord paper;
        paper.owner = owner;
        paper.senderId = sender;
        paper.content = text;
        paper.type = 3;
        bool stored = false;
        return store.AddPaper(paper, 1000, 3, fromStranger, &stored) && stored;
    };
    ASSERT_TRUE(add("PF", "PR", "to the friend", false)) << store.LastError();
    ASSERT_TRUE(add("PR", "PS1", "stranger 1", true)) << store.LastError();
    ASSERT_TRUE(add("PR", "PS2", "stranger 2", true)) << store.LastError();
    ASSERT_TRUE(add("PR", "PF", "friend", false)) << store.LastError();
    ASSERT_TRUE(add("PR", "PS3", "stranger 3", true)) << store.LastError();
    std::vector<MailRecord> box;
    ASSERT_TRUE(store.ListMails("PR", 10, &box));
    std::vector<std::string> contents;
    for (const MailRecord& mail : box)
        contents.push_back(mail.content);
    EXPECT_EQ((std::vector<std::string>{"stranger 3", "friend", "stranger 2"}), contents);
}
