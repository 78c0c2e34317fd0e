#include "SdkRunLoop.h"

#include <algorithm>
#include <chrono>

SdkRunLoop::SdkRunLoop(Clock monotonic, Clock wall) : m_monotonic(std::move(monotonic)), m_wall(std::move(wall)) {}

double SdkRunLoop::Now() const
{
    if (m_monotonic)
        return m_monotonic();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double SdkRunLoop::WallNow() const
{
    if (m_wall)
        return m_wall();
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

SdkRunLoop::Id SdkRunLoop::AddTimer(double delaySeconds, std::function<void()> fn)
{
    Id id = m_nextId++;
    m_timers[id] = Timer{Now() + delaySeconds, std::move(fn)};
    return id;
}

void SdkRunLoop::CancelTimer(Id id)
{
    m_timers.erase(id);
}

bool SdkRunLoop::HasTimer(Id id) const
{
    return m_timers.count(id) != 0;
}

void SdkRunLoop::Post(std::function<void()> fn)
{
    std::lock_guard<std::mutex> guard(m_postLock);
    m_posted.push_back(std::move(fn));
}

SdkRunLoop::Id SdkRunLoop::AddPoller(std::function<void()> fn)
{
    Id id = m_nextId++;
    m_pollers[id] = std::move(fn);
    return id;
}

void SdkRunLoop::RemovePoller(Id id)
{
    m_pollers.erase(id);
}

void SdkRunLoop::RunOnce()
{
    std::vector<Id> pollers;
    for (const auto& entry : m_pollers)
        pollers.push_back(entry.first);
    for (Id id : pollers) {
        auto it = m_pollers.find(id);
        if (it == m_pollers.end())
            continue;
        std::function<void()> fn = it->second; // the poller may remove itself
        fn();
    }

    // Only timers due at the start of the turn run, so a timer that re-arms
    // itself with no delay cannot hold the turn forever.
    const double now = Now();
    std::vector<std::pair<double, Id>> due;
    for (const auto& entry : m_timers)
        if (entry.second.due <= now)
            due.emplace_back(entry.second.due, entry.first);
    std::sort(due.begin(), due.end());
    for (const auto& entry : due) {
        auto it = m_timers.find(entry.second);
        if (it == m_timers.end())
            continue;
        std::function<void()> fn = std::move(it->second.fn);
        m_timers.erase(it);
        fn();
    }

    std::vector<std::function<void()>> posted;
    {
        std::lock_guard<std::mutex> guard(m_postLock);
        posted.swap(m_posted);
    }
    for (auto& fn : posted)
        fn();
}
