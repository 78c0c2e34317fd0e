/*
 * Stores records as enciphered rows of one SQLite table and reads them back as typed objects.
 * Writing goes from encodeData through the row cipher to a bound insert or replace; reading goes
 * the other way, with the row's type choosing the factory that builds the object. Record
 * operations need an open database, which getDefaultHandler opens on first use. m_lock guards the
 * connection, the paths and the list of bad rows, and is recursive because methods call one
 * another while holding it. The helpers at the end assemble statement text that selectList,
 * selectCount and runDelete execute.
 */
#include "AnaSqlitePersistHandler.h"

#include "AnaAlgorithmIds.h"
#include "AnaEncryptUtil.h"
#include "AnaErrorPopulator.h"
#include "AnaLog.h"
#include "AnaModel.h"
#include "AnalyticsPersistObjectRegister.h"
#include "BriskDecodeException.h"
#include "LinuxPaths.h"
#include "PrivateFile.h"

#include <algorithm>
#include <chrono>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

// id is the integer primary key, so SQLite assigns it when an insert leaves it out, as kInsert
// does.
constexpr const char* kCreateTable =
    "create table if not exists ana_persist (id integer primary key, type integer, priority integer,encLength "
    "integer,time integer, count integer, md5 integer, encodeData blob)";
constexpr const char* kInsert =
    "insert into ana_persist (type,priority,time,encodeData,encLength,count,md5) values (?,?,?,?,?,?,?)";
// Replace removes a row with the same id before inserting, so it also adds a row when the id is
// not in the table yet.
constexpr const char* kReplace =
    "replace into ana_persist (id,type,priority,time,encodeData,encLength,count,md5) values (?,?,?,?,?,?,?,?)";
// The reader takes columns by position: id 0, type 1, priority 2, time 3, encodeData 4, encLength
// 5, count 6, md5 7. getPersistObjectFromResultSet relies on this order, so the three select texts
// must list the columns alike.
constexpr const char* kSelectPrefix =
    "select id,type,priority,time,encodeData,encLength,count,md5 from ana_persist where ";
constexpr const char* kSelectWithCount =
    "select id,type,priority,time,encodeData,encLength,count,md5 from ana_persist limit ?";
constexpr const char* kSelectWithCountOfType =
    "select id,type,priority,time,encodeData,encLength,count,md5 from ana_persist where type = ? limit ?";
constexpr const char* kDeletePrefix = "delete from ana_persist where 1=1 and ";
constexpr const char* kNotOpen = "database is nil";
constexpr const char* kCountMustBePositive = "count must > 0";
constexpr const char* kNoTypes = "must set one typs";

// The columns a condition query may name; anything else would be SQL text
// from the caller.
constexpr const char* kColumns[] = {"id", "type", "priority", "encLength", "time", "count", "md5", "encodeData"};

// The SDK keeps the savepoint name to itself so that a batch nests inside a
// caller's transaction as well as standing alone.
constexpr const char* kBatchBegin = "SAVEPOINT ana_batch";
constexpr const char* kBatchCommit = "RELEASE ana_batch";
constexpr const char* kBatchRollback = "ROLLBACK TO ana_batch";

std::mutex& InstanceLock()
{
    static std::mutex lock;
    return lock;
}

std::unique_ptr<AnaSqlitePersistHandler>& Instance()
{
    static std::unique_ptr<AnaSqlitePersistHandler> instance;
    return instance;
}

bool Fail(AnaError* error, int code, const std::string& description)
{
    AnaErrorPopulator::populateError(error, code, description);
    return false;
}

// Rows use AnaEncryptUtil's default key and not the keys of a LocalStrategy, so a changed strategy
// leaves stored rows readable.
std::string RowKey()
{
    return AnaEncryptUtil::defaultResponseKey();
}

AnaEncrypt* RowCipher()
{
    return AnaEncryptUtil::getEncrypt(kAnaEncryptDes);
}

bool IsColumn(const std::string& name)
{
    return std::find(std::begin(kColumns), std::end(kColumns), name) != std::end(kColumns);
}

int64_t NowMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace

// Owns one prepared statement and finalizes it on destruction. Methods declare it after their lock
// guard, or run under a caller's guard, so it is finalized while m_lock is still held.
struct AnaSqlitePersistHandler::Statement
{
    struct Finalizer
    {
        void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
    };

    std::unique_ptr<sqlite3_stmt, Finalizer> handle;

