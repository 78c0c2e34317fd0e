/*
 * Builds and holds the process-wide record of application, device and user facts. The constructor
 * fills it from the bundle file and the device queries, and the macro-made accessors then read or
 * replace single fields under the model's lock. Creating and dropping the instance uses a separate
 * lock. The version hash computed at construction stays in memory; only saveVersionHash() puts a
 * hash into the user defaults, where getVersionHash() finds it.
 */
#include "AnaModel.h"

#include "AnaBundleUtil.h"
#include "AnaDeviceUtil.h"
#include "AnaUserDefaults.h"

#include <cstdlib>

namespace {

constexpr const char* kVersionHashKey = "ana_ver_hash";

// Guards only the instance pointer, not the fields of the model it points to.
std::mutex& InstanceLock()
{
    static std::mutex lock;
    return lock;
}

std::unique_ptr<AnaModel>& Instance()
{
    static std::unique_ptr<AnaModel> instance;
    return instance;
}

std::string OrNil(const std::string& value)
{
    return value.empty() ? AnaModel::kNil : value;
}

} // namespace

AnaModel& AnaModel::getDefualtAnaModel()
{
    std::lock_guard<std::mutex> guard(InstanceLock());
    if (!Instance())
        Instance() = std::make_unique<AnaModel>();
    return *Instance();
}

void AnaModel::destroyDefault()
{
    // References handed out earlier dangle after this, so no other thread may still be using the
    // model.
    std::lock_guard<std::mutex> guard(InstanceLock());
    Instance().reset();
}

uint32_t AnaModel::stringHash(const std::string& text)
{
    uint32_t hash = 2166136261u;
    // Bytes are taken as unsigned so that values above 127 are not sign-extended into the upper
    // bits. An empty text returns the start value 2166136261.
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

AnaModel::AnaModel()
{
    m_sdkId = kSdkId;
    m_sdkVersion = kSdkVersion;
    std::optional<std::string> bundleId = AnaBundleUtil::getBundleId();
    std::optional<std::string> bundleVersion = AnaBundleUtil::getBundleVersion();
    std::optional<std::string> build = AnaBundleUtil::getQuarlCIBuildUUID();
    // Only a missing value becomes "nil"; a key that is present with an empty string stays empty.
    m_appId = bundleId ? *bundleId : kNil;
    m_appVersion = bundleVersion ? *bundleVersion : kNil;
    // Unlike the two fields above, a missing build leaves this one empty rather than "nil".
    if (build && !build->empty())
        m_appVerbuild = *build;
    // There is no separator between system name and version: "x86_64", "Linux" and "6.8.0" give
    // "x86_64;Linux6.8.0".
    m_hardwareOs =
        OrNil(AnaDeviceUtil::model()) + ";" + OrNil(AnaDeviceUtil::getOSName()) + OrNil(AnaDeviceUtil::getOSVersion());
    m_osVerFloat = std::strtof(AnaDeviceUtil::getOSVersion().c_str(), nullptr);
    m_gatewayIP = "unknown";
    m_qua = "10000";

    // Changes whenever the application version, its build or the SDK
    // version changes; the sum wraps.
    uint32_t sum = stringHash(kSdkVersion);
    if (bundleVersion)
        sum += stringHash(*bundleVersion);
    if (build)
        sum += stringHash(*build);
    // The same 32 bits read as signed, so a sum of 4294967295 becomes -1.
    m_versionuuid = static_cast<int32_t>(sum);
}

int32_t AnaModel::getVersionHash() const
{
    std::optional<double> stored = AnaUserDefaults::getDouble(kVersionHashKey);
    // The negated range test also rejects NaN, for which both comparisons are false. Converting an
    // out-of-range double to an integer would be undefined.
    if (!stored || !(*stored >= INT32_MIN && *stored <= INT32_MAX))
        return 0;
    return static_cast<int32_t>(*stored);
}

void AnaModel::saveVersionHash(int32_t hash) const
{
    // Zero is what getVersionHash() returns for "nothing stored", so it cannot serve as a stored
    // hash.
    if (hash == 0)
        return;
    // A double holds every 32-bit integer exactly, so the hash comes back unchanged.
    AnaUserDefaults::setDouble(kVersionHashKey, static_cast<double>(hash));
}

// Each accessor copies the field whole under the model's lock.
#define ANA_MODEL_FIELD(Type, Param, getter, setter, member)                                                           \
    Type AnaModel::getter() const                                                                                      \
    {                                                                                                                  \
        std::lock_guard<std::mutex> guard(m_lock);                                                                     \
        return member;                                                                                                 \
    }                                                                                                                  \
    void AnaModel::setter(Param value)                                                                                 \
    {                                                                                                                  \
        std::lock_guard<std::mutex> guard(m_lock);                                                                     \
        member = value;                                                                                                \
    }

#define ANA_MODEL_TEXT(getter, setter, member) ANA_MODEL_FIELD(std::string, const std::string&, getter, setter, member)

// A new field needs a line here as well as its member and accessor declarations in the class. The
// lock covers one call only: a reader can see a new serverTimeDelta while gotServerTime is still
// the old value.
ANA_MODEL_TEXT(appId, setAppId, m_appId)
ANA_MODEL_TEXT(appVersion, setAppVersion, m_appVersion)
ANA_MODEL_TEXT(sdkId, setSdkId, m_sdkId)
ANA_MODEL_TEXT(sdkVersion, setSdkVersion, m_sdkVersion)
ANA_MODEL_TEXT(appVerbuild, setAppVerbuild, m_appVerbuild)
ANA_MODEL_TEXT(hardwareOs, setHardwareOs, m_hardwareOs)
ANA_MODEL_TEXT(qua, setQua, m_qua)
ANA_MODEL_TEXT(guid, setGuid, m_guid)
ANA_MODEL_TEXT(gatewayIP, setGatewayIP, m_gatewayIP)
ANA_MODEL_FIELD(int64_t, int64_t, serverTimeDelta, setServerTimeDelta, m_serverTimeDelta)
ANA_MODEL_FIELD(bool, bool, gotServerTime, setGotServerTime, m_gotServerTime)
ANA_MODEL_TEXT(reserved, setReserved, m_reserved)
ANA_MODEL_FIELD(float, float, osVerFloat, setOsVerFloat, m_osVerFloat)
ANA_MODEL_TEXT(apn, setApn, m_apn)
ANA_MODEL_TEXT(contact, setContact, m_contact)
ANA_MODEL_FIELD(int32_t, int32_t, versionuuid, setVersionuuid, m_versionuuid)
