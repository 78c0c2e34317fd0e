#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "NPBaseSocket.h"
#include "client_cus_utility.h"

class NPHTTPClient;
class RUHttpService;

enum ResourceUpdateError
{
    RU_ERROR_MD5 = 0,      // the package's digest does not match
    RU_ERROR_DOWNLOAD = 1, // the download failed or the package could not be written
    RU_ERROR_UNZIP = 2,    // the archive could not be unpacked (or was refused)
    RU_ERROR_LIST = 3,     // the file list could not be written or put in place
};

enum RequestUpdateInfoError
{
    RU_QUERY_FAILED = 0, // no connection, time-out, malformed reply, other results
    RU_QUERY_104 = 1,
    RU_QUERY_105 = 2,
};

// What a query found.
struct UpdateInfo
{
    enum Type
    {
        TYPE_NONE = 0,
        TYPE_SKIPPED = 1,   // the newest offer is one the player chose to skip
        TYPE_FULL = 2,      // a full package exists; it is not downloaded here
        TYPE_PACKAGES = 3,  // resource packages to download
    };
    int32_t type = TYPE_NONE;
    int32_t skippable = 1;
    std::string fileName;   // the full package's, for type 2
    int32_t totalSize = 0;  // bytes to download, for type 3
    std::vector<tagUpdatePackage> secondList;
};

// How the login page hears of the service. The two install operations
// arrive on the download's own thread, the two query operations on the
// main thread. The service calls none of them after SetCallback has
// replaced the callback.
class ResourceUpdateServiceCallback
{
public:
    virtual ~ResourceUpdateServiceCallback() = default;
    virtual void ResourceUpdateSuccess() = 0;
    virtual void ResourceUpdateFailure(ResourceUpdateError error) = 0;
    virtual void RequestUpdateInfoSuccess(const UpdateInfo& info) = 0;
    virtual void RequestUpdateInfoFailure(RequestUpdateInfoError error) = 0;
};

struct UpdateStrategyInfoEx
{
    bool bFullForced = false;
    bool bPackagesForced = false;
    int32_t fullIndex = -1;
    std::vector<int32_t> toDownload; // indices into the package list, in order
};

// Brings the resources up to date before login: asks the update server
// which packages lie beyond the local resource version, decides what kind
// of update that is and, on the player's consent, downloads the packages
// one after another and installs each.
//
// An install never half-applies: the package is checked against its MD5,
// unpacked into a staging folder that starts as a copy (hard links) of the
// update folder, listed there, and made the update folder by one rename;
// the version file follows, replaced atomically. A failure or a kill at any
// step leaves the update folder and its list as they were, and the
// leftovers go at the next query. A crash between the rename and the
// version file re-offers the package, whose files are then in place.
//
// Files under the user folder: "Library/resourceVersion",
// "Library/ignoreVersion", "Library/update.pkg" (the package being
// installed) and the update folder "Library/Caches/Upgrade/" with its list
// "Upgrade.list".
class ResourceUpdateService
{
public:
    static constexpr const char* VERSION_FILE = "resourceVersion";
    static constexpr const char* IGNORE_FILE = "ignoreVersion";
    static constexpr const char* PACKAGE_FILE = "update.pkg";
    static constexpr int QUERY_BUFFER_SIZE = 256;
    static constexpr int RESULT_104 = 104;
    static constexpr int RESULT_105 = 105;
    // More packages than this across the replies of one query end it.
    static constexpr size_t MAX_PACKAGES_PER_QUERY = 200;
    // Deployment settings: the bounds of one package.
    static constexpr const char* SETTING_MAX_PACKAGE_BYTES = "resourceUpdate.maxPackageBytes";
    static constexpr const char* SETTING_MAX_ENTRIES = "resourceUpdate.maxEntries";
    static constexpr const char* SETTING_MAX_UNPACKED_BYTES = "resourceUpdate.maxUnpackedBytes";

    // The steps of one install, for observers (tests that stop a process
    // at each of them).
    enum InstallStep
    {
        STEP_CHECKED = 0,  // the digest matched
        STEP_SAVED,        // "update.pkg" written
        STEP_STAGED,       // the staging folder holds the update folder's files
        STEP_UNPACKED,     // the package unpacked into it
        STEP_LISTED,       // its list written
        STEP_SWAPPED,      // it is the update folder
        STEP_RECORDED,     // the version file holds the new version
    };
    using InstallObserver = std::function<void(InstallStep)>;

    static ResourceUpdateService* GetInstance();
    static ResourceUpdateService* PeekInstance();
    // Stops a running download and deletes the service (shutdown, tests).
    static void DestroyInstance();

