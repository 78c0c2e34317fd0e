#include "SdkOperationQueue.h"

#include <iterator>

SdkOperationQueue::SdkOperationQueue(size_t width) : m_width(width == 0 ? 1 : width) {}

SdkOperationQueue::~SdkOperationQueue()
{
    std::deque<Waiting> dropped;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_closing = true;
        dropped.swap(m_waiting);
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void SdkOperationQueue::AddOperation(std::function<void()> operation, int priority)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_closing)
        return;
    auto at = m_waiting.end();
    while (at != m_waiting.begin() && std::prev(at)->priority < priority)
        --at;
    m_waiting.insert(at, Waiting{priority, std::move(operation)});
    if (m_idleThreads == 0 && m_threads.size() < m_width)
        m_threads.emplace_back([this] { Work(); });
    else
        m_wake.notify_one();
}

size_t SdkOperationQueue::OperationCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_waiting.size() + m_running;
}

void SdkOperationQueue::CancelAll()
{
    // Dropped outside the lock, like finished operations.
    std::deque<Waiting> dropped;
    std::lock_guard<std::mutex> guard(m_lock);
    dropped.swap(m_waiting);
    if (m_running == 0)
        m_idle.notify_all();
}

void SdkOperationQueue::WaitUntilAllOperationsAreFinished()
{
    std::unique_lock<std::mutex> guard(m_lock);
    m_idle.wait(guard, [this] { return m_waiting.empty() && m_running == 0; });
}

void SdkOperationQueue::Work()
{
    std::unique_lock<std::mutex> guard(m_lock);
    for (;;) {
        ++m_idleThreads;
        m_wake.wait(guard, [this] { return m_closing || !m_waiting.empty(); });
        --m_idleThreads;
        if (m_closing)
            return;
        std::function<void()> operation = std::move(m_waiting.front().operation);
        m_waiting.pop_front();
        ++m_running;
        guard.unlock();
        operation();
        // What the operation holds goes outside the queue's lock: its
        // destructors may take locks of their own.
        operation = nullptr;
        guard.lock();
        --m_running;
        if (m_waiting.empty() && m_running == 0)
            m_idle.notify_all();
    }
}
