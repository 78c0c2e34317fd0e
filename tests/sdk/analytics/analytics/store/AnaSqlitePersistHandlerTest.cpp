/*
 * Runs the record store against a real SQLite file: saving, reading, counting and deleting
 * records, and what happens on bad arguments, undecodable rows, a closed or moved database, a
 * changed version hash, several threads and a killed writer. Tests go through the shared default
 * handler, which Store fetches anew at each call, so destroying the handler and calling Store
 * again stands for a restart of the program. Where the store's own view is not enough, a test
 * opens a second SQLite connection on the same file to plant or inspect raw rows.
 */
#include "AnaEncryptUtil.h"
#include "AnaModel.h"
#include "AnaSqlitePersistHandler.h"
#include "AnaTestRecord.h"
#include "AnaUserDefaults.h"
#include "LinuxPaths.h"
#include "TempDir.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

class AnaStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetAnaStore();
        AnaModel::destroyDefault();
    }

    // The handler and the type register are process-wide, so both are dropped here; otherwise an
    // open database, or a type that one test registers, would still be there in the next test.
    void TearDown() override
    {
        AnaSqlitePersistHandler::destroyDefaultHandler();
        AnalyticsPersistObjectRegister::sharedInstance().reset();
    }

    static AnaSqlitePersistHandler& Store()
    {
        // Expects rather than asserts, because a gtest ASSERT returns without a value and so
        // cannot be used in a function that returns a reference.
        AnaError error;
        AnaSqlitePersistHandler& store = AnaSqlitePersistHandler::getDefaultHandler(&error);
        EXPECT_TRUE(store.isInited()) << error.description;
        return store;
    }

    // An ASSERT that fails in here ends only this helper; the calling test carries on and is
    // reported as failed.
    static void Save(const std::vector<std::string>& texts, int type = kAnaPersistTypeEventRecord)
    {
        AnaObjectList records;
        for (const std::string& text : texts)
            records.push_back(AnaTestRecord::Make(text, type));
        AnaError error;
        ASSERT_TRUE(Store().saveObjects(records, &error)) << error.description;
    }

    // A failed read (no value) and an empty table both give an empty list, so tests that must tell
    // them apart check the optional or the error themselves.
    static std::vector<std::string> Texts(const std::optional<AnaObjectList>& records)
    {
        std::vector<std::string> texts;
        if (records)
            for (const auto& record : *records)
                texts.push_back(TextOf(record));
        return texts;
    }

    static std::vector<std::string> AllTexts() { return Texts(Store().getObjectsWithCount(1000, nullptr)); }
};

