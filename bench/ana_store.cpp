// Writes event records into the analytics record store the way the
// write-behind queue does (saveObjects in batches of 20) and, in the same
// run, the same enciphered blobs into a table of the same shape by plain
// SQLite: one prepared statement, a transaction per 20 rows. Each side
// starts from a new database file in the same folder; both must end with
// every row, and the store's rows must read back as the records written.
#include "AnaEncryptUtil.h"
#include "AnaSqlitePersistHandler.h"
#include "AnalyticsPersistObjectRegister.h"
#include "BenchUtil.h"
#include "BriskInputStream.h"
#include "BriskOutputStream.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sqlite3.h>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

// Rows per saveObjects call and per plain transaction. Both sides must share it, or the ratio
// would compare different numbers of commits.
constexpr int kBatch = 20;
constexpr int kRows = 10000;
constexpr int kSmokeRows = 1000;
// Odd, so the median is a true middle run: index 5 / 2 = 2 of the five sorted values.
constexpr int kRounds = 5;

// A user event of the size the SDK keeps: a name, times and a few
// parameters, coded with the SDK's codec.
class BenchEventRecord : public AnalyticsPersistObject
{
public:
    std::string name;
    int64_t elapse = 0;
    std::map<std::string, std::string> params;

    // The tags 0 to 3 are the contract with setEncodeData: a field must be read under the number
    // it was written with.
    std::optional<std::vector<char>> encodeData() const override
    {
        analyticsplover::BriskOutputStream os;
        os.write(name, 0);
        os.write(time, 1);
        os.write(elapse, 2);
        os.write(params, 3);
        return os.bytes();
    }

    // Reads tags 0, 2 and 3; the time under tag 1 is not taken from the blob, and StoreSide does
    // not compare it.
    bool setEncodeData(const std::vector<char>& data) override
    {
        analyticsplover::BriskInputStream is(data.data(), data.size());
        is.read(name, 0, true);
        is.read(elapse, 2, true);
        is.read(params, 3, true);
        return true;
    }
};

std::vector<std::shared_ptr<BenchEventRecord>> MakeRecords(int rows)
{
    // The records depend on the index alone, so runs are repeatable. Names recur every 37 rows
    // (row 40 is "event_3"), while time, elapse and "seq" differ from row to row.
    std::vector<std::shared_ptr<BenchEventRecord>> records;
    for (int i = 0; i < rows; ++i) {
        auto record = std::make_shared<BenchEventRecord>();
        record->type = kAnaPersistTypeEventRecord;
        record->priority = 2;
        record->time = 1765500000000LL + i;
        record->name = "event_" + std::to_string(i % 37);
        record->elapse = i;
        record->params = {{"quarluid", "Q 1"}, {"param_IMEI", "G"}, {"prod_ver", "1.0"}, {"seq", std::to_string(i)}};
        records.push_back(std::move(record));
    }
    return records;
}

