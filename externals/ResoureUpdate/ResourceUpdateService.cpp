/*
 * Asks the update server which packages follow the local version, decides between a full package
 * and a list of resource packages, and downloads and installs the list one by one. A query runs
 * from RequestUpdateInfo through SendQuery and the reply handlers to Decide, which reports to the
 * callback. Installing runs from StartUpdateResource to OnDownloaded on the download's thread,
 * which starts the next package itself. m_lock guards the package lists, strategy and progress;
 * m_callbackLock guards the callback. New files are prepared in a staging folder and swapped in
 * before the version is recorded.
 */
#include "ResourceUpdateService.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include "AtomicFile.h"
#include "Debug.h"
#include "DeploySettings.h"
#include "NPHTTPClient.h"
#include "NPMemberSlot2.h"
#include "RUFileUtility.h"
#include "RUHttpService.h"
#include "RUSocketService.h"
#include "RUZipUtility.h"
#include "v3oFile.h"
#include "v3oMd5.h"

namespace {

std::unique_ptr<ResourceUpdateService> s_service;
// The service a download's thread reports to; cleared first when the
// service goes, before its downloads are stopped.
std::atomic<ResourceUpdateService*> g_liveService{nullptr};

// Folders beside the update folder, relative to the user folder.
constexpr const char* kLibraryDir = "/Library/";
constexpr const char* kStagingDir = "/Library/Caches/Upgrade.staging";
constexpr const char* kParkedDir = "/Library/Caches/Upgrade.parked";
constexpr const char* kDiscardedDir = "/Library/Caches/Upgrade.discarded";
// A version or ignore file is one short line; more is not a version.
constexpr size_t kMaxVersionFileBytes = 4096;
// An MD5 digest has 16 bytes, written as two digits each.
constexpr size_t kMd5HexDigits = 32;

// Fallbacks of the deployment settings.
constexpr long long kDefaultMaxPackageBytes = 64ll << 20;
constexpr long long kDefaultMaxEntries = 20000;
constexpr long long kDefaultMaxUnpackedBytes = 512ll << 20;

// Makes "/u/Up/" into "/u/Up", so that the path can be renamed as a folder and a "/" can be added
// without doubling it.
std::string WithoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string VersionText(uint64_t version)
{
    char text[CUS_VERSION_TEXT_SIZE];
    cus_version_ntoa(version, text, sizeof(text));
    return text;
}

// The first line of a small file, up to a line feed or a NUL; false when
// the file cannot be read.
bool ReadFirstLine(const std::string& path, std::string& line)
{
    std::string bytes;
    if (!AtomicFile::Read(path, bytes, kMaxVersionFileBytes))
        return false;
    line = bytes.substr(0, bytes.find_first_of(std::string("\n\0", 2)));
    return true;
}

bool IsHttpUrl(const char* url)
{
    return strncasecmp(url, "http://", 7) == 0 || strncasecmp(url, "https://", 8) == 0;
}

long long PositiveSetting(const char* key, long long fallback)
{
    const long long value = DeploySettings::GetInt(key, fallback);
    // Zero and negative settings fall back too, which keeps the callers' casts to unsigned from
    // turning them into huge limits.
    return value > 0 ? value : fallback;
}

// Hands the query's reply, undecoded, to the service.
class QueryReplySlot : public NPRequestSuccessSlot
{
public:
    explicit QueryReplySlot(ResourceUpdateService* service) : m_service(service) {}
    int Invoke(unsigned int, const unsigned char* body, unsigned int length, unsigned int sequenceId) override
    {
        m_service->HandleRequestUpdateInfoSuccess(body, length, sequenceId);
        return 0;
    }
    // The same pointer that SendQuery and the destructor pass to RemoveRequest.
    void* GetThis() const override { return m_service; }

private:
    // Not owned; the service's destructor removes its pending request so that no reply reaches a
    // deleted service.
    ResourceUpdateService* m_service;
};

} // namespace

// ---------------------------------------------------------------- instance

