#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <unistd.h>

#include "System.h"
#include "v3oCrashReport.h"
#include "v3oFrameWork.h"
#include "v3oFrameWorkHooks.h"

namespace {

class SystemServices : public testing::Test
{
protected:
    void SetUp() override
    {
        // Forked children share this process's user folder, where the marker lies.
        testing::GTEST_FLAG(death_test_style) = "fast";
        v3oFrameWorkResetHooks();
        unlink(v3oCrashReport::MarkerPath().c_str());
    }
    void TearDown() override
    {
        v3oFrameWorkDone();
        Lumora::System::Destroy();
        v3oCrashReport::Uninstall();
        v3oFrameWorkResetHooks();
    }
};

// A genuine invalid write, kept out of the sanitizers' sight so that the
// fault reaches the handlers as it would in a release build.
__attribute__((no_sanitize("address", "undefined"), noinline)) void WriteToNowhere()
{
    // Read through a volatile so that the compiler cannot see the constant
    // address and warn about it (-Warray-bounds at -O2).
    volatile uintptr_t address = 16;
    volatile int* nowhere = reinterpret_cast<volatile int*>(address);
    *nowhere = 1;
}

// The start of a run: the system object turns a marker into the crash record.
std::string StartAndTakeCrashRecord()
{
    std::string record;
    int calls = 0;
    v3oFrameWorkGetHooks().saveCrashLog = [&](const std::string& text) {
        record = text;
        ++calls;
    };
    Lumora::System::Create();
    Lumora::System::self()->Init();
    EXPECT_LE(calls, 1);
    Lumora::System::self()->Done();
    Lumora::System::Destroy();
    return record;
}

} // namespace

TEST_F(SystemServices, AFatalSignalLeavesACrashRecordForTheNextStart)
{
    struct
    {
        int signal;
        const char* record;
    } rows[] = {
        {SIGSEGV, "[SIGNAL = SIGSEGV]"},
        {SIGABRT, "[SIGNAL = SIGABRT]"},
        {SIGFPE, "[SIGNAL = SIGFPE]"},
    };
    for (const auto& row : rows) {
        EXPECT_EXIT(
            {
                v3oFrameWorkInit(960, 640);
                raise(row.signal);
                _exit(0);
            },
            testing::KilledBySignal(row.signal), "");
        EXPECT_EQ(StartAndTakeCrashRecord(), row.record);
        // Taken once: the run after that starts clean.
        EXPECT_EQ(StartAndTakeCrashRecord(), "");
    }
}

TEST_F(SystemServices, ARealSegmentationFaultIsRecorded)
{
    EXPECT_EXIT(
        {
            Lumora::System::Create();
            Lumora::System::self()->Init();
            WriteToNowhere();
            _exit(0);
        },
        testing::KilledBySignal(SIGSEGV), "");
    EXPECT_EQ(StartAndTakeCrashRecord(), "[SIGNAL = SIGSEGV]");
}

TEST_F(SystemServices, ACleanRunLeavesNoRecord)
{
    EXPECT_EXIT(
        {
            v3oFrameWorkInit(960, 640);
            v3oFrameWorkDone();
            _exit(3);
        },
        testing::ExitedWithCode(3), "");
    EXPECT_EQ(StartAndTakeCrashRecord(), "");
}

TEST_F(SystemServices, BrokenPipeIsIgnoredNotReported)
{
    EXPECT_EXIT(
        {
            Lumora::System::Create();
            Lumora::System::self()->Init();
            raise(SIGPIPE);
            _exit(4);
        },
        testing::ExitedWithCode(4), "");
    EXPECT_EQ(StartAndTakeCrashRecord(), "");
}

TEST_F(SystemServices, MemoryLevelFollowsDeviceMemory)
{
    struct
    {
        int megabytes;
        int level;
    } rows[] = {{256, 0}, {299, 0}, {300, 2}, {512, 2}};
    Lumora::System system;
    for (const auto& row : rows) {
        int stored = -1;
        v3oFrameWorkGetHooks().recordStoreLevels = [&](uint8_t memory, uint8_t performance) {
            EXPECT_EQ(memory, performance);
            stored = memory;
        };
        system.SetMemoryLevel(row.megabytes);
        EXPECT_EQ(system.GetMemoryLevel(), row.level) << row.megabytes;
        EXPECT_EQ(system.GetPerformanceLevel(), row.level);
        EXPECT_EQ(stored, row.level);
    }
    // A replayed recording keeps the levels it was recorded with.
    int stores = 0;
    v3oFrameWorkGetHooks().recordIsReplaying = [] { return true; };
    v3oFrameWorkGetHooks().recordStoreLevels = [&](uint8_t, uint8_t) { ++stores; };
    system.SetMemoryLevel(100);
    EXPECT_EQ(stores, 0);
    EXPECT_EQ(system.GetMemoryLevel(), 0);
}