    bool prepare(sqlite3* db, const std::string& sql)
    {
        sqlite3_stmt* raw = nullptr;
        int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr);
        handle.reset(raw);
        // SQLite reports success with a null statement for text that holds only spaces or
        // comments, so the pointer is checked too.
        return rc == SQLITE_OK && raw;
    }

    sqlite3_stmt* get() const { return handle.get(); }

    // Binds values from parameter `first` on; false when one does not bind.
    bool bind(const std::vector<AnaPersistScalar>& values, int first = 1)
    {
        int index = first;
        for (const AnaPersistScalar& value : values) {
            int rc;
            if (const int64_t* number = std::get_if<int64_t>(&value))
                rc = sqlite3_bind_int64(get(), index, *number);
            else {
                const std::string& text = std::get<std::string>(value);
                // SQLITE_TRANSIENT makes SQLite copy the text, so the values need not outlive this
                // call.
                rc = sqlite3_bind_text(get(), index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            }
            if (rc != SQLITE_OK)
                return false;
            ++index;
        }
        return true;
    }
};

// The v2 close accepts statements that are not finalized yet: the connection is then freed when
// the last of them goes.
void AnaSqlitePersistHandler::Closer::operator()(sqlite3* db) const
{
    sqlite3_close_v2(db);
}

// The handler is returned even if opening fails: its record operations then report the store as
// not open, and the next call here tries again. Holding m_lock from the check to the end of initDB
// keeps two threads from both opening it, where the second would get an error.
AnaSqlitePersistHandler& AnaSqlitePersistHandler::getDefaultHandler(AnaError* error)
{
    AnaSqlitePersistHandler& handler = getDefaultHandlerWithOutInitDB();
    std::lock_guard<std::recursive_mutex> guard(handler.m_lock);
    if (!handler.isInited()) {
        AnaError openError;
        if (handler.initDB(&openError)) {
            handler.checkDBEnv();
        } else {
            AnaLog::Write("record store not opened (%d): %s", openError.code, openError.description.c_str());
            if (error)
                *error = openError;
        }
    }
    return handler;
}

AnaSqlitePersistHandler& AnaSqlitePersistHandler::getDefaultHandlerWithOutInitDB()
{
    std::lock_guard<std::mutex> guard(InstanceLock());
    if (!Instance())
        Instance().reset(new AnaSqlitePersistHandler());
    return *Instance();
}

// References returned earlier are dangling after this, so no other thread may still be using the
// handler.
void AnaSqlitePersistHandler::destroyDefaultHandler()
{
    std::lock_guard<std::mutex> guard(InstanceLock());
    Instance().reset();
}

AnaPersistObjectPtr AnaSqlitePersistHandler::getPersistObjectByType(int type)
{
    AnaPersistObjectFactory factory = AnalyticsPersistObjectRegister::sharedInstance().getPersistObjectType(type);
    if (!factory)
        return nullptr;
    AnaPersistObjectPtr object = factory();
    if (object)
        object->type = type;
    return object;
}

AnaSqlitePersistHandler::AnaSqlitePersistHandler()
{
    m_directory = LinuxPaths::Join(LinuxPaths::UserDir(), "Documents");
    PrivateFile::MakeFolder(m_directory);
    m_filePath = LinuxPaths::Join(m_directory, kFileName);
}

AnaSqlitePersistHandler::~AnaSqlitePersistHandler() = default;

std::string AnaSqlitePersistHandler::dbFilePath() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_filePath;
}

bool AnaSqlitePersistHandler::isInited() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_inited;
}

bool AnaSqlitePersistHandler::requireOpen(AnaError* error) const
{
    if (m_inited && m_db)
        return true;
    return Fail(error, kAnaStoreErrorNotOpen, kNotOpen);
}

// Opens the connection and makes sure that the table exists. m_inited is set last, so a failure on
// the way leaves the store closed. Calling this on a store already open is an error, not a silent
// success.
bool AnaSqlitePersistHandler::initDB(AnaError* error)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_inited)
        return Fail(error, kAnaStoreErrorArgument, "sqlite db already initialed");
    if (!m_db) {
        if (m_filePath.empty())
            return Fail(error, kAnaStoreErrorArgument, "fialed to init database,db path nil");
        // The rows carry the device's ids and the player's events: the file
        // is the user's alone before SQLite first writes to it.
        LinuxPaths::MakeDirs(m_directory);
        if (!PrivateFile::PrepareDatabase(m_filePath))
            return Fail(error, kAnaStoreErrorNotOpen, "fialed to open database");
        sqlite3* raw = nullptr;
        int rc = sqlite3_open_v2(m_filePath.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        // SQLite can hand back a handle even when opening fails, and that handle must be closed.
        // Taking ownership before the check sees to it.
        m_db.reset(raw);
        if (rc != SQLITE_OK) {
            m_db.reset();
            return Fail(error, kAnaStoreErrorNotOpen, "fialed to open database");
        }
        // A failing pragma is reported but does not stop the opening.
        executeUpdateSQL("PRAGMA encoding = \"UTF-8\"", error);
        executeUpdateSQL("PRAGMA auto_vacuum=1", error);
    }
    // A file that is not a database (or is damaged at its start) opens, but
    // no table can be read or made in it: the store stays closed and the file
    // is left as it is.
    if (!buildDBTables(error)) {
        m_db.reset();
        return false;
    }
    m_inited = true;
    return true;
}

