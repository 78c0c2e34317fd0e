#include "UrlSpeedTracker.h"

#include "AnaErrorPopulator.h"
#include "AnaModel.h"
#include "DeploySettings.h"

#include <arpa/inet.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr const char* kServiceTagKey = "analytics.speedServiceTag";
constexpr const char* kDefaultServiceTag = "LUM";
constexpr const char* kConnectTimeoutKey = "analytics.speedConnectTimeoutMs";
constexpr const char* kIoTimeoutKey = "analytics.speedIoTimeoutMs";
constexpr const char* kLocalTargetsKey = "analytics.speedTestLocalTargets";
constexpr long long kDefaultConnectTimeoutMs = 30000;
constexpr long long kDefaultIoTimeoutMs = 40000;
constexpr size_t kServiceTagLength = 3;
constexpr size_t kSdkVersionLength = 5;
constexpr size_t kReadChunk = 512;

const char* kNoSocket = "can not create connection in testConnectionSpeed";
const char* kConnectFailed = "error connect to address in testConnectionSpeed";
const char* kSendFailed = "send tcp request fail in testConnectionSpeed";
const char* kWaitFailed = "read tcp wait response fail in testConnectionSpeed";
const char* kReadFailed = "read tcp read response fail in testConnectionSpeed";
const char* kMismatch = "rsp data not match in testConnectionSpeed";
const char* kUrlUnparsable = "can not parse url in testConnectionSpeed";
const char* kUrlPath = "url path error in testConnectionSpeed";
const char* kNoAddress = "can not decrpt ip address in testConnectionSpeed";
const char* kHttpSendFailed = "send http request fail in testConnectionSpeed";

using Clock = std::chrono::steady_clock;

// Whole milliseconds from a to b, truncated towards zero.
int64_t Millis(Clock::time_point a, Clock::time_point b)
{
    return static_cast<int64_t>(std::chrono::duration<double, std::milli>(b - a).count());
}

class Socket
{
public:
    Socket() : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
    ~Socket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

long long Setting(const char* key, long long fallback)
{
    DeploySettings::EnsureLoaded();
    long long value = DeploySettings::GetInt(key, fallback);
    return value > 0 ? value : fallback;
}

bool LocalTargetsAllowed()
{
    DeploySettings::EnsureLoaded();
    return DeploySettings::GetInt(kLocalTargetsKey, 0) != 0;
}

void Fail(AnaError* error, const char* message)
{
    AnaErrorPopulator::populateError(error, errno, message);
}

// Connects within the time-out; the socket is blocking again afterwards.
int ConnectWithin(int fd, const sockaddr_in& address, long long timeoutMs)
{
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0)
        return UrlSpeedTracker::kResultConnectFailed;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EINPROGRESS)
            return UrlSpeedTracker::kResultConnectFailed;
        pollfd watch{fd, POLLOUT, 0};
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        int ready;
        do {
            const int64_t left = Millis(Clock::now(), deadline);
            ready = ::poll(&watch, 1, left > 0 ? static_cast<int>(left) : 0);
        } while (ready < 0 && errno == EINTR);
        if (ready < 0)
            return UrlSpeedTracker::kResultConnectFailed;
        if (ready == 0) {
            errno = ETIMEDOUT;
            return UrlSpeedTracker::kResultConnectTimeout;
        }
        int pending = 0;
        socklen_t length = sizeof pending;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &pending, &length) != 0)
            return UrlSpeedTracker::kResultConnectFailed;
        if (pending != 0) {
            errno = pending;
            return UrlSpeedTracker::kResultConnectFailed;
        }
    }
    if (fcntl(fd, F_SETFL, flags) < 0)
        return UrlSpeedTracker::kResultConnectFailed;
    return UrlSpeedTracker::kResultOk;
}

void SetIoTimeouts(int fd, long long timeoutMs)
{
    timeval limit{};
    limit.tv_sec = static_cast<time_t>(timeoutMs / 1000);
    limit.tv_usec = static_cast<suseconds_t>((timeoutMs % 1000) * 1000);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
}