// Writes a row behind the store's back, as another build or a damaged disk
// would have left it.
void InsertRaw(const std::string& file, int type, const std::optional<std::vector<char>>& blob)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    // Priority 2 and time 0 are fixed; only the type and the blob vary. Columns not named here,
    // such as encLength, keep whatever the table gives them by default.
    ASSERT_EQ(sqlite3_prepare_v2(db, "insert into ana_persist (type,priority,time,encodeData) values (?,2,0,?)", -1,
                                 &statement, nullptr),
              SQLITE_OK);
    sqlite3_bind_int(statement, 1, type);
    // A parameter that is never bound is NULL in SQLite, which is how a row without a blob is
    // made.
    if (blob)
        sqlite3_bind_blob(statement, 2, blob->data(), static_cast<int>(blob->size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

// Takes the key as an argument so that a test can build both blobs the store can decipher and
// blobs it cannot.
std::vector<char> Enciphered(const std::string& text, const std::string& key)
{
    return AnaEncryptUtil::enCryptDES(std::vector<char>(text.begin(), text.end()), key).value();
}

} // namespace

TEST_F(AnaStoreTest, SavedRecordsReadBackWithTheirColumnsInIdOrder)
{
    auto first = AnaTestRecord::Make("first", kAnaPersistTypeEventRecord, 1, 1700000000123LL);
    first->count = 4;
    // Needs more than 32 bits and is negative, so a column written or read too narrow, or as
    // unsigned, would not give it back.
    first->md5 = -0x123456789ALL;
    AnaError error;
    ASSERT_TRUE(Store().saveObject(first.get(), &error)) << error.description;
    EXPECT_EQ(first->id, -1) << "an insert does not learn its id";
    // DES pads 5 bytes to one 8-byte block.
    EXPECT_EQ(first->encLength, 8);
    // Goes through the batch call, so the order checked below spans a single insert followed by a
    // batch.
    Save({"second", "third"});

    std::optional<AnaObjectList> rows = Store().getObjectsWithCount(10, &error);
    ASSERT_TRUE(rows);
    EXPECT_EQ(Texts(rows), (std::vector<std::string>{"first", "second", "third"}));
    auto back = std::dynamic_pointer_cast<AnaTestRecord>(rows->front());
    EXPECT_GT(back->id, 0);
    EXPECT_EQ(back->type, kAnaPersistTypeEventRecord);
    EXPECT_EQ(back->priority, 1);
    EXPECT_EQ(back->time, 1700000000123LL);
    EXPECT_EQ(back->count, 4);
    EXPECT_EQ(back->md5, -0x123456789ALL);
    EXPECT_EQ(back->encLength, 8);
    EXPECT_EQ(TextOf(Store().getObjectById(back->id, &error)), "first");

    EXPECT_EQ(Store().getObjectCount(&error), 3);
    // A limit below the number of rows keeps the lowest ids, that is, the oldest inserts.
    EXPECT_EQ(Texts(Store().getObjectsWithCount(2, &error)), (std::vector<std::string>{"first", "second"}));
}

TEST_F(AnaStoreTest, StoredBlobIsEncipheredUnderTheRowKey)
{
    Save({"plain text of an event"});
    sqlite3* db = nullptr;
    // Reads over a separate connection, since the store would hand back the text already
    // deciphered.
    ASSERT_EQ(sqlite3_open(Store().dbFilePath().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "select encodeData, encLength from ana_persist", -1, &statement, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    const char* bytes = static_cast<const char*>(sqlite3_column_blob(statement, 0));
    // The column pointer is valid only until the statement is stepped or finalized, so the bytes
    // are copied before that.
    std::vector<char> blob(bytes, bytes + sqlite3_column_bytes(statement, 0));
    EXPECT_EQ(sqlite3_column_int(statement, 1), static_cast<int>(blob.size()));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    // Comparing blobs works because the cipher gives the same bytes for the same text and key; a
    // random element in the encryption would break this check.
    EXPECT_EQ(blob, Enciphered("plain text of an event", AnaEncryptUtil::defaultResponseKey()));
}

TEST_F(AnaStoreTest, TypedReadsAndCountsSelectTheirTypes)
{
    // Reading a row back needs a record class registered for its type; without one the row is
    // skipped with an error, as the unknown type 77 shows further down.
    AnalyticsPersistObjectRegister::sharedInstance().registPersisteObjectType<AnaTestRecord>(kAnaPersistTypeExpUpload);
    Save({"e1", "e2"}, kAnaPersistTypeEventRecord);
    Save({"c1"}, kAnaPersistTypeExpUpload);
    Save({"e3"}, kAnaPersistTypeEventRecord);

    AnaError error;
    EXPECT_EQ(Store().getObjectCountOfType(kAnaPersistTypeEventRecord, &error), 3);
    // No local strategy row exists, so the sum over both types is the single c1.
    EXPECT_EQ(Store().getObjectCountOfTypes({kAnaPersistTypeExpUpload, kAnaPersistTypeLocalStrategy}, &error), 1);
    EXPECT_EQ(Texts(Store().getObjectsWithCountOfType(kAnaPersistTypeEventRecord, 2, &error)),
              (std::vector<std::string>{"e1", "e2"}));
    // The order of the types in the request does not matter. The rows lie in the table as e1, e2,
    // c1, e3, and the limit of 3 applies to the merged id order, which cuts off e3.
    EXPECT_EQ(
        Texts(Store().getObjectsWithCountOfTypes({kAnaPersistTypeExpUpload, kAnaPersistTypeEventRecord}, 3, &error)),
        (std::vector<std::string>{"e1", "e2", "c1"}));

    ASSERT_TRUE(Store().deleteObjectsByType(kAnaPersistTypeEventRecord, &error)) << error.description;
    EXPECT_EQ(AllTexts(), (std::vector<std::string>{"c1"}));
}

TEST_F(AnaStoreTest, DeletesRemoveExactlyTheirRows)
{
    Save({"a", "b", "c", "d", "e"});
    std::optional<AnaObjectList> rows = Store().getObjectsWithCount(10, nullptr);
    ASSERT_TRUE(rows && rows->size() == 5);
    // Ids come from the records read back, because saving leaves the id of the saved object at -1.
    auto idOf = [&](size_t i) { return int64_t(std::dynamic_pointer_cast<AnaTestRecord>((*rows)[i])->id); };

    AnaError error;
    ASSERT_TRUE(Store().deleteObjectById(idOf(0), &error));
    ASSERT_TRUE(Store().deleteObjectsByIds({idOf(2)}, &error));
    // Takes the records themselves and finds their rows by the ids they carry, so only records
    // that were read from the store will do here.
    ASSERT_TRUE(Store().deleteObjects({(*rows)[3], (*rows)[4]}, &error));
    EXPECT_EQ(AllTexts(), (std::vector<std::string>{"b"}));
}

TEST_F(AnaStoreTest, BadArgumentsFailWithTheirCodesAndChangeNothing)
{
    Save({"kept"});
    AnaSqlitePersistHandler& store = Store();
    std::optional<AnaObjectList> kept = store.getObjectsWithCount(1, nullptr);
    ASSERT_TRUE(kept && kept->size() == 1);
    struct Case
    {
        const char* what;
        // The failure value differs by method (no value, -1 or false), so each case turns its own
        // into true.
        std::function<bool(AnaError*)> call; // true when the failure value came back
        int code;
        // Compared as a whole string, so it has to match the store's wording letter for letter.
        const char* message;
    } cases[] = {
        {"count 0", [&](AnaError* e) { return !store.getObjectsWithCount(0, e); }, 5, "count must > 0"},
        {"typed count 0", [&](AnaError* e) { return !store.getObjectsWithCountOfType(2, 0, e); }, 5, "count must > 0"},
        {"no types to count", [&](AnaError* e) { return store.getObjectCountOfTypes({}, e) == -1; }, 3,
         "must set one typs"},
        {"no types to read", [&](AnaError* e) { return !store.getObjectsWithCountOfTypes({}, 5, e); }, 3,
         "must set one typs"},
        {"no ids", [&](AnaError* e) { return !store.deleteObjectsByIds({}, e); }, 5,
         "analytics persist objects delete,ids or count is nil"},
        {"no records", [&](AnaError* e) { return !store.deleteObjects({}, e); }, 5,
         "analytics persist objects delete,src array is nnil"},
        {"a non-record among records",
         [&](AnaError* e) {
             // A good record comes first on purpose: the row it names must survive, which shows
             // that the list is checked before anything is deleted.
             return !store.deleteObjects(
                 {store.getObjectsWithCount(1, nullptr)->front(), std::make_shared<AnaObject>()}, e);
         },
         5, "deleteObjectsByIds:arr have object that not instance of AnalyticsPersistObject"},
        {"opened twice", [&](AnaError* e) { return !store.initDB(e); }, 5, "sqlite db already initialed"},
    };
    for (const Case& c : cases) {
        // A new error for each case, so that a code left by the case before cannot make this one
        // pass.
        AnaError error;
        EXPECT_TRUE(c.call(&error)) << c.what;
        EXPECT_EQ(error.domain, "AnalyticsErrorDomain") << c.what;
        EXPECT_EQ(error.code, c.code) << c.what;
        EXPECT_EQ(error.description, c.message) << c.what;
    }
    EXPECT_EQ(AllTexts(), (std::vector<std::string>{"kept"}));
}

TEST_F(AnaStoreTest, ClosedStoreAnswersEveryOperationWithDatabaseIsNil)
{
    AnaSqlitePersistHandler& store = Store();
    // Closing leaves the handler object alive, so the reference stays valid; destroying the
    // handler would leave it dangling.
    ASSERT_TRUE(store.closeDB(nullptr));
    auto record = AnaTestRecord::Make("x");
    AnaError error;
    EXPECT_FALSE(store.saveObject(record.get(), &error));
    EXPECT_EQ(error.code, 3);
    EXPECT_EQ(error.description, "database is nil");
    // Cleared before each call, so that the code 3 checked next was set by that call and not by an
    // earlier one.
    error = {};
    EXPECT_FALSE(store.saveObjects({record}, &error));
    EXPECT_EQ(error.code, 3);
    error = {};
    EXPECT_EQ(store.getObjectCount(&error), -1);
    EXPECT_EQ(error.code, 3);
    error = {};
    EXPECT_FALSE(store.getObjectsWithCount(5, &error));
    EXPECT_EQ(error.code, 3);
    error = {};
    EXPECT_FALSE(store.deleteObjectById(1, &error));
    EXPECT_EQ(error.code, 3);
    // The next default handler opens it again.
    EXPECT_TRUE(AnaSqlitePersistHandler::getDefaultHandler().isInited());
}

TEST_F(AnaStoreTest, BatchStopsAtTheFirstBadRecordAndKeepsTheRowsBeforeIt)
{
    // The third element is a plain AnaObject, not a persist record. The batch is not rolled back
    // for it: "one" and "two" stay, and "never" is not reached.
    AnaObjectList batch = {AnaTestRecord::Make("one"), AnaTestRecord::Make("two"), std::make_shared<AnaObject>(),
                           AnaTestRecord::Make("never")};
    AnaError error;
    EXPECT_FALSE(Store().saveObjects(batch, &error));
    EXPECT_EQ(error.code, 5);
    EXPECT_EQ(error.description, "analytics persist objects insert have object no matched ");
    EXPECT_EQ(AllTexts(), (std::vector<std::string>{"one", "two"}));
    EXPECT_TRUE(Store().saveObjects({}, &error)) << "an empty batch succeeds";
}

TEST_F(AnaStoreTest, VersionHashDecidesWhetherTheTableSurvivesAnOpening)
{
    struct Case
    {
        const char* what;
        bool sameHash; // else: another version's hash
        // Takes precedence over sameHash: when the hash is removed there is nothing to compare
        // with.
        bool hashGone; // no hash on the device at all (first run)
        bool rowsStay;
    } cases[] = {
        {"same version", true, false, true},
        {"new ana_ver_hash", false, false, false},
        {"first run", false, true, false},
    };
    for (const Case& c : cases) {
        ResetAnaStore();
        Save({"old row"});
        // The hash is compared when a database is opened, so the handler has to go before the hash
        // is changed; AllTexts below then does the opening.
        AnaSqlitePersistHandler::destroyDefaultHandler();
        // Taken before the defaults are touched, since it is both the base for the foreign hash
        // and the value expected at the end.
        int32_t current = AnaModel::getDefualtAnaModel().versionuuid();
        if (c.hashGone)
            std::remove(LinuxPaths::Join(LinuxPaths::UserDir(), "Library/Preferences/analytics.defaults.json").c_str());
        else if (!c.sameHash)
            AnaModel::getDefualtAnaModel().saveVersionHash(current ^ 0x5a5a);
        EXPECT_EQ(AllTexts().size(), c.rowsStay ? 1u : 0u) << c.what;
        // Opening leaves the current hash on the device in each of the cases, so the next opening
        // by the same version keeps its rows.
        EXPECT_EQ(AnaModel::getDefualtAnaModel().getVersionHash(), current) << c.what;
    }
}

TEST_F(AnaStoreTest, UndecodableRowsAreDeletedOnReadAndTheRestReturn)
{
    struct Case
    {
        const char* what;
        int type;
        std::optional<std::vector<char>> blob;
        // Code 2 goes with rows whose bytes cannot be decoded, and these are deleted. Code 5 goes
        // with an unknown type or a missing blob, and these rows stay in the table although the
        // read leaves them out.
        int code;
        bool deleted;
    };
    const std::string key = AnaEncryptUtil::defaultResponseKey();
    const Case cases[] = {
        {"row under another key", kAnaPersistTypeEventRecord, Enciphered("other key", "Xy9#Other"), 2, true},
        {"bytes that are not a cipher text", kAnaPersistTypeEventRecord, std::vector<char>{'a', 'b', 'c'}, 2, true},
        {"record refuses its bytes", kAnaPersistTypeEventRecord, Enciphered(AnaTestRecord::kRefuse, key), 2, true},
        {"codec throws on its bytes", kAnaPersistTypeEventRecord, Enciphered(AnaTestRecord::kThrow, key), 2, true},
        {"unknown row type", 77, Enciphered("future", key), 5, false},
        {"no blob", kAnaPersistTypeEventRecord, std::nullopt, 5, false},
    };
    for (const Case& c : cases) {
        ResetAnaStore();
        // The planted row sits between two good ones, so "after" comes back only if the read goes
        // on past the bad row.
        Save({"before"});
        InsertRaw(Store().dbFilePath(), c.type, c.blob);
        Save({"after"});

        AnaError error;
        EXPECT_EQ(Texts(Store().getObjectsWithCount(10, &error)), (std::vector<std::string>{"before", "after"}))
            << c.what;
        // The read returns its records and also fills in the error, so a caller cannot take a set
        // error code to mean that there is no result.
        EXPECT_EQ(error.code, c.code) << c.what << ": " << error.description;
        // Three rows went in: two are left when the bad one was deleted by the read, three when it
        // was only skipped.
        EXPECT_EQ(Store().getObjectCount(nullptr), c.deleted ? 2 : 3) << c.what;
    }
}

TEST_F(AnaStoreTest, ReadByIdOfAnUndecodableRowFailsAndDeletesIt)
{
    // This is the first row of an empty table, so it gets id 1, the id read below.
    InsertRaw(Store().dbFilePath(), kAnaPersistTypeEventRecord, Enciphered("x", "Xy9#Other"));
    AnaError error;
    EXPECT_EQ(Store().getObjectById(1, &error), nullptr);
    EXPECT_EQ(error.code, 2);
    EXPECT_EQ(Store().getObjectCount(nullptr), 0);
}

// Updating writes the strategy under the id its object carries. The object keeps -1, so the second
// update hits the same row and the count stays at 1 instead of growing.
TEST_F(AnaStoreTest, StrategyRowIsKeptUnderItsIdAndDuplicatesAreDropped)
{
    auto strategy = AnaTestRecord::Make("strategy v1", kAnaPersistTypeLocalStrategy);
    AnaError error;
    ASSERT_TRUE(Store().updateLocalStrategy(strategy.get(), &error)) << error.description;
    EXPECT_EQ(strategy->id, -1) << "a fresh strategy keeps its id -1 as its row id";
    strategy->text = "strategy v2";
    ASSERT_TRUE(Store().updateLocalStrategy(strategy.get(), &error)) << error.description;
    EXPECT_EQ(TextOf(Store().getLocalStrategy(&error)), "strategy v2");
    EXPECT_EQ(Store().getObjectCountOfType(kAnaPersistTypeLocalStrategy, nullptr), 1);

    // An ordinary save adds a row under a new id, which makes two strategy rows. The next read
    // does not choose between them: it returns null and removes both, so the count falls to 0.
    Save({"a second strategy"}, kAnaPersistTypeLocalStrategy);
    EXPECT_EQ(Store().getLocalStrategy(&error), nullptr);
    EXPECT_EQ(Store().getObjectCountOfType(kAnaPersistTypeLocalStrategy, nullptr), 0);
}

TEST_F(AnaStoreTest, ExpiryDeletesRowsOlderThanSevenDays)
{
    using namespace std::chrono;
    // Record times are wall-clock milliseconds since the epoch, so the test has to compute its
    // ages in the same unit.
    const int64_t now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    const int64_t day = 86400LL * 1000;
    // The ages lie a full day on either side of the seven-day limit, so the time the test itself
    // takes cannot move a record across it.
    AnaObjectList records = {AnaTestRecord::Make("8 days", 2, 2, now - 8 * day),
                             AnaTestRecord::Make("6 days", 2, 2, now - 6 * day), AnaTestRecord::Make("now", 2, 2, now)};
    ASSERT_TRUE(Store().saveObjects(records, nullptr));
    AnaError error;
    ASSERT_TRUE(Store().cleanExpireDatas(&error)) << error.description;
    EXPECT_EQ(AllTexts(), (std::vector<std::string>{"6 days", "now"}));
}

TEST_F(AnaStoreTest, DatabaseMovesToAnotherExistingFolder)
{
    TempDir elsewhere;
    Save({"at home"});
    AnaError error;
    // A folder that does not exist is refused, and the store is not expected to create it.
    EXPECT_FALSE(Store().setDBPathStr(elsewhere.File("missing")));
    ASSERT_TRUE(Store().resetDBWithNewPath(elsewhere.Path(), &error)) << error.description;
    EXPECT_EQ(Store().dbFilePath(), elsewhere.File(".analytics.db"));
    // Moving opens a database in the new folder and carries no rows over; "at home" stays behind
    // in the old file.
    EXPECT_TRUE(AllTexts().empty());
    Save({"moved"});
    // The refusal must also leave the open database usable, which the read after it confirms.
    EXPECT_FALSE(Store().resetDBWithNewPath(elsewhere.Path(), &error)) << "the same folder changes nothing";
    EXPECT_EQ(AllTexts(), (std::vector<std::string>{"moved"}));
}

TEST_F(AnaStoreTest, ConcurrentWritersAndReadersShareTheStore)
{
    constexpr int kThreads = 4;
    constexpr int kBatches = 10;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int b = 0; b < kBatches; ++b) {
                AnaObjectList batch;
                for (int i = 0; i < 5; ++i)
                    batch.push_back(AnaTestRecord::Make(std::to_string(t)));
                EXPECT_TRUE(AnaSqlitePersistHandler::getDefaultHandler().saveObjects(batch, nullptr));
                // The thread's own batch of 5 is committed before it counts, and nobody deletes,
                // so 5 is the least it can see whatever the other threads are doing.
                EXPECT_GE(AnaSqlitePersistHandler::getDefaultHandler().getObjectCount(nullptr), 5);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    // 4 threads with 10 batches of 5 make 200 rows; fewer would mean that a concurrent write was
    // lost.
    EXPECT_EQ(Store().getObjectCount(nullptr), kThreads * kBatches * 5);
}

// A writer killed by SIGKILL in the middle of its batches: every batch it
// had committed is there afterwards, whole and readable, and no batch is
// there in part.
TEST_F(AnaStoreTest, KilledWriterLosesNoCommittedRow)
{
    constexpr int kBatch = 20;
    // Opens the store once before the fork, so that the file and its table exist before the child
    // starts writing.
    Store();
    std::string file = Store().dbFilePath();
    AnaSqlitePersistHandler::destroyDefaultHandler(); // the child opens its own connection

    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child only writes and the parent only reads, so each closes the end it does not use.
        close(pipeFds[0]);
        AnaSqlitePersistHandler& store = AnaSqlitePersistHandler::getDefaultHandler();
        for (int32_t committed = 0;;) {
            AnaObjectList batch;
            // Numbering runs on across batches (0 to 19, then 20 to 39), so that after the kill a
            // row's text must equal its position and a gap or repeat shows up.
            for (int i = 0; i < kBatch; ++i)
                batch.push_back(AnaTestRecord::Make("row " + std::to_string(committed + i)));
            // Leaves with _exit, so that the forked copy does not run the parent's exit handlers
            // or go on into the remaining tests. The codes 3 and 4 tell a failed save from a
            // failed report.
            if (!store.saveObjects(batch, nullptr))
                _exit(3);
            // Reported only after the save has returned, so the number never runs ahead of what is
            // committed. Four bytes are far below the size up to which a pipe write is atomic, so
            // the parent does not read half a number.
            committed += kBatch;
            if (write(pipeFds[1], &committed, sizeof(committed)) != sizeof(committed))
                _exit(4);
        }
    }
    // Without this the parent would itself hold a write end open, and the draining loop below
    // would block for ever instead of meeting the end of the pipe.
    close(pipeFds[1]);
    // Reports arrive as 20, 40, 60 and so on, so the wait ends at 100. If the child dies early,
    // the read returns 0 bytes and the assertion fails instead of hanging.
    int32_t committed = 0;
    // Kill it at some point after a few commits, while it keeps writing.
    while (committed < 5 * kBatch)
        ASSERT_EQ(read(pipeFds[0], &committed, sizeof(committed)), ssize_t(sizeof(committed)));
    kill(child, SIGKILL);
    int status = 0;
    // Once the child has been reaped its end of the pipe is closed, so what is left in the pipe is
    // final and can be drained to its end.
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer stopped on its own: " << status;
    // Reports sent before the kill but not yet read.
    int32_t more;
    while (read(pipeFds[0], &more, sizeof(more)) == sizeof(more))
        committed = more;
    close(pipeFds[0]);

    AnaError error;
    std::optional<AnaObjectList> rows = Store().getObjectsWithCount(1000000, &error);
    ASSERT_TRUE(rows) << error.description;
    EXPECT_EQ(error.code, 0) << "every row decodes: " << error.description;
    // More rows than reported are possible: a kill between the commit and the report leaves one
    // whole batch the parent never heard of, for example 120 rows with 100 reported.
    EXPECT_GE(int64_t(rows->size()), committed);
    EXPECT_EQ(rows->size() % kBatch, 0u) << "no batch is there in part";
    // Holds because rows come back in id order and the child was the only writer.
    for (size_t i = 0; i < rows->size(); ++i)
        ASSERT_EQ(TextOf((*rows)[i]), "row " + std::to_string(i));
}

// The store and the defaults file beside it hold the device's ids and the
// player's events: only the user may read them, also when an earlier run
// left them (or their folders) readable by others.
TEST_F(AnaStoreTest, StoreAndDefaultsAreOwnerOnly)
{
    // Keeps the permission bits, including setuid, setgid and sticky, and drops the file type; -1
    // for a missing path matches no expected mode.
    const auto modeOf = [](const std::string& path) {
        struct stat info;
        return stat(path.c_str(), &info) == 0 ? int(info.st_mode & 07777) : -1;
    };
    const std::string documents = LinuxPaths::Join(LinuxPaths::UserDir(), "Documents");
    const std::string preferences = LinuxPaths::Join(LinuxPaths::UserDir(), "Library/Preferences");
    const std::string defaults = AnaUserDefaults::path();
    // The first pass starts without widened modes, the second with folders and files already there
    // and readable by others.
    for (bool leftWide : {false, true}) {
        ResetAnaStore();
        std::remove(defaults.c_str());
        if (leftWide) {
            ASSERT_TRUE(LinuxPaths::MakeDirs(documents) && LinuxPaths::MakeDirs(preferences));
            ASSERT_EQ(chmod(documents.c_str(), 0755), 0);
            ASSERT_EQ(chmod(preferences.c_str(), 0755), 0);
            // Asks for the path without opening the database, so the file made below is already
            // there, with its wide mode, when Save opens the store.
            const std::string file = AnaSqlitePersistHandler::getDefaultHandlerWithOutInitDB().dbFilePath();
            AnaSqlitePersistHandler::destroyDefaultHandler();
            for (const std::string& path : {file, defaults}) {
                // An empty file is enough, since SQLite takes a file of zero length for a new
                // database.
                FILE* made = std::fopen(path.c_str(), "w");
                ASSERT_NE(made, nullptr);
                std::fclose(made);
                // Set explicitly, because the mode fopen gives a new file depends on the umask of
                // the process.
                ASSERT_EQ(chmod(path.c_str(), 0644), 0);
            }
        }
        Save({"an event"});
        // Forces a write of the defaults, so that their file and folder are checked after the code
        // under test has handled them.
        ASSERT_TRUE(AnaUserDefaults::setDouble("probe", 1.0));
        EXPECT_EQ(modeOf(Store().dbFilePath()), 0600) << "left wide: " << leftWide;
        EXPECT_EQ(modeOf(documents), 0700) << "left wide: " << leftWide;
        EXPECT_EQ(modeOf(defaults), 0600) << "left wide: " << leftWide;
        EXPECT_EQ(modeOf(preferences), 0700) << "left wide: " << leftWide;
    }
}
