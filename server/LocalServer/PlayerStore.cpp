/*
 * Keeps the players' records, mails, papers, hearts, receipts and free games in one SQLite file
 * and mirrors the records in an index in memory. Open examines the file before it writes, brings
 * the schema up to date, prepares the shared statements and fills the index; until it succeeds the
 * calls that read or write the file report failure. A method that changes several rows runs them
 * in one transaction, and a changed record goes into the index after the commit, so the index does
 * not show what the file refused. Failures leave their text in m_error. Commits made through
 * another connection are noticed by SQLite's data version, and Index then reads everything again.
 */
#include "PlayerStore.h"

#include "PlayerIndex.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The state file's version: a file of an older one gains the tables it
// lacks at Open (every one is new, so creating them is the upgrade). A
// player without a wallet row has not been given diamonds yet, one without a
// free game row has not taken it, one without honours has reached no stage
// and won no medal yet, one without a name goes by the settings' until he
// comes again, and one without a greeting has been greeted with no crown.
// The papers written before version 7 tell who wrote to whom; the system
// account a player's papers come from is known from his next paper.
constexpr int kSchemaVersion = 7;

// Each table and index of the state file, with the version that brought it,
// and what an older file's table is filled with from what it held (null
// for nothing).
struct SchemaPart
{
    // Serves two checks: NotOurs refuses a file that holds this table under a lower version, and
    // Open runs fill for files below it.
    int version;
    const char* name;
    // Must bear being run on a file that already has the part, since Open runs the whole list each
    // time. OurTable tells tables from indexes by its first twelve characters.
    const char* sql;
    // Runs in the transaction that raises the file's version, so it is done once for a file. A new
    // file counts as version 0 and runs it too, over tables that are still empty.
    const char* fill = nullptr;
};
// The order matters: an index follows its table, and the fill of written reads mails, which
// therefore stands before it.
const SchemaPart kSchema[] = {
    {1, "players",
     "CREATE TABLE IF NOT EXISTS players(open_id TEXT PRIMARY KEY, token_hash BLOB NOT NULL,"
     " level INTEGER NOT NULL, exp INTEGER NOT NULL, coins INTEGER NOT NULL,"
     " hearts INTEGER NOT NULL, heart_time INTEGER NOT NULL, toggles INTEGER NOT NULL, language INTEGER NOT NULL,"
     " reward_day INTEGER NOT NULL, last_login_day INTEGER NOT NULL, last_ticket INTEGER NOT NULL)"},
    {1, "records",
     "CREATE TABLE IF NOT EXISTS records(open_id TEXT NOT NULL, mode INTEGER NOT NULL,"
     " last_score INTEGER NOT NULL, best_score INTEGER NOT NULL, best_combo INTEGER NOT NULL,"
     " plays INTEGER NOT NULL, PRIMARY KEY(open_id, mode))"},
    {1, "items",
     "CREATE TABLE IF NOT EXISTS items(open_id TEXT NOT NULL, item_type INTEGER NOT NULL,"
     " count INTEGER NOT NULL, PRIMARY KEY(open_id, item_type))"},
    {2, "weekly",
     "CREATE TABLE IF NOT EXISTS weekly(open_id TEXT NOT NULL, mode INTEGER NOT NULL, week INTEGER NOT NULL,"
     " score INTEGER NOT NULL, prev_score INTEGER NOT NULL, PRIMARY KEY(open_id, mode))"},
    {2, "social",
     "CREATE TABLE IF NOT EXISTS social(open_id TEXT PRIMARY KEY, follow_state INTEGER NOT NULL,"
     " located INTEGER NOT NULL, latitude INTEGER NOT NULL, longitude INTEGER NOT NULL,"
     " shares_used INTEGER NOT NULL, share_day INTEGER NOT NULL)"},
    {2, "follows",
     "CREATE TABLE IF NOT EXISTS follows(open_id TEXT NOT NULL, friend_id TEXT NOT NULL,"
     " position INTEGER NOT NULL, PRIMARY KEY(open_id, friend_id))"},
    {2, "mails",
     "CREATE TABLE IF NOT EXISTS mails(id INTEGER PRIMARY KEY AUTOINCREMENT, owner TEXT NOT NULL,"
     " sender_id TEXT NOT NULL, sender_name TEXT NOT NULL, sender_icon TEXT NOT NULL, content TEXT NOT NULL,"
     " time INTEGER NOT NULL, type INTEGER NOT NULL, flag INTEGER NOT NULL,"
     " attach_type INTEGER NOT NULL, attach_count INTEGER NOT NULL)"},
    {2, "mails_owner", "CREATE INDEX IF NOT EXISTS mails_owner ON mails(owner, id)"},
    {2, "hearts",
     "CREATE TABLE IF NOT EXISTS hearts(id INTEGER PRIMARY KEY AUTOINCREMENT, owner TEXT NOT NULL,"
     " sender TEXT NOT NULL, time INTEGER NOT NULL)"},
    {2, "hearts_owner", "CREATE INDEX IF NOT EXISTS hearts_owner ON hearts(owner, id)"},
    {2, "gifts",
     "CREATE TABLE IF NOT EXISTS gifts(giver TEXT NOT NULL, receiver TEXT NOT NULL, time INTEGER NOT NULL,"
     " PRIMARY KEY(giver, receiver))"},
    {3, "wallet",
     "CREATE TABLE IF NOT EXISTS wallet(open_id TEXT PRIMARY KEY, diamonds INTEGER NOT NULL,"
     " arbor_used INTEGER NOT NULL, arbor_day INTEGER NOT NULL)"},
    {3, "receipts",
     "CREATE TABLE IF NOT EXISTS receipts(open_id TEXT NOT NULL, transaction_id TEXT NOT NULL,"
     " product_id TEXT NOT NULL, time INTEGER NOT NULL, PRIMARY KEY(open_id, transaction_id))"},
    {4, "free_games", "CREATE TABLE IF NOT EXISTS free_games(open_id TEXT PRIMARY KEY, time INTEGER NOT NULL)"},
    {5, "honours",
     "CREATE TABLE IF NOT EXISTS honours(open_id TEXT NOT NULL, mode INTEGER NOT NULL,"
     " best_stage INTEGER NOT NULL, gold INTEGER NOT NULL, silver INTEGER NOT NULL, bronze INTEGER NOT NULL,"
     " PRIMARY KEY(open_id, mode))"},
    {5, "names", "CREATE TABLE IF NOT EXISTS names(open_id TEXT PRIMARY KEY, name TEXT NOT NULL)"},
    {6, "greetings",
     "CREATE TABLE IF NOT EXISTS greetings(open_id TEXT PRIMARY KEY, week INTEGER NOT NULL,"
     " quick INTEGER NOT NULL, endless INTEGER NOT NULL)"},
    // The system account each player last sent a paper from.
    {7, "accounts", "CREATE TABLE IF NOT EXISTS accounts(open_id TEXT PRIMARY KEY, account INTEGER NOT NULL)"},
    // Who ever wrote a paper to whom (type 3: a paper).
    {7, "written",
     "CREATE TABLE IF NOT EXISTS written(writer TEXT NOT NULL, reader TEXT NOT NULL, PRIMARY KEY(writer, reader))",
     "INSERT OR IGNORE INTO written(writer, reader) SELECT DISTINCT sender_id, owner FROM mails WHERE type = 3"},
};

// SQLite's own tables (sqlite_sequence of the counted ids, the statistics
// of an ANALYZE).
bool SqliteTable(const std::string& name)
{
    return name.rfind("sqlite_", 0) == 0;
}

// The server's table of that name; null for none.
const SchemaPart* OurTable(const std::string& name)
{
    // The test of the sql keeps indexes out: mails_owner is in the list, but a table of that name
    // is not the server's and gives null.
    for (const SchemaPart& part : kSchema)
        if (name == part.name && std::strncmp(part.sql, "CREATE TABLE", 12) == 0)
            return &part;
    return nullptr;
}

