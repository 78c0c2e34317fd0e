/*
 * Checks crash reporting across the death of a process: a forked child installs the handlers and
 * crashes, then the parent plays the next launch and looks for what was left on disk. Start brings
 * Orvik up against a local HTTP server, and ErrorEvents undoes the body encoding to read back what
 * was sent. A test that needs a crash must therefore run its child before it calls Start.
 * Singletons, settings and files outlive a single test, so the fixture clears them on both sides.
 */
#include "CBugReport.h"
#include "DeploySettings.h"
#include "NetworkState.h"
#include "Orvik.h"
#include "OrvikCodec.h"
#include "OrvikCrashReporter.h"
#include "OrvikDispatcher.h"
#include "OrvikHelper.h"
#include "OrvikStore.h"
#include "SdkClock.h"
#include "TempDir.h"
#include "TestHttpServer.h"
#include "v3oCrashReport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>
#include <unistd.h>

namespace {

// Start hands this key to the sender and ErrorEvents deciphers with it, so both ends must use the
// same text.
const std::string kKey = "00112233445566778899aabbccddeeff";

void WriteToNowhere()
{
    // The volatile address and target keep the compiler from dropping the store. 0x10 lies in the
    // unmapped first page, which gives the SEGV_MAPERR code that the SIGSEGV case expects.
    volatile uintptr_t address = 0x10;
    *reinterpret_cast<volatile int*>(address) = 1;
}

void Crash(int signal)
{
    if (signal == SIGSEGV)
        WriteToNowhere();
    else
        abort();
    // Reached only if the store did not fault; a normal exit then fails the KilledBySignal check.
    _exit(0);
}

// A run with the statistics crash reporter on, over the platform's handlers.
void CrashingRun(int signal)
{
    v3oCrashReport::Install();
    // A failed setup exits with 3, so the death test fails here instead of later on a missing
    // report.
    if (!OrvikCrashReporter::enable("1.0.0", nullptr))
        _exit(3);
    Crash(signal);
}

BRInitParam_ AnalyticsClient(const std::string& dir)
{
    BRInitParam_ param;
    param.identifier = "com.lumora.test";
    param.version = "1.0.0";
    param.processName = "stat_crashreporter_test";
    param.reportDir = dir;
    // Runs in the forked child, so these are the ids of the crashing process and of the test
    // process above it.
    param.pid = getpid();
    param.ppid = getppid();
    return param;
}

// Both clients of the writer installed, the statistics one perhaps removed
// again before the crash.
void CrashingRunWithBothClients(const std::string& analyticsDir, bool statisticsRemoved)
{
    v3oCrashReport::Install();
    if (!CBugReport::Init(AnalyticsClient(analyticsDir)) || !OrvikCrashReporter::enable("1.0.0", nullptr))
        _exit(3);
    if (statisticsRemoved)
        OrvikCrashReporter::disable();
    Crash(SIGSEGV);
}

class OrvikCrashReport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Reset();
        // A marker or report left by an earlier test would otherwise be taken for this test's
        // crash.
        unlink(v3oCrashReport::MarkerPath().c_str());
        OrvikCrashReporter::purgePendingCrashReport();
    }
    void TearDown() override
    {
        Reset();
        DeploySettings::Clear();
    }

    static void Reset()
    {
        Orvik::destroyInstance();
        OrvikDispatcher::destroyInstance();
        OrvikStore::destroyInstance();
        OrvikHelper::destroyInstance();
        OrvikConfig::getInstance().reset();
        NetworkState::Reset();
        // With the singletons gone, removing their files makes the next getInstance start without
        // saved state.
        unlink((TestUserDir() + "/Documents/" + OrvikStore::kFileName).c_str());
        unlink((TestUserDir() + "/Library/Preferences/orvik.defaults.json").c_str());
    }

    // Strategy 1 (each event at once) against the fake statistics server,
    // made only now: a death test forks best before threads run.
    Orvik& Start(bool autoExceptionCaught = true)
    {
        m_server = std::make_unique<TestHttpServer>();
        m_server->Route("/mstat/report", TestHttpReply::Ok(""));
        NetworkState::ForceType(NetworkState::kMobile);
        DeploySettings::EnsureLoaded();
        DeploySettings::Set("statistics.rc4Key", kKey);
        OrvikConfigValues config;
        config.reportStrategy = 1;
        config.autoExceptionCaught = autoExceptionCaught;
        config.statReportURL = m_server->Url("/mstat/report");
        // The configuration has to be in place before getInstance starts Orvik. Waiting for idle
        // then lets the startup work end, including the sending of a pending crash report, so that
        // tests can look at the server straight away.
        OrvikConfig::getInstance().set(config);
        Orvik& orvik = Orvik::getInstance();
        orvik.waitUntilIdle();
        return orvik;
    }

    // The error events (type 3) the fake server received, in order.
    std::vector<nlohmann::json> ErrorEvents()
    {
        std::vector<nlohmann::json> events;
        for (const std::string& body : m_server->Bodies("/mstat/report")) {
            std::vector<uint8_t> bytes(body.begin(), body.end());
            // RC4 with the same key is its own inverse, so the enciphering call also deciphers.
            OrvikCodec::ChiperRC4(bytes, kKey);
            // Bodies from 256 bytes on: a 4-byte length, then gzip.
            if (!bytes.empty() && bytes[0] != '[') {
                // The length is big-endian, so its first byte is 0 for any body under 16 MiB (300
                // gives 00 00 01 2C) and cannot be mistaken for the '[' that opens a plain array.
                std::vector<uint8_t> unpacked;
                EXPECT_EQ(OrvikCodec::GUnzip(std::vector<uint8_t>(bytes.begin() + 4, bytes.end()), unpacked), 0);
                bytes = unpacked;
            }
            nlohmann::json array = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
            for (auto& event : array) {
                // An event without "et" reads as type 0 and is passed over.
                if (event.value("et", 0) == 3)
                    events.push_back(event);
            }
        }
        return events;
    }

    std::unique_ptr<TestHttpServer> m_server;
};

