/*
 * Defines the tagged field layout of speed-test targets and results. Each writeTo and readFrom
 * pair must use the same tag for the same field, and nested lists are written through the
 * element's own pair. The results are both stored and uploaded in this layout, so renumbering a
 * tag would also make rows already on the device read wrongly.
 */
#include "SpeedMonitorWire.h"

namespace strategy {

void IpSource::writeTo(analyticsplover::BriskOutputStream& os) const
{
    os.write(ip, 0);
    os.write(port, 1);
    os.write(protocolType, 2);
}

// The last argument of read tells required fields (true) from optional ones (false). An address
// and port must be there; the protocol type may be missing.
void IpSource::readFrom(analyticsplover::BriskInputStream& is)
{
    is.read(ip, 0, true);
    is.read(port, 1, true);
    is.read(protocolType, 2, false);
}

void DomainSource::writeTo(analyticsplover::BriskOutputStream& os) const
{
    os.write(url, 0);
    os.write(protocolType, 1);
}

void DomainSource::readFrom(analyticsplover::BriskInputStream& is)
{
    is.read(url, 0, true);
    is.read(protocolType, 1, false);
}

void SpeedMonitorSource::writeTo(analyticsplover::BriskOutputStream& os) const
{
    os.write(ipList, 0);
    os.write(domainList, 1);
    os.write(domain2List, 2);
}

// The typed URL list is optional, so data holding only the IP and bare-URL lists can still be
// read.
void SpeedMonitorSource::readFrom(analyticsplover::BriskInputStream& is)
{
    is.read(ipList, 0, true);
    is.read(domainList, 1, true);
    is.read(domain2List, 2, false);
}

} // namespace strategy

namespace speedmonitor {

void IpMonitor::writeTo(analyticsplover::BriskOutputStream& os) const
{
    os.write(apn, 0);
    os.write(srcIp, 1);
    os.write(destIp, 2);
    os.write(destPort, 3);
    os.write(connectTime, 4);
    os.write(testTime, 5);
    os.write(reqSendTime, 6);
    os.write(rspWaitTime, 7);
    os.write(rspReadTime, 8);
    os.write(protocolType, 9);
    os.write(resultCode, 10);
    os.write(errorInfo, 11);
}

// The first six fields, up to testTime, are required. The later ones are optional, and their
// initial values of -1 or 0 describe a result that lacks them.
void IpMonitor::readFrom(analyticsplover::BriskInputStream& is)
{
    is.read(apn, 0, true);
    is.read(srcIp, 1, true);
    is.read(destIp, 2, true);
    is.read(destPort, 3, true);
    is.read(connectTime, 4, true);
    is.read(testTime, 5, true);
    is.read(reqSendTime, 6, false);
    is.read(rspWaitTime, 7, false);
    is.read(rspReadTime, 8, false);
    is.read(protocolType, 9, false);
    is.read(resultCode, 10, false);
    is.read(errorInfo, 11, false);
}

void DomainMonitor::writeTo(analyticsplover::BriskOutputStream& os) const
{
    os.write(apn, 0);
    os.write(srcIp, 1);
    os.write(destDomain, 2);
    os.write(dnsTime, 3);
    os.write(tcpTime, 4);
    os.write(reqSendTime, 5);
    os.write(netWaitTime, 6);
    os.write(rspRecvTime, 7);
    os.write(targetIp, 8);
    os.write(dnsServerIp, 9);
    os.write(testTime, 10);
    os.write(protocolType, 11);
    // Two fields the server reserves: written empty, ignored on reading.
    os.write(int32_t(0), 12);
    os.write(std::vector<char>(), 13);
}

// Unlike in IpMonitor, all five durations are required here. testTime is required too although it
// follows two optional addresses, so being optional does not depend on the position of a tag.
void DomainMonitor::readFrom(analyticsplover::BriskInputStream& is)
{
    is.read(apn, 0, true);
    is.read(srcIp, 1, true);
    is.read(destDomain, 2, true);
    is.read(dnsTime, 3, true);
    is.read(tcpTime, 4, true);
    is.read(reqSendTime, 5, true);
    is.read(netWaitTime, 6, true);
    is.read(rspRecvTime, 7, true);
    is.read(targetIp, 8, false);
    is.read(dnsServerIp, 9, false);
    is.read(testTime, 10, true);
    is.read(protocolType, 11, false);
}

} // namespace speedmonitor
