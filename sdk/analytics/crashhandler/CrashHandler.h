#pragma once

#include "AnalyticsDataPersiter.h"
#include "CrashReportData.h"
#include "NSExpUpload.h"

#include <memory>
#include <string>
#include <vector>

// Crash rows in the analytics store: made from the reports a crashed run
// left, merged when a crash repeats, chosen for upload and tidied after a
// successful answer. The store is passed in; times are milliseconds since
// 1970 and "today" is given by the caller's local midnight.
class CrashHandler
{
public:
    static constexpr int kMaxRows = 10;
    static constexpr int kRowsPerRequestWlan = 10;
    static constexpr int kRowsPerRequestOther = 3;
    static constexpr const char* kCrashLogName = "crash.log";
    static constexpr const char* kCrashTimesName = "crash_times.log";

    struct AppFacts
    {
        std::string appId;
        std::string appVersion;
        std::string guid;
        std::string qua;
        std::string deviceName;
    };

    explicit CrashHandler(AnalyticsDataPersiter& store) : m_store(store) {}

    static std::shared_ptr<NSExpUpload> buildRecord(const CrashReportData& data, const AppFacts& app);

    // Stores every report file of dir as a row, then deletes the file; a file
    // whose row could not be stored stays for the next import, a file that is
    // not a readable report is deleted. Answers the rows stored.
    int importReports(const std::string& dir, const AppFacts& app);

    // Inserts the record, or merges it into the stored row of the same crash.
    // At most kMaxRows crash rows exist afterwards.
    bool persistCrashToDB(const std::shared_ptr<NSExpUpload>& record);

    // Rows to send now, at most limit: rows never sent first, then rows from
    // before today that repeated after they were sent.
    std::vector<std::shared_ptr<NSExpUpload>> getCrashedNeedUpload(int limit, int64_t todayStart);

    // Only after the server answered the request with result 0: rows from
    // before today are deleted, the others marked sent.
    bool doUploadPostProcess(const std::vector<std::shared_ptr<NSExpUpload>>& sentRows, int64_t todayStart);

    std::vector<std::shared_ptr<NSExpUpload>> allCrashRows();

    // A stable 32-bit hash of the digest text (FNV-1a), zero-extended.
    static int64_t md5Column(const std::string& hash);

private:
    AnalyticsDataPersiter& m_store;
};
