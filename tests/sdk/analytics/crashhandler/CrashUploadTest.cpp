/*
 * Checks what happens to a crash between the moment it is stored as a row and the moment a server
 * has accepted it, and how a crash in one process is picked up by the next. In the in-process
 * tests StartServer empties the tables, StoreCrashes fills them, UploadOnce sends one request and
 * DueRows counts what is still to be sent. In the crashing tests a forked child runs CrashingRun
 * and dies, and the parent reads the marker and report file it left on disk. The reporter, the
 * module and the database are shared by the tests, so the fixture resets them around each one.
 * Tests that fork do so before StartServer.
 */
#include "AnaModel.h"
#include "AnaNetWorkHandlerQueue.h"
#include "AnaPackageKeys.h"
#include "AnaProtocolDataRegister.h"
#include "AnaSqlitePersistHandler.h"
#include "Analytics.h"
#include "AnalyticsCrashModule.h"
#include "AnalyticsInterface.h"
#include "AnalyticsOperationCenter.h"
#include "AnalyticsPersistObjectRegister.h"
#include "BriskInputStream.h"
#include "CBugReport.h"
#include "CrashHandler.h"
#include "CrashReporter.h"
#include "DeploySettings.h"
#include "ExceptionUpload.h"
#include "FakeAnalyticsServer.h"
#include "NetworkState.h"
#include "SdkClock.h"
#include "SdkRunLoop.h"
#include "v3oCrashReport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <map>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace {

