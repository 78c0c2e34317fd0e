/*
 * Keeps the SDK's settings in one dictionary that starts from built-in values, is replaced by the
 * stored file when that can be read, and is then patched key by key from a server reply.
 * updateConfig compares the stored time stamp with the clock and, when the settings are too old,
 * has requestConfig send an APIBase call whose selector leads to requestConfigResponse. That step
 * stores the accepted values, saves the file and passes the reporting switch on to the usage
 * report. The lock covers only making, finding and dropping the instance, not the dictionary.
 */
#include "ConfigManager.h"

#include "AtomicFile.h"
#include "DeploySettings.h"
#include "LinuxPaths.h"
#include "ReportSwitch.h"
#include "SdkClock.h"
#include "SharingDevice.h"
#include "SharingPropertyList.h"
#include "VarnholtDataReport.h"
#include "VarnholtLog.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <mutex>

namespace {

constexpr unsigned int kFileMode = 0600;
// A configuration is a handful of keys; anything far larger is no configuration.
constexpr size_t kMaxFileBytes = 1u << 20;
constexpr double kSecondsPerHour = 3600.0;
constexpr const char* kStatusVersion = "6.0";
constexpr const char* kSdkPlatform = "i";

enum class ReplyType
{
    Boolean,
    Real,
    Integer,
    Text
};

// Which reply entries update which configuration key, in the order they are
// applied. Number entries must be JSON numbers, text entries JSON strings.
struct ReplyField
{
    const char* replyKey;
    const char* configKey;
    ReplyType type;
};

// A reply can change only the keys listed here; the Safari, web view and time stamp settings are
// out of its reach.
constexpr ReplyField kReplyFields[] = {
    {"Common_ta_enable", ConfigManager::kDataReportEnable, ReplyType::Boolean},
    {"Common_frequency", ConfigManager::kConfigTimeFrequency, ReplyType::Real},
    {"Common_SSO", ConfigManager::kCommonSSo, ReplyType::Integer},
    {"Common_SSO_ArborVersion", ConfigManager::kCommonSSoArborVersion, ReplyType::Text},
    {"Common_SSO_ArborSchema", ConfigManager::kCommonSSOArborSchema, ReplyType::Text},
};

std::mutex g_instanceLock;
// Returns the owning pointer by reference so that creation and destruction act on the same one.
// Call it with g_instanceLock held.
std::unique_ptr<ConfigManager>& Instance()
{
    static std::unique_ptr<ConfigManager> instance;
    return instance;
}

// A stored number as a double; 0 when absent or of another kind.
double NumberOf(const SharingPlistValue::Dictionary& config, const char* key)
{
    auto it = config.find(key);
    if (it == config.end())
        return 0.0;
    // The same setting may be stored as a real or an integer, so 24.0 and 24 both read as 24; a
    // boolean reads as 1 or 0.
    if (const double* real = it->second.asReal())
        return *real;
    if (const int64_t* integer = it->second.asInteger())
        return static_cast<double>(*integer);
    if (const bool* flag = it->second.asBool())
        return *flag ? 1.0 : 0.0;
    return 0.0;
}

bool IsReplyNumber(const nlohmann::json& value)
{
    // nlohmann's is_number is false for true and false, so booleans are let in separately. A
    // quoted "1" is refused.
    return value.is_number() || value.is_boolean();
}

double ReplyNumber(const nlohmann::json& value)
{
    // get<double> does not accept a JSON boolean, hence the mapping by hand. Call this only after
    // IsReplyNumber, since text would fail the conversion.
    return value.is_boolean() ? (value.get<bool>() ? 1.0 : 0.0) : value.get<double>();
}

std::string PolicyURL()
{
    DeploySettings::EnsureLoaded();
    return DeploySettings::GetString("varnholt.policyScheme", "https") + "://" +
           DeploySettings::GetString("varnholt.policyHost") + ConfigManager::kPolicyPath;
}

} // namespace

