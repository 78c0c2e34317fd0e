#pragma once

#include "AnaNSObjTransToBriskBufferProtocol.h"
#include "AnaObject.h"
#include "AnaPkgElementsProtocol.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// Several payloads in one request or response, under integer keys. Coded as
// one map field with tag 0 from 32-bit key to the payload's coded bytes, in
// ascending key order.
class NSMixPackage : public AnaObject, public AnaNSObjTransToBriskBufferProtocol
{
public:
    using QuilletModel = std::map<int32_t, std::vector<char>>;

    // Decodes each entry: 7 and 8 as strategy packages, other keys by their
    // registered response class (entries without one are dropped). Codec
    // errors propagate.
    static std::shared_ptr<NSMixPackage> initWithMXQuilletModel(const QuilletModel* model);

    void setDataToBuffer(analyticsplover::BriskOutputStream* os) override;
    void createQuilletModle(QuilletModel* model) const;

    // Hands the whole batch to a new object of every registered request
    // class that takes records, each under its key.
    void addUploadElements(const AnaObjectList& records);
    // The records that the payloads carry, in key order.
    AnaObjectList getUploadElements() const;

    std::map<int32_t, std::shared_ptr<AnaObject>> mixMap;
};
