/*
 * Turns the carrier code in a caller's buffer into a display name, leaving text it does not know
 * as it is.
 */
#include "PerformanceStatistics.h"

#include <cstring>

#include "NPSystemInfo.h"

namespace Lumora {

namespace {

struct CarrierName
{
    const char* code;
    const char* name;
};

const CarrierName kCarriers[] = {
    {"46000", "中国移动"}, {"46002", "中国移动"}, {"46007", "中国移动"},
    {"46001", "中国联通"}, {"46010", "中国联通"}, {"46003", "中国电信"},
};

} // namespace

void PerformanceStatistics::GetTelecomOperName(char* buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return;
    const size_t capacity = static_cast<size_t>(size);
    NPSystemInfo::GetTelecomOper(buffer, capacity);
    if (capacity < CARRIER_NAME_BYTES + 1)
        return;
    for (const CarrierName& carrier : kCarriers) {
        // The whole text must match, so "460001" is not taken for "46000". The copy writes no
        // terminator and relies on the zeros after the five-digit code.
        if (std::strncmp(buffer, carrier.code, capacity) == 0) {
            std::memcpy(buffer, carrier.name, CARRIER_NAME_BYTES);
            return;
        }
    }
}

} // namespace Lumora
