#pragma once

#include "BriskInputStream.h"
#include "BriskOutputStream.h"

#include <cstdint>
#include <string>

namespace eventrecord {

// One user event as stored and sent.
struct EventRecord : analyticsplover::BriskStructBase
{
    std::string apn;
    std::string srcIp;
    std::string eventName;
    bool isSuccess = true;
    int64_t packageSize = 0;
    int64_t elapse = 0;
    std::string eventValue;
    int64_t eventTime = 0; // milliseconds since 1970, server-corrected
    int32_t eventType = 0; // 0 plain, 1 counted

    void writeTo(analyticsplover::BriskOutputStream& os) const;
    void readFrom(analyticsplover::BriskInputStream& is);
};

} // namespace eventrecord
