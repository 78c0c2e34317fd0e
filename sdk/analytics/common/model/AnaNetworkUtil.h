#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Network facts, read from the platform's network-state stand-in the way
// the phone reads its reachability flags.
class AnaNetworkUtil
{
public:
    // Bits of the process-wide reachability flag word.
    enum Flags : uint32_t
    {
        kReachable = 1u << 1,
        kConnectionRequired = 1u << 2,
        kTransientConnection = 1u << 0,
        kIsWWAN = 1u << 18,
    };

    // Refreshes the flag word; true when reachable without a connection
    // having to be set up first.
    static bool networkAvaliable();
    static bool activeWWAN();
    static bool is2G();
    static std::optional<std::string> localWiFiIPAddress();
    static bool activeWLAN();
    // "WiFi", "unknown", or the escaped carrier name with ";2G" or ";3G".
    static std::string getAPN();
    // First IPv4 address of the URL's host by a blocking lookup.
    static std::optional<std::string> ipForHost(const std::string& url);
    static std::string getDNSServerIP();

    // Percent-escapes UTF-8 text the way a URL string is escaped: letters,
    // digits and URL punctuation stay, everything else becomes %XX.
    static std::string percentEscape(const std::string& text);
};
