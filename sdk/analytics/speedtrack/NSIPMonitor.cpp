/*
 * Turns the result of one IP test into the bytes of its stored row and back, through an
 * intermediate wire struct. Both encodeData and the upload package fill that struct with
 * createQuilletModel, so stored and uploaded results carry the same fields.
 */
#include "NSIPMonitor.h"

#include "AnaUtf8.h"

NSIPMonitor::NSIPMonitor()
{
    type = kAnaPersistTypeIPMonitor;
}

void NSIPMonitor::createQuilletModel(speedmonitor::IpMonitor* model) const
{
    model->apn = apn;
    model->srcIp = srcIp;
    model->destIp = destIp;
    model->destPort = destPort;
    model->connectTime = connectTime;
    model->testTime = testTime;
    model->reqSendTime = reqSendTime;
    model->rspWaitTime = rspWaitTime;
    model->rspReadTime = rspReadTime;
    model->protocolType = protocolType;
    model->resultCode = resultCode;
    model->errorInfo = errorInfo;
}

// The three texts fall back to empty when they are not valid UTF-8. errorInfo is copied as raw
// bytes, since a reply need not be text.
void NSIPMonitor::initWithQuilletModel(const speedmonitor::IpMonitor& model)
{
    apn = AnaUtf8::Text(model.apn).value_or(std::string());
    srcIp = AnaUtf8::Text(model.srcIp).value_or(std::string());
    destIp = AnaUtf8::Text(model.destIp).value_or(std::string());
    destPort = model.destPort;
    connectTime = model.connectTime;
    testTime = model.testTime;
    reqSendTime = model.reqSendTime;
    rspWaitTime = model.rspWaitTime;
    rspReadTime = model.rspReadTime;
    protocolType = model.protocolType;
    resultCode = model.resultCode;
    errorInfo = model.errorInfo;
    time = testTime;
}

std::optional<std::vector<char>> NSIPMonitor::encodeData() const
{
    speedmonitor::IpMonitor model;
    createQuilletModel(&model);
    analyticsplover::BriskOutputStream os;
    model.writeTo(os);
    return os.bytes();
}

// Members change only after the whole struct has been read; there is no path that returns false.
bool NSIPMonitor::setEncodeData(const std::vector<char>& data)
{
    analyticsplover::BriskInputStream is(data.data(), data.size());
    speedmonitor::IpMonitor model;
    model.readFrom(is);
    initWithQuilletModel(model);
    return true;
}
