/*
 * Reads the system's wall and monotonic clocks as whole milliseconds.
 */
#include "v3oTimer.h"

#include <sys/time.h>
#include <time.h>

extern "C" {

uint64_t v3oTimerGetUST()
{
    struct timeval now;
    if (gettimeofday(&now, nullptr) != 0)
        return 0;
    // The seconds are widened before multiplying; 5 s and 1999 us give 5001.
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_usec) / 1000u;
}

uint64_t v3oTimerGetMonotonic()
{
    struct timespec now;
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return 0;
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

} // extern "C"
