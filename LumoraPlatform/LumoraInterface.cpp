/*
 * Routes an app-switch URL to one of the two login interfaces by searching it for the configured
 * app ids, which are read from the deployment settings at each call.
 */
#include "LumoraInterface.h"

#include "DeploySettings.h"
#include "LumoraInterfaceImpl.h"
#include "LumoraPlatformObserver.h"

std::string LumoraAppIds::Tessel()
{
    DeploySettings::EnsureLoaded();
    return DeploySettings::GetString("platform.tesselAppId");
}

std::string LumoraAppIds::Mivo()
{
    DeploySettings::EnsureLoaded();
    return DeploySettings::GetString("platform.mivoAppId");
}

bool LumoraInterface::HandleOpenURL(const std::string& url)
{
    LumoraInterfaceImpl::createAllInstance();
    const std::string mivoId = LumoraAppIds::Mivo();
    const std::string tesselId = LumoraAppIds::Tessel();
    int platform = kPlatformMivo;
    // The empty check matters because find("") matches at position 0 of any URL. Mivo is tried
    // first and is also the choice when neither id occurs.
    if (!mivoId.empty() && url.find(mivoId) != std::string::npos)
        platform = kPlatformMivo;
    else if (!tesselId.empty() && url.find(tesselId) != std::string::npos)
        platform = kPlatformTessel;
    LumoraInterfaceImpl* impl = LumoraInterfaceImpl::getLoginInstance(platform);
    return impl && impl->doHandleOpenURL(url);
}
