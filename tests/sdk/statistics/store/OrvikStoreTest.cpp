/*
 * Exercises the event database: storing, sending in batches, retrying, evicting, the user and
 * config rows, and the database file itself. Open prepares the OrvikStore singleton with a
 * FakeSender in the dispatcher's place; the sender answers a batch through its callback, true for
 * delivered and false for failed. The store works on a queue of its own, so a test calls
 * waitUntilIdle before it looks at rows or batches. The file outlives destroyInstance, which the
 * restart test uses, so the fixture removes it before and after each test.
 */
#include "OrvikStore.h"
#include "TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives the store any text as its JSON, so that a test can recognise a row by its content.
class TextEvent : public OrvikStorableEvent
{
public:
    TextEvent(std::string text, uint32_t ts) : m_text(std::move(text)), m_ts(ts) {}
    std::string toJsonString() const override { return m_text; }
    uint32_t ts() const override { return m_ts; }

private:
    std::string m_text;
    uint32_t m_ts;
};

// Takes batches like the dispatcher; answers from a script at once (true
// when the script has run out), or keeps the answers when `hold` is set.
struct FakeSender
{
    std::vector<std::vector<std::string>> batches;
    // One answer per batch, by the batch's index: {true, false} delivers the first, fails the
    // second and delivers the rest.
    std::vector<bool> script;
    bool hold = false;
    std::vector<std::function<void(bool)>> held;
    std::mutex lock;

    OrvikSendFunction Function()
    {
        // The function captures this, so the FakeSender has to outlive the store's use of it. The
        // fixture owns it as a member and destroys the store in TearDown, before the members go.
        return [this](std::vector<std::string> contents, std::function<void(bool)> done) {
            bool ok = true;
            {
                // The lock ends with this block, before done runs: an answer can lead to the next
                // batch, which would come back here and block on a mutex still held.
                std::lock_guard<std::mutex> guard(lock);
                // Taken before the push, so the first batch has index 0.
                size_t index = batches.size();
                batches.push_back(std::move(contents));
                if (hold) {
                    held.push_back(std::move(done));
                    return;
                }
                if (index < script.size())
                    ok = script[index];
            }
            done(ok);
        };
    }
    // Reads without the lock, so it may be called only while the store is idle.
    std::vector<size_t> Sizes()
    {
        std::vector<size_t> sizes;
        for (const auto& batch : batches)
            sizes.push_back(batch.size());
        return sizes;
    }
};

class OrvikStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OrvikStore::destroyInstance();
        RemoveFile();
    }
    void TearDown() override
    {
        OrvikStore::destroyInstance();
        RemoveFile();
    }

    static std::string File() { return TestUserDir() + "/Documents/" + OrvikStore::kFileName; }
    static void RemoveFile()
    {
        // SQLite can leave a journal, a write-ahead log and a shared-memory file beside the
        // database. One left behind could be taken for part of the next file of that name.
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            unlink((File() + suffix).c_str());
    }

    // Returns once the store has worked through its startup. The clock always gives 1700000000,
    // which becomes the tag time of a user row made in the test.
    OrvikStore& Open(OrvikStoreSettings settings = {})
    {
        OrvikStore& store = OrvikStore::getInstance();
        store.setSettings(settings);
        store.setSender(m_sender.Function());
        store.setEnv({"device-1", "1.0.0", [] { return 1700000000u; }});
        store.waitUntilIdle();
        return store;
    }

    // Events "e<ts>" with ts first, first + 1, ...
    static void StoreEvents(OrvikStore& store, uint32_t first, uint32_t count)
    {
        for (uint32_t ts = first; ts < first + count; ++ts)
            store.storeEvent(std::make_shared<TextEvent>("e" + std::to_string(ts), ts), nullptr);
        store.waitUntilIdle();
    }

    // Reads the waiting rows without taking them out, at most maxLoadEventCount of them, which is
    // 30 by default.
    static std::vector<OrvikStoreEvent> Waiting(OrvikStore& store)
    {
        std::vector<OrvikStoreEvent> events;
        store.loadCachedEvents(events);
        return events;
    }

    FakeSender m_sender;
};

} // namespace

// A count of -1 goes on until no row waits. Each delivered batch is deleted and followed by the
// next: 75 rows go as 30, 30 and 15, oldest first.
TEST_F(OrvikStoreTest, SendingAllGoesInBatchesUntilNoneWaits)
{
    OrvikStore& store = Open();
    StoreEvents(store, 1, 75);
    EXPECT_EQ(store.storedEventCount(), 75u);
    store.sendCachedEvents(-1);
    store.waitUntilIdle();
    EXPECT_EQ(m_sender.Sizes(), (std::vector<size_t>{30, 30, 15}));
    EXPECT_EQ(m_sender.batches[0].front(), "e1");
    EXPECT_EQ(m_sender.batches[2].back(), "e75");
    EXPECT_EQ(store.storedEventCount(), 0u);
}

