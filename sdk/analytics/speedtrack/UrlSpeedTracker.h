#pragma once

#include "AnaError.h"
#include "NSDomainMonitor.h"
#include "NSIPMonitor.h"
#include "NSSpeedMonitorSource.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

// The tester of the speed module. Each test blocks the calling thread and
// returns its result with the durations measured so far; a failure is
// recorded in the result and in the error (code = errno at the time), never
// raised.
//
// Bounds (deployment settings): "analytics.speedConnectTimeoutMs" (30000)
// for a connection, "analytics.speedIoTimeoutMs" (40000) per send or
// receive. Loopback, link-local, private and other non-public addresses are
// refused unless "analytics.speedTestLocalTargets" is set (tests only).
class UrlSpeedTracker
{
public:
    static constexpr size_t kProbeSize = 22;
    static constexpr uint32_t kDefaultProbeCmd = 20121115;

    static constexpr int kResultOk = 0;
    static constexpr int kResultNoSocket = -10001;
    static constexpr int kResultConnectFailed = -10002;
    static constexpr int kResultSendFailed = -10003;
    static constexpr int kResultConnectTimeout = -10004;
    static constexpr int kResultReadFailed = -10005;
    static constexpr int kResultMismatch = -10006;

    static UrlSpeedTracker& sharedInstance();

    // Null when the target has no address.
    std::shared_ptr<NSIPMonitor> testIPConnection(const NSIPSource* source, AnaError* error);
    // Null when the target has no URL.
    std::shared_ptr<NSDomainMonitor> testDomainConnection(const NSDomainSource* source, AnaError* error);

    // The 22 bytes an echo target must send back: length, command, zero,
    // the service tag and the SDK version.
    static std::array<char, kProbeSize> makeProbe(uint32_t cmd);
    // The request an URL test sends, or nothing when the URL cannot be
    // fetched (no host, no path, control characters, text outside
    // ISO 8859-1).
    struct UrlParts
    {
        std::string host;
        uint16_t port = 80;
        std::string path;
        std::string query;
        bool hasQuery = false;
    };
    enum class UrlProblem
    {
        None,
        Unparsable,
        NoHostOrPath
    };
    static UrlProblem parseUrl(const std::string& url, UrlParts* parts);
    static std::string requestText(const UrlParts& parts);
    // False for addresses a speed test must not reach outside tests.
    static bool isPublicAddress(uint32_t hostOrderIPv4);
};
