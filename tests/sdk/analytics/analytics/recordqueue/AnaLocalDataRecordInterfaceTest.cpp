#include "AnaLocalDataRecordInterface.h"
#include "AnaTestRecord.h"

#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace {

// The SDK around the front end, driven by the test: operations wait until
// the test runs them, the main loop's clock moves only when told, and the
// strategy's table cap is a field.
class FakeHost
{
public:
    double now = 0; // seconds
    bool onMainThread = true;
    int dbMaxSize = 200;
    // Called where the persist reads the cap, between taking the batch and
    // ending the persist: lets a test act while a persist runs.
    std::function<void()> duringPersist;

    AnaLocalDataRecordHost Host()
    {
        AnaLocalDataRecordHost host;
        host.runOperation = [this](AnaLocalDataRecordHost::Call call) { m_operations.push_back(std::move(call)); };
        host.isMainThread = [this] { return onMainThread; };
        host.postToMain = [this](AnaLocalDataRecordHost::Call call) { m_posted.push_back(std::move(call)); };
        host.scheduleTimer = [this](double seconds, AnaLocalDataRecordHost::Call call) {
            m_timers[++m_lastTimer] = Timer{now + seconds, std::move(call)};
            return m_lastTimer;
        };
        host.invalidateTimer = [this](AnaLocalDataRecordHost::TimerId id) { m_timers.erase(id); };
        host.dbMaxSize = [this] {
            if (auto act = std::exchange(duringPersist, nullptr))
                act();
            return dbMaxSize;
        };
        return host;
    }

    // Runs queued operations, and those they queue, until none is left.
    void RunOperations()
    {
        while (!m_operations.empty()) {
            AnaLocalDataRecordHost::Call call = std::move(m_operations.front());
            m_operations.erase(m_operations.begin());
            call();
        }
    }

    size_t PendingOperations() const { return m_operations.size(); }

    void RunPosted()
    {
        auto posted = std::move(m_posted);
        m_posted.clear();
        for (auto& call : posted)
            call();
    }

    // Moves the main loop's clock, firing timers that fall due.
    void Advance(double seconds)
    {
        now += seconds;
        for (auto it = m_timers.begin(); it != m_timers.end();) {
            if (it->second.due <= now) {
                AnaLocalDataRecordHost::Call call = std::move(it->second.call);
                it = m_timers.erase(it);
                call();
            } else {
                ++it;
            }
        }
    }

    size_t Timers() const { return m_timers.size(); }

private:
    struct Timer
    {
        double due;
        AnaLocalDataRecordHost::Call call;
    };
    std::vector<AnaLocalDataRecordHost::Call> m_operations;
    std::vector<AnaLocalDataRecordHost::Call> m_posted;
    std::map<AnaLocalDataRecordHost::TimerId, Timer> m_timers;
    AnaLocalDataRecordHost::TimerId m_lastTimer = 0;
};

class CountingListener : public AnaPersistListener
{
public:
    void onPersist() override { ++calls; }
    int calls = 0;
};

class AnaWriteBehindTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetAnaStore();
        AnaLocalDataRecordInterface::resetShared();
        AnaLocalDataRecordInterface::setHost(m_host.Host());
        Front().setPersistListener(m_listener);
    }

    void TearDown() override
    {
        AnaLocalDataRecordInterface::resetShared();
        AnaSqlitePersistHandler::destroyDefaultHandler();
        AnalyticsPersistObjectRegister::sharedInstance().reset();
    }

    static AnaLocalDataRecordInterface& Front() { return AnaLocalDataRecordInterface::sharedInstance(); }

    static void SaveRecords(int n, int priority = 2, const std::string& prefix = "r")
    {
        for (int i = 0; i < n; ++i)
            Front().saveObject(AnaTestRecord::Make(prefix + std::to_string(i), kAnaPersistTypeEventRecord, priority));
    }

    static int64_t Stored() { return AnaSqlitePersistHandler::getDefaultHandler().getObjectCount(nullptr); }

    FakeHost m_host;
    std::shared_ptr<CountingListener> m_listener = std::make_shared<CountingListener>();
};

} // namespace

