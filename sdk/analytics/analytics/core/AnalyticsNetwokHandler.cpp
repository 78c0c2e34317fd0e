/*
 * Connects network requests to the strategy and the uploader. The base handler asks the host's
 * confirmer before sending or retrying and fills the engine from the strategy in force. Both
 * subclasses pass a response to the strategy processer; the query handler then has the modules
 * upload their history, while the upload handler reports to the uploader how its batch ended.
 */
#include "AnalyticsNetwokHandler.h"

#include "AnaMixDataUploader.h"
#include "AnaServerStrategyProcesser.h"
#include "Analytics.h"
#include "CommunicateInterface.h"
#include "SdkClock.h"

// Without a confirmer the answer is yes. The shared pointer keeps the confirmer alive during the
// call, which runs outside the core's lock.
bool AnalyticsNetwokHandler::confirmed()
{
    auto confirmer = Analytics::getDefualtAnalytics().uploadConfirmer();
    return !confirmer || confirmer->confirmUpload();
}

void AnalyticsNetwokHandler::prepare(std::shared_ptr<NSRequestPackage> request)
{
    if (!confirmed()) {
        // A virtual call: the upload handler gives up its batch here before the operation ends.
        onRequestCancel();
        return;
    }
    // An engine already set is kept, along with its keys. One strategy copy fills the new one, so
    // algorithms and keys belong together.
    if (!engine() && request) {
        const LocalStrategy strategy = Analytics::getDefualtAnalytics().strategy();
        auto made = std::make_unique<CommunicateInterface>();
        made->servUrl = this->request()->serverUrl;
        made->requestKey = this->request()->reqKey;
        made->requestServant = this->request()->reqServant;
        made->requestFunc = this->request()->reqFunc;
        made->zipAlg = strategy.zipAlg;
        made->encAlg = strategy.encAlg;
        made->encKey = strategy.encKey;
        made->encPubKey = strategy.encPubKey;
        setEngine(std::move(made));
    }
    AnaNetworkHandlerBase::prepare(std::move(request));
}

void AnalyticsNetwokHandler::retryRequest()
{
    if (!confirmed()) {
        onRequestCancel();
        return;
    }
    AnaNetworkHandlerBase::retryRequest();
}

void AnalyticsNetwokHandler::onRequestCancel()
{
    finishOperation();
}

void AnaInitialQueryHandler::finishWithResponse(std::shared_ptr<NSResponsePackage> response)
{
    if (!response)
        return;
    AnaServerStrategyProcesser::sharedInstance().procees(response);
    Analytics& analytics = Analytics::getDefualtAnalytics();
    analytics.setStatus(Analytics::kStatusServerStrategy);
    // Keeps the time of the first answer only.
    if (analytics.serverInitTime() == 0)
        analytics.setServerInitTime(static_cast<int64_t>(SdkClock::SharedNow()) * 1000);
    if (!m_initUploadExecuted) {
        // Set before the loop, so a further response to this handler does not start the history
        // upload again.
        m_initUploadExecuted = true;
        for (auto& module : analytics.anaModules())
            module->uploadModuleHistoryData();
    }
}

void AnaMixDataUploadHander::finishWithResponse(std::shared_ptr<NSResponsePackage> response)
{
    if (!response)
        return;
    // The strategy is applied first, so the uploader handles the result with the new settings in
    // force.
    AnaServerStrategyProcesser::sharedInstance().procees(response);
    AnaMixDataUploader::sharedInstance()->batchAnswered(request()->requestPackage.get(), response->result);
}

void AnaMixDataUploadHander::failWithResponse(const AnaError&)
{
    AnaMixDataUploader::sharedInstance()->batchAbandoned(request()->requestPackage.get());
}

void AnaMixDataUploadHander::onRequestCancel()
{
    // The batch is given up before the base class ends the operation.
    AnaMixDataUploader::sharedInstance()->batchAbandoned(request()->requestPackage.get());
    AnalyticsNetwokHandler::onRequestCancel();
}

// Only hands the batch back; ending the operation is left to the caller.
void AnaMixDataUploadHander::doCancel()
{
    AnaMixDataUploader::sharedInstance()->batchAbandoned(request()->requestPackage.get());
}
