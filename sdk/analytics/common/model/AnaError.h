#pragma once

#include <string>

// Error domains of the analytics SDK.
constexpr const char* kAnalyticsErrorDomain = "AnalyticsErrorDomain";
constexpr const char* kAnalyticsNetworkDomainError = "AnalyticsNetworkDomainError";
constexpr const char* kAnalyticsNetworkTimeOutError = "AnalyticsNetworkTimeOutError";

// Error codes raised while packing and unpacking requests.
constexpr int kAnaErrorAlgorithm = 5; // no compressor/cipher, or it produced nothing
constexpr int kAnaErrorCodec = 7;     // coding or decoding threw
constexpr int kAnaErrorArgument = 8;  // a name argument is missing

// An analytics error object: domain, code and its description text.
struct AnaError
{
    std::string domain;
    int code = 0;
    std::string description;
};
