/*
 * Shows that killing the process in the middle of an upload loses no row. The parent stores 20
 * rows, closes the database and spawns this same test binary as a child, which uploads from that
 * database until it is killed at a chosen step. The parent then reopens the database, sends what
 * is left and counts how often each row reached the server. The fake server lives in the parent
 * and so sees the requests of both processes.
 */
#include "AnaMixDataUploader.h"
#include "AnaModel.h"
#include "AnaNetWorkHandlerQueue.h"
#include "AnaProtocolDataRegister.h"
#include "AnaTextPayload.h"
#include "Analytics.h"
#include "AnalyticsNetwokHandler.h"
#include "AnalyticsOperationCenter.h"
#include "DeploySettings.h"
#include "FakeAnalyticsServer.h"
#include "NetworkState.h"
#include "SdkRunLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// The child's steps run in a fresh process (this test binary, filtered to
// the child case), so no lock of the parent's threads is inherited.
const char* kModeVar = "ANA_CRASH_MODE";
// The mode, this address and the database directory are the child's only input. In an ordinary run
// the mode is not set and the child case skips itself.
const char* kUrlVar = "ANA_CRASH_URL";
const char* kDirVar = "ANA_CRASH_DB_DIR";
// Few enough for one batch: the answered case expects an empty table after a single doUpload.
const int kRows = 20;

