#include "NPStreamingContext.h"

#include "Debug.h"
#include "NPAsyncTask.h"
#include "v3oThread.h"

NPStreamingContext::NPStreamingContext()
{
    m_bHasThread = m3ethread_create(&m_thread, nullptr, &NPStreamingContext::ThreadEntry, this) == 0;
    if (!m_bHasThread)
        Debug::Trace("[NPStreamingContext] worker thread not started");
}

void* NPStreamingContext::ThreadEntry(void* context)
{
    static_cast<NPStreamingContext*>(context)->WorkThread();
    return nullptr;
}

NPStreamingContext::~NPStreamingContext()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bQuit = true;
        m_bSignalled = true;
    }
    m_cond.notify_one();
    if (m_bHasThread)
        pthread_join(m_thread, nullptr);
}

void NPStreamingContext::Start(NPAsyncTask* task)
{
    if (!m_bHasThread) {
        task->OnTaskExec();
        task->SetDone();
        return;
    }
    m_pTask.store(task, std::memory_order_release);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bSignalled = true;
    }
    m_cond.notify_one();
}

void NPStreamingContext::WaitForTask()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cond.wait(lock, [this] { return m_bSignalled; });
    m_bSignalled = false;
}

void NPStreamingContext::WorkThread()
{
    for (;;) {
        WaitForTask();
        NPAsyncTask* task = m_pTask.load(std::memory_order_acquire);
        if (task) {
            task->OnTaskExec();
            // The slot first, then done: a task that reads as done has
            // already freed its worker, so the main thread can hand that
            // worker the next task at once. Until done is set the main thread
            // never deletes the task; after SetDone it is not touched again.
            m_pTask.store(nullptr, std::memory_order_release);
            task->SetDone();
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_bQuit)
            return;
    }
}
