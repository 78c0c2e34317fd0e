#pragma once

#include "OrvikDataConfig.h"

#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// What an applied SDK configuration changes, and where a configuration that
// cannot be read is reported.
struct OrvikConfigHooks
{
    std::function<void(int32_t strategy)> setReportStrategy;
    std::function<void()> disableStatistics;
    std::function<void(const std::string& text)> trackError;
};

// Holds the online configurations: type 1 may change the report strategy
// ("rs", only 1..7 is a strategy) or switch statistics off for this SDK
// version ("__HIBERNATE__"); type 2 is the application's free properties.
// A configuration is replaced only by one of a higher version.
class OrvikDataConfigHolder
{
public:
    static constexpr int32_t kMinStrategy = 1;
    static constexpr int32_t kMaxStrategy = 7;
    static constexpr const char* kSdkVersion = "1.0.0";

    explicit OrvikDataConfigHolder(OrvikConfigHooks hooks);

    // Applies each stored configuration (start-up).
    void loadStored();
    std::optional<nlohmann::json> getAppProperty(const std::string& name) const;
    void setConfig(const OrvikDataConfig& config);
    std::optional<OrvikDataConfig> getConfig(uint32_t type) const;
    // Sets "cfg" of the object to the held versions.
    void encode(nlohmann::json& object) const;
    void updateConfig(const nlohmann::json& object, uint32_t type);
    void updateOnlineConfig(const nlohmann::json* reply);

    // Numeric comparison of dot-separated versions: <0, 0, >0.
    static int CompareVersions(const std::string& a, const std::string& b);

private:
    OrvikConfigHooks m_hooks;
    mutable std::mutex m_lock;
    std::optional<nlohmann::json> m_appProperties;
    std::optional<OrvikDataConfig> m_sdkCfg;
    std::optional<OrvikDataConfig> m_appCfg;
};
