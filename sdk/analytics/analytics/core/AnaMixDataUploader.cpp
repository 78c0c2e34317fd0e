/*
 * Sends stored analytics rows in batches and deletes them once they are acknowledged. The checker
 * decides from strategy, network and row count whether an upload is due and notifies the uploader,
 * which picks rows, marks them in flight and queues a request. The outcome comes back through
 * batchAnswered or batchAbandoned, which release the marks. A host can instead pull the packed
 * bytes with getUploadData and report through uploadFinishWithResult. The uploader's m_lock guards
 * its types, marks, batches and pending package, and it is not recursive, so methods that take it
 * are called with it free.
 */
#include "AnaMixDataUploader.h"

#include "AnaEncryptUtil.h"
#include "AnaErrorPopulator.h"
#include "AnaModel.h"
#include "AnaQuilletWrapHelper.h"
#include "AnaNetWorkHandlerQueue.h"
#include "AnaNetworkUtil.h"
#include "AnaPackageKeys.h"
#include "AnaSqlitePersistHandler.h"
#include "Analytics.h"
#include "NSMixPackage.h"

namespace {

std::mutex g_lock;
std::shared_ptr<AnaMixDataUploader> g_uploader;

bool EnabledWithNetwork()
{
    return Analytics::getDefualtAnalytics().analyticsEnabled() && AnaNetworkUtil::networkAvaliable();
}

} // namespace

AnaMixDataPersistDataMaxSizeChecker& AnaMixDataPersistDataMaxSizeChecker::sharedInstance()
{
    static AnaMixDataPersistDataMaxSizeChecker checker;
    return checker;
}

void AnaMixDataPersistDataMaxSizeChecker::setMaxSizeDataListener(std::shared_ptr<AnaUplaodNotifier> listener)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_listener = std::move(listener);
}

void AnaMixDataPersistDataMaxSizeChecker::onPersist()
{
    std::shared_ptr<AnaUplaodNotifier> listener;
    {
        // The listener is copied under the lock and called after it is released, so the upload it
        // starts does not hold up setMaxSizeDataListener, and the copy keeps it alive meanwhile.
        std::lock_guard<std::mutex> guard(m_lock);
        listener = m_listener;
    }
    if (listener && checkMaxSizeWithStrategy())
        listener->reachMaxsize();
}

bool AnaMixDataPersistDataMaxSizeChecker::checkMaxSizeWithStrategy()
{
    if (!EnabledWithNetwork())
        return false;
    const LocalStrategy strategy = Analytics::getDefualtAnalytics().strategy();
    // Strategy 0 sends after every persist, 1 and 3 wait for the row threshold, and the others do
    // not send from here.
    switch (strategy.uploadStrategy) {
    case 0: return true;
    case 1:
    case 3: return checkMixSizeForUpload(strategy.maxPkgSize);
    default: return false;
    }
}

bool AnaMixDataPersistDataMaxSizeChecker::checkOnstartUploadWithStrategy()
{
    if (!EnabledWithNetwork())
        return false;
    // On WLAN the start-up upload goes ahead under any strategy; on other networks only 0, 2 and 3
    // allow it.
    if (AnaNetworkUtil::activeWLAN())
        return true;
    const int32_t upload = Analytics::getDefualtAnalytics().strategy().uploadStrategy;
    return upload == 0 || upload == 2 || upload == 3;
}

bool AnaMixDataPersistDataMaxSizeChecker::checkMixSizeForUpload(int threshold)
{
    // WLAN halves the threshold, so 50 rows become 25.
    if (AnaNetworkUtil::activeWLAN())
        threshold /= 2;
    Analytics& analytics = Analytics::getDefualtAnalytics();
    const LocalStrategy strategy = analytics.strategy();
    std::vector<int> types;
    // A kind of row counts only when both the strategy and the user setting allow it.
    if (strategy.enableSpeedTrack && analytics.userEnableSpeedtrack()) {
        types.push_back(kAnaPersistTypeIPMonitor);
        types.push_back(kAnaPersistTypeDomainMonitor);
    }
    if (strategy.enableEventRecord && analytics.userEnableEventUpload())
        types.push_back(kAnaPersistTypeEventRecord);
    if (types.empty())
        return false;
    const int64_t count = AnaSqlitePersistHandler::getDefaultHandler().getObjectCountOfTypes(types, nullptr);
    // A threshold of 1 halves to 0 on WLAN, so the first test keeps an empty store from starting
    // an upload. Rows in flight are still stored and therefore count too.
    return count > 0 && count >= threshold;
}

// Callers get shared ownership, so an uploader in use outlives destroyShared; the next call here
// then creates a new one.
std::shared_ptr<AnaMixDataUploader> AnaMixDataUploader::sharedInstance()
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (!g_uploader)
        g_uploader = std::make_shared<AnaMixDataUploader>();
    return g_uploader;
}

void AnaMixDataUploader::destroyShared()
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_uploader.reset();
}