// Lets a unique_ptr own a statement, so that every way out of a scope finalises it.
struct StmtDeleter
{
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

// Compiles the first statement of sql and ignores what follows it. An empty Stmt means failure;
// the reason stays in the handle, where Fail reads it.
Stmt PrepareOne(sqlite3* db, const char* sql, unsigned flags = 0)
{
    sqlite3_stmt* stmt = nullptr;
    // SQLite leaves stmt null when it cannot compile, so there is nothing to finalise on this
    // path.
    if (sqlite3_prepare_v3(db, sql, -1, flags, &stmt, nullptr) != SQLITE_OK)
        return Stmt();
    return Stmt(stmt);
}

// A kept statement in use: reset and unbound when the scope ends, so that
// no read stays open and no value outlives its request.
class Use
{
public:
    // Borrows the statement: the Stmt must outlive the Use. Two Uses of one statement must not
    // overlap, as the inner one's end would reset and unbind the outer one's.
    explicit Use(const Stmt& stmt) : m_stmt(stmt.get()) {}
    ~Use()
    {
        // Both calls are needed: a reset ends the read but leaves the bound values, and a
        // statement that was stepped takes new values only after a reset.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    sqlite3_stmt* operator*() const { return m_stmt; }

private:
    sqlite3_stmt* m_stmt;
};

// For statements without parameters whose rows nobody reads, such as BEGIN and COMMIT. The result
// is taken before the reset; success is SQLITE_DONE.
int StepOnce(const Stmt& stmt)
{
    Use use(stmt);
    return sqlite3_step(*use);
}

// Passes the length, so a zero byte inside the text does not cut it short. SQLITE_TRANSIENT makes
// SQLite copy the text, so it need not outlive the call. An empty string is bound as empty text
// and not as NULL, which the NOT NULL columns would refuse.
void BindText(sqlite3_stmt* stmt, int index, const std::string& text)
{
    sqlite3_bind_text(stmt, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
}

// Holds the value to the range instead of letting the cast wrap: -5 gives 0, and 4294967296 gives
// 4294967295 where a plain cast would give 0.
uint32_t ColumnU32(sqlite3_stmt* stmt, int column)
{
    sqlite3_int64 value = sqlite3_column_int64(stmt, column);
    return value < 0 ? 0 : value > 0xFFFFFFFFll ? 0xFFFFFFFFu : uint32_t(value);
}

// NULL becomes an empty string. The text is asked for before its length, because fetching it may
// convert the value and the length must be that of the converted text.
std::string ColumnText(sqlite3_stmt* stmt, int column)
{
    const unsigned char* text = sqlite3_column_text(stmt, column);
    return text ? std::string(reinterpret_cast<const char*>(text), size_t(sqlite3_column_bytes(stmt, column)))
                : std::string();
}

// Holds a stored number to low..high, both included, so that a row edited by hand cannot carry a
// value outside what the callers expect. low must not exceed high.
int64_t ColumnIn(sqlite3_stmt* stmt, int column, int64_t low, int64_t high)
{
    return std::clamp<int64_t>(sqlite3_column_int64(stmt, column), low, high);
}

// A table's columns as SQLite lists them (name, declared type, not null,
// default, place in the key), five fields a column, each kept whole: no
// name can pass for two columns; empty when it cannot be read.
std::vector<std::string> ColumnsOf(sqlite3* db, const std::string& table)
{
    Stmt list = PrepareOne(db, "SELECT name, type, \"notnull\", quote(dflt_value), pk FROM pragma_table_info(?1)");
    if (!list)
        return {};
    BindText(list.get(), 1, table);
    std::vector<std::string> fields;
    while (sqlite3_step(list.get()) == SQLITE_ROW)
        for (int i = 0; i < 5; ++i)
            fields.push_back(ColumnText(list.get(), i));
    return fields;
}

// What a file holds that the server did not make, read without a write:
// tables, views and triggers that are not the server's (an administrator's
// index on its tables aside), a table a later version than the file's
// brought, and a table of the server's name whose columns are not the
// ones the server makes. Each named; empty for none.
std::string NotOurs(sqlite3* db, int version)
{
    // The server's tables as it makes them, in a database in memory.
    sqlite3* made = nullptr;
    bool ok = sqlite3_open_v2(":memory:", &made, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    // The same sql that Open runs makes the pattern, so the columns compared below went through
    // the same parser and differences in spacing do not count. After one failure the rest is
    // skipped.
    for (const SchemaPart& part : kSchema)
        ok = ok && sqlite3_exec(made, part.sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    std::string foreign;
    auto name = [&foreign](const std::string& what) { foreign += (foreign.empty() ? "" : ", ") + what; };
    // Indexes are not asked for, which is how an administrator's index passes. If the pattern
    // could not be made, list stays empty and the file is refused at the end.
    Stmt list = ok ? PrepareOne(db, "SELECT type, name FROM sqlite_master WHERE type IN ('table', 'view', 'trigger')"
                                    " ORDER BY type, name")
                   : Stmt();
    while (list && sqlite3_step(list.get()) == SQLITE_ROW) {
        const std::string type = ColumnText(list.get(), 0), table = ColumnText(list.get(), 1);
        // The server makes no view and no trigger.
        const SchemaPart* ours = type == "table" ? OurTable(table) : nullptr;
        // Must precede the test of ours, since SQLite's own tables are not in kSchema and would be
        // named as foreign.
        if (type == "table" && SqliteTable(table))
            continue;
        // A table is judged by the first test it fails. In a file of version 5, a table named
        // accounts is refused as one of version 7 even if its columns match, because no server of
        // version 5 made it.
        if (!ours)
            name(type + " " + table);
        else if (ours->version > version)
            name("table " + table + " of version " + std::to_string(ours->version));
        else if (ColumnsOf(db, table) != ColumnsOf(made, table))
            name("table " + table + " with columns of its own");
    }
    // An empty result means that nothing foreign was found, so a listing that could not start must
    // give some text or the file would pass.
    if (!list)
        foreign = "a schema that cannot be read";
    // No statement on made is left: ColumnsOf finalised its own, and list belongs to the other
    // handle. Closing a null handle does nothing.
    sqlite3_close(made);
    return foreign;
}

// Rolls back unless committed.
class Transaction
{
public:
    // Begins at once; IsOpen tells whether that worked. BEGIN IMMEDIATE takes the write lock now,
    // so what is read inside cannot be changed by another connection before the write. SQLite does
    // not nest transactions: beginning while one is open on the same handle fails.
    Transaction(const Stmt& begin, const Stmt& commit, const Stmt& rollback)
        : m_commit(commit), m_rollback(rollback), m_open(StepOnce(begin) == SQLITE_DONE)
    {
    }
    // The methods declare their Transaction before their Uses, so the Uses end first and the
    // rollback meets no statement still reading.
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
        // Cleared before the step, so that the destructor does not roll back a second time,
        // whatever the commit gives.
        m_open = false;
        if (StepOnce(m_commit) == SQLITE_DONE)
            return true;
        // A COMMIT that fails, for instance on a busy file, can leave the transaction open, and
        // the next BEGIN would then fail.
        StepOnce(m_rollback);
        return false;
    }

private:
    // References to the slots in Statements, so a Transaction must end before Close frees them.
    const Stmt& m_commit;
    const Stmt& m_rollback;
    bool m_open;
};

} // namespace

// Prepared once at Open, finalised at Close.
struct PlayerStore::Statements
{
    // begin takes the write lock at once; beginRead is deferred and takes none until something is
    // read. Transaction uses the first, Reading the second.
    Stmt begin, beginRead, commit, rollback;
    Stmt findToken, insertPlayer;
    Stmt loadPlayer, loadModes, loadItems;
    Stmt updatePlayer, saveMode, clearItems, insertItem;
    Stmt loadHonours, saveHonours, loadName, saveName, loadGreeting, saveGreeting;
    Stmt loadWeekly, saveWeekly, loadSocial, saveSocial, loadFollows, clearFollows, insertFollow;
    Stmt listPlayers;
    Stmt insertMail, trimMails, countUnanswered, listMails, findMail, flagMail, deleteMail, deleteMailsOfType;
    Stmt saveAccount, recordWritten, findWritten, countUnansweredOfAccount, countFromStrangers, trimForStranger;
    Stmt findMailId;
    Stmt saveGift, findGift, insertHeart, trimHearts, listHearts, deleteHeart;
    Stmt loadWallet, saveWallet, findReceipt, insertReceipt;
    Stmt takeFreeGame, returnFreeGame, returnOpenFreeGames;
    // Gives a number that changes when another connection commits to the file, not when this one
    // does.
    Stmt dataVersion;
};

// The index exists before any file is open, so Index and SetCharacters never meet a null pointer.
PlayerStore::PlayerStore() : m_index(std::make_unique<PlayerIndex>()) {}

PlayerStore::~PlayerStore()
{
    Close();
}

// May be called on a store that is already closed, as Open and the destructor do. m_characters is
// kept, and FillIndex puts the characters into the next index.
void PlayerStore::Close()
{
    // Statements first: a handle with a live statement does not close, and
    // its file would stay open.
    m_stmt.reset();
    m_index->Clear();
    if (m_db)
        sqlite3_close(m_db);
    m_db = nullptr;
}

// Returns false in every case, so callers can write "return Fail(...)" or "done || Fail(...)". It
// reads the handle's latest message, so it must come before another SQLite call replaces it.
bool PlayerStore::Fail(const char* what)
{
    m_error = std::string(what) + ": " + (m_db ? sqlite3_errmsg(m_db) : "not open");
    return false;
}

// Closes the file held so far before anything else, so a failed Open leaves the store with no
// file, not with the old one. The order inside is look, refuse or accept, then write.
bool PlayerStore::Open(const std::string& path, std::string* error)
{
    Close();
    std::string ignored;
    // Lets the paths below write the message without testing the pointer each time.
    if (!error)
        error = &ignored;
    struct stat st
    {
    };
    // A stat that fails for any reason counts as absence; the creation below then either makes the
    // file or reports why it could not.
    bool exists = stat(path.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        *error = path + " is not a regular file";
        return false;
    }
    // O_EXCL makes the creation fail if the path has appeared since the stat. To SQLite an empty
    // file is a sound database of version 0, so a new file passes the same checks as an old one.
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
    // Without SQLITE_OPEN_CREATE a file that vanished meanwhile is an error, not a new one with
    // the default mode. FULLMUTEX has SQLite serialise calls on the handle.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        *error = "cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        // SQLite usually hands out a handle even when opening fails, and it must be closed. The
        // message is copied first because it lives in the handle.
        sqlite3_close(db);
        return false;
    }
    // From here Exec and Fail can work, and every failure must go through Close.
    m_db = db;
    // A lock held by another connection is waited for up to two seconds before a statement gives
    // up as busy.
    sqlite3_busy_timeout(m_db, 2000);
    // Read before anything writes: a damaged or foreign file stays as it
    // is. The checks' statements end before the handle may be closed.
    int version = -1;
    {
        // quick_check answers with a single row "ok" for a sound file, and with descriptions of
        // the damage otherwise, so the first row is enough.
        Stmt check = PrepareOne(m_db, "PRAGMA quick_check");
        bool ok = check && sqlite3_step(check.get()) == SQLITE_ROW &&
                  std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0)), "ok") == 0;
        // Skipped when the check failed, which leaves -1. A file in which no version was ever set
        // reads as 0.
        Stmt read = ok ? PrepareOne(m_db, "PRAGMA user_version") : Stmt();
        version = read && sqlite3_step(read.get()) == SQLITE_ROW ? sqlite3_column_int(read.get(), 0) : -1;
    }
    // Accepts 0 to 7. A file of version 8 comes from a later server whose tables this one does not
    // know, and -1 comes from a failed check.
    if (version < 0 || version > kSchemaVersion) {
        *error = path + " is not a state file this server can use";
        Close();
        return false;
    }
    // Another program's file is not taken over: what it holds besides the
    // server's tables, or in place of them, is named.
    const std::string foreign = NotOurs(m_db, version);
    if (!foreign.empty()) {
        *error = path + " holds what this server did not make (" + foreign + "); it is left as it is";
        Close();
        return false;
    }
    // Stands after the refusals, so that a file which is not the server's keeps its mode as well
    // as its contents.
    if (!exists || (st.st_mode & 0777) != 0600)
        chmod(path.c_str(), 0600);
    // The tables a file of an older version lacks, its version, the
    // statements and the index in one transaction: a file that fails any
    // of them is refused as it was.
    if (!Exec("PRAGMA foreign_keys=ON") || !Exec("BEGIN IMMEDIATE")) {
        *error = path + ": " + m_error;
        Close();
        return false;
    }
    bool made = true;
    // Stops at the first failure, so m_error keeps that part's message. A file of version 6 with a
    // paper from A to B (type 3) gets the row (A, B) in written; for a file of version 7 the fill
    // is skipped, since 7 >= 7.
    for (const SchemaPart& part : kSchema)
        made = made && Exec(part.sql) && (!part.fill || version >= part.version || Exec(part.fill));
    const std::string setVersion = "PRAGMA user_version=" + std::to_string(kSchemaVersion);
    if (!made || (version != kSchemaVersion && !Exec(setVersion.c_str()))) {
        *error = path + ": cannot write the schema: " + m_error;
        // The message is put together before this, because a ROLLBACK that fails would overwrite
        // m_error.
        Exec("ROLLBACK");
        Close();
        return false;
    }
    // The tables must exist by now, since SQLite compiles a statement against the schema it finds.
    // FillIndex in turn needs the prepared statements, and within this transaction it reads one
    // state of the file.
    if (!Prepare() || !FillIndex()) {
        *error = path + ": " + m_error;
        Exec("ROLLBACK");
        Close();
        return false;
    }
    if (!Exec("COMMIT")) {
        *error = path + ": cannot write the schema: " + m_error;
        Exec("ROLLBACK");
        Close();
        return false;
    }
    // WAL with NORMAL, once the file is known to be the server's: a commit
    // survives the process being killed, and a result costs no fsync of
    // its own (a power loss may take the last ones).
    if (!Exec("PRAGMA journal_mode=WAL") || !Exec("PRAGMA synchronous=NORMAL")) {
        *error = path + ": " + m_error;
        Close();
        return false;
    }
    return true;
}

