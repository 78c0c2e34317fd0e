#pragma once

#include "AnaObject.h"
#include "ResponsePackage.h"

#include <cstdint>
#include <memory>
#include <string>

// A server reply with its payload decoded by command: 7 security strategy,
// 8 upload strategy, 10 mixed package, others by the registered response
// class (none: no payload).
class NSResponsePackage : public AnaObject
{
public:
    // Codec errors propagate.
    static std::shared_ptr<NSResponsePackage> initWithQuilletModel(const common::ResponsePackage* body);

    static void setSecurityStrategy(const common::ResponsePackage* body, NSResponsePackage* response);
    static void setUploadStrategy(const common::ResponsePackage* body, NSResponsePackage* response);
    static void setAllStrategy(const common::ResponsePackage* body, NSResponsePackage* response);

    int8_t result = 0;
    int32_t cmd = 0;
    std::shared_ptr<AnaObject> sBuffer;
    std::string gateWayIp;
    int8_t encryType = 0;
    int8_t zipType = 0;
    int64_t serverTime = 0; // milliseconds since 1970
};
