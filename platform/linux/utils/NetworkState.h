#pragma once

#include <string>

// Stands in for the phone's reachability monitor, Wi-Fi information and
// carrier information. Without a forced value it looks at the machine's
// interfaces: no non-loopback interface up means no network (-1), otherwise
// the connection counts as Wi-Fi (0); wired counts as Wi-Fi. Tests force
// any of -1 (none), 0 (Wi-Fi) or 1 (mobile data).
namespace NetworkState {

enum Type
{
    kNone = -1,
    kWifi = 0,
    kMobile = 1
};

int CurrentType();
void ForceType(int type);
void ClearForcedType();

// Mobile data generation reported with kMobile: 2 for 2G, 3 for 3G and later.
int MobileGeneration();
void SetMobileGeneration(int generation);

// Carrier name; empty (no carrier) unless a test sets one.
std::string CarrierName();
void SetCarrierName(const std::string& name);

// IPv4 address of the first non-loopback interface that is up ("en0" on the
// phone); empty when there is none, unless a test set one.
std::string LocalAddress();
void SetLocalAddress(const std::string& address);

// Puts every forced value back to what the machine says.
void Reset();

} // namespace NetworkState
