#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

// The statistics settings every part of the SDK reads. Setters have no side
// effects; values are copied out under the lock.
struct OrvikConfigValues
{
    bool statEnable = true;
    bool debugEnable = false;
    uint32_t sessionTimeoutSecs = 30;
    std::optional<std::string> appkey; // several keys joined with "|"
    std::optional<std::string> statReportURL;
    bool autoExceptionCaught = true;
    std::optional<std::string> mivo;
    uint32_t maxLoadEventCount = 30;
    uint32_t maxParallelTimingEvents = 1024;
    uint32_t minBatchReportCount = 30;
    bool smartReporting = true; // on Wi-Fi, strategies 1..6 send at once
    std::string channel = "appstore";
    int32_t reportStrategy = 3;
    uint32_t maxSendRetryCount = 3;
    int32_t maxSessionStatReportCount = -1; // 0 or less: no cap
    uint32_t maxStoreEventCount = 1024;
    uint32_t sendPeriodMinutes = 1440;
};

class OrvikConfig
{
public:
    static OrvikConfig& getInstance();
    // Back to the defaults (tests).
    void reset();

    OrvikConfigValues get() const;
    void set(const OrvikConfigValues& values);
    void setStatEnable(bool enable);
    void setReportStrategy(int32_t strategy);
    void setMivo(const std::string& mivo);

private:
    mutable std::mutex m_lock;
    OrvikConfigValues m_values;
};
