/*
 * Takes the real-time list out of its handler and gets it delivered, either as a queued network
 * request or as bytes that a host fetches and reports back on. Events that do not get through
 * return to the write-behind queue by way of saveObjectsToLocalDB. The uploader covers a refused
 * request, a packing error and a failed host upload, and the network handler covers what happens
 * after the request is queued.
 */
#include "AnaRealTimeEventUploader.h"

#include "AnaErrorPopulator.h"
#include "AnaNetWorkHandlerQueue.h"
#include "AnaRealTimeEventHandler.h"
#include "Analytics.h"

std::shared_ptr<AnaRealTimeEventUploader> AnaRealTimeEventUploader::sharedInstance()
{
    static std::shared_ptr<AnaRealTimeEventUploader> uploader = std::make_shared<AnaRealTimeEventUploader>();
    return uploader;
}

void AnaRealTimeEventUploader::reachMaxsize()
{
    // Taken before the event handler's shared lock, which getUploadPkg needs; a caller already
    // holding that shared lock would reverse the order and could deadlock.
    std::lock_guard<std::mutex> guard(m_lock);
    auto package = AnaRealTimeEventHandler::sharedInstance().getUploadPkg(AnaRealTimeEventHandler::kByteBudget);
    if (!package)
        return;
    auto request =
        AnaRequestDataPackage::initWithRequestPackage(package, AnaRequestDataPackage::kPriorityNormal, kHandlerKey,
                                                      Analytics::getDefualtAnalytics().strategy().uploadServer);
    request->needRetry = true;
    // The events have already left the list, so a refused request must hand them back here.
    if (!AnaNetWorkHandlerQueue::sharedInstance().addRequest(request))
        AnaRealTimeEventHandler::saveObjectsToLocalDB(package);
}

std::optional<std::vector<char>> AnaRealTimeEventUploader::getUploadData(bool, AnaError* error)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // One host upload runs at a time. Until uploadFinishWithResult is called, a further pull gets
    // the same bytes again together with a misuse error, and newer events stay in the list.
    if (m_pending) {
        AnaErrorPopulator::populateError(error, kErrorMisuse, kPendingMessage);
        return m_pendingBytes;
    }
    auto package = AnaRealTimeEventHandler::sharedInstance().getUploadPkg(AnaRealTimeEventHandler::kByteBudget);
    if (!package)
        return std::nullopt;
    AnaError packError;
    std::optional<std::vector<char>> bytes = packForHost(package.get(), &packError);
    if (!bytes) {
        AnaErrorPopulator::populateError(error, kErrorMisuse, "getUploadData meet crash " + packError.description);
        // The events are not lost with the bytes.
        AnaRealTimeEventHandler::saveObjectsToLocalDB(package);
        return std::nullopt;
    }
    // The package is kept beside its bytes because a failed upload needs the event records, not
    // the packed form.
    m_pending = package;
    m_pendingBytes = *bytes;
    return bytes;
}

bool AnaRealTimeEventUploader::uploadFinishWithResult(bool result, AnaError*)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_pending && !result)
        AnaRealTimeEventHandler::saveObjectsToLocalDB(m_pending);
    // Cleared on success and failure alike, which lets the next getUploadData take a new list.
    m_pending.reset();
    m_pendingBytes.clear();
    return true;
}

void AnaRealTimeNetWokHandler::finishWithResponse(std::shared_ptr<NSResponsePackage> response)
{
    if (!response || response->result != 0)
        AnaRealTimeEventHandler::saveObjectsToLocalDB(request()->requestPackage);
}

void AnaRealTimeNetWokHandler::succeedWithResponse(std::shared_ptr<NSResponsePackage> response)
{
    // Covers the missing response, for which finishWithResponse is not called. A cancelled request
    // is left out because the cancel callbacks below save its events.
    if (!response && !isCancelled())
        AnaRealTimeEventHandler::saveObjectsToLocalDB(request()->requestPackage);
    AnalyticsNetwokHandler::succeedWithResponse(std::move(response));
}

void AnaRealTimeNetWokHandler::failWithResponse(const AnaError&)
{
    AnaRealTimeEventHandler::saveObjectsToLocalDB(request()->requestPackage);
}

void AnaRealTimeNetWokHandler::onRequestCancel()
{
    AnaRealTimeEventHandler::saveObjectsToLocalDB(request()->requestPackage);
    AnalyticsNetwokHandler::onRequestCancel();
}

void AnaRealTimeNetWokHandler::doCancel()
{
    AnaRealTimeEventHandler::saveObjectsToLocalDB(request()->requestPackage);
}
