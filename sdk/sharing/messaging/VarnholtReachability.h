#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "SdkRunLoop.h"

// The reachability monitor of the open API: the platform's network state
// (NetworkState) for a host name, with a change notice. Once started, the
// monitor looks at the state from the main run loop (at most every
// kCheckSeconds of real time) and calls its handler when the status changed.
// Main thread only.
class VarnholtReachability : private SdkRunLoopSource
{
public:
    enum NetworkStatus
    {
        NotReachable = 0,
        ReachableViaWiFi = 1,
        ReachableViaWWAN = 2,
    };
    static constexpr double kCheckSeconds = 0.1;

    using ChangeHandler = std::function<void(VarnholtReachability&)>;

    static std::unique_ptr<VarnholtReachability> reachabilityWithHostName(const std::string& hostName);
    ~VarnholtReachability() override;
    VarnholtReachability(const VarnholtReachability&) = delete;
    VarnholtReachability& operator=(const VarnholtReachability&) = delete;

    NetworkStatus currentReachabilityStatus() const;
    // Subscribes the handler to the change notice and starts watching; false
    // when the monitor watches already.
    bool startNotifier(ChangeHandler changed);
    void stopNotifier();

    const std::string& hostName() const { return m_hostName; }

private:
    explicit VarnholtReachability(std::string hostName) : m_hostName(std::move(hostName)) {}
    void Pump() override;
    void Wait(int) override {}

    std::string m_hostName;
    ChangeHandler m_changed;
    bool m_started = false;
    NetworkStatus m_last = NotReachable;
    std::chrono::steady_clock::time_point m_lastCheck;
};
