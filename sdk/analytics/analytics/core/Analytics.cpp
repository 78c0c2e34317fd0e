/*
 * Holds the analytics core and brings up its service. enableAnlytics records the settings and
 * queues initLocalService, which starts the network info refresh, connects the record queue and
 * then branches on the work type. With network it loads the stored strategy, asks the server for a
 * newer one and repeats that query on a timer; without network it switches the modules on locally.
 * Operations, timers and posted calls capture a raw this, so the core has to outlive them.
 */
#include "Analytics.h"

#include "AnaLocalDataRecordInterface.h"
#include "AnaMixDataUploader.h"
#include "AnaModel.h"
#include "AnaNetFlowRecorder.h"
#include "AnalyticsNetwokHandler.h"
#include "AnaNetWorkHandlerQueue.h"
#include "AnaNetworkUtil.h"
#include "AnaPackageKeys.h"
#include "AnaSqlitePersistHandler.h"
#include "AnalyticsOperationCenter.h"
#include "AnalyticsPersistObjectRegister.h"
#include "SdkClock.h"

#include <exception>

namespace {

// Guards creating and dropping the core, not its use: the reference getDefualtAnalytics returns is
// used after the lock is gone. The constructor runs under this lock, which is not recursive, so
// nothing it calls may ask for the core again.
std::mutex g_analyticsLock;
std::unique_ptr<Analytics> g_analytics;

// The size checker is a plain singleton; the write-behind queue keeps its
// listener by shared ownership.
class PersistToSizeChecker : public AnaPersistListener
{
public:
    void onPersist() override { AnaMixDataPersistDataMaxSizeChecker::sharedInstance().onPersist(); }
};

// The callbacks look up the singletons when they are called and capture nothing, so the host can
// outlive a core that destroyDefault drops.
AnaLocalDataRecordHost MakeRecordHost()
{
    AnaLocalDataRecordHost host;
    host.runOperation = [](AnaLocalDataRecordHost::Call call) {
        AnalyticsOperationCenter::sharedInstance().addOperation(std::move(call));
    };
    host.isMainThread = [] { return SdkRunLoop::Current() == &SdkRunLoop::Main(); };
    host.postToMain = [](AnaLocalDataRecordHost::Call call) { SdkRunLoop::Main().Post(std::move(call)); };
    host.scheduleTimer = [](double seconds, AnaLocalDataRecordHost::Call call) {
        return SdkRunLoop::Main().AddTimer(seconds, false, std::move(call));
    };
    host.invalidateTimer = [](AnaLocalDataRecordHost::TimerId id) { SdkRunLoop::Main().CancelTimer(id); };
    // Reads the strategy at each call, so a cap changed by updateStrategy counts from the next
    // call without setting the host again.
    host.dbMaxSize = [] { return static_cast<int>(Analytics::getDefualtAnalytics().strategy().dbMaxSize); };
    return host;
}

} // namespace

void Analytics::connectRecordQueue()
{
    AnaLocalDataRecordInterface::setHost(MakeRecordHost());
    AnaLocalDataRecordInterface::sharedInstance().setPersistListener(std::make_shared<PersistToSizeChecker>());
}

Analytics& Analytics::getDefualtAnalytics()
{
    std::lock_guard<std::mutex> guard(g_analyticsLock);
    if (!g_analytics)
        g_analytics = std::make_unique<Analytics>();
    return *g_analytics;
}

void Analytics::destroyDefault()
{
    std::lock_guard<std::mutex> guard(g_analyticsLock);
    g_analytics.reset();
}

Analytics::Analytics() : m_strategy(*LocalStrategy::getObjWithDefaultSet()) {}

// The timer callbacks use this, so both timers are cancelled before the members go. An id of 0
// means no timer was made.
Analytics::~Analytics()
{
    SdkRunLoop& main = SdkRunLoop::Main();
    if (m_netInfoTimer)
        main.CancelTimer(m_netInfoTimer);
    if (m_refreshTimer)
        main.CancelTimer(m_refreshTimer);
}

LocalStrategy Analytics::strategy() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_strategy;
}

// The callback edits the live strategy with the lock held, so it should stay short. The lock is
// recursive, so it may call strategy() on the same thread.
void Analytics::updateStrategy(const std::function<void(LocalStrategy&)>& change)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    change(m_strategy);
}