ResourceUpdateService* ResourceUpdateService::GetInstance()
{
    if (!s_service)
        s_service = std::make_unique<ResourceUpdateService>();
    return s_service.get();
}

ResourceUpdateService* ResourceUpdateService::PeekInstance()
{
    return s_service.get();
}

void ResourceUpdateService::DestroyInstance()
{
    s_service.reset();
}

ResourceUpdateService::ResourceUpdateService()
    : m_pkg(std::make_unique<tagCusPkg>()), m_http(std::make_unique<RUHttpService>())
{
    // The structure is plain data, so it is cleared by hand before the first reply is decoded into
    // it.
    std::memset(m_pkg.get(), 0, sizeof(tagCusPkg));
    g_liveService = this;
}

ResourceUpdateService::~ResourceUpdateService()
{
    // Callbacks that start from here on find no service and do nothing.
    g_liveService = nullptr;
    // Joins the downloads' threads; a callback that is running ends first
    // and finds the pool closing.
    m_http->Shutdown();
    // Peeking avoids creating a socket service merely to remove a request from it.
    if (RUSocketService* socket = RUSocketService::PeekInstance())
        socket->RemoveRequest(this);
}

// Needed before the first query, which takes its server from here and compares the stored version
// with the built-in one.
void ResourceUpdateService::Init(const NPHostInfo& host, const std::string& builtInVersion)
{
    RUSocketService::GetInstance()->SetHostInfoVec({host});
    m_builtInVersion = builtInVersion;
}

void ResourceUpdateService::SetCallback(ResourceUpdateServiceCallback* callback)
{
    // The reports hold this lock while they call out. Once SetCallback returns on another thread,
    // the old callback is no longer running; being recursive, the lock also lets a callback
    // replace itself.
    std::lock_guard<std::recursive_mutex> guard(m_callbackLock);
    m_callback = callback;
}

ResourceUpdateServiceCallback* ResourceUpdateService::GetCallback()
{
    std::lock_guard<std::recursive_mutex> guard(m_callbackLock);
    return m_callback;
}

void ResourceUpdateService::SetInstallObserver(InstallObserver observer)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_observer = std::move(observer);
}

void ResourceUpdateService::Observe(InstallStep step)
{
    // Copied under the lock and called outside it, so an observer may call back into the service
    // without a deadlock.
    InstallObserver observer;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        observer = m_observer;
    }
    if (observer)
        observer(step);
}

// ---------------------------------------------------------------- folders and files

std::string ResourceUpdateService::PathInRoot(const std::string& relative)
{
    return RUFileUtility::GetRootDir() + relative;
}

std::string ResourceUpdateService::GetCacheDir()
{
    RUFileUtility::CreateFolderInRootDir(RUFileUtility::GetRootDir(), V3O_UPGRADE_DIR);
    return PathInRoot(V3O_UPGRADE_DIR);
}

std::string ResourceUpdateService::GetLiberaryDir()
{
    RUFileUtility::CreateFolderInRootDir(RUFileUtility::GetRootDir(), kLibraryDir);
    return PathInRoot(kLibraryDir);
}

std::string ResourceUpdateService::GetVersionFileDir()
{
    // The folder's path already ends in "/", so the file name is simply appended.
    return GetLiberaryDir() + VERSION_FILE;
}

std::string ResourceUpdateService::GetIgnoreVersionFileDir()
{
    return GetLiberaryDir() + IGNORE_FILE;
}

std::string ResourceUpdateService::GetStagingDir() const
{
    return RUFileUtility::GetRootDir() + kStagingDir;
}

// Clears up after an install or version change that was cut short. It must not run during an
// install, whose staging folder and package file it would delete; RequestUpdateInfo makes sure of
// that.
void ResourceUpdateService::RemoveLeftovers()
{
    const std::string root = RUFileUtility::GetRootDir();
    RUFileUtility::DeleteDirectoryRecusively(root + kStagingDir);
    // An interrupted folder exchange may have left the only copy of the update folder here, so it
    // is moved back rather than deleted.
    RUFileUtility::RecoverParked(WithoutTrailingSlash(root + V3O_UPGRADE_DIR), root + kParkedDir);
    RUFileUtility::DeleteDirectoryRecusively(root + kDiscardedDir);
    unlink((root + kLibraryDir + PACKAGE_FILE).c_str());
}

