/*
 * Collects tasks from several threads in one mutex-guarded deque and runs them in posting order.
 * Tasks run with the mutex released, so they may call Post themselves.
 */
#include "v3oMainThreadQueue.h"

#include <deque>
#include <mutex>
#include <utility>

namespace {

std::mutex g_lock;
std::deque<v3oMainThreadQueue::Task> g_tasks;

} // namespace

void v3oMainThreadQueue::Post(Task task)
{
    if (!task)
        return;
    std::lock_guard<std::mutex> guard(g_lock);
    g_tasks.push_back(std::move(task));
}

int v3oMainThreadQueue::Drain()
{
    std::deque<Task> batch;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        // The swap fixes the batch: if the first of two tasks posts a third, this call returns 2
        // and the third waits.
        batch.swap(g_tasks);
    }
    int ran = 0;
    for (Task& task : batch) {
        task();
        ++ran;
    }
    return ran;
}

void v3oMainThreadQueue::Clear()
{
    std::deque<Task> dropped;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        dropped.swap(g_tasks);
    }
    // Tasks are destroyed outside the lock: their captures may post again.
}

int v3oMainThreadQueue::Pending()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return static_cast<int>(g_tasks.size());
}
