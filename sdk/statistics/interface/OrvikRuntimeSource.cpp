/*
 * Answers an event's questions about its surroundings by asking the helper, the settings and the
 * network state anew at each call, so an event made later sees later values.
 */
#include "OrvikRuntimeSource.h"

#include "NetworkState.h"
#include "OrvikConfig.h"
#include "OrvikHelper.h"

const Env& OrvikRuntimeSource::env() const
{
    return OrvikHelper::getInstance().getEnv();
}

std::string OrvikRuntimeSource::macAddress() const
{
    return OrvikHelper::getInstance().getMacAddress();
}

std::optional<std::string> OrvikRuntimeSource::appkey() const
{
    return OrvikConfig::getInstance().get().appkey;
}

std::optional<std::string> OrvikRuntimeSource::mivo() const
{
    return OrvikConfig::getInstance().get().mivo;
}

std::string OrvikRuntimeSource::channel() const
{
    return OrvikConfig::getInstance().get().channel;
}

std::optional<std::string> OrvikRuntimeSource::networkType() const
{
    switch (NetworkState::CurrentType()) {
    case NetworkState::kWifi: return std::string("WIFI");
    case NetworkState::kMobile: return std::string("CellNetwork");
    // Any other network state gives no value rather than a name.
    default: return std::nullopt;
    }
}

int32_t OrvikRuntimeSource::userType() const
{
    std::optional<User> user = OrvikHelper::getInstance().getUser();
    // Without a user record the type is 0, the same as loadUser() gives a new user.
    return user ? user->userType : 0;
}

nlohmann::json OrvikRuntimeSource::configVersions() const
{
    nlohmann::json object = nlohmann::json::object();
    if (m_holder)
        m_holder->encode(object);
    // No holder, or a holder that wrote no "cfg", gives an empty object, never null.
    return object.contains("cfg") ? object["cfg"] : nlohmann::json::object();
}
