/*
 * Ties speed tracking into the SDK's module cycle: it registers the row and package types,
 * switches their upload on and off, and feeds targets to SpeedTrackHandler. Targets come from the
 * stored row in executeLocalStrategyInit or from a response in executeServerStrategyInit, which
 * also replaces that row. executeFunction queues startSpeedTest, which leaves the testing to
 * SpeedTrackHandler. The enabled and running flags share m_lock, and checkAndEnable has to switch
 * the module on before executeFunction or uploadModuleHistoryData does any work.
 */
#include "AnalyticsSpeedModule.h"

#include "AnaMixDataUploader.h"
#include "AnaPackageKeys.h"
#include "AnaProtocolDataRegister.h"
#include "AnaSqlitePersistHandler.h"
#include "Analytics.h"
#include "AnalyticsOperationCenter.h"
#include "AnalyticsPersistObjectRegister.h"
#include "NSMixPackage.h"
#include "NSSpeedMonitorPackage.h"
#include "SpeedTrackHandler.h"

#include <exception>

namespace {

constexpr int kAnaCmdSpeedMonitorSource = 9;
// Has to stay above 1, because executeLocalStrategyInit recognises duplicate rows by getting more
// than one back.
constexpr int kStoredSourceReadLimit = 10;

// Finds the targets whether the response carries them alone or inside a mix package. Another
// command, a missing entry or a payload of another type gives null, so callers need only one test.
std::shared_ptr<NSSpeedMonitorSource> TargetsOf(const NSResponsePackage& response)
{
    if (response.cmd == kAnaCmdSpeedMonitorSource)
        return std::dynamic_pointer_cast<NSSpeedMonitorSource>(response.sBuffer);
    if (response.cmd != kAnaCmdMix)
        return nullptr;
    auto mix = std::dynamic_pointer_cast<NSMixPackage>(response.sBuffer);
    if (!mix)
        return nullptr;
    auto it = mix->mixMap.find(kAnaKeySpeedMonitorSource);
    return it == mix->mixMap.end() ? nullptr : std::dynamic_pointer_cast<NSSpeedMonitorSource>(it->second);
}

} // namespace

std::shared_ptr<AnalyticsSpeedModule> AnalyticsSpeedModule::sharedInstance()
{
    // Registration runs once, before the module exists, under the language's guard for static
    // initialisation. registerTypes must not call sharedInstance, which would re-enter that
    // initialisation.
    static std::shared_ptr<AnalyticsSpeedModule> module = [] {
        registerTypes();
        return std::make_shared<AnalyticsSpeedModule>();
    }();
    return module;
}

void AnalyticsSpeedModule::registerTypes()
{
    AnaProtocolDataRegister& protocol = AnaProtocolDataRegister::sharedInstance();
    protocol.registResponseObjectType<NSSpeedMonitorSource>(kAnaKeySpeedMonitorSource);
    protocol.registRequestObjectType<NSSpeedMonitorPackage>(kAnaKeySpeedMonitor);
    AnalyticsPersistObjectRegister& rows = AnalyticsPersistObjectRegister::sharedInstance();
    rows.registPersisteObjectType<NSSpeedMonitorSource>(kAnaPersistTypeSpeedMonitorSource);
    rows.registPersisteObjectType<NSIPMonitor>(kAnaPersistTypeIPMonitor);
    rows.registPersisteObjectType<NSDomainMonitor>(kAnaPersistTypeDomainMonitor);
}

// Returns true only when the state flips, so upload types are added or removed once per change.
// With all three switches on, the first call gives true and the next gives false.
bool AnalyticsSpeedModule::checkAndEnable()
{
    std::lock_guard<std::mutex> guard(m_lock);
    Analytics& analytics = Analytics::getDefualtAnalytics();
    const bool allowed =
        analytics.analyticsEnabled() && analytics.userEnableSpeedtrack() && analytics.strategy().enableSpeedTrack;
    if (m_speedModuleEnabled == allowed)
        return false;
    m_speedModuleEnabled = allowed;
    std::shared_ptr<AnaMixDataUploader> uploader = AnaMixDataUploader::sharedInstance();
    if (!allowed) {
        uploader->removeUploadObjectTypeUsingKey(kAnaPersistTypeIPMonitor);
        uploader->removeUploadObjectTypeUsingKey(kAnaPersistTypeDomainMonitor);
        return true;
    }
    registerTypes();
    uploader->registUploadObjectType([] { return AnaPersistObjectPtr(std::make_shared<NSIPMonitor>()); },
                                     kAnaPersistTypeIPMonitor);
    uploader->registUploadObjectType([] { return AnaPersistObjectPtr(std::make_shared<NSDomainMonitor>()); },
                                     kAnaPersistTypeDomainMonitor);
    return true;
}

