/*
 * Turns the result of one URL test into the bytes of its stored row and back. encodeData copies
 * the fields into a wire struct and serialises it; setEncodeData reads such a struct and copies it
 * back. NSSpeedMonitorPackage uses the same createQuilletModel for uploads, so a new field has to
 * be added to both copy directions and to the wire struct.
 */
#include "NSDomainMonitor.h"

#include "AnaUtf8.h"

NSDomainMonitor::NSDomainMonitor()
{
    type = kAnaPersistTypeDomainMonitor;
}

void NSDomainMonitor::createQuilletModel(speedmonitor::DomainMonitor* model) const
{
    model->apn = apn;
    model->srcIp = srcIp;
    model->destDomain = destDomain;
    model->dnsTime = dnsTime;
    model->tcpTime = tcpTime;
    model->reqSendTime = reqSendTime;
    model->netWaitTime = netWaitTime;
    model->rspRecvTime = rspRecvTime;
    model->targetIp = targetIp;
    model->dnsServerIp = dnsServerIp;
    model->testTime = testTime;
    model->protocolType = protocolType;
}

// Text that AnaUtf8 rejects becomes an empty string, so one bad field does not lose the whole
// record.
void NSDomainMonitor::initWithQuilletModel(const speedmonitor::DomainMonitor& model)
{
    apn = AnaUtf8::Text(model.apn).value_or(std::string());
    srcIp = AnaUtf8::Text(model.srcIp).value_or(std::string());
    destDomain = AnaUtf8::Text(model.destDomain).value_or(std::string());
    dnsTime = model.dnsTime;
    tcpTime = model.tcpTime;
    reqSendTime = model.reqSendTime;
    netWaitTime = model.netWaitTime;
    rspRecvTime = model.rspRecvTime;
    targetIp = AnaUtf8::Text(model.targetIp).value_or(std::string());
    dnsServerIp = AnaUtf8::Text(model.dnsServerIp).value_or(std::string());
    testTime = model.testTime;
    protocolType = model.protocolType;
    time = testTime;
}

std::optional<std::vector<char>> NSDomainMonitor::encodeData() const
{
    speedmonitor::DomainMonitor model;
    createQuilletModel(&model);
    analyticsplover::BriskOutputStream os;
    model.writeTo(os);
    return os.bytes();
}

// The wire struct is read completely before any member changes, so an exception from the reader
// leaves this record as it was.
bool NSDomainMonitor::setEncodeData(const std::vector<char>& data)
{
    analyticsplover::BriskInputStream is(data.data(), data.size());
    speedmonitor::DomainMonitor model;
    model.readFrom(is);
    initWithQuilletModel(model);
    return true;
}
