/*
 * Builds a request from the caller's identity, command and payload object, then copies it into the
 * body struct that goes on the wire. The payload stays an object until createQuilletModel, which
 * has it write itself into bytes.
 */
#include "NSRequestPackage.h"

#include "AnaNSObjTransToBriskBufferProtocol.h"
#include "BriskOutputStream.h"

// The remaining fields, such as encryType, zipType, qua and hardwareOs, keep their defaults; a
// caller that needs other values must set them before createQuilletModel copies them.
std::shared_ptr<NSRequestPackage> NSRequestPackage::initWithData(const std::string& productId,
                                                                 const std::string& prodVersion,
                                                                 const std::string& sdkId, const std::string& sdkVer,
                                                                 int32_t cmd, std::shared_ptr<AnaObject> sBuffer)
{
    auto package = std::make_shared<NSRequestPackage>();
    package->platformId = kPlatformId;
    package->productId = productId;
    package->productVersion = prodVersion;
    package->sdkId = sdkId;
    package->sdkVersion = sdkVer;
    package->cmd = cmd;
    package->sBuffer = std::move(sBuffer);
    return package;
}

void NSRequestPackage::createQuilletModel(common::RequestPackage* body) const
{
    if (!body)
        return;
    body->platformId = platformId;
    body->cmd = cmd;
    body->encryType = encryType;
    body->zipType = zipType;
    body->productId = productId;
    body->productVersion = productVersion;
    body->sdkId = sdkId;
    body->sdkVersion = sdkVersion;
    body->appVerBuild = appVerBuild;
    // Clearing first keeps a reused body from carrying an old payload when sBuffer is null or
    // cannot write itself.
    body->sBuffer.clear();
    if (auto* payload = dynamic_cast<AnaNSObjTransToBriskBufferProtocol*>(sBuffer.get())) {
        analyticsplover::BriskOutputStream os;
        payload->setDataToBuffer(&os);
        body->sBuffer = os.bytes();
    }
    body->hardwareOs = hardwareOs;
    body->qua = qua;
    body->reserved = reserved;
}
