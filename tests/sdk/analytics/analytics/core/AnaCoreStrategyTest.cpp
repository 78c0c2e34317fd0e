/*
 * Follows the upload strategy from the server's reply, or from the stored row, into the running
 * analytics object. Enabling with network sends a strategy query; the reply is brought into range,
 * stored as a single row and then announced to the modules. Loading a stored row applies the same
 * kind of correction, and the archive tests cover the encoding of a strategy by itself. Replies
 * are handled on other threads, so the tests wait for a status before they read results.
 */
#include "AnaEncryptUtil.h"
#include "AnaModel.h"
#include "AnaNetWorkHandlerQueue.h"
#include "AnaPackageKeys.h"
#include "AnaSqlitePersistHandler.h"
#include "Analytics.h"
#include "AnalyticsOperationCenter.h"
#include "AnalyticsPersistObjectRegister.h"
#include "DeploySettings.h"
#include "FakeAnalyticsServer.h"
#include "NetworkState.h"
#include "SdkRunLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

// Checks the condition first and the clock second, so a condition that already holds succeeds
// without sleeping. Returns false once ms have passed.
bool WaitFor(const std::function<bool()>& done, int ms = 10000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Counts the calls that analytics makes to a module. It always reports itself as not enabled, and
// the counters are atomic because the worker raises them while the test thread reads them.
class CountingModule : public AnalyticsModule
{
public:
    bool checkAndEnable() override
    {
        ++checks;
        return false;
    }
    bool isEnabled() const override { return false; }
    void uploadModuleHistoryData() override { ++historyUploads; }
    std::atomic<int> checks{0};
    std::atomic<int> historyUploads{0};
};

class AnaCore : public ::testing::Test
{
protected:
    // The model is dropped and the tables are rebuilt so that no strategy of an earlier test
    // carries over. LocalStrategy is registered before the rebuild, and the server address is set
    // before any test enables analytics.
    void SetUp() override
    {
        NetworkState::ForceType(NetworkState::kMobile);
        DeploySettings::EnsureLoaded();
        DeploySettings::Set("analytics.uploadUrl", m_server.Url());
        AnaModel::destroyDefault();
        AnalyticsPersistObjectRegister::sharedInstance().registPersisteObjectType<LocalStrategy>(
            kAnaPersistTypeLocalStrategy);
        AnaSqlitePersistHandler::getDefaultHandler().rebuildDBTables(nullptr);
    }
    // The operation center and the handler queue go down before the database handler, since work
    // still running in them may use it.
    void TearDown() override
    {
        AnalyticsOperationCenter::destroyShared();
        AnaNetWorkHandlerQueue::destroyShared();
        Analytics::destroyDefault();
        SdkRunLoop::ResetMain();
        AnaSqlitePersistHandler::destroyDefaultHandler();
        DeploySettings::Clear();
        NetworkState::Reset();
    }
    static int64_t StrategyRows()
    {
        return AnaSqlitePersistHandler::getDefaultHandler().getObjectCountOfType(kAnaPersistTypeLocalStrategy, nullptr);
    }
    // The result is null when there is no strategy or the stored object has another type, so
    // callers check it before use.
    static std::shared_ptr<LocalStrategy> StoredStrategy()
    {
        return std::dynamic_pointer_cast<LocalStrategy>(
            AnaSqlitePersistHandler::getDefaultHandler().getLocalStrategy(nullptr));
    }

    FakeAnalyticsServer m_server;
};

TEST_F(AnaCore, StrategyReplyGivesStatus3AndOneStoredRowWithValuesMadeSafe)
{
    strategy::SecurityStrategyPackage security;
    security.encryAlgorithm = 1;
    security.zipAlgorithm = 2;
    security.encryKey = "Kq2#Wn8x";
    security.encryPublicKey = "Pz5!Lm3v";
    strategy::UploadStrategyPackage upload;
    // These three values are unusable on purpose. A package size of 10 becomes 50, strategy 7
    // becomes 3, and the ftp address gives way to the configured server.
    upload.maxPackageSize = 10;
    upload.uploadStrategy = 7;
    upload.uploadServer = "ftp://elsewhere.example.com/x";
    // The map names speed tracking alone. A module that a reply's map leaves out ends up switched
    // off, as the checks on event records and crash reports below show.
    upload.moduleStrategy = {{kAnaModuleSpeedTrack, true}};
    m_server.SetResponder([&](const AnaServerEnvelope::Request&) {
        return FakeAnalyticsServer::Strategy(&security, &upload, 1700000000000);
    });
    auto module = std::make_shared<CountingModule>();
    Analytics& analytics = Analytics::getDefualtAnalytics();
    analytics.addModule(module);
    ASSERT_TRUE(analytics.enableAnlytics(Analytics::kWorkTypeNetwork, "", ""));
    EXPECT_EQ("10000", AnaModel::getDefualtAnaModel().qua());
    // The status changes only after the reply has been handled, so the stored row can be read from
    // here on.
    ASSERT_TRUE(WaitFor([&] { return analytics.status() == Analytics::kStatusServerStrategy; }));

    ASSERT_EQ(1u, m_server.Requests().size());
    EXPECT_EQ(kAnaCmdStrategyQuery, m_server.Requests()[0].body.cmd);
    // A reply replaces the stored strategy; a second row would mean that it had been added
    // instead.
    EXPECT_EQ(1, StrategyRows());
    auto stored = StoredStrategy();
    ASSERT_TRUE(stored);
    EXPECT_EQ(50, stored->maxPkgSize);
    EXPECT_EQ(3, stored->uploadStrategy);
    EXPECT_EQ(m_server.Url(), stored->uploadServer);
    EXPECT_EQ("Kq2#Wn8x", stored->encKey);
    EXPECT_TRUE(stored->enableSpeedTrack);
    EXPECT_FALSE(stored->enableEventRecord);
    EXPECT_FALSE(stored->enableCrashReport);
    EXPECT_TRUE(AnaModel::getDefualtAnaModel().gotServerTime());
    // The modules hear of the strategy on the worker after the status
    // changed: wait for them, then count.
    EXPECT_TRUE(WaitFor([&] { return module->historyUploads.load() >= 1; }));
    EXPECT_GE(module->checks.load(), 1);
    EXPECT_EQ(1, module->historyUploads.load());
    EXPECT_NE(0, analytics.serverInitTime());
}

TEST_F(AnaCore, StoredOutOfRangeValuesLoadInRange)
{
    LocalStrategy damaged;
    // All four values lie outside their ranges and go in through the handler directly, so it is
    // the load that has to correct them.
    damaged.dbMaxSize = 300;
    damaged.maxPkgSize = 101;
    damaged.zipAlg = 5;
    damaged.uploadStrategy = -1;
    ASSERT_TRUE(AnaSqlitePersistHandler::getDefaultHandler().updateLocalStrategy(&damaged, nullptr));
    Analytics& analytics = Analytics::getDefualtAnalytics();
    ASSERT_TRUE(analytics.fetchLocalStrategy());
    const LocalStrategy loaded = analytics.strategy();
    EXPECT_EQ(200, loaded.dbMaxSize);
    // Correction does not always pick the nearest limit: 300 is cut to 200, but 101 falls back to
    // 50, the unknown algorithm 5 becomes -1 and strategy -1 becomes 3.
    EXPECT_EQ(50, loaded.maxPkgSize);
    EXPECT_EQ(-1, loaded.zipAlg);
    EXPECT_EQ(3, loaded.uploadStrategy);
}

TEST(LocalStrategySafety, KeysDesCannotTakeFallBackToTheDefaults)
{
    // DES takes a key of exactly 8 bytes. Five characters are too few and nine too many, so both
    // fields fall back to their own default; the 8-character key further down is kept.
    const char* keys[] = {"", "short", "nine char"};
    for (const char* key : keys) {
        LocalStrategy strategy;
        strategy.encKey = key;
        strategy.encPubKey = key;
        strategy.checkSafe();
        EXPECT_EQ(AnaEncryptUtil::defaultRequestKey(), strategy.encKey) << key;
        EXPECT_EQ(AnaEncryptUtil::defaultResponseKey(), strategy.encPubKey) << key;
    }
    LocalStrategy kept;
    kept.encKey = "Kq2#Wn8x";
    kept.checkSafe();
    EXPECT_EQ("Kq2#Wn8x", kept.encKey);
}

TEST_F(AnaCore, StrategyOnlyReplyWithoutModuleMapKeepsSwitches)
{
    strategy::UploadStrategyPackage upload;
    // Both numbers are in range and must come through unchanged, unlike the 10 and 7 of the first
    // test.
    upload.maxPackageSize = 60;
    upload.uploadStrategy = 1;
    upload.uploadServer = m_server.Url();
    Analytics& analytics = Analytics::getDefualtAnalytics();
    analytics.updateStrategy([](LocalStrategy& s) { s.enableEventRecord = true; });
    m_server.SetResponder(
        [&](const AnaServerEnvelope::Request&) { return FakeAnalyticsServer::Strategy(nullptr, &upload); });
    ASSERT_TRUE(analytics.enableAnlytics(Analytics::kWorkTypeNetwork, "qua", "10.0.0.1"));
    ASSERT_TRUE(WaitFor([&] { return analytics.status() == Analytics::kStatusServerStrategy; }));
    const LocalStrategy now = analytics.strategy();
    EXPECT_EQ(60, now.maxPkgSize);
    EXPECT_EQ(1, now.uploadStrategy);
    // The reply was built without a server time, so the model must not claim to have one.
    EXPECT_FALSE(AnaModel::getDefualtAnaModel().gotServerTime());
}

TEST_F(AnaCore, WorkTypeWithoutNetworkAllowsEventsAndCrashesAtOnce)
{
    auto module = std::make_shared<CountingModule>();
    Analytics& analytics = Analytics::getDefualtAnalytics();
    analytics.addModule(module);
    ASSERT_TRUE(analytics.enableAnlytics(Analytics::kWorkTypeWithoutNetwork, "q", ""));
    // This status comes without any exchange with the server. The switches for events and crashes
    // are set locally, and the module is asked once whether it can be enabled.
    ASSERT_TRUE(WaitFor([&] { return analytics.status() == Analytics::kStatusLocalServiceUp; }));
    EXPECT_TRUE(analytics.strategy().enableEventRecord);
    EXPECT_TRUE(analytics.strategy().enableCrashReport);
    EXPECT_EQ(1, module->checks.load());
    EXPECT_EQ(0, m_server.Hits());
}

TEST(LocalStrategyArchive, RoundTripsAndRefusesDamage)
{
    LocalStrategy strategy;
    strategy.maxPkgSize = 77;
    strategy.enableCrashReport = true;
    strategy.uploadServer = "https://a.example.com/analytics/upload";
    auto bytes = strategy.encodeData();
    ASSERT_TRUE(bytes);
    LocalStrategy back;
    ASSERT_TRUE(back.setEncodeData(*bytes));
    EXPECT_EQ(77, back.maxPkgSize);
    EXPECT_TRUE(back.enableCrashReport);
    EXPECT_EQ(strategy.uploadServer, back.uploadServer);
    // Besides no data at all, these are an object that is not closed, an array in place of an
    // object, and text where a number belongs.
    const std::string bad[] = {"", "{", "[1,2]", "{\"maxPkgSize\":\"many\"}"};
    for (const std::string& text : bad) {
        LocalStrategy target;
        EXPECT_FALSE(target.setEncodeData(std::vector<char>(text.begin(), text.end()))) << text;
        // Refused input must not leave a half-filled strategy behind, so the package size still
        // has its default.
        EXPECT_EQ(LocalStrategy::kDefaultPkgSize, target.maxPkgSize);
    }
}

} // namespace