bool AnaSqlitePersistHandler::closeDB(AnaError*)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_db.reset();
    m_inited = false;
    return true;
}

// Changes the path only: a connection already open goes on using the old file until it is closed.
// An empty, missing or unchanged directory is refused.
bool AnaSqlitePersistHandler::setDBPathStr(const std::string& directory)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    struct stat info;
    if (directory.empty() || stat(directory.c_str(), &info) != 0 || directory == m_directory)
        return false;
    m_directory = directory;
    m_filePath = LinuxPaths::Join(m_directory, kFileName);
    return true;
}

bool AnaSqlitePersistHandler::resetDBWithNewPath(const std::string& directory, AnaError* error)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // A refused path returns before closeDB, so the current database stays open, and `error` is
    // not filled in.
    if (!setDBPathStr(directory))
        return false;
    closeDB(error);
    return initDB(error);
}

bool AnaSqlitePersistHandler::executeUpdateSQL(const std::string& sql, AnaError* error)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_db)
        return Fail(error, kAnaStoreErrorNotOpen, kNotOpen);
    if (sqlite3_exec(m_db.get(), sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    const char* message = sqlite3_errmsg(m_db.get());
    return Fail(error, kAnaStoreErrorStatement,
                "Failed to execute SQL '" + sql + "' with message '" + (message ? message : "unkown db error") + "'.");
}

// table_info gives one row per column and none for an unknown table, so the first step answers the
// question. A file that SQLite cannot read gives false as well; buildDBTables then tries to create
// the table, and that failure is the one initDB returns.
bool AnaSqlitePersistHandler::tableExists(const std::string& table)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_db)
        return false;
    Statement statement;
    if (!statement.prepare(m_db.get(), "pragma table_info(" + table + ");"))
        return false;
    return sqlite3_step(statement.get()) == SQLITE_ROW;
}

bool AnaSqlitePersistHandler::buildDBTables(AnaError* error)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (tableExists(kTableName))
        return true;
    return executeUpdateSQL(kCreateTable, error);
}

bool AnaSqlitePersistHandler::dropDBTables(AnaError* error)
{
    return executeUpdateSQL(std::string("drop table if exists ") + kTableName, error);
}

bool AnaSqlitePersistHandler::rebuildDBTables(AnaError* error)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return dropDBTables(error) && executeUpdateSQL(kCreateTable, error);
}

// Ties the table's content to the model's version: a stored hash of 0, or one that differs from
// the current, drops every row, the strategy included. Stored 7 and current 8 rebuild the table;
// stored 8 and current 8 leave it alone. The new hash is saved only after a successful rebuild, so
// a failed one is tried again the next time getDefaultHandler opens the store.
void AnaSqlitePersistHandler::checkDBEnv()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    AnaModel& model = AnaModel::getDefualtAnaModel();
    int32_t stored = model.getVersionHash();
    int32_t current = model.versionuuid();
    if (stored != 0 && stored == current)
        return;
    if (rebuildDBTables(nullptr))
        model.saveVersionHash(current);
}

// --- writing ---

std::optional<std::vector<char>> AnaSqlitePersistHandler::encipher(const AnalyticsPersistObject& object,
                                                                   const char* cipherMessage, AnaError* error)
{
    // Finding the cipher, encoding and enciphering can each fail; the result is then empty and the
    // caller writes no row. cipherMessage lets the error name the operation that was tried.
    AnaEncrypt* cipher = RowCipher();
    if (!cipher) {
        Fail(error, kAnaStoreErrorArgument, cipherMessage);
        return std::nullopt;
    }
    std::optional<std::vector<char>> data = object.encodeData();
    if (!data) {
        Fail(error, kAnaStoreErrorArgument, "analytics persist object insert got nil nsdata ");
        return std::nullopt;
    }
    std::optional<std::vector<char>> blob = cipher->encrypt(*data, RowKey());
    if (!blob)
        Fail(error, kAnaStoreErrorStatement, "analytics persist object encrypt nsdata failed");
    return blob;
}

