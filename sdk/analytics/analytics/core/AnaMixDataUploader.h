#pragma once

#include "AnaError.h"
#include "AnalyticsPersistObjectRegister.h"
#include "NSRequestPackage.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

// Told when enough stored data waits to be worth sending.
class AnaUplaodNotifier
{
public:
    virtual ~AnaUplaodNotifier() = default;
    virtual void reachMaxsize() = 0;
};

// What a host in work type 1 pulls request bytes from and reports the
// upload's outcome to.
class AnaUploader
{
public:
    static constexpr int kErrorMisuse = 8;
    virtual ~AnaUploader() = default;
    // With cleanData the rows handed out are final at once; without it they
    // wait for uploadFinishWithResult.
    virtual std::optional<std::vector<char>> getUploadData(bool cleanData, AnaError* error) = 0;
    virtual bool uploadFinishWithResult(bool result, AnaError* error) = 0;
    // The request bytes of a package as the SDK's own requests carry them:
    // gzip and DES under the default request key.
    static std::optional<std::vector<char>> packForHost(const NSRequestPackage* package, AnaError* error);
    static constexpr const char* kPendingMessage =
        "invalid callable, set cleanDataAtomatic to NO must call uploadFinishWithResult before another call of  "
        "getUploadData";
};

// Decides after each written batch whether an upload is due.
class AnaMixDataPersistDataMaxSizeChecker
{
public:
    static AnaMixDataPersistDataMaxSizeChecker& sharedInstance();
    void setMaxSizeDataListener(std::shared_ptr<AnaUplaodNotifier> listener);
    void onPersist();
    bool checkMaxSizeWithStrategy();
    bool checkOnstartUploadWithStrategy();
    bool checkMixSizeForUpload(int threshold);

private:
    std::mutex m_lock;
    std::shared_ptr<AnaUplaodNotifier> m_listener;
};

// The batch uploader. A batch's rows stay in the store until the server
// answers it with result 0; while a batch is on its way its rows join no
// other batch, and a failed, vetoed or cancelled batch leaves them for a
// later one.
class AnaMixDataUploader : public AnaUplaodNotifier, public AnaUploader
{
public:
    static constexpr int kByteBudget = 30720; // enciphered row bytes per batch
    static constexpr int kDefaultCount = 50;

    struct Batch
    {
        std::shared_ptr<NSRequestPackage> package;
        std::vector<int64_t> ids;
    };

    static std::shared_ptr<AnaMixDataUploader> sharedInstance();
    static void destroyShared();

    // The first registration of a key wins.
    void registUploadObjectType(const AnaPersistObjectFactory& factory, int key);
    void removeUploadObjectTypeUsingKey(int key);
    std::vector<int> getRegistedUploadTypes() const;

    void reachMaxsize() override;
    void checkAndUpload();
    void checkAndDoOnstartUpload();
    void doUpload();
    // The next batch within the budgets, its rows marked in flight; none
    // when no row waits or the store failed.
    std::optional<Batch> getUploadPkg(int byteBudget);

    // From the batch handler.
    void batchAnswered(const NSRequestPackage* package, int result);
    void batchAbandoned(const NSRequestPackage* package);

    std::optional<std::vector<char>> getUploadData(bool cleanData, AnaError* error) override;
    bool uploadFinishWithResult(bool result, AnaError* error) override;
    bool deleteUploadData(const NSRequestPackage* package);

    bool isUploading() const;
    void setIsUploading(bool uploading);
    size_t rowsInFlight() const;

private:
    std::vector<int64_t> release(const NSRequestPackage* package);

    mutable std::mutex m_lock;
    bool m_isUploading = false;
    std::map<int, AnaPersistObjectFactory> m_types;
    std::set<int64_t> m_inFlight;
    std::map<const NSRequestPackage*, std::vector<int64_t>> m_batches;
    std::shared_ptr<NSRequestPackage> m_pending;
    std::vector<char> m_pendingBytes;
};
