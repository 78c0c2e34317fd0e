// Two ways the statistics store meets events, each against its own baseline
// in the same run and folder:
//  - one at a time, as the player makes them: storeEvent, then wait for its
//    completion (the row is committed) before the next. The baseline is
//    plain SQLite doing the same with the same durability: one connection,
//    the events table, one prepared insert stepped per event, each its own
//    commit on disk before the next, in the write-ahead log with full syncs
//    (SQLite's fastest form that loses no committed row to a power cut). Its
//    ratio (store over plain SQLite) is the printed `ratio:`. Plain SQLite
//    with its default rollback journal is printed beside it.
//  - grouped: events handed over a slice at a time, so that those waiting
//    on the store's queue share a commit, against a file that gets one
//    write and fdatasync per event.
// The sides take turns in short slices of events, the side that goes first
// rotating, so that the disk's changing pace falls on all of them alike;
// each ratio is the median over the slices of a side's time against its
// baseline's in the same turn. Every side must end holding all the events,
// and the store's rows must read back as the texts stored.

#include "BenchUtil.h"
#include "OrvikStore.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <sqlite3.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kGroupedEvents = 10000;
constexpr int kSmokeGroupedEvents = 500;
// Each stored event waits for its own commit (a few flushes to the disk), so
// this side runs far fewer.
constexpr int kSingleEvents = 400;
constexpr int kSmokeSingleEvents = 40;
constexpr int kRounds = 3;
// Events of one side's turn.
constexpr int kSingleSlice = 5;
constexpr int kGroupedSlice = 500;
// The one-at-a-time ratio a full run must reach.
constexpr double kGoal = 0.5;
constexpr const char* kWalFullSync = "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;";

class BenchEvent : public OrvikStorableEvent
{
public:
    BenchEvent(std::string text, uint32_t ts) : m_text(std::move(text)), m_ts(ts) {}
    std::string toJsonString() const override { return m_text; }
    uint32_t ts() const override { return m_ts; }

private:
    std::string m_text;
    uint32_t m_ts;
};

std::vector<std::string> MakeTexts(int count)
{
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i)
        texts.push_back(R"({"ts":)" + std::to_string(1765500000 + i) +
                        R"(,"si":12345,"mc":"00AABBCCDDEE","ui":"dev",)" + R"("et":1000,"ei":"event_)" +
                        std::to_string(i % 37) + R"(","kv":{"seq":")" + std::to_string(i) + R"("}})");
    return texts;
}

// A fresh store over a new database file, set to keep every event.
OrvikStore& FreshStore(size_t events)
{
    OrvikStore::destroyInstance();
    std::filesystem::remove(OrvikStore::getInstance().dbFilePath());
    OrvikStore::destroyInstance();
    OrvikStore& store = OrvikStore::getInstance();
    OrvikStoreSettings settings;
    settings.maxStoreEventCount = uint32_t(events) + 1;
    settings.maxLoadEventCount = uint32_t(events);
    store.setSettings(settings);
    store.waitUntilIdle();
    return store;
}

// The store holds exactly the texts, in order.
bool HoldsAll(OrvikStore& store, const std::vector<std::string>& texts)
{
    store.waitUntilIdle();
    if (store.getStoredEventsNum() != texts.size())
        return false;
    std::vector<OrvikStoreEvent> back;
    store.loadCachedEvents(back);
    if (back.size() != texts.size())
        return false;
    for (size_t i = 0; i < back.size(); ++i)
        if (back[i].content != texts[i])
            return false;
    return true;
}

