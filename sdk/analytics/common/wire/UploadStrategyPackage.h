#pragma once

#include "BriskInputStream.h"
#include "BriskOutputStream.h"

#include <cstdint>
#include <map>
#include <string>

namespace strategy {

// The upload strategy the server sends (top level of its payload).
struct UploadStrategyPackage : analyticsplover::BriskStructBase
{
    int32_t testCount = 0;
    int32_t maxPackageSize = 0;
    int32_t uploadStrategy = 0;
    std::string uploadServer;
    // Module switches: 1 event record, 2 speed track, 3 crash report.
    std::map<int32_t, bool> moduleStrategy;

    void writeTo(analyticsplover::BriskOutputStream& os) const;
    void readFrom(analyticsplover::BriskInputStream& is);
};

} // namespace strategy
