/*
 * Runs one-shot timers from two lists: new ones gather in the added list, and Update moves them to
 * the live list before counting down. Fired and cancelled timers stay in the live list, marked as
 * expired, until CleanExpiredTimers erases them. That clean-up belongs after the update and not in
 * a callback, where it would destroy the timer being fired and shift the list under the loop.
 */
#include "TimerManager.h"

#include <algorithm>
#include <cstdint>

#include "Debug.h"

namespace Lumora {

TimerManager::TimerManager() : m_bUpdating(false) {}

TimerManager::~TimerManager() = default;

void TimerManager::Update(float dt)
{
    for (std::unique_ptr<TimerBase>& timer : m_AddedTimersVec)
        m_TimersVec.push_back(std::move(timer));
    m_AddedTimersVec.clear();

    // Callbacks may schedule new timers (into the added list); the live list
    // keeps its length while it is walked.
    m_bUpdating = true;
    const size_t live = m_TimersVec.size();
    for (size_t i = 0; i < live; ++i) {
        TimerBase* timer = m_TimersVec[i].get();
        // Skips timers that fired in an earlier update and those cancelled by a callback earlier
        // in this walk.
        if (timer->m_bExpired)
            continue;
        // A delay of 0.05 with a dt of 0.02 leaves 0.03, 0.01 and then -0.01, so the timer fires
        // in the third update.
        timer->m_fRemaining -= dt;
        if (timer->m_fRemaining <= 0.0f) {
            timer->m_bExpired = true;
            timer->Fire();
        }
    }
    m_bUpdating = false;
}

void TimerManager::CleanExpiredTimers()
{
    m_TimersVec.erase(std::remove_if(m_TimersVec.begin(), m_TimersVec.end(),
                                     [](const std::unique_ptr<TimerBase>& t) { return t->m_bExpired; }),
                      m_TimersVec.end());
}

// Owners are matched by address, so the pointer must equal the one given to ScheduleNewTimer;
// under multiple inheritance a base pointer may differ.
void TimerManager::RemoveTimerForObject(const void* owner)
{
    const unsigned long address = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(owner));
    auto removeFrom = [owner, address](TimerVec& list, const char* format) {
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [owner, address, format](const std::unique_ptr<TimerBase>& t) {
                                      if (t->GetObj() != owner)
                                          return false;
                                      Debug::Trace(format, address);
                                      return true;
                                  }),
                   list.end());
    };
    // Erased at once even during an update, because the walk does not touch the added list.
    removeFrom(m_AddedTimersVec, "Remove Timer obj in m_AddedTimersVec: 0x%lx\n");
    if (m_bUpdating) {
        // The live list is being walked: cancel, and let the clean-up destroy.
        for (std::unique_ptr<TimerBase>& timer : m_TimersVec)
            if (timer->GetObj() == owner)
                timer->m_bExpired = true;
        return;
    }
    removeFrom(m_TimersVec, "Remove Timer obj in m_TimersVec: 0x%lx\n");
}

} // namespace Lumora
