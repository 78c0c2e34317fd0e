/*
 * Switches event recording on and off as a whole and wires its parts together. Creating the shared
 * module registers the event types; checkAndEnable then compares the current switches with the
 * last known state and, on a change, connects or removes the uploader pieces.
 * uploadModuleHistoryData starts the upload of stored rows while the module is enabled.
 */
#include "AnalyticsEventModule.h"

#include "AnaMixDataUploader.h"
#include "AnaNetFlowEventRecorder.h"
#include "AnaNetWorkHandlerQueue.h"
#include "AnaPackageKeys.h"
#include "AnaProtocolDataRegister.h"
#include "AnaRealTimeEventHandler.h"
#include "AnaRealTimeEventUploader.h"
#include "Analytics.h"
#include "AnalyticsPersistObjectRegister.h"
#include "NSEventRecordPackage.h"

std::shared_ptr<AnalyticsEventModule> AnalyticsEventModule::sharedInstance()
{
    // The initialiser of a function static runs once, even with several threads calling, so the
    // types are registered before anyone gets the module.
    static std::shared_ptr<AnalyticsEventModule> module = [] {
        registerTypes();
        return std::make_shared<AnalyticsEventModule>();
    }();
    return module;
}

void AnalyticsEventModule::registerTypes()
{
    AnalyticsPersistObjectRegister::sharedInstance().registPersisteObjectType<NSEventRecord>(
        kAnaPersistTypeEventRecord);
    AnaProtocolDataRegister::sharedInstance().registRequestObjectType<NSEventRecordPackage>(kAnaKeyEventRecord);
    // The key must be the one AnaRealTimeEventUploader puts on its requests, as it ties them to
    // the handler that saves failed events.
    AnaNetWorkHandlerQueue::sharedInstance().registHandlerClass(
        [] { return std::make_shared<AnaRealTimeNetWokHandler>(); }, AnaRealTimeEventUploader::kHandlerKey);
}

bool AnalyticsEventModule::checkAndEnable()
{
    std::lock_guard<std::mutex> guard(m_lock);
    Analytics& analytics = Analytics::getDefualtAnalytics();
    const bool allowed =
        analytics.analyticsEnabled() && analytics.userEnableEventUpload() && analytics.strategy().enableEventRecord;
    // The result reports a change, not the state: false can mean still on or still off.
    if (m_eventModuleEnabled == allowed)
        return false;
    m_eventModuleEnabled = allowed;
    if (!allowed) {
        // Only the batched upload is disconnected here. The traffic recorder stays hooked in, and
        // it checks the same three switches at each report.
        AnaMixDataUploader::sharedInstance()->removeUploadObjectTypeUsingKey(kAnaPersistTypeEventRecord);
        return true;
    }
    registerTypes();
    if (analytics.workType() == Analytics::kWorkTypeNetwork)
        AnaRealTimeEventHandler::sharedInstance().setMaxSizeDataListener(AnaRealTimeEventUploader::sharedInstance());
    else if (analytics.workType() == Analytics::kWorkTypeWithoutNetwork)
        AnaRealTimeEventHandler::sharedInstance().setMaxSizeDataListener(
            std::shared_ptr<AnaUplaodNotifier>(&AnaRealTimeEventHandler::sharedInstance(), [](AnaUplaodNotifier*) {}));
    AnaNetFlowEventRecorder::sharedInstance()->enable(true);
    AnaMixDataUploader::sharedInstance()->registUploadObjectType(
        [] { return AnaPersistObjectPtr(std::make_shared<NSEventRecord>()); }, kAnaPersistTypeEventRecord);
    return true;
}

bool AnalyticsEventModule::isEnabled() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_eventModuleEnabled;
}

void AnalyticsEventModule::uploadModuleHistoryData()
{
    // isEnabled releases the module lock before the upload starts, so the uploader is not called
    // with it held.
    if (isEnabled())
        AnaMixDataUploader::sharedInstance()->checkAndDoOnstartUpload();
}
