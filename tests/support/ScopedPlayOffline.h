#pragma once

#include <nlohmann/json.hpp>

#include "DeploySettings.h"
#include "LoginUIComp.h"

// The deployment's "login.playOffline" for the life of the object, put back
// as it was afterwards. The bundle's game logs in at its game server; tests
// of the menus, the modes and the shell that need no server take the road
// without one: no login page, the offline flag set and the preloading led on
// to the main menu. Only for test programs that link the game's login.
class ScopedPlayOffline
{
public:
    explicit ScopedPlayOffline(bool offline = true)
        : m_saved(DeploySettings::GetJson(Lumora::LoginUIComp::SETTING_PLAY_OFFLINE))
    {
        DeploySettings::Set(Lumora::LoginUIComp::SETTING_PLAY_OFFLINE, offline ? 1 : 0);
    }
    ~ScopedPlayOffline() { DeploySettings::Set(Lumora::LoginUIComp::SETTING_PLAY_OFFLINE, m_saved); }
    ScopedPlayOffline(const ScopedPlayOffline&) = delete;
    ScopedPlayOffline& operator=(const ScopedPlayOffline&) = delete;

private:
    nlohmann::json m_saved;
};
