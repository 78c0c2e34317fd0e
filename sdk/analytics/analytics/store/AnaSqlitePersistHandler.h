#pragma once

#include "AnalyticsDataPersiter.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

struct sqlite3;

// Error codes of the record store (domain "AnalyticsErrorDomain").
constexpr int kAnaStoreErrorDecode = 2;    // a stored row could not be decoded (the row is deleted)
constexpr int kAnaStoreErrorNotOpen = 3;   // no open database, or no row type given
constexpr int kAnaStoreErrorStatement = 4; // a statement or the cipher failed
constexpr int kAnaStoreErrorArgument = 5;  // bad argument, no cipher, unknown type, opened twice

// The analytics record store: one SQLite table "ana_persist" in
// "Documents/.analytics.db" under the user folder. Each row keeps a few plain
// columns for selection and the record's bytes DES-enciphered under the row
// key (the default response key). Every operation holds the store's recursive
// lock while it uses the connection, so the store may be used from any
// thread and operations may nest.
class AnaSqlitePersistHandler : public AnalyticsDataPersiter
{
public:
    static constexpr const char* kFileName = ".analytics.db";
    static constexpr const char* kTableName = "ana_persist";
    // Rows older than this are expired by cleanExpireDatas (milliseconds).
    static constexpr int64_t kExpireMilliseconds = 604800LL * 1000;
    // getLocalStrategy reads at most this many strategy rows.
    static constexpr int kStrategyReadLimit = 10;

    // The process-wide store; opens its database and checks the version hash
    // when it is not open. An opening failure goes to the error (and the log);
    // the store then answers every record operation with code 3.
    static AnaSqlitePersistHandler& getDefaultHandler(AnaError* error = nullptr);
    static AnaSqlitePersistHandler& getDefaultHandlerWithOutInitDB();
    // Closes and forgets the process-wide store (tests; a process that ends
    // needs no call).
    static void destroyDefaultHandler();

    // A new record of the class registered for the type, its type set; none
    // for an unknown type.
    static AnaPersistObjectPtr getPersistObjectByType(int type);

    ~AnaSqlitePersistHandler() override;
    AnaSqlitePersistHandler(const AnaSqlitePersistHandler&) = delete;
    AnaSqlitePersistHandler& operator=(const AnaSqlitePersistHandler&) = delete;

    bool initDB(AnaError* error);
    bool closeDB(AnaError* error);
    bool isInited() const;
    // Moves the database to another existing folder; true when the path
    // changed. resetDBWithNewPath also reopens the database there.
    bool setDBPathStr(const std::string& directory);
    bool resetDBWithNewPath(const std::string& directory, AnaError* error);
    bool rebuildDBTables(AnaError* error);
    bool buildDBTables(AnaError* error);
    bool dropDBTables(AnaError* error);
    bool executeUpdateSQL(const std::string& sql, AnaError* error);
    bool tableExists(const std::string& table);
    // Empties the table when the version hash stored on the device is 0 or
    // differs from the model's, then stores the model's.
    void checkDBEnv();
    std::string dbFilePath() const;

    // The strategy row (type 100): exactly one row, or none. Two or more are
    // all deleted.
    AnaPersistObjectPtr getLocalStrategy(AnaError* error);
    bool updateLocalStrategy(AnalyticsPersistObject* strategy, AnaError* error);

    bool saveObject(AnalyticsPersistObject* object, AnaError* error) override;
    bool updateObject(AnalyticsPersistObject* object, AnaError* error) override;
    AnaPersistObjectPtr getObjectById(int64_t objectId, AnaError* error) override;
    // One transaction for the list: a failing record stops the run and the
    // rows before it are committed.
    bool saveObjects(const AnaObjectList& objects, AnaError* error) override;
    bool deleteObjectById(int64_t objectId, AnaError* error) override;
    bool deleteObjectsByIds(const std::vector<int64_t>& ids, AnaError* error) override;
    bool deleteObjects(const AnaObjectList& objects, AnaError* error) override;
    bool deleteObjectsByType(int type, AnaError* error) override;
    int64_t getObjectCount(AnaError* error) override;
    std::optional<AnaObjectList> getObjectsWithCount(int count, AnaError* error) override;
    int64_t getObjectCountOfType(int type, AnaError* error) override;
    std::optional<AnaObjectList> getObjectsWithCountOfType(int type, int count, AnaError* error) override;
    int64_t getObjectCountOfTypes(const std::vector<int>& types, AnaError* error) override;
    std::optional<AnaObjectList> getObjectsWithCountOfTypes(const std::vector<int>& types, int count,
                                                            AnaError* error) override;
    std::optional<AnaObjectList> getObjectsByCondition(const AnaPersistCondition& condition, AnaError* error) override;
    bool cleanExpireDatas(AnaError* error) override;

    // Statement builders, public for their tests. Ids and types are integers
    // of our own and are written into the text; condition values are bound.
    static std::string deleteSqlForIds(const std::vector<int64_t>& ids);
    static std::string typeListSql(const std::vector<int>& types);
    static std::optional<AnaPersistQuery> createQuerySqlByCondition(const AnaPersistCondition& condition,
                                                                    AnaError* error);
    static std::optional<std::string> createPropSQL(const AnaPersistConditionValue& value, const std::string& prop,
                                                    std::vector<AnaPersistScalar>& binds, AnaError* error);
    static std::optional<std::string> createSqlByArray(const std::vector<AnaPersistScalar>& values,
                                                       const std::string& prop, const std::string& op,
                                                       std::vector<AnaPersistScalar>& binds, AnaError* error);
    static std::optional<std::string> createSqlByAnaRangey(const ANAPersistPropRange& range, const std::string& prop,
                                                           std::vector<AnaPersistScalar>& binds, AnaError* error);

private:
    AnaSqlitePersistHandler();

    struct Statement;
    bool writeObject(AnalyticsPersistObject* object, bool replace, AnaError* error);
    bool bindAndStep(Statement& statement, AnalyticsPersistObject* object, const std::vector<char>& blob, bool replace,
                     const char* stepMessage, AnaError* error);
    std::optional<std::vector<char>> encipher(const AnalyticsPersistObject& object, const char* cipherMessage,
                                              AnaError* error);
    AnaPersistObjectPtr getPersistObjectFromResultSet(Statement& statement, AnaError* error);
    std::optional<AnaObjectList> readList(Statement& statement, AnaError* error);
    std::optional<AnaObjectList> selectList(const std::string& sql, const std::vector<AnaPersistScalar>& binds,
                                            const char* cipherMessage, const char* prepareMessage, AnaError* error);
    int64_t selectCount(const std::string& sql, const std::vector<AnaPersistScalar>& binds, AnaError* error);
    bool runDelete(const std::string& sql, const std::vector<AnaPersistScalar>& binds, const char* prepareMessage,
                   const char* stepMessage, AnaError* error);
    bool requireOpen(AnaError* error) const;
    void deleteBadRows();

    struct Closer
    {
        void operator()(sqlite3* db) const;
    };

    mutable std::recursive_mutex m_lock;
    std::unique_ptr<sqlite3, Closer> m_db;
    bool m_inited = false;
    std::string m_directory;
    std::string m_filePath;
    // Rows found undecodable by the statement being read.
    std::vector<int64_t> m_badRows;
};
