#pragma once

#include <atomic>

#include "NPBase.h"

// A piece of slow work for the streaming workers. OnTaskInit runs on the
// main thread when a worker takes the task, OnTaskExec on the worker,
// OnTaskDone on the main thread once the work is finished, and OnTaskQuit
// on the main thread when the task is abandoned instead.
//
// The done and cancel flags cross threads: the worker publishes done with a
// release store after OnTaskExec returns, and the main thread reads it with
// an acquire load, so everything OnTaskExec wrote is visible to OnTaskDone.
class NPAsyncTask : public NPBase
{
public:
    NPAsyncTask() = default;
    virtual ~NPAsyncTask() = default;
    NPAsyncTask(const NPAsyncTask&) = delete;
    NPAsyncTask& operator=(const NPAsyncTask&) = delete;

    virtual void OnTaskInit();
    virtual void OnTaskDone() {}
    virtual void OnTaskQuit() {}
    virtual void OnTaskExec() {}

    bool IsDone() const { return m_bDone.load(std::memory_order_acquire); }
    void SetDone() { m_bDone.store(true, std::memory_order_release); }
    bool IsCancelled() const { return m_bCancel[0].load(std::memory_order_acquire); }
    void SetCancelled();

private:
    std::atomic<bool> m_bDone{false};
    std::atomic<bool> m_bCancel[2] = {{false}, {false}};
};