// Reads all players into a new index and puts it in place at the end, so a failure halfway leaves
// the old index whole.
bool PlayerStore::FillIndex()
{
    std::vector<std::string> ids;
    // The version is read before the players. A commit that lands between the two is then at worst
    // read twice; the other way round it would be taken as seen and missed.
    if (!DataVersion(&m_dataVersion) || !ListPlayers(&ids))
        return false;
    auto index = std::make_unique<PlayerIndex>();
    for (const std::string& id : ids) {
        PlayerRecord record;
        if (!Load(id, &record))
            return false;
        index->Put(record);
    }
    // The new index starts empty, so the characters, which are not in the file, have to be put in
    // again each time.
    for (const PlayerIndexEntry& character : m_characters)
        index->PutCharacter(character);
    m_index = std::move(index);
    return true;
}

// The store's own commits do not move this number, which is why the methods that save a record put
// it into the index themselves.
bool PlayerStore::DataVersion(int64_t* version)
{
    Use pragma(m_stmt->dataVersion);
    if (sqlite3_step(*pragma) != SQLITE_ROW)
        return Fail("cannot read the data version");
    *version = sqlite3_column_int64(*pragma, 0);
    return true;
}

// The reference holds until the index is next replaced, which another call of Index or an Open may
// do, so it should be fetched anew for each use and not kept.
PlayerIndex& PlayerStore::Index()
{
    // A failed reading keeps the index as it was: the rankings go on.
    int64_t version = 0;
    if (m_db && DataVersion(&version) && version != m_dataVersion)
        FillIndex();
    return *m_index;
}

// While a Reading lives, several loads see one state of the file, fixed at the first read. Save
// and the other methods that begin their own transaction fail meanwhile, as SQLite does not nest
// them. It must end before the store is closed, since its destructor uses the store's statements.
PlayerStore::Reading::Reading(PlayerStore& store)
    : m_store(store), m_open(store.m_db && StepOnce(store.m_stmt->beginRead) == SQLITE_DONE)
{}

PlayerStore::Reading::~Reading()
{
    // A read-only transaction has nothing to keep: ending it cannot lose a change.
    if (m_open && StepOnce(m_store.m_stmt->commit) != SQLITE_DONE)
        StepOnce(m_store.m_stmt->rollback);
}

// The list is kept as well as put into the present index, because FillIndex builds a new index
// from the file and takes the characters from here.
void PlayerStore::SetCharacters(std::vector<PlayerIndexEntry> characters)
{
    m_characters = std::move(characters);
    for (const PlayerIndexEntry& character : m_characters)
        m_index->PutCharacter(character);
}

