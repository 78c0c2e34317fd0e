#include "PlayerStore.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kSchemaVersion = 1;

const char* const kSchema = "CREATE TABLE IF NOT EXISTS players("
                            " open_id TEXT PRIMARY KEY, token_hash BLOB NOT NULL,"
                            " level INTEGER NOT NULL, exp INTEGER NOT NULL, coins INTEGER NOT NULL,"
                            " hearts INTEGER NOT NULL, heart_time INTEGER NOT NULL,"
                            " toggles INTEGER NOT NULL, language INTEGER NOT NULL,"
                            " reward_day INTEGER NOT NULL, last_login_day INTEGER NOT NULL,"
                            " last_ticket INTEGER NOT NULL);"
                            "CREATE TABLE IF NOT EXISTS records("
                            " open_id TEXT NOT NULL, mode INTEGER NOT NULL,"
                            " last_score INTEGER NOT NULL, best_score INTEGER NOT NULL,"
                            " best_combo INTEGER NOT NULL, plays INTEGER NOT NULL,"
                            " PRIMARY KEY(open_id, mode));"
                            "CREATE TABLE IF NOT EXISTS items("
                            " open_id TEXT NOT NULL, item_type INTEGER NOT NULL, count INTEGER NOT NULL,"
                            " PRIMARY KEY(open_id, item_type));";

struct StmtDeleter
{
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

Stmt Prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        return Stmt();
    return Stmt(stmt);
}

void BindText(sqlite3_stmt* stmt, int index, const std::string& text)
{
    sqlite3_bind_text(stmt, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
}

uint32_t ColumnU32(sqlite3_stmt* stmt, int column)
{
    sqlite3_int64 value = sqlite3_column_int64(stmt, column);
    return value < 0 ? 0 : value > 0xFFFFFFFFll ? 0xFFFFFFFFu : uint32_t(value);
}

// Rolls back unless committed.
class Transaction
{
public:
    explicit Transaction(sqlite3* db) : m_db(db)
    {
        m_open = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~Transaction()
    {
        if (m_open)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    bool IsOpen() const { return m_open; }
    bool Commit()
    {
        if (!m_open)
            return false;
        m_open = false;
        if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
            return true;
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }

private:
    sqlite3* m_db;
    bool m_open = false;
};

} // namespace

PlayerStore::~PlayerStore()
{
    Close();
}

void PlayerStore::Close()
{
    if (m_db)
        sqlite3_close(m_db);
    m_db = nullptr;
}

bool PlayerStore::Open(const std::string& path, std::string* error)
{
    Close();
    std::string ignored;
    if (!error)
        error = &ignored;
    struct stat st
    {
    };
    bool exists = stat(path.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        *error = path + " is not a regular file";
        return false;
    }
    if (!exists) {
        // Made here so that it never exists with a wider mode.
        int fd = open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0) {
            *error = "cannot create " + path + ": " + std::strerror(errno);
            return false;
        }
        close(fd);
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        *error = "cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return false;
    }
    m_db = db;
    sqlite3_busy_timeout(m_db, 2000);
    // Read before anything writes: a damaged or foreign file stays as it is.
    {
        Stmt check = Prepare(m_db, "PRAGMA quick_check");
        bool ok = check && sqlite3_step(check.get()) == SQLITE_ROW &&
                  std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0)), "ok") == 0;
        Stmt version = ok ? Prepare(m_db, "PRAGMA user_version") : Stmt();
        int found = version && sqlite3_step(version.get()) == SQLITE_ROW ? sqlite3_column_int(version.get(), 0) : -1;
        if (!ok || found < 0 || found > kSchemaVersion) {
            *error = path + " is not a state file this server can use";
            Close();
            return false;
        }
    }
    if (!exists || (st.st_mode & 0777) != 0600)
        chmod(path.c_str(), 0600);
    // WAL with NORMAL: a commit survives the process being killed, and a
    // result costs no fsync of its own.
    if (!Exec("PRAGMA journal_mode=WAL") || !Exec("PRAGMA synchronous=NORMAL") || !Exec("PRAGMA foreign_keys=ON")) {
        *error = path + ": " + m_error;
        Close();
        return false;
    }
    Transaction tx(m_db);
    std::string setVersion = "PRAGMA user_version=" + std::to_string(kSchemaVersion);
    if (!tx.IsOpen() || !Exec(kSchema) || !Exec(setVersion.c_str()) || !tx.Commit()) {
        *error = path + ": cannot write the schema: " + m_error;
        Close();
        return false;
    }
    return true;
}