void ResourceUpdateService::CheckVersion()
{
    std::string version = m_builtInVersion;
    std::string line;
    if (ReadFirstLine(GetVersionFileDir(), line)) {
        uint64_t stored = 0;
        uint64_t builtIn = 0;
        // A text that does not parse counts as version 0, older than any real built-in version.
        if (client_cus_version_aton(line.c_str(), &stored) != CUS_VERSION_OK)
            stored = 0;
        if (client_cus_version_aton(m_builtInVersion.c_str(), &builtIn) != CUS_VERSION_OK)
            builtIn = 0;
        if (stored < builtIn) {
            // The application itself was updated: its bundle is newer than
            // every downloaded file. The folder leaves in one rename before
            // the version file goes, so no crash can pair the old files
            // with the built-in version.
            const std::string root = RUFileUtility::GetRootDir();
            const std::string discarded = root + kDiscardedDir;
            // The rename below needs a free target, since a folder with contents there would make
            // it fail.
            RUFileUtility::DeleteDirectoryRecusively(discarded);
            if (std::rename(WithoutTrailingSlash(root + V3O_UPGRADE_DIR).c_str(), discarded.c_str()) == 0 ||
                errno == ENOENT) {
                // ENOENT means there was no update folder to discard, which is as good as having
                // moved it.
                v3oFileReloadUpdateList();
                unlink(GetVersionFileDir().c_str());
                RUFileUtility::DeleteDirectoryRecusively(discarded);
            } else {
                // The old files are still in place, so their version must stay in use with them.
                version = line;
            }
        } else {
            version = line;
        }
    }
    m_localVersion = version;
}

bool ResourceUpdateService::CheckIgnore(const std::string& version)
{
    std::string line;
    // Compared as text, so the version has to be written the same way on both sides; both come
    // from VersionText.
    return ReadFirstLine(GetIgnoreVersionFileDir(), line) && line == version;
}

bool ResourceUpdateService::RecordIgnoreVersion(const std::string& version)
{
    // The line feed is cut off again by ReadFirstLine.
    return AtomicFile::Write(GetIgnoreVersionFileDir(), version + "\n");
}

bool ResourceUpdateService::UpdateLocalVersion(const std::string& version)
{
    return AtomicFile::Write(GetVersionFileDir(), version + "\n");
}

bool ResourceUpdateService::GenerateFileListFile()
{
    return GenerateFileListFile(GetCacheDir());
}

// Lists the files below the folder, one relative path per line. InstallPackage calls it on the
// staging folder, so the list goes live together with the files it names.
bool ResourceUpdateService::GenerateFileListFile(const std::string& folder)
{
    const std::string root = WithoutTrailingSlash(folder);
    const std::string listName = V3O_UPGRADE_LIST;
    std::string text;
    for (const std::string& path : RUFileUtility::GenerateFileList(root)) {
        // With the root "/u/Up", the path "/u/Up/a/b.png" becomes "a/b.png"; the extra 1 skips the
        // slash.
        const std::string relative = path.substr(root.size() + 1);
        // The list does not name itself, nor files whose names begin with the list's name and
        // ".tmp".
        if (relative == listName || relative.compare(0, listName.size() + 4, listName + ".tmp") == 0)
            continue;
        text += relative;
        text += '\n';
    }
    return AtomicFile::Write(root + "/" + listName, text);
}

std::string ResourceUpdateService::Md5ToHex(const uint8_t* digest, size_t length)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    if (digest == nullptr)
        return hex;
    hex.reserve(length * 2);
    for (size_t i = 0; i < length; ++i) {
        // The high half of the byte comes first: 0x3F gives "3f".
        hex += kDigits[digest[i] >> 4];
        hex += kDigits[digest[i] & 0x0F];
    }
    return hex;
}

