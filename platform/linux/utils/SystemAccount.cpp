#include "SystemAccount.h"

#include <netinet/in.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

constexpr const char* kTcpListing = "/proc/net/tcp";
// The listing of a busy machine stays far below this.
constexpr std::streamsize kMaxListing = 16 * 1024 * 1024;

// "0100007F:1F90": the address as the kernel prints its 32 bits (the bytes
// of sin_addr read as one native integer) and the port in host order.
bool ReadEndpoint(const std::string& text, uint32_t* address, uint16_t* port)
{
    if (text.size() != 13 || text[8] != ':')
        return false;
    const std::string addressDigits = text.substr(0, 8);
    const std::string portDigits = text.substr(9);
    char* end = nullptr;
    const unsigned long a = std::strtoul(addressDigits.c_str(), &end, 16);
    if (*end != '\0')
        return false;
    const unsigned long p = std::strtoul(portDigits.c_str(), &end, 16);
    if (*end != '\0')
        return false;
    *address = uint32_t(a);
    *port = uint16_t(p);
    return true;
}

} // namespace

std::string SystemAccount::NameOf(const passwd* entry)
{
    if (entry == nullptr)
        return std::string();
    std::string full = entry->pw_gecos != nullptr ? entry->pw_gecos : "";
    full = full.substr(0, full.find(','));
    const size_t first = full.find_first_not_of(" \t");
    if (first != std::string::npos)
        return full.substr(first, full.find_last_not_of(" \t") - first + 1);
    return entry->pw_name != nullptr ? entry->pw_name : "";
}

std::string SystemAccount::NameOfUser(uid_t uid)
{
    const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0)
        return std::string();
    return NameOf(found);
}

bool SystemAccount::TcpSocketOwner(const std::string& listing, const sockaddr_in& local, const sockaddr_in& remote,
                                   uid_t* uid)
{
    std::istringstream lines(listing);
    std::string line;
    std::getline(lines, line); // the heading
    while (std::getline(lines, line)) {
        // sl local_address rem_address st tx:rx tr:when retrnsmt uid ...
        std::istringstream fields(line);
        std::string slot, ownEnd, otherEnd, state, queues, timer, retransmits;
        unsigned long owner = 0;
        if (!(fields >> slot >> ownEnd >> otherEnd >> state >> queues >> timer >> retransmits >> owner))
            continue;
        uint32_t ownAddress = 0, otherAddress = 0;
        uint16_t ownPort = 0, otherPort = 0;
        if (!ReadEndpoint(ownEnd, &ownAddress, &ownPort) || !ReadEndpoint(otherEnd, &otherAddress, &otherPort))
            continue;
        if (ownAddress == local.sin_addr.s_addr && ownPort == ntohs(local.sin_port) &&
            otherAddress == remote.sin_addr.s_addr && otherPort == ntohs(remote.sin_port)) {
            *uid = uid_t(owner);
            return true;
        }
    }
    return false;
}

bool SystemAccount::TcpSocketOwner(const sockaddr_in& local, const sockaddr_in& remote, uid_t* uid)
{
    std::ifstream in(kTcpListing);
    if (!in)
        return false;
    std::string listing;
    std::vector<char> chunk(65536);
    while (in && std::streamsize(listing.size()) < kMaxListing) {
        in.read(chunk.data(), std::streamsize(chunk.size()));
        listing.append(chunk.data(), size_t(in.gcount()));
    }
    return TcpSocketOwner(listing, local, remote, uid);
}
