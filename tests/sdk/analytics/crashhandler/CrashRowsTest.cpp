/*
 * Follows crash records through the database from first storage to removal. persistCrashToDB
 * stores a record or merges it into the row of the same crash, getCrashedNeedUpload picks the rows
 * due for a request, and doUploadPostProcess drops or marks them after a successful answer.
 * importReports feeds the same path from report files left by an earlier run. Times are in
 * milliseconds, and the "today" passed in is a local midnight that divides old rows from current
 * ones.
 */
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "AnaSqlitePersistHandler.h"
#include "AnaTestRecord.h"
#include "CrashHandler.h"
#include "TempDir.h"

namespace {

constexpr int64_t kToday = 1765497600000;        // local midnight the tests call "today"
constexpr int64_t kYesterday = kToday - 3600000; // an hour before it

class CrashRows : public testing::Test
{
protected:
    // The store is replaced first and its address taken afterwards; a pointer taken earlier would
    // refer to the old store.
    void SetUp() override
    {
        ResetAnaStore();
        m_store = &AnaSqlitePersistHandler::getDefaultHandler();
    }
    void TearDown() override
    {
        AnaSqlitePersistHandler::destroyDefaultHandler();
        AnalyticsPersistObjectRegister::sharedInstance().reset();
    }

    // The address list is what the tests vary to make crashes distinct. Records that keep the
    // default count as the same crash and merge.
    static CrashReportData Crash(int64_t time, const std::string& addresses = "0x00401000")
    {
        CrashReportData data;
        data.time = time;
        data.type = "SIGSEGV";
        data.error = "SEGV_MAPERR";
        data.address = "0x10";
        data.addresses = addresses;
        data.text = "Report Version:  104\n";
        return data;
    }

    std::shared_ptr<NSExpUpload> Record(int64_t time, const std::string& addresses = "0x00401000")
    {
        return CrashHandler::buildRecord(Crash(time, addresses), m_app);
    }