// ---------------------------------------------------------------- query

void ResourceUpdateService::RequestUpdateInfo()
{
    bool busy = false;
    {
        // The busy check and the reset share one locked step. The running install reads the first
        // package through the strategy's indexes, so the lists must not be emptied under it.
        std::lock_guard<std::mutex> guard(m_lock);
        busy = m_downloading;
        if (!busy) {
            m_downloaded = 0;
            m_totalSize = 0;
            m_packages.clear();
            m_secondList.clear();
            m_strategy = UpdateStrategyInfoEx();
        }
    }
    if (busy) {
        Debug::Trace("ResourceUpdateService: no query while a package installs\n");
        ReportQueryFailure(RU_QUERY_FAILED);
        return;
    }
    // The leftovers come first: a parked update folder has to be back in place before CheckVersion
    // decides whether to discard it.
    RemoveLeftovers();
    CheckVersion();
    uint64_t version = 0;
    client_cus_version_aton(m_localVersion.c_str(), &version);
    // Kept so that a reply announcing more packages can be checked for having moved on.
    m_lastAsked = version;
    SendQuery(m_localVersion);
}

void ResourceUpdateService::SendQuery(const std::string& version)
{
    unsigned char request[QUERY_BUFFER_SIZE];
    const int length = client_cus_make_reqmsg(version.c_str(), 0, request, sizeof(request));
    if (length < 0) {
        Debug::Trace("ResourceUpdateService: local version \"%s\" cannot be asked for\n", version.c_str());
        ReportQueryFailure(RU_QUERY_FAILED);
        return;
    }
    RUSocketService* socket = RUSocketService::GetInstance();
    // Drops an earlier query that is still waiting, so its late answer cannot mix with this one's.
    socket->RemoveRequest(this);
    // The cast picks the failure handler with two arguments, since the name is overloaded.
    socket->SendCrsMsg(0, request, length, std::make_unique<QueryReplySlot>(this),
                       std::make_unique<NPMemberSlot2<ResourceUpdateService, int, unsigned int>>(
                           this, static_cast<void (ResourceUpdateService::*)(int, unsigned int)>(
                                     &ResourceUpdateService::HandleRequestUpdateInfoFailure)));
}

void ResourceUpdateService::HandleRequestUpdateInfoSuccess(const unsigned char* data, unsigned int length,
                                                           unsigned int)
{
    const int result = client_cus_process_msg(m_pkg.get(), data, length);
    if (result != 0) {
        HandleRequestUpdateInfoFailure(result);
        return;
    }
    // Replies add to the lists, so a query answered in several parts ends up with the packages of
    // all of them.
    AddPackages(*m_pkg);
    if (m_pkg->wMoreFollow != 0) {
        // More follow from the last package's version on. A reply without
        // packages, or one that does not move past the version asked for,
        // gives nowhere to go on from: the answer is decided with what is
        // held.
        uint64_t next = 0;
        bool more = false;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            more = !m_packages.empty() && m_packages.size() + m_secondList.size() < MAX_PACKAGES_PER_QUERY &&
                   m_packages.back().ullVersion > m_lastAsked;
            if (more)
                next = m_packages.back().ullVersion;
        }
        if (more) {
            // The next query starts on a fresh connection.
            CloseConnection();
            m_lastAsked = next;
            SendQuery(VersionText(next));
            return;
        }
    }
    Decide();
}

// Gives the failure slot the signature it needs; the second argument is not used.
void ResourceUpdateService::HandleRequestUpdateInfoFailure(int code, unsigned int)
{
    HandleRequestUpdateInfoFailure(code);
}

void ResourceUpdateService::HandleRequestUpdateInfoFailure(int result)
{
    Debug::Trace("ResourceUpdateService: query failed (%d)\n", result);
    CloseConnection();
    // Two server results keep their own error; any other failure becomes the general one.
    ReportQueryFailure(result == RESULT_105 ? RU_QUERY_105 : result == RESULT_104 ? RU_QUERY_104 : RU_QUERY_FAILED);
}

