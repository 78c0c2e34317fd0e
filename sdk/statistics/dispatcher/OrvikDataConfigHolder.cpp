/*
 * Keeps the online configurations of two types in memory and acts on them. A reply's "cfg" object
 * is split by type; each entry is decoded, compared with the held version and, if higher, applied
 * through setConfig and then stored. At start-up the stored ones go straight to setConfig, without
 * the version check. One mutex guards the held configurations and properties; it is not held while
 * a hook runs, so a hook may call back into this object.
 */
#include "OrvikDataConfigHolder.h"

#include "OrvikLog.h"
#include "OrvikStore.h"

#include <cstdlib>
#include <sstream>

OrvikDataConfigHolder::OrvikDataConfigHolder(OrvikConfigHooks hooks) : m_hooks(std::move(hooks)) {}

void OrvikDataConfigHolder::loadStored()
{
    OrvikStore::getInstance().loadConfig([this](const OrvikDataConfig& config) { setConfig(config); });
}

std::optional<nlohmann::json> OrvikDataConfigHolder::getAppProperty(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_appProperties)
        return std::nullopt;
    auto it = m_appProperties->find(name);
    if (it == m_appProperties->end())
        return std::nullopt;
    // A copy is returned because setConfig may replace the properties as soon as the lock is
    // released.
    return *it;
}

int OrvikDataConfigHolder::CompareVersions(const std::string& a, const std::string& b)
{
    std::istringstream left(a), right(b);
    std::string x, y;
    while (true) {
        bool moreLeft = bool(std::getline(left, x, '.'));
        bool moreRight = bool(std::getline(right, y, '.'));
        if (!moreLeft && !moreRight)
            return 0;
        // A missing part counts as 0, so "1.0" equals "1.0.0". Parts are compared as numbers,
        // which puts "1.10" above "1.9"; a part that does not start with a number reads as 0.
        long lx = moreLeft ? strtol(x.c_str(), nullptr, 10) : 0;
        long ly = moreRight ? strtol(y.c_str(), nullptr, 10) : 0;
        if (lx != ly)
            return lx < ly ? -1 : 1;
    }
}

void OrvikDataConfigHolder::setConfig(const OrvikDataConfig& config)
{
    // The last argument turns exceptions off: malformed text comes back as a discarded value. Both
    // error exits below leave the held configurations unchanged.
    nlohmann::json object = nlohmann::json::parse(config.content, nullptr, false);
    if (object.is_discarded()) {
        std::string text = "Decode response config JSON error :" + config.content.substr(0, 64);
        OrvikLog::Write("%s", text.c_str());
        if (m_hooks.trackError)
            m_hooks.trackError(text);
        return;
    }
    if (!object.is_object()) {
        std::string text = std::string("Not NSDictionary for decoded response config object:") + object.type_name();
        OrvikLog::Write("%s", text.c_str());
        if (m_hooks.trackError)
            m_hooks.trackError(text);
        return;
    }
    if (config.type == kOrvikConfigSdk) {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_sdkCfg = config;
        }
        auto rs = object.find("rs");
        // Only a known strategy is taken: any other number would leave the
        // SDK under a strategy nothing implements.
        if (rs != object.end() && rs->is_number()) {
            double value = rs->get<double>();
            // The range is checked on the double, before the cast, because converting a value that
            // int32_t cannot hold is undefined. 7.9 passes and becomes 7, while 0.9 and 8.0 are
            // refused.
            if (value >= kMinStrategy && value < kMaxStrategy + 1 && m_hooks.setReportStrategy)
                m_hooks.setReportStrategy(int32_t(value));
        }
        auto hibernate = object.find("__HIBERNATE__");
        // The text names the highest SDK version to be switched off. With kSdkVersion "1.0.0",
        // both "1.0.0" and "1.2" disable statistics, but "0.9" does not.
        if (hibernate != object.end() && hibernate->is_string() &&
            CompareVersions(kSdkVersion, hibernate->get<std::string>()) <= 0 && m_hooks.disableStatistics)
            m_hooks.disableStatistics();
    } else if (config.type == kOrvikConfigApp) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_appCfg = config;
        m_appProperties = std::move(object);
    }
}

std::optional<OrvikDataConfig> OrvikDataConfigHolder::getConfig(uint32_t type) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (type == kOrvikConfigSdk)
        return m_sdkCfg;
    if (type == kOrvikConfigApp)
        return m_appCfg;
    return std::nullopt;
}

void OrvikDataConfigHolder::encode(nlohmann::json& object) const
{
    nlohmann::json cfg = nlohmann::json::object();
    for (uint32_t type : {kOrvikConfigSdk, kOrvikConfigApp}) {
        nlohmann::json inner = nlohmann::json::object();
        // A type that is not held still gets its entry, as an empty object. getConfig takes the
        // lock itself, so it must not be held here.
        if (auto config = getConfig(type))
            config->encodeWithNoContent(&inner);
        cfg[std::to_string(type)] = std::move(inner);
    }
    object["cfg"] = std::move(cfg);
}

void OrvikDataConfigHolder::updateConfig(const nlohmann::json& object, uint32_t type)
{
    OrvikDataConfig config;
    if (!config.decode(&object)) {
        OrvikLog::Write("[ERROR]Failed to decode config for type %u", type);
        return;
    }
    // The type is the one whose key the entry was found under, whatever decode left in the field.
    config.type = type;
    std::optional<OrvikDataConfig> held = getConfig(type);
    // Nothing held counts as version 0, so a first configuration needs at least version 1. With
    // version 3 held, an incoming 3 is dropped and a 4 is applied.
    const uint32_t heldVersion = held ? held->version : 0;
    if (heldVersion < config.version) {
        setConfig(config);
        OrvikStore::getInstance().storeConfig(config);
    } else if (OrvikStore::getInstance().settings().debugEnable)
        OrvikLog::Write("[WARN]Local has version:%u for config:%u, while remote has version:%u", heldVersion, type,
                        config.version);
}

void OrvikDataConfigHolder::updateOnlineConfig(const nlohmann::json* reply)
{
    if (!reply || !reply->is_object())
        return;
    auto cfg = reply->find("cfg");
    if (cfg == reply->end() || !cfg->is_object())
        return;
    for (uint32_t type : {kOrvikConfigSdk, kOrvikConfigApp}) {
        auto entry = cfg->find(std::to_string(type));
        if (entry != cfg->end() && entry->is_object())
            updateConfig(*entry, type);
    }
}
