/*
 * Answers questions about the current connection and resolves a URL's host to an IPv4 address.
 * Each connection test starts with networkAvaliable(), which turns the NetworkState type into a
 * flag word and stores it in g_flags. The narrower tests then look at single bits of that word.
 * getAPN() combines them into one label for the network.
 */
#include "AnaNetworkUtil.h"

#include "NetworkState.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <netdb.h>
#include <arpa/inet.h>
#include <sys/socket.h>

namespace {

// Overwritten by every network test; all writers describe the same network.
std::atomic<uint32_t> g_flags{0};

uint32_t ReadFlags()
{
    uint32_t flags = 0;
    switch (NetworkState::CurrentType()) {
    case NetworkState::kWifi: flags = AnaNetworkUtil::kReachable; break;
    case NetworkState::kMobile:
        flags = AnaNetworkUtil::kReachable | AnaNetworkUtil::kIsWWAN;
        // The transient bit marks second generation or lower; is2G() relies on it.
        if (NetworkState::MobileGeneration() <= 2)
            flags |= AnaNetworkUtil::kTransientConnection;
        break;
    default: break;
    }
    return flags;
}

} // namespace

bool AnaNetworkUtil::networkAvaliable()
{
    uint32_t flags = ReadFlags();
    g_flags = flags;
    return (flags & kReachable) && !(flags & kConnectionRequired);
}

bool AnaNetworkUtil::activeWWAN()
{
    // The order matters: networkAvaliable() refreshes g_flags before the right-hand side reads it.
    return networkAvaliable() && (g_flags & kIsWWAN);
}

bool AnaNetworkUtil::is2G()
{
    return networkAvaliable() && (g_flags & kIsWWAN) && (g_flags & kTransientConnection);
}

std::optional<std::string> AnaNetworkUtil::localWiFiIPAddress()
{
    std::string address = NetworkState::LocalAddress();
    if (address.empty())
        return std::nullopt;
    return address;
}

bool AnaNetworkUtil::activeWLAN()
{
    return networkAvaliable() && localWiFiIPAddress().has_value();
}

std::string AnaNetworkUtil::percentEscape(const std::string& text)
{
    static const char* kKept = "!$&'()*+,-./:;=?@_~";
    std::string out;
    char escaped[4];
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            (c && std::strchr(kKept, c))) {
            out += static_cast<char>(c);
        } else {
            // Works byte by byte: a space becomes %20 and a two-byte UTF-8 character two escapes.
            // The percent sign itself becomes %25.
            std::snprintf(escaped, sizeof(escaped), "%%%02X", c);
            out += escaped;
        }
    }
    return out;
}

std::string AnaNetworkUtil::getAPN()
{
    // Tested first, so a local address decides for "WiFi" before the mobile flags are looked at.
    if (activeWLAN())
        return "WiFi";
    if (!activeWWAN())
        return "unknown";
    std::string carrier = NetworkState::CarrierName();
    if (carrier.empty())
        carrier = "unkown";
    // A carrier "Foo Tel" on a fourth-generation network gives "Foo%20Tel;3G", since everything
    // above 2G is labelled 3G.
    return percentEscape(carrier) + ";" + (is2G() ? "2G" : "3G");
}

std::optional<std::string> AnaNetworkUtil::ipForHost(const std::string& url)
{
    size_t scheme = url.find("://");
    if (scheme == std::string::npos)
        return std::nullopt;
    size_t start = scheme + 3;
    size_t at = url.find('@', start);
    size_t end = url.find_first_of("/?#", start);
    if (at != std::string::npos && (end == std::string::npos || at < end))
        start = at + 1;
    std::string host = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    size_t colon = host.rfind(':');
    if (colon != std::string::npos)
        host.resize(colon);
    if (host.empty())
        return std::nullopt;

    struct addrinfo hints
    {
    };
    // Asking for IPv4 only is what makes the sockaddr_in cast and the INET_ADDRSTRLEN buffer fit.
    // The lookup blocks the calling thread.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    struct addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return std::nullopt;
    char text[INET_ADDRSTRLEN] = {};
    std::optional<std::string> result;
    auto* in = reinterpret_cast<struct sockaddr_in*>(found->ai_addr);
    if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof(text)))
        result = text;
    // Freed only after the first address has been copied out as text.
    freeaddrinfo(found);
    return result;
}

std::string AnaNetworkUtil::getDNSServerIP()
{
    return "0.0.0.0";
}
