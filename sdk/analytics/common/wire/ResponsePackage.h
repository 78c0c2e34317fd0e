#pragma once

#include "BriskInputStream.h"
#include "BriskOutputStream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace common {

// The body of every analytics response.
struct ResponsePackage : analyticsplover::BriskStructBase
{
    int8_t result = 0;         // 0 success
    int32_t cmd = 0;           // 7 security, 8 upload, 10 mix, others by registry
    std::vector<char> sBuffer; // enciphered and compressed as the two ids say
    std::string gateWayIp;
    int8_t encryType = 0;   // -1: not enciphered
    int8_t zipType = 0;     // -1: not compressed
    int64_t serverTime = 0; // milliseconds since 1970

    static const char* className() { return "common.ResponsePackage"; }
    // The server's side.
    void writeTo(analyticsplover::BriskOutputStream& os) const;
    void readFrom(analyticsplover::BriskInputStream& is);
};

} // namespace common