ConfigManager& ConfigManager::GetInstance()
{
    std::lock_guard<std::mutex> guard(g_instanceLock);
    std::unique_ptr<ConfigManager>& instance = Instance();
    // The constructor is private, which rules out make_unique. The reference returned outlives the
    // lock, so it must not be kept across DestroyInstance.
    if (!instance)
        instance.reset(new ConfigManager());
    return *instance;
}

void ConfigManager::DestroyInstance()
{
    std::lock_guard<std::mutex> guard(g_instanceLock);
    Instance().reset();
}

ConfigManager::ConfigManager()
{
    init();
}

ConfigManager::~ConfigManager() = default;

void ConfigManager::init()
{
    // The defaults go in first because loadLocalConfig leaves the dictionary alone when it finds
    // no usable file, and the path must be set before it reads.
    m_config = Defaults();
    m_path = LinuxPaths::Join(VarnholtLog::DocumentsDir(), kFileName);
    m_systemVersion = SharingDevice::systemVersion();
    loadLocalConfig();
}

void ConfigManager::resetForTests()
{
    // Dropping the call cancels its request, so the old request is ended before the state is
    // rebuilt.
    m_call.reset();
    m_appid.clear();
    m_updateAsks = 0;
    m_requestsSent = 0;
    init();
}

SharingPlistValue::Dictionary ConfigManager::Defaults()
{
    // With a time stamp of 0 the age equals the clock's reading, so untouched defaults count as
    // outdated once that exceeds 24 hours.
    return {
        {kDataReportEnable, SharingPlistValue(true)},
        {kSafariEnable, SharingPlistValue(true)},
        {kWebViewEnable, SharingPlistValue(true)},
        {kConfigTimeStamp, SharingPlistValue(0.0)},
        {kConfigTimeFrequency, SharingPlistValue(24.0)},
        {kCommonSSo, SharingPlistValue(1)},
        {kCommonSSoArborVersion, SharingPlistValue("3.5.0")},
        {kCommonSSOArborSchema, SharingPlistValue("newarborsdk")},
    };
}