void AnaMixDataUploader::registUploadObjectType(const AnaPersistObjectFactory& factory, int key)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_types.emplace(key, factory);
}

void AnaMixDataUploader::removeUploadObjectTypeUsingKey(int key)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_types.erase(key);
}

std::vector<int> AnaMixDataUploader::getRegistedUploadTypes() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<int> keys;
    for (const auto& entry : m_types)
        keys.push_back(entry.first);
    return keys;
}

void AnaMixDataUploader::reachMaxsize()
{
    checkAndUpload();
}

void AnaMixDataUploader::checkAndUpload()
{
    if (!isUploading() && AnaMixDataPersistDataMaxSizeChecker::sharedInstance().checkMaxSizeWithStrategy())
        doUpload();
}

void AnaMixDataUploader::checkAndDoOnstartUpload()
{
    if (isUploading() || !AnaMixDataPersistDataMaxSizeChecker::sharedInstance().checkOnstartUploadWithStrategy())
        return;
    // Raised before the batch is built. doUpload lowers it when there is nothing to send,
    // otherwise the batch's outcome does.
    setIsUploading(true);
    doUpload();
}

void AnaMixDataUploader::doUpload()
{
    std::optional<Batch> batch = getUploadPkg(kByteBudget);
    if (!batch) {
        // Without this, a start-up check that found no rows would leave the flag set and block
        // later checks.
        setIsUploading(false);
        return;
    }
    auto request = AnaRequestDataPackage::initWithRequestPackage(
        batch->package, AnaRequestDataPackage::kPriorityNormal, Analytics::kMixDataUploadHandlerKey,
        Analytics::getDefualtAnalytics().strategy().uploadServer);
    request->needRetry = true;
    // A request the queue refuses gets no answer, so its rows are released here for a later batch.
    if (!AnaNetWorkHandlerQueue::sharedInstance().addRequest(request))
        batchAbandoned(batch->package.get());
}

// The lock is held from reading the rows to marking them, so two callers cannot pick the same row.
// Rows are read first, then filtered by marks, count and bytes, and only a non-empty selection is
// wrapped in a package and recorded.
std::optional<AnaMixDataUploader::Batch> AnaMixDataUploader::getUploadPkg(int byteBudget)
{
    std::lock_guard<std::mutex> guard(m_lock);
    int count = Analytics::getDefualtAnalytics().strategy().maxPkgSize;
    if (count < 1)
        count = kDefaultCount;
    // WLAN doubles both limits: 50 rows and 30720 bytes become 100 rows and 61440 bytes.
    if (AnaNetworkUtil::activeWLAN()) {
        count *= 2;
        byteBudget *= 2;
    }
    std::vector<int> types;
    for (const auto& entry : m_types)
        types.push_back(entry.first);
    if (types.empty())
        return std::nullopt;
    AnaError error;
    error.code = 0;
    // Rows already on their way are read past, not taken again.
    const int readCount = count + static_cast<int>(m_inFlight.size());
    // With a count of 50 and 20 rows in flight this asks for 70, so even if those 20 come first,
    // 50 new ones can follow.
    std::optional<AnaObjectList> rows =
        AnaSqlitePersistHandler::getDefaultHandler().getObjectsWithCountOfTypes(types, readCount, &error);
    if (!rows)
        return std::nullopt;

    AnaObjectList taken;
    std::vector<int64_t> ids;
    int64_t total = 0;
    for (const auto& object : *rows) {
        // Objects of another class have no row id to mark or delete by, so they are passed over.
        auto record = std::dynamic_pointer_cast<AnalyticsPersistObject>(object);
        if (!record || m_inFlight.count(record->id))
            continue;
        if (static_cast<int>(taken.size()) >= count)
            break;
        // The budget itself is out of reach: with 30720, rows of 15000 and 15720 bytes reach it
        // exactly and the second one waits. A first row of 40000 goes alone. A budget of 0 or less
        // turns the byte limit off.
        total += record->encLength;
        // A batch always takes its first row, however large: a row over the
        // budget would otherwise block its types for good.
        if (byteBudget > 0 && total >= byteBudget && !taken.empty())
            break;
        taken.push_back(record);
        ids.push_back(record->id);
    }
    if (taken.empty())
        return std::nullopt;

    auto mix = std::make_shared<NSMixPackage>();
    mix->addUploadElements(taken);
    AnaModel& model = AnaModel::getDefualtAnaModel();
    auto package = NSRequestPackage::initWithData(model.appId(), model.appVersion(), model.sdkId(), model.sdkVersion(),
                                                  kAnaCmdUpload, mix);
    // Empty model values are not copied, so the package keeps what it was created with.
    if (!model.hardwareOs().empty())
        package->hardwareOs = model.hardwareOs();
    if (!model.qua().empty())
        package->qua = model.qua();
    if (!model.appVerbuild().empty())
        package->appVerBuild = model.appVerbuild();
    m_inFlight.insert(ids.begin(), ids.end());
    // The package's address is the key by which the outcome finds its rows, so the package has to
    // stay alive until release.
    m_batches[package.get()] = ids;
    return Batch{package, ids};
}