void ResourceUpdateService::AddPackages(const tagCusPkg& pkg)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // The count comes from the server's reply, so it is held to the size of the packages array.
    const int count = std::clamp<int>(pkg.wPackageCount, 0, CUS_MAX_PACKAGES);
    // The server's order is kept: the last package gives both the version of a follow-up query and
    // the version offered to the user.
    for (int i = 0; i < count; ++i) {
        if (pkg.packages[i].wKind == CUS_KIND_SECOND_LIST)
            m_secondList.push_back(pkg.packages[i]);
        else
            m_packages.push_back(pkg.packages[i]);
    }
}

void ResourceUpdateService::GetUpdateStrategy(uint64_t localVersion, UpdateStrategyInfoEx& strategy) const
{
    strategy = UpdateStrategyInfoEx();
    bool forced = false;
    // The lock is not recursive, so callers must not hold it.
    std::lock_guard<std::mutex> guard(m_lock);
    for (size_t i = 0; i < m_packages.size(); ++i) {
        const tagUpdatePackage& package = m_packages[i];
        // One package with mode 0 makes the whole offer forced.
        if (package.wUpdateMode == 0)
            forced = true;
        // a.b.c decides a full package; d is the resources' own number.
        if ((package.ullVersion >> 16) > (localVersion >> 16) && package.wKind == CUS_KIND_FULL)
            strategy.fullIndex = int32_t(i);
        else
            strategy.toDownload.push_back(int32_t(i));
    }
    if (strategy.fullIndex >= 0) {
        // A full package replaces the resource packages, so none of them is downloaded.
        strategy.toDownload.clear();
        strategy.bFullForced = forced;
        strategy.bPackagesForced = false;
    } else {
        strategy.bFullForced = false;
        strategy.bPackagesForced = forced;
    }
}

int ResourceUpdateService::GetTotalPackageSize() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    long long total = 0;
    for (int32_t index : m_strategy.toDownload)
        total += m_packages[size_t(index)].dwSize;
    // Added up in 64 bits and capped, because the sum may exceed an int.
    return int(std::min<long long>(total, INT_MAX));
}

void ResourceUpdateService::Decide()
{
    UpdateInfo info;
    bool empty = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        info.secondList = m_secondList;
        empty = m_packages.empty();
    }
    // No packages means no update; the report still carries the second list.
    if (empty) {
        Report(info);
        CloseConnection();
        return;
    }
    uint64_t local = 0;
    if (client_cus_version_aton(m_localVersion.c_str(), &local) != CUS_VERSION_OK) {
        ReportQueryFailure(RU_QUERY_FAILED);
        return;
    }
    UpdateStrategyInfoEx strategy;
    GetUpdateStrategy(local, strategy);
    // The version the user would end up with: that of the full package, or of the last resource
    // package.
    uint64_t offered = 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_strategy = strategy;
        if (strategy.fullIndex >= 0) {
            offered = m_packages[size_t(strategy.fullIndex)].ullVersion;
            info.fileName = m_packages[size_t(strategy.fullIndex)].szFileName;
        } else if (!strategy.toDownload.empty()) {
            offered = m_packages[size_t(strategy.toDownload.back())].ullVersion;
        }
    }
    if (strategy.fullIndex < 0 && strategy.toDownload.empty()) {
        Report(info);
        CloseConnection();
        return;
    }
    // A version the user chose to ignore is reported as skipped, without a file name.
    if (CheckIgnore(VersionText(offered))) {
        info.type = UpdateInfo::TYPE_SKIPPED;
        info.fileName.clear();
        Report(info);
        return;
    }
    if (strategy.fullIndex >= 0) {
        info.type = UpdateInfo::TYPE_FULL;
        info.skippable = strategy.bFullForced ? 0 : 1;
    } else {
        info.type = UpdateInfo::TYPE_PACKAGES;
        info.skippable = strategy.bPackagesForced ? 0 : 1;
        // Called before the lock is taken, because it locks m_lock itself. The sum becomes the
        // base of GetUpdateProgress.
        info.totalSize = GetTotalPackageSize();
        std::lock_guard<std::mutex> guard(m_lock);
        m_totalSize = info.totalSize;
    }
    Report(info);
    CloseConnection();
}