// Fills a fresh Statements and hands it over when every slot is ready. On failure the ones already
// prepared are finalised with it and m_stmt stays as it was.
bool PlayerStore::Prepare()
{
    auto stmt = std::make_unique<Statements>();
    // Ties a slot to its sql by a pointer to member. A statement added to Statements needs a line
    // here too, or its slot stays null. The order of the columns in each SELECT is what the
    // readers below count on.
    struct Entry
    {
        Stmt Statements::*member;
        const char* sql;
    } const entries[] = {
        {&Statements::begin, "BEGIN IMMEDIATE"},
        {&Statements::beginRead, "BEGIN DEFERRED"},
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
        {&Statements::loadHonours, "SELECT mode, best_stage, gold, silver, bronze FROM honours WHERE open_id = ?1"},
        {&Statements::saveHonours, "INSERT OR REPLACE INTO honours(open_id, mode, best_stage, gold, silver, bronze)"
                                   " VALUES(?1, ?2, ?3, ?4, ?5, ?6)"},
        {&Statements::loadName, "SELECT name FROM names WHERE open_id = ?1"},
        {&Statements::saveName, "INSERT OR REPLACE INTO names(open_id, name) VALUES(?1, ?2)"},
        {&Statements::loadGreeting, "SELECT week, quick, endless FROM greetings WHERE open_id = ?1"},
        {&Statements::saveGreeting, "INSERT OR REPLACE INTO greetings(open_id, week, quick, endless)"
                                    " VALUES(?1, ?2, ?3, ?4)"},
        {&Statements::loadWeekly, "SELECT mode, week, score, prev_score FROM weekly WHERE open_id = ?1"},
        {&Statements::saveWeekly, "INSERT OR REPLACE INTO weekly(open_id, mode, week, score, prev_score)"
                                  " VALUES(?1, ?2, ?3, ?4, ?5)"},
        {&Statements::loadSocial, "SELECT follow_state, located, latitude, longitude, shares_used, share_day"
                                  " FROM social WHERE open_id = ?1"},
        {&Statements::saveSocial, "INSERT OR REPLACE INTO social(open_id, follow_state, located, latitude, longitude,"
                                  " shares_used, share_day) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)"},
        {&Statements::loadFollows, "SELECT friend_id FROM follows WHERE open_id = ?1 ORDER BY position"},
        {&Statements::clearFollows, "DELETE FROM follows WHERE open_id = ?1"},
        {&Statements::insertFollow, "INSERT OR IGNORE INTO follows(open_id, friend_id, position) VALUES(?1, ?2, ?3)"},
        {&Statements::listPlayers, "SELECT open_id FROM players ORDER BY open_id"},
        {&Statements::insertMail, "INSERT INTO mails(owner, sender_id, sender_name, sender_icon, content, time, type,"
                                  " flag, attach_type, attach_count) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)"},
        // ?3: the flag of a taken attachment. The waiting ones stay and
        // leave the others the rest of keep.
        {&Statements::trimMails,
         "DELETE FROM mails WHERE owner = ?1 AND NOT (attach_type != 0 AND attach_count != 0 AND flag != ?3)"
         " AND id NOT IN (SELECT id FROM mails WHERE owner = ?1"
         " AND NOT (attach_type != 0 AND attach_count != 0 AND flag != ?3) ORDER BY id DESC LIMIT max(0, ?2 -"
         " (SELECT COUNT(*) FROM mails WHERE owner = ?1 AND attach_type != 0 AND attach_count != 0 AND flag != ?3)))"},
        // ?3: the flag of a taken attachment, ?4 the type of a paper. As
        // trimMails, and a paper of a player the owner wrote to stays too.
        {&Statements::trimForStranger,
         "DELETE FROM mails WHERE owner = ?1 AND NOT (attach_type != 0 AND attach_count != 0 AND flag != ?3)"
         " AND NOT (type = ?4 AND sender_id IN (SELECT reader FROM written WHERE writer = ?1))"
         " AND id NOT IN (SELECT id FROM mails WHERE owner = ?1"
         " AND NOT (attach_type != 0 AND attach_count != 0 AND flag != ?3)"
         " AND NOT (type = ?4 AND sender_id IN (SELECT reader FROM written WHERE writer = ?1))"
         " ORDER BY id DESC LIMIT max(0, ?2 - (SELECT COUNT(*) FROM mails WHERE owner = ?1"
         " AND ((attach_type != 0 AND attach_count != 0 AND flag != ?3)"
         " OR (type = ?4 AND sender_id IN (SELECT reader FROM written WHERE writer = ?1))))))"},
        {&Statements::saveAccount, "INSERT OR REPLACE INTO accounts(open_id, account) VALUES(?1, ?2)"},
        {&Statements::recordWritten, "INSERT OR IGNORE INTO written(writer, reader) VALUES(?1, ?2)"},
        {&Statements::findWritten, "SELECT 1 FROM written WHERE writer = ?1 AND reader = ?2"},
        {&Statements::findMailId, "SELECT 1 FROM mails WHERE id = ?1"},
        // The papers of each sender of the account after the owner's last
        // paper to that sender.
        {&Statements::countUnansweredOfAccount,
         "SELECT COUNT(*) FROM mails JOIN accounts ON accounts.open_id = mails.sender_id"
         " WHERE mails.owner = ?1 AND accounts.account = ?2 AND mails.type = ?3 AND mails.id >"
         " COALESCE((SELECT MAX(id) FROM mails AS answers WHERE answers.owner = mails.sender_id"
         " AND answers.sender_id = ?1 AND answers.type = ?3), 0)"},
        {&Statements::countFromStrangers,
         "SELECT COUNT(*) FROM mails WHERE owner = ?1 AND type = ?2"
         " AND sender_id NOT IN (SELECT reader FROM written WHERE writer = ?1)"},
        {&Statements::countUnanswered,
         "SELECT COUNT(*) FROM mails WHERE owner = ?1 AND sender_id = ?2 AND type = ?3 AND id >"
         " COALESCE((SELECT MAX(id) FROM mails WHERE owner = ?2 AND sender_id = ?1 AND type = ?3), 0)"},
        {&Statements::listMails, "SELECT id, sender_id, sender_name, sender_icon, content, time, type, flag,"
                                 " attach_type, attach_count, owner FROM mails WHERE owner = ?1"
                                 " ORDER BY id DESC LIMIT ?2"},
        {&Statements::findMail, "SELECT id, sender_id, sender_name, sender_icon, content, time, type, flag,"
                                " attach_type, attach_count, owner FROM mails WHERE owner = ?1 AND id = ?2"},
        {&Statements::flagMail, "UPDATE mails SET flag = ?3 WHERE owner = ?1 AND id = ?2"},
        {&Statements::deleteMail, "DELETE FROM mails WHERE owner = ?1 AND id = ?2"},
        {&Statements::deleteMailsOfType, "DELETE FROM mails WHERE owner = ?1 AND type = ?2"},
        {&Statements::saveGift, "INSERT OR REPLACE INTO gifts(giver, receiver, time) VALUES(?1, ?2, ?3)"},
        {&Statements::findGift, "SELECT time FROM gifts WHERE giver = ?1 AND receiver = ?2"},
        {&Statements::insertHeart, "INSERT INTO hearts(owner, sender, time) VALUES(?1, ?2, ?3)"},
        {&Statements::trimHearts, "DELETE FROM hearts WHERE owner = ?1 AND id NOT IN"
                                  " (SELECT id FROM hearts WHERE owner = ?1 ORDER BY id DESC LIMIT ?2)"},
        {&Statements::listHearts, "SELECT id, sender, time FROM hearts WHERE owner = ?1 ORDER BY id DESC LIMIT ?2"},
        {&Statements::deleteHeart, "DELETE FROM hearts WHERE owner = ?1 AND id = ?2"},
        {&Statements::loadWallet, "SELECT diamonds, arbor_used, arbor_day FROM wallet WHERE open_id = ?1"},
        {&Statements::saveWallet, "INSERT OR REPLACE INTO wallet(open_id, diamonds, arbor_used, arbor_day)"
                                  " VALUES(?1, ?2, ?3, ?4)"},
        {&Statements::findReceipt, "SELECT 1 FROM receipts WHERE open_id = ?1 AND transaction_id = ?2"},
        {&Statements::insertReceipt, "INSERT INTO receipts(open_id, transaction_id, product_id, time)"
                                     " VALUES(?1, ?2, ?3, ?4)"},
        {&Statements::takeFreeGame, "INSERT OR IGNORE INTO free_games(open_id, time) VALUES(?1, ?2)"},
        {&Statements::returnFreeGame, "DELETE FROM free_games WHERE open_id = ?1"},
        {&Statements::returnOpenFreeGames, "DELETE FROM free_games WHERE open_id NOT IN"
                                           " (SELECT open_id FROM records WHERE plays > 0)"},
        {&Statements::dataVersion, "PRAGMA data_version"},
    };
    for (const Entry& entry : entries) {
        Stmt& slot = (*stmt).*entry.member;
        // PERSISTENT tells SQLite that the statement will be kept and used many times.
        slot = PrepareOne(m_db, entry.sql, SQLITE_PREPARE_PERSISTENT);
        if (!slot)
            return Fail("cannot prepare a statement");
    }
    m_stmt = std::move(stmt);
    return true;
}

// For SQL whose rows do not matter. On failure m_error becomes SQLite's bare message, to which
// Open adds the path; on success it is left alone.
bool PlayerStore::Exec(const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    m_error = message ? message : "sqlite error";
    // SQLite allocated the message, so SQLite must free it; null is allowed.
    sqlite3_free(message);
    return false;
}

