#pragma once

#include "AnaMixDataUploader.h"
#include "AnalyticsNetwokHandler.h"

#include <memory>

// Sends the real-time list as one command-11 request (work type 0).
// In work type 1 a host pulls the list's request bytes instead; events of
// a failed upload go to the write-behind queue.
class AnaRealTimeEventUploader : public AnaUplaodNotifier, public AnaUploader
{
public:
    static constexpr const char* kHandlerKey = "AnaRealTimeNetWokHandlerKey";
    static std::shared_ptr<AnaRealTimeEventUploader> sharedInstance();
    void reachMaxsize() override;
    std::optional<std::vector<char>> getUploadData(bool cleanData, AnaError* error) override;
    bool uploadFinishWithResult(bool result, AnaError* error) override;

private:
    std::mutex m_lock;
    std::shared_ptr<NSRequestPackage> m_pending;
    std::vector<char> m_pendingBytes;
};

// The real-time request's handler: events whose request fails, is vetoed,
// cancelled or answered with a result other than 0 go back to the
// write-behind queue and so to the store.
class AnaRealTimeNetWokHandler : public AnalyticsNetwokHandler
{
public:
    void finishWithResponse(std::shared_ptr<NSResponsePackage> response) override;
    void failWithResponse(const AnaError& error) override;
    void onRequestCancel() override;
    void doCancel() override;
    // The base does not call finishWithResponse without a response.
    void succeedWithResponse(std::shared_ptr<NSResponsePackage> response) override;
};
