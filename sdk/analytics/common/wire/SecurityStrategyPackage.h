#pragma once

#include "BriskInputStream.h"
#include "BriskOutputStream.h"

#include <cstdint>
#include <string>

namespace strategy {

// The security strategy the server sends (top level of its payload).
struct SecurityStrategyPackage : analyticsplover::BriskStructBase
{
    std::string encryKey;       // key of request bodies
    std::string encryPublicKey; // key of response bodies
    int32_t encryAlgorithm = 0;
    int32_t zipAlgorithm = 0;

    void writeTo(analyticsplover::BriskOutputStream& os) const;
    void readFrom(analyticsplover::BriskInputStream& is);
};

} // namespace strategy
