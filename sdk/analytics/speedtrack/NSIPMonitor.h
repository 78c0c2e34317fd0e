#pragma once

#include "AnalyticsPersistObject.h"
#include "SpeedMonitorWire.h"

#include <cstdint>
#include <string>
#include <vector>

// The result of one IP test (row type 0). Durations in whole milliseconds,
// -1 when not measured.
class NSIPMonitor : public AnalyticsPersistObject
{
public:
    static constexpr int kNotTested = -1;

    NSIPMonitor();

    void createQuilletModel(speedmonitor::IpMonitor* model) const;
    // Also sets the record's time to testTime.
    void initWithQuilletModel(const speedmonitor::IpMonitor& model);
    std::optional<std::vector<char>> encodeData() const override;
    bool setEncodeData(const std::vector<char>& data) override;

    std::string apn;
    std::string srcIp;
    std::string destIp;
    int32_t destPort = 0;
    int64_t connectTime = -1;
    int64_t testTime = -1;
    int64_t reqSendTime = -1;
    int64_t rspWaitTime = -1;
    int64_t rspReadTime = -1;
    int protocolType = 0;
    int resultCode = kNotTested;
    // The reply bytes when the echo failed.
    std::vector<char> errorInfo;
};
