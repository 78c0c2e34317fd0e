/*
 * Moves tasks from a waiting queue through a fixed set of workers and finishes them on the main
 * thread. A task enters through CreateStreamingTask and stays in m_running from just before its
 * OnTaskInit until Update or RemoveStreamingTask finds it done. The two lists have no lock, so
 * only the main thread may touch them; a worker reports back through its freed slot and the task's
 * done flag.
 */
#include "NPStreamingManager.h"

#include <algorithm>

#include "NPAsyncTask.h"
#include "v3oPerFrameHooks.h"

NP_IMPLEMENT_RTTI(NPStreamingManager, NPObjectRef)

NPStreamingManager* NPStreamingManager::sInstance = nullptr;

namespace {

int gFrameHookId = 0; // the frame driver's per-frame hook, 0 when none

} // namespace

void NPStreamingManager::Init()
{
    if (sInstance)
        return;
    sInstance = new NPStreamingManager();
    gFrameHookId = v3oPerFrameHooks::Add("NPStreamingManager", &NPStreamingManager::FrameStep);
}

void NPStreamingManager::ShutDown()
{
    // The hook goes before the instance, so no frame step stays registered for a manager that is
    // being deleted.
    if (gFrameHookId != 0) {
        v3oPerFrameHooks::Remove(gFrameHookId);
        gFrameHookId = 0;
    }
    NPObjectRef::DeleteThis(sInstance);
    sInstance = nullptr;
}

void NPStreamingManager::FrameStep()
{
    if (sInstance)
        sInstance->Update();
}

NPStreamingManager::NPStreamingManager()
{
    for (auto& context : m_contexts)
        context = std::make_unique<NPStreamingContext>();
}

NPStreamingManager::~NPStreamingManager()
{
    // Joins the workers, each after the task it is running.
    for (auto& context : m_contexts)
        context.reset();
    // Cancelled tasks were handed over to the manager; the others still
    // belong to their creators.
    for (NPAsyncTask* task : m_running) {
        if (task->IsCancelled()) {
            task->OnTaskQuit();
            delete task;
        }
    }
}

void NPStreamingManager::CreateStreamingTask(NPAsyncTask* task)
{
    if (!task)
        return;
    // The list sets the limit, not the workers: a finished task counts until it is collected, so
    // with three done but uncollected a fourth waits although the workers are free.
    if (m_running.size() >= static_cast<size_t>(kWorkerCount) || !DispacthOneRequest(task))
        m_waiting.push_back(task);
}

bool NPStreamingManager::DispacthOneRequest(NPAsyncTask* task)
{
    for (auto& context : m_contexts) {
        if (!context->IsFree())
            continue;
        // Listed and initialised before Start, which may run the whole task on this thread when
        // the worker has none.
        m_running.push_back(task);
        task->OnTaskInit();
        context->Start(task);
        return true;
    }
    return false;
}

bool NPStreamingManager::IsRunning(const NPAsyncTask* task) const
{
    return std::find(m_running.begin(), m_running.end(), task) != m_running.end();
}

bool NPStreamingManager::IsWaiting(const NPAsyncTask* task) const
{
    return std::find(m_waiting.begin(), m_waiting.end(), task) != m_waiting.end();
}

void NPStreamingManager::RemoveStreamingTask(NPAsyncTask* task)
{
    if (!task)
        return;
    auto waiting = std::find(m_waiting.begin(), m_waiting.end(), task);
    if (waiting != m_waiting.end()) {
        m_waiting.erase(waiting);
        task->OnTaskQuit();
        delete task;
        return;
    }
    auto running = std::find(m_running.begin(), m_running.end(), task);
    if (task->IsDone()) {
        // Finished but not yet collected by Update. Leaving the list first keeps Update from
        // completing and deleting it a second time.
        if (running != m_running.end()) {
            m_running.erase(running);
            task->OnTaskDone();
        }
        delete task;
        return;
    }
    if (running == m_running.end()) {
        // Neither handed out nor queued: it was never given to the manager.
        task->OnTaskQuit();
        delete task;
        return;
    }
    // The worker may still be inside OnTaskExec, so deleting here would pull the task from under
    // it. It keeps its place in m_running, and in the limit, until it is done.
    task->SetCancelled();
}

void NPStreamingManager::Update()
{
    for (auto it = m_running.begin(); it != m_running.end();) {
        NPAsyncTask* task = *it;
        if (!task->IsDone()) {
            ++it;
            continue;
        }
        // Erased before the callback, so IsRunning is already false there; a task the callback
        // appends leaves `it` valid because m_running is a std::list.
        it = m_running.erase(it);
        if (task->IsCancelled())
            task->OnTaskQuit();
        else
            task->OnTaskDone();
        delete task;
    }
    while (!m_waiting.empty() && m_running.size() < static_cast<size_t>(kWorkerCount)) {
        NPAsyncTask* task = m_waiting.front();
        if (!DispacthOneRequest(task))
            break;
        // Leaves the queue only once a worker has it, so a failed dispatch keeps the order.
        m_waiting.pop_front();
    }
}