    // Made after SetUp has replaced the default store.
    AnaSqlitePersistHandler* m_store = nullptr;
    // Each call makes a new handler on the same store, so whatever the tests see from one call to
    // the next has gone through the database.
    CrashHandler Handler() { return CrashHandler(*m_store); }
    CrashHandler::AppFacts m_app{"app-1", "1.0.0", "", "", "host"};
};

std::string AttachmentText(const NSExpUpload& row, const std::string& name)
{
    for (const auto& attachment : row.model.attachmentList) {
        if (attachment.fileName == name)
            return std::string(attachment.data.begin(), attachment.data.end());
    }
    return "<none>";
}

TEST_F(CrashRows, RepeatedCrashMergesIntoOneRowThatIsStillSent)
{
    ASSERT_TRUE(Handler().persistCrashToDB(Record(kToday + 1000)));
    ASSERT_TRUE(Handler().persistCrashToDB(Record(kToday + 2000)));

    const auto rows = Handler().allCrashRows();
    ASSERT_EQ(rows.size(), 1u);
    // A merged row has type "200", while a crash seen once has "100", as the import test below
    // shows.
    EXPECT_EQ(rows[0]->model.crashType, "200");
    // Merging leaves count at 1. The repeats are recorded in crash_times.log, and the row's time
    // moves to the latest crash.
    EXPECT_EQ(rows[0]->count, 1);
    EXPECT_EQ(rows[0]->time, kToday + 2000);
    // The times are joined by semicolons, oldest first, with none at the end. Each further crash
    // appends one.
    EXPECT_EQ(AttachmentText(*rows[0], "crash_times.log"),
              std::to_string(kToday + 1000) + ";" + std::to_string(kToday + 2000));
    EXPECT_EQ(AttachmentText(*rows[0], "crash.log"), "Report Version:  104\n");

    // Merged before its first upload, it is still due.
    EXPECT_EQ(Handler().getCrashedNeedUpload(CrashHandler::kRowsPerRequestOther, kToday).size(), 1u);

    // The third crash meets a row that is already merged, so the list must be extended and not
    // started anew.
    ASSERT_TRUE(Handler().persistCrashToDB(Record(kToday + 3000)));
    EXPECT_EQ(AttachmentText(*Handler().allCrashRows()[0], "crash_times.log"), std::to_string(kToday + 1000) + ";" +
                                                                                   std::to_string(kToday + 2000) + ";" +
                                                                                   std::to_string(kToday + 3000));
}

TEST_F(CrashRows, EleventhCrashEvictsTheOldestRow)
{
    // Eleven different address lists prevent merging, so there is one row too many. The crash with
    // i = 0 has time kToday and is the one that must go.
    for (int i = 0; i < 11; ++i)
        ASSERT_TRUE(Handler().persistCrashToDB(Record(kToday + i, "0x" + std::to_string(i))));
    const auto rows = Handler().allCrashRows();
    ASSERT_EQ(rows.size(), static_cast<size_t>(CrashHandler::kMaxRows));
    for (const auto& row : rows)
        EXPECT_NE(row->time, kToday) << "the first crash should have gone";
}

TEST_F(CrashRows, RequestCarriesThreeRowsOffWlanAndTenOnIt)
{
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(Handler().persistCrashToDB(Record(kToday + i, "0x" + std::to_string(i))));
    // Ten rows are due, but off WLAN a request takes only three.
    EXPECT_EQ(Handler().getCrashedNeedUpload(CrashHandler::kRowsPerRequestOther, kToday).size(), 3u);
    EXPECT_EQ(Handler().getCrashedNeedUpload(CrashHandler::kRowsPerRequestWlan, kToday).size(), 10u);
}

TEST_F(CrashRows, OnlyASuccessfulAnswerRetiresRows)
{
    // Different addresses keep these as two rows, one on each side of the midnight passed in as
    // today.
    ASSERT_TRUE(Handler().persistCrashToDB(Record(kToday + 5, "0xa")));
    ASSERT_TRUE(Handler().persistCrashToDB(Record(kYesterday, "0xb")));

    // A failed request does no post-processing: both stay due.
    auto due = Handler().getCrashedNeedUpload(CrashHandler::kRowsPerRequestWlan, kToday);
    ASSERT_EQ(due.size(), 2u);

    ASSERT_TRUE(Handler().doUploadPostProcess(due, kToday));
    // Yesterday's row is gone; today's is kept, marked sent, not due again.
    auto rows = Handler().allCrashRows();
    // The answer removes rows from before today and only marks those from today, so that a repeat
    // on the same day can still merge into the row.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0]->sent);
    EXPECT_TRUE(Handler().getCrashedNeedUpload(CrashHandler::kRowsPerRequestWlan, kToday).empty());

    // A repeat after the upload goes again the next day; with no repeat the
    // row is dropped the next day.
    ASSERT_TRUE(Handler().persistCrashToDB(Record(kToday + 6, "0xa")));
    // 86400000 milliseconds are 24 hours, so this is the next midnight.
    const int64_t tomorrow = kToday + 86400000;
    due = Handler().getCrashedNeedUpload(CrashHandler::kRowsPerRequestWlan, tomorrow);
    // The row is due again because the crash at kToday + 6 came after it was sent.
    ASSERT_EQ(due.size(), 1u);
    // Seen from tomorrow the row's time lies before midnight, so this answer deletes it where the
    // earlier one only marked it.
    ASSERT_TRUE(Handler().doUploadPostProcess(due, tomorrow));
    EXPECT_TRUE(Handler().allCrashRows().empty());
}

TEST_F(CrashRows, NextStartStoresReportFilesAsFirstOccurrenceRows)
{
    TempDir reports;
    reports.WriteFile("crash_2026_12_12_20_30_00.log", "Report Version:  104\n\n"
                                                       "\nException Code: SIGSEGV,SEGV_MAPERR\n"
                                                       "Exception Addr: 0x10\n");
    // The name is that of a report but the text is not, so the file is listed, refused by the
    // parser and removed.
    reports.WriteFile("crash_2026_12_12_20_31_00.log", "not a report");
    // Counts the rows stored, not the files handled: two files give 1.
    EXPECT_EQ(Handler().importReports(reports.Path(), m_app), 1);
    EXPECT_TRUE(CrashReportReader::ListReports(reports.Path()).empty());

    const auto rows = Handler().allCrashRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->type, kAnaPersistTypeExpUpload);
    EXPECT_EQ(rows[0]->model.crashType, "100");
    EXPECT_EQ(rows[0]->model.exceptionType, "SIGSEGV");
    EXPECT_EQ(rows[0]->model.causedBy, "SEGV_MAPERR");
    // The sample report has no "Crashed Thread" line, and a missing thread is stored as the text
    // "nil".
    EXPECT_EQ(rows[0]->model.threadName, "nil");
    // A first occurrence carries only the report text; crash_times.log is added when a repeat is
    // merged.
    ASSERT_EQ(rows[0]->model.attachmentList.size(), 1u);
    EXPECT_EQ(rows[0]->model.attachmentList[0].type, exceptionupload::kAttachmentTypeLog);
    EXPECT_EQ(rows[0]->model.attachmentList[0].fileName, "crash.log");
    EXPECT_EQ(rows[0]->model.hash.size(), 32u);
}

} // namespace

// A report is the only trace of its crash: while the store cannot take its
// row the file waits for a later start. A file that is no report is gone at
// once, as nothing could ever store it.
TEST_F(CrashRows, ReportFileStaysUntilItsRowIsStored)
{
    TempDir reports;
    const std::string report = "crash_2026_12_12_20_30_00.log";
    reports.WriteFile(report, "Report Version:  104\n\n"
                              "\nException Code: SIGSEGV,SEGV_MAPERR\n"
                              "Exception Addr: 0x10\n");
    reports.WriteFile("crash_2026_12_12_20_31_00.log", "not a report");

    // Closing the database makes the row impossible to store while m_store itself stays valid, so
    // it can be reopened below.
    ASSERT_TRUE(m_store->closeDB(nullptr));
    EXPECT_EQ(Handler().importReports(reports.Path(), m_app), 0);
    // Only the real report may remain. The unreadable file is deleted even though the store is
    // closed.
    EXPECT_EQ(CrashReportReader::ListReports(reports.Path()), std::vector<std::string>{reports.File(report)});

    AnaError error;
    ASSERT_TRUE(m_store->initDB(&error)) << error.description;
    // The second import finds the file that was kept, stores its row and only then removes it.
    EXPECT_EQ(Handler().importReports(reports.Path(), m_app), 1);
    EXPECT_TRUE(CrashReportReader::ListReports(reports.Path()).empty());
    const auto rows = Handler().allCrashRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->model.exceptionType, "SIGSEGV");
}
