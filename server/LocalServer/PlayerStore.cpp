#include "PlayerStore.h"

#include <sqlite3.h>

#include <algorithm>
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

Stmt PrepareOne(sqlite3* db, const char* sql, unsigned flags = 0)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, flags, &stmt, nullptr) != SQLITE_OK)
        return Stmt();
    return Stmt(stmt);
}

// A kept statement in use: reset and unbound when the scope ends, so that
// no read stays open and no value outlives its request.
class Use
{
public:
    explicit Use(const Stmt& stmt) : m_stmt(stmt.get()) {}
    ~Use()
    {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    sqlite3_stmt* operator*() const { return m_stmt; }

private:
    sqlite3_stmt* m_stmt;
};

int StepOnce(const Stmt& stmt)
{
    Use use(stmt);
    return sqlite3_step(*use);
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

int64_t ColumnIn(sqlite3_stmt* stmt, int column, int64_t low, int64_t high)
{
    return std::clamp<int64_t>(sqlite3_column_int64(stmt, column), low, high);
}

// Rolls back unless committed.
class Transaction
{
public:
    Transaction(const Stmt& begin, const Stmt& commit, const Stmt& rollback)
        : m_commit(commit), m_rollback(rollback), m_open(StepOnce(begin) == SQLITE_DONE)
    {
    }
    ~Transaction()
    {
        if (m_open)
            StepOnce(m_rollback);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    bool IsOpen() const { return m_open; }
    bool Commit()
    {
        if (!m_open)
            return false;
        m_open = false;
        if (StepOnce(m_commit) == SQLITE_DONE)
            return true;
        StepOnce(m_rollback);
        return false;
    }

private:
    const Stmt& m_commit;
    const Stmt& m_rollback;
    bool m_open;
};

} // namespace

// Prepared once at Open, finalised at Close.
struct PlayerStore::Statements
{
    Stmt begin, commit, rollback;
    Stmt findToken, insertPlayer;
    Stmt loadPlayer, loadModes, loadItems;
    Stmt updatePlayer, saveMode, clearItems, insertItem;
};

PlayerStore::PlayerStore() = default;

PlayerStore::~PlayerStore()
{
    Close();
}

void PlayerStore::Close()
{
    // Statements first: a handle with a live statement does not close, and
    // its file would stay open.
    m_stmt.reset();
    if (m_db)
        sqlite3_close(m_db);
    m_db = nullptr;
}

bool PlayerStore::Fail(const char* what)
{
    m_error = std::string(what) + ": " + (m_db ? sqlite3_errmsg(m_db) : "not open");
    return false;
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
    // Read before anything writes: a damaged or foreign file stays as it
    // is. The checks' statements end before the handle may be closed.
    bool usable = false;
    {
        Stmt check = PrepareOne(m_db, "PRAGMA quick_check");
        bool ok = check && sqlite3_step(check.get()) == SQLITE_ROW &&
                  std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0)), "ok") == 0;
        Stmt version = ok ? PrepareOne(m_db, "PRAGMA user_version") : Stmt();
        int found = version && sqlite3_step(version.get()) == SQLITE_ROW ? sqlite3_column_int(version.get(), 0) : -1;
        usable = ok && found >= 0 && found <= kSchemaVersion;
    }
    if (!usable) {
        *error = path + " is not a state file this server can use";
        Close();
        return false;
    }
    if (!exists || (st.st_mode & 0777) != 0600)
        chmod(path.c_str(), 0600);
    // WAL with NORMAL: a commit survives the process being killed, and a
    // result costs no fsync of its own (a power loss may take the last ones).
    std::string setVersion = "PRAGMA user_version=" + std::to_string(kSchemaVersion);
    if (!Exec("PRAGMA journal_mode=WAL") || !Exec("PRAGMA synchronous=NORMAL") || !Exec("PRAGMA foreign_keys=ON") ||
        !Exec("BEGIN IMMEDIATE")) {
        *error = path + ": " + m_error;
        Close();
        return false;
    }
    if (!Exec(kSchema) || !Exec(setVersion.c_str()) || !Exec("COMMIT")) {
        *error = path + ": cannot write the schema: " + m_error;
        Exec("ROLLBACK");
        Close();
        return false;
    }
    if (!Prepare()) {
        *error = path + ": " + m_error;
        Close();
        return false;
    }
    return true;
}

