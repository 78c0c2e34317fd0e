#pragma once

#include <array>
#include <list>
#include <memory>

#include "NPObjectRef.h"
#include "NPStreamingContext.h"

class NPAsyncTask;

// Runs slow work (texture decoding) on three worker threads. Only the main
// thread calls the manager. Update, once per frame through the frame
// driver's per-frame hooks, completes finished tasks (OnTaskDone, then the
// task is deleted) and starts waiting ones on free workers.
class NPStreamingManager : public NPObjectRef
{
    NP_DECLARE_RTTI

public:
    static constexpr int kWorkerCount = 3;

    static NPStreamingManager* sInstance;
    static void Init();
    static void ShutDown();
    // The per-frame main-thread step; does nothing without an instance.
    static void FrameStep();

    NPStreamingManager();
    ~NPStreamingManager() override;

    // Hands the task to a free worker, or queues it when three tasks are in
    // the running list.
    void CreateStreamingTask(NPAsyncTask* task);
    // Gives the task to the first free worker; false (task kept nowhere) when
    // none is free.
    bool DispacthOneRequest(NPAsyncTask* task);
    // Done: completes (when running) and deletes it. Waiting: OnTaskQuit and
    // deletes it. Executing: marks it cancelled and takes it over; Update
    // abandons (OnTaskQuit) and deletes it once the worker is finished. In
    // every case the caller must forget the task.
    void RemoveStreamingTask(NPAsyncTask* task);

    void Update();

    size_t GetRunningCount() const { return m_running.size(); }
    size_t GetWaitingCount() const { return m_waiting.size(); }
    const NPStreamingContext& GetContext(int i) const { return *m_contexts[static_cast<size_t>(i)]; }
    bool IsRunning(const NPAsyncTask* task) const;
    bool IsWaiting(const NPAsyncTask* task) const;

private:
    std::array<std::unique_ptr<NPStreamingContext>, kWorkerCount> m_contexts;
    std::list<NPAsyncTask*> m_running;
    std::list<NPAsyncTask*> m_waiting;
};
