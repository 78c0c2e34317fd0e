#pragma once

#include <cstddef>

namespace Lumora {

// The carrier's display name for the login report.
class PerformanceStatistics
{
public:
    // The name is 4 characters of 3 bytes each in UTF-8.
    static constexpr size_t CARRIER_NAME_BYTES = 12;

    // Copies the platform's carrier text into the buffer (the rest zero
    // filled; untouched without a carrier) and replaces a known mobile
    // network code by the carrier's name. The name is written only into a
    // buffer of at least CARRIER_NAME_BYTES + 1 bytes, so that it stays
    // terminated.
    static void GetTelecomOperName(char* buffer, int size);
};

} // namespace Lumora