// The peer may send in several segments: reads until `count` bytes, the end of the
// stream, an error or the receive time-out.
size_t ReceiveUpTo(int fd, char* into, size_t count)
{
    size_t got = 0;
    while (got < count) {
        ssize_t n = ::recv(fd, into + got, count - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    return got;
}

ssize_t ReceiveSome(int fd, char* into, size_t count)
{
    ssize_t n;
    do {
        n = ::recv(fd, into, count, 0);
    } while (n < 0 && errno == EINTR);
    return n;
}

ssize_t SendOnce(int fd, const char* data, size_t count)
{
    ssize_t n;
    do {
        n = ::send(fd, data, count, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n;
}

std::string ServiceTag()
{
    DeploySettings::EnsureLoaded();
    std::string tag = DeploySettings::GetString(kServiceTagKey, kDefaultServiceTag);
    if (tag.size() != kServiceTagLength)
        return kDefaultServiceTag;
    for (unsigned char c : tag) {
        if (c < 0x21 || c > 0x7E)
            return kDefaultServiceTag;
    }
    return tag;
}

void PutBigEndian(char* at, uint32_t value)
{
    at[0] = static_cast<char>(value >> 24);
    at[1] = static_cast<char>(value >> 16);
    at[2] = static_cast<char>(value >> 8);
    at[3] = static_cast<char>(value);
}

bool SchemeChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

} // namespace

UrlSpeedTracker& UrlSpeedTracker::sharedInstance()
{
    static UrlSpeedTracker tracker;
    return tracker;
}

std::array<char, UrlSpeedTracker::kProbeSize> UrlSpeedTracker::makeProbe(uint32_t cmd)
{
    static_assert(kProbeSize == 4 + 4 + 4 + 1 + kServiceTagLength + 1 + kSdkVersionLength, "probe layout");
    static_assert(sizeof("1.5.1") - 1 == kSdkVersionLength, "version length");
    std::array<char, kProbeSize> probe{};
    PutBigEndian(&probe[0], kProbeSize);
    PutBigEndian(&probe[4], cmd != 0 ? cmd : kDefaultProbeCmd);
    PutBigEndian(&probe[8], 0);
    probe[12] = static_cast<char>(1 + kServiceTagLength);
    std::memcpy(&probe[13], ServiceTag().data(), kServiceTagLength);
    probe[16] = static_cast<char>(1 + kSdkVersionLength);
    std::memcpy(&probe[17], AnaModel::kSdkVersion, kSdkVersionLength);
    return probe;
}

bool UrlSpeedTracker::isPublicAddress(uint32_t a)
{
    struct Block
    {
        uint32_t base;
        int bits;
    };
    static const Block kNotPublic[] = {
        {0x00000000, 8},  // "this network"
        {0x0A000000, 8},  // private
        {0x64400000, 10}, // carrier-grade NAT
        {0x7F000000, 8},  // loopback
        {0xA9FE0000, 16}, // link-local
        {0xAC100000, 12}, // private
        {0xC0A80000, 16}, // private
        {0xE0000000, 3},  // multicast, reserved, broadcast
    };
    for (const Block& block : kNotPublic) {
        const uint32_t mask = ~uint32_t(0) << (32 - block.bits);
        if ((a & mask) == block.base)
            return false;
    }
    return true;
}

std::shared_ptr<NSIPMonitor> UrlSpeedTracker::testIPConnection(const NSIPSource* source, AnaError* error)
{
    if (!source || source->ip.empty())
        return nullptr;
    auto result = std::make_shared<NSIPMonitor>();
    result->destIp = source->ip;
    result->destPort = source->port;
    result->type = kAnaPersistTypeIPMonitor;
    result->priority = 0;
    result->protocolType = source->protocolType;

    sockaddr_in address{};
    address.sin_family = AF_INET;
    const bool parsed =
        inet_pton(AF_INET, source->ip.c_str(), &address.sin_addr) == 1 && source->port > 0 && source->port <= 65535;
    address.sin_port = htons(static_cast<uint16_t>(parsed ? source->port : 0));

    const Clock::time_point t0 = Clock::now();
    Socket socket;
    if (socket.fd() < 0) {
        result->resultCode = kResultNoSocket;
        Fail(error, kNoSocket);
        return result;
    }
    if (!parsed || (!LocalTargetsAllowed() && !isPublicAddress(ntohl(address.sin_addr.s_addr)))) {
        errno = parsed ? EACCES : EINVAL;
        result->resultCode = kResultConnectFailed;
        Fail(error, kConnectFailed);
        return result;
    }
    const int connected = ConnectWithin(socket.fd(), address, Setting(kConnectTimeoutKey, kDefaultConnectTimeoutMs));
    if (connected != kResultOk) {
        result->resultCode = connected;
        Fail(error, kConnectFailed);
        return result;
    }
    const Clock::time_point t1 = Clock::now();
    result->connectTime = Millis(t0, t1);
    if (source->protocolType != 1) {
        result->resultCode = kResultOk;
        return result;
    }

    const std::array<char, kProbeSize> probe = makeProbe(source->cmd);
    SetIoTimeouts(socket.fd(), Setting(kIoTimeoutKey, kDefaultIoTimeoutMs));
    if (SendOnce(socket.fd(), probe.data(), probe.size()) != static_cast<ssize_t>(probe.size())) {
        result->resultCode = kResultSendFailed;
        Fail(error, kSendFailed);
        return result;
    }
    const Clock::time_point t2 = Clock::now();
    result->reqSendTime = Millis(t1, t2);

    std::array<char, kProbeSize> reply{};
    const ssize_t first = ReceiveSome(socket.fd(), reply.data(), 1);
    const Clock::time_point t3 = Clock::now();
    result->rspWaitTime = Millis(t2, t3);
    if (first != 1) {
        result->resultCode = kResultReadFailed;
        Fail(error, kWaitFailed);
        return result;
    }
    const size_t rest = ReceiveUpTo(socket.fd(), reply.data() + 1, kProbeSize - 1);
    if (rest < kProbeSize - 1) {
        result->errorInfo.assign(reply.begin(), reply.begin() + 1 + rest);
        result->resultCode = kResultReadFailed;
        Fail(error, kReadFailed);
        return result;
    }
    result->rspReadTime = Millis(t3, Clock::now());
    if (reply != probe) {
        result->errorInfo.assign(reply.begin(), reply.end());
        result->resultCode = kResultMismatch;
        errno = 0;
        Fail(error, kMismatch);
        return result;
    }
    result->resultCode = kResultOk;
    return result;
}

UrlSpeedTracker::UrlProblem UrlSpeedTracker::parseUrl(const std::string& url, UrlParts* parts)
{
    *parts = UrlParts();
    // Bytes outside printable ASCII would reach the request line as they
    // are: no header of ours can be forged through a URL.
    for (unsigned char c : url) {
        if (c <= 0x20 || c >= 0x7F)
            return UrlProblem::Unparsable;
    }
    const size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos || schemeEnd == 0)
        return UrlProblem::Unparsable;
    for (size_t i = 0; i < schemeEnd; ++i) {
        if (!SchemeChar(url[i]))
            return UrlProblem::Unparsable;
    }
    const size_t authorityStart = schemeEnd + 3;
    size_t authorityEnd = url.find_first_of("/?#", authorityStart);
    if (authorityEnd == std::string::npos)
        authorityEnd = url.size();
    std::string authority = url.substr(authorityStart, authorityEnd - authorityStart);
    const size_t at = authority.rfind('@');
    if (at != std::string::npos)
        authority.erase(0, at + 1);
    const size_t colon = authority.rfind(':');
    if (colon != std::string::npos) {
        const std::string port = authority.substr(colon + 1);
        if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
            return UrlProblem::Unparsable;
        const long value = std::stol(port);
        if (value < 1 || value > 65535)
            return UrlProblem::Unparsable;
        parts->port = static_cast<uint16_t>(value);
        authority.erase(colon);
    }
    parts->host = authority;

    size_t pathEnd = url.find_first_of("?#", authorityEnd);
    if (pathEnd == std::string::npos)
        pathEnd = url.size();
    parts->path = url.substr(authorityEnd, pathEnd - authorityEnd);
    if (pathEnd < url.size() && url[pathEnd] == '?') {
        size_t queryEnd = url.find('#', pathEnd);
        if (queryEnd == std::string::npos)
            queryEnd = url.size();
        parts->query = url.substr(pathEnd + 1, queryEnd - pathEnd - 1);
        parts->hasQuery = !parts->query.empty();
    }
    if (parts->host.empty() || parts->path.empty())
        return UrlProblem::NoHostOrPath;
    return UrlProblem::None;
}

std::string UrlSpeedTracker::requestText(const UrlParts& parts)
{
    std::string text = "GET " + parts.path;
    if (parts.hasQuery)
        text += "?" + parts.query;
    text += " HTTP/1.1\r\nHost: " + parts.host + "\r\nConnection: close\r\n\r\n";
    return text;
}

std::shared_ptr<NSDomainMonitor> UrlSpeedTracker::testDomainConnection(const NSDomainSource* source, AnaError* error)
{
    if (!source || source->url.empty())
        return nullptr;
    auto result = std::make_shared<NSDomainMonitor>();
    result->type = kAnaPersistTypeDomainMonitor;
    result->priority = 0;
    result->destDomain = source->url;
    result->protocolType = source->protocolType;

    UrlParts parts;
    switch (parseUrl(source->url, &parts)) {
    case UrlProblem::Unparsable:
        errno = EINVAL;
        Fail(error, kUrlUnparsable);
        return result;
    case UrlProblem::NoHostOrPath:
        errno = EINVAL;
        Fail(error, kUrlPath);
        return result;
    case UrlProblem::None: break;
    }

    const Clock::time_point t0 = Clock::now();
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(parts.host.c_str(), nullptr, &hints, &found) != 0 || !found) {
        if (found)
            freeaddrinfo(found);
        Fail(error, kNoAddress);
        return result;
    }
    sockaddr_in address = *reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    freeaddrinfo(found);
    address.sin_port = htons(parts.port);
    const Clock::time_point t1 = Clock::now();
    result->dnsTime = Millis(t0, t1);
    char dotted[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address.sin_addr, dotted, sizeof dotted);
    result->targetIp = dotted;

    Socket socket;
    if (socket.fd() < 0) {
        Fail(error, kNoSocket);
        return result;
    }
    if (!LocalTargetsAllowed() && !isPublicAddress(ntohl(address.sin_addr.s_addr))) {
        errno = EACCES;
        Fail(error, kConnectFailed);
        return result;
    }
    if (ConnectWithin(socket.fd(), address, Setting(kConnectTimeoutKey, kDefaultConnectTimeoutMs)) != kResultOk) {
        Fail(error, kConnectFailed);
        return result;
    }
    const Clock::time_point t2 = Clock::now();
    result->tcpTime = Millis(t1, t2);

    SetIoTimeouts(socket.fd(), Setting(kIoTimeoutKey, kDefaultIoTimeoutMs));
    const std::string request = requestText(parts);
    if (SendOnce(socket.fd(), request.data(), request.size()) != static_cast<ssize_t>(request.size())) {
        Fail(error, kHttpSendFailed);
        return result;
    }
    const Clock::time_point t3 = Clock::now();
    result->reqSendTime = std::max<int64_t>(1, Millis(t2, t3));

    char buffer[kReadChunk] = {};
    if (ReceiveSome(socket.fd(), buffer, 1) != 1) {
        Fail(error, kWaitFailed);
        return result;
    }
    const Clock::time_point t4 = Clock::now();
    result->netWaitTime = Millis(t3, t4);
    while (ReceiveSome(socket.fd(), buffer, sizeof buffer) > 0) {}
    result->rspRecvTime = Millis(t4, Clock::now());
    return result;
}