// Signals each completion to the thread that waits for it.
class Completions
{
public:
    std::function<void()> Next()
    {
        return [this] {
            std::lock_guard<std::mutex> guard(m_lock);
            ++m_done;
            m_changed.notify_one();
        };
    }
    void WaitFor(size_t count)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        m_changed.wait(guard, [&] { return m_done >= count; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    size_t m_done = 0;
};

// The store's side: a fresh store over a new database file, fed slices of
// the texts.
class StoreSide
{
public:
    explicit StoreSide(size_t events) : m_store(FreshStore(events)) {}

    // Seconds until the last completion ran, each event handed over only
    // after the one before it was stored.
    double OneAtATime(const std::vector<std::string>& texts, size_t from, size_t count)
    {
        const Clock::time_point start = Clock::now();
        for (size_t i = from; i < from + count; ++i) {
            m_store.storeEvent(std::make_shared<BenchEvent>(texts[i], uint32_t(i)), m_completions.Next());
            m_completions.WaitFor(++m_handed);
        }
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    // Seconds until every completion ran, the slice handed over at once.
    double Grouped(const std::vector<std::string>& texts, size_t from, size_t count)
    {
        const Clock::time_point start = Clock::now();
        for (size_t i = from; i < from + count; ++i)
            m_store.storeEvent(std::make_shared<BenchEvent>(texts[i], uint32_t(i)), m_completions.Next());
        m_handed += count;
        m_completions.WaitFor(m_handed);
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    bool HoldsAll(const std::vector<std::string>& texts) { return ::HoldsAll(m_store, texts); }

private:
    OrvikStore& m_store;
    Completions m_completions;
    size_t m_handed = 0;
};

struct Db
{
    sqlite3* handle = nullptr;
    ~Db() { sqlite3_close_v2(handle); }
};
struct Statement
{
    sqlite3_stmt* handle = nullptr;
    ~Statement() { sqlite3_finalize(handle); }
};

// Plain SQLite: one insert per event, each its own commit, after `pragmas`.
class PlainSide
{
public:
    PlainSide(const std::string& file, const char* pragmas)
    {
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            std::filesystem::remove(file + suffix);
        m_ok =
            sqlite3_open(file.c_str(), &m_db.handle) == SQLITE_OK &&
            sqlite3_exec(m_db.handle, pragmas, nullptr, nullptr, nullptr) == SQLITE_OK &&
            sqlite3_exec(m_db.handle,
                         "create table events(event_id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, content TEXT, "
                         "status INTEGER, send_count INTEGER, ts INTEGER)",
                         nullptr, nullptr, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(m_db.handle, "insert into events(content, status, send_count, ts) values(?1, 1, 0, ?2)",
                               -1, &m_insert.handle, nullptr) == SQLITE_OK;
    }

    double OneAtATime(const std::vector<std::string>& texts, size_t from, size_t count)
    {
        const Clock::time_point start = Clock::now();
        for (size_t i = from; i < from + count && m_ok; ++i) {
            sqlite3_bind_text(m_insert.handle, 1, texts[i].data(), int(texts[i].size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(m_insert.handle, 2, int64_t(i));
            m_ok = sqlite3_step(m_insert.handle) == SQLITE_DONE;
            sqlite3_reset(m_insert.handle);
        }
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    bool Holds(size_t events)
    {
        Statement count;
        return m_ok &&
               sqlite3_prepare_v2(m_db.handle, "select count(*) from events", -1, &count.handle, nullptr) ==
                   SQLITE_OK &&
               sqlite3_step(count.handle) == SQLITE_ROW && sqlite3_column_int64(count.handle, 0) == int64_t(events);
    }

private:
    Db m_db;
    Statement m_insert;
    bool m_ok = false;
};

// One write and fdatasync per event.
class AppendSide
{
public:
    explicit AppendSide(const std::string& file) : m_file(file)
    {
        std::filesystem::remove(file);
        m_fd = open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        m_ok = m_fd >= 0;
    }
    ~AppendSide()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    AppendSide(const AppendSide&) = delete;
    AppendSide& operator=(const AppendSide&) = delete;

    double Append(const std::vector<std::string>& texts, size_t from, size_t count)
    {
        const Clock::time_point start = Clock::now();
        for (size_t i = from; i < from + count && m_ok; ++i) {
            const std::string line = texts[i] + "\n";
            m_expected += line.size();
            m_ok = write(m_fd, line.data(), line.size()) == ssize_t(line.size()) && fdatasync(m_fd) == 0;
        }
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    bool Holds() const { return m_ok && std::filesystem::file_size(m_file) == m_expected; }

private:
    std::string m_file;
    int m_fd = -1;
    bool m_ok = false;
    uintmax_t m_expected = 0;
};

} // namespace

int main(int argc, char** argv)
{
    const bool smoke = SmokeRun(argc, argv);
    const int singleEvents = smoke ? kSmokeSingleEvents : kSingleEvents;
    const int groupedEvents = smoke ? kSmokeGroupedEvents : kGroupedEvents;
    const int rounds = smoke ? 1 : kRounds;

    std::string folder = (std::filesystem::temp_directory_path() / "lumora-bench-XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    setenv("LUMORA_HOME", folder.c_str(), 1);
    const std::vector<std::string> singleTexts = MakeTexts(singleEvents);
    const std::vector<std::string> groupedTexts = MakeTexts(groupedEvents);

    // Seconds per side over all rounds, and per turn each side's time
    // against its baseline's.
    double storeSeconds = 0, walSeconds = 0, defaultSeconds = 0, groupedSeconds = 0, appendSeconds = 0;
    std::vector<double> singleRatios, defaultRatios, groupedRatios;
    const char* failed = nullptr;
    for (int round = 0; round < rounds && !failed; ++round) {
        // One at a time: the store, plain SQLite in the write-ahead log and
        // in its default journal, a slice each in turn.
        {
            StoreSide store(singleTexts.size());
            PlainSide wal(folder + "/plain-wal.db", kWalFullSync);
            PlainSide plainDefault(folder + "/plain-default.db", "");
            for (size_t from = 0, turn = 0; from < singleTexts.size(); from += kSingleSlice, ++turn) {
                const size_t count = std::min<size_t>(kSingleSlice, singleTexts.size() - from);
                double seconds[3] = {0, 0, 0};
                for (size_t k = 0; k < 3; ++k) {
                    const size_t side = (turn + k) % 3;
                    if (side == 0)
                        seconds[0] = store.OneAtATime(singleTexts, from, count);
                    else if (side == 1)
                        seconds[1] = wal.OneAtATime(singleTexts, from, count);
                    else
                        seconds[2] = plainDefault.OneAtATime(singleTexts, from, count);
                }
                storeSeconds += seconds[0];
                walSeconds += seconds[1];
                defaultSeconds += seconds[2];
                singleRatios.push_back(seconds[1] / seconds[0]);
                defaultRatios.push_back(seconds[2] / seconds[0]);
            }
            if (!store.HoldsAll(singleTexts))
                failed = "the store stored one at a time lost or changed events";
            else if (!wal.Holds(singleTexts.size()) || !plainDefault.Holds(singleTexts.size()))
                failed = "plain SQLite failed";
        }
        if (failed)
            break;
        // Grouped: the store given a slice at once, and the durable append.
        {
            StoreSide store(groupedTexts.size());
            AppendSide append(folder + "/append.log");
            for (size_t from = 0, turn = 0; from < groupedTexts.size(); from += kGroupedSlice, ++turn) {
                const size_t count = std::min<size_t>(kGroupedSlice, groupedTexts.size() - from);
                double grouped = 0, appended = 0;
                if (turn % 2 == 0) {
                    grouped = store.Grouped(groupedTexts, from, count);
                    appended = append.Append(groupedTexts, from, count);
                } else {
                    appended = append.Append(groupedTexts, from, count);
                    grouped = store.Grouped(groupedTexts, from, count);
                }
                groupedSeconds += grouped;
                appendSeconds += appended;
                groupedRatios.push_back(appended / grouped);
            }
            if (!store.HoldsAll(groupedTexts))
                failed = "the store stored in groups lost or changed events";
            else if (!append.Holds())
                failed = "the durable append failed";
        }
    }
    OrvikStore::destroyInstance();
    std::filesystem::remove_all(folder);
    if (failed) {
        std::fprintf(stderr, "stat_store: %s\n", failed);
        return 1;
    }

    const double singleTotal = double(singleEvents) * rounds, groupedTotal = double(groupedEvents) * rounds;
    std::printf("%d rounds; slices of %d events one at a time, %d grouped, the sides taking turns\n", rounds,
                kSingleSlice, kGroupedSlice);
    std::printf("one at a time, %d events: storeEvent and wait %.0f events/s\n", singleEvents,
                singleTotal / storeSeconds);
    std::printf("  plain SQLite, write-ahead log, full sync: %.0f events/s (%.2f)\n", singleTotal / walSeconds,
                Median(singleRatios));
    std::printf("  plain SQLite, default rollback journal: %.0f events/s (%.2f)\n", singleTotal / defaultSeconds,
                Median(defaultRatios));
    std::printf("grouped, %d events: storeEvent %.0f events/s, write + fdatasync per event %.0f events/s (%.2f)\n",
                groupedEvents, groupedTotal / groupedSeconds, groupedTotal / appendSeconds, Median(groupedRatios));
    const Spread spread = SpreadOf(singleRatios);
    std::printf("one at a time against the write-ahead log, by slice: %.2f to %.2f\n", spread.min, spread.max);
    std::printf("ratio: %.2f\n", spread.median);
    return spread.median >= kGoal || smoke ? 0 : 1;
}
