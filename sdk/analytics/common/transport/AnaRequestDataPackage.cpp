/*
 * Builds upload requests. The constructor takes serverUrl from the deployment settings, but the
 * factory method then overwrites it with its argument, even an empty one. Retry settings keep
 * their defaults, so repetition stays off until the sender sets needRetry.
 */
#include "AnaRequestDataPackage.h"

#include "DeploySettings.h"

std::string AnaRequestDataPackage::defaultUploadUrl()
{
    DeploySettings::EnsureLoaded();
    return DeploySettings::GetString("analytics.uploadUrl");
}

AnaRequestDataPackage::AnaRequestDataPackage() : serverUrl(defaultUploadUrl()) {}

std::shared_ptr<AnaRequestDataPackage> AnaRequestDataPackage::initWithRequestPackage(
    std::shared_ptr<NSRequestPackage> package, int32_t priority, const std::string& handlerKey,
    const std::string& serverUrl)
{
    auto request = std::make_shared<AnaRequestDataPackage>();
    request->requestPackage = std::move(package);
    request->priority = priority;
    request->handlerKey = handlerKey;
    request->serverUrl = serverUrl;
    return request;
}
