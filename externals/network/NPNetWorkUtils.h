#pragma once

// What the reachability monitor reports for the general internet route.
enum NetworkConnectType
{
    NETWORK_NONE = -1,
    NETWORK_WIFI = 0,
    NETWORK_MOBILE = 1,
};

namespace NPNetWorkUtils {

// Wall-clock time in seconds with microsecond resolution; the argument is
// not looked at.
double GetCurTime(void* unused = nullptr);
// -1 no network, 0 Wi-Fi (wired counts as Wi-Fi), 1 mobile data.
int GetCurrentNetworkType();
bool IsNetworkAvailable();

} // namespace NPNetWorkUtils