void ResourceUpdateService::CloseConnection()
{
    if (RUSocketService* socket = RUSocketService::PeekInstance())
        socket->Close(false);
}

void ResourceUpdateService::Report(const UpdateInfo& info)
{
    // Held during the call, so the callback cannot be replaced and deleted halfway through by
    // another thread that goes through SetCallback.
    std::lock_guard<std::recursive_mutex> guard(m_callbackLock);
    if (m_callback != nullptr)
        m_callback->RequestUpdateInfoSuccess(info);
}

void ResourceUpdateService::ReportQueryFailure(RequestUpdateInfoError error)
{
    std::lock_guard<std::recursive_mutex> guard(m_callbackLock);
    if (m_callback != nullptr)
        m_callback->RequestUpdateInfoFailure(error);
}

void ResourceUpdateService::ReportInstall(int error)
{
    std::lock_guard<std::recursive_mutex> guard(m_callbackLock);
    if (m_callback == nullptr)
        return;
    // Negative stands for success, as in InstallPackage's result; zero and above are error codes.
    if (error < 0)
        m_callback->ResourceUpdateSuccess();
    else
        m_callback->ResourceUpdateFailure(static_cast<ResourceUpdateError>(error));
}

// ---------------------------------------------------------------- download and install

bool ResourceUpdateService::IgnoreCurrentUpdate()
{
    uint64_t offered = 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // A forced update cannot be ignored, and nothing is recorded for it.
        if (m_strategy.bFullForced || m_strategy.bPackagesForced)
            return false;
        if (m_strategy.fullIndex >= 0)
            offered = m_packages[size_t(m_strategy.fullIndex)].ullVersion;
        else if (!m_strategy.toDownload.empty())
            offered = m_packages[size_t(m_strategy.toDownload.back())].ullVersion;
    }
    RecordIgnoreVersion(VersionText(offered));
    return true;
}

float ResourceUpdateService::GetUpdateProgress()
{
    // The installed bytes and the running download's bytes are read in one
    // step: a package that has just installed joins the installed bytes in
    // the same step that its client is given back (OnDownloaded), so it is
    // never counted twice.
    std::lock_guard<std::mutex> guard(m_lock);
    // Before an offer with a known size there is nothing to divide by.
    if (m_totalSize <= 0)
        return 0.0f;
    // With 1000 bytes in all, 300 installed and 200 received, this gives 0.5. The pool's lock is
    // taken inside m_lock, in the same order as in OnDownloaded.
    return float(double(m_downloaded) + double(m_http->GetCurDownloadSize())) / float(m_totalSize);
}

void ResourceUpdateService::GetPackageFileInfo(int index, char* name, size_t nameSize, int* size) const
{
    if (name == nullptr || size == nullptr || nameSize == 0)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    // An index out of range leaves the caller's name and size untouched.
    if (index < 0 || size_t(index) >= m_packages.size())
        return;
    const tagUpdatePackage& package = m_packages[size_t(index)];
    // The name may fill its field without a NUL, so the search is bounded. A buffer of 8 bytes
    // gets at most 7 characters and the terminator.
    const size_t length = std::min(strnlen(package.szFileName, sizeof(package.szFileName)), nameSize - 1);
    std::memcpy(name, package.szFileName, length);
    name[length] = '\0';
    *size = int(std::min<uint32_t>(package.dwSize, INT_MAX));
}

std::string ResourceUpdateService::GetCurPkgMd5Str() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    // The first package in the list is the one being downloaded or due next; it leaves the list
    // only once installed.
    if (m_strategy.toDownload.empty())
        return std::string();
    return m_packages[size_t(m_strategy.toDownload.front())].szMd5;
}