// The first 30 rows are delivered and deleted; the next 30 fail and go back to waiting with one
// attempt counted. The last 15 are not tried, so 75 - 30 = 45 remain, of which one load shows 30,
// from e31 on.
TEST_F(OrvikStoreTest, FailedSendStopsTheChainAndCountsOneAttempt)
{
    OrvikStore& store = Open();
    StoreEvents(store, 1, 75);
    m_sender.script = {true, false};
    store.sendCachedEvents(-1);
    store.waitUntilIdle();
    EXPECT_EQ(m_sender.Sizes(), (std::vector<size_t>{30, 30}));
    EXPECT_EQ(store.storedEventCount(), 45u);
    std::vector<OrvikStoreEvent> waiting = Waiting(store);
    ASSERT_EQ(waiting.size(), 30u);
    EXPECT_EQ(waiting.front().content, "e31");
    EXPECT_EQ(waiting.front().sendCount, 1u);
    EXPECT_EQ(waiting.front().status, kOrvikEventWaiting);
}

// A row survives two failures with sendCount 1 and then 2. The third failure deletes it, so an
// event that can never be delivered does not stay for good.
TEST_F(OrvikStoreTest, ThirdFailedSendDeletesTheEvent)
{
    OrvikStore& store = Open();
    StoreEvents(store, 1, 1);
    m_sender.script = {false, false, false};
    for (uint32_t attempt = 1; attempt <= 3; ++attempt) {
        store.sendCachedEvents(0);
        store.waitUntilIdle();
        std::vector<OrvikStoreEvent> waiting = Waiting(store);
        if (attempt < 3) {
            ASSERT_EQ(waiting.size(), 1u);
            EXPECT_EQ(waiting[0].sendCount, attempt);
        } else
            EXPECT_TRUE(waiting.empty());
    }
    EXPECT_EQ(m_sender.batches.size(), 3u);
    EXPECT_EQ(store.storedEventCount(), 0u);
}

// Of the 30 events asked for, 12 exist. The other 18 are still wanted after the first batch, but
// no row is left, and no empty batch reaches the sender.
TEST_F(OrvikStoreTest, PositiveCountAsksForTheRestWhichNothingAnswers)
{
    OrvikStore& store = Open();
    StoreEvents(store, 1, 12);
    store.sendCachedEvents(30);
    store.waitUntilIdle();
    EXPECT_EQ(m_sender.Sizes(), (std::vector<size_t>{12}));
    EXPECT_EQ(store.storedEventCount(), 0u);
}

TEST_F(OrvikStoreTest, OneBatchForZeroAndNothingWhenDisabled)
{
    OrvikStoreSettings off;
    // Turning statistics off stops the sending, not the storing: the 40 events are still there
    // when the defaults return, so 30 go out and 10 stay.
    off.statEnable = false;
    OrvikStore& store = Open(off);
    StoreEvents(store, 1, 40);
    store.sendCachedEvents(-1);
    store.waitUntilIdle();
    EXPECT_TRUE(m_sender.batches.empty());

    store.setSettings({});
    store.sendCachedEvents(0);
    store.waitUntilIdle();
    EXPECT_EQ(m_sender.Sizes(), (std::vector<size_t>{30}));
    EXPECT_EQ(store.storedEventCount(), 10u);
}

// Two sending runs queued back to back while the first batch is in flight:
// the second must take other rows, never the batch already handed over.
TEST_F(OrvikStoreTest, RunQueuedBehindAnotherNeverSendsItsBatchAgain)
{
    OrvikStore& store = Open();
    StoreEvents(store, 1, 45);
    // Holding the answers keeps the first batch in flight while the second run picks its rows.
    m_sender.hold = true;
    store.sendCachedEvents(0);
    store.sendCachedEvents(0);
    store.waitUntilIdle();
    ASSERT_EQ(m_sender.Sizes(), (std::vector<size_t>{30, 15}));
    std::set<std::string> seen;
    for (const auto& batch : m_sender.batches)
        for (const auto& text : batch)
            EXPECT_TRUE(seen.insert(text).second) << text << " sent twice";
    // Rows in flight are not counted as stored, so the count is 0 before any answer has come.
    EXPECT_EQ(store.storedEventCount(), 0u);
    // A run with count 0 ends with its batch, so these answers bring no new batch that would grow
    // held while it is walked.
    for (auto& done : m_sender.held)
        done(true);
    store.waitUntilIdle();
    EXPECT_EQ(store.storedEventCount(), 0u);
    EXPECT_TRUE(Waiting(store).empty());
}

