#pragma once

#include "OrvikDataConfig.h"
#include "OrvikStoreEvent.h"
#include "SdkOperationQueue.h"
#include "User.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

struct OrvikSqliteCloser
{
    void operator()(sqlite3* db) const;
};
struct OrvikStatementFinalizer
{
    void operator()(sqlite3_stmt* statement) const;
};
using OrvikDatabase = std::unique_ptr<sqlite3, OrvikSqliteCloser>;
using OrvikStatement = std::unique_ptr<sqlite3_stmt, OrvikStatementFinalizer>;

// Limits and switches the store takes from the statistics settings.
struct OrvikStoreSettings
{
    uint32_t maxLoadEventCount = 30;    // events per report request
    uint32_t maxSendRetryCount = 3;     // failed sends after which an event is deleted
    uint32_t maxStoreEventCount = 1024; // most waiting events kept
    bool statEnable = true;
    bool debugEnable = false;
};

// What a new user row is made of: the device id and application version of
// the environment, and the clock (seconds since 1970).
struct OrvikStoreEnv
{
    std::string deviceId;
    std::string appVersion;
    std::function<uint32_t()> now;
};

// Hands a batch of event JSON texts to the dispatcher; the dispatcher calls
// the completion once, with true when the report was taken.
using OrvikSendFunction = std::function<void(std::vector<std::string> contents, std::function<void(bool)> done)>;

// The statistics store: "Documents/varnholt_analysis.db" under the user
// folder with the events, user and config tables. Writes and sending runs are
// tasks on the serial "StatStore" queue; reads marked "caller's thread" run
// at once. One connection is shared by all threads under m_dbLock.
//
// A sending run reads a batch of waiting rows and marks it sending in the
// same task, so a later run never reads the batch again; eviction removes
// waiting rows only, so a batch in flight is never deleted under the
// dispatcher, and the waiting count is recounted after it.
class OrvikStore
{
public:
    static constexpr const char* kFileName = "varnholt_analysis.db";
    static constexpr int kSchemaVersion = 1;
    static constexpr size_t kMaxStatementLength = 1022;

    static OrvikStore& getInstance();
    // Waits for the queued tasks, closes and forgets the store (tests build
    // and tear down the SDK several times in one process).
    static void destroyInstance();

    ~OrvikStore();
    OrvikStore(const OrvikStore&) = delete;
    OrvikStore& operator=(const OrvikStore&) = delete;

    void setSettings(const OrvikStoreSettings& settings);
    OrvikStoreSettings settings() const;
    void setEnv(OrvikStoreEnv env);
    void setSender(OrvikSendFunction sender);

    // Store tasks.
    void storeEvent(std::shared_ptr<const OrvikStorableEvent> event, std::function<void()> completion);
    void sendCachedEvents(int32_t count);
    void updateEvents(std::vector<OrvikStoreEvent> events, uint32_t status);
    void deleteEvents(std::vector<OrvikStoreEvent> events);
    void updateSendFailedEvents(std::vector<OrvikStoreEvent> events);
    void storeUser(const User& user);
    void storeConfig(const OrvikDataConfig& config);

    // Caller's thread.
    uint32_t storedEventCount() const { return m_numStoredEvents.load(); }
    uint32_t getStoredEventsNum();
    void loadCachedEvents(std::vector<OrvikStoreEvent>& events);
    // Reads the user row at once (never waits on the store's queue, where it
    // is first needed) and makes it when there is none.
    std::optional<User> loadUser();
    void loadConfig(const std::function<void(const OrvikDataConfig&)>& block);
    void close();
    // Runs one statement; -1 without a database, else the SQLite result. A
    // corrupt database is deleted and made anew, and 11 returned.
    int updateDatabase(const char* format, ...) __attribute__((format(printf, 2, 3)));

    bool getDB();
    void closeDB();
    void deleteDB();
    void initDB();

    std::string dbFilePath() const { return m_path; }
    // Waits until the store's queue is empty (tests, shutdown).
    void waitUntilIdle();

private:
    OrvikStore();

    int runLocked(const std::string& sql);
    int vupdate(const char* format, va_list args);
    void recount();
    bool evictOldestWaiting();
    void runRowTask(const std::vector<OrvikStoreEvent>& events, const std::function<int(const OrvikStoreEvent&)>& each);
    std::vector<OrvikStoreEvent> takeBatch();
    void drainPendingEvents();
    void insertEvent(const std::string& json, uint32_t ts);
    void onSent(int32_t count, const std::vector<OrvikStoreEvent>& batch, bool ok);

    std::string m_path;
    mutable std::recursive_mutex m_dbLock;
    OrvikDatabase m_db;
    OrvikStatement m_insertEvent;
    OrvikStatement m_replaceConfig;
    OrvikStoreSettings m_settings;
    OrvikStoreEnv m_env;
    OrvikSendFunction m_sender;
    std::atomic<uint32_t> m_numStoredEvents{0};
    // Events waiting for their storing task. One task takes all that wait
    // and inserts them in one transaction; completions run after its commit.
    struct PendingEvent
    {
        std::shared_ptr<const OrvikStorableEvent> event;
        std::function<void()> completion;
    };
    std::mutex m_pendingLock;
    std::vector<PendingEvent> m_pending;
    // Last member: its destructor waits for the running task, which uses the
    // members above.
    SdkOperationQueue m_queue{1};
};