// Looks up the player's token and, for an unknown player, registers him if mayRegister allows it.
// Lookup and registration share one immediate transaction, so two connections cannot both find the
// id free. The early returns roll back, which undoes a half-made registration and costs nothing
// after a mere lookup.
PlayerStore::TokenCheck PlayerStore::CheckToken(const PlayerRecord& fresh, const std::string& tokenHash,
                                                bool mayRegister)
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
            // The pointer is good until the statement is reset, so the comparison is made inside
            // this scope. SQLite gives null for a blob of no bytes, and such a token counts as a
            // mismatch.
            const void* blob = sqlite3_column_blob(*find, 0);
            int size = sqlite3_column_bytes(*find, 0);
            bool same =
                size == int(tokenHash.size()) && blob && std::memcmp(blob, tokenHash.data(), tokenHash.size()) == 0;
            return same ? TokenCheck::Accepted : TokenCheck::Mismatch;
        }
        // An error is kept apart from "no row": taken as one, it would lead on to registering a
        // player who may already exist.
        if (rc != SQLITE_DONE) {
            Fail("cannot read the token");
            return TokenCheck::Failed;
        }
    }
    if (!mayRegister)
        return TokenCheck::Unregistered;
    {
        // The row has to exist before WriteRecord, which updates it and demands that exactly one
        // row changes. The numbers in the insert are placeholders that WriteRecord replaces from
        // fresh; the token hash is written here and by no other statement.
        Use insert(s.insertPlayer);
        BindText(*insert, 1, fresh.openId);
        sqlite3_bind_blob(*insert, 2, tokenHash.data(), int(tokenHash.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(*insert) != SQLITE_DONE) {
            Fail("cannot register");
            return TokenCheck::Failed;
        }
    }
    // If either step fails, tx undoes the inserted row, so the player can register again later.
    if (!WriteRecord(fresh) || !tx.Commit()) {
        Fail("cannot register");
        return TokenCheck::Failed;
    }
    m_index->Put(fresh);
    return TokenCheck::Registered;
}

// Gathers a record from its tables. The row in players is required; a missing row elsewhere leaves
// the default of PlayerRecord. Numbers are held to their ranges on the way in. *out changes on
// success alone. The tables are read one statement after another, so a caller who needs them all
// from one moment holds a Reading or a transaction.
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
        // A stored level of 0 is read as 1, the level insertPlayer starts with.
        record.level = std::max<uint32_t>(1, ColumnU32(p, 0));
        record.exp = ColumnU32(p, 1);
        record.coins = ColumnU32(p, 2);
        record.hearts = ColumnU32(p, 3);
        record.heartTime = ColumnIn(p, 4, 0, PlayerRecord::kLatestSecond);
        record.toggles = ColumnU32(p, 5);
        record.language = ColumnU32(p, 6);
        record.rewardDay = ColumnU32(p, 7);
        // The range begins at -1 because insertPlayer stores that for a new player. The upper
        // bound turns the latest second into a day, 86400 seconds each.
        record.lastLoginDay = ColumnIn(p, 8, -1, PlayerRecord::kLatestSecond / 86400);
        // Not held to a range: SQLite stores signed numbers, so a ticket of 2^63 or more lies
        // there as a negative one, and the cast gives the same 64 bits back.
        record.lastTicket = uint64_t(sqlite3_column_int64(p, 9));
    }
    {
        Use modes(s.loadModes);
        BindText(*modes, 1, openId);
        while (sqlite3_step(*modes) == SQLITE_ROW) {
            sqlite3_int64 mode = sqlite3_column_int64(*modes, 0);
            // mode becomes an index into modes, so a row with another number must be passed over
            // and not read. The honours and weekly rows are tested likewise.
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
        Use name(s.loadName);
        BindText(*name, 1, openId);
        if (sqlite3_step(*name) == SQLITE_ROW)
            record.name = ColumnText(*name, 0);
    }
    {
        Use greeting(s.loadGreeting);
        BindText(*greeting, 1, openId);
        if (sqlite3_step(*greeting) == SQLITE_ROW) {
            // Weeks are bounded as days are, with 7 * 86400 = 604800 seconds to the week, and -1
            // is allowed.
            record.greetedWeek = ColumnIn(*greeting, 0, -1, PlayerRecord::kLatestSecond / (7 * 86400));
            // Column 1 is quick and column 2 endless, in the order in which WriteRecord binds
            // greeted[0] and greeted[1]. A stored 9 is read as 2.
            for (int mode = 0; mode < 2; ++mode)
                record.greeted[size_t(mode)] = int32_t(ColumnIn(*greeting, 1 + mode, PlayerRecord::kNoCrown, 2));
        }
    }
    {
        Use honours(s.loadHonours);
        BindText(*honours, 1, openId);
        while (sqlite3_step(*honours) == SQLITE_ROW) {
            sqlite3_int64 mode = sqlite3_column_int64(*honours, 0);
            if (mode != PlayerRecord::kQuick && mode != PlayerRecord::kEndless)
                continue;
            PlayerRecord::Mode& m = record.modes[size_t(mode)];
            m.bestStage = ColumnU32(*honours, 1);
            // Columns 2, 3 and 4 hold gold, silver and bronze, so medals has them in that order.
            // The table has room for three; a longer array would need new columns.
            for (size_t medal = 0; medal < m.medals.size(); ++medal)
                m.medals[medal] = ColumnU32(*honours, int(2 + medal));
        }
    }
    {
        Use items(s.loadItems);
        BindText(*items, 1, openId);
        while (sqlite3_step(*items) == SQLITE_ROW)
            record.items[ColumnU32(*items, 0)] = ColumnU32(*items, 1);
    }
    {
        Use weekly(s.loadWeekly);
        BindText(*weekly, 1, openId);
        while (sqlite3_step(*weekly) == SQLITE_ROW) {
            sqlite3_int64 mode = sqlite3_column_int64(*weekly, 0);
            if (mode != PlayerRecord::kQuick && mode != PlayerRecord::kEndless)
                continue;
            PlayerRecord::Mode& m = record.modes[size_t(mode)];
            m.week = ColumnIn(*weekly, 1, 0, PlayerRecord::kLatestSecond / (7 * 86400));
            m.weekScore = ColumnU32(*weekly, 2);
            m.prevWeekScore = ColumnU32(*weekly, 3);
        }
    }
    {
        Use social(s.loadSocial);
        sqlite3_stmt* p = *social;
        BindText(p, 1, openId);
        if (sqlite3_step(p) == SQLITE_ROW) {
            // Held to 0..2 before it is narrowed: a stored 256 becomes 2, where the cast alone
            // would make it 0.
            record.followState = uint8_t(ColumnIn(p, 0, 0, 2));
            record.located = sqlite3_column_int64(p, 1) != 0;
            record.latitude = ColumnIn(p, 2, -90000000, 90000000);
            record.longitude = ColumnIn(p, 3, -180000000, 180000000);
            record.sharesUsed = ColumnU32(p, 4);
            record.shareDay = ColumnIn(p, 5, -1, PlayerRecord::kLatestSecond / 86400);
        }
    }
    {
        Use follows(s.loadFollows);
        BindText(*follows, 1, openId);
        // The rows come sorted by position, so the list has the order in which it was saved.
        while (sqlite3_step(*follows) == SQLITE_ROW)
            record.followed.push_back(ColumnText(*follows, 0));
    }
    {
        Use wallet(s.loadWallet);
        sqlite3_stmt* p = *wallet;
        BindText(p, 1, openId);
        if (sqlite3_step(p) == SQLITE_ROW) {
            // Tells a player who has a row from one who has none. WriteRecord writes the row
            // whatever this flag says, so after a first save the difference is gone from the file.
            record.hasWallet = true;
            record.diamonds = ColumnU32(p, 0);
            record.arborUsed = ColumnU32(p, 1);
            record.arborDay = ColumnIn(p, 2, -1, PlayerRecord::kLatestSecond / 86400);
        }
    }
    *out = std::move(record);
    return true;
}

// Saves a player who is already registered; an unknown id fails in WriteRecord. The index is
// touched once the commit has succeeded.
bool PlayerStore::Save(const PlayerRecord& record)
{
    if (!m_db)
        return false;
    Statements& s = *m_stmt;
    Transaction tx(s.begin, s.commit, s.rollback);
    if (!tx.IsOpen())
        return Fail("cannot begin");
    // WriteRecord has put the reason into m_error already, so it is not overwritten here; tx rolls
    // back what was written before the failure.
    if (!WriteRecord(record))
        return false;
    if (!tx.Commit())
        return Fail("cannot commit");
    m_index->Put(record);
    return true;
}

