#pragma once

#include "RequestPackage.h"
#include "ResponsePackage.h"
#include "SecurityStrategyPackage.h"
#include "UniPacket.h"
#include "UploadStrategyPackage.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The analytics server's side of the envelope, for fakes of the analytics
// service: reads a request down to its plain payload and writes replies.
namespace AnaServerEnvelope {

struct Request
{
    analyticsquillet::UniPacket packet; // envelope fields and attributes
    common::RequestPackage body;        // as sent, sBuffer still packed
    std::vector<char> payload;          // sBuffer deciphered and gunzipped
};

// Parses request bytes; the body under "detail" is deciphered with the key
// (empty: the default request key) when its encryType is 1 and gunzipped
// when its zipType is 2. False with a reason in *error otherwise.
bool ReadRequest(const std::vector<char>& bytes, const std::string& requestKey, Request& out,
                 std::string* error = nullptr);

// Reply bytes holding the body under "detail", as given.
std::vector<char> WriteResponse(const common::ResponsePackage& body);

// A reply with the payload plain (ids -1) or gzip-compressed and
// DES-enciphered under the key (empty: the default response key).
std::vector<char> WriteResponse(int8_t result, int32_t cmd, const std::vector<char>& payload, bool packed,
                                const std::string& responseKey = "", const std::string& gatewayIp = "127.0.0.1",
                                int64_t serverTime = 0);

// Payload bytes of the strategy packages and of a mixed package.
std::vector<char> SecurityPayload(const strategy::SecurityStrategyPackage& security);
std::vector<char> UploadPayload(const strategy::UploadStrategyPackage& upload);
std::vector<char> MixPayload(const std::map<int32_t, std::vector<char>>& entries);

} // namespace AnaServerEnvelope
