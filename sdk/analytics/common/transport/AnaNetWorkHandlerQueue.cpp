/*
 * Turns requests into handlers and runs them on an operation queue. addRequest() looks up the
 * factory for the request's key, builds a handler and queues its start(). The queued operation
 * owns the handler, while the list here holds weak references that serve only to cancel the live
 * ones. Keys must therefore be registered before requests that use them are added.
 */
#include "AnaNetWorkHandlerQueue.h"

#include <algorithm>

namespace {

std::mutex g_sharedLock;
std::unique_ptr<AnaNetWorkHandlerQueue> g_shared;

// Any value other than low or high, such as an unknown number, counts as normal.
int QueuePriority(int32_t requestPriority)
{
    switch (requestPriority) {
    case AnaRequestDataPackage::kPriorityLow: return -4;
    case AnaRequestDataPackage::kPriorityHigh: return 4;
    default: return 0;
    }
}

} // namespace

AnaNetWorkHandlerQueue& AnaNetWorkHandlerQueue::sharedInstance()
{
    std::lock_guard<std::mutex> guard(g_sharedLock);
    if (!g_shared)
        g_shared = std::make_unique<AnaNetWorkHandlerQueue>();
    return *g_shared;
}

// The queue is taken out under the lock but cancelled and destroyed after it is released, so a
// handler that calls sharedInstance() meanwhile cannot deadlock with the wait for workers.
void AnaNetWorkHandlerQueue::destroyShared()
{
    std::unique_ptr<AnaNetWorkHandlerQueue> queue;
    {
        std::lock_guard<std::mutex> guard(g_sharedLock);
        queue = std::move(g_shared);
    }
    if (queue)
        queue->cancelAllOperations();
}

AnaNetWorkHandlerQueue::AnaNetWorkHandlerQueue() : m_queue(std::make_unique<SdkOperationQueue>(kWidth)) {}

AnaNetWorkHandlerQueue::~AnaNetWorkHandlerQueue()
{
    // Cancelling first keeps the wait in the queue's destructor short.
    cancelAllOperations();
    m_queue.reset();
}

void AnaNetWorkHandlerQueue::registHandlerClass(HandlerFactory factory, const std::string& key)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_functionNameToHandler[key] = std::move(factory);
}

std::shared_ptr<AnaNetworkHandlerBase> AnaNetWorkHandlerQueue::addRequest(
    std::shared_ptr<AnaRequestDataPackage> request)
{
    if (!request)
        return nullptr;
    HandlerFactory factory;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto it = m_functionNameToHandler.find(request->handlerKey);
        if (it == m_functionNameToHandler.end())
            return nullptr;
        // Copied so that the factory runs without m_lock and may itself use this queue.
        factory = it->second;
    }
    std::shared_ptr<AnaNetworkHandlerBase> handler = factory();
    if (!handler)
        return nullptr;
    handler->setRequest(request);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Drops entries of handlers already gone; otherwise the list would grow with each request.
        m_handlers.erase(std::remove_if(m_handlers.begin(), m_handlers.end(),
                                        [](const std::weak_ptr<AnaNetworkHandlerBase>& h) { return h.expired(); }),
                         m_handlers.end());
        m_handlers.push_back(handler);
    }
    // The queue's operation keeps the handler alive until it has run.
    m_queue->AddOperation([handler] { handler->start(); }, QueuePriority(request->priority));
    return handler;
}

void AnaNetWorkHandlerQueue::cancelRequest(const std::shared_ptr<AnaNetworkHandlerBase>& handler)
{
    if (handler)
        handler->cancel();
}

void AnaNetWorkHandlerQueue::cancelAllOperations()
{
    std::vector<std::shared_ptr<AnaNetworkHandlerBase>> live;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (auto& weak : m_handlers) {
            if (auto handler = weak.lock())
                live.push_back(handler);
        }
        m_handlers.clear();
    }
    // Called without m_lock, because a handler's doCancel() override may call back into this
    // queue.
    for (auto& handler : live)
        handler->cancel();
    if (m_queue)
        m_queue->CancelAll();
}

size_t AnaNetWorkHandlerQueue::operationCount() const
{
    return m_queue ? m_queue->OperationCount() : 0;
}

void AnaNetWorkHandlerQueue::waitUntilAllOperationsAreFinished()
{
    if (m_queue)
        m_queue->WaitUntilAllOperationsAreFinished();
}
