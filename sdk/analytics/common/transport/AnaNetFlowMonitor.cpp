/*
 * Holds the process-wide traffic monitor under a mutex; readers get shared ownership, so a
 * replacement cannot free one still in use.
 */
#include "CommunicateMethod.h"

#include <mutex>

namespace {

std::mutex g_lock;
std::shared_ptr<AnaCommunicationNetFlowDelegate> g_monitor;

} // namespace

std::shared_ptr<AnaCommunicationNetFlowDelegate> anaNetFlowMonitor()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_monitor;
}

void setAnaNetFlowMonitor(std::shared_ptr<AnaCommunicationNetFlowDelegate> monitor)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_monitor = std::move(monitor);
}
