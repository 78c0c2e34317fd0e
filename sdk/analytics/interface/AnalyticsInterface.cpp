/*
 * Forwards the host's calls to the process-wide objects that do the work. Enabling registers the
 * modules, starts the SDK with a work type and records a launch event; the feature switches and
 * the event calls have an effect on recording just after that. The work type decides who uploads:
 * with network the host can register a confirmer, without network it gets the uploaders and the
 * notifiers. Many setters return true even when they ignore the value, so their result does not
 * confirm a change.
 */
#include "AnalyticsInterface.h"

#include "AnaLocalDataRecordInterface.h"
#include "AnaMixDataUploader.h"
#include "AnaModel.h"
#include "AnaNetFlowEventRecorder.h"
#include "AnaNetFlowRecorder.h"
#include "AnaNetWorkHandlerQueue.h"
#include "AnaRealTimeEventHandler.h"
#include "AnaRealTimeEventUploader.h"
#include "AnaSqlitePersistHandler.h"
#include "Analytics.h"
#include "AnalyticsCrashModule.h"
#include "AnalyticsEventModule.h"
#include "AnalyticsOperationCenter.h"
#include "AnalyticsSpeedModule.h"
#include "CrashReporter.h"
#include "EventRecordHandler.h"
#include "SdkClock.h"
#include "SdkRunLoop.h"
#include "SpeedTrackHandler.h"

#include <atomic>

namespace {

constexpr int kMaxRealTimeCount = 50;
// The launch event is recorded on enabling and again on each resume, the exit event on entering
// the background.
const char* kLaunchedEvent = "vireo_applaunched";
const char* kExitedEvent = "vireo_appexited";

std::atomic<bool> g_supportLowLevelDevice{false};

std::shared_ptr<AnalyticsCrashModule> CrashModule()
{
    return AnalyticsCrashModule::sharedInstance();
}

std::shared_ptr<AnalyticsSpeedModule> SpeedModule()
{
    return AnalyticsSpeedModule::sharedInstance();
}

// Whole seconds of the local clock, shifted by the server delta once the server time is known.
int64_t ServerCorrectedSeconds()
{
    AnaModel& model = AnaModel::getDefualtAnaModel();
    int64_t now = static_cast<int64_t>(SdkClock::SharedNow());
    return model.gotServerTime() ? now + model.serverTimeDelta() : now;
}

} // namespace

int32_t AnalyticsInterface::getSDKStatus()
{
    return Analytics::getDefualtAnalytics().status();
}

// Returns false and changes nothing if the SDK is already enabled, so the first work type, user
// and gateway stay in force.
bool AnalyticsInterface::enable(int32_t workType, const std::string& uin, const std::string& gatewayIP)
{
    Analytics& analytics = Analytics::getDefualtAnalytics();
    if (analytics.analyticsEnabled())
        return false;
    // Linux has no old-device table: every device counts as supported.
    if (analytics.anaModules().empty()) {
        // Added just when the list is empty, so that enabling again with the modules still listed
        // does not register them twice. This comes before enableAnlytics so that the modules are
        // already known when it runs.
        analytics.addModule(CrashModule());
        analytics.addModule(AnalyticsEventModule::sharedInstance());
        analytics.addModule(SpeedModule());
    }
    analytics.enableAnlytics(workType, uin, gatewayIP);
    // Must follow the enabling, as eventsAllowed refuses events before it. The result is ignored:
    // enabling counts as done even if the launch event is refused.
    onUserAction(kLaunchedEvent, true, 0, 0, std::nullopt);
    return true;
}

bool AnalyticsInterface::enableAnalytics(const std::string& uin, const std::string& gatewayIP)
{
    return enable(Analytics::kWorkTypeNetwork, uin, gatewayIP);
}

bool AnalyticsInterface::enableAnalyticsWithoutNetwork(const std::string& uin, const std::string& gatewayIP)
{
    return enable(Analytics::kWorkTypeWithoutNetwork, uin, gatewayIP);
}

bool AnalyticsInterface::enableSpeedTrack(bool on)
{
    Analytics& analytics = Analytics::getDefualtAnalytics();
    // Asking for a switch that is already on succeeds at once, even while the SDK is not enabled.
    // Switching off takes the full path and so needs an enabled SDK.
    if (analytics.userEnableSpeedtrack() && on)
        return true;
    if (!analytics.analyticsEnabled())
        return false;
    analytics.setUserEnableSpeedtrack(on);
    // The module decides anew whether to run, so the user's switch has to be stored first.
    SpeedModule()->checkAndEnable();
    return true;
}

