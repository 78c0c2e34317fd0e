/*
 * Merges the strategies of a server response into the strategy that Analytics holds. The gateway
 * address and clock offset go to the model first; then the command decides where the security and
 * upload packages are looked for. What is found is written to the strategy in force, checked and
 * saved, and the modules are handed the response. Last, the modules re-evaluate whether they run
 * and do their work, all under one mutex.
 */
#include "AnaServerStrategyProcesser.h"

#include "AnaModel.h"
#include "AnaPackageKeys.h"
#include "AnaSqlitePersistHandler.h"
#include "Analytics.h"
#include "NSMixPackage.h"
#include "NSSecurityStrategyPackage.h"
#include "NSUploadStrategyPackage.h"
#include "SdkClock.h"

namespace {

// Overwrites all four security fields. A key the package lacks becomes an empty string, so no key
// of an earlier strategy stays beside a new algorithm.
void ApplySecurity(const NSSecurityStrategyPackage& security, LocalStrategy& strategy)
{
    strategy.encAlg = security.encryAlgorithm;
    strategy.zipAlg = security.zipAlgorithm;
    strategy.encKey = security.encryKey.value_or("");
    strategy.encPubKey = security.encryPublicKey.value_or("");
}

void ApplyUpload(const NSUploadStrategyPackage& upload, LocalStrategy& strategy)
{
    strategy.maxPkgSize = upload.maxPackageSize;
    strategy.uploadStrategy = upload.uploadStrategy;
    strategy.uploadServer = upload.uploadServer.value_or("");
    strategy.testCount = upload.testCount;
    // updateModuleStrategy: a switch whose key is absent goes off.
    if (upload.moduleStrategy.empty())
        return;
    // A map holding only kAnaModuleEventRecord = true turns event record on and the other two off;
    // an empty map has returned above and leaves all three as they were.
    auto on = [&](int key) {
        auto it = upload.moduleStrategy.find(key);
        return it != upload.moduleStrategy.end() && it->second;
    };
    strategy.enableEventRecord = on(kAnaModuleEventRecord);
    strategy.enableSpeedTrack = on(kAnaModuleSpeedTrack);
    strategy.enableCrashReport = on(kAnaModuleCrashReport);
}

} // namespace

AnaServerStrategyProcesser& AnaServerStrategyProcesser::sharedInstance()
{
    static AnaServerStrategyProcesser processer;
    return processer;
}

void AnaServerStrategyProcesser::procees(const std::shared_ptr<NSResponsePackage>& response)
{
    // The mutex is not recursive and stays held while the module hooks run, so a hook must not
    // call procees on the same thread.
    std::lock_guard<std::mutex> guard(m_lock);
    if (analyzeStrategy(response))
        applyStrategyToModule();
}

bool AnaServerStrategyProcesser::analyzeStrategy(const std::shared_ptr<NSResponsePackage>& response)
{
    if (!response)
        return true;
    AnaModel& model = AnaModel::getDefualtAnaModel();
    if (!response->gateWayIp.empty())
        model.setGatewayIP(response->gateWayIp);
    if (response->serverTime > 0) {
        // Server milliseconds become seconds before the subtraction: serverTime 1700000005000
        // against a local 1700000000 gives a delta of 5.
        model.setServerTimeDelta(response->serverTime / 1000 - static_cast<int64_t>(SdkClock::SharedNow()));
        model.setGotServerTime(true);
    }

    std::shared_ptr<NSSecurityStrategyPackage> security;
    std::shared_ptr<NSUploadStrategyPackage> upload;
    // A buffer of another type than the command promises casts to null and counts as no strategy.
    switch (response->cmd) {
    case kAnaCmdSecurityStrategy:
        security = std::dynamic_pointer_cast<NSSecurityStrategyPackage>(response->sBuffer);
        break;
    case kAnaCmdUploadStrategy: upload = std::dynamic_pointer_cast<NSUploadStrategyPackage>(response->sBuffer); break;
    case kAnaCmdMix:
        if (auto mix = std::dynamic_pointer_cast<NSMixPackage>(response->sBuffer)) {
            auto it = mix->mixMap.find(kAnaKeySecurityStrategy);
            if (it != mix->mixMap.end())
                security = std::dynamic_pointer_cast<NSSecurityStrategyPackage>(it->second);
            it = mix->mixMap.find(kAnaKeyUploadStrategy);
            if (it != mix->mixMap.end())
                upload = std::dynamic_pointer_cast<NSUploadStrategyPackage>(it->second);
        }
        break;
    default: break;
    }
    if (!security && !upload)
        return true;

    Analytics& analytics = Analytics::getDefualtAnalytics();
    LocalStrategy stored;
    analytics.updateStrategy([&](LocalStrategy& strategy) {
        if (security)
            ApplySecurity(*security, strategy);
        if (upload)
            ApplyUpload(*upload, strategy);
        strategy.checkSafe();
        // The checked copy lets the database write below run after updateStrategy has released the
        // core's lock.
        stored = strategy;
    });
    AnaSqlitePersistHandler::getDefaultHandler().updateLocalStrategy(&stored, nullptr);
    // Only the id is copied back, so a change another thread made during the write is not
    // overwritten.
    analytics.updateStrategy([&](LocalStrategy& strategy) { strategy.id = stored.id; });
    for (auto& module : analytics.anaModules())
        module->executeServerStrategyInit(response);
    return true;
}

void AnaServerStrategyProcesser::applyStrategyToModule()
{
    // Two passes over one snapshot: every module has settled whether it runs before the first
    // executeFunction.
    auto modules = Analytics::getDefualtAnalytics().anaModules();
    for (auto& module : modules)
        module->checkAndEnable();
    for (auto& module : modules)
        module->executeFunction();
}