// Writes the whole record, each table in turn, and stops at the first failure. It neither begins
// nor commits: the caller must hold a Transaction, which rolls back the part already written. The
// token hash, the mails and the hearts are not part of it.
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
        // An UPDATE for an unknown id succeeds with no row changed, and the inserts below would
        // then leave rows for a player who does not exist. SQLite counts a matched row even if its
        // values stay the same, so saving an unchanged record passes.
        if (sqlite3_step(p) != SQLITE_DONE || sqlite3_changes(m_db) != 1)
            return Fail("cannot write the player");
    }
    {
        Use name(s.saveName);
        BindText(*name, 1, r.openId);
        BindText(*name, 2, r.name);
        if (sqlite3_step(*name) != SQLITE_DONE)
            return Fail("cannot write the name");
    }
    {
        Use greeting(s.saveGreeting);
        BindText(*greeting, 1, r.openId);
        sqlite3_bind_int64(*greeting, 2, r.greetedWeek);
        sqlite3_bind_int(*greeting, 3, r.greeted[0]);
        sqlite3_bind_int(*greeting, 4, r.greeted[1]);
        if (sqlite3_step(*greeting) != SQLITE_DONE)
            return Fail("cannot write the greeting");
    }
    for (int i = 0; i < 2; ++i) {
        const PlayerRecord::Mode& m = r.modes[size_t(i)];
        // Declared inside the loop, so that the statement is reset before the next turn binds its
        // values.
        Use mode(s.saveMode);
        BindText(*mode, 1, r.openId);
        sqlite3_bind_int(*mode, 2, i);
        sqlite3_bind_int64(*mode, 3, m.lastScore);
        sqlite3_bind_int64(*mode, 4, m.bestScore);
        sqlite3_bind_int64(*mode, 5, m.bestCombo);
        sqlite3_bind_int64(*mode, 6, m.plays);
        if (sqlite3_step(*mode) != SQLITE_DONE)
            return Fail("cannot write the records");
        Use honours(s.saveHonours);
        BindText(*honours, 1, r.openId);
        sqlite3_bind_int(*honours, 2, i);
        sqlite3_bind_int64(*honours, 3, m.bestStage);
        // Medals 0, 1 and 2 go to parameters 4, 5 and 6: gold, silver and bronze, as Load reads
        // them.
        for (size_t medal = 0; medal < m.medals.size(); ++medal)
            sqlite3_bind_int64(*honours, int(4 + medal), m.medals[medal]);
        if (sqlite3_step(*honours) != SQLITE_DONE)
            return Fail("cannot write the honours");
    }
    {
        // The items are deleted and written anew, so a type that is no longer in the record
        // disappears from the file.
        Use clear(s.clearItems);
        BindText(*clear, 1, r.openId);
        if (sqlite3_step(*clear) != SQLITE_DONE)
            return Fail("cannot write the items");
    }
    for (const auto& [type, count] : r.items) {
        // An item used up is not stored, and after the next Load it is missing from items instead
        // of having a count of 0.
        if (count == 0)
            continue;
        Use item(s.insertItem);
        BindText(*item, 1, r.openId);
        sqlite3_bind_int64(*item, 2, type);
        sqlite3_bind_int64(*item, 3, count);
        if (sqlite3_step(*item) != SQLITE_DONE)
            return Fail("cannot write the items");
    }
    for (int i = 0; i < 2; ++i) {
        const PlayerRecord::Mode& m = r.modes[size_t(i)];
        Use weekly(s.saveWeekly);
        BindText(*weekly, 1, r.openId);
        sqlite3_bind_int(*weekly, 2, i);
        sqlite3_bind_int64(*weekly, 3, m.week);
        sqlite3_bind_int64(*weekly, 4, m.weekScore);
        sqlite3_bind_int64(*weekly, 5, m.prevWeekScore);
        if (sqlite3_step(*weekly) != SQLITE_DONE)
            return Fail("cannot write the weekly scores");
    }
    {
        Use social(s.saveSocial);
        sqlite3_stmt* p = *social;
        BindText(p, 1, r.openId);
        sqlite3_bind_int(p, 2, r.followState);
        sqlite3_bind_int(p, 3, r.located ? 1 : 0);
        sqlite3_bind_int64(p, 4, r.latitude);
        sqlite3_bind_int64(p, 5, r.longitude);
        sqlite3_bind_int64(p, 6, r.sharesUsed);
        sqlite3_bind_int64(p, 7, r.shareDay);
        if (sqlite3_step(p) != SQLITE_DONE)
            return Fail("cannot write the social record");
    }
    {
        // As with the items, clearing first removes the ones dropped from the group and lets the
        // positions be numbered afresh.
        Use clear(s.clearFollows);
        BindText(*clear, 1, r.openId);
        if (sqlite3_step(*clear) != SQLITE_DONE)
            return Fail("cannot write the followed group");
    }
    // The place in the list becomes the position. A repeated id is ignored and keeps its first
    // place: A, B, A stores A at 0 and B at 1, and loads as A, B.
    for (size_t i = 0; i < r.followed.size(); ++i) {
        Use follow(s.insertFollow);
        BindText(*follow, 1, r.openId);
        BindText(*follow, 2, r.followed[i]);
        sqlite3_bind_int64(*follow, 3, sqlite3_int64(i));
        if (sqlite3_step(*follow) != SQLITE_DONE)
            return Fail("cannot write the followed group");
    }
    {
        Use wallet(s.saveWallet);
        sqlite3_stmt* p = *wallet;
        BindText(p, 1, r.openId);
        sqlite3_bind_int64(p, 2, r.diamonds);
        sqlite3_bind_int64(p, 3, r.arborUsed);
        sqlite3_bind_int64(p, 4, r.arborDay);
        if (sqlite3_step(p) != SQLITE_DONE)
            return Fail("cannot write the wallet");
    }
    return true;
}

// credited is the record with the purchase already added. The receipt and the record are committed
// together, so the file cannot hold one without the other. For AlreadyUsed nothing is written, and
// credited must not be taken as the player's state.
PlayerStore::ReceiptCredit PlayerStore::CreditReceipt(const PlayerRecord& credited, const std::string& transactionId,
                                                      const std::string& productId, int64_t time)
{
    if (!m_db)
        return ReceiptCredit::Failed;
    Statements& s = *m_stmt;
    Transaction tx(s.begin, s.commit, s.rollback);
    if (!tx.IsOpen()) {
        Fail("cannot begin");
        return ReceiptCredit::Failed;
    }
    {
        Use find(s.findReceipt);
        BindText(*find, 1, credited.openId);
        BindText(*find, 2, transactionId);
        int rc = sqlite3_step(*find);
        if (rc == SQLITE_ROW)
            return ReceiptCredit::AlreadyUsed;
        // A failed read must not pass for "not used yet", or a receipt could be credited twice.
        if (rc != SQLITE_DONE) {
            Fail("cannot read the receipts");
            return ReceiptCredit::Failed;
        }
    }
    {
        Use insert(s.insertReceipt);
        BindText(*insert, 1, credited.openId);
        BindText(*insert, 2, transactionId);
        BindText(*insert, 3, productId);
        sqlite3_bind_int64(*insert, 4, time);
        if (sqlite3_step(*insert) != SQLITE_DONE) {
            Fail("cannot record the receipt");
            return ReceiptCredit::Failed;
        }
    }
    if (!WriteRecord(credited))
        return ReceiptCredit::Failed;
    if (!tx.Commit()) {
        Fail("cannot commit");
        return ReceiptCredit::Failed;
    }
    m_index->Put(credited);
    return ReceiptCredit::Credited;
}

// Gives the ids in the order of the text. After a failure out may hold the part read so far.
bool PlayerStore::ListPlayers(std::vector<std::string>* out)
{
    if (!m_db)
        return false;
    out->clear();
    Use list(m_stmt->listPlayers);
    int rc;
    while ((rc = sqlite3_step(*list)) == SQLITE_ROW)
        out->push_back(ColumnText(*list, 0));
    // The loop ends on an error as well as at the last row; the code tells which.
    return rc == SQLITE_DONE || Fail("cannot list the players");
}

namespace {

// Reads by position, so listMails and findMail must select the same columns in the same order,
// with owner last. The byte fields are held to 255 before they are narrowed: 256 becomes 255 and
// not 0.
MailRecord ReadMail(sqlite3_stmt* p)
{
    MailRecord mail;
    mail.id = uint64_t(std::max<sqlite3_int64>(0, sqlite3_column_int64(p, 0)));
    mail.senderId = ColumnText(p, 1);
    mail.senderName = ColumnText(p, 2);
    mail.senderIcon = ColumnText(p, 3);
    mail.content = ColumnText(p, 4);
    mail.time = ColumnIn(p, 5, 0, PlayerRecord::kLatestSecond);
    mail.type = uint8_t(ColumnIn(p, 6, 0, 0xFF));
    mail.flag = uint8_t(ColumnIn(p, 7, 0, 0xFF));
    mail.attachType = uint8_t(ColumnIn(p, 8, 0, 0xFF));
    mail.attachCount = ColumnU32(p, 9);
    mail.owner = ColumnText(p, 10);
    return mail;
}

} // namespace

