#pragma once

#include <memory>
#include <vector>

#include "Singleton.h"
#include "Timer.h"

namespace Lumora {

// The one-shot timers of game objects: a member function called once after
// a delay in seconds, fired from the frame loop (after the AI phase, also
// while the game is paused). Timers scheduled during an update, from a
// callback included, wait in the added list and start counting in the next
// update, so a delay of 0 fires in the next frame. Main thread only.
class TimerManager : public Vezaz::Singleton<TimerManager>
{
public:
    TimerManager();
    virtual ~TimerManager();

    template <class T>
    void ScheduleNewTimer(float delay, T* owner, typename TimerCallBack<T>::funcType callback)
    {
        m_AddedTimersVec.push_back(std::make_unique<Timer<T>>(delay, owner, callback));
    }

    // Moves the added timers to the live list, then counts every live timer
    // down by dt and fires those that reach 0 or less.
    void Update(float dt);
    // Destroys the timers that fired.
    void CleanExpiredTimers();
    // Removes and destroys every timer of the owner without firing it.
    // Called from a timer callback, it only cancels the owner's live timers;
    // the clean-up after the update destroys them.
    void RemoveTimerForObject(const void* owner);

    size_t GetTimerCount() const { return m_TimersVec.size() + m_AddedTimersVec.size(); }

private:
    typedef std::vector<std::unique_ptr<TimerBase>> TimerVec;
    TimerVec m_TimersVec;
    TimerVec m_AddedTimersVec;
    bool m_bUpdating;
};

} // namespace Lumora
