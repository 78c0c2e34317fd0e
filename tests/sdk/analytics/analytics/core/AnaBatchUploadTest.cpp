/*
 * Drives the batch uploader against a fake server in the same process. Persist saves rows to the
 * SQLite table and signals the size checker, which tells the uploader as its listener; the
 * uploader packs rows into a batch and a network handler sends it. Rows stay stored while they are
 * in flight, and the answer decides whether they are deleted or become free for a later batch.
 * Some tests skip the signal and call the uploader directly, as a host that does its own sending
 * would. The singletons are shared by the whole process, so the fixture builds and destroys them
 * around each test.
 */
#include "AnaMixDataUploader.h"
#include "AnaModel.h"
#include "AnaNSObjTransToBriskBufferProtocol.h"
#include "AnaNetWorkHandlerQueue.h"
#include "AnaPackageKeys.h"
#include "AnaPkgElementsProtocol.h"
#include "AnaProtocolDataRegister.h"
#include "AnaTestRecord.h"
#include "AnaTextPayload.h"
#include "Analytics.h"
#include "AnalyticsNetwokHandler.h"
#include "AnalyticsOperationCenter.h"
#include "BriskInputStream.h"
#include "BriskOutputStream.h"
#include "DeploySettings.h"
#include "FakeAnalyticsServer.h"
#include "NetworkState.h"
#include "SdkRunLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <thread>

