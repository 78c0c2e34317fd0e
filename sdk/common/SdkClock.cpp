#include "SdkClock.h"

#include <chrono>

namespace {

std::mutex g_lock;
std::shared_ptr<SdkClock> g_clock;

} // namespace

std::shared_ptr<SdkClock> SdkClock::Shared()
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (!g_clock)
        g_clock = std::make_shared<SdkSystemClock>();
    return g_clock;
}

void SdkClock::SetShared(std::shared_ptr<SdkClock> clock)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_clock = std::move(clock);
}

double SdkSystemClock::Now() const
{
    using namespace std::chrono;
    return duration_cast<duration<double>>(system_clock::now().time_since_epoch()).count();
}

double SdkManualClock::Now() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_now;
}

void SdkManualClock::Advance(double seconds)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_now += seconds;
}

void SdkManualClock::Set(double now)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_now = now;
}
