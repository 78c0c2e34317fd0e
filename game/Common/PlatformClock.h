#pragma once

#include <cstdint>

namespace Lumora {

// The platform's wall clock in milliseconds since 1970 (seconds x 1000 +
// microseconds / 1000); 0 when the clock cannot be read. Several callers use
// only its low 32 bits.
uint64_t PlatformClockMillis();

} // namespace Lumora
