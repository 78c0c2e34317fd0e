/*
 * Collects due crash rows into request packages and tracks them until an outcome is known.
 * getUploadPkg selects and marks rows; doUpload passes the package to the network queue, while
 * getUploadData packs it into bytes for a host. Both routes end in uploadAnswered or
 * uploadAbandoned, which free the rows through release. The package's address ties an outcome to
 * its rows, and m_lock guards the marks, the upload map and the pending host package. That mutex
 * is not recursive, so the public methods call each other only after letting go of it.
 */
#include "CrashReporter.h"

#include "AnaCrashUploadHandler.h"
#include "AnaErrorPopulator.h"
#include "AnaModel.h"
#include "AnaNetWorkHandlerQueue.h"
#include "AnaNetworkUtil.h"
#include "AnaPackageKeys.h"
#include "AnaSqlitePersistHandler.h"
#include "Analytics.h"
#include "AnalyticsOperationCenter.h"
#include "AnalyticsPersistObjectRegister.h"
#include "CrashHandler.h"
#include "NSExceptionUploadPackage.h"
#include "NSMixPackage.h"
#include "SdkClock.h"

#include <ctime>
#include <exception>

namespace {

std::mutex g_sharedReporterLock;
std::shared_ptr<CrashReporter> g_sharedReporter;

} // namespace

// Types are registered before the object exists, so nobody can obtain a reporter whose row type or
// answer handler is still unknown. The lock makes simultaneous first calls share one instance.
std::shared_ptr<CrashReporter> CrashReporter::sharedInstance()
{
    std::lock_guard<std::mutex> guard(g_sharedReporterLock);
    if (!g_sharedReporter) {
        registerTypes();
        g_sharedReporter = std::make_shared<CrashReporter>();
    }
    return g_sharedReporter;
}

// Drops only the shared reference: a caller still holding the pointer keeps its reporter alive,
// and the next sharedInstance call makes a new one with no rows marked.
void CrashReporter::destroyShared()
{
    std::lock_guard<std::mutex> guard(g_sharedReporterLock);
    g_sharedReporter.reset();
}

void CrashReporter::registerTypes()
{
    AnalyticsPersistObjectRegister::sharedInstance().registPersisteObjectType<NSExpUpload>(kAnaPersistTypeExpUpload);
    AnaNetWorkHandlerQueue::sharedInstance().registHandlerClass(
        [] { return std::make_shared<AnaCrashUploadHandler>(); }, kHandlerKey);
}

int64_t CrashReporter::todayStart()
{
    const time_t now = static_cast<time_t>(SdkClock::SharedNow());
    struct tm local;
    localtime_r(&now, &local);
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    // Midnight may lie on the other side of a clock change from now, so mktime has to decide on
    // daylight saving afresh instead of reusing the flag from localtime_r.
    local.tm_isdst = -1;
    return static_cast<int64_t>(mktime(&local)) * 1000;
}

int CrashReporter::rowsPerRequest()
{
    return AnaNetworkUtil::activeWLAN() ? CrashHandler::kRowsPerRequestWlan : CrashHandler::kRowsPerRequestOther;
}

bool CrashReporter::uploadCrashes()
{
    // A weak pointer keeps the queued operation from prolonging the reporter's life: if
    // destroyShared comes first and nobody else holds it, the operation does nothing.
    std::weak_ptr<CrashReporter> self = sharedInstance();
    AnalyticsOperationCenter::sharedInstance().addOperation([self] {
        if (auto reporter = self.lock())
            reporter->doUpload();
    });
    return true;
}

std::optional<CrashReporter::Upload> CrashReporter::getUploadPkg(int byteBudget)
{
    // Held from the query until the rows are marked. If it were released in between, two callers
    // could choose the same rows.
    std::lock_guard<std::mutex> guard(m_lock);
    const int limit = rowsPerRequest();
    CrashHandler handler(AnaSqlitePersistHandler::getDefaultHandler());
    // Every stored row may be due; those on their way are passed over.
    const auto due = handler.getCrashedNeedUpload(CrashHandler::kMaxRows, todayStart());

    Upload upload;
    size_t total = 0;
    for (const auto& row : due) {
        if (m_inFlight.count(row->id))
            continue;
        if (static_cast<int>(upload.rows.size()) >= limit)
            break;
        const auto encoded = row->encodeData();
        // The sum includes the row under test. With a budget of 30720, rows of 20000 and 15000
        // bytes reach 35000, so the second waits. Selection stops there instead of trying smaller
        // rows further on, which keeps the order of the due list. A budget of 0 or less means no
        // byte limit.
        total += encoded ? encoded->size() : 0;
        // The first row always goes, however large: it would block the
        // others for good otherwise.
        if (byteBudget > 0 && total >= static_cast<size_t>(byteBudget) && !upload.rows.empty())
            break;
        upload.rows.push_back(row);
    }
    if (upload.rows.empty())
        return std::nullopt;

    auto crashes = std::make_shared<NSExceptionUploadPackage>();
    crashes->list = upload.rows;
    auto mix = std::make_shared<NSMixPackage>();
    mix->mixMap[kAnaKeyExceptionUpload] = crashes;
    AnaModel& model = AnaModel::getDefualtAnaModel();
    upload.package = NSRequestPackage::initWithData(model.appId(), model.appVersion(), model.sdkId(),
                                                    model.sdkVersion(), kAnaCmdUpload, mix);
    if (!model.hardwareOs().empty())
        upload.package->hardwareOs = model.hardwareOs();
    if (!model.qua().empty())
        upload.package->qua = model.qua();
    if (!model.appVerbuild().empty())
        upload.package->appVerBuild = model.appVerbuild();

    // Marks go by row id, since each query may hand out different objects for the same row. The
    // map keeps the rows as sent, whose counts doUploadPostProcess needs later.
    for (const auto& row : upload.rows)
        m_inFlight.insert(row->id);
    m_uploads[upload.package.get()] = upload.rows;
    return upload;
}

