/*
 * Checks reading crash reports back, from text and from disk. Parse turns a report text into a
 * CrashReportData and refuses text that lacks the parts it needs. TimeFromName decides by file
 * name alone what counts as a report, ListReports picks such files from a directory, and ReadFile
 * adds the path and the time from the name to the parsed fields.
 */
#include <gtest/gtest.h>

#include <string>

#include "CrashReportData.h"
#include "TempDir.h"

namespace {

// A small complete report with two frames and two images. One image name has a leading plus sign
// and one has none, so the reader must cope with both.
const char kReport[] = "Hardware Model: x86_64\n"
                       "Process: game [42]\n"
                       "Report Version:  104\n\n"
                       "\nException Code: SIGBUS,BUS_ADRERR\n"
                       "Exception Addr: 0x7f00\n"
                       "Crashed Thread: 0\n\n"
                       "Thread 0 Crashed:\n"
                       "0 game 0x00401000 0x00400000 + 4096\n"
                       "1 libc.so.6 0x7f001000 0x7f000000 + 4096\n"
                       "\n"
                       "Thread 0 crashed with X86 Thread State (64-bit):\n"
                       "   rax: 0x0000000000000000\n\n"
                       "Binary Images:\n"
                       "  0x400000 -   0x40ffff +game x86_64 <00112233445566778899aabbccddeeff> /opt/game\n"
                       "0x7f000000 - 0x7f0fffff  libc.so.6 x86_64 <ffeeddccbbaa99887766554433221100> /lib/libc.so.6\n";

TEST(CrashReportReader, ReadsTheRecordFieldsOfAReport)
{
    CrashReportData data;
    ASSERT_TRUE(CrashReportReader::Parse(kReport, data));
    EXPECT_EQ(data.type, "SIGBUS");
    EXPECT_EQ(data.error, "BUS_ADRERR");
    EXPECT_EQ(data.address, "0x7f00");
    EXPECT_EQ(data.thread, "0");
    // The stack starts after the "Crashed:" heading and stops at the blank line, so the register
    // dump is not part of it.
    EXPECT_EQ(data.errorStack, "0 game 0x00401000 0x00400000 + 4096\n1 libc.so.6 0x7f001000 0x7f000000 + 4096\n");
    EXPECT_EQ(data.crashStackShortNames, (std::vector<std::string>{"game", "libc.so.6"}));
    // The second column of each frame, joined without a separator: 0x00401000 followed by
    // 0x7f001000.
    EXPECT_EQ(data.addresses, "0x004010000x7f001000");
    EXPECT_EQ(data.processName, "game");
    // The id comes from the image whose name matches the Process line, here "game" without its
    // [42].
    EXPECT_EQ(data.processUUID, "00112233445566778899aabbccddeeff");
    // Each image becomes name;architecture;id and ends in "#", the last one too. The plus sign
    // before "game" is gone.
    EXPECT_EQ(data.binInfo, "game;x86_64;00112233445566778899aabbccddeeff#"
                            "libc.so.6;x86_64;ffeeddccbbaa99887766554433221100#");
    EXPECT_EQ(data.text, kReport);
}

TEST(CrashReportReader, RefusesTextsThatAreNotReports)
{
    // A report needs both the version line and an exception line with a name and a code. The
    // middle rows each lack one of these: no exception, no version, and SIGSEGV without a code
    // after a comma.
    const char* rows[] = {
        "",
        "Report Version:  104\n",
        "Exception Code: SIGSEGV,SEGV_MAPERR\n",
        "Report Version:  104\nException Code: SIGSEGV\n",
        "\xff\xfe\x00garbage",
    };
    for (const char* text : rows) {
        CrashReportData data;
        EXPECT_FALSE(CrashReportReader::Parse(text, data)) << text;
    }
    CrashReportData data;
    EXPECT_FALSE(CrashReportReader::Parse(std::string(CrashReportReader::kMaxReportBytes + 1, 'x'), data));
}

TEST(CrashReportReader, NamesOnlyReportFilesAndReadsTheirTime)
{
    // The date must be a real one in digits, so month 13 and "3a" are refused. A trailing number
    // such as _2 is allowed.
    struct
    {
        const char* name;
        bool report;
    } rows[] = {
        {"crash_2026_12_12_20_30_00.log", true},
        {"crash_2026_12_12_20_30_00_2.log", true},
        {"crash_2026_12_12_20_30_00.txt", false},
        {"crash_2026_13_12_20_30_00.log", false},
        {"crash_2026_12_12_20_3a_00.log", false},
        {"crash_times.log", false},
        {"crash.log", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CrashReportReader::TimeFromName(row.name) >= 0, row.report) << row.name;

    TempDir dir;
    for (const auto& row : rows)
        dir.WriteFile(row.name, kReport);
    const std::vector<std::string> reports = CrashReportReader::ListReports(dir.Path());
    // Seven files hold the same valid report, so only their names can explain why two are listed.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], dir.File("crash_2026_12_12_20_30_00.log"));

    CrashReportData data;
    ASSERT_TRUE(CrashReportReader::ReadFile(reports[1], data));
    // The _2 suffix does not count towards the time, so both files give the same one.
    EXPECT_EQ(data.time, CrashReportReader::TimeFromName("crash_2026_12_12_20_30_00.log"));
    EXPECT_EQ(data.crashPath, reports[1]);
    EXPECT_FALSE(CrashReportReader::ReadFile(dir.File("missing.log"), data));
}

} // namespace