// Tests the condition before the deadline, so one that already holds returns at once, without
// sleeping. A condition that stays false costs the full timeout and gives false, which callers
// wrap in ASSERT_TRUE.
bool WaitFor(const std::function<bool()>& done, int ms = 15000)
{
    // Measured on the steady clock, since the SDK's own clock is a manual one here and stands
    // still unless a test moves it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The mixed package of a request: its keys and the crashes under key 3.
struct CrashRequest
{
    // In ascending order, as they are copied out of a std::map.
    std::vector<int32_t> keys;
    std::vector<exceptionupload::ExceptionUpload> crashes;
};

// Decodes in two steps: the payload is a map from key to bytes, and the bytes under
// kAnaKeyExceptionUpload are a stream of their own that holds the list of crashes. Both sit at tag
// 0 of their stream.
CrashRequest ReadCrashRequest(const AnaServerEnvelope::Request& request)
{
    std::map<int32_t, std::vector<char>> mix;
    analyticsplover::BriskInputStream in(request.payload.data(), request.payload.size());
    in.read(mix, 0, true);
    CrashRequest out;
    // Collected before the lookup below: operator[] adds an empty entry for a key that is missing,
    // and that key would then be reported as if it had been sent.
    for (const auto& entry : mix)
        out.keys.push_back(entry.first);
    const std::vector<char>& crashes = mix[kAnaKeyExceptionUpload];
    analyticsplover::BriskInputStream list(crashes.data(), crashes.size());
    list.read(out.crashes, 0, true);
    return out;
}

std::string AttachmentText(const exceptionupload::ExceptionUpload& crash, const std::string& name)
{
    for (const auto& attachment : crash.attachmentList) {
        if (attachment.fileName == name)
            return std::string(attachment.data.begin(), attachment.data.end());
    }
    return "<none>";
}

class CrashUploadFixture : public ::testing::Test
{
protected:
    // Seconds since 1970: 20434.5 days, so noon UTC. StoreCrashes turns it into milliseconds and
    // adds one per row, which keeps the rows on the same day as the clock.
    static constexpr double kNow = 1765540800; // midday, well inside "today"

    void SetUp() override
    {
        // The marker is a file and outlives the process that wrote it, so one left by an earlier
        // run could be mistaken for this test's.
        unlink(v3oCrashReport::MarkerPath().c_str());
        SdkClock::SetShared(m_clock);
        NetworkState::ForceType(NetworkState::kMobile);
        NetworkState::SetLocalAddress("");
        DeploySettings::EnsureLoaded();
        AnaModel::destroyDefault();
        AnalyticsPersistObjectRegister::sharedInstance().reset();
        AnaProtocolDataRegister::sharedInstance().reset();
    }
    // The SDK is reset first, while the manual clock and the server are still there for whatever
    // is finishing; both are members and are destroyed after TearDown.
    void TearDown() override
    {
        AnalyticsInterface::resetForTests();
        DeploySettings::Clear();
        NetworkState::Reset();
        SdkClock::SetShared(nullptr);
    }
    // Made only when needed: a death test forks best before threads run.
    void StartServer()
    {
        // A second call within a test replaces the server by one with an empty request log, which
        // is why the upload address has to be set again below.
        m_server = std::make_unique<FakeAnalyticsServer>();
        DeploySettings::Set("analytics.uploadUrl", m_server->Url());
        AnaSqlitePersistHandler::getDefaultHandler();
        // Throws away the rows of earlier tests, so StoreCrashes has to come after StartServer.
        AnaSqlitePersistHandler::getDefaultHandler().rebuildDBTables(nullptr);
        // Reads m_result anew for each request, so a test can change the answer while the server
        // runs. It is atomic because test and responder need not be on the same thread.
        m_server->SetResponder([this](const AnaServerEnvelope::Request& request) {
            return FakeAnalyticsServer::Answer(static_cast<int8_t>(m_result.load()), request.body.cmd);
        });
    }
    // Each row gets its own time and address ("0x4096", "0x4097" and so on; the digits are
    // decimal, but they need only differ), so that the crashes stay separate rows instead of
    // merging as repeats. A failed ASSERT leaves this helper, not the calling test.
    void StoreCrashes(int count)
    {
        CrashHandler handler(AnaSqlitePersistHandler::getDefaultHandler());
        for (int i = 0; i < count; ++i) {
            CrashReportData data;
            data.time = static_cast<int64_t>(kNow) * 1000 + i;
            data.type = "SIGSEGV";
            data.error = "SEGV_MAPERR";
            data.addresses = "0x" + std::to_string(4096 + i);
            data.text = "Report Version:  104\n";
            ASSERT_TRUE(handler.persistCrashToDB(CrashHandler::buildRecord(data, {"app", "1.0", "", "", "host"})));
        }
    }
    // Asks for at most kMaxRows rows, so the count cannot show more than that.
    size_t DueRows()
    {
        CrashHandler handler(AnaSqlitePersistHandler::getDefaultHandler());
        return handler.getCrashedNeedUpload(CrashHandler::kMaxRows, CrashReporter::todayStart()).size();
    }
    // One doUpload, waited for until its answer was handled.
    void UploadOnce()
    {
        auto reporter = CrashReporter::sharedInstance();
        // Counted before doUpload, because the request may reach the server before that call
        // returns.
        const size_t before = m_server->Requests().size();
        reporter->doUpload();
        // Needs at least one due row: with nothing to send there is no request, and this wait runs
        // into its timeout.
        ASSERT_TRUE(WaitFor([&] { return m_server->Requests().size() == before + 1; }));
        // The server logs a request before the client has handled the answer. The rows leave the
        // in-flight count once it is handled, and draining the queue afterwards keeps leftover
        // work out of the next step.
        ASSERT_TRUE(WaitFor([&] { return reporter->rowsInFlight() == 0; }));
        AnaNetWorkHandlerQueue::sharedInstance().waitUntilAllOperationsAreFinished();
    }

    std::shared_ptr<SdkManualClock> m_clock = std::make_shared<SdkManualClock>(kNow);
    std::unique_ptr<FakeAnalyticsServer> m_server;
    std::atomic<int> m_result{0};
};

// Stores kMaxRows crashes and sends one request per network type: 3 rows on mobile, 10 on Wi-Fi.
TEST_F(CrashUploadFixture, RowsPerRequestFollowTheNetwork)
{
    const struct
    {
        int network;
        const char* wifiAddress;
        size_t rows;
    } cases[] = {{NetworkState::kMobile, "", 3}, {NetworkState::kWifi, "192.168.1.20", 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        NetworkState::ForceType(c.network);
        NetworkState::SetLocalAddress(c.wifiAddress);
        StartServer();
        StoreCrashes(CrashHandler::kMaxRows);
        ASSERT_EQ(DueRows(), static_cast<size_t>(CrashHandler::kMaxRows));

        UploadOnce();
        const auto requests = m_server->Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].body.cmd, kAnaCmdUpload);
        const CrashRequest sent = ReadCrashRequest(requests[0]);
        EXPECT_EQ(sent.keys, std::vector<int32_t>{kAnaKeyExceptionUpload});
        EXPECT_EQ(sent.crashes.size(), c.rows);
        // What did not fit stays due; one doUpload sends one batch and does not go on to the next.
        EXPECT_EQ(DueRows(), CrashHandler::kMaxRows - c.rows);
        // Done within the loop because TearDown runs once per test, not per case; the second case
        // has to begin with fresh shared objects.
        AnalyticsInterface::resetForTests();
    }
}