// Fills the parameters in the order in which the statement lists its columns. Replace begins with
// the id, which moves the others by one: type is parameter 1 for kInsert and 2 for kReplace.
// `replace` must therefore match the text the statement was prepared from.
bool AnaSqlitePersistHandler::bindAndStep(Statement& statement, AnalyticsPersistObject* object,
                                          const std::vector<char>& blob, bool replace, const char* stepMessage,
                                          AnaError* error)
{
    sqlite3_stmt* s = statement.get();
    int index = 1;
    if (replace)
        sqlite3_bind_int64(s, index++, object->id);
    sqlite3_bind_int(s, index++, object->type);
    sqlite3_bind_int(s, index++, object->priority);
    sqlite3_bind_int64(s, index++, object->time);
    sqlite3_bind_blob(s, index++, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(s, index++, object->encLength);
    sqlite3_bind_int(s, index++, object->count);
    sqlite3_bind_int64(s, index++, object->md5);
    // The result is kept before the reset. Resetting and clearing let saveObjects run the same
    // statement for the next record, with no values left over from this one.
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    if (rc != SQLITE_DONE)
        return Fail(error, kAnaStoreErrorStatement, stepMessage);
    return true;
}

// Writes one record as an insert or a replace. The caller's object gets encLength set to the
// enciphered size, even if the write then fails. An insert ignores object->id and does not report
// the id that SQLite assigned.
bool AnaSqlitePersistHandler::writeObject(AnalyticsPersistObject* object, bool replace, AnaError* error)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!requireOpen(error))
        return false;
    if (!object)
        return Fail(error, kAnaStoreErrorArgument, "analytics persist object insert got nil nsdata ");
    std::optional<std::vector<char>> blob = encipher(
        *object, replace ? "updateObject get encypt util failed" : "insert persist object get encypt util failed",
        error);
    if (!blob)
        return false;
    object->encLength = static_cast<int32_t>(blob->size());
    Statement statement;
    if (!statement.prepare(m_db.get(), replace ? kReplace : kInsert))
        return Fail(error, kAnaStoreErrorStatement,
                    replace ? "analytics persist object update sql pragram error"
                            : "analytics persist object insert sql pragram error");
    return bindAndStep(statement, object, *blob, replace,
                       replace ? "analytics persist object update  sql meet sqlite error"
                               : "analytics persist object insert ip sql meet sqlite error",
                       error);
}

bool AnaSqlitePersistHandler::saveObject(AnalyticsPersistObject* object, AnaError* error)
{
    return writeObject(object, false, error);
}

bool AnaSqlitePersistHandler::updateObject(AnalyticsPersistObject* object, AnaError* error)
{
    return writeObject(object, true, error);
}

// Runs one prepared insert for each record and stops at the first that fails, returning false.
// With three records and a bad second one, the first is stored and the third is not tried. A
// closed store or an absent cipher is an error even for an empty list.
bool AnaSqlitePersistHandler::saveObjects(const AnaObjectList& objects, AnaError* error)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!requireOpen(error))
        return false;
    if (!RowCipher())
        return Fail(error, kAnaStoreErrorArgument, "insert persist objects get encypt util failed");
    if (objects.empty())
        return true;
    Statement statement;
    if (!statement.prepare(m_db.get(), kInsert))
        return Fail(error, kAnaStoreErrorStatement, "analytics persist object insert sql pragram error");
    // One transaction per batch: a commit per row would cost a disk sync
    // each. The rows before a failing record are still committed, as they
    // would be row by row.
    if (!executeUpdateSQL(kBatchBegin, error))
        return false;
    bool ok = true;
    for (const std::shared_ptr<AnaObject>& entry : objects) {
        // The cast gives null for an absent entry as well as for one of another class, so both
        // stop the batch.
        AnalyticsPersistObject* object = dynamic_cast<AnalyticsPersistObject*>(entry.get());
        if (!object) {
            ok = Fail(error, kAnaStoreErrorArgument, "analytics persist objects insert have object no matched ");
            break;
        }
        std::optional<std::vector<char>> blob =
            encipher(*object, "insert persist objects get encypt util failed", error);
        if (!blob) {
            ok = false;
            break;
        }
        object->encLength = static_cast<int32_t>(blob->size());
        if (!bindAndStep(statement, object, *blob, false, "analytics persist object insert ip sql meet sqlite error",
                         error)) {
            ok = false;
            break;
        }
    }
    statement.handle.reset();
    // A separate error keeps a record's failure in *error when the release succeeds; a failing
    // release replaces it.
    AnaError commitError;
    if (!executeUpdateSQL(kBatchCommit, &commitError)) {
        // ROLLBACK TO undoes the rows but leaves the savepoint open. The second release takes it
        // off; without it, later batches would nest inside a transaction that nobody commits.
        executeUpdateSQL(kBatchRollback, nullptr);
        executeUpdateSQL(kBatchCommit, nullptr);
        if (error)
            *error = commitError;
        return false;
    }
    return ok;
}

// --- reading ---