bool PlayerStore::Prepare()
{
    auto stmt = std::make_unique<Statements>();
    struct Entry
    {
        Stmt Statements::*member;
        const char* sql;
    } const entries[] = {
        {&Statements::begin, "BEGIN IMMEDIATE"},
        {&Statements::commit, "COMMIT"},
        {&Statements::rollback, "ROLLBACK"},
        {&Statements::findToken, "SELECT token_hash FROM players WHERE open_id = ?1"},
        {&Statements::insertPlayer, "INSERT INTO players(open_id, token_hash, level, exp, coins, hearts, heart_time,"
                                    " toggles, language, reward_day, last_login_day, last_ticket)"
                                    " VALUES(?1, ?2, 1, 0, 0, 0, 0, 0, 0, 0, -1, 0)"},
        {&Statements::loadPlayer, "SELECT level, exp, coins, hearts, heart_time, toggles, language, reward_day,"
                                  " last_login_day, last_ticket FROM players WHERE open_id = ?1"},
        {&Statements::loadModes, "SELECT mode, last_score, best_score, best_combo, plays FROM records"
                                 " WHERE open_id = ?1"},
        {&Statements::loadItems, "SELECT item_type, count FROM items WHERE open_id = ?1 ORDER BY item_type"},
        {&Statements::updatePlayer, "UPDATE players SET level = ?2, exp = ?3, coins = ?4, hearts = ?5,"
                                    " heart_time = ?6, toggles = ?7, language = ?8, reward_day = ?9,"
                                    " last_login_day = ?10, last_ticket = ?11 WHERE open_id = ?1"},
        {&Statements::saveMode, "INSERT OR REPLACE INTO records(open_id, mode, last_score, best_score, best_combo,"
                                " plays) VALUES(?1, ?2, ?3, ?4, ?5, ?6)"},
        {&Statements::clearItems, "DELETE FROM items WHERE open_id = ?1"},
        {&Statements::insertItem, "INSERT INTO items(open_id, item_type, count) VALUES(?1, ?2, ?3)"},
    };
    for (const Entry& entry : entries) {
        Stmt& slot = (*stmt).*entry.member;
        slot = PrepareOne(m_db, entry.sql, SQLITE_PREPARE_PERSISTENT);
        if (!slot)
            return Fail("cannot prepare a statement");
    }
    m_stmt = std::move(stmt);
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
    Statements& s = *m_stmt;
    Transaction tx(s.begin, s.commit, s.rollback);
    if (!tx.IsOpen()) {
        Fail("cannot begin");
        return TokenCheck::Failed;
    }
    {
        Use find(s.findToken);
        BindText(*find, 1, fresh.openId);
        int rc = sqlite3_step(*find);
        if (rc == SQLITE_ROW) {
            const void* blob = sqlite3_column_blob(*find, 0);
            int size = sqlite3_column_bytes(*find, 0);
            bool same =
                size == int(tokenHash.size()) && blob && std::memcmp(blob, tokenHash.data(), tokenHash.size()) == 0;
            return same ? TokenCheck::Accepted : TokenCheck::Mismatch;
        }
        if (rc != SQLITE_DONE) {
            Fail("cannot read the token");
            return TokenCheck::Failed;
        }
    }
    {
        Use insert(s.insertPlayer);
        BindText(*insert, 1, fresh.openId);
        sqlite3_bind_blob(*insert, 2, tokenHash.data(), int(tokenHash.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(*insert) != SQLITE_DONE) {
            Fail("cannot register");
            return TokenCheck::Failed;
        }
    }
    if (!WriteRecord(fresh) || !tx.Commit()) {
        Fail("cannot register");
        return TokenCheck::Failed;
    }
    return TokenCheck::Registered;
}

bool PlayerStore::Load(const std::string& openId, PlayerRecord* out)
{
    if (!m_db)
        return false;
    Statements& s = *m_stmt;
    PlayerRecord record;
    record.openId = openId;
    {
        Use player(s.loadPlayer);
        sqlite3_stmt* p = *player;
        BindText(p, 1, openId);
        if (sqlite3_step(p) != SQLITE_ROW)
            return Fail("no such player");
        record.level = std::max<uint32_t>(1, ColumnU32(p, 0));
        record.exp = ColumnU32(p, 1);
        record.coins = ColumnU32(p, 2);
        record.hearts = ColumnU32(p, 3);
        record.heartTime = ColumnIn(p, 4, 0, PlayerRecord::kLatestSecond);
        record.toggles = ColumnU32(p, 5);
        record.language = ColumnU32(p, 6);
        record.rewardDay = ColumnU32(p, 7);
        record.lastLoginDay = ColumnIn(p, 8, -1, PlayerRecord::kLatestSecond / 86400);
        record.lastTicket = uint64_t(sqlite3_column_int64(p, 9));
    }
    {
        Use modes(s.loadModes);
        BindText(*modes, 1, openId);
        while (sqlite3_step(*modes) == SQLITE_ROW) {
            sqlite3_int64 mode = sqlite3_column_int64(*modes, 0);
            if (mode != PlayerRecord::kQuick && mode != PlayerRecord::kEndless)
                continue;
            PlayerRecord::Mode& m = record.modes[size_t(mode)];
            m.lastScore = ColumnU32(*modes, 1);
            m.bestScore = ColumnU32(*modes, 2);
            m.bestCombo = ColumnU32(*modes, 3);
            m.plays = ColumnU32(*modes, 4);
        }
    }
    {
        Use items(s.loadItems);
        BindText(*items, 1, openId);
        while (sqlite3_step(*items) == SQLITE_ROW)
            record.items[ColumnU32(*items, 0)] = ColumnU32(*items, 1);
    }
    *out = std::move(record);
    return true;
}

bool PlayerStore::Save(const PlayerRecord& record)
{
    if (!m_db)
        return false;
    Statements& s = *m_stmt;
    Transaction tx(s.begin, s.commit, s.rollback);
    if (!tx.IsOpen())
        return Fail("cannot begin");
    if (!WriteRecord(record))
        return false;
    return tx.Commit() || Fail("cannot commit");
}

bool PlayerStore::WriteRecord(const PlayerRecord& r)
{
    Statements& s = *m_stmt;
    {
        Use player(s.updatePlayer);
        sqlite3_stmt* p = *player;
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
            return Fail("cannot write the player");
    }
    for (int i = 0; i < 2; ++i) {
        const PlayerRecord::Mode& m = r.modes[size_t(i)];
        Use mode(s.saveMode);
        BindText(*mode, 1, r.openId);
        sqlite3_bind_int(*mode, 2, i);
        sqlite3_bind_int64(*mode, 3, m.lastScore);
        sqlite3_bind_int64(*mode, 4, m.bestScore);
        sqlite3_bind_int64(*mode, 5, m.bestCombo);
        sqlite3_bind_int64(*mode, 6, m.plays);
        if (sqlite3_step(*mode) != SQLITE_DONE)
            return Fail("cannot write the records");
    }
    {
        Use clear(s.clearItems);
        BindText(*clear, 1, r.openId);
        if (sqlite3_step(*clear) != SQLITE_DONE)
            return Fail("cannot write the items");
    }
    for (const auto& [type, count] : r.items) {
        if (count == 0)
            continue;
        Use item(s.insertItem);
        BindText(*item, 1, r.openId);
        sqlite3_bind_int64(*item, 2, type);
        sqlite3_bind_int64(*item, 3, count);
        if (sqlite3_step(*item) != SQLITE_DONE)
            return Fail("cannot write the items");
    }
    return true;
}