// Puts the mail into its owner's box and trims the box to keep in the same transaction. mail.id is
// set on the way and names a stored mail only if the call returns true.
bool PlayerStore::AddMail(MailRecord& mail, size_t keep)
{
    if (!m_db)
        return false;
    Statements& s = *m_stmt;
    Transaction tx(s.begin, s.commit, s.rollback);
    if (!tx.IsOpen())
        return Fail("cannot begin");
    {
        Use insert(s.insertMail);
        sqlite3_stmt* p = *insert;
        BindText(p, 1, mail.owner);
        BindText(p, 2, mail.senderId);
        BindText(p, 3, mail.senderName);
        BindText(p, 4, mail.senderIcon);
        BindText(p, 5, mail.content);
        sqlite3_bind_int64(p, 6, mail.time);
        sqlite3_bind_int(p, 7, mail.type);
        sqlite3_bind_int(p, 8, mail.flag);
        sqlite3_bind_int(p, 9, mail.attachType);
        sqlite3_bind_int64(p, 10, mail.attachCount);
        if (sqlite3_step(p) != SQLITE_DONE)
            return Fail("cannot write the mail");
        // SQLite remembers the last id for each connection, so it is read before any other insert
        // on this handle.
        mail.id = uint64_t(sqlite3_last_insert_rowid(m_db));
    }
    {
        // Trimming follows the insert, so the new mail counts towards keep. With keep 50 and 3
        // attachments waiting, the newest 47 of the others stay. With 60 waiting the limit is
        // max(0, -10) = 0: the waiting ones all stay and the others go.
        Use trim(s.trimMails);
        BindText(*trim, 1, mail.owner);
        sqlite3_bind_int64(*trim, 2, sqlite3_int64(keep));
        sqlite3_bind_int(*trim, 3, MailRecord::kAttachmentTaken);
        if (sqlite3_step(*trim) != SQLITE_DONE)
            return Fail("cannot trim the mails");
    }
    return tx.Commit() || Fail("cannot commit");
}

// Stores a paper, who wrote to whom and the sender's account, all or nothing. A return of true
// with *stored false means that the box had no room and nothing was changed; false means an error.
bool PlayerStore::AddPaper(MailRecord& paper, int64_t senderAccount, size_t keep, bool fromStranger, bool* stored)
{
    *stored = false;
    if (!m_db)
        return false;
    Statements& s = *m_stmt;
    Transaction tx(s.begin, s.commit, s.rollback);
    if (!tx.IsOpen())
        return Fail("cannot begin");
    {
        Use insert(s.insertMail);
        sqlite3_stmt* p = *insert;
        BindText(p, 1, paper.owner);
        BindText(p, 2, paper.senderId);
        BindText(p, 3, paper.senderName);
        BindText(p, 4, paper.senderIcon);
        BindText(p, 5, paper.content);
        sqlite3_bind_int64(p, 6, paper.time);
        sqlite3_bind_int(p, 7, paper.type);
        sqlite3_bind_int(p, 8, paper.flag);
        sqlite3_bind_int(p, 9, paper.attachType);
        sqlite3_bind_int64(p, 10, paper.attachCount);
        if (sqlite3_step(p) != SQLITE_DONE)
            return Fail("cannot write the paper");
        paper.id = uint64_t(sqlite3_last_insert_rowid(m_db));
    }
    {
        // written outlives the papers: it keeps the pair when the mail itself is deleted or
        // trimmed. A repeated pair is ignored, while the account is replaced by the latest.
        Use written(s.recordWritten);
        BindText(*written, 1, paper.senderId);
        BindText(*written, 2, paper.owner);
        Use account(s.saveAccount);
        BindText(*account, 1, paper.senderId);
        sqlite3_bind_int64(*account, 2, senderAccount);
        if (sqlite3_step(*written) != SQLITE_DONE || sqlite3_step(*account) != SQLITE_DONE)
            return Fail("cannot record the paper's sender");
    }
    {
        // A stranger's paper cannot push out papers from players the owner wrote to. With keep 50,
        // 10 attachments waiting and 35 such papers, the newest 5 of the rest stay; with 50 or
        // more of both kinds together none does, and the new paper goes too.
        Use trim(fromStranger ? s.trimForStranger : s.trimMails);
        BindText(*trim, 1, paper.owner);
        sqlite3_bind_int64(*trim, 2, sqlite3_int64(keep));
        sqlite3_bind_int(*trim, 3, MailRecord::kAttachmentTaken);
        // The fourth parameter exists in trimForStranger alone; trimMails has three.
        if (fromStranger)
            sqlite3_bind_int(*trim, 4, paper.type);
        if (sqlite3_step(*trim) != SQLITE_DONE)
            return Fail("cannot trim the mails");
    }
    // Trimmed itself: the box had nothing else to give. Nothing is kept.
    {
        Use find(s.findMailId);
        sqlite3_bind_int64(*find, 1, sqlite3_int64(paper.id));
        const int rc = sqlite3_step(*find);
        // Returning without a commit rolls everything back: the sender's rows go, and the older
        // mails that the trim deleted come back.
        if (rc == SQLITE_DONE)
            return true;
        if (rc != SQLITE_ROW)
            return Fail("cannot read the mails");
    }
    if (!tx.Commit())
        return Fail("cannot commit");
    *stored = true;
    return true;
}

// Asks the table written and not the mails, so a paper since deleted still counts. *wrote is false
// on an error too, so the return value has to be looked at first.
bool PlayerStore::Wrote(const std::string& writer, const std::string& reader, bool* wrote)
{
    *wrote = false;
    if (!m_db)
        return false;
    Use find(m_stmt->findWritten);
    BindText(*find, 1, writer);
    BindText(*find, 2, reader);
    const int rc = sqlite3_step(*find);
    *wrote = rc == SQLITE_ROW;
    return rc == SQLITE_ROW || rc == SQLITE_DONE || Fail("cannot read who wrote to whom");
}

// Counts over all senders whose last known account is this one. If A's papers are 5 and 9 and the
// owner's last to A is 7, only 9 counts; if B's paper is 3 and was never answered, it counts as
// well, which makes 2.
bool PlayerStore::CountUnansweredOfAccount(const std::string& owner, int64_t account, uint8_t type, size_t* count)
{
    if (!m_db)
        return false;
    Use find(m_stmt->countUnansweredOfAccount);
    BindText(*find, 1, owner);
    sqlite3_bind_int64(*find, 2, account);
    sqlite3_bind_int(*find, 3, type);
    // COUNT gives a row even when nothing matches, so no row here means an error and not a zero.
    if (sqlite3_step(*find) != SQLITE_ROW)
        return Fail("cannot count the unanswered papers");
    *count = size_t(std::max<sqlite3_int64>(0, sqlite3_column_int64(*find, 0)));
    return true;
}

// Counts the papers in the owner's box from senders to whom he never wrote. His first paper to a
// sender takes all of that sender's papers out of the count at once.
bool PlayerStore::CountFromStrangers(const std::string& owner, uint8_t type, size_t* count)
{
    if (!m_db)
        return false;
    Use find(m_stmt->countFromStrangers);
    BindText(*find, 1, owner);
    sqlite3_bind_int(*find, 2, type);
    if (sqlite3_step(*find) != SQLITE_ROW)
        return Fail("cannot count the strangers' papers");
    *count = size_t(std::max<sqlite3_int64>(0, sqlite3_column_int64(*find, 0)));
    return true;
}

// Counts the sender's mails of this type after the owner's last one to him. All boxes share one
// growing id, so a higher id means written later: with mails 4 and 6 and an answer 5, the count is
// 1. With no answer, 0 stands in and every mail counts.
bool PlayerStore::CountUnanswered(const std::string& owner, const std::string& sender, uint8_t type, size_t* count)
{
    if (!m_db)
        return false;
    Use find(m_stmt->countUnanswered);
    BindText(*find, 1, owner);
    BindText(*find, 2, sender);
    sqlite3_bind_int(*find, 3, type);
    if (sqlite3_step(*find) != SQLITE_ROW)
        return Fail("cannot count the unanswered mails");
    *count = size_t(std::max<sqlite3_int64>(0, sqlite3_column_int64(*find, 0)));
    return true;
}

// Gives the newest first, by id and not by time, at most limit of them. An empty box is a success
// with an empty list.
bool PlayerStore::ListMails(const std::string& owner, size_t limit, std::vector<MailRecord>* out)
{
    if (!m_db)
        return false;
    out->clear();
    Use list(m_stmt->listMails);
    BindText(*list, 1, owner);
    sqlite3_bind_int64(*list, 2, sqlite3_int64(limit));
    int rc;
    while ((rc = sqlite3_step(*list)) == SQLITE_ROW)
        out->push_back(ReadMail(*list));
    return rc == SQLITE_DONE || Fail("cannot list the mails");
}

// Returns true with *found false when there is no such mail. The owner is part of the search, so
// the id of a mail in another player's box is not found either.
bool PlayerStore::FindMail(const std::string& owner, uint64_t id, MailRecord* out, bool* found)
{
    *found = false;
    if (!m_db)
        return false;
    Use find(m_stmt->findMail);
    BindText(*find, 1, owner);
    sqlite3_bind_int64(*find, 2, sqlite3_int64(id));
    int rc = sqlite3_step(*find);
    if (rc == SQLITE_ROW) {
        *out = ReadMail(*find);
        *found = true;
        return true;
    }
    return rc == SQLITE_DONE || Fail("cannot read the mail");
}

