#pragma once

#include "CommunicateMethod.h"
#include "SdkRunLoop.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

// The traffic event recorder's side of the traffic counters: the reports the
// counters forward and the one-off allowance event.
class AnaNetFlowEventDelegate
{
public:
    virtual ~AnaNetFlowEventDelegate() = default;
    // reqTime in seconds since 1970, 0 for "now".
    virtual void onNetFlowHappened(const std::string& url, const std::string& status, bool isWiFi, int64_t upFlowBytes,
                                   int64_t downFlowBytes, double reqTime) = 0;
    virtual void onDayNetFlowOverload(const std::string& day, int64_t counts, int64_t upFlow, int64_t downFlow) = 0;
};

// The process-wide traffic event recorder while it is enabled, else null.
std::shared_ptr<AnaNetFlowEventDelegate> anaNetFlowEventRecorder();
void setAnaNetFlowEventRecorder(std::shared_ptr<AnaNetFlowEventDelegate> recorder);

// Counts the SDK's own traffic per local day and month, Wi-Fi apart from the
// rest ("cellular"), and keeps the counts in the user defaults. When today's
// cellular bytes sent pass the allowance, one event reports it and
// dayFlowRetained refuses user events until the next local midnight.
// Counters are 64-bit: a month of traffic cannot wrap them.
class AnaNetFlowRecorder : public AnaCommunicationNetFlowDelegate,
                           public std::enable_shared_from_this<AnaNetFlowRecorder>
{
public:
    static constexpr int64_t kDefaultMaxDayFlow = 2097152;

    // Bytes sent and received and the number of reports of one network kind
    // in one period.
    struct Tally
    {
        int64_t up = 0;
        int64_t down = 0;
        int64_t count = 0;
    };
    struct Period
    {
        std::string text; // "yyyy-MM-dd" or "yyyy-MM"
        Tally cellular;
        Tally wifi;
    };

    static std::shared_ptr<AnaNetFlowRecorder> sharedInstance();
    // Drops the recorder and unhooks it from the transport (tests).
    static void destroyShared();

    AnaNetFlowRecorder();

    // Points anaNetFlowMonitor at the recorder, or clears it.
    bool enable(bool on);
    bool isEnabled() const { return m_enabled; }
    bool loadData();
    bool persistData();
    // Zeroes the counters; the period texts and dayFlowRetained stay.
    bool clean();
    bool cleanPersistData();

    void onNetFlowHappened(const std::string& url, const std::string& status, long elapse, bool isWiFi,
                           long upFlowBytes, long downFlowBytes, double reqTime) override;
    void onDayNetFlowOverload(long counts, long upFlow, long downFlow) override;

    // Arms a one-shot timer on the calling thread's loop (the main loop
    // when none) that clears dayFlowRetained after `seconds`.
    void initResetDayFlowTimer(double seconds);
    void resetDayFlowSwitch() { m_dayFlowRetained = false; }

    int64_t maxDayFlow() const { return m_maxDayFlow; }
    void setMaxDayFlow(int64_t bytes) { m_maxDayFlow = bytes; }
    bool dayFlowRetained() const { return m_dayFlowRetained; }

    Period day() const;
    Period month() const;
    // Cellular bytes sent today and this month.
    int64_t toDayFlow() const;
    int64_t totalFlow() const;

private:
    void persistLocked();
    void armResetTimerOnMain();

    mutable std::mutex m_lock;
    // Serialises the allowance check so that one crossing makes one event.
    std::mutex m_overloadLock;
    Period m_day;
    Period m_month;
    std::atomic<bool> m_enabled{false};
    std::atomic<int64_t> m_maxDayFlow{kDefaultMaxDayFlow};
    std::atomic<bool> m_dayFlowRetained{false};
};
