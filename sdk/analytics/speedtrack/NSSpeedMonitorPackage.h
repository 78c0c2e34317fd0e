#pragma once

#include "AnaNSObjTransToBriskBufferProtocol.h"
#include "AnaPkgElementsProtocol.h"
#include "NSDomainMonitor.h"
#include "NSIPMonitor.h"

#include <memory>
#include <vector>

// The speed results of one upload (mix key 2): a tag-0 list of IpMonitor
// structs and a tag-1 list of DomainMonitor structs, both always written,
// straight into the given stream.
class NSSpeedMonitorPackage : public AnaObject, public AnaNSObjTransToBriskBufferProtocol, public AnaPkgElementsProtocol
{
public:
    void setDataToBuffer(analyticsplover::BriskOutputStream* os) override;
    // Keeps the results, in order; other records are ignored and an empty
    // list changes nothing.
    void addPkgElements(const AnaObjectList& records) override;
    AnaObjectList getPkgElements() const override;

    std::vector<std::shared_ptr<NSIPMonitor>> ipList;
    std::vector<std::shared_ptr<NSDomainMonitor>> domainList;
};