// Returns a copy so that callers can run module hooks without holding the lock, and a module added
// meanwhile does not disturb their loop. The shared pointers keep the modules alive for that loop.
std::vector<std::shared_ptr<AnalyticsModule>> Analytics::anaModules() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_anaModules;
}

void Analytics::addModule(std::shared_ptr<AnalyticsModule> module)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_anaModules.push_back(std::move(module));
}

std::shared_ptr<AnaUploadConfirmer> Analytics::uploadConfirmer() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_uploadConfirmer;
}

void Analytics::setUploadConfirmer(std::shared_ptr<AnaUploadConfirmer> confirmer)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_uploadConfirmer = std::move(confirmer);
}

// Returns before the service is up: true means only that start-up was queued. The outcome shows
// later in status(), as kStatusLocalServiceUp or kStatusFailed. The work type must be set before
// the operation is queued, because initLocalService branches on it.
bool Analytics::enableAnlytics(int32_t workType, const std::string& uin, const std::string& gatewayIP)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_status = kStatusEnabled;
    m_startTime = static_cast<int64_t>(SdkClock::SharedNow()) * 1000;
    m_analyticsEnabled = true;
    m_workType = workType;
    AnaModel& model = AnaModel::getDefualtAnaModel();
    model.setQua(uin.empty() ? "10000" : uin);
    model.setGatewayIP(gatewayIP.empty() ? "unknown" : gatewayIP);
    // Keeps the modules' switches off until a server strategy sets them. fetchLocalStrategy
    // repeats this, since loading the stored strategy replaces these values.
    if (!m_enableBeforeServerStrategy) {
        m_strategy.enableSpeedTrack = false;
        m_strategy.enableEventRecord = false;
        m_strategy.enableCrashReport = false;
    }
    // Registered before start-up is queued, because that operation reads a stored LocalStrategy.
    AnalyticsPersistObjectRegister::sharedInstance().registPersisteObjectType<LocalStrategy>(
        kAnaPersistTypeLocalStrategy);
    AnalyticsOperationCenter::sharedInstance().addOperation([this] { initLocalService(); });
    return true;
}

// Queues one refresh at once, then has a timer on the main loop queue another every
// kNetInfoRefreshSeconds.
void Analytics::startNetInfoRefresh()
{
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        AnalyticsOperationCenter& center = AnalyticsOperationCenter::sharedInstance();
        // Count check and add happen under one lock, so a slow refresh does not pile up further
        // ones behind it and two callers cannot both add.
        if (center.getRefreshNetinfoOperationCount() == 0)
            center.addRefreshNetinfoThreadOperation([this] { refreshNetInfo(); });
    }
    SdkRunLoop::Main().Post([this] {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        // Running initLocalService again keeps the timer already there instead of adding a second.
        if (m_netInfoTimer == 0)
            m_netInfoTimer = SdkRunLoop::Main().AddTimer(kNetInfoRefreshSeconds, true, [this] {
                std::lock_guard<std::recursive_mutex> inner(m_lock);
                AnalyticsOperationCenter& center = AnalyticsOperationCenter::sharedInstance();
                if (center.getRefreshNetinfoOperationCount() == 0)
                    center.addRefreshNetinfoThreadOperation([this] { refreshNetInfo(); });
            });
    });
}

