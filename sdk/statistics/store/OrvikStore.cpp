/*
 * Keeps statistics events, the user row and configurations in one SQLite file and hands waiting
 * events to a sender in batches. Event and configuration writes run as tasks on m_queue under the
 * recursive m_dbLock, while loadUser() and loadConfig() read on the caller's thread. An event is
 * inserted as waiting, marked as sending by takeBatch(), then deleted or set back to waiting once
 * the sender answers. m_numStoredEvents follows the waiting rows alone and decides when to evict
 * and whether to send. The order of these steps needs a queue that runs its tasks one at a time,
 * in the order added.
 */
#include "OrvikStore.h"

#include "LinuxPaths.h"
#include "OrvikLog.h"
#include "PrivateFile.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// Made on first use; the reference getInstance() returns is good only until destroyInstance().
std::unique_ptr<OrvikStore> g_store;
std::mutex g_storeLock;

using Rows = std::vector<std::vector<std::string>>;

// Rows whose first column is NULL are skipped; a NULL in a later column
// reads as an empty text.
int QueryCallback(void* context, int columns, char** values, char**)
{
    if (columns < 1 || !values[0])
        return 0;
    std::vector<std::string> row;
    for (int i = 0; i < columns; ++i)
        row.emplace_back(values[i] ? values[i] : "");
    static_cast<Rows*>(context)->push_back(std::move(row));
    // Anything but 0 would make sqlite3_exec stop and report SQLITE_ABORT.
    return 0;
}

// Text without leading digits, such as the empty text of a NULL column, reads as 0.
uint32_t ToU32(const std::string& text)
{
    return static_cast<uint32_t>(strtoul(text.c_str(), nullptr, 10));
}

// Copies at once, as SQLite's pointer lasts only until the next step or finalize; a NULL column
// gives an empty text.
std::string ColumnText(sqlite3_stmt* statement, int column)
{
    const unsigned char* text = sqlite3_column_text(statement, column);
    return text ? reinterpret_cast<const char*>(text) : "";
}

} // namespace

void OrvikSqliteCloser::operator()(sqlite3* db) const
{
    // With a statement still unfinalized, close_v2 puts the real close off until that statement is
    // gone instead of failing.
    sqlite3_close_v2(db);
}
void OrvikStatementFinalizer::operator()(sqlite3_stmt* statement) const
{
    sqlite3_finalize(statement);
}

OrvikStore& OrvikStore::getInstance()
{
    std::lock_guard<std::mutex> lock(g_storeLock);
    if (!g_store) {
        g_store.reset(new OrvikStore());
        g_store->initDB();
    }
    return *g_store;
}

// The store is moved out under the lock but waited for outside it: a queued task that needs
// g_storeLock could otherwise never finish.
void OrvikStore::destroyInstance()
{
    std::unique_ptr<OrvikStore> store;
    {
        std::lock_guard<std::mutex> lock(g_storeLock);
        store = std::move(g_store);
    }
    if (store)
        store->waitUntilIdle();
}

OrvikStore::OrvikStore()
{
    std::string documents = LinuxPaths::Join(LinuxPaths::UserDir(), "Documents");
    // SQLite creates a missing file but not a missing folder.
    PrivateFile::MakeFolder(documents);
    m_path = LinuxPaths::Join(documents, kFileName);
}

OrvikStore::~OrvikStore()
{
    // Queued tasks hold a plain this, so they must end before the members go.
    m_queue.WaitUntilAllOperationsAreFinished();
    closeDB();
}

void OrvikStore::setSettings(const OrvikStoreSettings& settings)
{
    std::lock_guard<std::recursive_mutex> lock(m_dbLock);
    m_settings = settings;
}

OrvikStoreSettings OrvikStore::settings() const
{
    std::lock_guard<std::recursive_mutex> lock(m_dbLock);
    return m_settings;
}

// Must come before the first loadUser() on an empty table, which writes these values into the new
// user row.
void OrvikStore::setEnv(OrvikStoreEnv env)
{
    std::lock_guard<std::recursive_mutex> lock(m_dbLock);
    m_env = std::move(env);
}