// Sends the same two rows three times: result 1 and then HTTP 500 leave them due, result 0 retires
// them.
TEST_F(CrashUploadFixture, RowsRetireOnlyOnAResultZeroAnswer)
{
    StartServer();
    StoreCrashes(2);
    m_result = 1;
    UploadOnce();
    EXPECT_EQ(DueRows(), 2u);

    // Takes the place of the responder that reads m_result, so the 1 set above no longer matters.
    m_server->SetResponder(
        [](const AnaServerEnvelope::Request&) { return TestHttpReply::Status(500, "Internal Server Error", ""); });
    UploadOnce();
    EXPECT_EQ(DueRows(), 2u);

    m_server->SetResponder(
        [](const AnaServerEnvelope::Request& request) { return FakeAnalyticsServer::Answer(0, request.body.cmd); });
    UploadOnce();
    EXPECT_EQ(DueRows(), 0u);
    // The third request still carries both rows, so the two failures lost none of them.
    EXPECT_EQ(ReadCrashRequest(m_server->Requests().back()).crashes.size(), 2u);
    // Marked sent, not deleted: a repeat later today merges into them.
    EXPECT_EQ(CrashHandler(AnaSqlitePersistHandler::getDefaultHandler()).allCrashRows().size(), 2u);

    // Nothing due: no request at all.
    CrashReporter::sharedInstance()->doUpload();
    EXPECT_EQ(m_server->Requests().size(), 3u);
}

TEST_F(CrashUploadFixture, RowsOnTheirWayJoinNoOtherRequest)
{
    StartServer();
    StoreCrashes(4);
    // SetUp forces the mobile network, where a request takes 3 rows. Four stored rows therefore
    // give a package of 3, one of 1, and then none, although nothing has been answered yet.
    auto reporter = CrashReporter::sharedInstance();
    auto first = reporter->getUploadPkg(CrashReporter::kByteBudget);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->rows.size(), 3u);
    auto second = reporter->getUploadPkg(CrashReporter::kByteBudget);
    ASSERT_TRUE(second);
    ASSERT_EQ(second->rows.size(), 1u);
    EXPECT_FALSE(reporter->getUploadPkg(CrashReporter::kByteBudget));

    // The abandoned request's rows are due again; the answered one's are not.
    reporter->uploadAbandoned(first->package.get());
    // A request is identified by its package pointer, so first and second are kept alive up to
    // here. Result 0 retires the single row of second, leaving the 3 of first due.
    reporter->uploadAnswered(second->package.get(), 0);
    EXPECT_EQ(reporter->rowsInFlight(), 0u);
    EXPECT_EQ(DueRows(), 3u);
}

// Here the host sends the bytes itself: getUploadData opens a request and uploadFinishWithResult
// closes it, the two being called in turn.
TEST_F(CrashUploadFixture, HostWithoutNetworkRetiresRowsOnlyOnItsSuccess)
{
    StartServer();
    StoreCrashes(2);
    auto reporter = CrashReporter::sharedInstance();
    AnaError error;
    error.code = 0;
    const auto bytes = reporter->getUploadData(false, &error);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(error.code, 0);
    // Asked again while the first request is open, the reporter flags the misuse but still returns
    // the same bytes, not a second batch.
    const auto again = reporter->getUploadData(false, &error);
    EXPECT_EQ(error.code, AnaUploader::kErrorMisuse);
    EXPECT_EQ(again, bytes);

    // A failed send closes the request and leaves the rows due, so the next getUploadData can hand
    // them out again.
    EXPECT_TRUE(reporter->uploadFinishWithResult(false, nullptr));
    EXPECT_EQ(DueRows(), 2u);
    ASSERT_TRUE(reporter->getUploadData(false, nullptr));
    EXPECT_TRUE(reporter->uploadFinishWithResult(true, nullptr));
    EXPECT_EQ(DueRows(), 0u);
}

