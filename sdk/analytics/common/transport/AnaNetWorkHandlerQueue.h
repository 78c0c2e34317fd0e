#pragma once

#include "AnaNetworkHandlerBase.h"
#include "AnaRequestDataPackage.h"
#include "SdkOperationQueue.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The request queue: up to kWidth handlers run at once, each on a worker
// thread with its own loop. A handler key selects the class (a factory here)
// that handles the request.
class AnaNetWorkHandlerQueue
{
public:
    static constexpr size_t kWidth = 3;
    using HandlerFactory = std::function<std::shared_ptr<AnaNetworkHandlerBase>()>;

    static AnaNetWorkHandlerQueue& sharedInstance();
    // Cancels every handler, waits for the workers and drops the queue
    // (tests).
    static void destroyShared();

    AnaNetWorkHandlerQueue();
    ~AnaNetWorkHandlerQueue();

    // Replaces an earlier registration of the key.
    void registHandlerClass(HandlerFactory factory, const std::string& key);
    // The new handler, or null (nothing sent) when no class is registered
    // for the request's key.
    std::shared_ptr<AnaNetworkHandlerBase> addRequest(std::shared_ptr<AnaRequestDataPackage> request);
    void cancelRequest(const std::shared_ptr<AnaNetworkHandlerBase>& handler);
    void cancelAllOperations();
    size_t operationCount() const;
    void waitUntilAllOperationsAreFinished();

private:
    std::mutex m_lock;
    std::map<std::string, HandlerFactory> m_functionNameToHandler;
    std::vector<std::weak_ptr<AnaNetworkHandlerBase>> m_handlers;
    // Last: its destructor waits for the running handlers.
    std::unique_ptr<SdkOperationQueue> m_queue;
};