AnaPersistObjectPtr AnaSqlitePersistHandler::getPersistObjectFromResultSet(Statement& statement, AnaError* error)
{
    // Builds one object from the row the statement stands on, and null means that the row is
    // skipped. A row with an unregistered type or no data stays in the table, while one that fails
    // to decipher or decode is noted in m_badRows.
    AnaEncrypt* cipher = RowCipher();
    if (!cipher) {
        Fail(error, kAnaStoreErrorArgument, "getPersistObjectFromResultSet failed for :error get AnaEncryptUtil");
        return nullptr;
    }
    sqlite3_stmt* s = statement.get();
    int type = sqlite3_column_int(s, 1);
    AnaPersistObjectPtr object = getPersistObjectByType(type);
    if (!object) {
        Fail(error, kAnaStoreErrorArgument, "getPersistObjectFromResultSet failed for : error type");
        return nullptr;
    }
    object->id = static_cast<int32_t>(sqlite3_column_int64(s, 0));
    object->type = type;
    object->priority = sqlite3_column_int(s, 2);
    object->time = sqlite3_column_int64(s, 3);
    object->encLength = sqlite3_column_int(s, 5);
    object->count = sqlite3_column_int(s, 6);
    object->md5 = sqlite3_column_int64(s, 7);
    if (sqlite3_column_type(s, 4) == SQLITE_NULL) {
        Fail(error, kAnaStoreErrorArgument, "getPersistObjectFromResultSet failed for : nil data");
        return nullptr;
    }
    // SQLite's pointer is valid only until the next step, so the bytes are copied. For a blob of
    // length zero the pointer is null, and the copy is then empty.
    const char* bytes = static_cast<const char*>(sqlite3_column_blob(s, 4));
    int length = sqlite3_column_bytes(s, 4);
    std::vector<char> blob(bytes, bytes + (bytes ? length : 0));
    // A row that cannot be deciphered or decoded will never be readable; it
    // is deleted once the reading statement is done (deleteBadRows).
    std::optional<std::vector<char>> data = cipher->decrypt(blob, RowKey());
    if (!data) {
        Fail(error, kAnaStoreErrorDecode, "getPersistObjectFromResultSet failed for : decrypt data");
        m_badRows.push_back(sqlite3_column_int64(s, 0));
        return nullptr;
    }
    // A decoder may report bad data by throwing a BriskException. It is handled like a false
    // result, so one damaged row does not end the whole read.
    try {
        if (!object->setEncodeData(*data)) {
            Fail(error, kAnaStoreErrorDecode,
                 "getPersistObjectFromResultSet failed for : in setEncodeData because setEncodeData got No result");
            m_badRows.push_back(sqlite3_column_int64(s, 0));
            return nullptr;
        }
    } catch (const analyticsplover::BriskException& e) {
        Fail(error, kAnaStoreErrorDecode,
             std::string("getPersistObjectFromResultSet failed for : in setEncodeData because ") + e.what());
        m_badRows.push_back(sqlite3_column_int64(s, 0));
        return nullptr;
    }
    return object;
}

// Must run after the reading statement is finalized. The list is swapped out first, so m_badRows
// is empty again whatever the deletes return; a row that could not be deleted is noted again when
// it is next read.
void AnaSqlitePersistHandler::deleteBadRows()
{
    std::vector<int64_t> rows;
    rows.swap(m_badRows);
    for (int64_t row : rows)
        deleteObjectById(row, nullptr);
}

// Collects the rows that turn into objects and leaves out the others: 10 rows with 2 unreadable
// ones give a list of 8, and *error may be set although the read succeeded. Callers should
// therefore test the optional, not the error. If SQLite itself fails midway, the objects read so
// far are dropped and nullopt is returned.
std::optional<AnaObjectList> AnaSqlitePersistHandler::readList(Statement& statement, AnaError* error)
{
    AnaObjectList objects;
    int rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        if (AnaPersistObjectPtr object = getPersistObjectFromResultSet(statement, error))
            objects.push_back(std::move(object));
    }
    statement.handle.reset();
    deleteBadRows();
    if (rc != SQLITE_DONE) {
        Fail(error, kAnaStoreErrorStatement,
             std::string("analytics persist object query meet sqlite error: ") + sqlite3_errstr(rc));
        return std::nullopt;
    }
    return objects;
}

// The caller must hold m_lock, as this does not take it. `binds` must match the question marks in
// number and order: a value too many fails to bind, and a parameter without a value is read as
// NULL.
std::optional<AnaObjectList> AnaSqlitePersistHandler::selectList(const std::string& sql,
                                                                 const std::vector<AnaPersistScalar>& binds,
                                                                 const char* cipherMessage, const char* prepareMessage,
                                                                 AnaError* error)
{
    if (!requireOpen(error))
        return std::nullopt;
    if (!RowCipher()) {
        Fail(error, kAnaStoreErrorArgument, cipherMessage);
        return std::nullopt;
    }
    Statement statement;
    if (!statement.prepare(m_db.get(), sql) || !statement.bind(binds)) {
        Fail(error, kAnaStoreErrorStatement, prepareMessage);
        return std::nullopt;
    }
    return readList(statement, error);
}

// -1 stands for failure, which callers can tell from the 0 of an empty table. Rows are counted
// without being deciphered, so unreadable ones are included.
int64_t AnaSqlitePersistHandler::selectCount(const std::string& sql, const std::vector<AnaPersistScalar>& binds,
                                             AnaError* error)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!requireOpen(error))
        return -1;
    Statement statement;
    if (!statement.prepare(m_db.get(), sql) || !statement.bind(binds)) {
        Fail(error, kAnaStoreErrorStatement, "analytics persist object count query sql pragram error");
        return -1;
    }
    int rc = sqlite3_step(statement.get());
    if (rc == SQLITE_ROW)
        return sqlite3_column_int64(statement.get(), 0);
    if (rc != SQLITE_DONE)
        Fail(error, kAnaStoreErrorStatement,
             std::string("analytics persist object count query meet sqlite error: ") + sqlite3_errstr(rc));
    return -1;
}

