#pragma once

#include <cstdint>
#include <optional>
#include <string>

// One monitored call, filled by the caller of reportAppMonitorStat.
struct OrvikAppMonitorStat
{
    uint64_t consumedMilliseconds = 0;
    int32_t returnCode = 0;
    uint32_t requestPackageSize = 0;
    uint32_t responsePackageSize = 0;
    int32_t resultType = 0;
    std::optional<std::string> interface; // the event is reported only when set
    uint32_t sampling = 0;                // 0 becomes 1 when the event is encoded
};