namespace {

// Polls every 2 ms on the calling thread. The condition is tested before the deadline, so one that
// already holds returns true at once; a false result means that the time ran out.
bool WaitForUpload(const std::function<bool()>& done, int ms = 10000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Refuses every upload, which lets a test watch the uploader back out before anything is sent.
class Veto : public AnaUploadConfirmer
{
public:
    bool confirmUpload() override { return false; }
};

class AnaBatchUpload : public ::testing::Test
{
protected:
    // The order matters. The server address is set before analytics is enabled, and the size
    // checker gets its listener last, after the operations started by enabling have finished, so
    // the first Persist of a test meets a settled strategy.
    void SetUp() override
    {
        UseMobile();
        DeploySettings::EnsureLoaded();
        DeploySettings::Set("analytics.uploadUrl", m_server.Url());
        AnaModel::destroyDefault();
        ResetAnaStore();
        AnaProtocolDataRegister::sharedInstance().registRequestObjectType<TextPayload>(kAnaKeyEventRecord);
        Analytics& analytics = Analytics::getDefualtAnalytics();
        analytics.updateStrategy([](LocalStrategy& s) {
            s.uploadStrategy = 1;
            s.maxPkgSize = 50;
            s.enableEventRecord = true;
        });
        analytics.setUserEnableEventUpload(true);
        m_uploader = AnaMixDataUploader::sharedInstance();
        m_uploader->registUploadObjectType([] { return std::make_shared<AnaTestRecord>(); },
                                           kAnaPersistTypeEventRecord);
        AnaNetWorkHandlerQueue::sharedInstance().registHandlerClass(
            [] { return std::make_shared<AnaMixDataUploadHander>(); }, Analytics::kMixDataUploadHandlerKey);
        // Enabled without the local service: the test drives uploads itself.
        analytics.enableAnlytics(Analytics::kWorkTypeWithoutNetwork, "q", "");
        AnalyticsOperationCenter::sharedInstance().waitUntilAllOperationsAreFinished();
        // Enabling without network switches crash reports on, so this has to come after the wait;
        // set earlier, it would be overwritten.
        analytics.updateStrategy([](LocalStrategy& s) { s.enableCrashReport = false; });
        AnaMixDataPersistDataMaxSizeChecker::sharedInstance().setMaxSizeDataListener(m_uploader);
    }
    void TearDown() override
    {
        // The listener goes first, so that no size signal reaches the uploader while it is being
        // taken down.
        AnaMixDataPersistDataMaxSizeChecker::sharedInstance().setMaxSizeDataListener(nullptr);
        AnalyticsOperationCenter::destroyShared();
        AnaNetWorkHandlerQueue::destroyShared();
        AnaMixDataUploader::destroyShared();
        Analytics::destroyDefault();
        SdkRunLoop::ResetMain();
        AnaSqlitePersistHandler::destroyDefaultHandler();
        AnaProtocolDataRegister::sharedInstance().reset();
        DeploySettings::Clear();
        NetworkState::Reset();
    }
    static void UseMobile()
    {
        NetworkState::ForceType(NetworkState::kMobile);
        NetworkState::SetLocalAddress("");
    }
    static void UseWiFi()
    {
        NetworkState::ForceType(NetworkState::kWifi);
        NetworkState::SetLocalAddress("192.168.1.20");
    }
    // Writes rows the way the write-behind queue does, then signals.
    void Persist(int rows, const std::string& prefix = "e", size_t bytes = 0)
    {
        AnaObjectList batch;
        for (int i = 0; i < rows; ++i) {
            // The counter runs on across calls, so texts stay unique within a test: two rows with
            // prefix a and then one with prefix b give a0, a1 and b2.
            std::string text = prefix + std::to_string(m_next++);
            // Pads with dots up to the wanted size. For 40000 bytes, big0 gets 39996 of them; a
            // text that is already long enough stays as it is.
            if (bytes > text.size())
                text += std::string(bytes - text.size(), '.');
            batch.push_back(AnaTestRecord::Make(text));
        }
        AnaError error;
        ASSERT_TRUE(AnaSqlitePersistHandler::getDefaultHandler().saveObjects(batch, &error)) << error.description;
        AnaMixDataPersistDataMaxSizeChecker::sharedInstance().onPersist();
    }
    // Rows in flight are counted too, because they leave the table only once their batch has
    // succeeded.
    static int64_t Rows()
    {
        return AnaSqlitePersistHandler::getDefaultHandler().getObjectCountOfType(kAnaPersistTypeEventRecord, nullptr);
    }
    // Lets the queued network handlers finish. Tests call it before they claim that nothing was
    // sent, and before they count rows, since the server sees a request before the uploader has
    // dealt with the answer.
    void Settle() { AnaNetWorkHandlerQueue::sharedInstance().waitUntilAllOperationsAreFinished(); }

    FakeAnalyticsServer m_server;
    std::shared_ptr<AnaMixDataUploader> m_uploader;
    int m_next = 0;
};

TEST_F(AnaBatchUpload, StrategyOneUploadsAtFiftyRowsOnMobileAndTwentyFiveOnWiFi)
{
    struct Case
    {
        bool wifi;
        int threshold;
    };
    // SetUp allows 50 rows per package. On mobile 49 rows stay quiet and the 50th starts the
    // upload; on Wi-Fi 24 stay quiet and the 25th starts it. The first case must end with an empty
    // table, or the second would start its count too high.
    for (const Case& c : {Case{false, 50}, Case{true, 25}}) {
        SCOPED_TRACE(c.wifi ? "Wi-Fi" : "mobile");
        c.wifi ? UseWiFi() : UseMobile();
        const size_t before = m_server.Requests().size();
        Persist(c.threshold - 1);
        Settle();
        EXPECT_EQ(before, m_server.Requests().size());
        Persist(1);
        ASSERT_TRUE(WaitForUpload([&] { return m_server.Requests().size() == before + 1; }))
            << m_server.Hits() << " " << m_server.Unreadable() << " rows " << Rows() << " flight "
            << m_uploader->rowsInFlight();
        Settle();
        EXPECT_EQ(kAnaCmdUpload, m_server.Requests().back().body.cmd);
        EXPECT_EQ(static_cast<size_t>(c.threshold), TextsOf(m_server.Requests().back()).size());
        EXPECT_EQ(0, Rows());
    }
}

TEST_F(AnaBatchUpload, RowsStayUnlessTheAnswerIsResultZero)
{
    struct Case
    {
        const char* name;
        FakeAnalyticsServer::Responder reply;
        int64_t rowsLeft;
    };
    // The order of the cases counts: the first two must leave their 50 rows behind for the next
    // one, and result 0 comes last because it empties the table.
    const Case cases[] = {
        {"result 1", [](const AnaServerEnvelope::Request&) { return FakeAnalyticsServer::Answer(1, kAnaCmdUpload); },
         50},
        {"500", [](const AnaServerEnvelope::Request&) { return TestHttpReply::Status(500, "Error", ""); }, 50},
        {"result 0", [](const AnaServerEnvelope::Request&) { return FakeAnalyticsServer::Answer(0, kAnaCmdUpload); },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_server.SetResponder(c.reply);
        // Rows kept from the case before already reach the limit, so a new signal is enough to
        // send them again.
        if (Rows() == 0)
            Persist(50);
        else
            AnaMixDataPersistDataMaxSizeChecker::sharedInstance().onPersist();
        ASSERT_TRUE(WaitForUpload([&] { return m_uploader->rowsInFlight() == 0 && !m_server.Requests().empty(); }));
        Settle();
        EXPECT_EQ(c.rowsLeft, Rows());
        EXPECT_EQ(0u, m_uploader->rowsInFlight());
    }
}

TEST_F(AnaBatchUpload, RowsInFlightJoinNoOtherBatch)
{
    // A server that stays silent keeps the first batch open, so its 50 rows remain in flight while
    // the next 50 are stored.
    m_server.SetResponder([](const AnaServerEnvelope::Request&) { return TestHttpReply::Silence(); });
    Persist(50, "a");
    ASSERT_TRUE(WaitForUpload([&] { return m_server.Requests().size() == 1; }));
    EXPECT_EQ(50u, m_uploader->rowsInFlight());
    m_server.SetResponder([](const AnaServerEnvelope::Request&) { return FakeAnalyticsServer::Answer(0, 4); });
    Persist(50, "b");
    ASSERT_TRUE(WaitForUpload([&] { return m_server.Requests().size() == 2; }));
    for (const std::string& text : TextsOf(m_server.Requests()[1]))
        EXPECT_EQ('b', text[0]) << text;
    // Of the 100 stored rows the answered b batch is deleted; the 50 a rows still wait for their
    // answer.
    ASSERT_TRUE(WaitForUpload([&] { return Rows() == 50; }));
}

TEST_F(AnaBatchUpload, ABatchAlwaysTakesItsFirstRow)
{
    // One row is far below the limit of 50, so the signal from Persist starts no upload that could
    // take it first. Its size alone is over the byte budget, and it must still be packed or it
    // would block the table for good.
    Persist(1, "big", 40000);
    auto batch = m_uploader->getUploadPkg(AnaMixDataUploader::kByteBudget);
    ASSERT_TRUE(batch);
    EXPECT_EQ(1u, batch->ids.size());
    // The package was built but not sent, so it is handed back instead of being left in flight.
    m_uploader->batchAbandoned(batch->package.get());
}

TEST_F(AnaBatchUpload, ByteBudgetStopsBeforeTheRowThatReachesIt)
{
    // 4000-byte texts encipher to a little more; seven fit in 30720.
    AnaObjectList rows;
    for (int i = 0; i < 9; ++i)
        rows.push_back(AnaTestRecord::Make(std::string(3990, 'x')));
    ASSERT_TRUE(AnaSqlitePersistHandler::getDefaultHandler().saveObjects(rows, nullptr));
    auto batch = m_uploader->getUploadPkg(AnaMixDataUploader::kByteBudget);
    ASSERT_TRUE(batch);
    // Seven texts make 7 x 3990 = 27930 bytes, which leaves room for what enciphering adds. Eight
    // would make 31920 and pass 30720 even without it.
    EXPECT_EQ(7u, batch->ids.size());
    m_uploader->batchAbandoned(batch->package.get());
}

TEST_F(AnaBatchUpload, ConfirmerVetoClearsUploadingAndKeepsRows)
{
    Analytics::getDefualtAnalytics().setUploadConfirmer(std::make_shared<Veto>());
    UseWiFi();
    // Ten rows are below the Wi-Fi limit of 25, so only the explicit start below tries to upload.
    Persist(10);
    m_uploader->checkAndDoOnstartUpload();
    ASSERT_TRUE(WaitForUpload([&] { return !m_uploader->isUploading(); }));
    Settle();
    EXPECT_EQ(0, m_server.Hits());
    EXPECT_EQ(10, Rows());
    EXPECT_EQ(0u, m_uploader->rowsInFlight());
}

TEST_F(AnaBatchUpload, HostPulledBatchWaitsForItsResult)
{
    // Without a listener the checker cannot start an upload of its own, and the rows are left for
    // getUploadData.
    AnaMixDataPersistDataMaxSizeChecker::sharedInstance().setMaxSizeDataListener(nullptr);
    Persist(5);
    AnaError error;
    auto first = m_uploader->getUploadData(false, &error);
    ASSERT_TRUE(first);
    AnaServerEnvelope::Request request;
    ASSERT_TRUE(AnaServerEnvelope::ReadRequest(*first, "", request));
    EXPECT_EQ(kAnaCmdUpload, request.body.cmd);
    EXPECT_EQ(5u, TextsOf(request).size());

    // While a batch waits for its result, a second call reports misuse but still returns the same
    // bytes, so the host can send them again.
    auto again = m_uploader->getUploadData(false, &error);
    EXPECT_EQ(AnaUploader::kErrorMisuse, error.code);
    EXPECT_EQ(AnaUploader::kPendingMessage, error.description);
    ASSERT_TRUE(again);
    EXPECT_EQ(*first, *again);

    // A failed result keeps the rows and closes the batch, which is why the next getUploadData
    // succeeds. A good result deletes them.
    EXPECT_TRUE(m_uploader->uploadFinishWithResult(false, nullptr));
    EXPECT_EQ(5, Rows());
    ASSERT_TRUE(m_uploader->getUploadData(false, nullptr));
    EXPECT_TRUE(m_uploader->uploadFinishWithResult(true, nullptr));
    EXPECT_EQ(0, Rows());

    Persist(3);
    // With true the rows are deleted as they are handed out, so no result is owed and nothing
    // stays in flight.
    ASSERT_TRUE(m_uploader->getUploadData(true, nullptr));
    EXPECT_EQ(0, Rows());
    EXPECT_EQ(0u, m_uploader->rowsInFlight());
}

TEST_F(AnaBatchUpload, StrategyTwoUploadsOnlyAfterAStrategyQueryOnMobile)
{
    // Under strategy 2 a full table is not enough on mobile: 60 rows pass the limit of 50 and
    // still nothing goes out.
    Analytics::getDefualtAnalytics().updateStrategy([](LocalStrategy& s) { s.uploadStrategy = 2; });
    Persist(60);
    Settle();
    EXPECT_EQ(0, m_server.Hits());
    m_uploader->checkAndDoOnstartUpload();
    ASSERT_TRUE(WaitForUpload([&] { return !m_uploader->isUploading(); }));
    Settle();
    ASSERT_EQ(1u, m_server.Requests().size());
    // One start sends one batch of at most 50 rows, so 10 of the 60 remain.
    EXPECT_EQ(50u, TextsOf(m_server.Requests()[0]).size());
    EXPECT_EQ(10, Rows());
}

TEST_F(AnaBatchUpload, NoCountedTypeMeansNoUpload)
{
    // SetUp has already switched crash reports off. With these two off as well no stored type is
    // counted, so 60 rows do not reach the limit.
    Analytics::getDefualtAnalytics().updateStrategy([](LocalStrategy& s) {
        s.enableEventRecord = false;
        s.enableSpeedTrack = false;
    });
    Persist(60);
    Settle();
    EXPECT_FALSE(AnaMixDataPersistDataMaxSizeChecker::sharedInstance().checkMaxSizeWithStrategy());
    EXPECT_EQ(0, m_server.Hits());
}

} // namespace
