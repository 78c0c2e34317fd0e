#pragma once

#include "AnaNSObjTransToBriskBufferProtocol.h"
#include "AnaObject.h"
#include "AnaPkgElementsProtocol.h"
#include "NSExpUpload.h"

#include <memory>
#include <vector>

// The crashes of one request: a tag-0 list of ExceptionUpload structs, under
// key 3 of a mixed package. Not in the payload registry: batches of other
// rows must not grow an empty crash list.
class NSExceptionUploadPackage : public AnaObject,
                                 public AnaNSObjTransToBriskBufferProtocol,
                                 public AnaPkgElementsProtocol
{
public:
    void setDataToBuffer(analyticsplover::BriskOutputStream* os) override;
    // Keeps the NSExpUpload elements, in order; an empty list changes nothing.
    void addPkgElements(const AnaObjectList& records) override;
    AnaObjectList getPkgElements() const override;

    std::vector<std::shared_ptr<NSExpUpload>> list;
};