// Returns the seconds spent in the saveObjects loop alone; opening the database and reading back
// are not timed. On failure it returns 0 with rowsAfter at -1, which main rejects before it
// divides by the time.
double StoreSide(const std::vector<std::shared_ptr<BenchEventRecord>>& records, int64_t& rowsAfter, bool& readsBack)
{
    // The handler goes before its file does, so no open connection is left on a deleted file. The
    // file is removed before getDefaultHandler is called, so the new store begins without the last
    // round's rows.
    AnaSqlitePersistHandler::destroyDefaultHandler();
    std::filesystem::remove(AnaSqlitePersistHandler::getDefaultHandlerWithOutInitDB().dbFilePath());
    AnaSqlitePersistHandler& store = AnaSqlitePersistHandler::getDefaultHandler();
    rowsAfter = -1;
    readsBack = false;
    if (!store.isInited())
        return 0;

    const Clock::time_point start = Clock::now();
    for (size_t at = 0; at < records.size(); at += kBatch) {
        // std::min cuts the last batch short when the rows do not divide evenly: 45 records would
        // go as 20, 20 and 5.
        AnaObjectList batch(records.begin() + at, records.begin() + std::min(records.size(), at + kBatch));
        AnaError error;
        if (!store.saveObjects(batch, &error)) {
            std::fprintf(stderr, "saveObjects: %s\n", error.description.c_str());
            return 0;
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    rowsAfter = store.getObjectCount(nullptr);
    std::optional<AnaObjectList> back = store.getObjectsWithCount(int(records.size()), nullptr);
    readsBack = back && back->size() == records.size();
    // Rows are compared by position, so the store must return them in the order written. As elapse
    // is the record's index, a swapped row shows up. The loop stops at the first mismatch.
    for (size_t i = 0; readsBack && i < records.size(); ++i) {
        auto record = std::dynamic_pointer_cast<BenchEventRecord>((*back)[i]);
        readsBack = record && record->name == records[i]->name && record->elapse == records[i]->elapse;
    }
    return seconds;
}

// blobs[i] must belong to records[i]. The blobs arrive ready-made, so neither encoding nor
// enciphering falls within this side's time.
double PlainSide(const std::string& file, const std::vector<std::vector<char>>& blobs,
                 const std::vector<std::shared_ptr<BenchEventRecord>>& records, int64_t& rowsAfter)
{
    std::filesystem::remove(file);
    rowsAfter = -1;
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
        // SQLite can hand out a handle even when opening fails, and that one needs closing too.
        sqlite3_close(db);
        return 0;
    }
    sqlite3_exec(db, "PRAGMA encoding = \"UTF-8\"", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA auto_vacuum=1", nullptr, nullptr, nullptr);
    sqlite3_exec(db,
                 "create table if not exists ana_persist (id integer primary key, type integer, priority "
                 "integer,encLength integer,time integer, count integer, md5 integer, encodeData blob)",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "insert into ana_persist (type,priority,time,encodeData,encLength,count,md5) values "
                       "(?,?,?,?,?,?,?)",
                       -1, &insert, nullptr);

    const Clock::time_point start = Clock::now();
    // If the statement could not be prepared, the loop is skipped and rowsAfter stays -1.
    bool ok = insert != nullptr;
    for (size_t at = 0; ok && at < blobs.size(); at += kBatch) {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (size_t i = at; ok && i < std::min(blobs.size(), at + kBatch); ++i) {
            const BenchEventRecord& record = *records[i];
            sqlite3_bind_int(insert, 1, record.type);
            sqlite3_bind_int(insert, 2, record.priority);
            sqlite3_bind_int64(insert, 3, record.time);
            // Parameters follow the insert's column list, not the table's, so the blob is fourth.
            // SQLITE_STATIC makes SQLite read the bytes in place without a copy; blobs outlives
            // the step, as that requires.
            sqlite3_bind_blob(insert, 4, blobs[i].data(), int(blobs[i].size()), SQLITE_STATIC);
            sqlite3_bind_int(insert, 5, int(blobs[i].size()));
            sqlite3_bind_int(insert, 6, record.count);
            sqlite3_bind_int64(insert, 7, record.md5);
            ok = sqlite3_step(insert) == SQLITE_DONE;
            // A statement must be reset before it can be bound and stepped again for the next row.
            sqlite3_reset(insert);
        }
        // COMMIT stands left of the && so that it runs even after a failed row and ends the
        // transaction; `ok` stays false in that case.
        ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    sqlite3_finalize(insert);

    sqlite3_stmt* count = nullptr;
    if (ok && sqlite3_prepare_v2(db, "select count(*) from ana_persist", -1, &count, nullptr) == SQLITE_OK &&
        sqlite3_step(count) == SQLITE_ROW)
        rowsAfter = sqlite3_column_int64(count, 0);
    // Statements are finalized before the close, because sqlite3_close refuses a connection that
    // still has one. Finalizing null does nothing.
    sqlite3_finalize(count);
    sqlite3_close(db);
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    const bool smoke = SmokeRun(argc, argv);
    const int rows = smoke ? kSmokeRows : kRows;
    const int rounds = smoke ? 1 : kRounds;

    // A user folder of the run's own, on the same disk as the system's
    // temporary files; both databases live in its Documents folder.
    std::string folder = (std::filesystem::temp_directory_path() / "lumora-bench-XXXXXX").string();
    // mkdtemp replaces the X's inside the string itself, so from here on `folder` holds the real
    // name.
    if (!mkdtemp(folder.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    // Must come before the store is first used, so that its database lands in this folder.
    setenv("LUMORA_HOME", folder.c_str(), 1);
    // Ties the type number to the class, so that rows read back can become BenchEventRecord
    // objects, which the cast in StoreSide demands.
    AnalyticsPersistObjectRegister::sharedInstance().registPersisteObjectType<BenchEventRecord>(
        kAnaPersistTypeEventRecord);

    const std::vector<std::shared_ptr<BenchEventRecord>> records = MakeRecords(rows);
    const std::string key = AnaEncryptUtil::defaultResponseKey();
    std::vector<std::vector<char>> blobs;
    for (const auto& record : records) {
        // Done once ahead of the rounds, so each plain run inserts the same bytes.
        std::optional<std::vector<char>> blob = AnaEncryptUtil::enCryptDES(*record->encodeData(), key);
        if (!blob) {
            std::fprintf(stderr, "no row key (is LUMORA_BUNDLE set?)\n");
            std::filesystem::remove_all(folder);
            return 1;
        }
        blobs.push_back(std::move(*blob));
    }
    const std::string plainFile = folder + "/Documents/plain.db";

    int status = 0;
    std::vector<double> storeRates, plainRates, ratios;
    for (int round = 0; round < rounds; ++round) {
        int64_t storeRows = 0, plainRows = 0;
        bool readsBack = false;
        const double storeSeconds = StoreSide(records, storeRows, readsBack);
        // Neither PlainSide nor sqlite3_open creates the Documents folder, so it has to exist by
        // the time this runs.
        const double plainSeconds = PlainSide(plainFile, blobs, records, plainRows);
        // Checked before the divisions below, as a failed side may report 0 seconds. One bad round
        // ends the run with status 1 and no figures.
        if (storeRows != rows || plainRows != rows || !readsBack) {
            std::fprintf(stderr, "round %d: store has %lld rows (%s), plain SQLite %lld; %d written\n", round,
                         static_cast<long long>(storeRows), readsBack ? "reading back" : "not reading back",
                         static_cast<long long>(plainRows), rows);
            status = 1;
            break;
        }
        storeRates.push_back(rows / storeSeconds);
        plainRates.push_back(rows / plainSeconds);
        // Plain time over store time is the store's speed relative to plain SQLite: 2 s against 4
        // s gives 0.50, half as fast. It is taken within a round, so both times come from similar
        // conditions, and its median need not equal the quotient of the two median rates.
        ratios.push_back(plainSeconds / storeSeconds);
    }
    // The store lets go of its database before the folder is deleted; this cleanup also runs after
    // a failed round.
    AnaSqlitePersistHandler::destroyDefaultHandler();
    std::filesystem::remove_all(folder);
    if (status != 0)
        return status;

    std::printf("%d event records in batches of %d, median of %d rounds\n", rows, kBatch, rounds);
    std::printf("store saveObjects: %.0f rows/s\n", Median(storeRates));
    std::printf("plain SQLite, 20-row transactions: %.0f rows/s\n", Median(plainRates));
    std::printf("ratio: %.2f\n", Median(ratios));
    return 0;
}
