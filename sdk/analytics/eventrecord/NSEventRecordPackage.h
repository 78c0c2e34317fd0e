#pragma once

#include "AnaNSObjTransToBriskBufferProtocol.h"
#include "AnaPkgElementsProtocol.h"
#include "NSEventRecord.h"

#include <memory>
#include <vector>

// The events of one request: a tag-0 list of EventRecord structs. Request
// type 1 of mixed packages.
class NSEventRecordPackage : public AnaObject, public AnaNSObjTransToBriskBufferProtocol, public AnaPkgElementsProtocol
{
public:
    void setDataToBuffer(analyticsplover::BriskOutputStream* os) override;
    // Keeps the NSEventRecord elements, in order; an empty list changes
    // nothing.
    void addPkgElements(const AnaObjectList& records) override;
    AnaObjectList getPkgElements() const override;
    void createQuilletModel(std::vector<eventrecord::EventRecord>* models) const;

    std::vector<std::shared_ptr<NSEventRecord>> list;
};