void ConfigManager::loadLocalConfig()
{
    std::string bytes;
    // A failed read, as before the first save, leaves the present settings in place.
    if (!AtomicFile::Read(m_path, bytes, kMaxFileBytes))
        return;
    std::optional<SharingPlistValue> stored =
        SharingPropertyList::Read(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    if (!stored || !stored->asDictionary()) {
        // Keep the defaults: the next good reply replaces the damaged file.
        MivoApiLog(__FILE__, __LINE__, "the stored configuration is no dictionary; using the defaults");
        return;
    }
    // The file replaces the dictionary and is not merged into it: a default key missing from the
    // file is missing afterwards, and NumberOf then reads it as 0.
    m_config = *stored->asDictionary();
}

bool ConfigManager::saveLocalConfig()
{
    // Stamped before encoding so that the file carries the new time. The stamp in memory stays
    // even if writing fails, which still holds back the next request in this process.
    m_config[kConfigTimeStamp] = SharingPlistValue(SdkClock::SharedNow());
    std::optional<SharingBytes> bytes = SharingPropertyList::WriteBinary(SharingPlistValue(m_config));
    if (!bytes || !LinuxPaths::MakeDirs(VarnholtLog::DocumentsDir(), 0700))
        return false;
    return AtomicFile::Write(m_path, bytes->data(), bytes->size(), kFileMode);
}

void ConfigManager::updateConfig()
{
    ++m_updateAsks;
    // The frequency is in hours and the age in seconds: 24 gives a limit of 86400, so an age of
    // 86400 does not ask and 86401 does.
    const double age = SdkClock::SharedNow() - NumberOf(m_config, kConfigTimeStamp);
    if (age > NumberOf(m_config, kConfigTimeFrequency) * kSecondsPerHour)
        requestConfig();
}

bool ConfigManager::requestConfig()
{
    // The policy switches the usage reports only: with the deployment's
    // reports off there is nothing to ask about.
    if (!ReportSwitch::On())
        return false;
    // Built once, so the address checked is the one that is sent.
    const std::string url = PolicyURL();
    if (!ReportSwitch::AllowsUrl(url)) {
        MivoApiLog(__FILE__, __LINE__, "the configuration is not asked for: reports leave only over https");
        return false;
    }
    VarnholtParams params;
    params.set("client_id", m_appid);
    params.set("sdkv", std::string(sdkver));
    params.set("sdkp", std::string(kSdkPlatform));
    params.set("status_os", m_systemVersion);
    params.set("status_version", std::string(kStatusVersion));
    // The call is made once and reused; opening it again cancels a request still under way.
    // Capturing this is sound because the manager owns the call. With no target, the reply skips
    // the missing-permission step.
    if (!m_call)
        m_call = std::make_unique<APIBase>(
            nullptr, [this](APIResponse& reply) { requestConfigResponse(&reply); }, "GET");
    std::optional<std::string> consumerKey;
    // An empty app id is passed as absent, which leaves out "oauth_consumer_key"; "client_id" is
    // set even when empty.
    if (!m_appid.empty())
        consumerKey = m_appid;
    m_call->openUrl(url, std::nullopt, std::nullopt, consumerKey, params);
    ++m_requestsSent;
    return true;
}

void ConfigManager::requestConfigResponse(const APIResponse* reply)
{
    // retCode only says that a JSON object came back; the server's verdict is in "ret", read
    // below.
    if (!reply || reply->retCode != 0 || !reply->jsonResponse.is_object())
        return;
    const nlohmann::json& json = reply->jsonResponse;
    auto ret = json.find("ret");
    // A reply without "ret" is accepted. A refusal leaves before anything is saved, so the time
    // stamp stays old and the next updateConfig may ask again.
    if (ret != json.end() && IsReplyNumber(*ret) && ReplyNumber(*ret) != 0) {
        MivoApiLog(__FILE__, __LINE__, "the configuration request was refused");
        return;
    }

    bool copied = false;
    // Entries are judged one by one: one that is missing or of the wrong type keeps its old
    // setting and does not stop the others.
    for (const ReplyField& field : kReplyFields) {
        auto value = json.find(field.replyKey);
        if (value == json.end())
            continue;
        const bool number = IsReplyNumber(*value);
        switch (field.type) {
        case ReplyType::Boolean:
            if (number)
                m_config[field.configKey] = SharingPlistValue(ReplyNumber(*value) != 0);
            break;
        case ReplyType::Real:
            if (number)
                m_config[field.configKey] = SharingPlistValue(ReplyNumber(*value));
            break;
        case ReplyType::Integer:
            // Clamped before the cast, since converting a double outside the target's range is
            // undefined. 3000000000 becomes 2147483647, and 1.9 is cut to 1.
            if (number)
                m_config[field.configKey] = SharingPlistValue(static_cast<int64_t>(
                    std::clamp(ReplyNumber(*value), double(INT32_MIN), double(INT32_MAX))));
            break;
        case ReplyType::Text:
            if (value->is_string())
                m_config[field.configKey] = SharingPlistValue(value->get<std::string>());
            break;
        }
        // Records that an entry was accepted, not that it differs, so a reply repeating the
        // current values still renews the time stamp.
        copied = copied || (field.type == ReplyType::Text ? value->is_string() : number);
    }
    if (copied)
        saveLocalConfig();
    // Done even when nothing was copied, so the usage report then follows the setting already
    // held.
    VarnholtDataReport::orvikSetEnable(isDataReportEnable());
}

bool ConfigManager::isDataReportEnable() const
{
    auto it = m_config.find(kDataReportEnable);
    return it != m_config.end() && NumberOf(m_config, kDataReportEnable) != 0.0;
}