void OrvikStore::setSender(OrvikSendFunction sender)
{
    std::lock_guard<std::recursive_mutex> lock(m_dbLock);
    m_sender = std::move(sender);
}

// Covers the tasks on the queue; an answer the sender still owes is not one of them.
void OrvikStore::waitUntilIdle()
{
    m_queue.WaitUntilAllOperationsAreFinished();
}

// Does nothing when already open. m_db is set only after a successful open, so the other methods
// take a null m_db to mean there is no database.
bool OrvikStore::getDB()
{
    std::lock_guard<std::recursive_mutex> lock(m_dbLock);
    if (m_db)
        return true;
    // The events and the user row name the device: the file is the user's
    // alone before SQLite first writes to it.
    sqlite3* raw = nullptr;
    int rc = PrivateFile::PrepareDatabase(m_path)
                 ? sqlite3_open_v2(m_path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
                 : SQLITE_CANTOPEN;
    // Owned before rc is checked, because SQLite usually returns a handle even for a failed open
    // and it must be closed too.
    OrvikDatabase db(raw);
    if (rc != SQLITE_OK) {
        OrvikLog::Write("open sqlite db failed.");
        return false;
    }
    // Events mostly come one at a time, each its own commit. In the
    // write-ahead log a commit costs one flush to the disk where the
    // rollback journal costs three; full sync keeps the rule that a committed
    // row survives a power cut. A file that is no database refuses the
    // switch, and the first statement finds it corrupt and makes it anew.
    sqlite3_exec(db.get(), "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    m_db = std::move(db);
    OrvikLog::Write("open sqlite db ok.");
    return true;
}

void OrvikStore::closeDB()
{
    std::lock_guard<std::recursive_mutex> lock(m_dbLock);
    // The cached statements belong to this connection, so they go first; the next use prepares
    // them on the new one.
    m_insertEvent.reset();
    m_replaceConfig.reset();
    m_db.reset();
}

// Does not wait for queued tasks. Those that run later find no connection and do nothing until the
// database is opened again.
void OrvikStore::close()
{
    closeDB();
}

void OrvikStore::deleteDB()
{
    std::lock_guard<std::recursive_mutex> lock(m_dbLock);
    closeDB();
    // The side files go with the main one, or a new database under the same name could meet the
    // old one's log. Only a failure on the main file, the empty suffix, is logged.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        std::string file = m_path + suffix;
        if (unlink(file.c_str()) != 0 && errno != ENOENT && *suffix == '\0')
            OrvikLog::Write("Delete database failed reason:%s", strerror(errno));
    }
}

// Opens the file and creates what is missing, so it serves a new file, an existing one and the
// rebuild in vupdate() alike.
void OrvikStore::initDB()
{
    std::lock_guard<std::recursive_mutex> lock(m_dbLock);
    getDB();
    if (!m_db) {
        OrvikLog::Write("NULL database to init table.");
        return;
    }
    // The schema version lives in the database itself, so it cannot disagree
    // with the file it describes.
    Rows version;
    sqlite3_exec(m_db.get(), "PRAGMA user_version", QueryCallback, &version, nullptr);
    // SQLite reports 0 for a file whose version was never set; any other number is left as it is.
    if (version.size() == 1 && version[0][0] == "0")
        runLocked("PRAGMA user_version = " + std::to_string(kSchemaVersion));
    // Run through runLocked(), as updateDatabase() answers corruption by calling initDB() again. A
    // corrupt file only logs errors here, and the update queued below then has it rebuilt.
    runLocked("create table if not exists events(event_id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, content TEXT, "
              "status INTEGER, send_count INTEGER, ts INTEGER)");
    runLocked(
        "create table if not exists user(uid TEXT, user_type INTEGER, app_ver TEXT, ts INTEGER, PRIMARY KEY(uid))");
    runLocked("create table if not exists config(type INTEGER, content TEXT, md5sum TEXT, version INTEGER, PRIMARY "
              "KEY(type))");
    m_queue.AddOperation([this] {
        // Rows a previous run left in sending wait again, without a counted attempt.
        updateDatabase("update events set status=%d  where status = %d", int(kOrvikEventWaiting),
                       int(kOrvikEventSending));
        // Rows from an earlier run must be counted, or sendCachedEvents() would see 0 and leave
        // them until a new event came.
        recount();
    });
}

// Returns SQLite's result code, or -1, which is none of them, without a connection. It only
// reports corruption; vupdate() acts on it.
int OrvikStore::runLocked(const std::string& sql)
{
    std::lock_guard<std::recursive_mutex> lock(m_dbLock);
    if (!m_db)
        return -1;
    char* message = nullptr;
    int rc = sqlite3_exec(m_db.get(), sql.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK)
        OrvikLog::Write("Failed to execute sql:%s for reason:%s", sql.c_str(), message ? message : sqlite3_errstr(rc));
    sqlite3_free(message);
    return rc;
}

// Runs one formatted statement and replaces a corrupt database with an empty one. The text is cut
// at kMaxStatementLength, so the callers here format only numbers; texts of any length go through
// bound parameters.
int OrvikStore::vupdate(const char* format, va_list args)
{
    char text[kMaxStatementLength + 1];
    vsnprintf(text, sizeof text, format, args);
    std::lock_guard<std::recursive_mutex> lock(m_dbLock);
    if (!m_db)
        return -1;
    int rc = runLocked(text);
    if (rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB) {
        deleteDB();
        // A file that would not go away would be found corrupt again by the
        // set-up's own task, and so on without end.
        if (access(m_path.c_str(), F_OK) != 0)
            initDB();
        // Reported even after a successful rebuild: the statement did not run on the new file, and
        // runRowTask() must stop.
        return SQLITE_CORRUPT;
    }
    return rc;
}

int OrvikStore::updateDatabase(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int rc = vupdate(format, args);
    va_end(args);
    return rc;
}

// Counts waiting rows only, not those in sending; without a connection or on a failed query the
// answer is 0.
uint32_t OrvikStore::getStoredEventsNum()
{
    std::lock_guard<std::recursive_mutex> lock(m_dbLock);
    if (!m_db)
        return 0;
    Rows rows;
    std::string sql = "select count(*) from events where status=" + std::to_string(kOrvikEventWaiting);
    int rc = sqlite3_exec(m_db.get(), sql.c_str(), QueryCallback, &rows, nullptr);
    uint32_t count = 0;
    if (rc == SQLITE_OK && rows.size() == 1 && rows[0].size() == 1)
        count = ToU32(rows[0][0]);
    if (m_settings.debugEnable)
        OrvikLog::Write("%u unsent events.", count);
    return count;
}

void OrvikStore::recount()
{
    m_numStoredEvents = getStoredEventsNum();
}

// Removes every waiting row that shares the lowest time: with times 100, 100 and 105 both rows of
// 100 go. The count is therefore read again rather than lowered by one.
bool OrvikStore::evictOldestWaiting()
{
    OrvikLog::Write("Too many events stored in db, erase oldest event");
    // Only waiting rows: a batch in sending belongs to the dispatcher until
    // it answers.
    int rc = updateDatabase("delete from events where status = %d and ts in (select min(ts) from events where status "
                            "= %d)",
                            int(kOrvikEventWaiting), int(kOrvikEventWaiting));
    recount();
    return rc == SQLITE_OK;
}

// Only the event that finds m_pending empty queues a task. Three events stored before that task
// runs make one task and one transaction, not three.
void OrvikStore::storeEvent(std::shared_ptr<const OrvikStorableEvent> event, std::function<void()> completion)
{
    bool schedule;
    {
        std::lock_guard<std::mutex> lock(m_pendingLock);
        schedule = m_pending.empty();
        m_pending.push_back({std::move(event), std::move(completion)});
    }
    // A task already queued will take this event too. Events stored later
    // than a queued send may so reach the table before that send runs, never
    // after it.
    if (schedule)
        m_queue.AddOperation([this] { drainPendingEvents(); });
}

// Stores all events gathered so far, then runs their completions. Swapping the list out leaves
// m_pending empty, so the next storeEvent() queues a task of its own.
void OrvikStore::drainPendingEvents()
{
    std::vector<PendingEvent> pending;
    {
        std::lock_guard<std::mutex> lock(m_pendingLock);
        pending.swap(m_pending);
    }
    // The texts are made before the connection is locked: making one may
    // read the user row, whose reader takes its own lock before this one.
    // They read values (user row, configuration versions) as they are when
    // the event is stored.
    std::vector<std::string> texts;
    texts.reserve(pending.size());
    for (const auto& item : pending)
        texts.push_back(item.event ? item.event->toJsonString() : std::string());
    const uint32_t maxStored = settings().maxStoreEventCount;
    {
        std::lock_guard<std::recursive_mutex> lock(m_dbLock);
        // A lone event commits by itself; two or more share one commit. SQLite does not nest
        // BEGIN, so a transaction already open is left alone.
        const bool transaction = pending.size() > 1 && m_db && sqlite3_get_autocommit(m_db.get()) != 0;
        if (transaction)
            runLocked("BEGIN TRANSACTION");
        for (size_t i = 0; i < pending.size(); ++i) {
            // A null event stores nothing, yet its completion still runs below.
            if (!pending[i].event)
                continue;
            // Room is made before the insert: at a limit of 1024 with 1024 waiting, the oldest go
            // and the new event fits. Rows in sending do not count toward the limit.
            if (m_numStoredEvents.load() >= maxStored)
                evictOldestWaiting();
            insertEvent(texts[i], pending[i].event->ts());
        }
        // Autocommit is on again if BEGIN failed, or if an eviction met a corrupt file and
        // initDB() opened a new one; either way there is nothing to commit.
        if (transaction && m_db && sqlite3_get_autocommit(m_db.get()) == 0 && runLocked("COMMIT") != SQLITE_OK) {
            runLocked("ROLLBACK");
            // insertEvent() has already counted the rows that the rollback took away.
            recount();
        }
    }
    // Run outside m_dbLock, so a completion does not hold up other users of the store. It means
    // the event was dealt with, not that its row was written.
    for (const auto& item : pending) {
        if (item.completion)
            item.completion();
    }
}

// Inserts one waiting row through a statement kept between calls, which saves parsing the SQL for
// each event.
void OrvikStore::insertEvent(const std::string& json, uint32_t ts)
{
    std::lock_guard<std::recursive_mutex> lock(m_dbLock);
    if (!m_db)
        return;
    if (!m_insertEvent) {
        sqlite3_stmt* raw = nullptr;
        sqlite3_prepare_v2(m_db.get(),
                           "insert into events(content, status, send_count,ts) values(@CONTENT, @STATUS, "
                           "@SENDCOUNT, @TS)",
                           -1, &raw, nullptr);
        m_insertEvent.reset(raw);
    }
    if (!m_insertEvent) {
        OrvikLog::Write("Failed to prepare insert events");
        return;
    }
    sqlite3_stmt* statement = m_insertEvent.get();
    // SQLITE_TRANSIENT makes SQLite take its own copy, so the kept statement never points into the
    // caller's text.
    sqlite3_bind_text(statement, 1, json.data(), int(json.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(statement, 2, int(kOrvikEventWaiting));
    sqlite3_bind_int(statement, 3, 0);
    sqlite3_bind_int64(statement, 4, ts);
    if (sqlite3_step(statement) == SQLITE_DONE) {
        // The statement must be reset before it can be bound again; clearing the bindings frees
        // the copied text.
        sqlite3_clear_bindings(statement);
        sqlite3_reset(statement);
        ++m_numStoredEvents;
    } else {
        // Dropped rather than reset, so the next event starts with a newly prepared statement.
        m_insertEvent.reset();
        OrvikLog::Write("Failed to exec satement to insert events.");
    }
}

// Appends the oldest waiting events, at most maxLoadEventCount, and leaves their rows unchanged;
// takeBatch() does the marking.
void OrvikStore::loadCachedEvents(std::vector<OrvikStoreEvent>& events)
{
    std::lock_guard<std::recursive_mutex> lock(m_dbLock);
    if (!m_db)
        return;
    char sql[kMaxStatementLength + 1];
    snprintf(sql, sizeof sql,
             "select event_id, content, status, send_count,ts from events where status = %d order by ts limit %u",
             int(kOrvikEventWaiting), m_settings.maxLoadEventCount);
    Rows rows;
    if (sqlite3_exec(m_db.get(), sql, QueryCallback, &rows, nullptr) != SQLITE_OK)
        return;
    for (const auto& row : rows) {
        if (row.size() != 5)
            continue;
        OrvikStoreEvent event;
        event.eventId = ToU32(row[0]);
        event.content = row[1];
        event.status = ToU32(row[2]);
        event.sendCount = ToU32(row[3]);
        event.ts = ToU32(row[4]);
        events.push_back(std::move(event));
    }
}

// Loads and marks under one hold of the recursive lock, so no other thread can change the rows in
// between. The recount in runRowTask() then takes the batch out of m_numStoredEvents.
std::vector<OrvikStoreEvent> OrvikStore::takeBatch()
{
    std::lock_guard<std::recursive_mutex> lock(m_dbLock);
    std::vector<OrvikStoreEvent> batch;
    loadCachedEvents(batch);
    if (batch.empty())
        return batch;
    // Marked in this task, not a later one: a sending run queued behind this
    // one must not read the same rows again.
    runRowTask(batch, [this](const OrvikStoreEvent& event) {
        return updateDatabase("update events set status = %d where event_id = %u", int(kOrvikEventSending),
                              event.eventId);
    });
    // The copies were read before the update, so they are brought in line with their rows.
    for (auto& event : batch)
        event.status = kOrvikEventSending;
    return batch;
}

// Queues one sending run. The count decides what follows a success: below 0 goes on until nothing
// waits, 0 stops after this batch, and above 0 is explained in onSent().
void OrvikStore::sendCachedEvents(int32_t count)
{
    m_queue.AddOperation([this, count] {
        OrvikSendFunction sender;
        {
            std::lock_guard<std::recursive_mutex> lock(m_dbLock);
            // The zero count is also what ends a run with a negative count.
            if (!m_settings.statEnable || m_numStoredEvents.load() == 0 || !m_sender)
                return;
            // Copied so that it can be called without m_dbLock: a slow sender then blocks no
            // reader, and setSender() may replace it meanwhile.
            sender = m_sender;
        }
        std::vector<OrvikStoreEvent> batch = takeBatch();
        if (batch.empty())
            return;
        std::vector<std::string> contents;
        contents.reserve(batch.size());
        for (const auto& event : batch)
            contents.push_back(event.content);
        // The batch travels with the callback, since its ids and send counts are needed to settle
        // the rows. Until the answer comes they stay in sending, where no other run picks them up.
        sender(std::move(contents), [this, count, batch](bool ok) { onSent(count, batch, ok); });
    });
}

// Settles a batch by queueing tasks. A failure queues no further run, so the rows wait for the
// next sendCachedEvents() from elsewhere.
void OrvikStore::onSent(int32_t count, const std::vector<OrvikStoreEvent>& batch, bool ok)
{
    if (!ok) {
        updateSendFailedEvents(batch);
        return;
    }
    deleteEvents(batch);
    if (count < 0)
        sendCachedEvents(-1);
    else if (count > 0) {
        // With a count of 100 and batches of 30, the runs that follow ask for 70, 40 and 10.
        const int32_t sent = int32_t(batch.size());
        if (sent < count)
            sendCachedEvents(count - sent);
        // The count is read after the deletion above has run, on the queue.
        m_queue.AddOperation([this, count] {
            if (m_numStoredEvents.load() >= uint32_t(count))
                sendCachedEvents(count);
        });
    }
}

// Applies one statement to each row in a single transaction, then recounts. The lock is held
// throughout, so no other thread's write slips into the transaction.
void OrvikStore::runRowTask(const std::vector<OrvikStoreEvent>& events,
                            const std::function<int(const OrvikStoreEvent&)>& each)
{
    std::lock_guard<std::recursive_mutex> lock(m_dbLock);
    const bool transaction = events.size() > 1;
    if (transaction)
        updateDatabase("BEGIN TRANSACTION");
    for (const auto& event : events) {
        // After a failure the connection may be gone or belong to a new, empty file, so the
        // remaining rows are left alone.
        if (each(event) != SQLITE_OK)
            break;
    }
    // Commits the rows done before a failure as well. After a rebuild the new connection has no
    // open transaction, and this is skipped.
    if (transaction && m_db && sqlite3_get_autocommit(m_db.get()) == 0)
        updateDatabase("END TRANSACTION");
    recount();
}

void OrvikStore::updateEvents(std::vector<OrvikStoreEvent> events, uint32_t status)
{
    m_queue.AddOperation([this, events = std::move(events), status] {
        runRowTask(events, [this, status](const OrvikStoreEvent& event) {
            return updateDatabase("update events set status = %u where event_id = %u", status, event.eventId);
        });
    });
}

void OrvikStore::deleteEvents(std::vector<OrvikStoreEvent> events)
{
    m_queue.AddOperation([this, events = std::move(events)] {
        runRowTask(events, [this](const OrvikStoreEvent& event) {
            return updateDatabase("delete from events where event_id = %u", event.eventId);
        });
    });
}

// Counts the failed attempt and either lets the event wait again or gives it up.
void OrvikStore::updateSendFailedEvents(std::vector<OrvikStoreEvent> events)
{
    m_queue.AddOperation([this, events = std::move(events)] {
        // Read when the task runs, so a limit changed since the failure already applies.
        const uint32_t maxRetry = settings().maxSendRetryCount;
        runRowTask(events, [this, maxRetry](const OrvikStoreEvent& event) {
            const uint32_t failed = event.sendCount + 1;
            // With a limit of 3, an event with send count 0 or 1 waits again with 1 or 2, and one
            // with 2 is deleted. A limit of 0 or 1 deletes at the first failure.
            if (failed < maxRetry)
                return updateDatabase("update events set status=%d,send_count=%u where event_id = %u",
                                      int(kOrvikEventWaiting), failed, event.eventId);
            return updateDatabase("delete from events where event_id = %u", event.eventId);
        });
    });
}

// Updates an existing row only: an unknown uid changes nothing and is no error to SQLite. The row
// itself is made by loadUser().
void OrvikStore::storeUser(const User& user)
{
    m_queue.AddOperation([this, user] {
        std::lock_guard<std::recursive_mutex> lock(m_dbLock);
        if (!m_db)
            return;
        sqlite3_stmt* raw = nullptr;
        sqlite3_prepare_v2(m_db.get(), "update user set user_type=?1, app_ver=?2, ts=?3 where uid=?4", -1, &raw,
                           nullptr);
        OrvikStatement statement(raw);
        if (!statement)
            return;
        sqlite3_bind_int(raw, 1, user.userType);
        sqlite3_bind_text(raw, 2, user.appVer.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(raw, 3, user.tagTime);
        sqlite3_bind_text(raw, 4, user.uid.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(raw) != SQLITE_DONE)
            OrvikLog::Write("Failed to execute sql:update user for reason:%s", sqlite3_errmsg(m_db.get()));
    });
}

// Returns the single user row, creating it when the table is empty. It runs on the caller's
// thread, so a storeUser() still in the queue is not seen.
std::optional<User> OrvikStore::loadUser()
{
    std::lock_guard<std::recursive_mutex> lock(m_dbLock);
    if (!m_db)
        return std::nullopt;
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v2(m_db.get(), "select uid,user_type,app_ver,ts from user", -1, &raw, nullptr);
    OrvikStatement select(raw);
    if (!select)
        return std::nullopt;
    std::vector<User> users;
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        User user;
        user.uid = ColumnText(raw, 0);
        user.userType = sqlite3_column_int(raw, 1);
        user.appVer = ColumnText(raw, 2);
        user.tagTime = uint32_t(sqlite3_column_int64(raw, 3));
        users.push_back(std::move(user));
    }
    // A read that broke off must not pass for an empty table, or a second user could be inserted.
    if (rc != SQLITE_DONE)
        return std::nullopt;
    if (users.size() == 1)
        return users[0];
    // With several rows there is no telling which one is meant, so none is returned.
    if (!users.empty())
        return std::nullopt;

    // The first user is built from the environment, with the system clock when no clock was given.
    // It is returned even if the insert below fails, and the next call then tries again.
    User user;
    user.uid = m_env.deviceId;
    user.userType = 0;
    user.appVer = m_env.appVersion;
    user.tagTime = m_env.now ? m_env.now() : uint32_t(time(nullptr));
    raw = nullptr;
    sqlite3_prepare_v2(m_db.get(), "insert into user values(?1, 0, ?2, ?3)", -1, &raw, nullptr);
    OrvikStatement insert(raw);
    if (insert) {
        sqlite3_bind_text(raw, 1, user.uid.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(raw, 2, user.appVer.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(raw, 3, user.tagTime);
        if (sqlite3_step(raw) != SQLITE_DONE)
            OrvikLog::Write("Failed to execute sql:insert user for reason:%s", sqlite3_errmsg(m_db.get()));
    }
    return user;
}

// The type is the table's primary key, so replace keeps one row per type and the latest
// configuration wins.
void OrvikStore::storeConfig(const OrvikDataConfig& config)
{
    m_queue.AddOperation([this, config] {
        std::lock_guard<std::recursive_mutex> lock(m_dbLock);
        if (!m_db)
            return;
        // Kept between calls and dropped after a failed step, in the same way as the insert in
        // insertEvent().
        if (!m_replaceConfig) {
            sqlite3_stmt* raw = nullptr;
            sqlite3_prepare_v2(
                m_db.get(), "replace into config(type, content, md5sum, version) values(@TYPE, @CONTENT, @MD5, @VER)",
                -1, &raw, nullptr);
            m_replaceConfig.reset(raw);
            if (!m_replaceConfig) {
                OrvikLog::Write("Failed to prepare replace configs");
                return;
            }
        }
        sqlite3_stmt* statement = m_replaceConfig.get();
        sqlite3_bind_int64(statement, 1, config.type);
        sqlite3_bind_text(statement, 2, config.content.data(), int(config.content.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 3, config.md5.data(), int(config.md5.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(statement, 4, config.version);
        if (sqlite3_step(statement) == SQLITE_DONE) {
            sqlite3_clear_bindings(statement);
            sqlite3_reset(statement);
        } else {
            m_replaceConfig.reset();
            OrvikLog::Write("Failed to exec satement to insert configs.");
        }
    });
}

// Reads on the caller's thread, so a storeConfig() still in the queue is not included. Without a
// connection or on a failed query, block is not called at all.
void OrvikStore::loadConfig(const std::function<void(const OrvikDataConfig&)>& block)
{
    std::vector<OrvikDataConfig> configs;
    {
        std::lock_guard<std::recursive_mutex> lock(m_dbLock);
        if (!m_db)
            return;
        Rows rows;
        if (sqlite3_exec(m_db.get(), "select type, content, md5sum, version from config;", QueryCallback, &rows,
                         nullptr) != SQLITE_OK)
            return;
        for (const auto& row : rows) {
            if (row.size() != 4)
                continue;
            OrvikDataConfig config;
            config.type = ToU32(row[0]);
            config.content = row[1];
            config.md5 = row[2];
            config.version = ToU32(row[3]);
            configs.push_back(std::move(config));
        }
    }
    // Called after the lock is released, so block may take locks of its own without holding
    // m_dbLock at the same time.
    for (const auto& config : configs)
        block(config);
}