    ResourceUpdateService();
    ~ResourceUpdateService();
    ResourceUpdateService(const ResourceUpdateService&) = delete;
    ResourceUpdateService& operator=(const ResourceUpdateService&) = delete;

    // The update server becomes the only host of RUSocketService.
    void Init(const NPHostInfo& host, const std::string& builtInVersion);
    // Not owned. Waits for a callback running on another thread to return.
    void SetCallback(ResourceUpdateServiceCallback* callback);
    ResourceUpdateServiceCallback* GetCallback();

    // Starts a query; the answer comes through the callback.
    void RequestUpdateInfo();
    // Starts the next package's download: false when the full package is
    // forced, nothing is left, a download runs or no client is free. A
    // package that cannot be fetched (its address is not http or https, or
    // it is larger than allowed) is reported as a failed download.
    bool StartUpdateResource();
    bool IgnoreCurrentUpdate();
    float GetUpdateProgress();
    int GetTotalPackageSize() const;
    // Copies the package's file name (cut to nameSize) and size; nothing
    // for an index outside the package list or null outputs.
    void GetPackageFileInfo(int index, char* name, size_t nameSize, int* size) const;
    std::string GetCurPkgMd5Str() const;

    void CheckVersion();
    bool CheckIgnore(const std::string& version);
    bool RecordIgnoreVersion(const std::string& version);
    bool UpdateLocalVersion(const std::string& version);
    // Writes the list of `folder` (the update folder by default) into it.
    bool GenerateFileListFile();
    bool GenerateFileListFile(const std::string& folder);
    void GetUpdateStrategy(uint64_t localVersion, UpdateStrategyInfoEx& strategy) const;
    void AddPackages(const tagCusPkg& pkg);
    // Lower-case hexadecimal, two digits a byte.
    static std::string Md5ToHex(const uint8_t* digest, size_t length);

    std::string GetCacheDir();
    std::string GetLiberaryDir();
    std::string GetVersionFileDir();
    std::string GetIgnoreVersionFileDir();
    std::string GetStagingDir() const;

    void HandleRequestUpdateInfoSuccess(const unsigned char* data, unsigned int length, unsigned int requestId);
    void HandleRequestUpdateInfoFailure(int code, unsigned int requestId);
    void HandleRequestUpdateInfoFailure(int result);
    static void HandleHttpRequest(unsigned int status, const void* data, unsigned int length, void* user);
    void HandleResourceUpdateSuccess();

    // Removes what an interrupted install left: the staging folder, a
    // parked or discarded update folder and "update.pkg".
    void RemoveLeftovers();
    // Installs a downloaded package on the calling thread (a download's own
    // thread in the game): checks its digest, stages, unpacks, lists and
    // swaps it in and records its version. -1 on success, else a
    // ResourceUpdateError; on failure the update folder is as it was.
    int InstallPackage(const tagUpdatePackage& package, const void* data, size_t length);

    void SetInstallObserver(InstallObserver observer);
    RUHttpService* GetHttpService() { return m_http.get(); }
    const std::string& GetLocalVersion() const { return m_localVersion; }
    const std::vector<tagUpdatePackage>& GetPackageList() const { return m_packages; }
    const UpdateStrategyInfoEx& GetStrategy() const { return m_strategy; }

private:
    void SendQuery(const std::string& version);
    void Decide();
    void Report(const UpdateInfo& info);
    void ReportQueryFailure(RequestUpdateInfoError error);
    void ReportInstall(int error); // -1: every package installed
    void CloseConnection();
    void OnDownloaded(NPHTTPClient* client, unsigned int status, const void* data, unsigned int length);
    void Observe(InstallStep step);
    std::string PathInRoot(const std::string& relative);

    std::unique_ptr<tagCusPkg> m_pkg;
    UpdateStrategyInfoEx m_strategy;
    ResourceUpdateServiceCallback* m_callback = nullptr;
    int32_t m_downloaded = 0;
    int32_t m_totalSize = 0;
    std::string m_builtInVersion;
    std::string m_localVersion;
    std::vector<tagUpdatePackage> m_packages;
    std::vector<tagUpdatePackage> m_secondList;

    uint64_t m_lastAsked = 0;  // the version the running query last asked from
    bool m_downloading = false; // a package's download or install runs
    // Guards the strategy, the sizes, the package lists and the download
    // flag, which the main thread and a download's thread both touch.
    mutable std::mutex m_lock;
    // Held while the callback runs and while it is replaced.
    std::recursive_mutex m_callbackLock;
    InstallObserver m_observer;
    std::unique_ptr<RUHttpService> m_http;
};
