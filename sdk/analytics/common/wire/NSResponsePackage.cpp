/*
 * Turns a decoded response body into an object whose payload matches the command.
 * initWithQuilletModel copies the plain fields, then switches on cmd: three commands go to the
 * static setters, others to the class registered for that command. The setters store the decoded
 * payload in the response they are given.
 */
#include "NSResponsePackage.h"

#include "AnaLocalObjInitWithQuilletProtocol.h"
#include "AnaPackageKeys.h"
#include "AnaProtocolDataRegister.h"
#include "AnaUtf8.h"
#include "BriskInputStream.h"
#include "NSMixPackage.h"
#include "NSSecurityStrategyPackage.h"
#include "NSUploadStrategyPackage.h"

std::shared_ptr<NSResponsePackage> NSResponsePackage::initWithQuilletModel(const common::ResponsePackage* body)
{
    // A null body gives a response with default fields and no payload, not a null pointer.
    auto response = std::make_shared<NSResponsePackage>();
    if (!body)
        return response;
    response->cmd = body->cmd;
    response->result = body->result;
    response->encryType = body->encryType;
    response->zipType = body->zipType;
    response->serverTime = body->serverTime;
    // A gateway address that is not valid UTF-8 becomes an empty string, so the two cases look the
    // same to a reader of the field.
    response->gateWayIp = AnaUtf8::Text(body->gateWayIp).value_or("");
    // The payload bytes are decoded as they stand, so they must be deciphered and decompressed
    // before this call; encryType and zipType are only copied. The result code is not looked at,
    // so a reply that reports an error has its payload decoded too.
    switch (body->cmd) {
    case kAnaCmdMix: setAllStrategy(body, response.get()); break;
    case kAnaCmdUploadStrategy: setUploadStrategy(body, response.get()); break;
    case kAnaCmdSecurityStrategy: setSecurityStrategy(body, response.get()); break;
    default:
        if (AnaObjectFactory factory = AnaProtocolDataRegister::sharedInstance().getResponseObjectType(body->cmd)) {
            std::shared_ptr<AnaObject> payload = factory();
            // When the object lacks the reading interface, sBuffer stays null, as it does for an
            // unregistered command.
            if (auto* reader = dynamic_cast<AnaLocalObjInitWithQuilletProtocol*>(payload.get())) {
                analyticsplover::BriskInputStream is(body->sBuffer.data(), body->sBuffer.size());
                reader->initLocalObjWithQuilletBuffer(&is);
                response->sBuffer = payload;
            }
        }
        break;
    }
    return response;
}

void NSResponsePackage::setSecurityStrategy(const common::ResponsePackage* body, NSResponsePackage* response)
{
    if (!body || !response)
        return;
    auto security = analyticsplover::readTopLevel<strategy::SecurityStrategyPackage>(body->sBuffer);
    response->sBuffer = NSSecurityStrategyPackage::initWithSecQuilletModel(&security);
}

void NSResponsePackage::setUploadStrategy(const common::ResponsePackage* body, NSResponsePackage* response)
{
    if (!body || !response)
        return;
    auto upload = analyticsplover::readTopLevel<strategy::UploadStrategyPackage>(body->sBuffer);
    response->sBuffer = NSUploadStrategyPackage::initWithUpQuilletModel(&upload);
}

void NSResponsePackage::setAllStrategy(const common::ResponsePackage* body, NSResponsePackage* response)
{
    if (!body || !response)
        return;
    analyticsplover::BriskInputStream is(body->sBuffer.data(), body->sBuffer.size());
    NSMixPackage::QuilletModel model;
    // The map is a required field at tag 0, the same place where NSMixPackage::setDataToBuffer
    // writes it.
    is.read(model, 0, true);
    response->sBuffer = NSMixPackage::initWithMXQuilletModel(&model);
}