bool AnalyticsInterface::enableEventRecord(bool on)
{
    Analytics& analytics = Analytics::getDefualtAnalytics();
    if (analytics.userEnableEventUpload() && on)
        return true;
    // While the SDK is disabled the request is refused and the switch keeps its value; the host
    // has to repeat the call after enabling.
    if (!analytics.analyticsEnabled())
        return false;
    analytics.setUserEnableEventUpload(on);
    // Applies the new switch to the running module; eventsAllowed reads the same switch for each
    // event.
    AnalyticsEventModule::sharedInstance()->checkAndEnable();
    return true;
}

bool AnalyticsInterface::enableCrashReport(bool on)
{
    Analytics& analytics = Analytics::getDefualtAnalytics();
    if (analytics.userEnableCrashLog() && on)
        return true;
    if (!analytics.analyticsEnabled())
        return false;
    analytics.setUserEnableCrashLog(on);
    // As with the other two switches, the stored value comes first and the module then acts on it.
    // The result of its check is not passed on, so true means that the switch was set.
    CrashModule()->checkAndEnable();
    return true;
}

// All three conditions are read anew for each event, so a changed switch or strategy acts on the
// next one. The four event methods test this first and do not reach the handler when it fails.
bool AnalyticsInterface::eventsAllowed()
{
    Analytics& analytics = Analytics::getDefualtAnalytics();
    return analytics.analyticsEnabled() && analytics.userEnableEventUpload() && analytics.strategy().enableEventRecord;
}

// Puts the event in the local list for later. False can also mean that the list is full, the name
// is empty or the day's cellular allowance is used up.
bool AnalyticsInterface::onUserAction(const std::string& name, bool isSucceed, int64_t elapse, int64_t size,
                                      const Params& params)
{
    return eventsAllowed() &&
           EventRecordHandler::getDefaultHandler().recordUserEvent(name, isSucceed, elapse, size, params);
}

// Takes the real-time path, so a full local list does not refuse the event.
bool AnalyticsInterface::onDirectUserAction(const std::string& name, bool isSucceed, int64_t elapse, int64_t size,
                                            const Params& params)
{
    return eventsAllowed() &&
           EventRecordHandler::getDefaultHandler().recordUserEventAndUpload(name, isSucceed, elapse, size, params);
}

// For frequent events: those of one name can be counted in a single record instead of being kept
// one by one. The counting list can refuse the event when it is full.
bool AnalyticsInterface::onMergeUserAction(const std::string& name, bool isSucceed, int64_t elapse, int64_t size,
                                           const Params& params)
{
    return eventsAllowed() &&
           EventRecordHandler::getDefaultHandler().recordAndMergeUserEvent(name, isSucceed, elapse, size, params);
}

// Joins the two variants: the event is counted by name and goes to the real-time handler.
bool AnalyticsInterface::onMergeRealTimeUserAction(const std::string& name, bool isSucceed, int64_t elapse,
                                                   int64_t size, const Params& params)
{
    return eventsAllowed() && EventRecordHandler::getDefaultHandler().recordAndMergeUserEventAndUpload(
                                  name, isSucceed, elapse, size, params);
}

bool AnalyticsInterface::setRealTimeEventUploaMaxCount(int count)
{
    // 50 is still accepted and 51 is ignored, with the earlier limit kept. The result is true in
    // both cases.
    if (count <= kMaxRealTimeCount)
        AnaRealTimeEventHandler::sharedInstance().setRealEventMaxCount(count);
    return true;
}

bool AnalyticsInterface::setRealTimeEventUploadDuration(int minutes)
{
    if (minutes > 0)
        AnaRealTimeEventHandler::sharedInstance().setRealEventDuration(minutes);
    return true;
}

bool AnalyticsInterface::setGUID(const std::string& guid)
{
    // With the placeholder the guid is never set to empty from here, so event texts carry
    // param_IMEI=unknown instead of leaving the entry out.
    AnaModel::getDefualtAnaModel().setGuid(guid.empty() ? "unknown" : guid);
    return true;
}

// The user id is stored as the model's QUA, which leads each event text as "quarluid". An empty id
// becomes "10000".
bool AnalyticsInterface::setUserId(const std::string& userId)
{
    AnaModel::getDefualtAnaModel().setQua(userId.empty() ? "10000" : userId);
    return true;
}

// The host's app id goes into the model's reserved field, because the model's own app id is filled
// by setBundleId. An empty id keeps the earlier one.
bool AnalyticsInterface::setAppId(const std::string& appId)
{
    if (!appId.empty())
        AnaModel::getDefualtAnaModel().setReserved(appId);
    return true;
}

