#pragma once

#include "BriskInputStream.h"
#include "BriskOutputStream.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace analyticsplover {

// The RPC envelope struct, written at the top level of the packet bytes.
struct RequestPacket : BriskStructBase
{
    int16_t version = 2;
    int8_t packetType = 0;
    int32_t messageType = 0;
    int32_t requestId = 0;
    std::string servantName;
    std::string funcName;
    std::vector<char> buffer; // the coded attribute map
    int32_t timeout = 0;
    std::map<std::string, std::string> context;
    std::map<std::string, std::string> status;

    void writeTo(BriskOutputStream& os) const;
    void readFrom(BriskInputStream& is);
};

} // namespace analyticsplover