AnaPersistObjectPtr AnaSqlitePersistHandler::getObjectById(int64_t objectId, AnaError* error)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!requireOpen(error))
        return nullptr;
    if (!RowCipher()) {
        Fail(error, kAnaStoreErrorArgument, "get persist object get encypt util failed");
        return nullptr;
    }
    Statement statement;
    if (!statement.prepare(m_db.get(), std::string(kSelectPrefix) + " id = " + std::to_string(objectId) + " ")) {
        Fail(error, kAnaStoreErrorStatement, "analytics persist object query sql pragram error");
        return nullptr;
    }
    // A missing row gives null without an error; null with an error means that the query or the
    // row itself failed.
    AnaPersistObjectPtr object;
    int rc = sqlite3_step(statement.get());
    if (rc == SQLITE_ROW)
        object = getPersistObjectFromResultSet(statement, error);
    else if (rc != SQLITE_DONE)
        Fail(error, kAnaStoreErrorStatement,
             std::string("analytics persist object query meet sqlite error: ") + sqlite3_errstr(rc));
    statement.handle.reset();
    deleteBadRows();
    return object;
}

std::optional<AnaObjectList> AnaSqlitePersistHandler::getObjectsWithCount(int count, AnaError* error)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (count < 1) {
        Fail(error, kAnaStoreErrorArgument, kCountMustBePositive);
        return std::nullopt;
    }
    return selectList(kSelectWithCount, {int64_t(count)}, "get persist objects get encypt util failed",
                      "analytics persist object query sql pragram error", error);
}

std::optional<AnaObjectList> AnaSqlitePersistHandler::getObjectsWithCountOfType(int type, int count, AnaError* error)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (count < 1) {
        Fail(error, kAnaStoreErrorArgument, kCountMustBePositive);
        return std::nullopt;
    }
    return selectList(kSelectWithCountOfType, {int64_t(type), int64_t(count)},
                      "iget persist objects get encypt util failed", "analytics persist object query sql pragram error",
                      error);
}

std::optional<AnaObjectList> AnaSqlitePersistHandler::getObjectsWithCountOfTypes(const std::vector<int>& types,
                                                                                 int count, AnaError* error)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (count < 1) {
        Fail(error, kAnaStoreErrorArgument, kCountMustBePositive);
        return std::nullopt;
    }
    if (types.empty()) {
        Fail(error, kAnaStoreErrorNotOpen, kNoTypes);
        return std::nullopt;
    }
    return selectList(std::string(kSelectPrefix) + typeListSql(types) + " limit ?", {int64_t(count)},
                      "get persist objects get encypt util failed", "analytics persist object query sql pragram error",
                      error);
}

std::optional<AnaObjectList> AnaSqlitePersistHandler::getObjectsByCondition(const AnaPersistCondition& condition,
                                                                            AnaError* error)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    std::optional<AnaPersistQuery> query = createQuerySqlByCondition(condition, error);
    if (!query)
        return std::nullopt;
    return selectList(query->sql, query->binds, "getObjectsByCondition get encypt util failed",
                      "analytics persist object query sql pragram error", error);
}

int64_t AnaSqlitePersistHandler::getObjectCount(AnaError* error)
{
    return selectCount("select count(*) from ana_persist", {}, error);
}

int64_t AnaSqlitePersistHandler::getObjectCountOfType(int type, AnaError* error)
{
    return selectCount("select count(*) from ana_persist where type = ? ", {int64_t(type)}, error);
}

int64_t AnaSqlitePersistHandler::getObjectCountOfTypes(const std::vector<int>& types, AnaError* error)
{
    if (types.empty()) {
        Fail(error, kAnaStoreErrorNotOpen, kNoTypes);
        return -1;
    }
    return selectCount("select count(*) from ana_persist where " + typeListSql(types), {}, error);
}

// --- deleting ---

bool AnaSqlitePersistHandler::runDelete(const std::string& sql, const std::vector<AnaPersistScalar>& binds,
                                        const char* prepareMessage, const char* stepMessage, AnaError* error)
{
    // Deleting nothing still counts as success: the statement ends with SQLITE_DONE whether or not
    // a row matched.
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!requireOpen(error))
        return false;
    Statement statement;
    if (!statement.prepare(m_db.get(), sql) || !statement.bind(binds))
        return Fail(error, kAnaStoreErrorStatement, prepareMessage);
    if (sqlite3_step(statement.get()) != SQLITE_DONE)
        return Fail(error, kAnaStoreErrorStatement, stepMessage);
    return true;
}

