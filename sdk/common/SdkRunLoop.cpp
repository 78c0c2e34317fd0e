#include "SdkRunLoop.h"

#include "SdkClock.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <set>
#include <thread>

namespace {

// A pass blocks this long at most, so a timer is never later than this
// behind its clock.
constexpr int kPassWaitMs = 2;

thread_local SdkRunLoop* t_current = nullptr;

std::mutex g_runningLock;
std::set<SdkRunLoop*> g_running;

std::mutex g_mainLock;

// The main loop outlives every static object: SDK objects kept in statics
// cancel their timers on it from their destructors at exit, whatever order
// the statics of other files are destroyed in. Its slot is never destroyed.
std::unique_ptr<SdkRunLoop>& MainSlot()
{
    static auto* slot = new std::unique_ptr<SdkRunLoop>();
    return *slot;
}

struct CurrentScope
{
    explicit CurrentScope(SdkRunLoop* loop) : previous(t_current) { t_current = loop; }
    ~CurrentScope() { t_current = previous; }
    SdkRunLoop* previous;
};

} // namespace

SdkRunLoop::SdkRunLoop() = default;

SdkRunLoop::~SdkRunLoop()
{
    std::lock_guard<std::mutex> guard(g_runningLock);
    g_running.erase(this);
}

SdkRunLoop& SdkRunLoop::Main()
{
    std::lock_guard<std::mutex> guard(g_mainLock);
    std::unique_ptr<SdkRunLoop>& main = MainSlot();
    if (!main)
        main = std::make_unique<SdkRunLoop>();
    return *main;
}

void SdkRunLoop::ResetMain()
{
    // Dropped callbacks are destroyed outside the loop's lock: what they own
    // may reach back into the loop (a source removing itself).
    std::map<TimerId, Timer> timers;
    std::vector<std::function<void()>> posted;
    std::lock_guard<std::mutex> guard(g_mainLock);
    const std::unique_ptr<SdkRunLoop>& main = MainSlot();
    if (!main)
        return;
    {
        std::lock_guard<std::mutex> loopGuard(main->m_lock);
        timers.swap(main->m_timers);
        posted.swap(main->m_posted);
    }
}

SdkRunLoop* SdkRunLoop::Current()
{
    return t_current;
}

SdkRunLoop::TimerId SdkRunLoop::AddTimer(double interval, bool repeats, std::function<void()> fire)
{
    Timer timer;
    timer.interval = std::max(interval, 0.0);
    timer.due = SdkClock::SharedNow() + timer.interval;
    timer.repeats = repeats;
    timer.fire = std::move(fire);
    std::lock_guard<std::mutex> guard(m_lock);
    TimerId id = m_nextId++;
    m_timers.emplace(id, std::move(timer));
    return id;
}

void SdkRunLoop::CancelTimer(TimerId id)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_timers.erase(id);
}

bool SdkRunLoop::HasTimer(TimerId id) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_timers.count(id) != 0;
}

void SdkRunLoop::Post(std::function<void()> call)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_posted.push_back(std::move(call));
    }
    m_wake.notify_all();
}

int SdkRunLoop::RunDue()
{
    CurrentScope scope(this);
    return Pass();
}

int SdkRunLoop::Pass()
{
    const double now = SdkClock::SharedNow();
    int ran = 0;

    std::vector<SdkRunLoopSource*> sources;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        sources = m_sources;
    }
    for (SdkRunLoopSource* source : sources) {
        std::unique_lock<std::mutex> guard(m_lock);
        // A source pumped earlier in this pass may have removed another.
        if (std::find(m_sources.begin(), m_sources.end(), source) == m_sources.end())
            continue;
        guard.unlock();
        source->Pump();
    }

    std::vector<std::function<void()>> posted;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        posted.swap(m_posted);
    }
    for (auto& call : posted) {
        call();
        ++ran;
    }

    // Timers due at the pass's start only, each at most once, in due order.
    std::set<TimerId> fired;
    for (;;) {
        std::function<void()> fire;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            auto next = m_timers.end();
            for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
                if (it->second.due <= now && !fired.count(it->first) &&
                    (next == m_timers.end() || it->second.due < next->second.due))
                    next = it;
            }
            if (next == m_timers.end())
                break;
            fired.insert(next->first);
            Timer& timer = next->second;
            if (timer.repeats && timer.interval > 0) {
                fire = timer.fire;
                while (timer.due <= now)
                    timer.due += timer.interval;
            } else {
                fire = std::move(timer.fire);
                m_timers.erase(next);
            }
        }
        fire();
        ++ran;
    }

    std::lock_guard<std::mutex> guard(m_lock);
    m_lastPass = now;
    return ran;
}

void SdkRunLoop::Run()
{
    {
        std::lock_guard<std::mutex> guard(g_runningLock);
        g_running.insert(this);
    }
    CurrentScope scope(this);
    while (!IsStopped()) {
        Pass();
        SdkRunLoopSource* source = nullptr;
        {
            std::unique_lock<std::mutex> guard(m_lock);
            if (m_stopped)
                break;
            if (!m_sources.empty())
                source = m_sources.front();
            else if (m_posted.empty())
                m_wake.wait_for(guard, std::chrono::milliseconds(kPassWaitMs));
        }
        if (source)
            source->Wait(kPassWaitMs);
    }
    std::lock_guard<std::mutex> guard(g_runningLock);
    g_running.erase(this);
}

void SdkRunLoop::Stop()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stopped = true;
    }
    m_wake.notify_all();
}

bool SdkRunLoop::IsStopped() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_stopped;
}

void SdkRunLoop::AddSource(SdkRunLoopSource* source)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (std::find(m_sources.begin(), m_sources.end(), source) == m_sources.end())
        m_sources.push_back(source);
}

void SdkRunLoop::RemoveSource(SdkRunLoopSource* source)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_sources.erase(std::remove(m_sources.begin(), m_sources.end(), source), m_sources.end());
}

bool SdkRunLoop::SettleAll(double now, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        bool settled = true;
        {
            std::lock_guard<std::mutex> guard(g_runningLock);
            for (SdkRunLoop* loop : g_running) {
                std::lock_guard<std::mutex> loopGuard(loop->m_lock);
                if (!loop->m_stopped && loop->m_lastPass < now)
                    settled = false;
            }
        }
        if (settled)
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
