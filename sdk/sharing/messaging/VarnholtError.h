#pragma once

#include <string>

#include <nlohmann/json.hpp>

// The open API's error object: a domain, a code and the user information the
// failing layer attached (a reply dictionary, a message). Errors of the
// transport use the platform's URL-loading domain and its negative codes.
constexpr const char* kVarnholtErrDomain = "varnholtErrDomain";
constexpr const char* kVarnholtURLErrorDomain = "NSURLErrorDomain";
constexpr const char* kVarnholtWebKitErrorDomain = "WebKitErrorDomain";

// The generic code of errors carried in a reply.
constexpr long kVarnholtGenericErrorCode = 10000;

// Codes of the URL-loading domain that the SDK produces or tells apart.
constexpr long kVarnholtURLErrorUnknown = -1;
constexpr long kVarnholtURLErrorCancelled = -999;
constexpr long kVarnholtURLErrorBadURL = -1000;
constexpr long kVarnholtURLErrorTimedOut = -1001;
constexpr long kVarnholtURLErrorUnsupportedURL = -1002;
constexpr long kVarnholtURLErrorCannotFindHost = -1003;
constexpr long kVarnholtURLErrorCannotConnectToHost = -1004;
constexpr long kVarnholtURLErrorNetworkConnectionLost = -1005;
constexpr long kVarnholtURLErrorHTTPTooManyRedirects = -1007;
constexpr long kVarnholtURLErrorNotConnectedToInternet = -1009;
constexpr long kVarnholtURLErrorDataLengthExceedsMaximum = -1103;
constexpr long kVarnholtURLErrorSecureConnectionFailed = -1200;
constexpr long kVarnholtURLErrorServerCertificateUntrusted = -1202;
// The web view's "frame load interrupted".
constexpr long kVarnholtWebKitErrorFrameLoadInterrupted = 102;

struct VarnholtError
{
    std::string domain;
    long code = 0;
    nlohmann::json userInfo = nlohmann::json::object();
    std::string description;

    VarnholtError() = default;
    VarnholtError(std::string errorDomain, long errorCode, nlohmann::json info = nlohmann::json::object(),
                  std::string text = "")
        : domain(std::move(errorDomain)), code(errorCode), userInfo(std::move(info)), description(std::move(text))
    {}

    // The text a reply shows for this error: the description when one was
    // given, else a sentence naming domain and code.
    std::string localizedDescription() const;
};
