/*
 * Decides whether reports are on and whether a URL may receive one. AllowsUrl cuts out the scheme
 * and the authority, and HostOf reduces the authority to a lower-case host or to nothing when it
 * is malformed, which refuses the URL. The two questions are independent: AllowsUrl does not look
 * at the switch, so a caller has to ask On as well.
 */
#include "ReportSwitch.h"

#include "DeploySettings.h"

#include <algorithm>
#include <cctype>

namespace ReportSwitch {

namespace {

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The host of an authority "host[:port]" ("[v6]:port" for IPv6), lower case;
// empty when the authority is malformed.
std::string HostOf(const std::string& authority)
{
    if (authority.empty() || authority.find('@') != std::string::npos)
        return std::string();
    std::string host = authority;
    std::string port;
    if (host.front() == '[') {
        const size_t close = host.find(']');
        if (close == std::string::npos)
            return std::string();
        // "[::1]:8080" splits into the host "[::1]" and the port ":8080".
        port = host.substr(close + 1);
        host = host.substr(0, close + 1);
        if (!port.empty() && port.front() != ':')
            return std::string();
    } else if (const size_t colon = host.find(':'); colon != std::string::npos) {
        port = host.substr(colon);
        host = host.substr(0, colon);
    }
    if (!port.empty()) {
        // The colon goes first, so "host:" with no digits after it is refused.
        port.erase(0, 1);
        if (port.empty() || !std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); }))
            return std::string();
    }
    return Lower(host);
}

} // namespace

bool On()
{
    DeploySettings::EnsureLoaded();
    // The value must be a JSON integer: true or "1" reads as the fallback 0, which is off.
    return DeploySettings::GetInt(kSetting, 0) != 0;
}

bool AllowsUrl(const std::string& url)
{
    const size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos)
        return false;
    const std::string scheme = Lower(url.substr(0, schemeEnd));
    const size_t authorityStart = schemeEnd + 3;
    const size_t authorityEnd = url.find_first_of("/?#", authorityStart);
    const std::string host = HostOf(url.substr(authorityStart, authorityEnd == std::string::npos
                                                                   ? std::string::npos
                                                                   : authorityEnd - authorityStart));
    if (host.empty())
        return false;
    if (scheme == "https")
        return true;
    // The whole host must match, so "127.0.0.1.example" and "localhost" are refused over http.
    return scheme == "http" && (host == "127.0.0.1" || host == "[::1]");
}

} // namespace ReportSwitch