bool AnaSqlitePersistHandler::deleteObjectById(int64_t objectId, AnaError* error)
{
    return runDelete("delete from ana_persist where id = ? ", {objectId},
                     "analytics persist object delete sql pragram error",
                     "analytics persist object delete meet sqilte error", error);
}

bool AnaSqlitePersistHandler::deleteObjectsByIds(const std::vector<int64_t>& ids, AnaError* error)
{
    // An empty list is an error here, unlike in saveObjects: there would be no condition to put
    // after the delete prefix.
    if (ids.empty())
        return Fail(error, kAnaStoreErrorArgument, "analytics persist objects delete,ids or count is nil");
    return runDelete(deleteSqlForIds(ids), {}, "analytics persist objects delete sql pragram error",
                     "analytics persist objects delete meet sqilte error", error);
}

bool AnaSqlitePersistHandler::deleteObjects(const AnaObjectList& objects, AnaError* error)
{
    if (objects.empty())
        return Fail(error, kAnaStoreErrorArgument, "analytics persist objects delete,src array is nnil");
    // All entries are checked before anything is deleted, so one absent or foreign entry leaves
    // the table untouched. Rows are matched by id alone; the other fields do not matter.
    std::vector<int64_t> ids;
    for (const std::shared_ptr<AnaObject>& entry : objects) {
        const AnalyticsPersistObject* object = dynamic_cast<const AnalyticsPersistObject*>(entry.get());
        if (!object)
            return Fail(error, kAnaStoreErrorArgument,
                        "deleteObjectsByIds:arr have object that not instance of AnalyticsPersistObject");
        ids.push_back(object->id);
    }
    return runDelete(deleteSqlForIds(ids), {}, "analytics persist objects delete sql pragram error",
                     "analytics persist objects delete meet sqilte error", error);
}

bool AnaSqlitePersistHandler::deleteObjectsByType(int type, AnaError* error)
{
    return runDelete(std::string(kDeletePrefix) + " " + " type = " + std::to_string(type) + " ", {},
                     "deleteObjectsByType: delete sql pragram error", "deleteObjectsByType: delete meet sqilte error",
                     error);
}

// Applies to rows of every type, the strategy included, and compares `time` as milliseconds since
// the epoch. The comparison is strict, so a row exactly kExpireMilliseconds old is kept.
bool AnaSqlitePersistHandler::cleanExpireDatas(AnaError* error)
{
    return runDelete("delete from ana_persist where time < ?", {NowMilliseconds() - kExpireMilliseconds},
                     "analytics persist object clean expire date sql pragram error",
                     "analytics persist object clean expire date meet sqilte error", error);
}

// --- the strategy row ---

AnaPersistObjectPtr AnaSqlitePersistHandler::getLocalStrategy(AnaError* error)
{
    // A single readable row is the strategy. With more than one there is no telling which is in
    // force, so the rows read are deleted and null is returned, as for an empty table. Unreadable
    // rows do not count, because readList has already left them out.
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    std::optional<AnaObjectList> rows =
        getObjectsWithCountOfType(kAnaPersistTypeLocalStrategy, kStrategyReadLimit, error);
    if (!rows || rows->empty())
        return nullptr;
    if (rows->size() == 1)
        return std::dynamic_pointer_cast<AnalyticsPersistObject>(rows->front());
    deleteObjects(*rows, error);
    return nullptr;
}

// Writes the strategy and reads it back, so success means that the stored row could be deciphered
// and decoded. strategy->id decides which row is replaced: it must be the stored row's id to
// overwrite that row, since another id adds a second one. It is refreshed only on success.
bool AnaSqlitePersistHandler::updateLocalStrategy(AnalyticsPersistObject* strategy, AnaError* error)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!updateObject(strategy, error))
        return false;
    AnaPersistObjectPtr stored = getLocalStrategy(error);
    if (!stored)
        return false;
    strategy->id = stored->id;
    return true;
}

// --- statement text ---

std::string AnaSqlitePersistHandler::deleteSqlForIds(const std::vector<int64_t>& ids)
{
    // Ids 7, 8 and 9 give "( id = 7 or id = 8 or id = 9 )" after the prefix. A single id is
    // handled apart because the loop would open the bracket for it and never close it. The list
    // must not be empty, as the text would then end in "and".
    std::string sql = std::string(kDeletePrefix) + " ";
    if (ids.size() == 1)
        return sql + " id = " + std::to_string(ids[0]) + " ";
    for (size_t i = 0; i < ids.size(); ++i) {
        std::string id = std::to_string(ids[i]);
        if (i == 0)
            sql += " ( id = " + id + " or ";
        else if (i + 1 < ids.size())
            sql += " id =  " + id + " or ";
        else
            sql += " id = " + id + " )";
    }
    return sql;
}

