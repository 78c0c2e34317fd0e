#pragma once

#include "SdkOperationQueue.h"

#include <functional>
#include <memory>

// The SDK's general background queue (5 wide) and its serial queue for the
// network-information refresh.
class AnalyticsOperationCenter
{
public:
    static constexpr size_t kOpQueueWidth = 5;

    static AnalyticsOperationCenter& sharedInstance();
    // Waits for running operations and drops the queues (tests).
    static void destroyShared();

    AnalyticsOperationCenter();
    void addOperation(std::function<void()> operation);
    void addRefreshNetinfoThreadOperation(std::function<void()> operation);
    size_t getRefreshNetinfoOperationCount() const;
    bool cancelAll();
    void waitUntilAllOperationsAreFinished();

private:
    std::unique_ptr<SdkOperationQueue> m_opQueue;
    std::unique_ptr<SdkOperationQueue> m_netInfoRefreshQueue;
};
