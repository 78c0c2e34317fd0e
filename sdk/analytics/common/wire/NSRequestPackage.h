#pragma once

#include "AnaObject.h"
#include "RequestPackage.h"

#include <cstdint>
#include <memory>
#include <string>

// What a caller asks of the server: who is asking, the command and a payload
// object that writes itself. The envelope copies it into the body struct.
class NSRequestPackage : public AnaObject
{
public:
    static constexpr int8_t kPlatformId = 2;

    static std::shared_ptr<NSRequestPackage> initWithData(const std::string& productId, const std::string& prodVersion,
                                                          const std::string& sdkId, const std::string& sdkVer,
                                                          int32_t cmd, std::shared_ptr<AnaObject> sBuffer);

    // Fills the body struct; errors thrown while the payload writes itself
    // pass to the caller.
    void createQuilletModel(common::RequestPackage* body) const;

    int8_t platformId = 0;
    std::string productId;
    std::string productVersion;
    std::string sdkId;
    std::string sdkVersion;
    int32_t cmd = 0;
    // Coded into the body when it is an AnaNSObjTransToBriskBufferProtocol.
    std::shared_ptr<AnaObject> sBuffer;
    std::string hardwareOs;
    std::string qua;
    int8_t encryType = 0;
    int8_t zipType = 0;
    std::string appVerBuild;
    std::string reserved;
};