// Types 3 and 5 give "type = 3 or type = 5". The chain has no brackets, so it can only be the
// whole condition of a statement; joined to another by "and" it would match too much. An empty
// list gives empty text, which both callers rule out first.
std::string AnaSqlitePersistHandler::typeListSql(const std::vector<int>& types)
{
    std::string sql;
    for (size_t i = 0; i < types.size(); ++i)
        sql += (i == 0 ? " type = " : " or type = ") + std::to_string(types[i]) + " ";
    return sql;
}

// Starts from "1=1" so that every clause, the first included, can be added with "and". The
// conditions type 5, time 10 to 20 and limit 3 become "1=1 and type = ? and ( time >= ? and time
// <= ? ) limit ?", bound to 5, 10, 20 and 3.
std::optional<AnaPersistQuery> AnaSqlitePersistHandler::createQuerySqlByCondition(const AnaPersistCondition& condition,
                                                                                  AnaError* error)
{
    AnaPersistQuery query;
    query.sql = std::string(kSelectPrefix) + " 1=1 ";
    int64_t limit = 0;
    for (const auto& [key, value] : condition) {
        // The limit is only noted here, since its text and its value have to come last wherever
        // the key stands. A value that is not a number is ignored, and one below 1 sets no cap.
        if (key == "limit") {
            if (const int64_t* number = std::get_if<int64_t>(&value))
                limit = *number;
            continue;
        }
        // A column name cannot be a bound parameter and goes into the text, so only the names in
        // kColumns pass.
        if (!IsColumn(key)) {
            Fail(error, kAnaStoreErrorArgument, "createQuerySqlByCondition:dic key must name a column");
            return std::nullopt;
        }
        std::optional<std::string> clause = createPropSQL(value, key, query.binds, error);
        if (!clause) {
            Fail(error, kAnaStoreErrorArgument, "createQuerySqlByCondition:createPropSQL return nil sql");
            return std::nullopt;
        }
        query.sql += " and " + *clause + " ";
    }
    if (limit > 0) {
        query.sql += " limit ?";
        query.binds.push_back(limit);
    }
    return query;
}

// Each branch adds its values to `binds` in the order of the question marks it writes; a mismatch
// would shift every later parameter.
std::optional<std::string> AnaSqlitePersistHandler::createPropSQL(const AnaPersistConditionValue& value,
                                                                  const std::string& prop,
                                                                  std::vector<AnaPersistScalar>& binds, AnaError* error)
{
    if (const int64_t* number = std::get_if<int64_t>(&value)) {
        binds.push_back(*number);
        return " " + prop + " = ? ";
    }
    if (const std::string* text = std::get_if<std::string>(&value)) {
        binds.push_back(*text);
        return " " + prop + " = ? ";
    }
    if (const auto* list = std::get_if<std::vector<AnaPersistScalar>>(&value))
        return createSqlByArray(*list, prop, "or", binds, error);
    return createSqlByAnaRangey(std::get<ANAPersistPropRange>(value), prop, binds, error);
}

std::optional<std::string> AnaSqlitePersistHandler::createSqlByArray(const std::vector<AnaPersistScalar>& values,
                                                                     const std::string& prop, const std::string& op,
                                                                     std::vector<AnaPersistScalar>& binds,
                                                                     AnaError* error)
{
    if (values.empty()) {
        Fail(error, kAnaStoreErrorArgument, "createSqlByArray meet nil arr");
        return std::nullopt;
    }
    if (op != "and" && op != "or") {
        Fail(error, kAnaStoreErrorArgument, "createSqlByArray meet error arr,arr object op error,must be and or or");
        return std::nullopt;
    }
    // Values 1 and 2 for type give "( type = ? or type = ? )". The brackets are needed because
    // "and" binds tighter than "or": without them the query's other conditions would apply to only
    // one of the values.
    std::string sql = " ( " + prop + " = ? ";
    for (size_t i = 1; i < values.size(); ++i)
        sql += " " + op + " " + prop + " = ? ";
    sql += " )";
    binds.insert(binds.end(), values.begin(), values.end());
    return sql;
}

std::optional<std::string> AnaSqlitePersistHandler::createSqlByAnaRangey(const ANAPersistPropRange& range,
                                                                         const std::string& prop,
                                                                         std::vector<AnaPersistScalar>& binds,
                                                                         AnaError* error)
{
    if (!range.mix && !range.max) {
        Fail(error, kAnaStoreErrorArgument, "createSqlByAnaRangey meet error range is ni");
        return std::nullopt;
    }
    std::string sql = "(";
    if (range.mix) {
        sql += " " + prop + " >= ? ";
        binds.push_back(*range.mix);
    }
    if (range.max) {
        // Text longer than the opening bracket shows that the lower bound was written, so "and" is
        // needed. Bounds 10 and 20 on time give "( time >= ? and time <= ? )", and an upper bound
        // alone gives "( time <= ? )". A lower bound above the upper one is not rejected; it
        // matches no row.
        std::string connector = sql.size() >= 2 ? "and" : "";
        sql += " " + connector + " " + prop + " <= ? ";
        binds.push_back(*range.max);
    }
    sql += " )";
    return sql;
}