TEST_F(AnaWriteBehindTest, FullQueueIsWrittenAsOneBatchAndTheListenerHears)
{
    SaveRecords(19);
    EXPECT_EQ(m_host.PendingOperations(), 0u);
    EXPECT_EQ(m_host.Timers(), 1u);
    SaveRecords(1, 2, "last");
    EXPECT_EQ(m_host.Timers(), 0u) << "the flush timer is stopped when the queue fills";
    EXPECT_EQ(m_host.PendingOperations(), 1u);
    EXPECT_EQ(Stored(), 0);
    m_host.RunOperations();
    EXPECT_EQ(Stored(), 20);
    EXPECT_EQ(m_listener->calls, 1);
    std::optional<AnaObjectList> rows = AnaSqlitePersistHandler::getDefaultHandler().getObjectsWithCount(1, nullptr);
    ASSERT_TRUE(rows && !rows->empty());
    EXPECT_EQ(TextOf(rows->front()), "r0");
}

TEST_F(AnaWriteBehindTest, PartialBatchWaitsForTheFlushTimer)
{
    SaveRecords(5);
    m_host.Advance(29);
    EXPECT_EQ(m_host.PendingOperations(), 0u);
    m_host.Advance(1);
    m_host.RunOperations();
    EXPECT_EQ(Stored(), 5);
    EXPECT_EQ(m_listener->calls, 1);
    EXPECT_EQ(m_host.Timers(), 0u) << "nothing waits, so no timer";

    Front().setMaxTriggerTime(5);
    SaveRecords(1);
    m_host.Advance(5);
    m_host.RunOperations();
    EXPECT_EQ(Stored(), 6);
}

TEST_F(AnaWriteBehindTest, TimerIsStartedOnTheMainThreadForOtherThreads)
{
    m_host.onMainThread = false;
    SaveRecords(2);
    EXPECT_EQ(m_host.Timers(), 0u);
    m_host.RunPosted();
    EXPECT_EQ(m_host.Timers(), 1u) << "two posted starts make one timer";
}

TEST_F(AnaWriteBehindTest, BatchMeetingAFullTableIsDiscardedAndTheListenerStillHears)
{
    m_host.dbMaxSize = 20;
    SaveRecords(20);
    m_host.RunOperations();
    EXPECT_EQ(Stored(), 20);
    SaveRecords(20);
    m_host.RunOperations();
    EXPECT_EQ(Stored(), 20);
    EXPECT_EQ(m_listener->calls, 2);
}

TEST_F(AnaWriteBehindTest, FlushWritesEverythingWaitingEvenOverTheCap)
{
    m_host.dbMaxSize = 0;
    SaveRecords(7);
    Front().flushObjectsToDB();
    EXPECT_EQ(Stored(), 7);
    EXPECT_EQ(m_listener->calls, 0);
    EXPECT_EQ(m_host.PendingOperations(), 0u);
}

// The flush timer fires while a persist runs: the records that arrived
// meanwhile still reach the store one timer period after the persist ends,
// not only when the queue next fills.
TEST_F(AnaWriteBehindTest, TimerFiringDuringAPersistIsArmedAgainAfterIt)
{
    m_host.duringPersist = [this] {
        SaveRecords(3, 2, "late");
        EXPECT_TRUE(m_host.Timers() == 1u);
        m_host.Advance(30);
        EXPECT_EQ(m_host.PendingOperations(), 0u) << "no second persist while one runs";
    };
    SaveRecords(20);
    m_host.RunOperations();
    EXPECT_EQ(Stored(), 20);
    ASSERT_EQ(m_host.Timers(), 1u) << "the persist ended with records waiting";
    m_host.Advance(30);
    m_host.RunOperations();
    EXPECT_EQ(Stored(), 23);
    EXPECT_EQ(m_listener->calls, 2);
}

// While a persist runs the queue may fill; the next record saved after it
// ends starts the next batch (and is itself dropped, being priority 2 in a
// full queue).
TEST_F(AnaWriteBehindTest, QueueThatFilledDuringAPersistIsWrittenByTheNextSave)
{
    m_host.duringPersist = [] {
        SaveRecords(20, 2, "during");
        EXPECT_TRUE(Front().isFull() == false) << "tail records alone never make it full";
        SaveRecords(20, 1, "head");
        EXPECT_TRUE(Front().isFull());
    };
    SaveRecords(20);
    m_host.RunOperations();
    EXPECT_EQ(Stored(), 20);
    SaveRecords(1, 2, "dropped");
    m_host.RunOperations();
    EXPECT_EQ(Stored(), 40);
    std::optional<AnaObjectList> rows = AnaSqlitePersistHandler::getDefaultHandler().getObjectsWithCount(100, nullptr);
    ASSERT_TRUE(rows);
    EXPECT_EQ(TextOf((*rows)[20]), "head0");
    EXPECT_EQ(TextOf(rows->back()), "head19");
}