bool ResourceUpdateService::StartUpdateResource()
{
    tagUpdatePackage package;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // One package is handled at a time: a second call during a download or install is turned
        // down without a report.
        if (m_strategy.bFullForced || m_strategy.toDownload.empty() || m_downloading)
            return false;
        package = m_packages[size_t(m_strategy.toDownload.front())];
    }
    const long long maxBytes = PositiveSetting(SETTING_MAX_PACKAGE_BYTES, kDefaultMaxPackageBytes);
    // The address and size come from the server, so both are checked before a client is taken.
    if (!IsHttpUrl(package.szUrl) || package.dwSize > static_cast<unsigned long long>(maxBytes)) {
        Debug::Trace("ResourceUpdateService: package of %u bytes at an address of %zu characters refused\n",
                     package.dwSize, strnlen(package.szUrl, sizeof(package.szUrl)));
        ReportInstall(RU_ERROR_DOWNLOAD);
        return false;
    }
    NPHTTPClient* client = m_http->GetHttpClient();
    if (client == nullptr)
        return false;
    // The announced size is only a claim; this limits what is actually received.
    client->SetMaxBodySize(static_cast<unsigned long long>(maxBytes));
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Set before the request starts, because its callback runs on another thread and may clear
        // the flag before HttpGet returns.
        m_downloading = true;
    }
    if (!client->HttpGet(package.szUrl, &ResourceUpdateService::HandleHttpRequest, client, nullptr)) {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            // No callback will clear the flag for a request that did not start.
            m_downloading = false;
        }
        m_http->RetrieveHttpClient(client);
        return false;
    }
    return true;
}

void ResourceUpdateService::HandleHttpRequest(unsigned int status, const void* data, unsigned int length, void* user)
{
    // The callback gets only the client, so the service is found through the global pointer, which
    // is null once the service is being destroyed.
    if (ResourceUpdateService* service = g_liveService.load())
        service->OnDownloaded(static_cast<NPHTTPClient*>(user), status, data, length);
}

// Runs on the download's own thread. It installs the package, updates the progress and then either
// reports or starts the next package, so a whole list installs without further calls from outside.
void ResourceUpdateService::OnDownloaded(NPHTTPClient* client, unsigned int status, const void* data,
                                         unsigned int length)
{
    tagUpdatePackage package;
    bool expected = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        expected = !m_strategy.toDownload.empty();
        if (expected)
            package = m_packages[size_t(m_strategy.toDownload.front())];
    }
    // A page that is not the package (404, a server error) is a failed
    // download, not a package with a wrong digest.
    const int code = client != nullptr ? client->GetResponseCode() : 0;
    // Stays the result unless the reply is good enough to be installed.
    int error = RU_ERROR_DOWNLOAD;
    if (status == NPHTTPClient::kSuccess && code >= 200 && code < 300 && expected && data != nullptr)
        error = InstallPackage(package, data, length);
    else
        Debug::Trace("ResourceUpdateService: download failed (status %u, HTTP %d)\n", status, code);

    bool finished = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (error < 0) {
            m_downloaded += int32_t(length);
            // Makes the next package the first. After a failure the package stays here, so another
            // StartUpdateResource tries it again.
            m_strategy.toDownload.erase(m_strategy.toDownload.begin());
            finished = m_strategy.toDownload.empty();
        }
        // Cleared before StartUpdateResource below, which refuses to start while it is set.
        m_downloading = false;
        // The body is not read any more: the client may be reset. Given back
        // under the lock, with its bytes joining the installed ones above.
        m_http->RetrieveHttpClient(client);
    }
    // The reports and the next start come after the lock is released, since StartUpdateResource
    // and callbacks asking for progress take it again. A failure ends the chain; the remaining
    // packages are not tried.
    if (error >= 0)
        ReportInstall(error);
    else if (finished)
        HandleResourceUpdateSuccess();
    else
        StartUpdateResource();
}

