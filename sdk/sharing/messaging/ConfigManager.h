#pragma once

#include <memory>
#include <string>

#include "APIBase.h"
#include "SharingPlistValue.h"

// The SDK's configuration: built-in defaults, kept as a property list in
// "Documents/VarnholtSdkConfig.plist" (0600, replaced atomically) and
// refreshed from the policy document of the open-API web host
// ("<varnholt.policyScheme>://<varnholt.policyHost>/mivoconnectopen/openapi/policy_conf")
// at most once per "ConfigTimeFrequency" hours. It switches the usage
// report on or off. One instance per process; main thread only apart from
// its creation.
class ConfigManager
{
public:
    static constexpr const char* kFileName = "VarnholtSdkConfig.plist";
    static constexpr const char* kPolicyPath = "/mivoconnectopen/openapi/policy_conf";
    static constexpr const char* sdkver = "1.3";

    // Keys of `config`.
    static constexpr const char* kDataReportEnable = "DataReportEnable";
    static constexpr const char* kSafariEnable = "SafariEnable";
    static constexpr const char* kWebViewEnable = "WebViewEnable";
    static constexpr const char* kConfigTimeStamp = "ConfigTimeStamp";
    static constexpr const char* kConfigTimeFrequency = "ConfigTimeFrequency";
    static constexpr const char* kCommonSSo = "CommonSSo";
    static constexpr const char* kCommonSSoArborVersion = "CommonSSoArborVersion";
    static constexpr const char* kCommonSSOArborSchema = "CommonSSOArborSchema";

    // Made at first use, under a lock.
    static ConfigManager& GetInstance();
    // Drops the instance; the next GetInstance makes a fresh one from the
    // file (tests, and a game torn down and built again).
    static void DestroyInstance();

    ConfigManager(const ConfigManager&) = delete;
    ConfigManager& operator=(const ConfigManager&) = delete;
    ~ConfigManager();

    // `config` := the file's dictionary when it holds one. A file that is
    // no dictionary leaves the defaults in place, so the next good reply
    // overwrites it.
    void loadLocalConfig();
    // Stamps the time and writes `config`; false when the file could not be
    // written.
    bool saveLocalConfig();
    // Sends the request when the configuration is older than its frequency.
    void updateConfig();
    // False when nothing was sent: the deployment's reports are off, or the
    // policy's address is one reports may not go to (ReportSwitch).
    bool requestConfig();
    // A null reply, a failed one or one whose "ret" is no 0 changes nothing.
    void requestConfigResponse(const APIResponse* reply);
    // "DataReportEnable" as a boolean; false when absent.
    bool isDataReportEnable() const;

    const SharingPlistValue::Dictionary& config() const { return m_config; }
    void setConfig(SharingPlistValue::Dictionary config) { m_config = std::move(config); }
    const std::string& appid() const { return m_appid; }
    void setAppid(const std::string& appid) { m_appid = appid; }
    const std::string& path() const { return m_path; }

    static SharingPlistValue::Dictionary Defaults();

    // Calls of updateConfig and requests sent since creation or the last
    // resetForTests.
    int updateAsks() const { return m_updateAsks; }
    int requestsSent() const { return m_requestsSent; }
    // Starts over as a fresh instance would (tests).
    void resetForTests();

private:
    ConfigManager();
    void init();

    SharingPlistValue::Dictionary m_config;
    std::string m_appid;
    std::string m_systemVersion;
    std::string m_path;
    std::unique_ptr<APIBase> m_call;
    int m_updateAsks = 0;
    int m_requestsSent = 0;
};
