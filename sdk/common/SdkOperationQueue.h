#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// An operation queue: a pool of at most `width` worker threads taking
// operations in the order they were added. Threads start on demand and stay
// until the queue goes away.
class SdkOperationQueue
{
public:
    explicit SdkOperationQueue(size_t width);
    // Drops the operations not yet started and waits for the running ones.
    ~SdkOperationQueue();
    SdkOperationQueue(const SdkOperationQueue&) = delete;
    SdkOperationQueue& operator=(const SdkOperationQueue&) = delete;

    // Waiting operations start in order of priority (higher first), then in
    // the order they were added.
    void AddOperation(std::function<void()> operation, int priority = 0);
    // Waiting plus running operations.
    size_t OperationCount() const;
    // Drops the operations not yet started; running ones go on.
    void CancelAll();
    void WaitUntilAllOperationsAreFinished();
    size_t Width() const { return m_width; }

private:
    void Work();

    const size_t m_width;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    struct Waiting
    {
        int priority;
        std::function<void()> operation;
    };
    std::deque<Waiting> m_waiting;
    std::vector<std::thread> m_threads;
    size_t m_running = 0;
    size_t m_idleThreads = 0;
    bool m_closing = false;
};
