/*
 * Answers questions about the connection from values forced by a caller or, for the type and the
 * address, from a scan of the machine's interfaces. The forced values share one lock, which is
 * released before a scan begins. Type and address are forced separately, so setting one does not
 * change the other.
 */
#include "NetworkState.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <mutex>
#include <net/if.h>
#include <netinet/in.h>
#include <optional>

namespace NetworkState {

namespace {

struct Forced
{
    std::mutex lock;
    std::optional<int> type;
    int generation = 3;
    std::string carrier;
    // Optional, so that a forced empty address (no address) differs from none forced.
    std::optional<std::string> address;
};

Forced& State()
{
    static Forced state;
    return state;
}

// First IPv4 address of an interface that is up and not loopback.
std::string ScanInterfaces()
{
    struct ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return {};
    std::string found;
    for (struct ifaddrs* it = list; it; it = it->ifa_next) {
        // An interface can be listed without an address, so the pointer is tested before its
        // family is read.
        if (!it->ifa_addr || !(it->ifa_flags & IFF_UP) || (it->ifa_flags & IFF_LOOPBACK))
            continue;
        // An interface with only IPv6 is passed over, so a machine with no IPv4 address reads as
        // kNone.
        if (it->ifa_addr->sa_family != AF_INET)
            continue;
        char text[INET_ADDRSTRLEN] = {};
        auto* in = reinterpret_cast<struct sockaddr_in*>(it->ifa_addr);
        if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof(text))) {
            found = text;
            break;
        }
    }
    // The text was copied into found, so the list can be freed on each way out of the loop.
    freeifaddrs(list);
    return found;
}

} // namespace

int CurrentType()
{
    {
        std::lock_guard<std::mutex> guard(State().lock);
        // A forced type wins without a look at the interfaces, even when none is up.
        if (State().type)
            return *State().type;
    }
    return ScanInterfaces().empty() ? kNone : kWifi;
}

void ForceType(int type)
{
    std::lock_guard<std::mutex> guard(State().lock);
    State().type = type;
}

void ClearForcedType()
{
    std::lock_guard<std::mutex> guard(State().lock);
    State().type.reset();
}

int MobileGeneration()
{
    std::lock_guard<std::mutex> guard(State().lock);
    return State().generation;
}

void SetMobileGeneration(int generation)
{
    std::lock_guard<std::mutex> guard(State().lock);
    State().generation = generation;
}

std::string CarrierName()
{
    std::lock_guard<std::mutex> guard(State().lock);
    return State().carrier;
}

void SetCarrierName(const std::string& name)
{
    std::lock_guard<std::mutex> guard(State().lock);
    State().carrier = name;
}

std::string LocalAddress()
{
    {
        std::lock_guard<std::mutex> guard(State().lock);
        if (State().address)
            return *State().address;
    }
    return ScanInterfaces();
}

void SetLocalAddress(const std::string& address)
{
    std::lock_guard<std::mutex> guard(State().lock);
    State().address = address;
}

void Reset()
{
    std::lock_guard<std::mutex> guard(State().lock);
    State().type.reset();
    State().generation = 3;
    State().carrier.clear();
    State().address.reset();
}

} // namespace NetworkState
