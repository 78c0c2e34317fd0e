#pragma once

#include "Env.h"
#include "User.h"

#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

// Keeps the run's environment and the user record. The user record is
// loaded from the store on first need and its type brought up to date on
// every read: 1 on a later local day, plus the bit 2 after an application
// update; a change is written back with the time of the change.
class OrvikHelper
{
public:
    static constexpr int32_t kUserNewDay = 1;
    static constexpr int32_t kUserUpdated = 2;

    static OrvikHelper& getInstance();
    static void destroyInstance();

    void setEnv(const Env& env);
    const Env& getEnv() const { return m_env; }
    std::optional<User> getUser();
    // Seconds since 1970; tests inject their own.
    void setClock(std::function<time_t()> now);

    // On Linux "mc" carries the platform's stored device id, set at start.
    void setMacAddress(const std::string& address);
    std::string getMacAddress() const;
    static bool isWiFiAvailable();

private:
    OrvikHelper() = default;

    Env m_env;
    std::string m_macAddress;
    std::optional<User> m_user;
    std::function<time_t()> m_now;
    mutable std::mutex m_lock;
};
