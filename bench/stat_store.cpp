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
//  - grouped: every event handed over at once, so that those waiting on the
//    store's queue share a commit, against a file that gets one write and
//    fdatasync per event.
// Every side must end holding all the events, and the store's rows must read
// back as the texts stored.

#include "BenchUtil.h"
#include "OrvikStore.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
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

// Seconds until the last completion ran, each event handed over only after
// the one before it was stored.
double StoreOneAtATime(const std::vector<std::string>& texts, bool& holdsAll)
{
    OrvikStore& store = FreshStore(texts.size());
    Completions completions;
    const Clock::time_point start = Clock::now();
    for (size_t i = 0; i < texts.size(); ++i) {
        store.storeEvent(std::make_shared<BenchEvent>(texts[i], uint32_t(i)), completions.Next());
        completions.WaitFor(i + 1);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    holdsAll = HoldsAll(store, texts);
    return seconds;
}

// Seconds until every completion ran, all events handed over at once.
double StoreGrouped(const std::vector<std::string>& texts, bool& holdsAll)
{
    OrvikStore& store = FreshStore(texts.size());
    Completions completions;
    const Clock::time_point start = Clock::now();
    for (size_t i = 0; i < texts.size(); ++i)
        store.storeEvent(std::make_shared<BenchEvent>(texts[i], uint32_t(i)), completions.Next());
    completions.WaitFor(texts.size());
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    holdsAll = HoldsAll(store, texts);
    return seconds;
}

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
double PlainSqlite(const std::string& file, const char* pragmas, const std::vector<std::string>& texts,
                   bool& holdsAll)
{
    holdsAll = false;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        std::filesystem::remove(file + suffix);
    Db db;
    if (sqlite3_open(file.c_str(), &db.handle) != SQLITE_OK ||
        sqlite3_exec(db.handle, pragmas, nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db.handle,
                     "create table events(event_id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, content TEXT, "
                     "status INTEGER, send_count INTEGER, ts INTEGER)",
                     nullptr, nullptr, nullptr) != SQLITE_OK)
        return 0;
    Statement insert;
    if (sqlite3_prepare_v2(db.handle, "insert into events(content, status, send_count, ts) values(?1, 1, 0, ?2)", -1,
                           &insert.handle, nullptr) != SQLITE_OK)
        return 0;
    bool ok = true;
    const Clock::time_point start = Clock::now();
    for (size_t i = 0; i < texts.size() && ok; ++i) {
        sqlite3_bind_text(insert.handle, 1, texts[i].data(), int(texts[i].size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert.handle, 2, int64_t(i));
        ok = sqlite3_step(insert.handle) == SQLITE_DONE;
        sqlite3_reset(insert.handle);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    Statement count;
    holdsAll = ok &&
               sqlite3_prepare_v2(db.handle, "select count(*) from events", -1, &count.handle, nullptr) == SQLITE_OK &&
               sqlite3_step(count.handle) == SQLITE_ROW && sqlite3_column_int64(count.handle, 0) == int64_t(texts.size());
    return seconds;
}

// One write and fdatasync per event.
double DurableAppend(const std::string& file, const std::vector<std::string>& texts, bool& holdsAll)
{
    std::filesystem::remove(file);
    holdsAll = false;
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return 0;
    bool ok = true;
    uintmax_t expected = 0;
    const Clock::time_point start = Clock::now();
    for (const std::string& text : texts) {
        std::string line = text + "\n";
        expected += line.size();
        ok = ok && write(fd, line.data(), line.size()) == ssize_t(line.size()) && fdatasync(fd) == 0;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    close(fd);
    holdsAll = ok && std::filesystem::file_size(file) == expected;
    return seconds;
}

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
    const std::string plainFile = folder + "/plain.db";
    const std::string appendFile = folder + "/append.log";

    std::vector<double> singleRates, walRates, defaultRates, singleRatios, defaultRatios, groupedRates, appendRates,
        groupedRatios;
    const char* failed = nullptr;
    for (int round = 0; round < rounds && !failed; ++round) {
        bool storeHolds = false, walHolds = false, defaultHolds = false, groupedHolds = false, appendHolds = false;
        const double single = StoreOneAtATime(singleTexts, storeHolds);
        const double wal = PlainSqlite(plainFile, kWalFullSync, singleTexts, walHolds);
        const double plainDefault = PlainSqlite(plainFile, "", singleTexts, defaultHolds);
        const double grouped = StoreGrouped(groupedTexts, groupedHolds);
        const double append = DurableAppend(appendFile, groupedTexts, appendHolds);
        if (!storeHolds || single <= 0)
            failed = "the store stored one at a time lost or changed events";
        else if (!walHolds || wal <= 0 || !defaultHolds || plainDefault <= 0)
            failed = "plain SQLite failed";
        else if (!groupedHolds || grouped <= 0)
            failed = "the store stored in groups lost or changed events";
        else if (!appendHolds || append <= 0)
            failed = "the durable append failed";
        if (failed)
            break;
        singleRates.push_back(singleEvents / single);
        walRates.push_back(singleEvents / wal);
        defaultRates.push_back(singleEvents / plainDefault);
        singleRatios.push_back(wal / single);
        defaultRatios.push_back(plainDefault / single);
        groupedRates.push_back(groupedEvents / grouped);
        appendRates.push_back(groupedEvents / append);
        groupedRatios.push_back(append / grouped);
    }
    OrvikStore::destroyInstance();
    std::filesystem::remove_all(folder);
    if (failed) {
        std::fprintf(stderr, "stat_store: %s\n", failed);
        return 1;
    }

    std::printf("median of %d rounds\n", rounds);
    std::printf("one at a time, %d events: storeEvent and wait %.0f events/s\n", singleEvents, Median(singleRates));
    std::printf("  plain SQLite, write-ahead log, full sync: %.0f events/s (%.2f)\n", Median(walRates),
                Median(singleRatios));
    std::printf("  plain SQLite, default rollback journal: %.0f events/s (%.2f)\n", Median(defaultRates),
                Median(defaultRatios));
    std::printf("grouped, %d events: storeEvent %.0f events/s, write + fdatasync per event %.0f events/s (%.2f)\n",
                groupedEvents, Median(groupedRates), Median(appendRates), Median(groupedRatios));
    std::printf("ratio: %.2f\n", Median(singleRatios));
    return Median(singleRatios) >= kGoal || smoke ? 0 : 1;
}