void CrashReporter::doUpload()
{
    try {
        // Checked before any row is marked, so being offline leaves nothing to undo.
        if (!AnaNetworkUtil::networkAvaliable())
            return;
        std::optional<Upload> upload = getUploadPkg(kByteBudget);
        if (!upload)
            return;
        // The request queue may have been made anew since the first use.
        registerTypes();
        auto request = AnaRequestDataPackage::initWithRequestPackage(
            upload->package, AnaRequestDataPackage::kPriorityNormal, kHandlerKey,
            Analytics::getDefualtAnalytics().strategy().uploadServer);
        request->needRetry = true;
        // A refused request will bring no answer, so its rows are freed here; otherwise they would
        // stay marked and be passed over by later requests.
        if (!AnaNetWorkHandlerQueue::sharedInstance().addRequest(request))
            uploadAbandoned(upload->package.get());
    } catch (const std::exception&) {
        // A store or codec failure leaves the rows due for the next start.
    }
}

// The caller must hold m_lock. An unknown package gives an empty list and changes nothing, so a
// second outcome for the same package does no harm.
std::vector<std::shared_ptr<NSExpUpload>> CrashReporter::release(const NSRequestPackage* package)
{
    std::vector<std::shared_ptr<NSExpUpload>> rows;
    auto it = m_uploads.find(package);
    if (it == m_uploads.end())
        return rows;
    rows = std::move(it->second);
    m_uploads.erase(it);
    for (const auto& row : rows)
        m_inFlight.erase(row->id);
    return rows;
}

void CrashReporter::uploadAnswered(const NSRequestPackage* package, int result)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Retired while still marked, so that no other request reads them between.
    auto it = m_uploads.find(package);
    // Any result other than 0 skips the post-processing and only removes the marks, so the rows
    // are due again.
    if (result == 0 && it != m_uploads.end()) {
        CrashHandler handler(AnaSqlitePersistHandler::getDefaultHandler());
        handler.doUploadPostProcess(it->second, todayStart());
    }
    release(package);
}

void CrashReporter::uploadAbandoned(const NSRequestPackage* package)
{
    std::lock_guard<std::mutex> guard(m_lock);
    release(package);
}

size_t CrashReporter::rowsInFlight() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_inFlight.size();
}

std::optional<std::vector<char>> CrashReporter::getUploadData(bool cleanData, AnaError* error)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Until the host reports back, repeated calls get the same bytes again together with an
        // error, and no further rows are taken.
        if (m_pending) {
            AnaErrorPopulator::populateError(error, kErrorMisuse, kPendingMessage);
            return m_pendingBytes;
        }
    }
    std::optional<Upload> upload = getUploadPkg(kByteBudget);
    if (!upload)
        return std::nullopt;
    AnaError packError;
    std::optional<std::vector<char>> bytes = packForHost(upload->package.get(), &packError);
    if (!bytes) {
        // Nothing was delivered, so the rows are freed for a later attempt.
        AnaErrorPopulator::populateError(error, kErrorMisuse, "getUploadData meet crash " + packError.description);
        uploadAbandoned(upload->package.get());
        return std::nullopt;
    }
    // With cleanData the rows are retired at once as if the server had answered 0, and no
    // uploadFinishWithResult is awaited. Without it, the package is kept as pending and its rows
    // stay marked until that call.
    if (cleanData) {
        // The host takes the rows as delivered.
        uploadAnswered(upload->package.get(), 0);
        return bytes;
    }
    // Taken only now because getUploadPkg, uploadAbandoned and uploadAnswered each lock the same
    // mutex themselves.
    std::lock_guard<std::mutex> guard(m_lock);
    m_pending = upload->package;
    m_pendingBytes = *bytes;
    return bytes;
}

bool CrashReporter::uploadFinishWithResult(bool result, AnaError*)
{
    // The pending package is moved out under the lock and settled after it is released, as both
    // outcome methods lock again. The local pointer also keeps the package alive while its address
    // serves as the key. With nothing pending, the call simply succeeds.
    std::shared_ptr<NSRequestPackage> pending;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        pending = std::move(m_pending);
        m_pending.reset();
        m_pendingBytes.clear();
    }
    if (!pending)
        return true;
    if (result)
        uploadAnswered(pending.get(), 0);
    else
        uploadAbandoned(pending.get());
    return true;
}
