#pragma once

#include "AnalyticsPersistObject.h"
#include "SpeedMonitorWire.h"

#include <cstdint>
#include <string>
#include <vector>

// The result of one URL test (row type 1). Durations in whole milliseconds,
// -1 when not measured.
class NSDomainMonitor : public AnalyticsPersistObject
{
public:
    NSDomainMonitor();

    void createQuilletModel(speedmonitor::DomainMonitor* model) const;
    // Also sets the record's time to testTime.
    void initWithQuilletModel(const speedmonitor::DomainMonitor& model);
    std::optional<std::vector<char>> encodeData() const override;
    bool setEncodeData(const std::vector<char>& data) override;

    std::string apn;
    std::string srcIp;
    std::string destDomain;
    int64_t dnsTime = -1;
    int64_t tcpTime = -1;
    int64_t reqSendTime = -1;
    int64_t netWaitTime = -1;
    int64_t rspRecvTime = -1;
    std::string targetIp;
    std::string dnsServerIp;
    int64_t testTime = -1;
    int protocolType = 0;
};
