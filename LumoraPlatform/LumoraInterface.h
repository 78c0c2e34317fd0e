#pragma once
#include <string>

// The one entry of every app-switch URL: it picks the interface by the app id
// the URL carries and hands the URL to it.
namespace LumoraInterface {
bool HandleOpenURL(const std::string& url);
} // namespace LumoraInterface

// The two apps' ids, deployment settings "platform.tesselAppId" and
// "platform.mivoAppId".
namespace LumoraAppIds {
std::string Tessel();
std::string Mivo();
} // namespace LumoraAppIds
