/*
 * Clears the done flag for a new run and publishes cancellation to other threads with release
 * stores.
 */
#include "NPAsyncTask.h"

void NPAsyncTask::OnTaskInit()
{
    m_bDone.store(false, std::memory_order_relaxed);
    m_bCancel[0].store(false, std::memory_order_relaxed);
}

void NPAsyncTask::SetCancelled()
{
    m_bCancel[0].store(true, std::memory_order_release);
    m_bCancel[1].store(true, std::memory_order_release);
}