bool AnalyticsSpeedModule::isEnabled() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_speedModuleEnabled;
}

void AnalyticsSpeedModule::uploadModuleHistoryData()
{
    // isEnabled releases m_lock before the uploader is called, so the upload check does not run
    // under it.
    if (isEnabled())
        AnaMixDataUploader::sharedInstance()->checkAndDoOnstartUpload();
}

void AnalyticsSpeedModule::executeFunction()
{
    // One lock covers both the test and the setting of m_speedTestRunning; otherwise two callers
    // could each see it clear and queue a run.
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_speedModuleEnabled || m_speedTestRunning)
        return;
    if (!SpeedTrackHandler::getDefaultHandler().speedTrackCheck())
        return;
    m_speedTestRunning = true;
    // The queued operation does not keep the module alive. The module must be owned by a
    // shared_ptr, as sharedInstance arranges, or the weak pointer is empty and the operation does
    // nothing.
    std::weak_ptr<AnalyticsSpeedModule> weak = weak_from_this();
    AnalyticsOperationCenter::sharedInstance().addOperation([weak] {
        if (auto self = weak.lock())
            self->startSpeedTest();
    });
}

// Tests without holding m_lock, so isEnabled and speedTestRunning can answer during a long run.
// The result is true even when the run threw a standard exception.
bool AnalyticsSpeedModule::startSpeedTest()
{
    try {
        SpeedTrackHandler::getDefaultHandler().doSpeedTest();
    } catch (const std::exception&) {
        // A failed run ends quietly; the next strategy may start another.
    }
    std::lock_guard<std::mutex> guard(m_lock);
    m_speedTestRunning = false;
    return true;
}

bool AnalyticsSpeedModule::speedTestRunning() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_speedTestRunning;
}

void AnalyticsSpeedModule::resetForTests()
{
    // Only the two flags change; upload types registered by checkAndEnable stay registered.
    std::lock_guard<std::mutex> guard(m_lock);
    m_speedModuleEnabled = false;
    m_speedTestRunning = false;
}

void AnalyticsSpeedModule::executeLocalStrategyInit()
{
    AnaError error;
    error.code = 0;
    AnaSqlitePersistHandler& store = AnaSqlitePersistHandler::getDefaultHandler();
    std::optional<AnaObjectList> rows =
        store.getObjectsWithCountOfType(kAnaPersistTypeSpeedMonitorSource, kStoredSourceReadLimit, &error);
    // A failed or empty read leaves the handler's current targets as they are.
    if (!rows || error.code != 0 || rows->empty())
        return;
    // More than one targets row is damage: none of them is trusted.
    if (rows->size() > 1) {
        store.deleteObjects(*rows, nullptr);
        return;
    }
    if (auto source = std::dynamic_pointer_cast<NSSpeedMonitorSource>(rows->front()))
        SpeedTrackHandler::getDefaultHandler().setSpeedsource(source);
}

void AnalyticsSpeedModule::executeServerStrategyInit(const std::shared_ptr<NSResponsePackage>& response)
{
    if (!response)
        return;
    std::shared_ptr<NSSpeedMonitorSource> targets = TargetsOf(*response);
    // A response without targets changes nothing, while one with empty target lists does replace
    // the old ones, and speedTrackCheck then refuses runs.
    if (!targets)
        return;
    SpeedTrackHandler::getDefaultHandler().setSpeedsource(targets);
    // A store failure leaves the new targets in force for this process.
    AnaSqlitePersistHandler& store = AnaSqlitePersistHandler::getDefaultHandler();
    // The new row is saved only after the old ones are gone. Saving after a failed delete could
    // leave two rows, and executeLocalStrategyInit would discard both.
    if (store.deleteObjectsByType(kAnaPersistTypeSpeedMonitorSource, nullptr))
        store.saveObject(targets.get(), nullptr);
}