// Forgets a batch and unmarks its rows without touching the store. The caller must hold m_lock. An
// unknown or already released package gives an empty list.
std::vector<int64_t> AnaMixDataUploader::release(const NSRequestPackage* package)
{
    std::vector<int64_t> ids;
    auto it = m_batches.find(package);
    if (it == m_batches.end())
        return ids;
    ids = std::move(it->second);
    m_batches.erase(it);
    for (int64_t id : ids)
        m_inFlight.erase(id);
    return ids;
}

void AnaMixDataUploader::batchAnswered(const NSRequestPackage* package, int result)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Deleted while still marked, so that no other batch reads them between.
    auto it = m_batches.find(package);
    // Only result 0 deletes rows. The flag below is lowered for any result, and even for a package
    // that is not recorded here.
    if (result == 0 && it != m_batches.end() && !it->second.empty())
        AnaSqlitePersistHandler::getDefaultHandler().deleteObjectsByIds(it->second, nullptr);
    release(package);
    m_isUploading = false;
}

void AnaMixDataUploader::batchAbandoned(const NSRequestPackage* package)
{
    std::lock_guard<std::mutex> guard(m_lock);
    release(package);
    m_isUploading = false;
}

bool AnaMixDataUploader::isUploading() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_isUploading;
}

void AnaMixDataUploader::setIsUploading(bool uploading)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_isUploading = uploading;
}

size_t AnaMixDataUploader::rowsInFlight() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_inFlight.size();
}

std::optional<std::vector<char>> AnaUploader::packForHost(const NSRequestPackage* package, AnaError* error)
{
    AnaQuilletWrapHelper helper;
    return helper.createReqData(package, "detail", "upload", "access", LocalStrategy::kZipGzip, LocalStrategy::kEncDes,
                                AnaEncryptUtil::defaultRequestKey(), error);
}

// Builds a batch and packs it for the host instead of queueing it. While an earlier batch is
// pending, the caller gets that batch's bytes again together with a misuse error. An empty store
// gives no bytes and leaves the error untouched.
std::optional<std::vector<char>> AnaMixDataUploader::getUploadData(bool cleanData, AnaError* error)
{
    std::shared_ptr<NSRequestPackage> package;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_pending) {
            AnaErrorPopulator::populateError(error, kErrorMisuse, kPendingMessage);
            return m_pendingBytes;
        }
    }
    std::optional<Batch> batch = getUploadPkg(kByteBudget);
    if (!batch)
        return std::nullopt;
    // Packing reports into a local error, so its description is available even when the caller
    // passed none.
    AnaError packError;
    std::optional<std::vector<char>> bytes = packForHost(batch->package.get(), &packError);
    if (!bytes) {
        AnaErrorPopulator::populateError(error, kErrorMisuse, "getUploadData meet crash " + packError.description);
        batchAbandoned(batch->package.get());
        return std::nullopt;
    }
    if (cleanData) {
        // The host takes the rows as delivered.
        batchAnswered(batch->package.get(), 0);
        return bytes;
    }
    // The rows stay marked in flight while the package is pending, so queued uploads do not take
    // them before the host reports.
    std::lock_guard<std::mutex> guard(m_lock);
    m_pending = batch->package;
    m_pendingBytes = *bytes;
    return bytes;
}

bool AnaMixDataUploader::uploadFinishWithResult(bool result, AnaError*)
{
    std::shared_ptr<NSRequestPackage> pending;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        pending = m_pending;
    }
    if (!pending)
        return true;
    // If the rows cannot be deleted, the package stays pending and the host can report again. A
    // failed upload skips the deletion and only releases the rows.
    if (result && !deleteUploadData(pending.get()))
        return false;
    // Released after the deletion, so no other batch picks up rows the server already has. It
    // takes m_lock itself, hence the call before the guard below.
    batchAbandoned(pending.get());
    std::lock_guard<std::mutex> guard(m_lock);
    m_pending.reset();
    m_pendingBytes.clear();
    return true;
}

// Collects the ids from the package's own elements rather than from the batch table. A null
// package, another kind of body, no usable rows or a failed deletion all answer false.
bool AnaMixDataUploader::deleteUploadData(const NSRequestPackage* package)
{
    auto mix = package ? std::dynamic_pointer_cast<NSMixPackage>(package->sBuffer) : nullptr;
    if (!mix)
        return false;
    std::vector<int64_t> ids;
    for (const auto& object : mix->getUploadElements()) {
        if (auto record = std::dynamic_pointer_cast<AnalyticsPersistObject>(object))
            ids.push_back(record->id);
    }
    return !ids.empty() && AnaSqlitePersistHandler::getDefaultHandler().deleteObjectsByIds(ids, nullptr);
}