// A full store evicts its oldest waiting rows; the batch in flight (older
// still) stays for the dispatcher's answer, and the count is recounted.
TEST_F(OrvikStoreTest, EvictionTakesOldestWaitingRowsNotTheBatchInFlight)
{
    OrvikStoreSettings settings;
    settings.maxStoreEventCount = 3;
    // The load limit is also the batch size: the run below takes e1 alone and leaves e2 and e3
    // waiting.
    settings.maxLoadEventCount = 1;
    OrvikStore& store = Open(settings);
    StoreEvents(store, 1, 3);
    m_sender.hold = true;
    store.sendCachedEvents(0);
    store.waitUntilIdle();
    ASSERT_EQ(m_sender.batches.size(), 1u);
    EXPECT_EQ(m_sender.batches[0][0], "e1");
    EXPECT_EQ(store.storedEventCount(), 2u);

    StoreEvents(store, 4, 2); // the second of these evicts e2
    EXPECT_EQ(store.storedEventCount(), 3u);
    // The failure puts e1 back among the waiting rows.
    m_sender.held[0](false);
    store.waitUntilIdle();

    // With the limit still at 1, only one row would be read back.
    settings.maxLoadEventCount = 30;
    store.setSettings(settings);
    std::vector<std::string> contents;
    for (const auto& event : Waiting(store))
        contents.push_back(event.content);
    EXPECT_EQ(contents, (std::vector<std::string>{"e1", "e3", "e4", "e5"}));
    // e1 came back without an eviction, so the count stands at 4, one above the limit of 3.
    EXPECT_EQ(store.storedEventCount(), 4u);
}

TEST_F(OrvikStoreTest, RowsLeftSendingWaitAgainAtTheNextStart)
{
    {
        OrvikStore& store = Open();
        StoreEvents(store, 1, 5);
        m_sender.hold = true;
        store.sendCachedEvents(0);
        store.waitUntilIdle();
        EXPECT_EQ(store.storedEventCount(), 0u);
        // Dropping the callbacks uncalled leaves the five rows marked as sending in the file, as
        // when the process stops in the middle of a send.
        m_sender.held.clear(); // the run ends before the answer
        OrvikStore::destroyInstance();
    }
    OrvikStore& store = Open();
    EXPECT_EQ(store.storedEventCount(), 5u);
    std::vector<OrvikStoreEvent> waiting = Waiting(store);
    ASSERT_EQ(waiting.size(), 5u);
    // A batch that was never answered does not count as an attempt.
    EXPECT_EQ(waiting[0].sendCount, 0u);
}

TEST_F(OrvikStoreTest, FailedInsertStillRunsTheCompletion)
{
    OrvikStore& store = Open();
    // With the database closed the insert must fail. The completion still has to run, or a caller
    // that waits for it would wait forever.
    store.close();
    bool ran = false;
    store.storeEvent(std::make_shared<TextEvent>("e", 1), [&ran] { ran = true; });
    // The callback writes to a local variable, so it must have run before the test reads it or
    // leaves.
    store.waitUntilIdle();
    EXPECT_TRUE(ran);
    EXPECT_EQ(store.storedEventCount(), 0u);
}

TEST_F(OrvikStoreTest, LoadUserMakesTheRowOnceAndKeepsQuotedTexts)
{
    OrvikStore& store = Open();
    // No row exists yet, so it is made from the environment given in Open: its device id, version
    // and time, with type 0.
    std::optional<User> user = store.loadUser();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->uid, "device-1");
    EXPECT_EQ(user->userType, 0);
    EXPECT_EQ(user->appVer, "1.0.0");
    EXPECT_EQ(user->tagTime, 1700000000u);

    user->userType = 3;
    // Pasted into a statement unescaped, the quote would end the text and the rest would be read
    // as SQL. Coming back unchanged shows that it was stored as plain text.
    user->appVer = "2.0' where 1=1; --";
    user->tagTime = 1700000100u;
    store.storeUser(*user);
    store.waitUntilIdle();
    std::optional<User> again = store.loadUser();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->uid, "device-1");
    EXPECT_EQ(again->userType, 3);
    EXPECT_EQ(again->appVer, "2.0' where 1=1; --");
    EXPECT_EQ(again->tagTime, 1700000100u);
}