// Address 0x10 lies in the first page, which is normally unmapped, so the write raises SIGSEGV
// with SEGV_MAPERR. The volatile variable stops the compiler from seeing a constant address and
// changing or dropping the write.
void WriteToNowhere()
{
    volatile uintptr_t address = 0x10;
    *reinterpret_cast<volatile int*>(address) = 1;
}

// Crash reporting wanted: the SDK enabled (without network), the user's
// switch and the strategy's on.
void WantCrashReports(bool on)
{
    Analytics& analytics = Analytics::getDefualtAnalytics();
    analytics.setUserEnableCrashLog(on);
    // Enabling is skipped when already done, so a test can call this repeatedly to flip the
    // switch. With on false just the user's switch goes off; the strategy's stays on.
    if (!analytics.analyticsEnabled())
        analytics.enableAnlytics(Analytics::kWorkTypeWithoutNetwork, "qua", "");
    analytics.updateStrategy([](LocalStrategy& s) { s.enableCrashReport = true; });
}

// No signal has the number 0, so it can share the parameter of CrashingRun with real signals.
const int kUncaughtException = 0;

// A run with crash reporting on, over the platform's handlers, that crashes.
void CrashingRun(int signal)
{
    v3oCrashReport::Install();
    WantCrashReports(true);
    // An exit code of its own, so a child whose module failed to start differs in the death test's
    // output from one that did not crash.
    if (!AnalyticsCrashModule::sharedInstance()->checkAndEnable())
        _exit(3);
    if (signal == SIGSEGV)
        WriteToNowhere();
    else if (signal == kUncaughtException)
        // On a thread of its own: nothing there catches it (the test
        // framework would, on this one).
        std::thread([] { throw std::runtime_error("boom\nsecond line"); }).join();
    else
        abort();
    // Reached if the crash did not happen; the expected signal is then missing and the death test
    // fails.
    _exit(0);
}

TEST_F(CrashUploadFixture, UncaughtExceptionNamesTheCrash)
{
    EXPECT_EXIT(CrashingRun(kUncaughtException), testing::KilledBySignal(SIGABRT), "");
    // The platform's handler wrote this, so the module's handler, installed on top of it, still
    // passed the crash on.
    EXPECT_EQ(v3oCrashReport::TakePreviousMarker(), "[SIGNAL = SIGABRT]");
    const auto reports = CrashReportReader::ListReports(AnalyticsCrashModule::reportDir());
    ASSERT_EQ(reports.size(), 1u);
    CrashReportData data;
    ASSERT_TRUE(CrashReportReader::ReadFile(reports[0], data));
    // The directory is shared with later tests that expect exactly one report in it.
    unlink(reports[0].c_str());
    // Searching backwards from position 0 can match just at the start, so this is a prefix check.
    // The line break in the exception's message has become a space, which keeps the message on one
    // line of the report.
    EXPECT_EQ(data.text.rfind("C++ exception:\nstd::runtime_error\nboom second line\nHardware Model: ", 0), 0u)
        << data.text;
    EXPECT_EQ(data.type, "std::runtime_error");
    EXPECT_EQ(data.error, "boom second line");
    EXPECT_NE(data.text.find("Exception Code: SIGABRT,"), std::string::npos);
}

TEST_F(CrashUploadFixture, SwitchedOffTheModulePutsBackWhatItReplaced)
{
    StartServer();
    const std::terminate_handler before = std::get_terminate();
    auto module = AnalyticsCrashModule::sharedInstance();
    WantCrashReports(true);
    ASSERT_TRUE(module->checkAndEnable());
    // True means that something was switched, on or off; a call that finds the wanted state
    // already in place returns false.
    EXPECT_FALSE(module->checkAndEnable());
    EXPECT_TRUE(CBugReport::IsInstalled(CBugReport::kClientAnalytics));
    EXPECT_NE(std::get_terminate(), before);

    WantCrashReports(false);
    ASSERT_TRUE(module->checkAndEnable());
    EXPECT_FALSE(module->isEnabled());
    EXPECT_FALSE(CBugReport::IsInstalled(CBugReport::kClientAnalytics));
    EXPECT_EQ(std::get_terminate(), before);

    // On again: installed again.
    WantCrashReports(true);
    ASSERT_TRUE(module->checkAndEnable());
    EXPECT_TRUE(CBugReport::IsInstalled(CBugReport::kClientAnalytics));
}

