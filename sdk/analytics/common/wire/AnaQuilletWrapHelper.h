#pragma once

#include "AnaError.h"
#include "NSRequestPackage.h"
#include "NSResponsePackage.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Packs request models into envelopes and unpacks replies. Request bodies
// are gzip-compressed, then DES-enciphered; the body struct goes into an
// RPC packet under an attribute name, and the packet is coded and
// length-prefixed. Keeps no state but the process-wide request counter;
// nothing it calls lets an exception out.
class AnaQuilletWrapHelper
{
public:
    // Largest reply payload accepted after decompression. Replies are small
    // strategy packages.
    static constexpr size_t kMaxResponsePayload = 1u << 20;

    // The request bytes, or nothing with *error set. zipAlg and encAlg -1
    // pick gzip and DES under the default request key.
    std::optional<std::vector<char>> createReqData(const NSRequestPackage* request, const std::string& reqKey,
                                                   const std::string& reqServant, const std::string& reqFunc,
                                                   int zipAlg, int encAlg, const std::string& encKey, AnaError* error);

    // The response model, or nothing with *error set. An empty encPubKey
    // picks the default response key.
    std::shared_ptr<NSResponsePackage> createRspData(const std::vector<char>& data, const std::string& rspKey,
                                                     const std::string& encPubKey, AnaError* error);

    // Puts the process-wide request counter back to 0 (tests).
    static void resetRequestCounter();
};