// An event whose JSON text carries the user record reads it while being
// stored, inside a task of the store's own queue.
TEST_F(OrvikStoreTest, LoadUserInsideAStoringTaskDoesNotWait)
{
    class UserEvent : public OrvikStorableEvent
    {
    public:
        std::string toJsonString() const override
        {
            // If loadUser queued its read and waited for it, this call would wait for the very
            // task it runs in and never return.
            std::optional<User> user = OrvikStore::getInstance().loadUser();
            return user ? user->uid : "none";
        }
        uint32_t ts() const override { return 1; }
    };
    OrvikStore& store = Open();
    store.storeEvent(std::make_shared<UserEvent>(), nullptr);
    store.waitUntilIdle();
    std::vector<OrvikStoreEvent> waiting = Waiting(store);
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].content, "device-1");
}

// Type is the key: the second kOrvikConfigSdk row takes the place of the first, so two rows remain
// and the kOrvikConfigApp row is untouched. The loop does not rely on the order in which they are
// loaded.
TEST_F(OrvikStoreTest, ConfigRowsAreReplacedByType)
{
    OrvikStore& store = Open();
    store.storeConfig({1, R"({"a":1})", kOrvikConfigSdk, "m1"});
    store.storeConfig({2, R"({"b":2})", kOrvikConfigApp, "m2"});
    store.storeConfig({3, R"({"a":3})", kOrvikConfigSdk, "m3"});
    store.waitUntilIdle();
    std::vector<OrvikDataConfig> configs;
    store.loadConfig([&configs](const OrvikDataConfig& config) { configs.push_back(config); });
    ASSERT_EQ(configs.size(), 2u);
    for (const auto& config : configs) {
        if (config.type == kOrvikConfigSdk) {
            EXPECT_EQ(config.version, 3u);
            EXPECT_EQ(config.content, R"({"a":3})");
            EXPECT_EQ(config.md5, "m3");
        } else
            EXPECT_EQ(config.version, 2u);
    }
}

TEST_F(OrvikStoreTest, DamagedFileIsReplacedByAnEmptyDatabase)
{
    {
        std::ofstream out(File(), std::ios::binary | std::ios::trunc);
        // 4096 bytes of 'x' carry no SQLite header, so the file cannot be opened as a database.
        // The block closes the stream, so the bytes are on file before the store looks at it.
        out << std::string(4096, 'x');
    }
    OrvikStore& store = Open();
    EXPECT_EQ(store.storedEventCount(), 0u);
    StoreEvents(store, 1, 2);
    EXPECT_EQ(store.storedEventCount(), 2u);
    EXPECT_EQ(Waiting(store).size(), 2u);
}

// Cut to the room there is, the statement loses its closing quote and returns an error. The short
// statement after it still succeeds, so the failure leaves the store usable.
TEST_F(OrvikStoreTest, OverlongStatementIsCutNotOverrun)
{
    OrvikStore& store = Open();
    std::string text(4000, 'a');
    EXPECT_NE(store.updateDatabase("select '%s'", text.c_str()), 0);
    EXPECT_EQ(store.updateDatabase("select 1"), 0);
}

// The events and the user row name the device: only the user may read the
// database and its write-ahead log, also when an earlier run left them (or
// their folder) readable by others.
TEST_F(OrvikStoreTest, DatabaseAndItsJournalsAreOwnerOnly)
{
    // Gives the permission bits, or -1 when the file does not exist.
    const auto modeOf = [](const std::string& path) {
        struct stat info;
        return stat(path.c_str(), &info) == 0 ? int(info.st_mode & 07777) : -1;
    };
    const std::string documents = TestUserDir() + "/Documents";
    // The first pass lets the store make the file. The second leaves an empty file and the folder
    // readable by others, which the store must narrow when it opens them.
    for (bool leftWide : {false, true}) {
        OrvikStore::destroyInstance();
        RemoveFile();
        if (leftWide) {
            ASSERT_EQ(chmod(documents.c_str(), 0755), 0);
            std::ofstream(File()).close();
            ASSERT_EQ(chmod(File().c_str(), 0644), 0);
        }
        OrvikStore& store = Open();
        StoreEvents(store, 1, 3);
        EXPECT_EQ(modeOf(File()), 0600) << "left wide: " << leftWide;
        EXPECT_EQ(modeOf(documents), 0700) << "left wide: " << leftWide;
        for (const char* journal : {"-journal", "-wal", "-shm"}) {
            const int mode = modeOf(File() + journal);
            // SQLite makes and removes these files as it needs them, so a missing one is fine; one
            // that exists must be 0600.
            EXPECT_TRUE(mode == -1 || mode == 0600) << journal << " " << std::oct << mode;
        }
    }
}
