/*
 * Watches the platform's network type and tells one handler when it changes. startNotifier records
 * a baseline and joins the main run loop, whose Pump calls then compare against it until
 * stopNotifier or the destructor leaves the loop.
 */
#include "VarnholtReachability.h"

#include "NetworkState.h"

std::unique_ptr<VarnholtReachability> VarnholtReachability::reachabilityWithHostName(const std::string& hostName)
{
    return std::unique_ptr<VarnholtReachability>(new VarnholtReachability(hostName));
}

VarnholtReachability::~VarnholtReachability()
{
    stopNotifier();
}

VarnholtReachability::NetworkStatus VarnholtReachability::currentReachabilityStatus() const
{
    switch (NetworkState::CurrentType()) {
    case NetworkState::kWifi: return ReachableViaWiFi;
    case NetworkState::kMobile: return ReachableViaWWAN;
    default: return NotReachable;
    }
}

bool VarnholtReachability::startNotifier(ChangeHandler changed)
{
    if (m_started)
        return false;
    m_changed = std::move(changed);
    // The baseline keeps the first check from reporting a state that already held.
    m_last = currentReachabilityStatus();
    m_lastCheck = std::chrono::steady_clock::now();
    m_started = true;
    SdkRunLoop::Main().AddSource(this);
    return true;
}

void VarnholtReachability::stopNotifier()
{
    if (!m_started)
        return;
    m_started = false;
    m_changed = nullptr;
    SdkRunLoop::Main().RemoveSource(this);
}

void VarnholtReachability::Pump()
{
    const auto now = std::chrono::steady_clock::now();
    // With kCheckSeconds at 0.1, a pump 0.05 s after the last check returns here. A change that
    // reverts between two checks goes unnoticed.
    if (!m_started || now - m_lastCheck < std::chrono::duration<double>(kCheckSeconds))
        return;
    m_lastCheck = now;
    const NetworkStatus status = currentReachabilityStatus();
    if (status == m_last)
        return;
    m_last = status;
    // The handler may stop or destroy this monitor.
    ChangeHandler changed = m_changed;
    // Calling the copy keeps the function alive when the handler calls stopNotifier, which clears
    // m_changed.
    if (changed)
        changed(*this);
}