// What one signal should leave behind: the platform's marker, the type in the uploaded crash, and
// a piece of the crash log.
struct SignalCase
{
    int signal;
    const char* marker;
    const char* type;
    const char* code;
};

// One case per test: each death test forks first, before any thread runs.
class CrashModuleRestart : public CrashUploadFixture, public ::testing::WithParamInterface<SignalCase>
{
};

TEST_P(CrashModuleRestart, CrashIsStoredAtTheNextStartAndSentAfterTheStrategyQuery)
{
    const SignalCase& c = GetParam();
    // Dropped before the fork, so that the crashing run and the next start both go without the
    // manual clock.
    SdkClock::SetShared(nullptr);
    EXPECT_EXIT(CrashingRun(c.signal), testing::KilledBySignal(c.signal), "");
    EXPECT_EQ(v3oCrashReport::TakePreviousMarker(), c.marker);
    const std::string dir = AnalyticsCrashModule::reportDir();
    ASSERT_EQ(CrashReportReader::ListReports(dir).size(), 1u);

    // The next start: the server's strategy switches crash reports on.
    StartServer();
    // The strategy query gets a package that switches crash reports on, and its server address
    // leads back to this fake, so the upload that follows arrives here too. Other commands get
    // result 0.
    m_server->SetResponder([this](const AnaServerEnvelope::Request& request) {
        if (request.body.cmd == kAnaCmdStrategyQuery) {
            strategy::UploadStrategyPackage upload;
            upload.uploadStrategy = 2;
            upload.uploadServer = m_server->Url();
            upload.moduleStrategy = {{kAnaModuleCrashReport, true}};
            return FakeAnalyticsServer::Strategy(nullptr, &upload);
        }
        return FakeAnalyticsServer::Answer(0, request.body.cmd);
    });
    Analytics::getDefualtAnalytics().setUserEnableCrashLog(true);
    ASSERT_TRUE(AnalyticsInterface::enableAnalytics("qua", ""));
    // Waits for at least two, so that an unwanted third request fails the exact count below
    // instead of stalling here.
    ASSERT_TRUE(WaitFor([this] { return m_server->Requests().size() >= 2; }));
    ASSERT_TRUE(WaitFor([] { return CrashReporter::sharedInstance()->rowsInFlight() == 0; }));
    AnaNetWorkHandlerQueue::sharedInstance().waitUntilAllOperationsAreFinished();

    EXPECT_TRUE(AnalyticsCrashModule::sharedInstance()->isEnabled());
    EXPECT_EQ(AnalyticsCrashModule::sharedInstance()->importedReports(), 1);
    // The import turned the report file into a row and removed it, so a further start would not
    // import the same crash again.
    EXPECT_TRUE(CrashReportReader::ListReports(dir).empty());
    const auto requests = m_server->Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].body.cmd, kAnaCmdStrategyQuery);
    EXPECT_EQ(requests[1].body.cmd, kAnaCmdUpload);
    const CrashRequest sent = ReadCrashRequest(requests[1]);
    ASSERT_EQ(sent.crashes.size(), 1u);
    const auto& crash = sent.crashes[0];
    EXPECT_EQ(crash.exceptionType, c.type);
    EXPECT_EQ(crash.crashType, "100");
    ASSERT_FALSE(crash.attachmentList.empty());
    EXPECT_EQ(crash.attachmentList[0].type, exceptionupload::kAttachmentTypeLog);
    const std::string log = AttachmentText(crash, CrashHandler::kCrashLogName);
    EXPECT_NE(log.find("Report Version:  104\n"), std::string::npos);
    EXPECT_NE(log.find(c.code), std::string::npos) << log;
    EXPECT_NE(log.find("Registed Uin : qua\n"), std::string::npos) << log;
    EXPECT_EQ(DueRows(), 0u);
}

// The type serves as the name of each case; gtest needs such names to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Signals, CrashModuleRestart,
    ::testing::Values(SignalCase{SIGSEGV, "[SIGNAL = SIGSEGV]", "SIGSEGV", "Exception Code: SIGSEGV,SEGV_MAPERR"},
                      SignalCase{SIGABRT, "[SIGNAL = SIGABRT]", "SIGABRT", "Exception Code: SIGABRT,"}),
    [](const ::testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.type); });

} // namespace