namespace {

// A front end that keeps one queued record per text, as the user events'
// merging front end keeps one per event name.
class MergingFront : public AnaLocalDataRecordInterface
{
public:
    void saveObject(const AnaPersistObjectPtr& object) override
    {
        std::lock_guard<std::recursive_mutex> guard(sharedLock());
        auto text = [](const AnalyticsPersistObject& o) { return static_cast<const AnaTestRecord&>(o).text; };
        if (AnaPersistObjectPtr queued = findObjBySelector(text, text(*object))) {
            ++queued->count;
            return;
        }
        AnaLocalDataRecordInterface::saveObject(object);
    }
};

} // namespace

TEST_F(AnaWriteBehindTest, SubclassSharesTheOneQueue)
{
    MergingFront merging;
    merging.saveObjects({AnaTestRecord::Make("same"), AnaTestRecord::Make("same"), AnaTestRecord::Make("other")});
    SaveRecords(17);
    EXPECT_EQ(m_host.PendingOperations(), 0u) << "19 records wait";
    merging.saveObject(AnaTestRecord::Make("r3"));
    EXPECT_EQ(m_host.PendingOperations(), 0u) << "merged into a queued record";
    SaveRecords(1, 2, "last");
    m_host.RunOperations();
    std::optional<AnaObjectList> rows = AnaSqlitePersistHandler::getDefaultHandler().getObjectsWithCount(100, nullptr);
    ASSERT_TRUE(rows && rows->size() == 20u);
    EXPECT_EQ(TextOf(rows->front()), "same");
    EXPECT_EQ(std::dynamic_pointer_cast<AnalyticsPersistObject>(rows->front())->count, 1);
}

// Writers on several threads, persists on threads of their own: every record
// is either stored or dropped by the queue's rules while a persist ran, and
// nothing is stored twice.
TEST(AnaWriteBehindThreads, WritersOnManyThreadsStoreEachRecordAtMostOnce)
{
    ResetAnaStore();
    AnaLocalDataRecordInterface::resetShared();
    std::mutex lock;
    std::vector<std::thread> persists;
    AnaLocalDataRecordHost host;
    host.runOperation = [&](AnaLocalDataRecordHost::Call call) {
        std::lock_guard<std::mutex> guard(lock);
        persists.emplace_back(std::move(call));
    };
    AnaLocalDataRecordInterface::setHost(host);

    constexpr int kThreads = 4;
    constexpr int kRecords = 100;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([t] {
            for (int i = 0; i < kRecords; ++i)
                AnaLocalDataRecordInterface::sharedInstance().saveObject(
                    AnaTestRecord::Make(std::to_string(t * kRecords + i)));
        });
    for (std::thread& writer : writers)
        writer.join();
    // Persists may start further operations (the listener call) while these
    // are joined.
    for (size_t joined = 0;;) {
        std::thread next;
        {
            std::lock_guard<std::mutex> guard(lock);
            if (joined == persists.size())
                break;
            next = std::move(persists[joined++]);
        }
        next.join();
    }
    AnaLocalDataRecordInterface::sharedInstance().flushObjectsToDB();

    std::optional<AnaObjectList> rows = AnaSqlitePersistHandler::getDefaultHandler().getObjectsWithCount(1000, nullptr);
    ASSERT_TRUE(rows);
    EXPECT_GE(rows->size(), 20u);
    std::set<std::string> seen;
    for (const auto& row : *rows)
        EXPECT_TRUE(seen.insert(TextOf(row)).second) << TextOf(row) << " stored twice";
    AnaLocalDataRecordInterface::resetShared();
    AnaSqlitePersistHandler::destroyDefaultHandler();
    AnalyticsPersistObjectRegister::sharedInstance().reset();
}
