/*
 * Crashes child processes on purpose and inspects what they leave behind. v3oCrashReport is
 * installed first and CBugReport over it, so one crash yields both a marker and a report file. The
 * child dies inside EXPECT_EXIT, and the parent learns of it only through the exit status and
 * those files. The reports are then read back with CrashReportReader. A last test checks the time
 * stamp used in report names, with no crash involved.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "CBugReport.h"
#include "CrashReportData.h"
#include "TempDir.h"
#include "v3oCrashReport.h"

namespace {

void WriteToNowhere()
{
    // A fixed, unmapped address: the code is SEGV_MAPERR. The address goes
    // through a volatile so the optimiser cannot see the constant and turn the
    // store into a compile-time bounds error.
    volatile uintptr_t address = 0x10;
    *reinterpret_cast<volatile int*>(address) = 1;
}

// A file that cannot be opened gives an empty string, which then fails the text checks of the
// caller.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class CrashCapture : public testing::Test
{
protected:
    // The marker lies at a fixed path outside the temporary directory, so an old one could pass
    // for this test's result.
    void SetUp() override { unlink(v3oCrashReport::MarkerPath().c_str()); }

    // Evaluated inside the EXPECT_EXIT statements, so pid and ppid are those of the crashing child
    // and not of the test runner. The report directory belongs to the fixture, which lets the
    // parent find the file afterwards.
    BRInitParam_ Params() const
    {
        BRInitParam_ param;
        param.identifier = "com.lumora.test";
        param.version = "1.0.0";
        param.processName = "ana_crashhandler_test";
        param.parentName = "ctest";
        param.osVersion = "Linux";
        param.reportDir = m_reports.Path();
        param.sdkLines = "Quarl SDK Version: 1.0\n";
        param.pid = getpid();
        param.ppid = getppid();
        return param;
    }

    // Starts the platform's handlers, then ours over them, then crashes.
    void CrashChild(int signal)
    {
        v3oCrashReport::Install();
        if (!CBugReport::Init(Params()))
            _exit(2);
        // WriteToNowhere raises a real fault, so the kernel supplies the code and address that the
        // report must show.
        if (signal == SIGSEGV)
            WriteToNowhere();
        else
            abort();
        // Reached only if the crash was survived. A normal exit, here or with code 2 above, does
        // not match KilledBySignal and so fails the test.
        _exit(0);
    }

    TempDir m_reports;
};

TEST_F(CrashCapture, ChildDiesOfItsSignalLeavingMarkerAndReport)
{
    // The SIGABRT row stops after the comma and leaves open which code name follows, while the
    // fault row pins SEGV_MAPERR.
    struct
    {
        int signal;
        const char* marker;
        const char* code;
    } rows[] = {
        {SIGSEGV, "[SIGNAL = SIGSEGV]", "Exception Code: SIGSEGV,SEGV_MAPERR"},
        {SIGABRT, "[SIGNAL = SIGABRT]", "Exception Code: SIGABRT,"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.marker);
        // The child must still die of the original signal: the handlers may record the crash but
        // not swallow it.
        EXPECT_EXIT(CrashChild(row.signal), testing::KilledBySignal(row.signal), "");
        EXPECT_EQ(v3oCrashReport::TakePreviousMarker(), row.marker);

        const std::vector<std::string> reports = CrashReportReader::ListReports(m_reports.Path());
        // Exactly one report is expected per row, so each pass deletes its file at the end;
        // otherwise the second pass would find two.
        ASSERT_EQ(reports.size(), 1u);
        const std::string& path = reports[0];
        EXPECT_TRUE(std::regex_search(path, std::regex("/crash_\\d{4}_\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d\\d\\.log$")))
            << path;
        struct stat info;
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        // Owner read and write only; the mask 0777 removes the file type bits before comparing.
        EXPECT_EQ(info.st_mode & 0777, 0600u);

        const std::string text = ReadAll(path);
        EXPECT_NE(text.find("Report Version:  104\n"), std::string::npos);
        EXPECT_NE(text.find(row.code), std::string::npos) << text;
        EXPECT_NE(text.find("Identifier: com.lumora.test\nVersion:  1.0.0\n"), std::string::npos);
        EXPECT_NE(text.find("Quarl SDK Version: 1.0\n"), std::string::npos);
        EXPECT_NE(text.find("Binary Images:\n"), std::string::npos);

        // The same file has to satisfy the reader used at the next start, so a change of report
        // layout must be made on both sides.
        CrashReportData data;
        ASSERT_TRUE(CrashReportReader::ReadFile(path, data));
        EXPECT_EQ(data.crashPath, path);
        EXPECT_EQ(data.thread, "0");
        EXPECT_FALSE(data.errorStack.empty());
        EXPECT_FALSE(data.processUUID.empty());
        EXPECT_GT(data.time, 0);
        unlink(path.c_str());
    }
}

TEST_F(CrashCapture, SegfaultReportNamesTheFaultAddressAndTheCrashingImage)
{
    EXPECT_EXIT(CrashChild(SIGSEGV), testing::KilledBySignal(SIGSEGV), "");
    const std::vector<std::string> reports = CrashReportReader::ListReports(m_reports.Path());
    ASSERT_EQ(reports.size(), 1u);
    CrashReportData data;
    ASSERT_TRUE(CrashReportReader::ReadFile(reports[0], data));
    EXPECT_EQ(data.type, "SIGSEGV");
    EXPECT_EQ(data.error, "SEGV_MAPERR");
    EXPECT_EQ(data.address, "0x10");
    // Frame 0 is the faulting store inside this test executable.
    ASSERT_FALSE(data.crashStackShortNames.empty());
    // The top frame must belong to the executable itself. Frames of the signal handler or the C
    // library must not appear above it.
    EXPECT_EQ(data.crashStackShortNames[0], "ana_crashhandler_test");
    EXPECT_EQ(data.processName, "ana_crashhandler_test");
    EXPECT_LE(data.crashStackShortNames.size(), static_cast<size_t>(CBugReport::kMaxFrames));
}

// Exit codes name the step that went wrong.
void InstallUninstallThenCrash(const BRInitParam_& param)
{
    // SIGSEGV has to stay at index 4, because the check after Init compares with before[4].
    const int signals[] = {SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSEGV, SIGTRAP};
    constexpr int kCount = sizeof(signals) / sizeof(signals[0]);
    v3oCrashReport::Install();
    struct sigaction before[kCount];
    for (int i = 0; i < kCount; ++i)
        sigaction(signals[i], nullptr, &before[i]);
    // The actions were saved after Install and before this call, so they are the ones Uninstall
    // has to bring back.
    CBugReport::Init(param);
    struct sigaction during;
    sigaction(SIGSEGV, nullptr, &during);
    // If the handler is unchanged, Init did not take over, and the restore check below would prove
    // nothing.
    if (during.sa_handler == before[4].sa_handler)
        _exit(10);
    CBugReport::Uninstall();
    for (int i = 0; i < kCount; ++i) {
        struct sigaction after;
        sigaction(signals[i], nullptr, &after);
        // The C library adds its restorer flag to every action it sets.
        const int mask = ~0x04000000; // SA_RESTORER, kernel-only header
        // The code gives the signal by its index: 24 is 20 + 4, so SIGSEGV was not restored.
        if (after.sa_handler != before[i].sa_handler || (after.sa_flags & mask) != (before[i].sa_flags & mask))
            _exit(20 + i);
    }
    // Switched off, a crash is the platform's alone: no report.
    WriteToNowhere();
    _exit(0);
}

TEST_F(CrashCapture, UninstallRestoresExactlyTheChainedActions)
{
    EXPECT_EXIT(InstallUninstallThenCrash(Params()), testing::KilledBySignal(SIGSEGV), "");
    // The marker is still written, which shows that the first handler works again, while no report
    // appears.
    EXPECT_EQ(v3oCrashReport::TakePreviousMarker(), "[SIGNAL = SIGSEGV]");
    EXPECT_TRUE(CrashReportReader::ListReports(m_reports.Path()).empty());
}

TEST(CrashFileStamp, UsesTheLocalCalendarOfTheZoneOffset)
{
    // 951782400 falls on the leap day of 2000. An offset of 3600 carries 23:59:59 on 31 December
    // into the next year, and -18000 from second 0 gives a time before 1970, so negative values
    // must work too.
    struct
    {
        long long seconds;
        long offset;
        const char* stamp;
    } rows[] = {
        {0, 0, "crash_1970_01_01_00_00_00"},          {951782400, 0, "crash_2000_02_29_00_00_00"},
        {1798761599, 0, "crash_2026_12_31_23_59_59"}, {1798761599, 3600, "crash_2027_01_01_00_59_59"},
        {0, -18000, "crash_1969_12_31_19_00_00"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CBugReport::FileStamp(row.seconds, row.offset), row.stamp) << row.seconds;
}

} // namespace