void ResourceUpdateService::HandleResourceUpdateSuccess()
{
    // The list is reloaded before the report, so a callback that opens files already finds the new
    // ones.
    v3oFileReloadUpdateList();
    ReportInstall(-1);
}

// Installs one downloaded package and returns -1 or an error code. Everything up to the folder
// exchange works on the staging copy, so a bad package leaves the live files as they were.
int ResourceUpdateService::InstallPackage(const tagUpdatePackage& package, const void* data, size_t length)
{
    uint8_t digest[v3o::kMd5DigestBytes];
    v3o::Md5HashBuffer(digest, data, length);
    // The server writes the digest in lower-case digits, as Md5ToHex does:
    // the two are compared as written.
    const std::string expected(package.szMd5, strnlen(package.szMd5, sizeof(package.szMd5)));
    // Checked before the package is written or unpacked, so a damaged download touches no file.
    if (expected.size() != kMd5HexDigits || Md5ToHex(digest, sizeof(digest)) != expected) {
        Debug::Trace("ResourceUpdateService: package digest does not match\n");
        return RU_ERROR_MD5;
    }
    Observe(STEP_CHECKED);

    const std::string packagePath = GetLiberaryDir() + PACKAGE_FILE;
    if (!RUFileUtility::WriteFile(packagePath, data, length))
        return RU_ERROR_DOWNLOAD;
    Observe(STEP_SAVED);

    const std::string live = WithoutTrailingSlash(GetCacheDir());
    const std::string staging = GetStagingDir();
    // Ends a failed install by removing the staging folder and the saved package, and hands the
    // error through to the return.
    auto abandon = [&](int error) {
        RUFileUtility::DeleteDirectoryRecusively(staging);
        unlink(packagePath.c_str());
        return error;
    };
    // What an earlier attempt left must go first, because LinkTree fails on file names that
    // already exist.
    RUFileUtility::DeleteDirectoryRecusively(staging);
    // The package may hold only the changed files, so staging starts as a copy of the live tree.
    // Hard links make that cheap where the file system allows them.
    if (!RUFileUtility::LinkTree(live, staging))
        return abandon(RU_ERROR_UNZIP);
    Observe(STEP_STAGED);

    RUZipLimits limits;
    limits.maxEntries = uint64_t(PositiveSetting(SETTING_MAX_ENTRIES, kDefaultMaxEntries));
    limits.maxUnpackedBytes = uint64_t(PositiveSetting(SETTING_MAX_UNPACKED_BYTES, kDefaultMaxUnpackedBytes));
    // Unpacking unlinks an existing name before writing, so the live file sharing its contents
    // through a hard link is not changed.
    if (!RUZipUtility::UnZip(packagePath, staging, limits))
        return abandon(RU_ERROR_UNZIP);
    Observe(STEP_UNPACKED);

    // Written after unpacking so that it covers the old and the new files alike.
    if (!GenerateFileListFile(staging))
        return abandon(RU_ERROR_LIST);
    Observe(STEP_LISTED);

    // The step at which the new files become live, all at once where the file system can exchange
    // folders.
    if (!RUFileUtility::ExchangeFolders(staging, live, RUFileUtility::GetRootDir() + kParkedDir))
        return abandon(RU_ERROR_LIST);
    // The staging folder now holds the old contents.
    RUFileUtility::DeleteDirectoryRecusively(staging);
    // The list in memory still describes the old folder until this reload.
    v3oFileReloadUpdateList();
    Observe(STEP_SWAPPED);

    // Recorded last: a crash before this leaves new files with the old version, and the package is
    // asked for again, whereas the reverse order could claim files that were never installed.
    if (!UpdateLocalVersion(VersionText(package.ullVersion))) {
        // The files are in place but the version is not: the next query
        // offers this package again.
        unlink(packagePath.c_str());
        return RU_ERROR_DOWNLOAD;
    }
    Observe(STEP_RECORDED);
    unlink(packagePath.c_str());
    return -1;
}
