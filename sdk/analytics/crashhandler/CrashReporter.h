#pragma once

#include "AnaMixDataUploader.h"
#include "NSExpUpload.h"
#include "NSRequestPackage.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

// Sends the stored crash rows: one command-4 request whose mixed package
// holds the crash package under key 3, through the SDK's request queue or
// as bytes handed to a host without network (AnaUploader).
//
// A row is post-processed (marked sent, or deleted when from before today)
// only when the server answers its request with result 0. While a request
// is on its way its rows join no other request; a failed, vetoed or
// cancelled request leaves them due.
class CrashReporter : public AnaUploader
{
public:
    static constexpr int kByteBudget = 30720; // encoded row bytes per request
    static constexpr const char* kHandlerKey = "AnaCrashUploadHandlerKey";

    struct Upload
    {
        std::shared_ptr<NSRequestPackage> package;
        std::vector<std::shared_ptr<NSExpUpload>> rows;
    };

    static std::shared_ptr<CrashReporter> sharedInstance();
    static void destroyShared();
    // Row type 3 and the answer's handler (the first registration holds).
    static void registerTypes();
    // Local midnight of the SDK clock's today, in milliseconds since 1970.
    static int64_t todayStart();
    // 10 rows on WLAN, 3 otherwise.
    static int rowsPerRequest();

    // Queues doUpload on the SDK's operation centre.
    bool uploadCrashes();
    void doUpload();
    // The due rows not already on their way, within the row limit and the
    // byte budget (the first row always goes), marked as on their way; none
    // when no row is due or the store failed.
    std::optional<Upload> getUploadPkg(int byteBudget);

    // From the answer's handler.
    void uploadAnswered(const NSRequestPackage* package, int result);
    void uploadAbandoned(const NSRequestPackage* package);
    size_t rowsInFlight() const;

    std::optional<std::vector<char>> getUploadData(bool cleanData, AnaError* error) override;
    bool uploadFinishWithResult(bool result, AnaError* error) override;

private:
    std::vector<std::shared_ptr<NSExpUpload>> release(const NSRequestPackage* package);

    mutable std::mutex m_lock;
    std::set<int64_t> m_inFlight;
    std::map<const NSRequestPackage*, std::vector<std::shared_ptr<NSExpUpload>>> m_uploads;
    std::shared_ptr<NSRequestPackage> m_pending;
    std::vector<char> m_pendingBytes;
};
