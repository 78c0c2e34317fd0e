#pragma once

#include "BriskInputStream.h"
#include "BriskOutputStream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace common {

// The body of every analytics request.
struct RequestPackage : analyticsplover::BriskStructBase
{
    int8_t platformId = 0;
    std::string productId;
    std::string productVersion;
    std::string sdkId;
    std::string sdkVersion;
    int32_t cmd = 0;
    std::vector<char> sBuffer; // the payload, compressed and enciphered when not empty
    std::string hardwareOs;
    std::string qua;
    int8_t encryType = 0;
    int8_t zipType = 0;
    std::string appVerBuild;
    std::string reserved;

    static const char* className() { return "common.RequestPackage"; }
    void writeTo(analyticsplover::BriskOutputStream& os) const;
    // The server's side; every field is optional there.
    void readFrom(analyticsplover::BriskInputStream& is);
};

} // namespace common
