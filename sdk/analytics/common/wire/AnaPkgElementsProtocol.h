#pragma once

#include "AnaObject.h"

#include <memory>
#include <vector>

using AnaObjectList = std::vector<std::shared_ptr<AnaObject>>;

// A request payload that carries stored records in a batch upload: it picks
// its own records from the whole batch and reports which ones it carries.
class AnaPkgElementsProtocol
{
public:
    virtual ~AnaPkgElementsProtocol() = default;
    virtual void addPkgElements(const AnaObjectList& records) = 0;
    virtual AnaObjectList getPkgElements() const = 0;
};
