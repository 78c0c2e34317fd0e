/*
 * Routes background work to one of two operation queues, both owned by a shared instance that the
 * first sharedInstance call creates. Network-information refreshes go to a queue of width 1, so
 * they run one after another and take no slot from the general work. destroyShared drops the
 * instance, and a later sharedInstance call builds a fresh one.
 */
#include "AnalyticsOperationCenter.h"

#include <mutex>

namespace {

std::mutex g_operationCenterLock;
std::unique_ptr<AnalyticsOperationCenter> g_center;

} // namespace

AnalyticsOperationCenter& AnalyticsOperationCenter::sharedInstance()
{
    std::lock_guard<std::mutex> guard(g_operationCenterLock);
    if (!g_center)
        g_center = std::make_unique<AnalyticsOperationCenter>();
    return *g_center;
}

void AnalyticsOperationCenter::destroyShared()
{
    // The instance is moved out under the lock but waited for outside it: a running operation that
    // calls sharedInstance would otherwise block on the lock while the wait holds it.
    std::unique_ptr<AnalyticsOperationCenter> center;
    {
        std::lock_guard<std::mutex> guard(g_operationCenterLock);
        center = std::move(g_center);
    }
    if (center)
        center->waitUntilAllOperationsAreFinished();
}

AnalyticsOperationCenter::AnalyticsOperationCenter()
    : m_opQueue(std::make_unique<SdkOperationQueue>(kOpQueueWidth)),
      m_netInfoRefreshQueue(std::make_unique<SdkOperationQueue>(1))
{}

void AnalyticsOperationCenter::addOperation(std::function<void()> operation)
{
    m_opQueue->AddOperation(std::move(operation));
}

void AnalyticsOperationCenter::addRefreshNetinfoThreadOperation(std::function<void()> operation)
{
    m_netInfoRefreshQueue->AddOperation(std::move(operation));
}

size_t AnalyticsOperationCenter::getRefreshNetinfoOperationCount() const
{
    return m_netInfoRefreshQueue->OperationCount();
}

bool AnalyticsOperationCenter::cancelAll()
{
    m_opQueue->CancelAll();
    m_netInfoRefreshQueue->CancelAll();
    return true;
}

void AnalyticsOperationCenter::waitUntilAllOperationsAreFinished()
{
    m_opQueue->WaitUntilAllOperationsAreFinished();
    m_netInfoRefreshQueue->WaitUntilAllOperationsAreFinished();
}
