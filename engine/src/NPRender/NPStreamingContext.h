#pragma once

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

class NPAsyncTask;

// One streaming worker: a thread that sleeps until the main thread hands it
// a task, runs the task's OnTaskExec, marks it done and frees its slot.
class NPStreamingContext
{
public:
    NPStreamingContext();
    // Stops the worker after the task it is running, if any, and joins it.
    ~NPStreamingContext();
    NPStreamingContext(const NPStreamingContext&) = delete;
    NPStreamingContext& operator=(const NPStreamingContext&) = delete;

    // True when no task is held (the worker has finished the last one).
    bool IsFree() const { return m_pTask.load(std::memory_order_acquire) == nullptr; }
    NPAsyncTask* GetTask() const { return m_pTask.load(std::memory_order_acquire); }

    // Gives the task to the worker and wakes it. Main thread only, and only
    // while IsFree(). Without a worker thread (it could not be started) the
    // task runs at once on the calling thread.
    void Start(NPAsyncTask* task);

private:
    static void* ThreadEntry(void* context);
    void WorkThread();
    void WaitForTask();

    bool m_bSignalled = false; // guarded by m_mutex
    bool m_bQuit = false;      // guarded by m_mutex
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::atomic<NPAsyncTask*> m_pTask{nullptr};
    pthread_t m_thread{};
    bool m_bHasThread = false; // false when the thread could not be started
};