// The marker is the text v3oCrashReport keeps for the next launch, the code a piece of the report
// text; the name only labels the test instance.
struct SignalCase
{
    int signal;
    const char* name;
    const char* marker;
    const char* code;
};

// One case per test: each death test forks first, before any thread runs.
class OrvikCrashReportRestart : public OrvikCrashReport, public ::testing::WithParamInterface<SignalCase>
{
};

TEST_P(OrvikCrashReportRestart, EarlierCrashGoesOutAsAnExceptionEventAndIsPurged)
{
    const SignalCase& c = GetParam();
    EXPECT_EXIT(CrashingRun(c.signal), testing::KilledBySignal(c.signal), "");
    // Two separate traces of one crash: the marker comes from v3oCrashReport, the pending report
    // from OrvikCrashReporter, so both handlers must have run.
    EXPECT_EQ(v3oCrashReport::TakePreviousMarker(), c.marker);
    ASSERT_TRUE(OrvikCrashReporter::hasPendingCrashReport());

    Start();
    EXPECT_TRUE(OrvikCrashReporter::isEnabled());
    // Start has already sent and purged the report, so a further launch would not send it twice.
    EXPECT_FALSE(OrvikCrashReporter::hasPendingCrashReport());
    const auto events = ErrorEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["ea"], 1);
    const std::string text = events[0]["er"];
    EXPECT_NE(text.find("Report Version:  104\n"), std::string::npos);
    EXPECT_NE(text.find(c.code), std::string::npos) << text;
    Reset();
    EXPECT_FALSE(OrvikCrashReporter::isEnabled());
}

// The SIGABRT text stops after the comma, which leaves the detail code open.
INSTANTIATE_TEST_SUITE_P(
    Signals, OrvikCrashReportRestart,
    ::testing::Values(SignalCase{SIGSEGV, "SIGSEGV", "[SIGNAL = SIGSEGV]", "Exception Code: SIGSEGV,SEGV_MAPERR"},
                      SignalCase{SIGABRT, "SIGABRT", "[SIGNAL = SIGABRT]", "Exception Code: SIGABRT,"}),
    [](const ::testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

TEST_F(OrvikCrashReport, SwitchedOffTheReporterLeavesThePendingReport)
{
    EXPECT_EXIT(CrashingRun(SIGSEGV), testing::KilledBySignal(SIGSEGV), "");
    Start(false);
    EXPECT_FALSE(OrvikCrashReporter::isEnabled());
    EXPECT_TRUE(OrvikCrashReporter::hasPendingCrashReport());
    EXPECT_TRUE(ErrorEvents().empty());
}

TEST_F(OrvikCrashReport, EachInstalledClientOfTheWriterGetsTheReport)
{
    // A client disabled before the crash gets 0 reports, while the analytics client still gets its
    // 1.
    const struct
    {
        bool statisticsRemoved;
        size_t statisticsReports;
    } cases[] = {{false, 1}, {true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statisticsRemoved);
        TempDir analytics;
        EXPECT_EXIT(CrashingRunWithBothClients(analytics.Path(), c.statisticsRemoved), testing::KilledBySignal(SIGSEGV),
                    "");
        EXPECT_EQ(v3oCrashReport::TakePreviousMarker(), "[SIGNAL = SIGSEGV]");
        EXPECT_EQ(CrashReportReader::ListReports(analytics.Path()).size(), 1u);
        EXPECT_EQ(CrashReportReader::ListReports(OrvikCrashReporter::reportDir()).size(), c.statisticsReports);
        // Otherwise the report of the first round would still be there when the second expects 0.
        OrvikCrashReporter::purgePendingCrashReport();
    }
}

TEST_F(OrvikCrashReport, TrackExceptionSendsTypeTextAndStack)
{
    Start();
    // A null exception pointer is ignored: no event goes out.
    Orvik::trackException(nullptr);
    Orvik::getInstance().waitUntilIdle();
    EXPECT_TRUE(ErrorEvents().empty());

    Orvik::trackException(std::make_exception_ptr(std::runtime_error("boom")));
    // An int carries no message or exception type to name, hence the text "unknown exception"
    // below.
    Orvik::trackException(std::make_exception_ptr(42));
    Orvik::getInstance().waitUntilIdle();
    const auto events = ErrorEvents();
    ASSERT_EQ(events.size(), 2u);
    const std::string known = events[0]["er"];
    // With start position 0, rfind can match only at the very beginning, so this is a prefix
    // check; the stack follows from the parenthesis on.
    EXPECT_EQ(known.rfind("std::runtime_error: boom\n(", 0), 0u) << known;
    const std::string unknown = events[1]["er"];
    EXPECT_EQ(unknown.rfind("unknown exception\n(", 0), 0u) << unknown;
    for (const auto& event : events) {
        EXPECT_EQ(event["ea"], 1);
        EXPECT_NE(event["si"], 0);
    }
}

} // namespace