// One statement that commits by itself. It succeeds even if the owner has no mail of that id.
bool PlayerStore::SetMailFlag(const std::string& owner, uint64_t id, uint8_t flag)
{
    if (!m_db)
        return false;
    Use update(m_stmt->flagMail);
    BindText(*update, 1, owner);
    sqlite3_bind_int64(*update, 2, sqlite3_int64(id));
    sqlite3_bind_int(*update, 3, flag);
    return sqlite3_step(*update) == SQLITE_DONE || Fail("cannot flag the mail");
}

// Saves the record with the attachment already added and marks or deletes the mail in one
// transaction, so a crash cannot leave the goods given and the mail untouched.
bool PlayerStore::TakeAttachment(const PlayerRecord& credited, uint64_t id, uint8_t flag, bool remove)
{
    if (!m_db)
        return false;
    Statements& s = *m_stmt;
    Transaction tx(s.begin, s.commit, s.rollback);
    if (!tx.IsOpen())
        return Fail("cannot begin");
    if (!WriteRecord(credited))
        return false;
    {
        Use change(remove ? s.deleteMail : s.flagMail);
        BindText(*change, 1, credited.openId);
        sqlite3_bind_int64(*change, 2, sqlite3_int64(id));
        // deleteMail has two parameters, so the flag is bound for the update alone.
        if (!remove)
            sqlite3_bind_int(*change, 3, flag);
        // A mail that is gone changes no row, and the credit is then rolled back. Setting a flag
        // the mail already has still counts as one row, so this shows that the mail exists, not
        // that its attachment was waiting.
        if (sqlite3_step(*change) != SQLITE_DONE || sqlite3_changes(m_db) != 1)
            return Fail("cannot change the mail");
    }
    if (!tx.Commit())
        return Fail("cannot commit");
    m_index->Put(credited);
    return true;
}

// Removes them whether or not an attachment is still waiting, unlike the trimming in AddMail.
// Having none to remove is a success.
bool PlayerStore::RemoveMailsOfType(const std::string& owner, uint8_t type)
{
    if (!m_db)
        return false;
    Use remove(m_stmt->deleteMailsOfType);
    BindText(*remove, 1, owner);
    sqlite3_bind_int(*remove, 2, type);
    return sqlite3_step(*remove) == SQLITE_DONE || Fail("cannot remove the mails");
}

// Writes two things: the time of the pair's last gift, one row replaced each time, and a heart in
// the receiver's list. Trimming that list to the newest keep does not touch the gift, so LastGift
// still knows of a heart that is gone. *heartId counts only if the call returns true.
bool PlayerStore::GiveHeart(const std::string& giver, const std::string& receiver, int64_t time, size_t keep,
                            uint32_t* heartId)
{
    if (!m_db)
        return false;
    Statements& s = *m_stmt;
    Transaction tx(s.begin, s.commit, s.rollback);
    if (!tx.IsOpen())
        return Fail("cannot begin");
    {
        Use gift(s.saveGift);
        BindText(*gift, 1, giver);
        BindText(*gift, 2, receiver);
        sqlite3_bind_int64(*gift, 3, time);
        if (sqlite3_step(*gift) != SQLITE_DONE)
            return Fail("cannot write the gift");
    }
    {
        // The heart goes in after the gift because the id is taken from the connection's last
        // insert, and the gift's row would give another number. An id beyond 32 bits is capped at
        // 0xFFFFFFFE.
        Use insert(s.insertHeart);
        BindText(*insert, 1, receiver);
        BindText(*insert, 2, giver);
        sqlite3_bind_int64(*insert, 3, time);
        if (sqlite3_step(*insert) != SQLITE_DONE)
            return Fail("cannot write the heart");
        *heartId = uint32_t(std::min<sqlite3_int64>(sqlite3_last_insert_rowid(m_db), 0xFFFFFFFEll));
    }
    {
        Use trim(s.trimHearts);
        BindText(*trim, 1, receiver);
        sqlite3_bind_int64(*trim, 2, sqlite3_int64(keep));
        if (sqlite3_step(*trim) != SQLITE_DONE)
            return Fail("cannot trim the hearts");
    }
    return tx.Commit() || Fail("cannot commit");
}

// Gives -1 when there was no gift, which is a success; a stored time is held to 0 or more, so the
// two cannot be confused.
bool PlayerStore::LastGift(const std::string& giver, const std::string& receiver, int64_t* time)
{
    *time = -1;
    if (!m_db)
        return false;
    Use find(m_stmt->findGift);
    BindText(*find, 1, giver);
    BindText(*find, 2, receiver);
    int rc = sqlite3_step(*find);
    if (rc == SQLITE_ROW)
        *time = ColumnIn(*find, 0, 0, PlayerRecord::kLatestSecond);
    return rc == SQLITE_ROW || rc == SQLITE_DONE || Fail("cannot read the gift");
}

bool PlayerStore::ListHearts(const std::string& owner, size_t limit, std::vector<HeartRecord>* out)
{
    if (!m_db)
        return false;
    out->clear();
    Use list(m_stmt->listHearts);
    BindText(*list, 1, owner);
    sqlite3_bind_int64(*list, 2, sqlite3_int64(limit));
    int rc;
    while ((rc = sqlite3_step(*list)) == SQLITE_ROW) {
        HeartRecord heart;
        // Capped as GiveHeart caps it, so both report the same id for a heart.
        heart.id = uint32_t(ColumnIn(*list, 0, 0, 0xFFFFFFFEll));
        heart.sender = ColumnText(*list, 1);
        heart.time = ColumnIn(*list, 2, 0, PlayerRecord::kLatestSecond);
        out->push_back(std::move(heart));
    }
    return rc == SQLITE_DONE || Fail("cannot list the hearts");
}

// Saves the record with the hearts already added and deletes those hearts together. An empty list
// just saves the record.
bool PlayerStore::AcceptHearts(const PlayerRecord& credited, const std::vector<uint32_t>& ids)
{
    if (!m_db)
        return false;
    Statements& s = *m_stmt;
    Transaction tx(s.begin, s.commit, s.rollback);
    if (!tx.IsOpen())
        return Fail("cannot begin");
    if (!WriteRecord(credited))
        return false;
    for (uint32_t id : ids) {
        // The owner is part of the condition, so another player's heart stays. An id that is no
        // longer there is passed over without failing, unlike the mail in TakeAttachment.
        Use remove(s.deleteHeart);
        BindText(*remove, 1, credited.openId);
        sqlite3_bind_int64(*remove, 2, id);
        if (sqlite3_step(*remove) != SQLITE_DONE)
            return Fail("cannot remove the heart");
    }
    if (!tx.Commit())
        return Fail("cannot commit");
    m_index->Put(credited);
    return true;
}

// Grants the one free game to a player who has no plays in either mode. The insert both tests and
// takes in a single statement, so of two requests just one gets it. The index has nothing to learn
// from this, as the free game is not in the record.
PlayerStore::FreeGame PlayerStore::TakeFreeGame(const PlayerRecord& player, int64_t time)
{
    if (!m_db)
        return FreeGame::Failed;
    if (player.modes[PlayerRecord::kQuick].plays != 0 || player.modes[PlayerRecord::kEndless].plays != 0)
        return FreeGame::Gone;
    Use take(m_stmt->takeFreeGame);
    BindText(*take, 1, player.openId);
    sqlite3_bind_int64(*take, 2, time);
    if (sqlite3_step(*take) != SQLITE_DONE) {
        Fail("cannot take the free game");
        return FreeGame::Failed;
    }
    // The insert ignores a row that is already there and still ends well; the count of changed
    // rows tells the first taking (1) from a later one (0).
    return sqlite3_changes(m_db) == 1 ? FreeGame::Taken : FreeGame::Gone;
}

// After this TakeFreeGame can succeed again, as long as the player has no plays. It succeeds too
// if no free game had been taken.
bool PlayerStore::ReturnFreeGame(const std::string& openId)
{
    if (!m_db)
        return false;
    Use give(m_stmt->returnFreeGame);
    BindText(*give, 1, openId);
    return sqlite3_step(*give) == SQLITE_DONE || Fail("cannot give the free game back");
}

// Gives back the free game to everyone who took it and has no plays in any mode. One with a play
// in quick keeps his row; one with 0 plays in both modes, or no records at all, loses it and may
// take the game again.
bool PlayerStore::ReturnFreeGamesLeftOpen()
{
    if (!m_db)
        return false;
    return StepOnce(m_stmt->returnOpenFreeGames) == SQLITE_DONE || Fail("cannot give the free games back");
}