bool PlayerStore::Exec(const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    m_error = message ? message : "sqlite error";
    sqlite3_free(message);
    return false;
}

PlayerStore::TokenCheck PlayerStore::CheckToken(const PlayerRecord& fresh, const std::string& tokenHash)
{
    if (!m_db)
        return TokenCheck::Failed;
    Transaction tx(m_db);
    if (!tx.IsOpen())
        return TokenCheck::Failed;
    Stmt find = Prepare(m_db, "SELECT token_hash FROM players WHERE open_id = ?1");
    if (!find)
        return TokenCheck::Failed;
    BindText(find.get(), 1, fresh.openId);
    int rc = sqlite3_step(find.get());
    if (rc == SQLITE_ROW) {
        const void* blob = sqlite3_column_blob(find.get(), 0);
        int size = sqlite3_column_bytes(find.get(), 0);
        bool same = size == int(tokenHash.size()) && blob && std::memcmp(blob, tokenHash.data(), tokenHash.size()) == 0;
        return same ? TokenCheck::Accepted : TokenCheck::Mismatch;
    }
    if (rc != SQLITE_DONE)
        return TokenCheck::Failed;
    find.reset();
    Stmt insert = Prepare(m_db, "INSERT INTO players(open_id, token_hash, level, exp, coins, hearts, heart_time,"
                                " toggles, language, reward_day, last_login_day, last_ticket)"
                                " VALUES(?1, ?2, 1, 0, 0, 0, 0, 0, 0, 0, -1, 0)");
    if (!insert)
        return TokenCheck::Failed;
    BindText(insert.get(), 1, fresh.openId);
    sqlite3_bind_blob(insert.get(), 2, tokenHash.data(), int(tokenHash.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(insert.get()) != SQLITE_DONE || !WriteRecord(fresh) || !tx.Commit())
        return TokenCheck::Failed;
    return TokenCheck::Registered;
}

bool PlayerStore::Load(const std::string& openId, PlayerRecord* out)
{
    if (!m_db)
        return false;
    Stmt player = Prepare(m_db, "SELECT level, exp, coins, hearts, heart_time, toggles, language, reward_day,"
                                " last_login_day, last_ticket FROM players WHERE open_id = ?1");
    if (!player)
        return false;
    BindText(player.get(), 1, openId);
    if (sqlite3_step(player.get()) != SQLITE_ROW)
        return false;
    PlayerRecord record;
    record.openId = openId;
    sqlite3_stmt* p = player.get();
    record.level = ColumnU32(p, 0);
    record.exp = ColumnU32(p, 1);
    record.coins = ColumnU32(p, 2);
    record.hearts = ColumnU32(p, 3);
    record.heartTime = sqlite3_column_int64(p, 4);
    record.toggles = ColumnU32(p, 5);
    record.language = ColumnU32(p, 6);
    record.rewardDay = ColumnU32(p, 7);
    record.lastLoginDay = sqlite3_column_int64(p, 8);
    record.lastTicket = uint64_t(sqlite3_column_int64(p, 9));

    Stmt modes =
        Prepare(m_db, "SELECT mode, last_score, best_score, best_combo, plays FROM records WHERE open_id = ?1");
    if (!modes)
        return false;
    BindText(modes.get(), 1, openId);
    while (sqlite3_step(modes.get()) == SQLITE_ROW) {
        int mode = sqlite3_column_int(modes.get(), 0);
        if (mode != PlayerRecord::kQuick && mode != PlayerRecord::kEndless)
            continue;
        PlayerRecord::Mode& m = record.modes[size_t(mode)];
        m.lastScore = ColumnU32(modes.get(), 1);
        m.bestScore = ColumnU32(modes.get(), 2);
        m.bestCombo = ColumnU32(modes.get(), 3);
        m.plays = ColumnU32(modes.get(), 4);
    }
    Stmt items = Prepare(m_db, "SELECT item_type, count FROM items WHERE open_id = ?1 ORDER BY item_type");
    if (!items)
        return false;
    BindText(items.get(), 1, openId);
    while (sqlite3_step(items.get()) == SQLITE_ROW)
        record.items[ColumnU32(items.get(), 0)] = ColumnU32(items.get(), 1);
    *out = std::move(record);
    return true;
}

bool PlayerStore::Save(const PlayerRecord& record)
{
    if (!m_db)
        return false;
    Transaction tx(m_db);
    return tx.IsOpen() && WriteRecord(record) && tx.Commit();
}

bool PlayerStore::WriteRecord(const PlayerRecord& r)
{
    Stmt player = Prepare(m_db, "UPDATE players SET level = ?2, exp = ?3, coins = ?4, hearts = ?5, heart_time = ?6,"
                                " toggles = ?7, language = ?8, reward_day = ?9, last_login_day = ?10,"
                                " last_ticket = ?11 WHERE open_id = ?1");
    if (!player)
        return false;
    sqlite3_stmt* p = player.get();
    BindText(p, 1, r.openId);
    sqlite3_bind_int64(p, 2, r.level);
    sqlite3_bind_int64(p, 3, r.exp);
    sqlite3_bind_int64(p, 4, r.coins);
    sqlite3_bind_int64(p, 5, r.hearts);
    sqlite3_bind_int64(p, 6, r.heartTime);
    sqlite3_bind_int64(p, 7, r.toggles);
    sqlite3_bind_int64(p, 8, r.language);
    sqlite3_bind_int64(p, 9, r.rewardDay);
    sqlite3_bind_int64(p, 10, r.lastLoginDay);
    sqlite3_bind_int64(p, 11, sqlite3_int64(r.lastTicket));
    if (sqlite3_step(p) != SQLITE_DONE || sqlite3_changes(m_db) != 1)
        return false;

    Stmt mode = Prepare(m_db, "INSERT OR REPLACE INTO records(open_id, mode, last_score, best_score, best_combo, plays)"
                              " VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
    if (!mode)
        return false;
    for (int i = 0; i < 2; ++i) {
        const PlayerRecord::Mode& m = r.modes[size_t(i)];
        sqlite3_reset(mode.get());
        BindText(mode.get(), 1, r.openId);
        sqlite3_bind_int(mode.get(), 2, i);
        sqlite3_bind_int64(mode.get(), 3, m.lastScore);
        sqlite3_bind_int64(mode.get(), 4, m.bestScore);
        sqlite3_bind_int64(mode.get(), 5, m.bestCombo);
        sqlite3_bind_int64(mode.get(), 6, m.plays);
        if (sqlite3_step(mode.get()) != SQLITE_DONE)
            return false;
    }
    Stmt clear = Prepare(m_db, "DELETE FROM items WHERE open_id = ?1");
    Stmt item = Prepare(m_db, "INSERT INTO items(open_id, item_type, count) VALUES(?1, ?2, ?3)");
    if (!clear || !item)
        return false;
    BindText(clear.get(), 1, r.openId);
    if (sqlite3_step(clear.get()) != SQLITE_DONE)
        return false;
    for (const auto& [type, count] : r.items) {
        if (count == 0)
            continue;
        sqlite3_reset(item.get());
        BindText(item.get(), 1, r.openId);
        sqlite3_bind_int64(item.get(), 2, type);
        sqlite3_bind_int64(item.get(), 3, count);
        if (sqlite3_step(item.get()) != SQLITE_DONE)
            return false;
    }
    return true;
}