bool AnalyticsInterface::setContact(const std::string& contact)
{
    if (!contact.empty())
        AnaModel::getDefualtAnaModel().setContact(contact);
    return true;
}

// Fills the model's app id, not to be confused with setAppId above.
bool AnalyticsInterface::setBundleId(const std::string& bundleId)
{
    if (!bundleId.empty())
        AnaModel::getDefualtAnaModel().setAppId(bundleId);
    return true;
}

// The version is read when an event text is built, so a change shows in later events and in
// counted ones that are rebuilt. An empty version is ignored.
bool AnalyticsInterface::setBundleVersion(const std::string& version)
{
    if (!version.empty())
        AnaModel::getDefualtAnaModel().setAppVersion(version);
    return true;
}

// The address becomes the srcIp of records made from now on; existing records keep theirs.
bool AnalyticsInterface::setGatewayIp(const std::string& gatewayIp)
{
    if (!gatewayIp.empty())
        AnaModel::getDefualtAnaModel().setGatewayIP(gatewayIp);
    return true;
}

bool AnalyticsInterface::onAppEnterBackGround()
{
    // Done on the caller's thread: the process may be stopped as soon as
    // this returns, and the queued records must reach the store first.
    Analytics::getDefualtAnalytics().setBackGroundTime(ServerCorrectedSeconds());
    // Recorded before the flush so that the exit event is stored along with the others.
    onUserAction(kExitedEvent, true, 0, 0, std::nullopt);
    AnaLocalDataRecordInterface::sharedInstance().flushObjectsToDB();
    AnaRealTimeEventHandler::sharedInstance().flushObjectsToDB();
    // Comes after both flushes, which still need the open store.
    AnaSqlitePersistHandler::getDefaultHandler().closeDB(nullptr);
    return true;
}

// Records the same event as enabling does, so a return to the foreground counts as a launch in the
// data.
bool AnalyticsInterface::onAppResuemed()
{
    Analytics::getDefualtAnalytics().setResumeTime(ServerCorrectedSeconds());
    onUserAction(kLaunchedEvent, true, 0, 0, std::nullopt);
    return true;
}

bool AnalyticsInterface::enableModuleFunctionBeforeSeverStrategy(bool on)
{
    Analytics::getDefualtAnalytics().setEnableBeforeServerStrategy(on);
    return true;
}

// Available just for the work type without network. The two sizes are judged separately: one out
// of range keeps its old value while the other is still applied, and the call can return true even
// if neither was taken.
bool AnalyticsInterface::setStrategyForMaxPkgSize(int maxPkgSize, int dbMaxSize)
{
    Analytics& analytics = Analytics::getDefualtAnalytics();
    if (analytics.workType() != Analytics::kWorkTypeWithoutNetwork)
        return false;
    LocalStrategy stored;
    analytics.updateStrategy([&](LocalStrategy& s) {
        if (dbMaxSize >= LocalStrategy::kMinDbSize && dbMaxSize <= LocalStrategy::kMaxDbSize)
            s.dbMaxSize = dbMaxSize;
        if (maxPkgSize >= LocalStrategy::kMinPkgSize && maxPkgSize <= LocalStrategy::kMaxPkgSize)
            s.maxPkgSize = maxPkgSize;
        s.checkSafe();
        // The copy is taken after checkSafe, so the store receives the same checked values that
        // are now in force.
        stored = s;
    });
    AnaError error;
    error.code = 0;
    const bool ok = AnaSqlitePersistHandler::getDefaultHandler().updateLocalStrategy(&stored, &error);
    // updateLocalStrategy gets the copy by pointer and can change its id, so the id is carried
    // back to the live strategy. The other fields are left alone, as they may have been updated in
    // the meantime.
    analytics.updateStrategy([&](LocalStrategy& s) { s.id = stored.id; });
    return ok && error.code == 0;
}

// The confirmer is tied to the work type with network, the opposite of the two notifier methods
// below.
bool AnalyticsInterface::registAnaUploadConfirmer(std::shared_ptr<AnaUploadConfirmer> confirmer)
{
    Analytics& analytics = Analytics::getDefualtAnalytics();
    if (analytics.workType() != Analytics::kWorkTypeNetwork)
        return false;
    analytics.setUploadConfirmer(std::move(confirmer));
    return true;
}