// Returns false only when an exception was caught; a work type it does not know ends in
// kStatusFailed but still returns true.
bool Analytics::initLocalService()
{
    try {
        startNetInfoRefresh();
        AnaError error;
        AnaSqlitePersistHandler::getDefaultHandler(&error);
        connectRecordQueue();
        // One read of the atomic, so both comparisons below see the same value.
        const int32_t type = m_workType;
        if (type == kWorkTypeNetwork) {
            AnaMixDataPersistDataMaxSizeChecker::sharedInstance().setMaxSizeDataListener(
                AnaMixDataUploader::sharedInstance());
            AnaNetWorkHandlerQueue& queue = AnaNetWorkHandlerQueue::sharedInstance();
            // Both factories are registered before fetchServerStrategy queues a request that names
            // one of them by key.
            queue.registHandlerClass([] { return std::make_shared<AnaInitialQueryHandler>(); },
                                     kInitialQueryHandlerKey);
            queue.registHandlerClass([] { return std::make_shared<AnaMixDataUploadHander>(); },
                                     kMixDataUploadHandlerKey);
            // The stored strategy is loaded first because the server query takes its uploadServer
            // from the strategy in force.
            fetchLocalStrategy();
            fetchServerStrategy();
            SdkRunLoop::Main().Post([this] { doRefreshStrategy(); });
            m_status = kStatusLocalServiceUp;
            if (m_sdkMonitorEnabled) {
                std::shared_ptr<AnaNetFlowRecorder> recorder = AnaNetFlowRecorder::sharedInstance();
                recorder->enable(true);
                recorder->loadData();
            }
        } else if (type == kWorkTypeWithoutNetwork) {
            // No upload follows in this mode, so the size checker gets no listener. No server
            // strategy is requested either, so event record and crash report are switched on here,
            // before the modules check them; speed track keeps its value.
            AnaMixDataPersistDataMaxSizeChecker::sharedInstance().setMaxSizeDataListener(nullptr);
            updateStrategy([](LocalStrategy& s) {
                s.enableEventRecord = true;
                s.enableCrashReport = true;
            });
            for (auto& module : anaModules())
                module->checkAndEnable();
            m_status = kStatusLocalServiceUp;
        } else {
            m_status = kStatusFailed;
        }
        return true;
    } catch (const std::exception&) {
        m_status = kStatusFailed;
        return false;
    }
}

// Replaces the strategy in force with the stored one, if there is one. A failed read rebuilds the
// tables and returns false, leaving the strategy as it was and the modules untold.
bool Analytics::fetchLocalStrategy()
{
    AnaError error;
    AnaSqlitePersistHandler& store = AnaSqlitePersistHandler::getDefaultHandler();
    error.code = 0;
    AnaPersistObjectPtr stored = store.getLocalStrategy(&error);
    // Null without an error code just means nothing is stored: the current strategy stays and the
    // modules are still initialised.
    if (!stored && error.code != 0) {
        store.rebuildDBTables(nullptr);
        return false;
    }
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        if (auto strategy = std::dynamic_pointer_cast<LocalStrategy>(stored))
            m_strategy = *strategy;
        m_strategy.checkSafe();
        if (!m_enableBeforeServerStrategy) {
            m_strategy.enableSpeedTrack = false;
            m_strategy.enableEventRecord = false;
            m_strategy.enableCrashReport = false;
        }
    }
    // Runs after the block above has released the lock, on a copy of the module list.
    for (auto& module : anaModules())
        module->executeLocalStrategyInit();
    return true;
}

// Serves both start-up and the refresh timer. Model fields that are empty are left out, so the
// package keeps its own defaults for them.
void Analytics::fetchServerStrategy()
{
    AnaModel& model = AnaModel::getDefualtAnaModel();
    auto package = NSRequestPackage::initWithData(model.appId(), model.appVersion(), model.sdkId(), model.sdkVersion(),
                                                  kAnaCmdStrategyQuery, nullptr);
    if (!model.hardwareOs().empty())
        package->hardwareOs = model.hardwareOs();
    if (!model.qua().empty())
        package->qua = model.qua();
    if (!model.appVerbuild().empty())
        package->appVerBuild = model.appVerbuild();
    // The handler key ties the answer to AnaInitialQueryHandler, which applies it.
    auto request = AnaRequestDataPackage::initWithRequestPackage(package, AnaRequestDataPackage::kPriorityHigh,
                                                                 kInitialQueryHandlerKey, strategy().uploadServer);
    request->needRetry = true;
    AnaNetWorkHandlerQueue::sharedInstance().addRequest(request);
}

// Drops a timer from an earlier start first, so only one refresh timer is live. cleanAnalytics
// locks again, which the recursive mutex allows.
void Analytics::doRefreshStrategy()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_refreshTimer)
        cleanAnalytics();
    m_refreshTimer = SdkRunLoop::Main().AddTimer(kStrategyRefreshSeconds, true, [this] { fetchServerStrategy(); });
}

// Stops the strategy refresh only; the network info timer runs on until the destructor. Zeroing
// the id keeps a later call from cancelling a timer that is gone.
void Analytics::cleanAnalytics()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_status = kStatusNotStarted;
    if (m_refreshTimer)
        SdkRunLoop::Main().CancelTimer(m_refreshTimer);
    m_refreshTimer = 0;
}

// Writes to the model alone and touches no member, so it takes no lock.
void Analytics::refreshNetInfo()
{
    AnaModel::getDefualtAnaModel().setApn(AnaNetworkUtil::getAPN());
}
