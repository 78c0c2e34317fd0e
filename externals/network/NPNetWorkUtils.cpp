/*
 * Reads the system clock and turns the reachability state into the NETWORK_ codes.
 */
#include "NPNetWorkUtils.h"

#include "NetworkState.h"

#include <sys/time.h>

namespace NPNetWorkUtils {

double GetCurTime(void*)
{
    struct timeval now
    {
    };
    // This clock follows changes to the system time, so the difference between two calls can jump
    // or be negative.
    gettimeofday(&now, nullptr);
    return double(now.tv_sec) + double(now.tv_usec) / 1000000.0;
}

int GetCurrentNetworkType()
{
    switch (NetworkState::CurrentType()) {
    case NetworkState::kWifi: return NETWORK_WIFI;
    case NetworkState::kMobile: return NETWORK_MOBILE;
    default: return NETWORK_NONE;
    }
}

bool IsNetworkAvailable()
{
    return GetCurrentNetworkType() != NETWORK_NONE;
}

} // namespace NPNetWorkUtils