// Refused unless the work type is the one without network, so the host has to enable the SDK in
// that mode first.
bool AnalyticsInterface::registRealTimeEventDataUploadNotifier(std::shared_ptr<AnaUplaodNotifier> notifier)
{
    if (Analytics::getDefualtAnalytics().workType() != Analytics::kWorkTypeWithoutNetwork)
        return false;
    AnaRealTimeEventHandler::sharedInstance().setMaxSizeDataListener(std::move(notifier));
    return true;
}

// The same rule as for the real-time notifier, but this listener belongs to the size checker of
// the mixed data.
bool AnalyticsInterface::registMixDataUploadNotifier(std::shared_ptr<AnaUplaodNotifier> notifier)
{
    if (Analytics::getDefualtAnalytics().workType() != Analytics::kWorkTypeWithoutNetwork)
        return false;
    AnaMixDataPersistDataMaxSizeChecker::sharedInstance().setMaxSizeDataListener(std::move(notifier));
    return true;
}

// Null tells the host that uploads are not its task in the current work type, so the result must
// be checked before use.
std::shared_ptr<AnaUploader> AnalyticsInterface::getMixDataUploader()
{
    if (Analytics::getDefualtAnalytics().workType() != Analytics::kWorkTypeWithoutNetwork)
        return nullptr;
    return AnaMixDataUploader::sharedInstance();
}

std::shared_ptr<AnaUploader> AnalyticsInterface::getRealTimeEventDataUploader()
{
    if (Analytics::getDefualtAnalytics().workType() != Analytics::kWorkTypeWithoutNetwork)
        return nullptr;
    return AnaRealTimeEventUploader::sharedInstance();
}

std::shared_ptr<AnaUploader> AnalyticsInterface::getCrashDataUploader()
{
    if (Analytics::getDefualtAnalytics().workType() != Analytics::kWorkTypeWithoutNetwork)
        return nullptr;
    return CrashReporter::sharedInstance();
}

bool AnalyticsInterface::setEnableLowLevelDeviceSupport(bool on)
{
    g_supportLowLevelDevice = on;
    return true;
}

// 0 is a valid limit; a negative count is ignored and the earlier limit stays, though the call
// still returns true.
bool AnalyticsInterface::setDayMaxSpeedTrackCount(int count)
{
    if (count >= 0)
        SpeedTrackHandler::getDefaultHandler().setMaxDaySpeedTrackCount(count);
    return true;
}

bool AnalyticsInterface::enableNetFlowRecord(bool on)
{
    Analytics::getDefualtAnalytics().setSdkMonitorEnabled(on);
    return true;
}

int64_t AnalyticsInterface::getCurrentMonthTotalNetFlow()
{
    return AnaNetFlowRecorder::sharedInstance()->totalFlow();
}

int64_t AnalyticsInterface::getToDayUsedNetFlow()
{
    return AnaNetFlowRecorder::sharedInstance()->toDayFlow();
}

// Clears the recorder's counts and then its persisted data. One pointer is held for both steps, so
// they act on the same recorder.
bool AnalyticsInterface::cleanNetFlowData()
{
    std::shared_ptr<AnaNetFlowRecorder> recorder = AnaNetFlowRecorder::sharedInstance();
    recorder->clean();
    recorder->cleanPersistData();
    return true;
}

bool AnalyticsInterface::setDayMaxUpFlow(int64_t bytes)
{
    AnaNetFlowRecorder::sharedInstance()->setMaxDayFlow(bytes);
    return true;
}

// The order matters: the operation centre and the network queue go first, so that no queued work
// runs against objects destroyed further down.
void AnalyticsInterface::resetForTests()
{
    AnalyticsOperationCenter::destroyShared();
    AnaNetWorkHandlerQueue::destroyShared();
    // Handlers may have queued work (records given back) on the centre.
    AnalyticsOperationCenter::destroyShared();
    AnaRealTimeEventHandler::resetShared();
    AnaLocalDataRecordInterface::resetShared();
    // The size checker is kept and just loses its listener, which releases the host's notifier.
    AnaMixDataPersistDataMaxSizeChecker::sharedInstance().setMaxSizeDataListener(nullptr);
    AnaMixDataUploader::destroyShared();
    AnaNetFlowRecorder::destroyShared();
    AnaNetFlowEventRecorder::destroyShared();
    AnalyticsSpeedModule::sharedInstance()->resetForTests();
    SpeedTrackHandler::resetDefault();
    AnalyticsCrashModule::resetShared();
    CrashReporter::destroyShared();
    Analytics::destroyDefault();
    SdkRunLoop::ResetMain();
    // The store goes last, so it is still there for whatever the steps above have to write.
    AnaSqlitePersistHandler::destroyDefaultHandler();
}