bool WaitForCrashUpload(const std::function<bool()>& done, int ms = 20000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// What a restarted process brings up for a batch upload.
std::shared_ptr<AnaMixDataUploader> StartUploader(const std::string& url, const std::string& dbDir)
{
    NetworkState::ForceType(NetworkState::kMobile);
    DeploySettings::EnsureLoaded();
    DeploySettings::Set("analytics.uploadUrl", url);
    AnaModel& model = AnaModel::getDefualtAnaModel();
    // Same installation: the version check must not empty the table.
    model.saveVersionHash(model.versionuuid());
    AnaTestRecord::Register();
    // The directory is set while the handler has no open database yet, and the next call opens it
    // there. The other way round, the rows would be looked for in the wrong place.
    AnaSqlitePersistHandler::getDefaultHandlerWithOutInitDB().setDBPathStr(dbDir);
    AnaSqlitePersistHandler::getDefaultHandler();
    AnaProtocolDataRegister::sharedInstance().registRequestObjectType<TextPayload>(kAnaKeyEventRecord);
    auto uploader = AnaMixDataUploader::sharedInstance();
    uploader->registUploadObjectType([] { return std::make_shared<AnaTestRecord>(); }, kAnaPersistTypeEventRecord);
    AnaNetWorkHandlerQueue::sharedInstance().registHandlerClass(
        [] { return std::make_shared<AnaMixDataUploadHander>(); }, Analytics::kMixDataUploadHandlerKey);
    return uploader;
}

// Takes down everything held in memory but leaves the database files, so the next StartUploader
// has to find the rows on disk. The queues go before the database handler that their work may use.
void StopUploader()
{
    AnalyticsOperationCenter::destroyShared();
    AnaNetWorkHandlerQueue::destroyShared();
    AnaMixDataUploader::destroyShared();
    Analytics::destroyDefault();
    SdkRunLoop::ResetMain();
    AnaSqlitePersistHandler::destroyDefaultHandler();
    NetworkState::Reset();
}

int64_t Rows()
{
    return AnaSqlitePersistHandler::getDefaultHandler().getObjectCountOfType(kAnaPersistTypeEventRecord, nullptr);
}

TEST(AnaUploadCrash, ChildProcessStep)
{
    const char* mode = std::getenv(kModeVar);
    if (!mode)
        GTEST_SKIP() << "runs only as the child of the crash tests";
    auto uploader = StartUploader(std::getenv(kUrlVar), std::getenv(kDirVar));
    const std::string step = mode;
    // The batch exists in memory but was not sent. SIGKILL cannot be caught, so no destructor or
    // exit handler gets to tidy the database.
    if (step == "made") {
        ASSERT_TRUE(uploader->getUploadPkg(AnaMixDataUploader::kByteBudget));
        raise(SIGKILL);
    }
    uploader->doUpload();
    // Nothing in flight means that the answer has been handled and the rows are deleted before the
    // process dies.
    if (step == "answered") {
        ASSERT_TRUE(WaitForCrashUpload([&] { return uploader->rowsInFlight() == 0; }));
    }
    // "sent": the parent kills this process once the server has the batch.
    if (step == "sent")
        std::this_thread::sleep_for(std::chrono::seconds(60));
    // An assertion that fails above returns before this line. The child then exits normally, and
    // the parent notices because it insists on death by signal.
    raise(SIGKILL);
}

// One point at which the child dies, with the rows that must still be stored afterwards and the
// number of times the server sees each row over both processes.
struct CrashCase
{
    const char* step;
    int64_t rowsAfterRestart;
    int timesEachRowArrives;
};

class AnaUploadCrashRestart : public ::testing::TestWithParam<CrashCase>
{
protected:
    // Starts this binary again with the parent's environment plus the three variables, filtered to
    // the child case. Returns -1 if the spawn fails.
    pid_t SpawnChild(const std::string& step)
    {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            env.push_back(*e);
        env.push_back(std::string(kModeVar) + "=" + step);
        env.push_back(std::string(kUrlVar) + "=" + m_server.Url());
        env.push_back(std::string(kDirVar) + "=" + m_dbDir);
        // The pointers are taken only after env is complete, because a later push_back could move
        // the strings they point to.
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string exe = "/proc/self/exe";
        std::string filter = "--gtest_filter=AnaUploadCrash.ChildProcessStep";
        char* argv[] = {exe.data(), filter.data(), nullptr};
        pid_t pid = -1;
        if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
            return -1;
        return pid;
    }

    FakeAnalyticsServer m_server;
    std::string m_dbDir = std::string(std::getenv("LUMORA_HOME")) + "/crashdb";
};

TEST_P(AnaUploadCrashRestart, KilledChildLosesNoRowAndResendsOnlyUnansweredOnes)
{
    const CrashCase& c = GetParam();
    // Each case starts from an empty directory, so rows of the case before cannot spoil the
    // counts.
    ASSERT_EQ(0, system(("rm -rf '" + m_dbDir + "' && mkdir -p '" + m_dbDir + "'").c_str()));
    {
        StartUploader(m_server.Url(), m_dbDir);
        AnaObjectList rows;
        for (int i = 0; i < kRows; ++i)
            rows.push_back(AnaTestRecord::Make("row" + std::to_string(i)));
        ASSERT_TRUE(AnaSqlitePersistHandler::getDefaultHandler().saveObjects(rows, nullptr));
        // The parent has to let go of the database before the child opens the same directory.
        StopUploader();
    }
    const std::string step = c.step;
    m_server.SetResponder([step](const AnaServerEnvelope::Request& request) {
        if (step == "sent")
            return TestHttpReply::Silence();
        return FakeAnalyticsServer::Answer(0, request.body.cmd);
    });

    pid_t child = SpawnChild(step);
    ASSERT_GT(child, 0);
    // Only here does the parent do the killing, as it alone knows when the server has the batch.
    // In the other cases the child kills itself.
    if (step == "sent") {
        ASSERT_TRUE(WaitForCrashUpload([&] { return m_server.Requests().size() == 1; }));
        kill(child, SIGKILL);
    }
    int status = 0;
    // Besides giving the exit status, this makes sure that the child is gone before the parent
    // opens the database again.
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << status;
    EXPECT_EQ(SIGKILL, WTERMSIG(status));

    // Restart: every row not answered is still stored and goes out again.
    m_server.SetResponder(
        [](const AnaServerEnvelope::Request& request) { return FakeAnalyticsServer::Answer(0, request.body.cmd); });
    auto uploader = StartUploader(m_server.Url(), m_dbDir);
    EXPECT_EQ(c.rowsAfterRestart, Rows());
    // One round should do for 20 rows. The limit of three ends the test with a failure instead of
    // a hang if rows refuse to go.
    for (int round = 0; round < 3 && Rows() > 0; ++round) {
        uploader->doUpload();
        ASSERT_TRUE(WaitForCrashUpload([&] { return uploader->rowsInFlight() == 0; }));
        AnaNetWorkHandlerQueue::sharedInstance().waitUntilAllOperationsAreFinished();
    }
    EXPECT_EQ(0, Rows());
    // Counts texts over the requests of the child and the parent together, so a row that was sent
    // twice shows up as 2.
    std::map<std::string, int> arrivals;
    for (const auto& request : m_server.Requests()) {
        for (const std::string& text : TextsOf(request))
            arrivals[text]++;
    }
    ASSERT_EQ(static_cast<size_t>(kRows), arrivals.size());
    for (const auto& entry : arrivals)
        EXPECT_EQ(c.timesEachRowArrives, entry.second) << entry.first;
    StopUploader();
}

// In made nothing left the child, so each row arrives once, from the parent. In sent the
// unanswered batch arrives from both, hence 2. In answered the child's batch was the only one and
// no row is left. The step name becomes part of the test name.
INSTANTIATE_TEST_SUITE_P(Steps, AnaUploadCrashRestart,
                         ::testing::Values(CrashCase{"made", kRows, 1}, CrashCase{"sent", kRows, 2},
                                           CrashCase{"answered", 0, 1}),
                         [](const ::testing::TestParamInfo<CrashCase>& info) { return std::string(info.param.step); });

} // namespace
