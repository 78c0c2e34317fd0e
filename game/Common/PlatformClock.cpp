#include "PlatformClock.h"

#include <sys/time.h>

namespace Lumora {

uint64_t PlatformClockMillis()
{
    // The one place that reads the clock, so that the platform layer's
    // timer can take over here.
    timeval now{};
    if (gettimeofday(&now, nullptr) != 0)
        return 0;
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_usec) / 1000u;
}

} // namespace Lumora
