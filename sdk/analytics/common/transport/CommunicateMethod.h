#pragma once

#include "AnaError.h"
#include "NSRequestPackage.h"
#include "NSResponsePackage.h"

#include <memory>
#include <string>

// Receives the outcome of one exchange, on the engine's thread.
class AnaCommunicationRequestDelegate
{
public:
    virtual ~AnaCommunicationRequestDelegate() = default;
    virtual void failWithError(const AnaError& error) = 0;
    virtual void succeedWithResponse(std::shared_ptr<NSResponsePackage> response) = 0;
};

// An engine that carries a request package to the server.
class CommunicateMethod
{
public:
    virtual ~CommunicateMethod() = default;
    // A null delegate keeps the one given before. Not owned.
    virtual void communicateWithSeverAsync(std::shared_ptr<NSRequestPackage> request,
                                           AnaCommunicationRequestDelegate* delegate) = 0;
};

// The traffic recorder's side of the transport.
class AnaCommunicationNetFlowDelegate
{
public:
    virtual ~AnaCommunicationNetFlowDelegate() = default;
    // elapse in whole seconds, reqTime in seconds since 1970.
    virtual void onNetFlowHappened(const std::string& url, const std::string& status, long elapse, bool isWiFi,
                                   long upFlowBytes, long downFlowBytes, double reqTime) = 0;
    virtual void onDayNetFlowOverload(long counts, long upFlow, long downFlow) = 0;
};

// The process-wide traffic recorder while one is enabled, else null.
std::shared_ptr<AnaCommunicationNetFlowDelegate> anaNetFlowMonitor();
void setAnaNetFlowMonitor(std::shared_ptr<AnaCommunicationNetFlowDelegate> monitor);
