#pragma once

#include "BriskInputStream.h"
#include "BriskOutputStream.h"

#include <cstdint>
#include <string>
#include <vector>

// Speed-test targets as the server sends them, and the results as they are
// stored and sent. Fields in tag order.
namespace strategy {

struct IpSource : analyticsplover::BriskStructBase
{
    std::string ip; // dotted IPv4
    int32_t port = 0;
    int32_t protocolType = 0; // 1 echo test, anything else connect only

    void writeTo(analyticsplover::BriskOutputStream& os) const;
    void readFrom(analyticsplover::BriskInputStream& is);
};

struct DomainSource : analyticsplover::BriskStructBase
{
    std::string url;
    int32_t protocolType = 0;

    void writeTo(analyticsplover::BriskOutputStream& os) const;
    void readFrom(analyticsplover::BriskInputStream& is);
};

struct SpeedMonitorSource : analyticsplover::BriskStructBase
{
    std::vector<IpSource> ipList;
    std::vector<std::string> domainList; // URL targets of protocol type 0
    std::vector<DomainSource> domain2List;

    void writeTo(analyticsplover::BriskOutputStream& os) const;
    void readFrom(analyticsplover::BriskInputStream& is);
};

} // namespace strategy

namespace speedmonitor {

// Durations in whole milliseconds, -1 when not measured; times in ms since
// 1970.
struct IpMonitor : analyticsplover::BriskStructBase
{
    std::string apn;
    std::string srcIp;
    std::string destIp;
    int32_t destPort = 0;
    int64_t connectTime = -1;
    int64_t testTime = -1;
    int64_t reqSendTime = -1;
    int64_t rspWaitTime = -1;
    int64_t rspReadTime = -1;
    int32_t protocolType = 0;
    int32_t resultCode = -1;
    std::vector<char> errorInfo;

    void writeTo(analyticsplover::BriskOutputStream& os) const;
    void readFrom(analyticsplover::BriskInputStream& is);
};

struct DomainMonitor : analyticsplover::BriskStructBase
{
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
    int32_t protocolType = 0;

    void writeTo(analyticsplover::BriskOutputStream& os) const;
    void readFrom(analyticsplover::BriskInputStream& is);
};

} // namespace speedmonitor
